// The frame every reader runs in, so that each read starts and ends the same way.
//
// Start: the status text, LoadCancelled cleared (and OperationFailed for text readers), BytesRead
// 0 and the progress threshold 5, the Esc check as the reader wants it, the weld table (and for
// readers with import colours the colour table) started, and the report of the read opened
// (read_report.h). Every way out (finished, failed, cancelled, an exception) frees the tables,
// drops import colours that were not merged, sets the progress bar back to 0, clears the status
// text and, when the run opened the report, shows it.
#pragma once

#include "import/common/read_report.h"

#include <cstdint>
#include <string>

namespace vx {

class TReadRun {
 public:
  enum class TEsc { Keep, On, Off };
  struct TSetup {
    const char* Status = nullptr;  // status-bar text while reading; null: none is shown
    bool Text = false;             // a text reader: OperationFailed is cleared too
    bool WeldTable = true;
    bool ColourTable = false;  // GetImportColorIndex is used; ImportColors start empty
    TEsc Esc = TEsc::Keep;     // Keep: as the dispatcher set it
  };

  explicit TReadRun(const TSetup& setup);
  ~TReadRun();
  TReadRun(const TReadRun&) = delete;
  TReadRun& operator=(const TReadRun&) = delete;

  // Before each unit of work over `size` bytes of input: the progress step of g.Load.BytesRead
  // (every 5 percent) and the cancel test. False when the user cancelled the read.
  bool Continue(int64_t size);
  // Frees the weld table before the end (readers that build their shells themselves).
  void FreeWeldTable();
  TReadReport& Report() { return report_.Report(); }
  // How the read ended, as its entry returns it: Ok once it succeeded (LoadSucceeded),
  // Cancelled when the user stopped it, else the error that ended it (already in the report),
  // or a failure with nothing to show.
  TStatus Outcome();

 private:
  TReadReportScope report_;
  bool weld_ = false;
  bool colours_ = false;
};

// The end of a read that built its shells itself (3DS, XGL): facets that a transform made
// degenerate are removed when asked, the boxes of the shells and the file are recomputed, and the
// read has succeeded when a shell remains (LoadSucceeded, FacetsAdded, Data3DLoaded).
void FinishShellRead(int file_index, bool remove_degenerate);

}  // namespace vx

// What the CAD import program (vx_cadimport, cad_import_main.cpp) and the program say to each
// other: the command line that starts an import, and the records the import program sends back
// over a pipe while it runs.
//
// A record is a tag byte, the payload's length in bytes (4 bytes, little-endian) and the payload:
//   Message  a message of the import layer (occt_bridge.h): 1 to kMaxFrameText bytes, no zero byte
//   Facet    one TCADFacet: exactly sizeof(TCADFacet) bytes in this machine's float layout
//   Result   how the import ended, the stream's last record: the status (1 byte: 0 Done,
//            1 Stopped, 2 Failed), then the message and the warning, each as a length (4 bytes,
//            little-endian, at most kMaxFrameText) and that many bytes
// Both sides run on one machine from one build, so the float layout needs no conversion. The
// stream comes from a process that may have been damaged by the file it reads: the decoder
// checks every tag and length against these rules and against the bytes it holds, and refuses
// the whole stream at the first record that breaks one.
#pragma once

#include "import/cad/occt_bridge.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class TFrameTag : uint8_t { Message = 1, Facet = 2, Result = 3 };

inline constexpr size_t kFrameHeaderSize = 5;
inline constexpr size_t kMaxFrameText = 65536;

// Appends one record to `out`. Texts longer than kMaxFrameText are cut to it, and zero bytes in
// a message become blanks, so that every record written is one the decoder takes.
void AppendMessageFrame(std::string& out, std::string_view text);
void AppendFacetFrame(std::string& out, const TCADFacet& facet);
void AppendResultFrame(std::string& out, const TCADImportResult& result);

// One decoded record: Text for a message, Facet for a facet, Result for the result.
struct TFrame {
  TFrameTag Tag = TFrameTag::Message;
  std::string Text;
  TCADFacet Facet{};
  TCADImportResult Result;
};

enum class TFrameRead { Record, NeedMore, Malformed };

// Splits a stream, fed in pieces of any size, into records.
class TFrameDecoder {
 public:
  // Takes the next bytes of the stream.
  void Feed(const char* data, size_t size);
  // The next whole record; NeedMore when the bytes held end before one does; Malformed (for good:
  // every later call says so too) for a record that breaks the rules, and for any byte after the
  // result.
  TFrameRead Next(TFrame& frame);
  // The bytes held begin a record that has not come whole yet.
  bool MidRecord() const { return held_ > 0; }
  bool Ended() const { return ended_; }

 private:
  TFrameRead Refuse();

  std::string buffer_;
  size_t start_ = 0;  // the first byte of buffer_ not yet taken
  size_t held_ = 0;   // buffer_.size() - start_
  bool ended_ = false;
  bool malformed_ = false;
};

// The memory an import may take (the import program's limit), in MB.
inline constexpr int32_t kCADImportMemoryLimitMB = 4096;
// How long the import program may send nothing (not even its heartbeat) before the program takes
// it for frozen and ends it, in milliseconds.
inline constexpr int32_t kCADImportSilenceLimitMs = 30000;
// The import program's exit status when an allocation failed: the import needs more memory than
// its limit allows.
inline constexpr int kCADExitOutOfMemory = 7;

// The import's values as the import program takes them on its command line.
struct TCADImportArgs {
  std::string FileName;
  float ChordHeight = 0, AngleTolerance = 0, MaxEdgeLength = 0, MaxAspectRatio = 0;
  int32_t ReadBlanked = 0, CreateBreps = 0;
  int32_t MemoryLimitMB = kCADImportMemoryLimitMB;  // 1 and more
  // The program's side only (not on the command line).
  int32_t SilenceLimitMs = kCADImportSilenceLimitMs;
};

// The import program's arguments after its own name: "--import", the four numbers (as
// hexadecimal floating-point texts, which keep every bit), ReadBlanked and CreateBreps ("0" or
// "1"), the memory limit in MB (decimal), and the file name as one argument of its own, whatever
// characters it holds.
std::vector<std::string> CADImportArguments(const TCADImportArgs& args);
// Reads what CADImportArguments wrote (argv[0] is the program's name); false for anything else.
bool ParseCADImportArguments(int argc, const char* const* argv, TCADImportArgs& args);

// The import program writes its records to this file descriptor, which the program opens for it.
inline constexpr int kCADFramesFd = 3;

}  // namespace vx

#include "import/common/read_run.h"

#include "import/common/intake.h"
#include "model/globals.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/scene_free.h"

namespace vx {

TReadRun::TReadRun(const TSetup& setup) {
  if (setup.Status) Ui().StatusBarText(setup.Status);
  g.Load.LoadCancelled = false;
  if (setup.Text) g.Mesh.OperationFailed = false;
  g.Load.BytesRead = 0;
  g.Load.ProgressThreshold = 5.0f;
  if (setup.Esc != TEsc::Keep) g.Load.EscCheckEnabled = setup.Esc == TEsc::On;
  if (setup.WeldTable) {
    InitVertexHash();
    weld_ = true;
  }
  if (setup.ColourTable) {
    InitColorHash();
    g.Load.ImportColors.clear();
    colours_ = true;
  }
}

TReadRun::~TReadRun() {
  if (weld_) FreeVertexHash();
  if (colours_) {
    FreeColorHash();
    g.Load.ImportColors.clear();  // empty already when the read merged them
  }
  EndLoadStatus();
}

bool TReadRun::Continue(int64_t size) {
  StepByteProgress(g.Load.BytesRead, size, g.Load.ProgressThreshold);
  return !g.Load.LoadCancelled;
}

TStatus TReadRun::Outcome() {
  if (g.Load.LoadSucceeded) return TStatus::Success();
  if (g.Load.LoadCancelled) return TStatus::Cancel();
  if (const TReadMessage* e = Report().EndingError()) return TStatus::Error(e->Ends, e->Text);
  return TStatus::Error(TStatusCode::Failed, "");
}

void TReadRun::FreeWeldTable() {
  FreeVertexHash();
  weld_ = false;
}

void FinishShellRead(int file_index, bool remove_degenerate) {
  if (remove_degenerate) RemoveDegenerateFacets(file_index);
  RecalcShellBounds(file_index, 0);
  RecalcFileBounds(file_index);
  TFileSet& file = g.Scene.Files[file_index];
  g.Load.LoadSucceeded = true;
  g.Load.FacetsAdded = file.ShellCount > 0;
  if (g.Load.FacetsAdded) g.Scene.Data3DLoaded = true;
  if (!g.Load.FacetsAdded) g.Load.LoadSucceeded = false;
}

}  // namespace vx

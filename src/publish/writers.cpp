#include "publish/writers.h"

#include "model/globals.h"
#include "publish/3ds/3ds_writer.h"
#include "publish/pdf3d/pdf3d_writer.h"
#include "publish/picture/picture_writers.h"
#include "publish/povray/povray_writer.h"
#include "publish/stl/stl_writer.h"
#include "publish/viewer/viewer_writer.h"
#include "publish/vrml/vrml_writer.h"
#include "publish/vxl/vxl_writer.h"
#include "publish/write_status.h"

#include <exception>
#include <new>

namespace vx {

namespace {

constexpr TWriterRow kWriterRows[] = {
    {TWriterId::ViewerExe, "Viewer program", "*", "", nullptr, kAskSceneContent, true, 0,
     WriteViewerProgram},
    {TWriterId::SceneFile, "Vexlora Format *.vxl", "*.vxl", ".vxl", nullptr, kAskSceneContent, true,
     2, WriteSceneFile},
    {TWriterId::StlColoured, "Colored STL binary-Format *.stl", "*.stl", ".stl", nullptr, 0, false,
     3, WriteBinarySTL},
    {TWriterId::StlPlain, "STL binary-Format *.stl (without colors)", "*.stl", ".stl", nullptr, 0,
     false, 3, WriteBinarySTL},
    {TWriterId::Vrml2, "VRML 2.0 *.wrl", "*.wrl", ".wrl", nullptr, kAskSmooth | kAskSmoothAsShown,
     true, 0, WriteVRML2},
    {TWriterId::Studio3ds, "3D-Studio *.3ds", "*.3ds", ".3ds", nullptr, 0, false, 0, Write3DSFile},
    {TWriterId::PovRayMoray, "POV-Ray (inc), Moray (udo)", "*.inc", ".inc", ".udo",
     kAskSecondFile | kAskColours | kAskSmooth, false, 0, SavePOVMorayFiles},
    {TWriterId::Pdf3D, "PDF-File *.pdf", "*.pdf", ".pdf", nullptr, 0, true, 0, WritePdf3D},
    {TWriterId::PictureJpeg, "Jpeg *.jpg", "*.jpg", ".jpg", nullptr, 0, true, 0, WriteJpegPicture},
    {TWriterId::PictureBmp, "Bitmap *.bmp", "*.bmp", ".bmp", nullptr, 0, true, 0, WriteBmpPicture},
    {TWriterId::PictureIcon, "Icon *.ico", "*.ico", ".ico", nullptr, 0, true, 0, WriteIconPicture},
};

}  // namespace

const std::string& TWriteRequest::Target() const {
  static const std::string none;
  return Targets.empty() ? none : Targets[0];
}

std::span<const TWriterRow> WriterRows() { return kWriterRows; }

const TWriterRow* FindWriter(TWriterId id) {
  for (const TWriterRow& row : kWriterRows)
    if (row.Id == id) return &row;
  return nullptr;
}

bool WriterBuilt(TWriterId id) {
  const TWriterRow* row = FindWriter(id);
  return row && row->Write;
}

TStatus RunWriter(const TSceneState& scene, const TWriteRequest& request, TByteSink& sink,
                  TWriteReport& report) {
  const TWriterRow* row = FindWriter(request.Writer);
  if (!row || !row->Write) return TStatus::Error(TStatusCode::Refused, kWriterNotBuilt);
  try {
    return row->Write(scene, request, sink, report);
  } catch (const std::bad_alloc&) {
    report.Detail = "out of memory";
    return TStatus::Error(TStatusCode::OutOfMemory, kIoErrorWhileSaving);
  } catch (const std::exception& e) {
    report.Detail = e.what();
    return TStatus::Error(TStatusCode::Failed, kIoErrorWhileSaving);
  }
}

TStatus RunWriter(const TSceneState& scene, const TWriteRequest& request, TWriteReport& report) {
  if (!WriterBuilt(request.Writer)) return TStatus::Error(TStatusCode::Refused, kWriterNotBuilt);
  TFileSink sink;
  std::vector<std::unique_ptr<TFileSink>> further;
  TWriteRequest bound = request;
  bound.OpenFurther = [&further](const std::string& path) -> TByteSink* {
    auto next = std::make_unique<TFileSink>();
    if (!next->Open(path)) return nullptr;
    further.push_back(std::move(next));
    return further.back().get();
  };
  // A published viewer is a program: it may be started (an archive holds it with that mode).
  if (request.Writer == TWriterId::ViewerExe && !request.Options.Zip) sink.SetMode(0755);
  if (!sink.Open(request.Target())) {
    report.Detail = sink.Error();
    return IoErrorWhileSaving(sink.FailureReason());
  }
  TStatus status = RunWriter(scene, bound, sink, report);
  if (status.Ok() && !sink.Commit()) status = IoErrorWhileSaving();
  for (auto& f : further)
    if (status.Ok() && !f->Commit()) status = IoErrorWhileSaving(f->FailureReason());
  if (!status.Ok()) {
    if (report.Detail.empty()) report.Detail = sink.Error();
    // A failure of the system (a full disk, the file size limit) says what it was.
    if (status.Code == TStatusCode::IoError && status.Message == kIoErrorWhileSaving)
      status = IoErrorWhileSaving(sink.FailureReason());
    sink.Discard();
    for (auto& f : further) f->Discard();
  }
  return status;
}

TViewerStart CurrentViewerStart() {
  TViewerStart v;
  v.DisplayFlags = g.Publish.PublishDisplayFlags;
  v.Message = g.Publish.PublishedMessage;
  v.StartView = g.Publish.PublishStartView;
  v.ViewOnly = g.Load.ViewOnlyData;
  v.Background[0] = g.Display.BackgroundRed;
  v.Background[1] = g.Display.BackgroundGreen;
  v.Background[2] = g.Display.BackgroundBlue;
  v.Background[3] = g.Display.BackgroundTop;
  v.BackgroundBlend = g.Display.BackgroundBlend;
  v.WireAngle = g.Settings.Wire_Angle;
  v.SmoothAngle = g.Settings.Smooth_Angle;
  return v;
}

}  // namespace vx

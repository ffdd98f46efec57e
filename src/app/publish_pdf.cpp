#include "app/publish_pdf.h"

#include "app/dialogs/publish_pdf_box.h"
#include "app/qt_helpers.h"
#include "app/resource_images.h"
#include "display/camera.h"
#include "display/pick_modes.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "publish/pdf3d/pdf3d_writer.h"
#include "publish/pdf3d/pdf_camera.h"
#include "publish/pdf3d/pdf_document.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <pwd.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

namespace vx {

namespace {

TRgbImage RgbOf(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  TRgbImage out;
  out.Width = rgb.width();
  out.Height = rgb.height();
  out.Rgb.resize(static_cast<size_t>(out.Width) * out.Height * 3);
  for (int y = 0; y < out.Height; ++y)
    std::copy_n(rgb.constScanLine(y), out.Width * 3,
                out.Rgb.data() + static_cast<size_t>(y) * out.Width * 3);
  return out;
}

QImage ButtonImage(const TPdfButton& b, const QImage& strip) {
  const int w = b.Width, h = b.Height;
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(QColor(0xEF, 0xEF, 0xEF));
  const QRgb frame = qRgb(0xC0, 0xC0, 0xC0);
  for (QPoint p : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
    image.setPixel(p, qRgb(255, 255, 255));
  for (int y = 1; y < h - 1; ++y) {
    image.setPixel(0, y, frame);
    image.setPixel(w - 1, y, frame);
  }
  for (int x = 1; x < w - 1; ++x) {
    image.setPixel(x, 0, frame);
    image.setPixel(x, h - 1, frame);
  }
  for (QPoint p : {QPoint(1, 1), QPoint(w - 2, 1), QPoint(1, h - 2), QPoint(w - 2, h - 2)})
    image.setPixel(p, frame);
  QPainter p(&image);
  int margin = 3;
  if (b.Glyph >= 0) {
    const QImage glyph = StripCell(strip, b.Glyph);
    if (!glyph.isNull()) p.drawImage(4, (h - glyph.height()) / 2, glyph);
    margin = 24;
  }
  const QString caption = QString::fromUtf8(b.Caption);
  if (!caption.isEmpty()) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetrics m(font);
    const int x = std::max(margin, margin + (w - margin - m.horizontalAdvance(caption)) / 2);
    const int y = (h - m.height()) / 2;
    p.drawText(x, y + m.ascent(), caption);
  }
  return image;
}

}  // namespace

std::vector<TRgbImage> RenderPdfButtonImages(int language) {
  const QImage& strip = ResourceImages().ImageListToolBar;
  std::vector<TRgbImage> images;
  for (const TPdfButton& b : PdfTextButtons(language))
    images.push_back(RgbOf(ButtonImage(b, strip)));
  return images;
}

std::string PdfAuthorName() {
  std::string name;
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buf(16384);
  if (getpwuid_r(geteuid(), &entry, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
    name = found->pw_name;
  if (name.empty()) {
    const char* user = std::getenv("USER");
    if (user) name = user;
  }
  if (name.size() > 127) {
    size_t cut = 127;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return name;
}

void Publish3DPDF(TCommandContext& c) {
  StopAutoRotation();
  CancelZoomInMode();
  ResetInteractionModes();
  TSaveDialogRequest dialog;
  dialog.Filters = {{"PDF-File *.pdf", "*.pdf"}};
  dialog.FilterIndex = 1;
  dialog.Title = "Export 3D-PDF";
  if (c.Scene.FileCount == 1) {
    dialog.InitialDir = c.Scene.Files[1].Folder;
    dialog.FileName = c.Scene.Files[1].Name;
  } else {
    dialog.FileName = "Vexlora-Scene";
  }
  std::string target;
  if (g.Startup.SilentMode) {
    target =
        !g.Startup.OutputExeName.empty()
            ? g.Startup.OutputExeName
            : (c.Scene.FileCount >= 1 ? c.Scene.Files[1].Folder + c.Scene.Files[1].Name + ".pdf"
                                      : std::string());
  } else {
    ChooseSaveFileName(".pdf", target, [&dialog](std::string& chosen) {
      int entry = dialog.FilterIndex;
      const bool ok = Ui().SaveFileDialog(dialog, chosen, entry);
      if (ok) dialog.FileName = chosen;
      return ok;
    });
  }
  g.Publish.ExportFileName = target;
  if (target.empty()) {
    Ui().StatusReady();
    return;
  }

  TPdf3DDialogResult chosen;
  const bool confirmed =
      RunPublishPDFBox(c.UiState.ViewChecks.PerspectiveView, chosen, c.Window.DialogParent());
  // The dialog's password goes with the dialog; the request keeps the one copy the export needs.
  ClearPdfDialogPassword();
  if (confirmed) {
    c.Window.PaintNow();
    Ui().StatusBusy();
    Ui().StatusBarText("Save 3D-PDF file: ... This can take a few minutes");
    TWriteRequest request;
    request.Writer = TWriterId::Pdf3D;
    request.Source = TWriteSource::Scene;
    request.Targets = {target};
    TPdf3DOptions& o = request.Options.Pdf3D;
    o.Password = std::move(chosen.Password);
    o.OwnerPasswordSuffix = g.Settings.PdfOwnerPasswordSuffix;
    o.BackgroundColor = chosen.BackgroundColor;
    o.Language = chosen.Language;
    o.Orthographic = chosen.Orthographic;
    o.ControlFlags = chosen.ControlFlags;
    o.ShowNavigationPanel = chosen.ShowNavigationPanel;
    o.Camera = PdfSceneCamera();
    o.Author = PdfAuthorName();
    o.CreationTime = static_cast<int64_t>(std::time(nullptr));
    if (o.ControlFlags > 0) o.ButtonImages = RenderPdfButtonImages(o.Language);
    TWriteReport report;
    report.Step = [] { Ui().ProgressStep(); };
    const TStatus status = Export3DPDF(c.Scene, request, report);
    request.Options.Pdf3D.Password.Wipe();
    Ui().ProgressSet(0);
    if (!status.Ok()) {
      CenteredMessageDlg(status.Message, TMsgDlgType::Error, mbOK);
    } else if (chosen.OpenAfterCreation) {
      std::error_code ec;
      const std::filesystem::path full = std::filesystem::absolute(target, ec);
      OpenLocalFile(ec ? target : full.string());
    }
    Ui().StatusBarText("");
  }
  Ui().StatusReady();
}

}  // namespace vx

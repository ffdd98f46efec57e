// The File menu's run-time parts: the caption of Save ... as and the recent files (the commands
// themselves are commands/file_commands.h).

#include "app/commands/file_commands.h"
#include "app/main_window.h"
#include "app/resource_images.h"
#include "app/small_controls.h"
#include "model/scene_files.h"
#include "model/settings.h"
#include "publish/save_commands.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>

namespace vx {

namespace {

QString MenuCaption(const std::string& text) {
  return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The caption of Save ... as by the mode and what is loaded.
QString SaveAsCaption(bool mode3d) {
  const int f = g.Scene.CurrentFileIndex;
  if (mode3d && g.Scene.Data3DLoaded && ValidFileIndex(f))
    return QStringLiteral("Save \"") + MenuCaption(std::string(FileAt(f).Name)) +
           QStringLiteral("\" as ");
  if (!mode3d && g.Scene.Data2DLoaded) return QStringLiteral("Save Drawing as");
  return QStringLiteral("Save ... as");
}

}  // namespace

void TglRender::FillRecentFilesMenu(QMenu* menu) {
  menu->clear();
  bool removed = false;
  const QImage& strip = ResourceImages().ImageListToolBar;
  for (size_t i = 0; i < g.Store.RecentFiles.size();) {
    const std::string entry = g.Store.RecentFiles[i];
    const std::string path = entry.empty() ? std::string() : entry.substr(1);
    if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile()) {
      g.Store.RecentFiles.erase(g.Store.RecentFiles.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
      continue;
    }
    const bool is_3d = entry[0] == '1';
    QAction* a = menu->addAction(GlyphIcon(strip, nullptr, is_3d ? 1 : 58),
                                 MenuCaption(ShortenPathForMenu(path)));
    a->setObjectName(QStringLiteral("RecentFile%1").arg(static_cast<int>(i)));
    a->setData(QString::fromStdString(entry));
    connect(a, &QAction::triggered, this,
            [this, path, is_3d] { MRULoad(CommandContext(), path, is_3d); });
    ++i;
  }
  if (removed) SaveRecentFiles();
}

void TglRender::UpdateFileMenu() {
  const QString caption = SaveAsCaption(Is3DMode());
  CommandAction(TCommandId::SaveAs)->setText(caption);
  Action(QStringLiteral("PM_Save_SaveAs"))->setText(caption);
  g.UiState.Enabled.Set(TCommandId::Publish3DPDF, Is3DMode() && g.Scene.Data3DLoaded);
  g.UiState.Enabled.Set(TCommandId::PublishExeVxl, g.Scene.Data3DLoaded || g.Scene.Data2DLoaded);
  SyncControls();
  FillRecentFilesMenu(Menu(QStringLiteral("MM_File_MRU")));
}

}  // namespace vx

#include "app/qt_helpers.h"

#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScreen>
#include <QTreeView>

#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace vx {

namespace {

std::function<bool(const QUrl&)> url_opener;

}  // namespace

void SetUrlOpener(std::function<bool(const QUrl&)> opener) { url_opener = std::move(opener); }

bool OpenURL(const std::string& url) {
  // Addresses come from the machine-wide settings and from the online version answer, so a
  // file: address or a path must not reach the desktop, which would start what it names.
  QUrl u(QString::fromStdString(url), QUrl::StrictMode);
  QString scheme = u.scheme().toLower();
  if (!u.isValid() || (scheme != "http" && scheme != "https" && scheme != "mailto")) return false;
  if (scheme != "mailto" && u.host().isEmpty()) return false;
  return url_opener ? url_opener(u) : QDesktopServices::openUrl(u);
}

bool SendMailTo(const std::string& address) { return OpenURL("mailto:" + address); }

bool OpenLocalFile(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // A desktop may start an executable file it is given; the program only shows documents.
  if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return false;
  const QUrl u = QUrl::fromLocalFile(QString::fromStdString(path));
  return url_opener ? url_opener(u) : QDesktopServices::openUrl(u);
}

bool ReadFloatFromEdit(QLineEdit* edit, const std::string& error_msg, float& value) {
  if (ParseEditFloat(edit->text().toStdString(), value)) return false;
  CenteredMessageDlg(error_msg, TMsgDlgType::Error, mbOK);
  edit->setFocus();
  return true;
}

void ChooseSaveFileName(std::string default_ext, std::string& file_name,
                        const TSaveDialogRunner& run_dialog) {
  file_name.clear();
  if (default_ext.empty() || default_ext[0] != '.') default_ext = "." + default_ext;
  TSaveDialogRunner run = run_dialog;
  if (!run) {
    run = [](std::string& chosen) {
      // The overwrite question is asked below, after the extension is settled.
      QString name = QFileDialog::getSaveFileName(nullptr, QString(), QString(), QString(), nullptr,
                                                  QFileDialog::DontConfirmOverwrite);
      chosen = name.toStdString();
      return !name.isEmpty();
    };
  }
  for (;;) {
    std::string chosen;
    if (!run(chosen)) return;
    std::string ext = std::filesystem::path(chosen).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != default_ext) chosen += default_ext;
    std::error_code ec;
    if (std::filesystem::exists(chosen, ec)) {
      std::string msg = "File " + chosen + " exists! Do you want to overwrite it?";
      if (CenteredMessageDlg(msg, TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes) continue;
    }
    file_name = chosen;
    return;
  }
}

void LoadColorDialogCustomColors() {
  LoadCustomColors();
  for (int i = 0; i < 16; ++i) {
    uint32_t c = g.Store.CustomColorValues[i];
    QColorDialog::setCustomColor(i, QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
  }
}

void StoreColorDialogCustomColors() {
  for (int i = 0; i < 16; ++i) {
    QColor c = QColorDialog::customColor(i);
    g.Store.CustomColorValues[i] = static_cast<uint32_t>(c.red()) |
                                   static_cast<uint32_t>(c.green()) << 8 |
                                   static_cast<uint32_t>(c.blue()) << 16;
  }
  SaveCustomColors();
}

void FitFileDialogColumns(QFileDialog& dialog) {
  // The desktop's own dialog lays itself out; Qt's needs the room.
  constexpr int kWidth = 760, kHeight = 460;
  QSize size(kWidth, kHeight);
  if (const QScreen* screen = dialog.parentWidget() ? dialog.parentWidget()->screen()
                                                    : QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size());
  dialog.resize(size.expandedTo(dialog.minimumSizeHint()));
  if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

}  // namespace vx

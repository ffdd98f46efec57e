#include "app/explorer_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace vx {

TExplorerDrop::TExplorerDrop(QObject* owner) : QObject(owner) {}

TExplorerDrop::~TExplorerDrop() { SetDestinationControl(nullptr); }

void TExplorerDrop::SetEnabled(bool enabled) {
  if (!destination_) return;
  enabled_ = enabled;
  destination_->setAcceptDrops(enabled);
}

void TExplorerDrop::SetDestinationControl(QWidget* widget) {
  if (widget == destination_) return;
  if (destination_) {
    destination_->removeEventFilter(this);
    destination_->setAcceptDrops(false);
    enabled_ = false;
  }
  destination_ = widget;
  if (widget) {
    widget->installEventFilter(this);
    SetEnabled(true);
  }
}

bool TExplorerDrop::eventFilter(QObject* watched, QEvent* e) {
  if (watched != destination_) return false;
  if (e->type() == QEvent::DragEnter || e->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDropEvent*>(e);
    if (enabled_ && drag->mimeData() && drag->mimeData()->hasUrls()) {
      drag->acceptProposedAction();
    } else {
      drag->ignore();
    }
    return true;
  }
  if (e->type() != QEvent::Drop) return false;
  auto* drop = static_cast<QDropEvent*>(e);
  if (!enabled_ || !drop->mimeData()) return true;
  if (OnBeginDrop) OnBeginDrop();
  files_.clear();
  for (const QUrl& url : drop->mimeData()->urls()) {
    const QString local = url.isLocalFile() ? url.toLocalFile() : QString();
    const std::string name = local.isEmpty() ? url.toString().toStdString() : local.toStdString();
    const QFileInfo info(local);
    if (!local.isEmpty() && (AllowFolders ? info.exists() : info.isFile())) {
      files_.push_back(name);
    } else if (OnFolderNotAllowed) {
      OnFolderNotAllowed(name);
    }
  }
  drop->acceptProposedAction();
  const QPoint at = drop->position().toPoint();
  if (OnDropped) OnDropped(files_, static_cast<int>(files_.size()), at.x(), at.y());
  return true;
}

}  // namespace vx

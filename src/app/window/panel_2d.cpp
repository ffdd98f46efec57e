#include "app/window/panel_2d.h"

#include "app/dialogs/change_angle_box.h"
#include "app/dialogs/dialog_support.h"
#include "app/dialogs/scale_2d_box.h"
#include "app/main_window.h"
#include "app/resource_images.h"
#include "app/small_controls.h"
#include "app/window/right_panel.h"
#include "display/camera.h"
#include "display/pick_modes.h"
#include "display/view_input.h"
#include "model/drawing2d.h"
#include "model/edits2d.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"

#include <QColorDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

constexpr int kLayerShownIcon = 83, kLayerHiddenIcon = 84;
constexpr char kNothingSelected[] = "Nothing is selected.";

// The ten custom colours of the recolour dialog, components 0..63.
constexpr int kRecolourRows[10][3] = {{0, 0, 0},    {63, 0, 0},  {63, 63, 0}, {0, 63, 0},
                                      {0, 63, 63},  {0, 0, 63},  {63, 0, 63}, {63, 63, 63},
                                      {21, 21, 21}, {42, 42, 42}};

template <class W>
W* Named(W* w, const char* name) {
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

QIcon LayerIcon(bool visible) {
  static const QIcon shown =
      QIcon(QPixmap::fromImage(StripCell(ResourceImages().ImageListToolBar, kLayerShownIcon)));
  static const QIcon hidden =
      QIcon(QPixmap::fromImage(StripCell(ResourceImages().ImageListToolBar, kLayerHiddenIcon)));
  return visible ? shown : hidden;
}

bool HaveDrawing() { return g.Scene.Data2DLoaded && g.Scene.Drawing2D; }

// The recolour dialog: the ten custom colours, white to start with; false when cancelled.
bool ChooseRecolour(QWidget* parent, float& r, float& gr, float& b) {
  for (int i = 0; i < 10; ++i) {
    const auto c = [&](int k) {
      return static_cast<int>(std::nearbyint(kRecolourRows[i][k] * 255.0 / 63.0));
    };
    QColorDialog::setCustomColor(i, QColor(c(0), c(1), c(2)));
  }
  QColor colour(255, 255, 255);
  if (!ChooseColour(parent, colour)) return false;
  r = static_cast<float>(colour.red()) / 255.0f;
  gr = static_cast<float>(colour.green()) / 255.0f;
  b = static_cast<float>(colour.blue()) / 255.0f;
  return true;
}

}  // namespace

TPanel2D::TPanel2D(TglRender* form, QWidget* buttons, TOwnListView* layers)
    : QObject(form), form_(form), buttons_(buttons), layers_(layers) {
  auto* layout = new QVBoxLayout(buttons_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* grid = new QGridLayout();
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(1);
  grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  struct TButtonRow {
    const char* Name;
    const char* Hint;
    void (TPanel2D::*Run)();
  };
  const TButtonRow rows[] = {
      {"D2D_BitBtn_Select", "Select Elements by zooming a Window", &TPanel2D::SelectClick},
      {"D2D_BitBtn_DeSelect", "Deselect", &TPanel2D::DeSelectClick},
      {"D2D_BitBtn_Delete", "Delete selected Elements", &TPanel2D::DeleteClick},
      {"D2D_BitBtn_Color", "Change Color of selected Elements", &TPanel2D::ColorClick},
      {"D2D_BitBtn_Move", "Move selected Elements", &TPanel2D::MoveClick},
      {"D2D_BitBtn_Scale", "Scale selected Elements", &TPanel2D::ScaleClick},
      {"D2D_BitBtn_Text", "Change Text Element", &TPanel2D::TextClick},
      {"D2D_BitBtn_Resolution", "Change the Resolution of Arcs", &TPanel2D::ResolutionClick},
  };
  // Rows of kListButtonsPerRow square buttons, as the element list's, so they fit the narrow
  // panel: the edit commands, then the arc resolution and the layer commands.
  int index = 0;
  const auto place = [&](QWidget* b, int span = 1) {
    grid->addWidget(b, index / kListButtonsPerRow, index % kListButtonsPerRow, 1, span);
    index += span;
  };
  const auto square = [&](const char* name, const char* hint) {
    auto* b = Named(new QToolButton(buttons_), name);
    b->setToolTip(QString::fromLatin1(hint));
    b->setFixedSize(kListButtonSize, kListButtonSize);
    b->setAutoRaise(true);
    return b;
  };
  for (const TButtonRow& row : rows) {
    QToolButton* b = square(row.Name, row.Hint);
    connect(b, &QToolButton::clicked, this, [this, run = row.Run] { (this->*run)(); });
    place(b);
  }
  QToolButton* show_hide = square("D2D_Show_Hide", "Toggle Show / Hide");
  connect(show_hide, &QToolButton::clicked, this, [this] { ShowHideClick(); });
  place(show_hide);
  auto* all = Named(new QPushButton(QStringLiteral("All"), buttons_), "D2D_AllLayer");
  all->setToolTip(QStringLiteral("Show all Layer"));
  all->setFixedSize(2 * kListButtonSize, kListButtonSize);
  connect(all, &QPushButton::clicked, this, [this] { AllLayerClick(true); });
  place(all, 2);
  auto* none = Named(new QPushButton(QStringLiteral("No"), buttons_), "D2DNoLayed");
  none->setToolTip(QStringLiteral("Hide all Layer"));
  none->setFixedSize(2 * kListButtonSize, kListButtonSize);
  connect(none, &QPushButton::clicked, this, [this] { AllLayerClick(false); });
  place(none, 2);
  layout->addLayout(grid);
  info_text_ = Named(new QLabel(buttons_), "D2D_InfoText");
  info_text_->setWordWrap(true);
  layout->addWidget(info_text_);

  change_text_ = Named(new QWidget(buttons_), "D2D_ChangeText");
  auto* text_layout = new QHBoxLayout(change_text_);
  text_layout->setContentsMargins(0, 0, 0, 0);
  text_layout->setSpacing(1);
  change_text_edit_ = Named(new QLineEdit(change_text_), "D2D_ChangeText_Edit");
  change_text_edit_->installEventFilter(this);
  text_layout->addWidget(change_text_edit_, 1);
  auto* ok = Named(new QToolButton(change_text_), "D2D_ChangeText_ok");
  ok->setToolTip(QStringLiteral("Ok"));
  connect(ok, &QToolButton::clicked, this, [this] { ChangeTextOk(); });
  text_layout->addWidget(ok);
  auto* cancel = Named(new QToolButton(change_text_), "D2D_ChangeText_cancel");
  cancel->setToolTip(QStringLiteral("Cancel"));
  connect(cancel, &QToolButton::clicked, this, [this] { ChangeTextCancel(); });
  text_layout->addWidget(cancel);
  change_text_->hide();
  layout->addWidget(change_text_);

  layers_->setColumnCount(1);
  layers_->setHeaderLabels({QStringLiteral("Layer")});
  layers_->setRootIsDecorated(false);
  layers_->setIconSize(QSize(16, 16));
  layers_->header()->setStretchLastSection(false);
  layers_->installEventFilter(this);
  layers_->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
    if (button != Qt::LeftButton) return;
    QTreeWidgetItem* item = layers_->itemAt(x, y);
    if (!item) return;
    const QRect r = layers_->visualItemRect(item);
    // The icon sits at the row's left edge, after the view's small margin.
    if (x < r.left() || x > r.left() + layers_->iconSize().width() + 6) return;
    ToggleLayer(layers_->indexOfTopLevelItem(item));
  };
}

TPanel2D::~TPanel2D() = default;

void TPanel2D::BindServices() {
  TSceneServices& sv = Services();
  sv.Drawing2DExists = [] { return g.Scene.Drawing2D != nullptr; };
  sv.DiscardDrawing2D = [this] {
    ResetInteractionModes();
    layers_->clear();
    FreeDrawing2D();
    CallService(Services().ClearCustomViews, 2);
    g.Scene.Data2DLoaded = false;
    g.Display.StandardViewStore[1].Valid = 0;
    form_->CalcStatusBar();
  };
  sv.NameDrawing2D = [](const std::string& name, const std::string& folder) {
    if (!g.Scene.Drawing2D) return;
    g.Scene.Drawing2D->Name = name;
    g.Scene.Drawing2D->Folder = folder;
  };
  sv.ShowDrawing2D = [this] {
    FillLayerList();
    form_->Switch2D3D(false, true);
  };
}

void TPanel2D::UnbindServices() {
  TSceneServices& sv = Services();
  sv.Drawing2DExists = nullptr;
  sv.DiscardDrawing2D = nullptr;
  sv.NameDrawing2D = nullptr;
  sv.ShowDrawing2D = nullptr;
}

void TPanel2D::FillLayerList() {
  layers_->clear();
  int widest = 96;
  const QFontMetrics fm(layers_->font());
  if (const TGeometry2D* d = g.Scene.Drawing2D.get()) {
    for (int i = 0; i < d->GetLayerCount2D(); ++i) {
      std::string name;
      uint8_t visible = 1;
      d->GetLayer2D(i, name, visible);
      const QString caption = QString::fromStdString(name);
      auto* item = new QTreeWidgetItem(layers_, {caption});
      item->setIcon(0, LayerIcon(visible != 0));
      widest = std::max(widest, fm.horizontalAdvance(caption));
    }
  }
  layers_->setColumnWidth(0, widest + 24);
  if (layers_->topLevelItemCount() > 0) {
    layers_->setCurrentItem(layers_->topLevelItem(0));
    layers_->topLevelItem(0)->setSelected(true);
  }
  layers_->viewport()->update();
}

void TPanel2D::RefreshLayerIcons() {
  const TGeometry2D* d = g.Scene.Drawing2D.get();
  for (int i = 0; i < layers_->topLevelItemCount(); ++i) {
    const bool visible = d && d->IsLayerVisible2D(i);
    layers_->topLevelItem(i)->setIcon(0, LayerIcon(visible));
  }
  layers_->viewport()->update();
}

void TPanel2D::ToggleLayer(int row) {
  if (!HaveDrawing()) return;
  TGeometry2D& d = *g.Scene.Drawing2D;
  if (row < 0 || row >= d.GetLayerCount2D()) return;
  d.SetLayerVisible2D(row, d.IsLayerVisible2D(row) ? 0 : 1);
  RefreshLayerIcons();
  Redraw();
}

void TPanel2D::Redraw() {
  g.Display.CurrentRenderState.RefreshOnPaint = 1;
  form_->RedrawView();
}

void TPanel2D::SyncInfoText() {
  const QString text = QString::fromStdString(g.UiState.D2D_InfoText);
  if (info_text_->text() != text) info_text_->setText(text);
}

void TPanel2D::HideChangeText() { change_text_->hide(); }

void TPanel2D::SelectClick() {
  if (!HaveDrawing()) return;
  CancelZoomInMode();
  ResetInteractionModes();
  HideChangeText();
  g.UiState.D2D_InfoText = "Zoom selection Window.";
  g.Pick.Modes.PickModeWindow = true;
  form_->SetMouseCursor(kCursorPanelZoomWindow);
  g.Input.ZoomInMode = TZoomInMode::Armed;
  g.Pick.Modes.RubberBandActive = true;
  SyncInfoText();
  Redraw();
}

void TPanel2D::DeSelectClick() {
  if (!HaveDrawing()) return;
  CancelZoomInMode();
  ResetInteractionModes();
  g.Scene.Drawing2D->UnselectAll2D();
  HideChangeText();
  SyncInfoText();
  form_->CalcStatusBar();
  Redraw();
}

void TPanel2D::ResolutionClick() {
  CancelZoomInMode();
  ResetInteractionModes();
  SyncInfoText();
  Change2DResolution(form_);
  Redraw();
  form_->CalcStatusBar();
}

void TPanel2D::DeleteClick() {
  if (!HaveDrawing()) return;
  CancelZoomInMode();
  ResetInteractionModes();
  SyncInfoText();
  if (g.Scene.Drawing2D->CountSelected2D() < 1) {
    CenteredMessageDlg(kNothingSelected, TMsgDlgType::Information, mbOK);
    return;
  }
  if (CenteredMessageDlg("Do you really want to delete the selected Elements?",
                         TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  HideChangeText();
  if (DeleteSelected2DEntities()) {
    layers_->clear();
    form_->SetStatusPanel(0, "x: ");
    form_->SetStatusPanel(1, "y: ");
  }
  form_->CalcStatusBar();
  Redraw();
}

void TPanel2D::ColorClick() {
  if (!HaveDrawing()) return;
  CancelZoomInMode();
  ResetInteractionModes();
  SyncInfoText();
  HideChangeText();
  float r = 0, gr = 0, b = 0;
  if (g.Scene.Drawing2D->CountSelected2D() > 0) {
    if (!ChooseRecolour(form_, r, gr, b)) return;
    form_->StatusBusy();
    RecolorSelected2D(Colour2DNumber(r, gr, b));
  } else {
    QTreeWidgetItem* item = layers_->currentItem();
    if (item) item->setSelected(true);
    const int row = item ? layers_->indexOfTopLevelItem(item) : -1;
    if (row < 0 || row >= g.Scene.Drawing2D->GetLayerCount2D()) {
      CenteredMessageDlg(kNothingSelected, TMsgDlgType::Information, mbOK);
      return;
    }
    layers_->scrollToItem(item);
    std::string name;
    uint8_t visible = 0;
    g.Scene.Drawing2D->GetLayer2D(row, name, visible);
    if (CenteredMessageDlg("Nothing is selected.\r\n\r\nDo you like to change the color of all "
                           "Elements\r\nassigned to Layer :" +
                               name,
                           TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
      return;
    if (!ChooseRecolour(form_, r, gr, b)) return;
    form_->StatusBusy();
    RecolorLayer2D(row, Colour2DNumber(r, gr, b));
  }
  form_->CalcStatusBar();
  Redraw();
  form_->StatusReady();
}

void TPanel2D::AfterGeometryEdit(bool fit) {
  if (fit) form_->RunCommand(TCommandId::FitToScreen);
  Redraw();
  form_->fProcessMessages();
  form_->SetStatusPanel(0, "x: ");
  form_->SetStatusPanel(1, "y: ");
}

void TPanel2D::MoveClick() {
  if (!HaveDrawing()) return;
  CancelZoomInMode();
  ResetInteractionModes();
  HideChangeText();
  TGeometry2D& d = *g.Scene.Drawing2D;
  if (d.CountSelected2D() > 0) {
    g.Pick.Modes.Move2DMode = true;
    g.Input.Move2DStarted = false;
    g.UiState.D2D_InfoText = "Pick start and end Point";
    SyncInfoText();
    return;
  }
  SyncInfoText();
  if (CenteredMessageDlg("Nothing is selected.\r\n\r\nDo you want to move the Origin to 0,0?",
                         TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  TVector3 lo, hi;
  d.GetBounds2D(lo, hi);
  d.MoveGeometry2D(false, -lo.X, -lo.Y);
  AfterGeometryEdit(true);
}

void TPanel2D::MoveSelected(double dx, double dy) {
  if (!HaveDrawing()) return;
  MoveSelected2DEntities(dx, dy);
  form_->CalcStatusBar();
  Redraw();
}

void TPanel2D::ScaleClick() {
  if (!HaveDrawing()) return;
  CancelZoomInMode();
  ResetInteractionModes();
  SyncInfoText();
  HideChangeText();
  TGeometry2D& d = *g.Scene.Drawing2D;
  const bool only_selected = d.CountSelected2D() > 0;
  if (!only_selected &&
      CenteredMessageDlg("Nothing is selected.\r\n\r\nDo you want to scale the whole Drawing?",
                         TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes)
    return;
  TScale2DBox box(form_);
  if (ExecDialog(box) != QDialog::Accepted) return;
  float factor = 1;
  switch (box.Choice()) {
    case TScale2DBox::InchToMm:
      factor = 25.4f;
      break;
    case TScale2DBox::MmToInch:
      factor = 1.0f / 25.4f;
      break;
    default:
      factor = box.CustomFactor();
      break;
  }
  d.ScaleGeometry2D(only_selected, factor);
  if (!only_selected) form_->RunCommand(TCommandId::FitToScreen);
  Redraw();
  form_->fProcessMessages();
  AfterGeometryEdit(false);
}

void TPanel2D::TextClick() {
  if (!HaveDrawing()) return;
  CancelZoomInMode();
  ResetInteractionModes();
  TGeometry2D& d = *g.Scene.Drawing2D;
  int taken = -1;
  if (d.CountSelected2D() == 1) {
    for (int i = 0; i < d.GetTextCount2D(); ++i) {
      if (!d.IsTextSelected2D(i)) continue;
      if (change_text_->isHidden())
        taken = i;
      else
        HideChangeText();
      break;
    }
  }
  if (taken >= 0) {
    ShowChangeText(taken);
  } else if (!change_text_->isHidden() && d.CountSelected2D() == 1) {
    // the editor was open on the selected text: the button closed it
  } else {
    g.UiState.D2D_InfoText = "Pick a Text Line";
    d.UnselectAll2D();
    g.Pick.Modes.Text2DMode = true;
    form_->SetMouseCursor(kCursorPanelPickText);
    HideChangeText();
  }
  SyncInfoText();
  Redraw();
}

void TPanel2D::ShowChangeText(int index) {
  if (!HaveDrawing()) return;
  TGeometry2D& d = *g.Scene.Drawing2D;
  if (index < 0 || index >= d.GetTextCount2D()) return;
  if (d.CountSelected2D() != 1 || !d.IsTextSelected2D(index)) {
    d.UnselectAll2D();
    d.SelectText2D(index);
  }
  change_text_index_ = index;
  change_text_edit_->setText(QString::fromStdString(d.TextStrings[static_cast<size_t>(index)]));
  change_text_->show();
  change_text_edit_->setFocus();
  SyncInfoText();
  Redraw();
}

void TPanel2D::ChangeTextOk() {
  CancelZoomInMode();
  ResetInteractionModes();
  if (HaveDrawing()) {
    TGeometry2D& d = *g.Scene.Drawing2D;
    const std::string text = change_text_edit_->text().toStdString();
    if (!text.empty())
      d.SetText2DString(change_text_index_, text);
    else
      d.DeleteText2D(change_text_index_);
    d.UnselectAll2D();
  }
  HideChangeText();
  SyncInfoText();
  Redraw();
}

void TPanel2D::ChangeTextCancel() {
  CancelZoomInMode();
  ResetInteractionModes();
  if (HaveDrawing()) g.Scene.Drawing2D->UnselectAll2D();
  HideChangeText();
  SyncInfoText();
  Redraw();
}

void TPanel2D::ShowHideClick() {
  if (!HaveDrawing()) return;
  if (!layers_->currentItem() && layers_->topLevelItemCount() > 0)
    layers_->setCurrentItem(layers_->topLevelItem(0));
  QTreeWidgetItem* item = layers_->currentItem();
  if (!item) return;
  item->setSelected(true);
  CancelZoomInMode();
  CallService(Services().DisableUndoButtons);
  StopAutoRotation();
  CallService(Services().RefreshViewCombo);
  ToggleLayer(layers_->indexOfTopLevelItem(item));
}

void TPanel2D::AllLayerClick(bool visible) {
  if (!HaveDrawing()) return;
  TGeometry2D& d = *g.Scene.Drawing2D;
  for (int i = 0; i < d.GetLayerCount2D(); ++i) d.SetLayerVisible2D(i, visible ? 1 : 0);
  RefreshLayerIcons();
  Redraw();
}

bool TPanel2D::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == change_text_edit_) {
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ChangeTextOk();
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        ChangeTextCancel();
        return true;
      }
    } else if (watched == layers_ && key->key() == Qt::Key_Space) {
      if (QTreeWidgetItem* item = layers_->currentItem()) {
        item->setSelected(true);
        ToggleLayer(layers_->indexOfTopLevelItem(item));
      }
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vx

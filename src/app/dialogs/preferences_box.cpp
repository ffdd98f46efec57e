#include "app/dialogs/preferences_box.h"

#include "app/resource_images.h"
#include "model/globals.h"
#include "model/hooks.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace vx {

namespace {

// Spin edits take no typing, only their arrows.
class TArrowSpin : public QSpinBox {
 public:
  TArrowSpin(QWidget* parent, int minimum, int maximum) : QSpinBox(parent) {
    setRange(minimum, maximum);
    lineEdit()->setReadOnly(true);
  }
};

// The animation time's key filter (Enter and Esc are swallowed as well, so no beep sounds).
class TAnimationTimeFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(e);
      const QString text = k->text();
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter || k->key() == Qt::Key_Escape)
        return true;
      if (!text.isEmpty() && AnimationTimeKeySwallowed(text.at(0).unicode())) return true;
    }
    return QObject::eventFilter(watched, e);
  }
};

template <class T>
T* Named(T* w, const char* name, const char* hint = nullptr) {
  w->setObjectName(QString::fromLatin1(name));
  if (hint) w->setToolTip(QString::fromLatin1(hint));
  return w;
}

QCheckBox* Check(QWidget* parent, QLayout* layout, const char* name, const char* caption,
                 const char* hint = nullptr) {
  auto* c = Named(new QCheckBox(QString::fromLatin1(caption), parent), name, hint);
  layout->addWidget(c);
  return c;
}

QRadioButton* Radio(QWidget* parent, QLayout* layout, const char* name, const char* caption) {
  auto* r = Named(new QRadioButton(QString::fromLatin1(caption), parent), name);
  layout->addWidget(r);
  return r;
}

QGroupBox* Group(QWidget* parent, const char* caption, QBoxLayout*& inner, bool vertical = true) {
  auto* g = new QGroupBox(QString::fromLatin1(caption), parent);
  inner = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(g))
                   : static_cast<QBoxLayout*>(new QHBoxLayout(g));
  return g;
}

QString Latin(const std::string& s) { return QString::fromStdString(s); }

constexpr char kBrepsHint[] =
    "Create B-Reps, if a B-Rep is available. This option needs some more memory, but you get "
    "better results.";

}  // namespace

// ---- Light pad ----

TLightPadWidget::TLightPadWidget(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Pref_Col_Light_TopImage"));
  setFixedSize(70, 70);
  sun_ = LoadResourceImage(QStringLiteral("LightSun"), QSize(16, 16));
}

void TLightPadWidget::SetPad(const TLightPad& pad) {
  pad_ = pad;
  update();
}

void TLightPadWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRect(1, 1, 68, 68), QColor(0, 0, 0x80));
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0x60, 0x60, 0xC0));
  p.drawEllipse(QPoint(35, 35), 30, 30);
  p.drawImage(pad_.SunLeft, pad_.SunTop, sun_);
}

void TLightPadWidget::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint at = e->position().toPoint();
  if (LightPadPress(pad_, at.x(), at.y())) {
    update();
    if (OnChanged) OnChanged(false);
  }
}

void TLightPadWidget::mouseMoveEvent(QMouseEvent* e) {
  if (!(e->buttons() & Qt::LeftButton)) return;
  const QPoint at = e->position().toPoint();
  LightPadDrag(pad_, at.x(), at.y());
  update();
  if (OnChanged) OnChanged(true);
}

// ---- The dialog ----

TPreferencesBox::TPreferencesBox(QWidget* parent)
    : TVxDialog(parent, QStringLiteral("PreferencesBox"), QStringLiteral("Preferences")) {
  auto* layout = new QVBoxLayout(this);
  pages_ = Named(new QTabWidget(this), "Pref_PageCtr");
  pages_->setUsesScrollButtons(false);  // every page's tab in view
  layout->addWidget(pages_);
  auto page = [this](const char* name, const char* caption) {
    auto* w = Named(new QWidget(pages_), name);
    pages_->addTab(w, QString::fromLatin1(caption));
    return w;
  };
  QBoxLayout* inner = nullptr;

  // Common
  {
    QWidget* p = page("Pref_TSCommon", "Common");
    auto* v = new QVBoxLayout(p);
    auto_update_ =
        Check(p, v, "Pref_C_CBAutoUpdate", "Automatic Update", "Automatically check for Updates");
    save_size_ = Check(p, v, "Pref_C_CBSaveSize", "Save window size at Program end");
    auto* row = new QHBoxLayout;
    QGroupBox* units = Group(p, "Default Units", inner, false);
    units_mm_ = Radio(units, inner, "Pref_C_UnitsMM", "mm");
    units_in_ = Radio(units, inner, "Pref_C_UnitsIN", "inch");
    row->addWidget(units);
    QGroupBox* ani = Group(p, "Animation Time (sec)", inner);
    ani_time_ = Named(new QLineEdit(ani), "Pref_C_EditAniTime",
                      "Default Animation Time (set 0 for no Animation)");
    ani_time_->installEventFilter(new TAnimationTimeFilter(ani_time_));
    inner->addWidget(ani_time_);
    row->addWidget(ani);
    v->addLayout(row);
    QGroupBox* message = Group(p, "Default File for Short Message - in Publish EXE/VXL", inner);
    short_message_ = Named(new QLineEdit(message), "Pref_C_EditShortMessage",
                           "Specify a File, which is used in the Short Message Box as the default "
                           "Short Message for publish EXE/VXL Files. Leave blank if you dont want "
                           "to use it.");
    inner->addWidget(short_message_);
    v->addWidget(message);
    views_show_ =
        Check(p, v, "Pref_C_CBcViewsShow", "Custom Views: Show Shells which are not defined");
    v->addStretch(1);
  }
  // 3D Display
  {
    QWidget* p = page("Pref_TS3DDisplay", "3D Display");
    auto* grid = new QGridLayout(p);
    QGroupBox* mode = Group(p, "Initial Mode:", inner);
    shade_ = Radio(mode, inner, "Pref_3D_RBShade", "Shade");
    shade_edges_ = Radio(mode, inner, "Pref_3D_RBShadeWithEdges", "Shade with Edges");
    grid->addWidget(mode, 0, 0);
    QGroupBox* faces = Group(p, "Back Faces:", inner);
    back_faces_[0] = Radio(faces, inner, "Pref_3D_RBBackFacesSame", "Same");
    back_faces_[1] = Radio(faces, inner, "Pref_3D_RBBackFacesRed", "Red");
    back_faces_[2] = Radio(faces, inner, "Pref_3D_RBBackFacesNone", "None");
    grid->addWidget(faces, 1, 0);
    auto* fast = new QGroupBox(QStringLiteral("Fast Move:"), p);
    auto* fast_grid = new QGridLayout(fast);
    const char* fast_names[3] = {"Pref_3D_GBFMOn", "Pref_3D_GBFMOff", "Pref_3D_GBFMAuto"};
    const char* fast_captions[3] = {"On", "Off", "Auto"};
    for (int i = 0; i < 3; ++i) {
      fast_move_[i] =
          Named(new QRadioButton(QString::fromLatin1(fast_captions[i]), fast), fast_names[i]);
      fast_grid->addWidget(fast_move_[i], i, 0);
    }
    fps_on_label_ = new QLabel(QStringLiteral("FPS On:"), fast);
    fps_on_ = Named(new TArrowSpin(fast, 1, 10), "Pref_3D_SpinFPSOn",
                    "Frames per Second to turn Fast Move on");
    fps_off_label_ = new QLabel(QStringLiteral("FPS Off:"), fast);
    fps_off_ = Named(new TArrowSpin(fast, 1, 10), "Pref_3D_SpinFPSOff",
                     "Frames per second to turn Fast Move off");
    fast_grid->addWidget(fps_on_label_, 0, 1);
    fast_grid->addWidget(fps_on_, 0, 2);
    fast_grid->addWidget(fps_off_label_, 1, 1);
    fast_grid->addWidget(fps_off_, 1, 2);
    grid->addWidget(fast, 0, 1, 2, 1);
    auto* checks = new QVBoxLayout;
    shade_resets_ = Check(p, checks, "Pref_3D_CBShadeModeResets",
                          "Set Global Shade Mode resets local Part settings");
    bad_edges_ = Check(p, checks, "Pref_3D_CBBadEdges", "Display Bad Edges");
    cs0_ = Check(p, checks, "Pref_3D_CBCS0", "Display Coordinate System");
    orientation_ = Check(p, checks, "Pref_3D_CBOrientation", "Display Orientation");
    rotate_centre_ = Check(p, checks, "Pref_3D_CBRotateScreenCenter", "Rotate around Screen center",
                           "Rotate around Screen center or Part center");
    perspective_ = Check(p, checks, "Pref_3D_CBPerspectiveView", "Perspective Projection",
                         "Start with Perspective Projection");
    pre_highlight_ = Check(p, checks, "Pref_3D_CBPreHighlighte", "Pre Highlight",
                           "Highlight Elements, while moving mouse over its name in Element List");
    grid->addLayout(checks, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    for (QRadioButton* r : {shade_, shade_edges_, fast_move_[0], fast_move_[1], fast_move_[2]})
      connect(r, &QRadioButton::toggled, this, [this] { FastMoveClicked(); });
    connect(fps_on_, &QSpinBox::valueChanged, this, [this] { FpsChanged(true); });
    connect(fps_off_, &QSpinBox::valueChanged, this, [this] { FpsChanged(false); });
  }
  // 2D Display
  {
    QWidget* p = page("Pref_TS2DDisplay", "2D Display");
    auto* v = new QVBoxLayout(p);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Resolution for Arcs"), p));
    resolution_ = Named(new TArrowSpin(p, 8, 99), "Pref_2D_SpinResolution");
    row->addWidget(resolution_);
    row->addStretch(1);
    v->addLayout(row);
    QGroupBox* background = Group(p, "Background", inner);
    background_2d_[0] = Radio(background, inner, "Pref_2D_CBBackgrBlack", "Black Color");
    background_2d_[1] = Radio(background, inner, "Pref_2D_CBBackgrWhite", "White Color");
    background_2d_[2] = Radio(background, inner, "Pref_2D_CBBackgrCustom", "Custom Color");
    auto* swatch_row = new QHBoxLayout;
    swatch_row->addWidget(new QLabel(QStringLiteral("Custom Color:"), background));
    background_2d_swatch_ = Named(new QToolButton(background), "Pref_2D_SBBackgrCustom",
                                  "Choose a default custom Background Color");
    background_2d_swatch_->setIconSize(QSize(12, 12));
    swatch_row->addWidget(background_2d_swatch_);
    swatch_row->addStretch(1);
    inner->addLayout(swatch_row);
    v->addWidget(background);
    aa_lines_ = Check(p, v, "Pref_2D_CBUseAALines", "Use Antialiased Lines");
    small_lines_ = Check(p, v, "Pref_2D_CBUseSmallLines", "Use Small Lines",
                         "Default Use Small Lines - All Lines only 1 Point thick");
    v->addStretch(1);
    connect(background_2d_swatch_, &QToolButton::clicked, this, [this] { ChooseSwatchColour(1); });
  }
  // Element List
  {
    QWidget* p = page("Pref_TSElementList", "Element List");
    auto* v = new QVBoxLayout(p);
    QGroupBox* size = Group(p, "", inner, false);
    size_normal_ = Radio(size, inner, "Pref_E_SizeNormal", "Normal Size");
    size_double_ = Radio(size, inner, "Pref_E_SizeDouble", "Double Size");
    v->addWidget(size);
    sort_ = Check(p, v, "ShList_sort_CB1", "Sort Shells after loading STL or SLP Files");
    auto* row = new QHBoxLayout;
    QGroupBox* keys = Group(p, "", inner);
    const char* key_names[4] = {"Pref_E_SortByFacets", "Pref_E_SortByVolume", "Pref_E_SortByBox",
                                "Pref_E_SortByBadEdges"};
    const char* key_captions[4] = {"Facets", "Volume", "Volume of Bounds", "Bad Edges"};
    for (int i = 0; i < 4; ++i) sort_keys_[i] = Radio(keys, inner, key_names[i], key_captions[i]);
    row->addWidget(keys);
    QGroupBox* direction = Group(p, "", inner);
    sort_up_ = Radio(direction, inner, "Pref_E_SortUp", "Up");
    sort_down_ = Radio(direction, inner, "Pref_E_SortDown", "Down");
    inner->addStretch(1);
    row->addWidget(direction);
    v->addLayout(row);
    v->addStretch(1);
    connect(sort_, &QCheckBox::toggled, this, [this] { SortClicked(); });
  }
  // Color
  {
    QWidget* p = page("Pref_TSColor", "Color");
    auto* v = new QVBoxLayout(p);
    auto slider = [p, v](const char* name, int lo, int hi, const char* left, const char* right) {
      auto* row = new QHBoxLayout;
      row->addWidget(new QLabel(QString::fromLatin1(left), p));
      auto* s = Named(new QSlider(Qt::Horizontal, p), name);
      s->setRange(lo, hi);
      row->addWidget(s, 1);
      row->addWidget(new QLabel(QString::fromLatin1(right), p));
      v->addLayout(row);
      return s;
    };
    transparency_ = slider("Pref_Col_TBTransp", 5, 75, "Transp", "Solid");
    shininess_ = slider("Pref_Col_TBBright", 0, 100, "Dull", "Shiny");
    light_group_ = Named(new QGroupBox(p), "Pref_Col_GBLight");
    auto* light_layout = new QHBoxLayout(light_group_);
    light_pad_ = new TLightPadWidget(light_group_);
    light_layout->addWidget(light_pad_);
    light_layout->addStretch(1);
    v->addWidget(light_group_);
    v->addStretch(1);
    light_pad_->OnChanged = [this](bool caption) {
      for (int i = 0; i < 4; ++i) view_.LightPositionEdit[i] = light_pad_->Pad().Light[i];
      if (caption) light_group_->setTitle(Latin(LightPadCaption(light_pad_->Pad().Light)));
    };
  }
  // Import/Export
  {
    QWidget* p = page("Pref_TS_ImpExp", "Import/Export");
    auto* v = new QVBoxLayout(p);
    load_colored_ = Check(p, v, "Pref_IE_StLoadColored", "Load colored STL-Files as colored");
    stl_assign_ = Radio(p, v, "Pref_IE_StlAssignColor", "Assign a Color for non-colored STL-Files");
    auto* select_row = new QHBoxLayout;
    stl_select_ =
        Named(new QRadioButton(QStringLiteral("Select a Color for all non colored STL-Files"), p),
              "Pref_IE_StlAssignSelectedColor");
    select_row->addWidget(stl_select_);
    stl_swatch_ = Named(new QToolButton(p), "Pref_IE_StlSelectedColor");
    stl_swatch_->setIconSize(QSize(20, 20));
    select_row->addWidget(stl_swatch_);
    select_row->addStretch(1);
    v->addLayout(select_row);
    save_colored_ = Check(p, v, "Pref_IE_StSaveColored", "Save STL-Files with Color information");
    load_s_ = Check(p, v, "Pref_IE_StlLoad_s", "Load *_s.stl Files as only 1 Shell",
                    "Load Support Files (*_s.stl) as only 1 Shell");
    QGroupBox* g3ds = Group(p, "3DS-Files", inner);
    smooth_3ds_ = Check(g3ds, inner, "Pref_IE_3DSSmooth", "Include Smooth Groups in 3DS-Files",
                        "Create Smooth Groups for the Surfaces using the Smooth Angle of Vexlora "
                        "(if not 0)");
    v->addWidget(g3ds);
    auto* row = new QHBoxLayout;
    QGroupBox* igs = Group(p, "IGS Files", inner);
    igs_breps_ = Check(igs, inner, "Pref_IE_IgsBreps", "Create B-Reps", kBrepsHint);
    row->addWidget(igs);
    QGroupBox* step = Group(p, "Step Files", inner);
    step_breps_ = Check(step, inner, "Pref_IE_StepBreps", "Create B-Reps", kBrepsHint);
    row->addWidget(step);
    v->addLayout(row);
    v->addStretch(1);
    for (QRadioButton* r : {stl_assign_, stl_select_})
      connect(r, &QRadioButton::toggled, this, [this] { StlColourChoiceClicked(); });
    connect(stl_swatch_, &QToolButton::clicked, this, [this] { ChooseSwatchColour(0); });
  }
  // Hardware
  {
    QWidget* p = page("Pref_TSHardware", "Hardware");
    auto* v = new QVBoxLayout(p);
    hardware_ = Check(p, v, "Pref_H_CBHardwareAccele", "Enable Hardware Acceleration");
    QGroupBox* wheel = Group(p, "Mouse Wheel Zoom", inner, false);
    inner->addWidget(new QLabel(QStringLiteral("Slow"), wheel));
    wheel_zoom_ = Named(new QSlider(Qt::Horizontal, wheel), "Pref_H_TBMouse");
    wheel_zoom_->setRange(5, 100);
    inner->addWidget(wheel_zoom_, 1);
    inner->addWidget(new QLabel(QStringLiteral("Fast"), wheel));
    v->addWidget(wheel);
    auto* row = new QHBoxLayout;
    QGroupBox* print = Group(p, "Print", inner);
    inner->addWidget(new QLabel(QStringLiteral("Preferred format"), print));
    portrait_ = Radio(print, inner, "Pref_H_GBPrintPo", "Portrait");
    landscape_ = Radio(print, inner, "Pref_H_GBPrintLa", "Landscape");
    row->addWidget(print);
    QGroupBox* jpeg = Group(p, "Jpeg", inner);
    auto* jpeg_row = new QHBoxLayout;
    jpeg_row->addWidget(new QLabel(QStringLiteral("Quality"), jpeg));
    jpeg_ = Named(new TArrowSpin(jpeg, 30, 100), "Pref_H_SpinJpeg");
    jpeg_row->addWidget(jpeg_);
    inner->addLayout(jpeg_row);
    inner->addStretch(1);
    row->addWidget(jpeg);
    v->addLayout(row);
    use_aa_ = Check(p, v, "Pref_H_CBUseAA", "Improve Quality (use Antialias)");
    v->addStretch(1);
  }

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  AddButton(this, buttons, "ButtonOk", QStringLiteral("Ok"), [this] { OkClicked(); });
  AddButton(this, buttons, "ButtonCancel", QStringLiteral("Cancel"), [this] { reject(); });
  layout->addLayout(buttons);

  Show(LoadPreferences(g.Settings, g.Startup.WheelMousePresent));
  FixClientSize(0, 0);
}

void TPreferencesBox::Show(const TPreferencesView& v) {
  view_ = v;
  short_message_->setText(Latin(v.ShortMessageFile));
  light_pad_->SetPad(LightPadFor(v.LightPositionEdit));
  light_group_->setTitle(Latin(LightPadCaption(v.LightPositionEdit)));
  PaintSwatch(0);
  size_normal_->setChecked(!v.DoubleSize);
  size_double_->setChecked(v.DoubleSize);
  sort_->setChecked(v.SortOnLoad);
  sort_keys_[std::clamp(v.SortKey, 1, 4) - 1]->setChecked(true);
  sort_up_->setChecked(v.SortUp);
  sort_down_->setChecked(!v.SortUp);
  SortClicked();
  units_mm_->setChecked(v.UnitsMM);
  units_in_->setChecked(!v.UnitsMM);
  views_show_->setChecked(v.CViewsShow);
  pre_highlight_->setChecked(v.PreHighlight);
  rotate_centre_->setChecked(v.RotateScreenCenter);
  perspective_->setChecked(v.Perspective);
  shade_resets_->setChecked(v.ShadeModeResets);
  load_s_->setChecked(v.Load_sBad);
  ani_time_->setText(Latin(v.AniTimeText));
  shade_edges_->setChecked(v.ShadeWithEdges);
  shade_->setChecked(!v.ShadeWithEdges);
  // All cleared first, so that a value out of range leaves none checked.
  for (QRadioButton* r : fast_move_) r->setAutoExclusive(false);
  for (QRadioButton* r : fast_move_) r->setChecked(false);
  if (v.FastMove >= 1 && v.FastMove <= 3) fast_move_[v.FastMove - 1]->setChecked(true);
  for (QRadioButton* r : fast_move_) r->setAutoExclusive(true);
  {
    const QSignalBlocker block_on(fps_on_), block_off(fps_off_);
    fps_on_->setValue(v.FpsOn);
    fps_off_->setValue(v.FpsOff);
  }
  FastMoveClicked();
  for (QRadioButton* r : back_faces_) r->setAutoExclusive(false);
  for (QRadioButton* r : back_faces_) r->setChecked(false);
  if (v.BackFaces >= 1 && v.BackFaces <= 3) back_faces_[v.BackFaces - 1]->setChecked(true);
  for (QRadioButton* r : back_faces_) r->setAutoExclusive(true);
  bad_edges_->setChecked(v.BadEdges);
  orientation_->setChecked(v.Orientation);
  cs0_->setChecked(v.CS0);
  auto_update_->setChecked(v.AutoUpdate);
  save_size_->setChecked(v.SaveWindowSize);
  stl_assign_->setChecked(v.StlAssignColor);
  stl_select_->setChecked(!v.StlAssignColor);
  StlColourChoiceClicked();
  load_colored_->setChecked(v.LoadColored);
  save_colored_->setChecked(v.SaveColored);
  smooth_3ds_->setChecked(v.Smooth3DS);
  igs_breps_->setChecked(v.IgsBreps);
  step_breps_->setChecked(v.StepBreps);
  transparency_->setValue(v.Transparency);
  shininess_->setValue(v.Shininess);
  hardware_->setChecked(v.HardwareAcceleration);
  wheel_zoom_->setValue(v.WheelZoom);
  use_aa_->setChecked(v.UseAA);
  wheel_zoom_->setEnabled(v.WheelZoomEnabled);
  portrait_->setChecked(v.PrintPortrait);
  landscape_->setChecked(!v.PrintPortrait);
  jpeg_->setValue(v.JpegQuality);
  resolution_->setValue(v.Resolution2D);
  for (QRadioButton* r : background_2d_) r->setAutoExclusive(false);
  for (QRadioButton* r : background_2d_) r->setChecked(false);
  if (v.Background2D >= 1 && v.Background2D <= 3)
    background_2d_[v.Background2D - 1]->setChecked(true);
  for (QRadioButton* r : background_2d_) r->setAutoExclusive(true);
  aa_lines_->setChecked(v.AALines);
  small_lines_->setChecked(v.SmallLines);
  PaintSwatch(1);
}

TPreferencesView TPreferencesBox::View() const {
  TPreferencesView v = view_;
  v.AutoUpdate = auto_update_->isChecked();
  v.SaveWindowSize = save_size_->isChecked();
  v.UnitsMM = units_mm_->isChecked();
  v.AniTimeText = ani_time_->text().toStdString();
  v.ShortMessageFile = short_message_->text().toStdString();
  v.CViewsShow = views_show_->isChecked();
  v.ShadeWithEdges = shade_edges_->isChecked();
  v.FastMove = 0;
  for (int i = 0; i < 3; ++i)
    if (fast_move_[i]->isChecked()) v.FastMove = i + 1;
  v.FpsOn = fps_on_->value();
  v.FpsOff = fps_off_->value();
  v.BackFaces = 0;
  for (int i = 0; i < 3; ++i)
    if (back_faces_[i]->isChecked()) v.BackFaces = i + 1;
  v.ShadeModeResets = shade_resets_->isChecked();
  v.BadEdges = bad_edges_->isChecked();
  v.CS0 = cs0_->isChecked();
  v.Orientation = orientation_->isChecked();
  v.RotateScreenCenter = rotate_centre_->isChecked();
  v.Perspective = perspective_->isChecked();
  v.PreHighlight = pre_highlight_->isChecked();
  v.Resolution2D = resolution_->value();
  v.Background2D = 0;
  for (int i = 0; i < 3; ++i)
    if (background_2d_[i]->isChecked()) v.Background2D = i + 1;
  v.AALines = aa_lines_->isChecked();
  v.SmallLines = small_lines_->isChecked();
  v.DoubleSize = !size_normal_->isChecked();
  v.SortOnLoad = sort_->isChecked();
  for (int i = 0; i < 4; ++i)
    if (sort_keys_[i]->isChecked()) v.SortKey = i + 1;
  v.SortUp = sort_up_->isChecked();
  v.Transparency = transparency_->value();
  v.Shininess = shininess_->value();
  v.LoadColored = load_colored_->isChecked();
  v.StlAssignColor = stl_assign_->isChecked();
  v.SaveColored = save_colored_->isChecked();
  v.Load_sBad = load_s_->isChecked();
  v.Smooth3DS = smooth_3ds_->isChecked();
  v.IgsBreps = igs_breps_->isChecked();
  v.StepBreps = step_breps_->isChecked();
  v.HardwareAcceleration = hardware_->isChecked();
  v.WheelZoom = wheel_zoom_->value();
  v.PrintPortrait = portrait_->isChecked();
  v.JpegQuality = jpeg_->value();
  v.UseAA = use_aa_->isChecked();
  return v;
}

void TPreferencesBox::OkClicked() {
  if (!ApplyPreferences(View())) {
    pages_->setCurrentIndex(0);
    ani_time_->setFocus();
    return;
  }
  accept();
}

void TPreferencesBox::FastMoveClicked() {
  const bool on = fast_move_[2]->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{fps_on_label_, fps_off_label_, fps_on_, fps_off_})
    w->setEnabled(on);
}

void TPreferencesBox::SortClicked() {
  const bool on = sort_->isChecked();
  for (QRadioButton* r : sort_keys_) r->setEnabled(on);
  sort_up_->setEnabled(on);
  sort_down_->setEnabled(on);
}

void TPreferencesBox::StlColourChoiceClicked() {
  stl_swatch_->setVisible(stl_select_->isChecked());
}

void TPreferencesBox::FpsChanged(bool on_changed) {
  const TFpsCheck c = on_changed ? CheckFpsOnChanged(fps_on_->value(), fps_off_->value())
                                 : CheckFpsOffChanged(fps_on_->value(), fps_off_->value());
  if (!c.Message) return;
  Ui().MessageDlg(c.Message, TMsgDlgType::Error, mbOK, 0);
  const QSignalBlocker block_on(fps_on_), block_off(fps_off_);
  fps_on_->setValue(c.On);
  fps_off_->setValue(c.Off);
}

void TPreferencesBox::PaintSwatch(int which) {
  const float* rgb = which == 0 ? view_.StlColorEdit : view_.Background2DEdit;
  const int size = which == 0 ? 20 : 16;
  const uint32_t c = SwatchColourValue(rgb);
  swatch_transparent_[which] = SwatchTransparentColour(c);
  const QColor colour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.fillRect(QRect(0, 0, size - 1, size - 1), Qt::black);
  p.fillRect(QRect(1, 1, size - 3, size - 3), colour);
  p.end();
  QToolButton* button = which == 0 ? stl_swatch_ : background_2d_swatch_;
  button->setIcon(QIcon(QPixmap::fromImage(image)));
}

void TPreferencesBox::ChooseSwatchColour(int which) {
  float* rgb = which == 0 ? view_.StlColorEdit : view_.Background2DEdit;
  QColor colour(static_cast<int>(std::lround(rgb[0] * 255)) & 255,
                static_cast<int>(std::lround(rgb[1] * 255)) & 255,
                static_cast<int>(std::lround(rgb[2] * 255)) & 255);
  if (!ChooseColour(this, colour)) return;
  rgb[0] = static_cast<float>(colour.red()) / 255.0f;
  rgb[1] = static_cast<float>(colour.green()) / 255.0f;
  rgb[2] = static_cast<float>(colour.blue()) / 255.0f;
  PaintSwatch(which);
}

}  // namespace vx

#include "app/window/focus_rules.h"

#include <QApplication>
#include <QComboBox>
#include <QVariant>

namespace vx {

namespace {
constexpr char kUsed[] = "vxUsed";
}

void TFocusRules::WatchCombo(QComboBox* combo) {
  QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                   [combo] { combo->setProperty(kUsed, true); });
}

bool TFocusRules::Used(const QWidget* combo) { return combo && combo->property(kUsed).toBool(); }

void TFocusRules::Apply(bool full_screen) const {
  const QWidget* focus = QApplication::focusWidget();
  for (const TFocusRule& r : rules_) {
    if (full_screen && !r.InFullScreen) continue;
    const bool holds = r.WhenUsed ? Used(r.Source) : (focus && focus == r.Source);
    if (!holds) continue;
    if (r.Applies && !r.Applies()) continue;
    if (!r.Target || !r.Target->isVisible() || !r.Target->isEnabled()) continue;
    r.Target->setFocus();
    if (r.WhenUsed && !r.KeepUsed) r.Source->setProperty(kUsed, false);
    return;
  }
}

}  // namespace vx

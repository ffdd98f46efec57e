#include "app/window/focus_rules.h"
#include "qt_test_app.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(FocusRules, TheFocusLeavesAUsedOrFocusedControlForItsPanelsButton) {
  EnsureQtApp();
  QWidget panel;
  auto* layout = new QVBoxLayout(&panel);
  auto* combo = new QComboBox(&panel);
  combo->addItems({"XY Plane", "XZ Plane"});
  auto* list = new QPushButton("list", &panel);
  auto* neutral = new QPushButton("neutral", &panel);
  for (QWidget* w :
       {static_cast<QWidget*>(combo), static_cast<QWidget*>(list), static_cast<QWidget*>(neutral)})
    layout->addWidget(w);
  panel.show();
  QApplication::setActiveWindow(&panel);
  TFocusRules rules;
  TFocusRules::WatchCombo(combo);
  bool condition = true;
  TFocusRule used;
  used.Source = combo;
  used.WhenUsed = true;
  used.Target = neutral;
  used.Applies = [&] { return condition; };
  rules.Add(used);
  TFocusRule focused;
  focused.Source = list;
  focused.Target = neutral;
  rules.Add(focused);

  EXPECT_FALSE(TFocusRules::Used(combo));
  combo->setCurrentIndex(1);
  EXPECT_TRUE(TFocusRules::Used(combo));
  condition = false;
  rules.Apply(false);
  EXPECT_TRUE(TFocusRules::Used(combo)) << "the condition keeps the rule from applying";
  condition = true;
  rules.Apply(true);
  EXPECT_TRUE(TFocusRules::Used(combo)) << "not in full screen";
  rules.Apply(false);
  EXPECT_EQ(QApplication::focusWidget(), neutral);
  EXPECT_FALSE(TFocusRules::Used(combo)) << "the mark goes with the focus";

  list->setFocus();
  neutral->setEnabled(false);
  rules.Apply(false);
  EXPECT_EQ(QApplication::focusWidget(), list) << "a disabled target cannot take the focus";
  neutral->setEnabled(true);
  rules.Apply(false);
  EXPECT_EQ(QApplication::focusWidget(), neutral);
}

}  // namespace
}  // namespace vx

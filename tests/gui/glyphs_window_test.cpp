// The glyphs of the window's commands as its tool bars and element-list buttons show them: each
// command has a picture of its own, drawn at 16 pixels and again at 32 for screens scaled to
// 200 %. With VX_SHOT_DIR set, both tool bars and the element-list buttons are saved there too.
#include "gui_fixture.h"
#include "layout_check.h"

#include "app/commands/command_table.h"

#include <QIcon>
#include <QImage>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace vx {
namespace {

class WindowGlyphs : public test::GuiWindowTest {};

struct TShownGlyph {
  TCommandId Command;
  std::string Control;
  QImage Image;
};

bool Drawn(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return true;
  return false;
}

// The number of pixels in which two glyphs, each laid on the button face, differ by more than a
// faint shade in some channel.
int VisiblyDifferentPixels(const QImage& a, const QImage& b) {
  auto on_face = [](QRgb p, int channel) {
    const int alpha = qAlpha(p);
    return (channel * alpha + 240 * (255 - alpha)) / 255;
  };
  int n = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max({std::abs(on_face(p, qRed(p)) - on_face(q, qRed(q))),
                              std::abs(on_face(p, qGreen(p)) - on_face(q, qGreen(q))),
                              std::abs(on_face(p, qBlue(p)) - on_face(q, qBlue(q)))});
      if (d > 48) ++n;
    }
  }
  return n;
}

bool IsButton(TControlKind place) {
  return place == TControlKind::TopButton || place == TControlKind::SideButton ||
         place == TControlKind::ListButton;
}

TEST_F(WindowGlyphs, EveryCommandShowsAGlyphOfItsOwnAtBothScales) {
  TglRender w;
  OpenWindow(w, 1260, 700);
  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE(ratio == 1.0 ? "at 100 %" : "at 200 %");
    std::vector<TShownGlyph> shown;
    for (const TCommandDef& def : CommandTable()) {
      for (const TControlDef& c : def.Controls) {
        if (!IsButton(c.Place)) continue;
        auto* button = Control<QToolButton>(w, c.Name);
        if (!button) continue;
        const QImage image = button->icon()
                                 .pixmap(QSize(16, 16), ratio)
                                 .toImage()
                                 .convertToFormat(QImage::Format_ARGB32);  // not premultiplied
        // Its own drawing at the screen's pixels, not the small one blown up.
        EXPECT_EQ(image.size(), QSize(16, 16) * ratio) << c.Name;
        EXPECT_TRUE(Drawn(image)) << c.Name;
        shown.push_back({def.Id, c.Name, image});
      }
    }
    ASSERT_GT(shown.size(), 60u);
    for (size_t i = 0; i < shown.size(); ++i) {
      for (size_t j = i + 1; j < shown.size(); ++j) {
        const TShownGlyph& a = shown[i];
        const TShownGlyph& b = shown[j];
        if (a.Command == b.Command) {
          EXPECT_TRUE(a.Image == b.Image)
              << a.Control << " and " << b.Control << " run one command";
        } else {
          // Not one glyph, nor two that differ in a few pixels only.
          EXPECT_GE(VisiblyDifferentPixels(a.Image, b.Image), 8 * ratio * ratio)
              << a.Control << " and " << b.Control << " do different things but look the same";
        }
      }
    }
  }

  const QString scale =
      w.devicePixelRatioF() > 1.5 ? QStringLiteral("-200") : QStringLiteral("-100");
  test::Shoot(Control<QToolBar>(w, "ToolBarTop"), QStringLiteral("ToolBarTop") + scale);
  test::Shoot(Control<QToolBar>(w, "ToolBarSide"), QStringLiteral("ToolBarSide") + scale);
  test::Shoot(Control<QWidget>(w, "EList_FunctionPanel"),
              QStringLiteral("ElementListButtons") + scale);
  test::Shoot(&w, QStringLiteral("GlyphsWindow") + scale);
}

}  // namespace
}  // namespace vx

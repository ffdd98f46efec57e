// The glyph outlines of the display's font lists, taken from the system's fonts through
// QPainterPath: "Arial" at weight 400 for the text characters (Windows-1252 codes), and the
// diameter sign from the bold sans font. Needs a QGuiApplication. Outlines are flattened to a
// chord deviation of 0.005 em and kept once made.
#pragma once

#include "display/font_lists.h"

#include <QFont>

#include <array>
#include <optional>

class QOpenGLWidget;
class QPainterPath;

namespace vx {

class TQtGlyphOutlines : public TGlyphOutlineSource {
 public:
  TQtGlyphOutlines();
  // Codes 0..254; 255 (which has a list but no glyph) and codes outside answer false.
  bool TextGlyph(int code, TGlyphOutline& out) const override;
  // Only glyph 198 (the diameter sign) is offered.
  bool SymbolGlyph(int index, TGlyphOutline& out) const override;
  const QFont& TextFont() const { return text_font_; }
  const QFont& SymbolFont() const { return symbol_font_; }

 private:
  QFont text_font_, symbol_font_;
  mutable std::array<std::optional<TGlyphOutline>, 256> text_cache_;
  mutable std::optional<TGlyphOutline> diameter_cache_;
};

// The program's one source, made on first use (after the QGuiApplication) and kept to the end.
const TQtGlyphOutlines& AppGlyphOutlines();

// The outline of `path` (a glyph drawn at the origin by a font of em height `em` pixels, y
// downwards) in em units, y upwards: one contour per subpath, curves flattened so that no point
// of the curve lies farther than `deviation` em from its chord, the fill rule of the path.
void PathToGlyphOutline(const QPainterPath& path, double em, double deviation, TGlyphOutline& out);

// Builds the font lists in the panel's context (current now, as in initializeGL) with the
// program's source bound, and deletes them again when that context goes.
void BuildPanelFontLists(QOpenGLWidget* panel);

}  // namespace vx

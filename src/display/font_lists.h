// Display lists of the outline font: 256 consecutive lists from g.Display.FontListBase, one per
// character code, each a filled polygon glyph at z = 0 followed by a translation by the glyph's
// cell increment, so that glCallLists of a string writes it from left to right. Glyph sizes are
// in em units (1.0 = the em height of the font), the baseline at y = 0, y upwards.
//
// The outlines come from a TGlyphOutlineSource (the window layer binds one made from the
// system's fonts with SetGlyphOutlineSource); this module tessellates them with the GLU
// tessellator and knows no font machinery.
//
// Codes 0..254 are the characters of the Windows-1252 (ANSI) set; code 255 has an empty list
// and zero metrics; code 216 holds the diameter sign (glyph 198 of the bold symbol font) when
// the source offers it, else the text font's own character 216.
//
// Every routine except AnsiToUnicode and GlyphCodesFromUtf8 needs a current GL context with the
// GL library loaded.
#pragma once

#include "model/drawing2d.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// One glyph as the source gives it: closed contours (at least three points each to count),
// points (x, y) in em units, filled by the non-zero or the odd winding rule. Points that are not
// finite are dropped.
struct TGlyphOutline {
  std::vector<std::vector<std::array<double, 2>>> Contours;
  bool NonZeroWinding = true;  // false: odd (even-odd) rule
  TGlyphMetrics Metrics;       // em units, the layout of the WGL glyph-metrics record
};

class TGlyphOutlineSource {
 public:
  virtual ~TGlyphOutlineSource() = default;
  // Character `code` (0..255, Windows-1252) of the regular text font. A character without
  // drawing (blank, control code) answers true with no contours and its metrics. False: the
  // font has no such character (the list stays empty, metrics zero).
  virtual bool TextGlyph(int code, TGlyphOutline& out) const = 0;
  // Glyph `index` of the bold symbol font (198: the diameter sign). False when not offered.
  virtual bool SymbolGlyph(int index, TGlyphOutline& out) const = 0;
};

// The source BuildFontLists() uses; null unbinds. The caller keeps it alive while bound.
void SetGlyphOutlineSource(const TGlyphOutlineSource* source);
const TGlyphOutlineSource* GlyphOutlineSource();

// Makes the 256 lists in the current context: g.Display.SavedGlyphMetrics := g.Display.GlyphMetrics
// and g.Display.SavedFontListBase := g.Display.FontListBase (so that DeleteFontLists of a temporary
// context gives the previous context its lists back), g.Display.FontListBase := glGenLists(256),
// then every code's glyph and g.Display.GlyphMetrics from the source. Without a source the lists
// are made empty and the metrics zero. False when GL is not loaded or no lists could be had (then
// g.Display.FontListBase is 0 and a DeleteFontLists still pairs with this call).
bool BuildFontLists(const TGlyphOutlineSource* source);
bool BuildFontLists();  // with the bound source
// Deletes the lists of the current context (g.Display.FontListBase, when not 0) and puts back the
// metrics and the list base saved by the matching BuildFontLists.
void DeleteFontLists();

// The box of everything list `code` of the current list base draws (em units; Lo above Hi when
// it draws nothing); null when the lists of the current base were not made here.
struct TGlyphInk {
  float Lo[2] = {INFINITY, INFINITY}, Hi[2] = {-INFINITY, -INFINITY};
};
const TGlyphInk* GlyphInk(int code);

// The text as one list call per byte (character code): nothing for an empty text; the list base
// is saved and restored (GL_LIST_BIT). Starts at the current model-view origin.
void DrawGLText(std::string_view text);
inline void DrawText2D(std::string_view text) { DrawGLText(text); }

// The Unicode character of Windows-1252 code `code` (0..255); codes 0x81, 0x8D, 0x8F, 0x90 and
// 0x9D, which the set leaves undefined, give the control character of the same number.
char32_t AnsiToUnicode(int code);
// A UTF-8 text as character codes for DrawGLText: characters of the Windows-1252 set become
// their code, the diameter signs U+2205 and U+2300 code 216, anything else (and broken UTF-8)
// '?'.
std::string GlyphCodesFromUtf8(std::string_view utf8);

}  // namespace vx

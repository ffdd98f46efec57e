#include "display/font_lists.h"

#include "display/gl_library.h"
#include "model/globals.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <deque>
#include <unordered_map>

namespace vx {
namespace {

const TGlyphOutlineSource* g_outline_source = nullptr;

// The bounds of the points each list's glyph was made from, per list base.
std::unordered_map<GLuint, std::array<TGlyphInk, 256>> g_ink;

constexpr int kListCount = 256;
constexpr int kDiameterCode = 216;
constexpr int kSymbolDiameterGlyph = 198;
constexpr int kLastTextCode = 254;  // 255 gets a list but no glyph

// Windows-1252 0x80..0x9F; 0 marks the five codes the set leaves undefined.
constexpr char16_t kAnsiHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

template <class F>
_GLUfuncptr Callback(F* fn) {
  return reinterpret_cast<_GLUfuncptr>(fn);
}

// One glyph's tessellation: the GL calls go straight into the list being compiled.
struct TGlyphRun {
  std::deque<std::array<GLdouble, 3>> Points;  // stable addresses for the vertex data
  bool Failed = false;
};

void GlyphBegin(GLenum type, void*) { gl.glBegin(type); }
void GlyphEnd(void*) { gl.glEnd(); }
void GlyphVertex(void* vertex, void*) {
  const auto* p = static_cast<const std::array<GLdouble, 3>*>(vertex);
  gl.glVertex3d((*p)[0], (*p)[1], 0.0);
}
void GlyphCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* run) {
  auto* r = static_cast<TGlyphRun*>(run);
  r->Points.push_back({coords[0], coords[1], 0.0});
  *out = &r->Points.back();
}
void GlyphError(GLenum, void* run) { static_cast<TGlyphRun*>(run)->Failed = true; }

bool HasArea(const TGlyphOutline& outline) {
  for (const auto& contour : outline.Contours) {
    if (contour.size() >= 3) return true;
  }
  return false;
}

// Feeds the outline to the tessellator; the triangles land in the open list.
bool TessellateGlyph(GLUtesselator* tess, const TGlyphOutline& outline) {
  TGlyphRun run;
  gl.gluTessProperty(tess, GLU_TESS_WINDING_RULE,
                     outline.NonZeroWinding ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
  gl.gluTessBeginPolygon(tess, &run);
  for (const auto& contour : outline.Contours) {
    if (contour.size() < 3) continue;
    gl.gluTessBeginContour(tess);
    for (const auto& p : contour) {
      if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
      run.Points.push_back({p[0], p[1], 0.0});
      gl.gluTessVertex(tess, run.Points.back().data(), &run.Points.back());
    }
    gl.gluTessEndContour(tess);
  }
  gl.gluTessEndPolygon(tess);
  return !run.Failed;
}

bool FiniteMetrics(const TGlyphMetrics& m) {
  return std::isfinite(m.BlackBoxX) && std::isfinite(m.BlackBoxY) && std::isfinite(m.OriginX) &&
         std::isfinite(m.OriginY) && std::isfinite(m.CellIncX) && std::isfinite(m.CellIncY);
}

// Compiles list `list` from the outline (null: no glyph) and returns its metrics.
TGlyphMetrics CompileGlyph(GLUtesselator* tess, GLuint list, const TGlyphOutline* outline) {
  TGlyphMetrics m;
  if (outline && FiniteMetrics(outline->Metrics)) m = outline->Metrics;
  const bool fill = outline && tess && HasArea(*outline);
  gl.glNewList(list, GL_COMPILE);
  if (fill) {
    gl.glNormal3f(0, 0, 1);
    if (!TessellateGlyph(tess, *outline)) {
      // A broken outline leaves a half-recorded list: compile it again without the glyph.
      gl.glEndList();
      gl.glNewList(list, GL_COMPILE);
    }
  }
  gl.glTranslatef(m.CellIncX, m.CellIncY, 0);
  gl.glEndList();
  return m;
}

}  // namespace

void SetGlyphOutlineSource(const TGlyphOutlineSource* source) { g_outline_source = source; }
const TGlyphOutlineSource* GlyphOutlineSource() { return g_outline_source; }

bool BuildFontLists() { return BuildFontLists(g_outline_source); }

bool BuildFontLists(const TGlyphOutlineSource* source) {
  if (!OpenGLLoaded()) return false;
  for (int i = 0; i < kListCount; ++i) g.Display.SavedGlyphMetrics[i] = g.Display.GlyphMetrics[i];
  g.Display.SavedFontListBase = g.Display.FontListBase;
  const GLuint base = gl.glGenLists(kListCount);
  g.Display.FontListBase = base;
  if (base == 0) return false;
  std::array<TGlyphInk, 256>& ink = g_ink[base];
  ink.fill(TGlyphInk());
  const auto bound = [&ink](int code, const TGlyphOutline* outline) {
    TGlyphInk& b = ink[static_cast<size_t>(code)];
    b = TGlyphInk();
    if (!outline) return;
    for (const auto& contour : outline->Contours) {
      if (contour.size() < 3) continue;
      for (const auto& p : contour) {
        if (!std::isfinite(p[0]) || !std::isfinite(p[1])) continue;
        b.Lo[0] = std::min(b.Lo[0], static_cast<float>(p[0]));
        b.Lo[1] = std::min(b.Lo[1], static_cast<float>(p[1]));
        b.Hi[0] = std::max(b.Hi[0], static_cast<float>(p[0]));
        b.Hi[1] = std::max(b.Hi[1], static_cast<float>(p[1]));
      }
    }
  };

  GLUtesselator* tess = source && GLULoaded() ? gl.gluNewTess() : nullptr;
  if (tess) {
    gl.gluTessNormal(tess, 0, 0, 1);  // counter-clockwise triangles seen from +z: front faces
    gl.gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(&GlyphBegin));
    gl.gluTessCallback(tess, GLU_TESS_END_DATA, Callback(&GlyphEnd));
    gl.gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(&GlyphVertex));
    gl.gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(&GlyphCombine));
    gl.gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(&GlyphError));
  }
  TGlyphOutline outline;
  for (int code = 0; code < kListCount; ++code) {
    bool have = false;
    if (source && code <= kLastTextCode) {
      outline = TGlyphOutline();
      have = source->TextGlyph(code, outline);
    }
    g.Display.GlyphMetrics[code] = CompileGlyph(tess, base + code, have ? &outline : nullptr);
    bound(code, have && tess ? &outline : nullptr);
  }
  // The diameter sign replaces the text font's character when the symbol font has it.
  outline = TGlyphOutline();
  if (source && source->SymbolGlyph(kSymbolDiameterGlyph, outline)) {
    g.Display.GlyphMetrics[kDiameterCode] = CompileGlyph(tess, base + kDiameterCode, &outline);
    bound(kDiameterCode, tess ? &outline : nullptr);
  }
  if (tess) gl.gluDeleteTess(tess);
  return true;
}

void DeleteFontLists() {
  if (OpenGLLoaded() && g.Display.FontListBase != 0)
    gl.glDeleteLists(g.Display.FontListBase, kListCount);
  g_ink.erase(g.Display.FontListBase);
  for (int i = 0; i < kListCount; ++i) g.Display.GlyphMetrics[i] = g.Display.SavedGlyphMetrics[i];
  g.Display.FontListBase = g.Display.SavedFontListBase;
}

const TGlyphInk* GlyphInk(int code) {
  const auto it = g_ink.find(g.Display.FontListBase);
  if (code < 0 || code >= kListCount || g.Display.FontListBase == 0 || it == g_ink.end())
    return nullptr;
  return &it->second[static_cast<size_t>(code)];
}

void DrawGLText(std::string_view text) {
  if (text.empty() || !OpenGLLoaded()) return;
  const GLsizei count = text.size() > static_cast<size_t>(INT_MAX)
                            ? static_cast<GLsizei>(INT_MAX)
                            : static_cast<GLsizei>(text.size());
  gl.glPushAttrib(GL_LIST_BIT);
  gl.glListBase(g.Display.FontListBase);
  gl.glCallLists(count, GL_UNSIGNED_BYTE, text.data());
  gl.glPopAttrib();
}

char32_t AnsiToUnicode(int code) {
  if (code < 0 || code > 255) return 0;
  if (code >= 0x80 && code <= 0x9F) {
    const char16_t u = kAnsiHigh[code - 0x80];
    return u ? u : static_cast<char32_t>(code);
  }
  return static_cast<char32_t>(code);  // Latin-1 elsewhere
}

std::string GlyphCodesFromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    char32_t c = 0;
    size_t len = 0;
    if (lead < 0x80) {
      c = lead;
      len = 1;
    } else if ((lead & 0xE0) == 0xC0) {
      c = lead & 0x1F;
      len = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      c = lead & 0x0F;
      len = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      c = lead & 0x07;
      len = 4;
    }
    bool ok = len > 0 && i + len <= utf8.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto b = static_cast<unsigned char>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) ok = false;
      c = (c << 6) | (b & 0x3F);
    }
    // Overlong forms and values beyond Unicode are broken UTF-8 too.
    constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (ok && (c < kLeast[len] || c > 0x10FFFF)) ok = false;
    if (!ok) {
      out.push_back('?');
      ++i;
      continue;
    }
    i += len;
    char code = '?';
    if (c == 0x2205 || c == 0x2300) {
      code = static_cast<char>(kDiameterCode);
    } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      code = static_cast<char>(c);
    } else {
      for (int k = 0; k < 32; ++k) {
        if (kAnsiHigh[k] != 0 && kAnsiHigh[k] == c) code = static_cast<char>(0x80 + k);
      }
    }
    out.push_back(code);
  }
  return out;
}

}  // namespace vx

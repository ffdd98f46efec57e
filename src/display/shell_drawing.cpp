/*
 * Sends shells to OpenGL as facets, edges, points, boxes and snap points. A typical drawing
 * function looks the shell up, sets clipping and lighting, pushes the shell's transformation,
 * sends the geometry and pops again. Facets and feature edges go through ShellArrays, which caches
 * vertex arrays per shell and kind, and fall back to the immediate-mode loops when it returns
 * null; both ways must send the same vertices, colours and normals in the same order. The current
 * colour and normal are GL state that carries over between calls, so a caller that draws without
 * colours sets its own colour first.
 */
#include "display/shell_drawing.h"

#include "display/draw_state.h"
#include "display/gl_library.h"
#include "display/visibility.h"
#include "model/facet_fields.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/scene_files.h"
#include "model/strips.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace vx {

namespace {

// Shell numbers start at 1. Both ShellCount and the size of the vector are checked, so a count
// larger than the vector cannot lead past its end. Null tells the caller to draw nothing.
TShell* FindShell(int file, int shell) {
  if (!ValidFileIndex(file)) return nullptr;
  TFileSet& fs = FileAt(file);
  if (shell < 1 || shell > fs.ShellCount || shell >= static_cast<int>(fs.Shells.size())) {
    return nullptr;
  }
  return &fs.Shells[shell];
}

// The address of X stands for three consecutive floats, so X, Y and Z must stay adjacent and in
// this order in the structure.
inline const float* Position(const TVertex* v) { return &v->X; }
inline const float* Components(const TVector3& v) { return &v.X; }

bool ShellClipped(const TShell& s) {
  return g.Display.CurrentRenderState.SectionOn && (s.SectionFlags & 1) == 0;
}

// The shell's own transformation on top of the frame's: drag offset, drag rotation, then the
// shell matrix, so the shell matrix acts on the geometry first. Pops with glPopMatrix.
void PushShellTransform(const TShell& s) {
  const TRenderState& r = g.Display.CurrentRenderState;
  gl.glPushMatrix();
  if (r.DragMode == TDragMode::Move && s.DrawMark) {
    gl.glTranslatef(g.Display.ExplodeOffset.X, g.Display.ExplodeOffset.Y,
                    g.Display.ExplodeOffset.Z);
  }
  if (r.DragMode == TDragMode::Rotate && s.DrawMark) gl.glMultMatrixf(g.Display.DragRotation.M);
  if ((r.ExplodeShown || g.Display.DrawFlags.ShellTransformsThisFrame) && s.HasTransform) {
    gl.glMultMatrixf(s.Transform.M);
  }
}

void SendColour(int material, float alpha) {
  float rgb[3];
  MaterialColour(material, rgb);
  gl.glColor4d(rgb[0], rgb[1], rgb[2], alpha);
}

// Edges never vanish into a plain background of their own colour.
void SendEdgeColour(int material) {
  // The comparison is exact and covers all three channels: a white material on a plain white
  // background is sent as 1 - 1 = 0 in each channel, so black. A blended background has no single
  // colour to compare with, so the material's colour goes out unchanged.
  const TRenderState& r = g.Display.CurrentRenderState;
  float c[3];
  MaterialColour(material, c);
  if (!r.BlendBackground && c[0] == r.BackgroundRed && c[1] == r.BackgroundGreen &&
      c[2] == r.BackgroundBlue) {
    gl.glColor4d(1.0 - c[0], 1.0 - c[1], 1.0 - c[2], 1.0);
  } else {
    gl.glColor4d(c[0], c[1], c[2], 1.0);
  }
}

// The strip stream: unit 0 the strip count, then per strip a header (vertex count, material)
// and its vertex units. Counts are checked against the stream so a stale or short stream ends
// the walk instead of reading past it. `visit`(header, first unit, count) returns false to stop.
template <typename Visit>
void ForEachStrip(const TShell& s, Visit&& visit) {
  const std::vector<TStripUnit>& units = s.Strips;
  const size_t size = std::min(units.size(), static_cast<size_t>(std::max(s.StripSize, 0)));
  if (size == 0) return;
  const int32_t strips = units[0].Count;
  size_t pos = 1;
  for (int32_t k = 0; k < strips && pos < size; ++k) {
    const TStripUnit& header = units[pos++];
    const int32_t count = header.Count;
    // A negative count has to be refused before the cast turns it into a huge one. With 10 units,
    // a first strip of 4 takes units 2 to 5 and the next header is unit 6; if that asks for 5
    // vertices, only 3 units are left and the walk ends.
    if (count < 0 || static_cast<size_t>(count) > size - pos) break;
    if (!visit(header, &units[pos], count)) return;
    pos += count;
  }
}

void DrawStripsImmediate(const TShell& s, bool use_colours, float alpha, bool smooth) {
  ForEachStrip(s, [&](const TStripUnit& header, const TStripUnit* u, int32_t count) {
    if (use_colours) SendColour(header.Material, alpha);
    gl.glBegin(GL_TRIANGLE_STRIP);
    for (int32_t i = 0; i < count; ++i) {
      const TVector3* n = smooth ? u[i].Normal : u[i].FacetNormal;
      // A null normal leaves the one sent before in force, and a null vertex is left out of the
      // strip.
      if (n) gl.glNormal3fv(Components(*n));
      if (u[i].Vertex) gl.glVertex3fv(Position(u[i].Vertex));
    }
    gl.glEnd();
    return true;
  });
}

void DrawTrianglesImmediate(const TShell& s, bool use_colours, float alpha, bool smooth) {
  gl.glBegin(GL_TRIANGLES);
  int32_t last_material = -1;
  bool first = true;
  for (const TFacet* f = s.Facets; f; f = f->Next) {
    // The flag `first` makes the first facet send its colour even if its material happens to equal
    // the start value of last_material.
    if (use_colours && (first || f->Material != last_material)) {
      SendColour(f->Material, alpha);
      last_material = f->Material;
      first = false;
    }
    // NormalChangeBits tells which normals have to be sent: bit 0 the facet's own, bits 1 to 3
    // those of corners 0 to 2, so corner 2 is tested with 1 << 3 = 8. Where a bit is clear, GL
    // keeps the normal sent last, which makes the order of the facet list matter.
    if (!smooth && (f->NormalChangeBits & 1)) gl.glNormal3fv(Components(f->Normal));
    for (int c = 0; c < 3; ++c) {
      if (smooth && (f->NormalChangeBits & (1 << (c + 1)))) {
        gl.glNormal3fv(Components(CornerNormalOf(*f, c)));
      }
      gl.glVertex3fv(Position(f->Vertex[c]));
    }
  }
  gl.glEnd();
}

// ---- Vertex arrays ----------------------------------------------------------------------------
//
// The fast path sends exactly what the immediate-mode loops below send, in the same order and
// batches, through client vertex arrays (still sent on every frame; nothing is kept by GL). The
// arrays are derived from the shell's display data and kept until its DisplayStamp (or one of
// its list heads) changes; colours are read from the materials on every frame.

enum class TArrayKind : uint8_t { StripsFlat, StripsSmooth, TrianglesFlat, TrianglesSmooth, Edges };

// What the arrays were made from; any difference makes them stale.
struct TArraySource {
  uint64_t Stamp = 0;
  const void* Facets = nullptr;
  const void* Vertices = nullptr;
  const void* Edges = nullptr;
  const void* Strips = nullptr;
  int32_t StripSize = 0;
  bool operator==(const TArraySource&) const = default;
};

// The lists are compared by address and not by content, so a change made in place has to show in
// DisplayStamp or StripSize to be noticed.
TArraySource SourceOf(const TShell& s) {
  return {s.DisplayStamp, s.Facets, s.Vertices, s.FeatureEdges, s.Strips.data(), s.StripSize};
}

// One batch: Count vertices from First. Its colour is read at drawing time from the strip header,
// the first facet or the first edge of its run of one material; none of them: no colour sent.
struct TArrayRun {
  // Header, Facet and Edge point into the shell's own display data. They may be followed only
  // while the arrays' Source still matches the shell, which ShellArrays makes sure of before a
  // drawing.
  int32_t First = 0, Count = 0;
  const TStripUnit* Header = nullptr;
  const TFacet* Facet = nullptr;
  const TMeshEdge* Edge = nullptr;
};

struct TShellArrays {
  TArraySource Source;
  bool Usable = false;  // false: the data holds something only the immediate path can send
  // Per vertex its position, then (Stride 6) the normal sent with it.
  std::vector<float> Data;
  // Six floats per vertex with normals, three for edges: 60 floats at stride 6 are 10 vertices.
  int Stride = 6;
  int32_t VertexCount() const { return static_cast<int32_t>(Data.size() / Stride); }
  std::vector<TArrayRun> Runs;
  int32_t Leading = 0;  // vertices sent before the first normal (they inherit the current one)
  bool SendsNormal = false;
};

// Shells are told apart by address. If another shell comes to lie at the same address, the
// comparison of Source in ShellArrays decides whether the arrays are rebuilt.
struct TArrayKey {
  const TShell* Shell;
  TArrayKind Kind;
  bool operator==(const TArrayKey&) const = default;
};

struct TArrayKeyHash {
  size_t operator()(const TArrayKey& k) const {
    // The factor 5 leaves room for the kinds 0 to 4, so the kinds of one shell get different
    // values.
    return std::hash<const void*>()(k.Shell) * 5 + static_cast<size_t>(k.Kind);
  }
};

// Created at its first use. Entries of an unordered_map keep their place when others are added, so
// a pointer from ShellArrays holds until its entry is erased or the cache is cleared.
std::unordered_map<TArrayKey, TShellArrays, TArrayKeyHash>& ArrayCache() {
  static std::unordered_map<TArrayKey, TShellArrays, TArrayKeyHash> cache;
  return cache;
}

void PushPoint(std::vector<float>& out, const float* p) { out.insert(out.end(), p, p + 3); }

// The strip stream walked as DrawStripsImmediate walks it.
void BuildStripArrays(const TShell& s, bool smooth, TShellArrays& a) {
  a.Data.reserve(std::min(s.Strips.size(), static_cast<size_t>(std::max(s.StripSize, 0))) * 6);
  ForEachStrip(s, [&](const TStripUnit& header, const TStripUnit* u, int32_t count) {
    TArrayRun run;
    run.First = a.VertexCount();
    run.Count = count;
    run.Header = &header;
    for (int32_t i = 0; i < count; ++i) {
      const TVector3* n = smooth ? u[i].Normal : u[i].FacetNormal;
      // An array vertex needs both a position and a normal. If either is null, the walk stops and
      // the whole shell goes through DrawStripsImmediate, which can leave one of them out.
      if (!n || !u[i].Vertex) {
        a.Usable = false;
        return false;
      }
      PushPoint(a.Data, Position(u[i].Vertex));
      PushPoint(a.Data, Components(*n));
    }
    a.Runs.push_back(run);
    return true;
  });
  a.SendsNormal = a.Usable && !a.Data.empty();
}

// The facet list walked as DrawTrianglesImmediate walks it; a run per material.
void BuildTriangleArrays(const TShell& s, bool smooth, TShellArrays& a) {
  // FacetCount only sizes the reservation; the list itself decides how many vertices are stored.
  const size_t vertices = static_cast<size_t>(std::max(s.FacetCount, 0)) * 3;
  a.Data.reserve(vertices * 6);
  // Follows the normal GL would hold at this point of the immediate loop. It changes where a bit
  // asks for it and is copied to every vertex until the next change.
  const float* normal = nullptr;
  int32_t index = 0;
  for (const TFacet* f = s.Facets; f; f = f->Next) {
    if (a.Runs.empty() || f->Material != a.Runs.back().Facet->Material) {
      TArrayRun run;
      run.First = index;
      run.Facet = f;
      a.Runs.push_back(run);
    }
    if (!smooth && (f->NormalChangeBits & 1)) normal = Components(f->Normal);
    for (int c = 0; c < 3; ++c) {
      if (!f->Vertex[c]) {
        a.Usable = false;
        return;
      }
      if (smooth && (f->NormalChangeBits & (1 << (c + 1))))
        normal = Components(CornerNormalOf(*f, c));
      PushPoint(a.Data, Position(f->Vertex[c]));
      if (normal) {
        PushPoint(a.Data, normal);
      } else {
        // Zeros hold the place until DrawArrayRuns writes GL's current normal there. Since
        // `normal` never goes back to null, these vertices are exactly the first Leading ones of
        // the data.
        a.Data.insert(a.Data.end(), 3, 0.0f);
        ++a.Leading;
      }
      ++index;
    }
    a.Runs.back().Count += 3;
  }
  a.SendsNormal = normal != nullptr;
}

// The feature edges as DrawShellEdges sends them: a run per change of material, the first
// compared against 0; edges without both ends are left out but still change the colour.
void BuildEdgeArrays(const TShell& s, TShellArrays& a) {
  a.Stride = 3;
  // This run has no source for a colour, so edges of material 0 at the head of the list use
  // whatever colour is current. Materials 0, 0, 3, 3, 0 give runs of 4, 4 and 2 vertices starting
  // at 0, 4 and 8.
  a.Runs.push_back(TArrayRun{});
  int32_t last = 0;
  for (const TMeshEdge* e = s.FeatureEdges; e; e = e->Next) {
    if (e->Material != last) {
      TArrayRun run;
      run.First = a.VertexCount();
      run.Edge = e;
      a.Runs.push_back(run);
      last = e->Material;
    }
    if (!e->VertexA || !e->VertexB) continue;
    PushPoint(a.Data, Position(e->VertexA));
    PushPoint(a.Data, Position(e->VertexB));
    a.Runs.back().Count += 2;
  }
}

// The shell's arrays of that kind, rebuilt when its display data changed; null when only the
// immediate path can send them (or the arrays are switched off).
TShellArrays* ShellArrays(const TShell& s, TArrayKind kind) {
  if (!g.Display.VertexArraysOn) return nullptr;
  TShellArrays& a = ArrayCache()[TArrayKey{&s, kind}];
  const TArraySource source = SourceOf(s);
  // Stamp 0: display data never built here, so nothing tells when it changes.
  if (source.Stamp != 0 && a.Source == source) return a.Usable ? &a : nullptr;
  a = TShellArrays{};
  a.Source = source;
  // Has to be set before the build, because the builders only ever clear it.
  a.Usable = true;
  switch (kind) {
    case TArrayKind::StripsFlat:
      BuildStripArrays(s, false, a);
      break;
    case TArrayKind::StripsSmooth:
      BuildStripArrays(s, true, a);
      break;
    case TArrayKind::TrianglesFlat:
      BuildTriangleArrays(s, false, a);
      break;
    case TArrayKind::TrianglesSmooth:
      BuildTriangleArrays(s, true, a);
      break;
    case TArrayKind::Edges:
      BuildEdgeArrays(s, a);
      break;
  }
  return a.Usable ? &a : nullptr;
}

// Draws the runs from the arrays. Colours go out before their run as the immediate loops send
// them; afterwards the current normal is the last one sent, as after glEnd.
void DrawArrayRuns(TShellArrays& a, GLenum primitive, bool use_colours, float alpha) {
  // The inherited normal can differ from call to call, so it is read from GL each time and written
  // over the old one. A normal starts at float 3 of its vertex: that of vertex 2 lies at 2 x 6 + 3
  // = 15.
  if (a.Leading > 0) {
    GLfloat current[4] = {0, 0, 1, 0};
    gl.glGetFloatv(GL_CURRENT_NORMAL, current);
    for (int32_t i = 0; i < a.Leading; ++i) {
      std::copy(current, current + 3, &a.Data[static_cast<size_t>(i) * 6 + 3]);
    }
  }
  const bool normals = a.Stride == 6;
  const GLsizei stride = static_cast<GLsizei>(a.Stride * sizeof(float));
  gl.glEnableClientState(GL_VERTEX_ARRAY);
  // GL reads this memory during glDrawArrays, so Data must not grow or move before the last run is
  // drawn.
  gl.glVertexPointer(3, GL_FLOAT, stride, a.Data.data());
  if (normals) {
    gl.glEnableClientState(GL_NORMAL_ARRAY);
    gl.glNormalPointer(GL_FLOAT, stride, a.Data.data() + 3);
  }
  // Without colours nothing has to be sent between the batches, so one call covers all vertices.
  // Strips are the exception: joined together, the end of one and the start of the next would form
  // extra triangles.
  if (!use_colours && primitive != GL_TRIANGLE_STRIP) {
    if (a.VertexCount() > 0) gl.glDrawArrays(primitive, 0, a.VertexCount());
  } else {
    for (const TArrayRun& run : a.Runs) {
      if (use_colours) {
        if (run.Header) SendColour(run.Header->Material, alpha);
        if (run.Facet) SendColour(run.Facet->Material, alpha);
        if (run.Edge) SendEdgeColour(run.Edge->Material);
      }
      // A run without vertices has still sent its colour, as the immediate loop does for edges
      // that lack an end.
      if (run.Count > 0) gl.glDrawArrays(primitive, run.First, run.Count);
    }
  }
  gl.glDisableClientState(GL_VERTEX_ARRAY);
  if (normals) gl.glDisableClientState(GL_NORMAL_ARRAY);
  // OpenGL leaves the current normal undefined after drawing with a normal array. Sending the last
  // vertex's normal again settles it for the next shell, whose leading vertices may inherit it.
  if (a.SendsNormal) gl.glNormal3fv(&a.Data[a.Data.size() - 3]);
}

// Outline draws the polygons as lines, Lit turns lighting on, and Offset pushes the fill back in
// depth so that lines drawn later at the same place stay whole.
struct TPass {
  bool Outline, Lit, Offset;
};

// The passes of a display mode; a second pass only in mode 3.
int PassesOf(int mode, TPass passes[2]) {
  switch (mode) {
    case kModeShadedEdges:
      passes[0] = {false, true, true};
      return 1;
    case kModeTriangles:
      passes[0] = {true, false, false};
      return 1;
    case kModeShadedTriangles:
      passes[0] = {false, true, true};
      // The triangle outlines come second, over the fill that the first pass pushed back.
      passes[1] = {true, false, false};
      return 2;
    case kModeHiddenLine:
    case kModeHiddenLineBW:
      passes[0] = {false, false, true};
      return 1;
    default:
      passes[0] = {false, true, false};
      return 1;
  }
}

// Two loops for the lower and upper faces plus four uprights: 4 + 4 + 4 = 12 edges. Colour, line
// width and matrix are the caller's.
void BoxLines(const TVector3& lo, const TVector3& hi) {
  for (float z : {lo.Z, hi.Z}) {
    gl.glBegin(GL_LINE_LOOP);
    gl.glVertex3f(lo.X, lo.Y, z);
    gl.glVertex3f(hi.X, lo.Y, z);
    gl.glVertex3f(hi.X, hi.Y, z);
    gl.glVertex3f(lo.X, hi.Y, z);
    gl.glEnd();
  }
  gl.glBegin(GL_LINES);
  const float xy[4][2] = {{lo.X, lo.Y}, {hi.X, lo.Y}, {hi.X, hi.Y}, {lo.X, hi.Y}};
  for (const auto& c : xy) {
    gl.glVertex3f(c[0], c[1], lo.Z);
    gl.glVertex3f(c[0], c[1], hi.Z);
  }
  gl.glEnd();
}

}  // namespace

// Usable material numbers start at 1; 0, negative numbers and numbers past the table give mid
// grey, 0.5 in each channel.
void MaterialColour(int m, float rgb[3]) {
  if (m >= 1 && m < static_cast<int>(g.Scene.Materials.size())) {
    const TSceneMaterial& mat = g.Scene.Materials[m];
    rgb[0] = mat.Red;
    rgb[1] = mat.Green;
    rgb[2] = mat.Blue;
  } else {
    rgb[0] = rgb[1] = rgb[2] = 0.5f;
  }
}

// Two switches govern smoothing: the argument `smooth` helps to pick the shade model, while the
// render state's Smooth picks the normals that are sent. Once the shell is found, lighting,
// culling and polygon state are set even if this pass then draws nothing of it.
void DrawShellFacets(int file, int shell, bool transparent_pass, bool use_colours, bool smooth,
                     bool set_clipping, int mode) {
  TShell* sp = FindShell(file, shell);
  if (!sp) return;
  if (g.Settings.DrawStrips) EnsureShellStrips(file, shell);  // built at its first drawing
  const TShell& s = *sp;
  const TRenderState& r = g.Display.CurrentRenderState;
  const bool clip = ShellClipped(s);
  if (set_clipping) SetSectionClipping(clip);

  if (clip && OneSideKept(r.SideMode) && r.BackfaceMode == TBackFaceChoice::None) {
    DisableTwoSidedLighting();  // the cut opens the shell: culling stays off
  } else if (!s.Selected && r.BackfaceMode == TBackFaceChoice::None) {
    // Back faces are culled here. A selected shell that is not cut open, or a back-face choice
    // other than None, takes the last branch and keeps them.
    DisableTwoSidedLighting();
    EnableBackFaceCulling();
  } else {
    EnableTwoSidedLighting();
    DisableBackFaceCulling();
  }

  // If no strip stream is there although strips are switched on, the facet list is drawn instead.
  const bool strips = g.Settings.DrawStrips && s.StripSize > 0 && !s.Strips.empty();
  gl.glShadeModel(smooth && (g.Scene.Files[file].HasCornerNormals || !g.Settings.DrawStrips)
                      ? GL_SMOOTH
                      : GL_FLAT);
  // With colours, opaque and transparent shells belong to different passes: a transparent shell is
  // drawn only when transparent_pass is true. Without colours the shell is drawn in either, as the
  // hidden-line fill needs it whatever its transparency.
  const bool drawn = !use_colours || (s.Transparent != 0) == transparent_pass;
  const float alpha = s.Transparent ? g.Display.PaintTransparency : 1.0f;

  TPass passes[2];
  const int pass_count = PassesOf(mode, passes);
  for (int p = 0; p < pass_count; ++p) {
    const TPass& pass = passes[p];
    // In line mode GL draws only those polygon edges whose starting vertex is flagged, so the flag
    // must be true for whole triangles to show.
    gl.glEdgeFlag(GL_TRUE);
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (pass.Lit)
      gl.glEnable(GL_LIGHTING);
    else
      gl.glDisable(GL_LIGHTING);
    if (pass.Outline) gl.glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    if (pass.Offset) {
      gl.glEnable(GL_POLYGON_OFFSET_FILL);
      gl.glPolygonOffset(1.0f, 1.0f);
    } else {
      gl.glDisable(GL_POLYGON_OFFSET_FILL);
    }
    PushShellTransform(s);
    if (drawn) {
      const bool smooth_normals = r.Smooth != 0;
      if (strips) {
        TShellArrays* a =
            ShellArrays(s, smooth_normals ? TArrayKind::StripsSmooth : TArrayKind::StripsFlat);
        if (a) {
          DrawArrayRuns(*a, GL_TRIANGLE_STRIP, use_colours, alpha);
        } else {
          DrawStripsImmediate(s, use_colours, alpha, smooth_normals);
        }
      } else {
        TShellArrays* a = ShellArrays(
            s, smooth_normals ? TArrayKind::TrianglesSmooth : TArrayKind::TrianglesFlat);
        if (a) {
          DrawArrayRuns(*a, GL_TRIANGLES, use_colours, alpha);
        } else {
          DrawTrianglesImmediate(s, use_colours, alpha, smooth_normals);
        }
      }
    }
    gl.glPopMatrix();
  }
}

void DrawShellShadedWithEdges(int file, int shell, bool transparent_pass, bool use_colours,
                              bool smooth) {
  // The order matters: the fill goes first and is offset, so the edges at the same depth come out
  // on top. The edges are sent without colours, which keeps the black set in between.
  DrawShellFacets(file, shell, transparent_pass, use_colours, smooth, true, kModeShadedEdges);
  gl.glColor4d(0, 0, 0, 1);
  DrawShellEdges(file, shell, false, false);
}

// The facets are painted in the background colour or in white, so with the depth test on they
// cover the lines behind the shell. They are sent without colours, so the colour set here holds
// for the whole fill, and the edges follow on top.
void DrawShellHiddenLine(int file, int shell, bool colour_variant, bool silhouettes) {
  gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gl.glDisable(GL_LIGHTING);
  if (colour_variant) {
    gl.glColor4d(g.Display.BackgroundRed, g.Display.BackgroundGreen, g.Display.BackgroundBlue, 1.0);
  } else {
    gl.glColor4d(1, 1, 1, 1);
  }
  gl.glShadeModel(GL_FLAT);
  DrawShellFacets(file, shell, false, false, false, true, kModeHiddenLine);
  if (colour_variant) {
    DrawShellEdges(file, shell, true, silhouettes);
  } else {
    gl.glColor4d(0, 0, 0, 1);
    DrawShellEdges(file, shell, false, silhouettes);
  }
}

void DrawShellEdges(int file, int shell, bool use_colours, bool silhouettes) {
  TShell* sp = FindShell(file, shell);
  if (!sp) return;
  const TShell& s = *sp;
  SetSectionClipping(ShellClipped(s));
  gl.glLineWidth(1.0f);
  gl.glDisable(GL_LIGHTING);
  PushShellTransform(s);
  // Feature edges from the arrays, silhouettes (they follow the view) in immediate mode: the
  // same lines in the same order as one batch.
  TShellArrays* a = ShellArrays(s, TArrayKind::Edges);
  if (a) DrawArrayRuns(*a, GL_LINES, use_colours, 1.0f);
  if (a && !silhouettes) {
    gl.glPopMatrix();
    return;
  }
  gl.glBegin(GL_LINES);
  int32_t last = 0;
  // When the arrays have already drawn the feature edges, this loop is skipped and the batch holds
  // just the silhouettes.
  for (const TMeshEdge* e = a ? nullptr : s.FeatureEdges; e; e = e->Next) {
    if (use_colours && e->Material != last) {
      SendEdgeColour(e->Material);
      last = e->Material;
    }
    if (!e->VertexA || !e->VertexB) continue;
    gl.glVertex3fv(Position(e->VertexA));
    gl.glVertex3fv(Position(e->VertexB));
  }
  if (silhouettes) {
    if (!use_colours) gl.glColor4d(0, 0, 0, 1);
    TVector3 view;
    // One viewing direction, the camera's third axis, serves for the whole shell.
    CameraAxisZ(g.Display.CurrentRenderState.Camera.Rotation, view);
    int32_t last_facet = -1;
    for (const TFacet* f = s.Facets; f; f = f->Next) {
      if (use_colours && f->Material != last_facet) {
        SendEdgeColour(f->Material);
        last_facet = f->Material;
      }
      const double own = VectorDot(view, f->Normal);
      for (int c = 0; c < 3; ++c) {
        const TFacet* n = f->Neighbour[c];
        // An open edge has no second facet to compare with and gives no silhouette.
        if (!n) continue;
        // The products have opposite signs when one facet faces the viewer and the other faces
        // away: 0.6 x -0.2 = -0.12 draws the edge, 0.6 x 0.2 = 0.12 does not. The small limit also
        // takes in facets seen almost edge-on. The shared edge runs from corner c to the next
        // corner.
        if (own * VectorDot(view, n->Normal) <= 1e-6) {
          gl.glVertex3fv(Position(f->Vertex[c]));
          gl.glVertex3fv(Position(f->Vertex[NextCorner(c)]));
        }
      }
    }
  }
  gl.glEnd();
  gl.glPopMatrix();
}

// 0 stands for all files or all shells. Visibility counts only when file is 0; the shells of a
// named file are drawn even when they are hidden.
void DrawShownShellEdges(int file, int shell, bool use_colours) {
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    if (file != 0 && f != file) continue;
    const TFileSet& fs = FileAt(f);
    for (int s = 1; s <= fs.ShellCount && s < static_cast<int>(fs.Shells.size()); ++s) {
      if (shell != 0 && s != shell) continue;
      if (IsShellShown(f, s) || file != 0) DrawShellEdges(f, s, use_colours, false);
    }
  }
}

// Writes to the model while drawing, so nothing else may use Owner until it returns. The facets'
// corners must be in the shell's vertex list, because only listed vertices are saved and restored.
void DrawShellPoints(int file, int shell) {
  TShell* sp = FindShell(file, shell);
  if (!sp) return;
  TShell& s = *sp;
  SetSectionClipping(ShellClipped(s));
  gl.glDisable(GL_LIGHTING);
  PushShellTransform(s);
  // Owner carries each vertex's material for the walk and gets its value back afterwards.
  std::vector<int32_t> saved;
  for (TVertex* v = s.Vertices; v; v = v->Next) {
    saved.push_back(v->Owner);
    v->Owner = 0;
  }
  for (const TFacet* f = s.Facets; f; f = f->Next) {
    for (TVertex* v : f->Vertex) {
      // A vertex shared by facets of different materials ends up with that of the last one in the
      // list; a vertex in no facet stays at 0.
      if (v) v->Owner = f->Material;
    }
  }
  gl.glBegin(GL_POINTS);
  int32_t last = 0;
  size_t i = 0;
  for (TVertex* v = s.Vertices; v; v = v->Next, ++i) {
    if (v->Owner != last) {
      SendColour(v->Owner, 1.0f);
      last = v->Owner;
    }
    gl.glVertex3fv(Position(v));
    // The index i follows the same list as the saving loop, so saved[i] belongs to this vertex as
    // long as the list is not changed in between.
    v->Owner = saved[i];
  }
  gl.glEnd();
  gl.glPopMatrix();
}

// A file of -1 draws one box around the shells of all files, hidden ones included; 0 asks for the
// box of each file, and a positive number for that file alone. A shell other than 0 narrows the
// box to that shell.
void DrawBoundingBoxes(int file, int shell) {
  DisableSectionClipPlane();
  gl.glLineWidth(1.0f);
  gl.glDisable(GL_LIGHTING);
  if (file == -1) {
    // The limits start the wrong way round, so the first shell's box replaces both of them.
    TVector3 lo{1e20f, 1e20f, 1e20f}, hi{-1e20f, -1e20f, -1e20f};
    for (int f = 1; f <= g.Scene.FileCount; ++f) {
      const TFileSet& fs = FileAt(f);
      for (int s = 1; s <= fs.ShellCount && s < static_cast<int>(fs.Shells.size()); ++s) {
        const TShell& sh = fs.Shells[s];
        lo = {std::min(lo.X, sh.BoxMin.X), std::min(lo.Y, sh.BoxMin.Y),
              std::min(lo.Z, sh.BoxMin.Z)};
        hi = {std::max(hi.X, sh.BoxMax.X), std::max(hi.Y, sh.BoxMax.Y),
              std::max(hi.Z, sh.BoxMax.Z)};
      }
    }
    gl.glColor4d(1.0, 0.5, 0.0, 1.0);
    BoxLines(lo, hi);
    return;
  }
  const uint8_t tool = g.Display.CurrentRenderState.ToolMode;
  for (int i = 1; i <= g.Scene.FileCount; ++i) {
    bool take;
    // These two tools work on the current file, so its box is drawn whatever file was asked for.
    if (tool == kToolRepair || tool == kToolWallThickness) {
      take = i == g.Scene.CurrentFileIndex;
    } else {
      // With the layout tool, a request for all files leaves out the current one.
      take = (i == file || file == 0) &&
             !(tool == kToolLayout && file == 0 && i == g.Scene.CurrentFileIndex);
    }
    if (!take) continue;
    const TFileSet& fs = FileAt(i);
    TVector3 lo = fs.BoxMin, hi = fs.BoxMax;
    if (shell != 0) {
      // A file that has no shell of this number is passed over.
      if (shell < 1 || shell > fs.ShellCount || shell >= static_cast<int>(fs.Shells.size())) {
        continue;
      }
      lo = fs.Shells[shell].BoxMin;
      hi = fs.Shells[shell].BoxMax;
    } else if (g.Display.CurrentRenderState.DragMode != TDragMode::None &&
               i == g.Scene.CurrentFileIndex && g.Display.DrawFlags.Dragging) {
      // The stored box does not follow the drag, so the offset is added to both corners: X from 0
      // to 10 with an offset of 5 is drawn from 5 to 15.
      const TVector3& d = g.Display.ExplodeOffset;
      lo = {lo.X + d.X, lo.Y + d.Y, lo.Z + d.Z};
      hi = {hi.X + d.X, hi.Y + d.Y, hi.Z + d.Z};
    }
    if (file == 0)
      gl.glColor4d(1, 1, 0, 1);
    else
      gl.glColor4d(1.0, 0.5, 0.0, 1.0);
    BoxLines(lo, hi);
  }
}

void DrawBadEdges() {
  gl.glLineWidth(1.0f);
  gl.glDisable(GL_LIGHTING);
  // Without the depth test, bad edges also show through the facets in front of them. The test and
  // the lighting are switched on again at the end.
  gl.glDisable(GL_DEPTH_TEST);
  gl.glColor4d(1.0, 1.0, 0.0, 1.0);
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    TFileSet& fs = FileAt(f);
    for (int s = 1; s <= fs.ShellCount && s < static_cast<int>(fs.Shells.size()); ++s) {
      if (!IsShellShown(f, s)) continue;
      const TShell& shell = fs.Shells[s];
      // Set for each shell in turn, since a shell exempt from the section must not be clipped like
      // its neighbours.
      SetSectionClipping(ShellClipped(shell));
      PushShellTransform(shell);
      gl.glBegin(GL_LINES);
      for (const TBadEdge* e = shell.BadEdges; e; e = e->Next) {
        if (!e->VertexA || !e->VertexB) continue;
        gl.glVertex3fv(Position(e->VertexA));
        gl.glVertex3fv(Position(e->VertexB));
      }
      gl.glEnd();
      gl.glPopMatrix();
    }
  }
  gl.glEnable(GL_LIGHTING);
  gl.glEnable(GL_DEPTH_TEST);
}

void DrawSnapPoints() {
  const TRenderState& r = g.Display.CurrentRenderState;
  gl.glDisable(GL_LIGHTING);
  gl.glPointSize(3.0f);
  gl.glColor4d(1.0, 0.5, 0.0, 1.0);
  auto for_shown = [](auto&& fn) {
    for (int f = 1; f <= g.Scene.FileCount; ++f) {
      TFileSet& fs = FileAt(f);
      for (int s = 1; s <= fs.ShellCount && s < static_cast<int>(fs.Shells.size()); ++s) {
        if (IsShellShown(f, s)) fn(fs.Shells[s]);
      }
    }
  };
  // When only the section is shown, the shells' own vertices are left out and just the points of
  // the cut can follow.
  if (!(r.SectionOn && r.SideMode == TSectionSideMode::SectionOnly)) {
    for_shown([](const TShell& s) {
      SetSectionClipping(ShellClipped(s));
      PushShellTransform(s);
      gl.glBegin(GL_POINTS);
      for (const TVertex* v = s.Vertices; v; v = v->Next) gl.glVertex3fv(Position(v));
      gl.glEnd();
      gl.glPopMatrix();
    });
  }
  // The points of the cut lie on the section itself, where the clip plane could swallow them.
  DisableSectionClipPlane();
  if (r.SectionOn && r.SectionLine && r.ToolMode != kToolRepair) {
    for_shown([&](const TShell& s) {
      PushShellTransform(s);
      if (r.SectionClose) {
        const TSectionContourNode* n = s.SectionContours;
        while (n && n->Value > 0) {
          const int32_t count = n->Value;
          const TSectionContourNode* flag = n->Next;
          if (!flag || flag->Value > 1) break;
          n = flag->Next;
          const bool closed = flag->Value == 1;
          if (closed) gl.glBegin(GL_POINTS);
          // Open contours give no points, but their nodes still have to be stepped over, or the
          // next count would be read from the middle of the chain.
          for (int32_t i = 0; i < count && n; ++i, n = n->Next) {
            if (closed) gl.glVertex3f(n->X, n->Y, n->Z);
          }
          if (closed) gl.glEnd();
        }
      } else {
        gl.glBegin(GL_POINTS);
        for (const TSectionSegment* seg = s.SectionSegments; seg; seg = seg->Next) {
          gl.glVertex3fv(Components(seg->Start));
          gl.glVertex3fv(Components(seg->End));
        }
        gl.glEnd();
      }
      gl.glPopMatrix();
    });
  }
}

// Switching off makes ShellArrays return null, so drawing takes the immediate path. Arrays already
// built stay in the cache until they are released.
void SetShellVertexArrays(bool on) { g.Display.VertexArraysOn = on; }
bool ShellVertexArraysOn() { return g.Display.VertexArraysOn; }

// Drops the arrays of shells that are gone from the scene and those whose display data has
// changed. Arrays that still match are kept, so they need no new build.
void ReleaseStaleShellArrays() {
  auto& cache = ArrayCache();
  if (cache.empty()) return;
  std::unordered_map<const TShell*, bool> live;
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    const TFileSet& fs = FileAt(f);
    for (int s = 1; s <= fs.ShellCount && s < static_cast<int>(fs.Shells.size()); ++s) {
      live[&fs.Shells[s]] = true;
    }
  }
  std::erase_if(cache, [&live](const auto& entry) {
    const TShell* shell = entry.first.Shell;
    // The address has to be found among the live shells before it is followed, because the shell
    // behind an old key may no longer exist.
    return !live.contains(shell) || entry.second.Source != SourceOf(*shell);
  });
}

// Pointers obtained from ShellArrays are invalid afterwards; the next drawing builds the arrays
// again.
void ReleaseShellArrays() { ArrayCache().clear(); }

}  // namespace vx

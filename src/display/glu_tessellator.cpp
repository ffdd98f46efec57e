/*
 * Feeds faces, section contours and 2D area loops to the GLU tessellator and gathers what its
 * callbacks report. Each polygon gets its own run record, passed as the polygon data pointer,
 * which the callbacks cast back to collect output and note errors. Vertices travel through GLU as
 * numbers disguised as pointers, so results refer to input positions. Faces and caps go through
 * TTriangleAssembler to become separate triangles, while areas keep the primitives as a stream.
 * Output is accepted after gluTessEndPolygon and only if no error was noted.
 */
#include "display/glu_tessellator.h"

#include "display/gl_library.h"
#include "model/globals.h"
#include "model/scene_files.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vx {

// Corners left from an unfinished triangle are dropped here. Out has to be set before the first
// triangle completes.
void TTriangleAssembler::Begin(uint32_t primitive) {
  Primitive = primitive;
  VertexCount = 0;
}

void TTriangleAssembler::Vertex(int32_t v) {
  // The first two vertices fill slots 0 and 1; each later one goes to slot 2, and the cases below
  // shift the older corners.
  Corners[VertexCount < 2 ? VertexCount : 2] = v;
  ++VertexCount;
  auto emit = [&](int a, int b, int c) {
    Out->push_back(Corners[a]);
    Out->push_back(Corners[b]);
    Out->push_back(Corners[c]);
  };
  switch (Primitive) {
    case GL_TRIANGLES:
      if (VertexCount == 3) {
        emit(0, 1, 2);
        VertexCount = 0;
      }
      break;
    case GL_TRIANGLE_STRIP:
      if (VertexCount >= 3) {
        // Every second triangle of a strip runs the other way round in vertex order.
        if (VertexCount % 2 == 1) {
          // For strip vertices 0, 1, 2, 3 the third gives (0,1,2). The fourth makes the count even
          // and gives (3,2,1), which turns the same way.
          emit(0, 1, 2);
        } else {
          emit(2, 1, 0);
        }
        Corners[0] = Corners[1];
        Corners[1] = Corners[2];
      }
      break;
    case GL_TRIANGLE_FAN:
      if (VertexCount == 3) {
        emit(0, 1, 2);
        // Slot 0 keeps the hub and the count returns to 2, so fan vertices 0, 1, 2, 3 give (0,1,2)
        // and (0,2,3).
        Corners[1] = Corners[2];
        VertexCount = 2;
      }
      break;
    default:
      break;
  }
}

namespace {

// Vertex data handed to GLU: the vertex number plus one, so that no vertex is a null pointer.
void* VertexData(int32_t v) { return reinterpret_cast<void*>(static_cast<intptr_t>(v) + 1); }
// Undoes the shift of VertexData: pointer value 8 is vertex 7.
int32_t VertexNumber(void* data) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(data) - 1);
}

template <class F>
_GLUfuncptr Callback(F* fn) {
  // The cast hides the signature from the compiler, so each function must match the parameters GLU
  // documents for the callback it is registered as.
  return reinterpret_cast<_GLUfuncptr>(fn);
}

// ---- One face of a reader --------------------------------------------------------------------

struct TFaceRun {
  TTriangleAssembler Assembler;
  bool Failed = false;
};

void FaceBegin(GLenum type, void* run) { static_cast<TFaceRun*>(run)->Assembler.Begin(type); }
void FaceVertex(void* vertex, void* run) {
  static_cast<TFaceRun*>(run)->Assembler.Vertex(VertexNumber(vertex));
}
// Index triples can only name input corners: a crossing point takes the heaviest source.
void FaceCombine(GLdouble*, void* sources[4], GLfloat weights[4], void** out, void*) {
  // Unused sources are null and are skipped. Weights 0.2, 0.5, 0.3 with a null fourth choose
  // source 1, and a tie keeps the earlier one. The run pointer is not used, so face and area runs
  // can share this callback.
  int best = 0;
  for (int i = 1; i < 4; ++i) {
    if (sources[i] && (!sources[best] || weights[i] > weights[best])) best = i;
  }
  *out = sources[best];
}
void FaceError(GLenum, void* run) { static_cast<TFaceRun*>(run)->Failed = true; }

// ---- Section caps ----------------------------------------------------------------------------

struct TCapRun {
  std::vector<TVector3> Points;  // contour points, then points made where contours cross
  std::vector<int32_t> Triangles;
  TTriangleAssembler Assembler;
  bool Failed = false;
};

void CapBegin(GLenum type, void* run) { static_cast<TCapRun*>(run)->Assembler.Begin(type); }
void CapVertex(void* vertex, void* run) {
  static_cast<TCapRun*>(run)->Assembler.Vertex(VertexNumber(vertex));
}
void CapCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* run) {
  // A crossing gets a real point here, numbered after those already stored: with four contour
  // points it becomes number 4. GLU holds numbers, not addresses, so Points may reallocate
  // meanwhile.
  auto* r = static_cast<TCapRun*>(run);
  r->Points.push_back({static_cast<float>(coords[0]), static_cast<float>(coords[1]),
                       static_cast<float>(coords[2])});
  *out = VertexData(static_cast<int32_t>(r->Points.size() - 1));
}
void CapError(GLenum, void* run) { static_cast<TCapRun*>(run)->Failed = true; }

// ---- Filled areas of a 2D drawing --------------------------------------------------------------

struct TAreaRun {
  // The 0 marks a new primitive without ambiguity, because item 0 is a loop header and point
  // numbers start at 1.
  std::vector<int32_t> Stream;  // 0, primitive type, item numbers of the area's loop list
  bool Failed = false;
};

void AreaBegin(GLenum type, void* run) {
  auto* r = static_cast<TAreaRun*>(run);
  r->Stream.push_back(0);
  r->Stream.push_back(static_cast<int32_t>(type));
}
void AreaVertex(void* vertex, void* run) {
  static_cast<TAreaRun*>(run)->Stream.push_back(VertexNumber(vertex));
}
void AreaError(GLenum, void* run) { static_cast<TAreaRun*>(run)->Failed = true; }

bool Finite(float x, float y, float z) {
  return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

void TessellateShellContours(GLUtesselator* tess, TShell& shell) {
  // A fresh run restarts the point numbers at 0 for each shell, although the tessellator object is
  // shared.
  TCapRun run;
  run.Assembler.Out = &run.Triangles;
  gl.gluTessBeginPolygon(tess, &run);
  const TSectionContourNode* node = shell.SectionContours;
  while (node && node->Value > 0) {
    const int32_t count = node->Value;
    const TSectionContourNode* flag = node->Next;
    if (!flag || flag->Value > 1) break;
    const bool closed = flag->Value == 1;
    node = flag->Next;
    if (closed) gl.gluTessBeginContour(tess);
    for (int32_t i = 0; i < count && node; ++i, node = node->Next) {
      // Points of an open contour are still stepped over, so that node reaches the next count.
      // Values 4, 1, four points, 3, 0, three points feed the first contour and skip the second.
      if (!closed || !Finite(node->X, node->Y, node->Z)) continue;
      GLdouble xyz[3] = {node->X, node->Y, node->Z};
      run.Points.push_back({node->X, node->Y, node->Z});
      gl.gluTessVertex(tess, xyz, VertexData(static_cast<int32_t>(run.Points.size() - 1)));
    }
    if (closed) gl.gluTessEndContour(tess);
  }
  gl.gluTessEndPolygon(tess);
  // Returning before the clear keeps the shell's previous cap when nothing usable came out.
  if (run.Failed || run.Triangles.empty()) return;
  shell.SectionCap.clear();
  shell.SectionCap.reserve(run.Triangles.size());
  // Numbers are resolved to coordinates once all crossing points exist. A square cut into two
  // triangles stores 6 corners.
  for (int32_t v : run.Triangles) shell.SectionCap.push_back(run.Points[v]);
  shell.SectionCapCount = static_cast<int32_t>(shell.SectionCap.size());
}

}  // namespace

bool TessellatePolygon(std::span<const float> coords, std::vector<int32_t>& indices) {
  indices.clear();
  if (!GLULoaded() || !gl.gluNewTess) return false;
  // Ten floats make three corners; the tenth is ignored.
  const size_t corners = coords.size() / 3;
  if (corners < 3) return false;
  for (float c : coords.first(corners * 3)) {
    // One bad coordinate rejects the whole face, whereas the contour and area routines skip the
    // single point.
    if (!std::isfinite(c)) return false;
  }
  GLUtesselator* tess = gl.gluNewTess();
  if (!tess) return false;
  TFaceRun run;
  run.Assembler.Out = &indices;
  gl.gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(&FaceBegin));
  gl.gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(&FaceVertex));
  gl.gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(&FaceCombine));
  gl.gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(&FaceError));
  gl.gluTessBeginPolygon(tess, &run);
  gl.gluTessBeginContour(tess);
  for (size_t i = 0; i < corners; ++i) {
    GLdouble xyz[3] = {coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]};
    gl.gluTessVertex(tess, xyz, VertexData(static_cast<int32_t>(i)));
  }
  gl.gluTessEndContour(tess);
  gl.gluTessEndPolygon(tess);
  gl.gluDeleteTess(tess);
  // An error can arrive after some triples were appended, so the partial result is thrown away.
  if (run.Failed) indices.clear();
  return !indices.empty();
}

bool TessellatePolygon(std::span<const float> coords) {
  return TessellatePolygon(coords, g.Display.TessIndices);
}

bool TessellateAreaLoops2D(TGeometry2D& drawing, int area) {
  if (!GLULoaded() || !gl.gluNewTess) return false;
  int count = 0;
  const TVector3* items = nullptr;
  uint8_t has_loops = 0, selected = 0;
  float width = 0;
  int colour = 0, layer = 0;
  bool visible = false;
  if (!drawing.GetAreaGeometry2D(area, count, items, has_loops, width, colour, visible, selected,
                                 layer) ||
      !has_loops || count <= 0 || !items) {
    return false;
  }
  GLUtesselator* tess = gl.gluNewTess();
  if (!tess) return false;
  TAreaRun run;
  gl.gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(&AreaBegin));
  gl.gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(&AreaVertex));
  // The stream can only name loop points: a crossing point takes the heaviest source.
  gl.gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(&FaceCombine));
  gl.gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(&AreaError));
  gl.gluTessBeginPolygon(tess, &run);
  for (int i = 0; i < count;) {
    const int32_t n = LoopHeaderCount(items[i]);
    ++i;
    // A header claiming more points than remain is cut short: 9 claimed in a list of 5 items takes
    // 4. A count of zero or less gives an empty contour, and the header step above still moves the
    // loop on.
    const int take = n > 0 ? std::min(n, count - i) : 0;
    gl.gluTessBeginContour(tess);
    for (int k = i; k < i + take; ++k) {
      const TVector3& p = items[k];
      // Skipping a point does not shift the others, since each carries its item number k.
      if (!Finite(p.X, p.Y, 0)) continue;
      GLdouble xyz[3] = {p.X, p.Y, 0};
      gl.gluTessVertex(tess, xyz, VertexData(k));
    }
    gl.gluTessEndContour(tess);
    i += take;
  }
  gl.gluTessEndPolygon(tess);
  gl.gluDeleteTess(tess);
  // The shortest useful stream is one triangle: 0, the type and three point numbers.
  if (run.Failed || run.Stream.size() < 5) return false;
  return drawing.SetAreaLoopSizes2D(area, run.Stream.data(), static_cast<int>(run.Stream.size()));
}

bool TessellateContours(int file_index, int shell_index) {
  if (!GLULoaded() || !gl.gluNewTess) return false;
  GLUtesselator* tess = gl.gluNewTess();
  if (!tess) return false;
  // The property and callbacks stay with the tessellator object, so setting them once serves each
  // shell below.
  gl.gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
  gl.gluTessCallback(tess, GLU_TESS_BEGIN_DATA, Callback(&CapBegin));
  gl.gluTessCallback(tess, GLU_TESS_VERTEX_DATA, Callback(&CapVertex));
  gl.gluTessCallback(tess, GLU_TESS_COMBINE_DATA, Callback(&CapCombine));
  gl.gluTessCallback(tess, GLU_TESS_ERROR_DATA, Callback(&CapError));
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    if (file_index != 0 && f != file_index) continue;
    TFileSet& file = FileAt(f);
    // Files and shells count from 1. The second bound keeps the index inside Shells when
    // ShellCount is larger than the vector allows.
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      // The shell number counts only together with a file number; with file 0 it is ignored.
      if (file_index != 0 && shell_index != 0 && s != shell_index) continue;
      TessellateShellContours(tess, file.Shells[s]);
    }
  }
  gl.gluDeleteTess(tess);
  // True means the tessellator ran, even when no shell matched or no cap was produced.
  return true;
}

}  // namespace vx

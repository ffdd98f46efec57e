// The 2D drawing: one TGeometry2D holds a loaded 2D drawing (DXF, DWG, HPGL import or the 2D
// section of a native scene file) as seven kinds of entities (polylines, splines, arcs, solids,
// filled areas, points, texts), its layers and its line-type scale.
//
// Storage: per kind a list of records plus parallel lists of the entity's arrays; slot i of every
// list of a kind belongs to entity i, and the lists of a kind always have the same length. An
// array whose count is 0 is empty. Entities are addressed by kind and 0-based index; deleting one
// moves the later ones down by one.
//
// Contract of every index-taking operation: an index outside 0 .. count - 1 (also a negative one)
// does nothing and gives False, 0, null or nothing. Getters hand out pointers into the drawing's
// own arrays, valid until that entity is deleted or the drawing cleared; only the arc points, a
// point entity's position and a text's insertion point are copies.
//
// Adders take input from 2D files: counts below 0 (or with a null array) count as 0, and loop
// headers of filled areas are checked against the items given. Colours arrive as packed RGB
// words (red bits 0-7, green 8-15, blue 16-23) and are stored as import colour numbers
// (GetImportColorIndex, from 1); when the drawing is complete the import moves the import
// colours into Colors2D (MoveImportColorsToColors2D), where the same numbers index them.
//
// Filled areas built from boundary loops are triangulated by the display's GLU tessellator,
// bound as the service TessellateArea2D (services.h); it stores its stream with
// SetAreaLoopSizes2D. Without the GLU library an area keeps its loops and has no stream.
#pragma once

#include "model/vector_types.h"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// Bit 0 of every entity's Selected byte; the other bits are kept.
constexpr uint8_t kSelected2D = 1;

// Polyline flags passed through from the import.
constexpr int32_t kPolylineClosed = 1;
constexpr int32_t kPolylineFromSpline = 0x80;

struct TPolyline2D {
  int32_t Color = 0;
  int32_t Layer = 0;
  float Width = 0;
  int32_t PointCount = 0;
  int32_t DashCount = 0;
  int32_t GroupId = 0;
  int32_t Flags = 0;
  uint8_t Selected = 0;
};

struct TSpline2D {
  TVector3 BoxMin{1e20f, 1e20f, 1e20f};  // box of the evaluated points
  TVector3 BoxMax{-1e20f, -1e20f, -1e20f};
  int32_t Color = 0;
  int32_t Layer = 0;
  float Width = 0;
  int32_t ControlPointCount = 0;
  int32_t EvaluatedPointCount = 0;  // 0 until evaluated
  int32_t KnotCount = 0;
  int32_t DashCount = 0;
  uint8_t Selected = 0;
};

// P1 and P2: opposite corners of the rectangle bounding the full ellipse (radius in X
// (P2.X - P1.X) / 2, in Y (P1.Y - P2.Y) / 2); P3 start point, P4 end point; a circle or full
// ellipse has P3 = P4.
struct TArc2D {
  int32_t Color = 0;
  int32_t Layer = 0;
  float Width = 0;
  int32_t DashCount = 0;
  int32_t GroupId = 0;
  TVector3 P1, P2, P3, P4;
  uint8_t Selected = 0;
};

struct TSolid2D {
  int32_t Color = 0;
  int32_t Layer = 0;
  int32_t GroupId = 0;
  uint32_t Selected = 0;
  TVector3 Corners[4];
};

// A filled area is built either from boundary loops (HasLoops 1; AreaLoops) or from one outline
// (HasLoops 0; AreaOutlines).
struct TArea2D {
  TVector3 BoxMin{1e20f, 1e20f, 1e20f};
  TVector3 BoxMax{-1e20f, -1e20f, -1e20f};
  int32_t Color = 0;
  int32_t Layer = 0;
  float Width = 0;
  int32_t LoopItemCount = 0;
  int32_t OutlinePointCount = 0;
  int32_t TessellationCount = 0;
  uint8_t HasLoops = 0;
  uint8_t Selected = 0;
};

struct TPoint2DEntity {
  int32_t Color = 0;
  int32_t Layer = 0;
  uint8_t Selected = 0;
  TVector3 Position;
};

struct TText2D {
  int32_t Color = 0;
  int32_t Layer = 0;
  float Height = 0;
  float WidthFactor = 0;
  float Rotation = 0;  // degrees, counter-clockwise
  uint8_t HAlign = 0, VAlign = 0;
  TVector3 InsertionPoint;
  int32_t GroupId = 0;
  uint8_t Selected = 0;
};

// Name of at most 99 bytes (cut at a character boundary).
struct TLayer2D {
  std::string Name;
  uint8_t Visible = 1;  // 0 = hidden
};

constexpr int kLayerNameMax = 99;

// Items of a loop list are 12 bytes: a header whose first 4 bytes hold the loop's point count as
// an int32 (the rest 0), followed by that many points.
inline int32_t LoopHeaderCount(const TVector3& item) { return std::bit_cast<int32_t>(item.X); }
inline TVector3 MakeLoopHeader(int32_t count) {
  TVector3 h;
  h.X = std::bit_cast<float>(count);
  return h;
}

// Tessellation stream of a filled area: primitives, each the value 0, an OpenGL primitive type
// (4 triangles, 5 strip, 6 fan) and one entry per vertex: the index of a point item in the
// area's AreaLoops (never a header, so never 0). The indices stay valid because loop points are
// only changed in place.
constexpr int32_t kPrimTriangles = 4, kPrimTriangleStrip = 5, kPrimTriangleFan = 6;

// Advance and box of one outline glyph, as the display's font set-up records them (em = 1).
struct TGlyphMetrics {
  float BlackBoxX = 0, BlackBoxY = 0;
  float OriginX = 0, OriginY = 0;
  float CellIncX = 0, CellIncY = 0;
};

class TGeometry2D {
 public:
  TGeometry2D() = default;
  // Frees everything; unlike ClearGeometry2D it leaves Data2DLoaded alone (see FreeDrawing2D).
  virtual ~TGeometry2D() = default;
  TGeometry2D(const TGeometry2D&) = delete;
  TGeometry2D& operator=(const TGeometry2D&) = delete;

  // Empties every list and the layers and clears Data2DLoaded; True.
  bool ClearGeometry2D();

  // ---- Layers ----
  int GetLayerCount2D() const { return static_cast<int>(Layers.size()); }
  // Appends a layer (name cut to 99 bytes); the new number of layers.
  int AddLayer2D(const std::string& name, uint8_t visible);
  // Index < 0 removes every layer (True); any other index changes nothing and gives False.
  bool DeleteLayer2D(int index);
  bool GetLayer2D(int index, std::string& name, uint8_t& visible) const;
  // True for an index that names no layer: an entity whose layer is not listed is shown.
  bool IsLayerVisible2D(int index) const;
  bool SetLayerVisible2D(int index, uint8_t visible);

  int GetPolylineCount2D() const { return static_cast<int>(Polylines.size()); }
  int GetSplineCount2D() const { return static_cast<int>(Splines.size()); }
  int GetArcCount2D() const { return static_cast<int>(Arcs.size()); }
  int GetSolidCount2D() const { return static_cast<int>(Solids.size()); }
  int GetAreaCount2D() const { return static_cast<int>(Areas.size()); }
  int GetPointCount2D() const { return static_cast<int>(Points.size()); }
  int GetTextCount2D() const { return static_cast<int>(Texts.size()); }

  // ---- Adders ----
  // Layer: the first layer named exactly layer_name (case-sensitive), else 0. A dash pattern is
  // kept only when dash_count > 1. Each returns the new number of entities of its kind.
  int AddPolyline2D(int point_count, const TVector3* pts, int dash_count, const float* dashes,
                    float width, uint32_t color, int group_id, const std::string& layer_name,
                    int flags);
  // knots: knot_count items of 12 bytes whose first float is the knot value. The stored knot
  // vector is padded with copies of the last knot to at least control_count + 4; no knots give
  // none (evaluation then uses clamped uniform knots). Evaluate with EvaluateSplines2D.
  int AddSpline2D(int control_count, const TVector3* controls, int knot_count,
                  const TVector3* knots, int dash_count, const float* dashes, float width,
                  uint32_t color, const std::string& layer_name);
  int AddArc2D(const TVector3& p1, const TVector3& p2, const TVector3& p3, const TVector3& p4,
               int dash_count, const float* dashes, float width, uint32_t color, int group_id,
               const std::string& layer_name);
  int AddSolid2D(const TVector3& c1, const TVector3& c2, const TVector3& c3, const TVector3& c4,
                 uint32_t color, int group_id, const std::string& layer_name);
  // items: item_count loop items (see LoopHeaderCount). Loops are read while 4 items remain,
  // up to a header below 3 or one that would run past item_count; near-duplicate points
  // (closer than 0.001 in X and Y) and a closing repeat of the first point are dropped. Fewer
  // than 4 items kept: -1, nothing added. Else the new area's index, tessellated at once.
  int AddHatchArea2D(int item_count, const TVector3* items, float width, uint32_t color,
                     const std::string& layer_name);
  int AddPolygonArea2D(int point_count, const TVector3* pts, float width, uint32_t color,
                       const std::string& layer_name);
  int AddPoint2D(const TVector3& position, uint32_t color, const std::string& layer_name);
  // -1 and nothing added when height is exactly 0.
  int AddText2D(const std::string& text, const TVector3& insertion_point, uint32_t color,
                int group_id, const std::string& layer_name, float height, float width_factor,
                float rotation, uint8_t halign, uint8_t valign);

  // ---- Getters (False and nothing written for a bad index) ----
  bool GetPolyline2D(int index, int& point_count, const TVector3*& points, int& dash_count,
                     const float*& dashes, float& width, int& color, int& group_id, int& flags,
                     bool& layer_visible, uint8_t& selected, int& layer) const;
  bool GetSplineGeometry2D(int index, int& evaluated_count, const TVector3*& evaluated,
                           int& dash_count, const float*& dashes, float& width, int& color,
                           bool& layer_visible, uint8_t& selected) const;
  bool GetSpline2D(int index, int& control_count, const TVector3*& controls, int& knot_count,
                   const float*& knots, int& dash_count, const float*& dashes, float& width,
                   int& color, bool& layer_visible, uint8_t& selected, int& layer) const;
  bool GetArc2D(int index, TVector3& p1, TVector3& p2, TVector3& p3, TVector3& p4, int& dash_count,
                const float*& dashes, float& width, int& color, int& group_id, bool& layer_visible,
                uint8_t& selected, int& layer) const;
  bool GetSolid2D(int index, const TVector3*& corners, int& color, int& group_id,
                  bool& layer_visible, uint8_t& selected, int& layer) const;
  // Loops (LoopItemCount items) when has_loops, else the outline (OutlinePointCount points).
  bool GetAreaGeometry2D(int index, int& item_count, const TVector3*& items, uint8_t& has_loops,
                         float& width, int& color, bool& layer_visible, uint8_t& selected,
                         int& layer) const;
  bool GetArea2D(int index, int& item_count, const TVector3*& items, uint8_t& has_loops,
                 float& width, int& color, bool& layer_visible, uint8_t& selected,
                 int& layer) const {
    return GetAreaGeometry2D(index, item_count, items, has_loops, width, color, layer_visible,
                             selected, layer);
  }
  bool GetPoint2D(int index, TVector3& position, int& color, bool& layer_visible, uint8_t& selected,
                  int& layer) const;
  bool GetText2D(int index, std::string& text, TVector3& insertion_point, int& color, int& group_id,
                 float& height, float& width_factor, float& rotation, uint8_t& halign,
                 uint8_t& valign, bool& layer_visible, uint8_t& selected, int& layer) const;

  // ---- Small accessors, one per kind ----
  // Set...Color2D stores the number as given; Select... sets bit 0 and, where the kind has
  // groups, returns the GroupId (0 for a bad index); Delete... frees the entity with its arrays.
  void SetPolylineColor2D(int index, int color);
  int GetPolylineColor2D(int index) const;
  int GetPolylineLayer2D(int index) const;
  bool IsPolylineSelected2D(int index) const;
  int SelectPolyline2D(int index);
  bool DeletePolyline2D(int index);

  void SetSplineColor2D(int index, int color);
  int GetSplineColor2D(int index) const;
  int GetSplineLayer2D(int index) const;
  bool IsSplineSelected2D(int index) const;
  void SelectSpline2D(int index);
  bool DeleteSpline2D(int index);

  void SetArcColor2D(int index, int color);
  int GetArcColor2D(int index) const;
  int GetArcLayer2D(int index) const;
  bool IsArcSelected2D(int index) const;
  int SelectArc2D(int index);
  bool DeleteArc2D(int index);

  void SetSolidColor2D(int index, int color);
  int GetSolidColor2D(int index) const;
  int GetSolidLayer2D(int index) const;
  bool IsSolidSelected2D(int index) const;
  int SelectSolid2D(int index);
  bool DeleteSolid2D(int index);

  void SetAreaColor2D(int index, int color);
  int GetAreaColor2D(int index) const;
  int GetAreaLayer2D(int index) const;
  bool IsAreaSelected2D(int index) const;
  void SelectArea2D(int index);
  bool DeleteArea2D(int index);

  void SetPointColor2D(int index, int color);
  int GetPointColor2D(int index) const;
  int GetPointLayer2D(int index) const;
  bool IsPointSelected2D(int index) const;
  void SelectPoint2D(int index);
  bool DeletePoint2D(int index);

  void SetTextColor2D(int index, int color);
  int GetTextColor2D(int index) const;
  int GetTextLayer2D(int index) const;
  bool IsTextSelected2D(int index) const;
  int SelectText2D(int index);
  bool DeleteText2D(int index);

  // Replaces area `index`'s tessellation stream by a copy of values[0 .. count). False, and the
  // old stream kept, for a bad index or a malformed stream (not starting with 0, a primitive
  // without type, a vertex entry that is not a point item of the area's loops).
  bool SetAreaLoopSizes2D(int index, const int32_t* values, int count);
  // The stream and its length; null and 0 for a bad index or an area without stream.
  const int32_t* GetAreaLoopSizes2D(int index, int& count) const;
  void SetText2DString(int index, const std::string& text);

  // ---- Whole-drawing operations ----
  // Re-evaluates every spline into its evaluated points (tolerance 0.01) and recomputes its box.
  void EvaluateSplines2D(int resolution);
  // Clears bit 0 of every entity's Selected, when Data2DLoaded is set.
  void UnselectAll2D();
  // Selects every polyline, arc, solid and text of the group (the other kinds have no group).
  void SelectGroup2D(int group_id);
  int CountSelected2D() const;
  // Box of the drawing: polyline points, spline and area boxes, the full extent of every arc,
  // solid corners, text boxes (1.6 x height tall below the insertion point, width from
  // GlyphMetrics); point entities only when nothing else exists. A box of zero width and
  // height is widened by 0.05 on each side; an empty drawing gives (1e20, ...) / (-1e20, ...).
  void GetBounds2D(TVector3& min, TVector3& max) const;
  // Multiplies coordinates (and dash lengths, text heights) by factor about the origin, for all
  // entities or only the selected ones, then re-evaluates the splines at the 2D resolution.
  void ScaleGeometry2D(bool only_selected, float factor);
  // Adds dx to every X and dy to every Y of all or only the selected entities.
  void MoveGeometry2D(bool only_selected, float dx, float dy);

  // ---- Storage (read through the operations above) ----
  std::vector<TPolyline2D> Polylines;
  std::vector<std::vector<TVector3>> PolylinePoints;
  std::vector<std::vector<float>> PolylineDashes;
  std::vector<TSpline2D> Splines;
  std::vector<std::vector<TVector3>> SplineControlPoints;
  std::vector<std::vector<TVector3>> SplinePoints;  // evaluated
  std::vector<std::vector<float>> SplineKnots;
  std::vector<std::vector<float>> SplineDashes;
  std::vector<TArc2D> Arcs;
  std::vector<std::vector<float>> ArcDashes;
  std::vector<TSolid2D> Solids;
  std::vector<TArea2D> Areas;
  std::vector<std::vector<TVector3>> AreaLoops;
  std::vector<std::vector<TVector3>> AreaOutlines;
  std::vector<std::vector<int32_t>> AreaTessellations;
  std::vector<TPoint2DEntity> Points;
  std::vector<TText2D> Texts;
  std::vector<std::string> TextStrings;
  float LineTypeScale = 0;
  std::vector<TLayer2D> Layers;
  // The file it came from: name without folder and extension, and folder.
  std::string Name, Folder;

  // Caches of derived geometry (dash pieces, curve points) key on these: Id is unique to each
  // drawing made in this run; Revision grows with every operation above that changes the
  // geometry (adds, deletes, moves, scales, spline evaluation, clearing). Code that writes the
  // storage directly calls GeometryChanged.
  const uint64_t Id = NextId();
  uint64_t Revision = 0;
  void GeometryChanged() { ++Revision; }

 private:
  static uint64_t NextId();
  int FindLayer(const std::string& name) const;
};

// Bound tessellation of area `index` of `drawing` (nothing when unbound).
void TessellateArea2D(TGeometry2D& drawing, int index);

// Destroys Drawing2D (when any) and clears Data2DLoaded.
void FreeDrawing2D();

// Moves the import colours into Colors2D (entry n = import colour n, pen width unset) and
// empties the import colour table.
void MoveImportColorsToColors2D();

}  // namespace vx

#include "publish/vxl/vxl_records.h"

#include "model/globals.h"

#include <algorithm>

namespace vx::vxl {

// ---- Shell states -----------------------------------------------------------------------------

void WriteShellViewState(TByteWriter& w, const TShellViewState& s) {
  w.U8(s.Visible);
  w.Zeros(3);
  w.I32(s.RenderMode);
  w.U8(s.HasTransform);
  w.U8(s.Transparent);
  w.Zeros(2);
  for (float m : s.Transform.M) w.F32(m);
  w.I32(s.Flags);
  w.Zeros(4);
}

TShellViewState ReadShellViewState(TByteReader& r) {
  TShellViewState s;
  s.Visible = r.U8();
  r.Skip(3);
  s.RenderMode = r.I32();
  s.HasTransform = r.U8();
  s.Transparent = r.U8();
  r.Skip(2);
  for (float& m : s.Transform.M) m = r.F32();
  s.Flags = r.I32();
  r.Skip(4);
  return s;
}

// ---- View records -----------------------------------------------------------------------------

namespace {

void WriteMatrix(TByteWriter& w, const TMatrix4& m) {
  for (float v : m.M) w.F32(v);
}

TMatrix4 ReadMatrix(TByteReader& r) {
  TMatrix4 m;
  for (float& v : m.M) v = r.F32();
  return m;
}

void WriteBackgroundAndLight(TByteWriter& w, const TcView& v) {
  for (float c : v.Background) w.F32(c);
  w.F32(v.BackgroundTop);
  for (float c : v.LightPosition) w.F32(c);
}

void ReadBackgroundAndLight(TByteReader& r, TcView& v) {
  for (float& c : v.Background) c = r.F32();
  v.BackgroundTop = r.F32();
  for (float& c : v.LightPosition) c = r.F32();
}

}  // namespace

void WriteViewEntry(TByteWriter& w, const TcView& v, const TVector3& scene_size,
                    const TVector3& scene_min) {
  w.ShortString(v.Name, 50);
  w.U8(v.Kind);
  w.Point(v.ModelOffset);
  w.Point(scene_size);
  w.Point(scene_min);
  w.Point(v.RotationCentre);
  w.F32(v.Zoom);
  WriteMatrix(w, v.Rotation);
  w.F32(v.PanX);
  w.F32(v.PanY);
  w.U8(v.RotateAboutCentre);
  w.Zeros(3);
  WriteBackgroundAndLight(w, v);
  w.U8(v.BackfaceMode);
  w.U8(v.ShowBadEdges);
  w.U8(v.ShowCS0);
  w.U8(v.ShowOrientation);
  w.U8(v.ShowAnnotations);
  w.U8(v.ShowExplode);
  w.U8(v.Transparency);
  w.U8(v.Smooth);
  w.U8(v.RenderMode);
  w.U8(v.SectionOn);
  w.Zeros(2);
  w.F32(v.SectionPosition);
  w.F32(v.SectionSide);
  w.U8(static_cast<uint8_t>((v.SideMode & 7) | (v.SectionClose ? 0x80 : 0)));
  w.U8(v.SectionPlaneIndex);
  w.U8(v.SectionLine);
  w.Zeros(1 + 12);
  w.F32(v.AniTime);
  w.F32(v.EyeDistance);
}

TStoredView ReadViewEntry(TByteReader& r) {
  TStoredView s;
  TcView& v = s.View;
  v.Name = r.ShortString(50);
  v.Kind = r.U8();
  v.ModelOffset = r.Point();
  r.Skip(24);  // the scene extent at saving
  v.RotationCentre = r.Point();
  v.Zoom = r.F32();
  v.Rotation = ReadMatrix(r);
  v.PanX = r.F32();
  v.PanY = r.F32();
  v.RotateAboutCentre = r.U8();
  r.Skip(3);
  ReadBackgroundAndLight(r, v);
  v.BackfaceMode = r.U8();
  v.ShowBadEdges = r.U8();
  v.ShowCS0 = r.U8();
  v.ShowOrientation = r.U8();
  v.ShowAnnotations = r.U8();
  v.ShowExplode = r.U8();
  v.Transparency = r.U8();
  v.Smooth = r.U8();
  v.RenderMode = r.U8();
  v.SectionOn = r.U8();
  r.Skip(2);
  v.SectionPosition = r.F32();
  v.SectionSide = r.F32();
  const uint8_t axis = r.U8();
  v.SideMode = axis & 7;
  v.SectionClose = (axis & 0x80) ? 1 : 0;
  v.SectionPlaneIndex = r.U8();
  v.SectionLine = r.U8();
  r.Skip(1 + 12);
  v.AniTime = r.F32();
  v.EyeDistance = r.F32();
  v.RestoreDisplay = 1;
  return s;
}

void WriteViewEntryOld(TByteWriter& w, const TcView& v, const TVector3& scene_size,
                       const TVector3& scene_min) {
  w.ShortString(v.Name, 20);
  w.U8(v.Kind);
  w.Zeros(2);
  w.Point(v.ModelOffset);
  w.Point(scene_size);
  w.Point(scene_min);
  w.Point(v.RotationCentre);
  w.F32(v.Zoom);
  WriteMatrix(w, v.Rotation);
  w.F32(v.PanX);
  w.F32(v.PanY);
  w.U8(v.RotateAboutCentre);
  w.Zeros(3);
  WriteBackgroundAndLight(w, v);
  w.U8(v.BackfaceMode);
  w.U8(v.ShowBadEdges);
  w.U8(v.ShowCS0);
  w.U8(v.ShowOrientation);
  w.U8(v.ShowAnnotations);
  w.U8(v.Transparency);
  w.U8(v.Smooth);
  const bool mode0 = v.RenderMode == 0 && v.Kind != kViewKind2D;
  w.U8(mode0 ? 1 : v.RenderMode);
  w.I32(0);
  w.I32(0);
  w.I32(0);
  w.I32(mode0 ? -1 : 0);
  w.U8(v.SectionOn);
  w.Zeros(3);
  w.F32(v.SectionPosition);
  w.F32(v.SectionSide);
  w.U8(v.SideMode);
  w.U8(v.SectionPlaneIndex);
  w.U8(v.SectionLine);
  w.U8(0);
}

TStoredView ReadViewEntryOld(TByteReader& r, float ani_time, bool render_marker) {
  TStoredView s;
  TcView& v = s.View;
  v.Name = r.ShortString(20);
  v.Kind = r.U8();
  r.Skip(2);
  v.ModelOffset = r.Point();
  r.Skip(24);
  v.RotationCentre = r.Point();
  v.Zoom = r.F32();
  v.Rotation = ReadMatrix(r);
  v.PanX = r.F32();
  v.PanY = r.F32();
  v.RotateAboutCentre = r.U8();
  r.Skip(3);
  ReadBackgroundAndLight(r, v);
  v.BackfaceMode = r.U8();
  v.ShowBadEdges = r.U8();
  v.ShowCS0 = r.U8();
  v.ShowOrientation = r.U8();
  v.ShowAnnotations = r.U8();
  v.Transparency = r.U8();
  v.Smooth = r.U8();
  v.RenderMode = r.U8();
  s.SingleShellFile = r.I32();
  s.SingleShellShell = r.I32();
  s.SingleFile = r.I32();
  const int32_t marker = r.I32();
  if (render_marker && v.RenderMode == 1 && marker == -1) v.RenderMode = 0;
  v.SectionOn = r.U8();
  r.Skip(3);
  v.SectionPosition = r.F32();
  v.SectionSide = r.F32();
  v.SideMode = r.U8();
  v.SectionPlaneIndex = r.U8();
  v.SectionLine = r.U8();
  r.Skip(1);
  v.SectionClose = 1;
  v.RestoreDisplay = 1;
  v.AniTime = ani_time;
  v.EyeDistance = 0;
  return s;
}

// ---- 2D drawing -------------------------------------------------------------------------------

namespace {

enum : uint8_t {
  kE01 = 0x01,
  kE02 = 0x02,
  kE04 = 0x04,
  kEColor = 0x08,
  kE10 = 0x10,
  kEBytes = 0x20,
  kE40 = 0x40,
  kE80 = 0x80,
};

bool FitsByte(int64_t v) { return v >= 0 && v <= 255; }

void WriteInt(TByteWriter& w, bool bytes, int32_t v) {
  if (bytes)
    w.U8(static_cast<uint8_t>(v));
  else
    w.I32(v);
}

int32_t ReadInt(TByteReader& r, bool bytes) { return bytes ? r.U8() : r.I32(); }

void WriteColor2D(TByteWriter& w, const std::vector<TSceneMaterial>& c, int32_t color) {
  if (color >= 1 && color < static_cast<int32_t>(c.size())) {
    w.U8(ColorByte(c[color].Red));
    w.U8(ColorByte(c[color].Green));
    w.U8(ColorByte(c[color].Blue));
  } else {
    w.Zeros(3);
  }
}

void WritePoints2D(TByteWriter& w, const std::vector<TVector3>& pts) {
  for (const TVector3& p : pts) w.Point2D(p);
}

void WriteFloats(TByteWriter& w, const std::vector<float>& v) {
  for (float x : v) w.F32(x);
}

// The run-length state of one entity kind: colour and width are written when they change.
struct TRunState {
  bool HaveColor = false;
  int32_t Color = 0;
  float Width = -1.0f;
  uint8_t Bits(int32_t color, float width, bool has_width) {
    uint8_t b = 0;
    if (!HaveColor || color != Color) b |= kEColor;
    if (has_width && width != Width) b |= kE40;
    HaveColor = true;
    Color = color;
    if (has_width) Width = width;
    return b;
  }
};

}  // namespace

void WriteDrawing2D(TByteWriter& w, const TGeometry2D& d,
                    const std::vector<TSceneMaterial>& colours) {
  w.I32(1);
  w.F32(d.LineTypeScale);
  const int32_t counts[8] = {d.GetLayerCount2D(), d.GetPolylineCount2D(), d.GetSplineCount2D(),
                             d.GetArcCount2D(),   d.GetSolidCount2D(),    d.GetAreaCount2D(),
                             d.GetPointCount2D(), d.GetTextCount2D()};
  for (int32_t c : counts) w.I32(c);
  for (const TLayer2D& l : d.Layers) {
    const int16_t len = static_cast<int16_t>(std::min<size_t>(l.Name.size(), 32767));
    w.I16(l.Visible ? len : static_cast<int16_t>(-len));
    w.Raw(l.Name.data(), static_cast<size_t>(len));
  }
  TRunState run;
  for (size_t i = 0; i < d.Polylines.size(); ++i) {
    const TPolyline2D& p = d.Polylines[i];
    const auto& pts = d.PolylinePoints[i];
    const auto& dashes = d.PolylineDashes[i];
    const bool dash = dashes.size() > 1;
    const bool bytes =
        FitsByte(pts.size()) && FitsByte(dashes.size()) && FitsByte(p.Layer) && FitsByte(p.GroupId);
    uint8_t f = run.Bits(p.Color, p.Width, true);
    if (p.Flags & kPolylineClosed) f |= kE01;
    if (p.GroupId > 0) f |= kE02;
    if (p.Flags & kPolylineFromSpline) f |= kE04;
    if (dash) f |= kE10;
    if (bytes) f |= kEBytes;
    w.U8(f);
    WriteInt(w, bytes, p.Layer);
    WriteInt(w, bytes, static_cast<int32_t>(pts.size()));
    if (dash) WriteInt(w, bytes, static_cast<int32_t>(dashes.size()));
    if (f & kE02) WriteInt(w, bytes, p.GroupId);
    if (f & kEColor) WriteColor2D(w, colours, p.Color);
    if (f & kE40) w.F32(p.Width);
    WritePoints2D(w, pts);
    if (dash) WriteFloats(w, dashes);
  }
  run = TRunState();
  for (size_t i = 0; i < d.Splines.size(); ++i) {
    const TSpline2D& s = d.Splines[i];
    const auto& ctl = d.SplineControlPoints[i];
    const auto& knots = d.SplineKnots[i];
    const auto& dashes = d.SplineDashes[i];
    const bool dash = dashes.size() > 1;
    const bool bytes = FitsByte(ctl.size()) && FitsByte(dashes.size()) && FitsByte(knots.size()) &&
                       FitsByte(s.Layer);
    uint8_t f = run.Bits(s.Color, s.Width, true);
    if (dash) f |= kE10;
    if (bytes) f |= kEBytes;
    w.U8(f);
    WriteInt(w, bytes, s.Layer);
    WriteInt(w, bytes, static_cast<int32_t>(ctl.size()));
    WriteInt(w, bytes, static_cast<int32_t>(knots.size()));
    if (dash) WriteInt(w, bytes, static_cast<int32_t>(dashes.size()));
    if (f & kEColor) WriteColor2D(w, colours, s.Color);
    if (f & kE40) w.F32(s.Width);
    WritePoints2D(w, ctl);
    WriteFloats(w, knots);
    if (dash) WriteFloats(w, dashes);
  }
  run = TRunState();
  for (size_t i = 0; i < d.Arcs.size(); ++i) {
    const TArc2D& a = d.Arcs[i];
    const auto& dashes = d.ArcDashes[i];
    const bool dash = dashes.size() > 1;
    const bool bytes = FitsByte(dashes.size()) && FitsByte(a.Layer) && FitsByte(a.GroupId);
    uint8_t f = run.Bits(a.Color, a.Width, true);
    if (a.GroupId > 0) f |= kE02;
    if (dash) f |= kE10;
    if (bytes) f |= kEBytes;
    w.U8(f);
    WriteInt(w, bytes, a.Layer);
    if (dash) WriteInt(w, bytes, static_cast<int32_t>(dashes.size()));
    if (f & kE02) WriteInt(w, bytes, a.GroupId);
    if (f & kEColor) WriteColor2D(w, colours, a.Color);
    if (f & kE40) w.F32(a.Width);
    for (const TVector3* p : {&a.P1, &a.P2, &a.P3, &a.P4}) w.Point2D(*p);
    if (dash) WriteFloats(w, dashes);
  }
  run = TRunState();
  for (const TSolid2D& s : d.Solids) {
    const bool bytes = FitsByte(s.Layer) && FitsByte(s.GroupId);
    uint8_t f = run.Bits(s.Color, 0, false);
    if (s.GroupId > 0) f |= kE02;
    if (bytes) f |= kEBytes;
    w.U8(f);
    WriteInt(w, bytes, s.Layer);
    if (f & kE02) WriteInt(w, bytes, s.GroupId);
    if (f & kEColor) WriteColor2D(w, colours, s.Color);
    for (const TVector3& c : s.Corners) w.Point2D(c);
  }
  run = TRunState();
  for (size_t i = 0; i < d.Areas.size(); ++i) {
    const TArea2D& a = d.Areas[i];
    const auto& pts = a.HasLoops ? d.AreaLoops[i] : d.AreaOutlines[i];
    const bool bytes = FitsByte(pts.size()) && FitsByte(a.Layer);
    uint8_t f = run.Bits(a.Color, a.Width, true);
    if (a.HasLoops) f |= kE01;
    if (bytes) f |= kEBytes;
    w.U8(f);
    WriteInt(w, bytes, a.Layer);
    WriteInt(w, bytes, static_cast<int32_t>(pts.size()));
    if (f & kEColor) WriteColor2D(w, colours, a.Color);
    if (f & kE40) w.F32(a.Width);
    WritePoints2D(w, pts);
  }
  run = TRunState();
  for (const TPoint2DEntity& p : d.Points) {
    const bool bytes = FitsByte(p.Layer);
    uint8_t f = run.Bits(p.Color, 0, false);
    if (bytes) f |= kEBytes;
    w.U8(f);
    WriteInt(w, bytes, p.Layer);
    if (f & kEColor) WriteColor2D(w, colours, p.Color);
    w.Point2D(p.Position);
  }
  run = TRunState();
  float rotation = -1.0f, height = -1.0f, width_factor = -360.0f;
  for (size_t i = 0; i < d.Texts.size(); ++i) {
    const TText2D& t = d.Texts[i];
    const std::string& s = d.TextStrings[i];
    const bool bytes = FitsByte(t.Layer) && FitsByte(s.size()) && FitsByte(t.GroupId);
    uint8_t f = run.Bits(t.Color, 0, false);
    if (t.GroupId > 0) f |= kE02;
    if (t.WidthFactor != width_factor) f |= kE04;
    if (t.Rotation != rotation) f |= kE40;
    if (t.Height != height) f |= kE80;
    if (bytes) f |= kEBytes;
    w.U8(f);
    WriteInt(w, bytes, t.Layer);
    if (f & kE02) WriteInt(w, bytes, t.GroupId);
    if (f & kEColor) WriteColor2D(w, colours, t.Color);
    if (f & kE04) w.F32(t.WidthFactor);
    if (f & kE40) w.F32(t.Rotation);
    if (f & kE80) w.F32(t.Height);
    width_factor = t.WidthFactor;
    rotation = t.Rotation;
    height = t.Height;
    w.Point2D(t.InsertionPoint);
    WriteInt(w, bytes, static_cast<int32_t>(s.size()));
    w.Raw(s.data(), s.size());
  }
}

namespace {

// Colour and width kept from record to record of one kind.
struct TReadRun {
  uint32_t Color = 0;
  float Width = 0;
  void Read(TByteReader& r, uint8_t f, bool has_width) {
    if (f & kEColor) {
      const uint32_t red = r.U8(), green = r.U8(), blue = r.U8();
      Color = red + green * 256 + blue * 65536;
    }
    if (has_width && (f & kE40)) Width = r.F32();
  }
};

// n items of `item_bytes` each, checked against what is left before anything is allocated.
bool ReadPoints2D(TByteReader& r, int32_t n, std::vector<TVector3>& out) {
  out.clear();
  if (n < 0 || static_cast<uint64_t>(n) * 8 > r.Remaining()) {
    r.Fail("The 2D drawing section gives more points than it holds.");
    return false;
  }
  out.resize(static_cast<size_t>(n));
  for (TVector3& p : out) p = r.Point2D();
  return r.Ok();
}

bool ReadFloats(TByteReader& r, int32_t n, std::vector<float>& out) {
  out.clear();
  if (n < 0 || static_cast<uint64_t>(n) * 4 > r.Remaining()) {
    r.Fail("The 2D drawing section gives more values than it holds.");
    return false;
  }
  out.resize(static_cast<size_t>(n));
  for (float& v : out) v = r.F32();
  return r.Ok();
}

}  // namespace

std::unique_ptr<TGeometry2D> ReadDrawing2D(TByteReader& r, int& bad_layers) {
  auto d = std::make_unique<TGeometry2D>();
  r.I32();  // format number
  d->LineTypeScale = r.F32();
  int32_t counts[8];
  for (int32_t& c : counts) c = r.I32();
  for (int32_t c : counts) {
    // Every layer and entity takes at least two bytes.
    if (c < 0 || static_cast<uint64_t>(c) * 2 > r.Remaining()) {
      r.Fail("The 2D drawing section gives more entities than it holds.");
      return nullptr;
    }
  }
  for (int32_t i = 0; i < counts[0] && r.Ok(); ++i) {
    const int16_t l = r.I16();
    const int len = l < 0 ? -l : l;
    const uint8_t* p = r.Take(static_cast<size_t>(len));
    if (!p) break;
    d->AddLayer2D(std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(len)),
                  l < 0 ? 0 : 1);
  }
  const int layers = d->GetLayerCount2D();
  auto layer_name = [&](int32_t index) {
    std::string name;
    uint8_t visible = 0;
    if (!d->GetLayer2D(index, name, visible)) {
      if (layers > 0) ++bad_layers;
      d->GetLayer2D(0, name, visible);
    }
    return name;
  };
  std::vector<TVector3> pts, knots;
  std::vector<float> dashes, knot_values;
  TReadRun run;
  for (int32_t i = 0; i < counts[1] && r.Ok(); ++i) {
    const uint8_t f = r.U8();
    const bool bytes = f & kEBytes;
    const int32_t layer = ReadInt(r, bytes);
    const int32_t n = ReadInt(r, bytes);
    const int32_t nd = (f & kE10) ? ReadInt(r, bytes) : 0;
    const int32_t group = (f & kE02) ? ReadInt(r, bytes) : 0;
    run.Read(r, f, true);
    if (!ReadPoints2D(r, n, pts) || !ReadFloats(r, nd, dashes)) break;
    const int flags = ((f & kE01) ? kPolylineClosed : 0) | ((f & kE04) ? kPolylineFromSpline : 0);
    d->AddPolyline2D(n, pts.data(), nd, dashes.data(), run.Width, run.Color, group,
                     layer_name(layer), flags);
  }
  run = TReadRun();
  for (int32_t i = 0; i < counts[2] && r.Ok(); ++i) {
    const uint8_t f = r.U8();
    const bool bytes = f & kEBytes;
    const int32_t layer = ReadInt(r, bytes);
    const int32_t n = ReadInt(r, bytes);
    const int32_t nk = ReadInt(r, bytes);
    const int32_t nd = (f & kE10) ? ReadInt(r, bytes) : 0;
    run.Read(r, f, true);
    if (!ReadPoints2D(r, n, pts) || !ReadFloats(r, nk, knot_values) || !ReadFloats(r, nd, dashes))
      break;
    knots.assign(knot_values.size(), TVector3());
    for (size_t k = 0; k < knot_values.size(); ++k) knots[k].X = knot_values[k];
    d->AddSpline2D(n, pts.data(), nk, knots.data(), nd, dashes.data(), run.Width, run.Color,
                   layer_name(layer));
  }
  run = TReadRun();
  for (int32_t i = 0; i < counts[3] && r.Ok(); ++i) {
    const uint8_t f = r.U8();
    const bool bytes = f & kEBytes;
    const int32_t layer = ReadInt(r, bytes);
    const int32_t nd = (f & kE10) ? ReadInt(r, bytes) : 0;
    const int32_t group = (f & kE02) ? ReadInt(r, bytes) : 0;
    run.Read(r, f, true);
    TVector3 p[4];
    for (TVector3& q : p) q = r.Point2D();
    if (!ReadFloats(r, nd, dashes)) break;
    d->AddArc2D(p[0], p[1], p[2], p[3], nd, dashes.data(), run.Width, run.Color, group,
                layer_name(layer));
  }
  run = TReadRun();
  for (int32_t i = 0; i < counts[4] && r.Ok(); ++i) {
    const uint8_t f = r.U8();
    const bool bytes = f & kEBytes;
    const int32_t layer = ReadInt(r, bytes);
    const int32_t group = (f & kE02) ? ReadInt(r, bytes) : 0;
    run.Read(r, f, false);
    TVector3 c[4];
    for (TVector3& q : c) q = r.Point2D();
    if (!r.Ok()) break;
    d->AddSolid2D(c[0], c[1], c[2], c[3], run.Color, group, layer_name(layer));
  }
  run = TReadRun();
  for (int32_t i = 0; i < counts[5] && r.Ok(); ++i) {
    const uint8_t f = r.U8();
    const bool bytes = f & kEBytes;
    const int32_t layer = ReadInt(r, bytes);
    const int32_t n = ReadInt(r, bytes);
    run.Read(r, f, true);
    if (!ReadPoints2D(r, n, pts)) break;
    if (f & kE01) {
      // A loop header's first four bytes hold its point count; the rest is kept as it is.
      d->AddHatchArea2D(n, pts.data(), run.Width, run.Color, layer_name(layer));
    } else {
      d->AddPolygonArea2D(n, pts.data(), run.Width, run.Color, layer_name(layer));
    }
  }
  run = TReadRun();
  for (int32_t i = 0; i < counts[6] && r.Ok(); ++i) {
    const uint8_t f = r.U8();
    const int32_t layer = ReadInt(r, f & kEBytes);
    run.Read(r, f, false);
    const TVector3 p = r.Point2D();
    if (!r.Ok()) break;
    d->AddPoint2D(p, run.Color, layer_name(layer));
  }
  run = TReadRun();
  float width_factor = 0, rotation = 0, height = 0;
  for (int32_t i = 0; i < counts[7] && r.Ok(); ++i) {
    const uint8_t f = r.U8();
    const bool bytes = f & kEBytes;
    const int32_t layer = ReadInt(r, bytes);
    const int32_t group = (f & kE02) ? ReadInt(r, bytes) : 0;
    run.Read(r, f, false);
    if (f & kE04) width_factor = r.F32();
    if (f & kE40) rotation = r.F32();
    if (f & kE80) height = r.F32();
    const TVector3 p = r.Point2D();
    const int32_t len = ReadInt(r, bytes);
    if (len < 0 || static_cast<uint64_t>(len) > r.Remaining()) {
      r.Fail("The 2D drawing section gives a text longer than it holds.");
      break;
    }
    const uint8_t* chars = r.Take(static_cast<size_t>(len));
    if (!chars) break;
    d->AddText2D(std::string(reinterpret_cast<const char*>(chars), static_cast<size_t>(len)), p,
                 run.Color, group, layer_name(layer), height, width_factor, rotation, 0, 3);
  }
  if (!r.Ok()) return nullptr;
  return d;
}

}  // namespace vx::vxl

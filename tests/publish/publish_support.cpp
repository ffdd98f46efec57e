#include "publish/publish_support.h"

#include "import/loader.h"
#include "model/facet_fields.h"
#include "model/materials.h"
#include "publish/vxl/vxl_reader.h"
#include "publish/writers.h"
#include "support/fixture_seeds.h"
#include "support/mesh_fixtures.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>

namespace vx::test {

void PublishTest::SetUp() {
  services_ = Services();
  ResetProgramState();
  ResetLoadTypeReaders();
  BindNativeSceneReaders();
  SetUiHooks(&hooks);
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir_ = ProcessTempPath(std::string("vx_publish_") + info->test_suite_name() + "_" + info->name())
             .string();
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

void PublishTest::TearDown() {
  KeepFixturesAsSeeds(dir_);
  SetUiHooks(nullptr);
  ResetLoadTypeReaders();
  ResetProgramState();
  Services() = services_;
  std::filesystem::remove_all(dir_);
}

std::string PublishTest::MessagesText() const {
  std::string s;
  for (const auto& m : hooks.Messages) s += m.Text + "\n";
  return s;
}

int PublishTest::Load(const std::string& path) { return LoadSingleFile(path); }

bool WriteSceneToFile(const std::string& path, bool include_2d, bool include_3d) {
  TWriteRequest request;
  request.Writer = TWriterId::SceneFile;
  request.Source = TWriteSource::Scene;
  request.Targets = {path};
  request.Options.Include2D = include_2d;
  request.Options.Include3D = include_3d;
  request.Options.Viewer = CurrentViewerStart();
  TWriteReport report;
  return RunWriter(g.Scene, request, report).Ok();
}

namespace {

void SetShellMaterial(TShell& shell, int material) {
  for (TFacet* f = shell.Facets; f; f = f->Next) f->Material = material;
}

TcView SampleView(const char* name, uint8_t kind, float seed) {
  TcView v;
  v.Name = name;
  v.Kind = kind;
  v.ModelOffset = {seed, seed + 1, seed + 2};
  v.RotationCentre = {seed * 2, 0.5f, -1};
  v.Zoom = 3.25f + seed;
  for (int i = 0; i < 16; ++i) v.Rotation.M[i] = static_cast<float>(i) * 0.125f - seed;
  v.PanX = 0.75f;
  v.PanY = -0.5f;
  v.RotateAboutCentre = 1;
  v.Background[0] = 0.25f;
  v.Background[1] = 0.5f;
  v.Background[2] = 0.75f;
  v.BackgroundTop = 0.4f;
  v.LightPosition[0] = 1;
  v.LightPosition[3] = 2;
  v.BackfaceMode = 3;
  v.ShowBadEdges = 1;
  v.ShowCS0 = 1;
  v.ShowOrientation = 0;
  v.ShowAnnotations = 1;
  v.ShowExplode = kind == kViewKind2D ? 0 : 1;
  v.Transparency = 1;
  v.Smooth = 1;
  v.RenderMode = kind == kViewKind2D ? 2 : 0;
  v.SectionOn = 1;
  v.SectionPosition = 12.5f;
  v.SectionSide = -1;
  v.SideMode = 3;
  v.SectionPlaneIndex = 2;
  v.SectionLine = 1;
  v.SectionClose = 1;
  v.RestoreDisplay = 1;
  v.AniTime = kind == kViewKind2D ? g.Settings.AniTime : 2.0f;
  v.EyeDistance = kind == kViewKind2D ? 0.0f : 45.0f;
  return v;
}

}  // namespace

void BuildSampleScene() {
  AddMaterial(1, 0, 0);
  AddMaterial(0, 128 / 255.0f, 1);
  AddMaterial(20 / 255.0f, 40 / 255.0f, 60 / 255.0f);

  std::vector<TTriangle> tris = Octahedron({0, 0, 0}, 1);
  for (const auto& t : Box({3, 3, 3}, {4, 5, 6})) tris.push_back(t);
  const int a = BuildTestMesh(tris, "alpha");
  TFileSet& fa = g.Scene.Files[a];
  fa.SaveKind = 2;
  fa.SourceKind = 2;
  TShell& body = fa.Shells[1];
  body.Name = "Body";
  SetShellMaterial(body, 1);
  int k = 0;
  for (TFacet* f = body.Facets; f; f = f->Next, ++k) {
    if (k % 2) f->Material = 2;
    if (k == 1) {
      f->NormalKind = kFacetCornerNormals;
      SetCornerNormals(*f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    }
  }
  TShell& lid = fa.Shells[2];
  lid.Name = "Lid";
  lid.Path = "Group-:-Sub-:-";
  lid.Transparent = 1;
  SetShellMaterial(lid, 3);

  const int b = BuildTestMesh(Box({-5, -5, -5}, {-4, -3, -2}), "beta");
  TFileSet& fb = g.Scene.Files[b];
  fb.SaveKind = 3;
  fb.SourceKind = 3;
  fb.Shells[1].Name = "Block";
  fb.Shells[1].Visible = 0;
  SetShellMaterial(fb.Shells[1], 2);
  g.Scene.Data3DLoaded = true;

  auto dim = std::make_unique<TAnnotation>();
  dim->Kind = kAnnotationDistance;
  dim->P1 = {1, 0, 0};
  dim->P2 = {3, 3, 3};
  dim->P3 = {0.5f, 0.25f, 0};
  dim->File1 = 1;
  dim->Shell1 = 1;
  dim->File2 = 1;
  dim->Shell2 = 2;
  dim->OwnsList1 = true;
  dim->PointList1 = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}},
                     {{2, 2, 2}, {3, 2, 2}, {3, 3, 2}, {2, 3, 2}}};
  dim->Dir1 = {0, 0, 1};
  dim->Dir2 = {0, 1, 0};
  dim->LeaderLength = 2.5f;
  dim->DimDir = {-1, 0, 0};
  dim->NormalA = {0, 0, 1};
  dim->NormalB = {0, 1, 0};
  dim->Flags = 1 | 2 | 16;
  dim->TextSize = 18;
  dim->Text = "12.5 mm@@second line";
  g.Scene.Annotations.push_back(std::move(dim));
  auto note = std::make_unique<TAnnotation>();
  note->Kind = kAnnotationNote;
  note->P1 = {-4.5f, -4, -3};
  note->File1 = 2;
  note->Shell1 = 1;
  note->File2 = note->Shell2 = -1;
  note->Dir1 = {1, 0, 0};
  note->LeaderLength = 1;
  note->Text = "Check this";
  g.Scene.Annotations.push_back(std::move(note));
  auto picture = std::make_unique<TAnnotation>();
  picture->Kind = kAnnotationPicture;
  picture->P1 = {10, 20, 0};
  picture->P2 = {64, 32, 0};
  picture->File1 = picture->File2 = -1;
  picture->Shell1 = picture->Shell2 = -1;
  picture->LeaderLength = 100;
  picture->Flags = 1;
  picture->Picture = {0xFF, 0xD8, 0x00, 0x01, 0x02, 0xFF, 0xD9};
  g.Scene.Annotations.push_back(std::move(picture));

  TcView v3 = SampleView("Front detail", kViewKind3D, 1);
  InitViewShellState(v3, 1, 1, true);
  InitViewShellState(v3, 1, 2, false);
  InitViewShellState(v3, 2, 1, true);
  v3.FileStates[1][2].RenderMode = 6;
  v3.FileStates[1][2].HasTransform = 1;
  v3.FileStates[1][2].Transparent = 1;
  v3.FileStates[1][2].Transform.M[12] = 7.5f;
  v3.FileStates[2][1].Flags = 1;
  g.Scene.CustomViews.push_back(v3);
  g.Scene.CustomViews.push_back(SampleView("Plan", kViewKind2D, 4));
  TAnimation anim;
  anim.Name = "Tour";
  anim.ViewIndices = {0, 0};
  anim.Times = {2.5f, 4.0f};
  g.Scene.Animations.push_back(anim);

  g.Scene.Drawing2D = std::make_unique<TGeometry2D>();
  TGeometry2D& d = *g.Scene.Drawing2D;
  d.LineTypeScale = 2.5f;
  d.AddLayer2D("Walls", 1);
  d.AddLayer2D("Hidden", 0);
  const uint32_t red = 255, blue = 255u << 16, grey = 128 | 128 << 8 | 128 << 16;
  const TVector3 pts[4] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}, {0, 5, 0}};
  const float dashes[2] = {1.5f, 0.5f};
  d.AddPolyline2D(4, pts, 2, dashes, 0.35f, red, 7, "Walls", kPolylineClosed | kPolylineFromSpline);
  d.AddPolyline2D(2, pts, 0, nullptr, 0.35f, red, 0, "Hidden", 0);
  const TVector3 knots[8] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                             {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  d.AddSpline2D(4, pts, 8, knots, 0, nullptr, 0.1f, blue, "Walls");
  d.AddArc2D({0, 10, 0}, {4, 6, 0}, {4, 8, 0}, {2, 10, 0}, 2, dashes, 0.2f, grey, 3, "Hidden");
  d.AddSolid2D(pts[0], pts[1], pts[2], pts[3], blue, 2, "Walls");
  const TVector3 loop[4] = {MakeLoopHeader(3), {0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
  d.AddHatchArea2D(4, loop, 0.5f, grey, "Walls");
  d.AddPolygonArea2D(4, pts, 0.5f, red, "Hidden");
  d.AddPoint2D({7, 8, 0}, red, "Walls");
  d.AddText2D("Room 1", {1, 1, 0}, grey, 4, "Walls", 2.5f, 0.8f, 90, 0, 3);
  d.AddText2D("Door", {2, 1, 0}, grey, 0, "Hidden", 2.5f, 0.8f, 0, 0, 3);
  MoveImportColorsToColors2D();
  g.Scene.Data2DLoaded = true;
  g.Scene.ActiveAnnotationIndex = 2;  // a read makes its last annotation the active one
}

namespace {

std::string F(float v) {
  std::ostringstream s;
  s << std::setprecision(9) << v;
  return s.str();
}

std::string P(const TVector3& p) { return "(" + F(p.X) + " " + F(p.Y) + " " + F(p.Z) + ")"; }

std::string ColourOf(int material) {
  const TSceneMaterial& m = g.Scene.Materials[material];
  return std::to_string(vxl::ColorByte(m.Red)) + "," + std::to_string(vxl::ColorByte(m.Green)) +
         "," + std::to_string(vxl::ColorByte(m.Blue));
}

std::string Colour2D(int c) {
  if (c < 1 || c >= static_cast<int>(g.Scene.Colors2D.size())) return "none";
  const TSceneMaterial& m = g.Scene.Colors2D[c];
  return std::to_string(vxl::ColorByte(m.Red)) + "," + std::to_string(vxl::ColorByte(m.Green)) +
         "," + std::to_string(vxl::ColorByte(m.Blue));
}

TVector3 VertexPositionOf(const TFacet& f, int c) {
  return {f.Vertex[c]->X, f.Vertex[c]->Y, f.Vertex[c]->Z};
}

// A facet with its corners rotated so the smallest corner text comes first: the format keeps
// the winding but not which corner is the first.
std::string FacetText(const TFacet& f) {
  std::string corners[3];
  for (int c = 0; c < 3; ++c) {
    corners[c] = P(VertexPositionOf(f, c));
    if (f.NormalKind != kFacetFlat) {
      corners[c] += "n";
      const TVector3& n = CornerNormalOf(f, c);
      for (float x : {n.X, n.Y, n.Z}) corners[c] += std::to_string(vxl::NormalByte(x)) + ",";
    }
  }
  int first = 0;
  for (int c = 1; c < 3; ++c)
    if (corners[c] < corners[first]) first = c;
  std::string s = "kind" + std::to_string(f.NormalKind) + " rgb" + ColourOf(f.Material);
  for (int c = 0; c < 3; ++c) s += " " + corners[(first + c) % 3];
  return s;
}

template <class T>
std::string Floats(const T& values) {
  std::string s;
  for (float v : values) s += F(v) + " ";
  return s;
}

}  // namespace

std::string SceneDump() {
  std::ostringstream o;
  o << "files " << g.Scene.FileCount << "\n";
  for (int fi = 1; fi <= g.Scene.FileCount; ++fi) {
    const TFileSet& f = g.Scene.Files[fi];
    o << "file " << f.Name << " savekind " << int(f.SaveKind) << " shells " << f.ShellCount << "\n";
    for (int s = 1; s <= f.ShellCount; ++s) {
      const TShell& sh = f.Shells[s];
      o << " shell [" << sh.Path << "][" << sh.Name << "] sel " << int(sh.Selected) << " tr "
        << int(sh.Transparent) << " vis " << int(sh.Visible) << " box " << P(sh.BoxMin)
        << P(sh.BoxMax) << " facets " << sh.FacetCount << " vertices " << sh.VertexCount << "\n";
      std::vector<std::string> facets;
      for (const TFacet* fc = sh.Facets; fc; fc = fc->Next) facets.push_back(FacetText(*fc));
      std::sort(facets.begin(), facets.end());
      for (const auto& t : facets) o << "  " << t << "\n";
    }
  }
  for (const auto& a : g.Scene.Annotations) {
    o << "annotation kind " << int(a->Kind) << P(a->P1) << P(a->P2) << P(a->P3) << " refs "
      << a->File1 << "/" << a->Shell1 << " " << a->File2 << "/" << a->Shell2 << " dirs "
      << P(a->Dir1) << P(a->Dir2) << P(a->DimDir) << P(a->NormalA) << P(a->NormalB) << " len "
      << F(a->LeaderLength) << " flags " << int(a->Flags) << " size " << a->TextSize << " text ["
      << a->Text << "] pic " << a->Picture.size() << "\n";
    for (const auto* list : {&a->PointList1, &a->PointList2}) {
      o << "  outline";
      for (const auto& run : *list) {
        o << " [";
        for (const TVector3& p : run) o << P(p);
        o << "]";
      }
      o << "\n";
    }
    o << "  owns " << a->OwnsList1 << a->OwnsList2 << "\n";
  }
  o << "active " << g.Scene.ActiveAnnotationIndex << "\n";
  for (const TcView& v : g.Scene.CustomViews) {
    o << "view [" << v.Name << "] kind " << int(v.Kind) << P(v.ModelOffset) << P(v.RotationCentre)
      << " zoom " << F(v.Zoom) << " rot " << Floats(v.Rotation.M) << " pan " << F(v.PanX) << " "
      << F(v.PanY) << " rc " << int(v.RotateAboutCentre) << " bg " << Floats(v.Background)
      << F(v.BackgroundTop) << " light " << Floats(v.LightPosition) << " bf " << int(v.BackfaceMode)
      << " toggles " << int(v.ShowBadEdges) << int(v.ShowCS0) << int(v.ShowOrientation)
      << int(v.ShowAnnotations) << int(v.ShowExplode) << int(v.Transparency) << int(v.Smooth)
      << " mode " << int(v.RenderMode) << " section " << int(v.SectionOn) << " "
      << F(v.SectionPosition) << " " << F(v.SectionSide) << " " << int(v.SideMode)
      << int(v.SectionPlaneIndex) << int(v.SectionLine) << int(v.SectionClose) << " restore "
      << int(v.RestoreDisplay) << " ani " << F(v.AniTime) << " eye " << F(v.EyeDistance) << "\n";
    for (size_t fi = 1; fi < v.FileStates.size(); ++fi) {
      for (size_t s = 1; s < v.FileStates[fi].size(); ++s) {
        const TShellViewState& st = v.FileStates[fi][s];
        o << "  state " << fi << "/" << s << " vis " << int(st.Visible) << " mode " << st.RenderMode
          << " tf " << int(st.HasTransform) << " tr " << int(st.Transparent) << " m "
          << Floats(st.Transform.M) << " flags " << st.Flags << "\n";
      }
    }
  }
  for (const TAnimation& a : g.Scene.Animations) {
    o << "animation [" << a.Name << "]";
    for (size_t k = 0; k < a.ViewIndices.size(); ++k)
      o << " " << a.ViewIndices[k] << ":" << F(a.Times[k]);
    o << "\n";
  }
  if (const TGeometry2D* d = g.Scene.Drawing2D.get()) {
    o << "drawing scale " << F(d->LineTypeScale) << "\n";
    for (const TLayer2D& l : d->Layers) o << " layer [" << l.Name << "] " << int(l.Visible) << "\n";
    for (size_t i = 0; i < d->Polylines.size(); ++i) {
      const TPolyline2D& p = d->Polylines[i];
      o << " polyline layer " << p.Layer << " rgb " << Colour2D(p.Color) << " w " << F(p.Width)
        << " group " << p.GroupId << " flags " << p.Flags << " pts";
      for (const TVector3& q : d->PolylinePoints[i]) o << P(q);
      o << " dashes " << Floats(d->PolylineDashes[i]) << "\n";
    }
    for (size_t i = 0; i < d->Splines.size(); ++i) {
      const TSpline2D& s = d->Splines[i];
      o << " spline layer " << s.Layer << " rgb " << Colour2D(s.Color) << " w " << F(s.Width)
        << " pts";
      for (const TVector3& q : d->SplineControlPoints[i]) o << P(q);
      o << " knots " << Floats(d->SplineKnots[i]) << " dashes " << Floats(d->SplineDashes[i])
        << "\n";
    }
    for (size_t i = 0; i < d->Arcs.size(); ++i) {
      const TArc2D& a = d->Arcs[i];
      o << " arc layer " << a.Layer << " rgb " << Colour2D(a.Color) << " w " << F(a.Width)
        << " group " << a.GroupId << P(a.P1) << P(a.P2) << P(a.P3) << P(a.P4) << " dashes "
        << Floats(d->ArcDashes[i]) << "\n";
    }
    for (const TSolid2D& s : d->Solids) {
      o << " solid layer " << s.Layer << " rgb " << Colour2D(s.Color) << " group " << s.GroupId;
      for (const TVector3& c : s.Corners) o << P(c);
      o << "\n";
    }
    for (size_t i = 0; i < d->Areas.size(); ++i) {
      const TArea2D& a = d->Areas[i];
      o << " area layer " << a.Layer << " rgb " << Colour2D(a.Color) << " w " << F(a.Width)
        << " loops " << int(a.HasLoops) << " pts";
      for (const TVector3& q : a.HasLoops ? d->AreaLoops[i] : d->AreaOutlines[i]) o << P(q);
      o << "\n";
    }
    for (const TPoint2DEntity& p : d->Points)
      o << " point layer " << p.Layer << " rgb " << Colour2D(p.Color) << P(p.Position) << "\n";
    for (size_t i = 0; i < d->Texts.size(); ++i) {
      const TText2D& t = d->Texts[i];
      o << " text [" << d->TextStrings[i] << "] layer " << t.Layer << " rgb " << Colour2D(t.Color)
        << " group " << t.GroupId << " h " << F(t.Height) << " wf " << F(t.WidthFactor) << " rot "
        << F(t.Rotation) << " align " << int(t.HAlign) << int(t.VAlign) << P(t.InsertionPoint)
        << "\n";
    }
  }
  return o.str();
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  KeepSeed(std::filesystem::path(path).filename().string(),
           std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

std::vector<uint8_t> MakeBlock(
    uint8_t version, const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& sections) {
  vxl::TByteWriter w;
  w.Raw("VXL", 3);
  w.U8(version);
  if (version >= 8) {
    w.Raw("Start2", 6);
    w.U8(5);
    w.U8(0);
  } else {
    w.U8(0);
  }
  w.U8(static_cast<uint8_t>(sections.size()));
  const size_t dir = w.Size();
  w.Zeros(sections.size() * 9);
  for (size_t i = 0; i < sections.size(); ++i) {
    const std::vector<uint8_t> stored =
        version >= 8 ? vxl::CompressSection(sections[i].second) : sections[i].second;
    const size_t at = w.Size();
    w.Raw(stored.data(), stored.size());
    w.Bytes()[dir + 9 * i] = sections[i].first;
    w.PatchI32(dir + 9 * i + 1, static_cast<int32_t>(at));
    w.PatchI32(dir + 9 * i + 5, static_cast<int32_t>(stored.size()));
  }
  return w.Bytes();
}

std::vector<std::pair<uint8_t, std::vector<uint8_t>>> InflatedSections(
    const std::vector<uint8_t>& block) {
  std::vector<std::pair<uint8_t, std::vector<uint8_t>>> out;
  vxl::TByteReader r(block, "block");
  r.Skip(12);
  const int n = r.U8();
  for (int i = 0; i < n; ++i) {
    const uint8_t tag = r.U8();
    const int32_t offset = r.I32();
    const int32_t size = r.I32();
    if (offset == 0) continue;
    vxl::TSectionBytes raw;
    std::string error;
    const std::span<const uint8_t> packed(block.data() + offset, static_cast<size_t>(size));
    EXPECT_TRUE(vxl::InflateSection(packed, 1 << 28, raw, error)) << error;
    out.emplace_back(tag, std::vector<uint8_t>(raw.begin(), raw.end()));
  }
  return out;
}

}  // namespace vx::test

#include "draw2d/cad_import.h"

#include "draw2d/dxf_reader_2d.h"
#include "draw2d/hpgl_reader.h"
#include "import/common/read_report.h"
#include "model/byte_source.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/services.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace vx {

const uint8_t HpglLayerColors[11][3] = {
    {0, 255, 255}, {0, 0, 0},     {255, 255, 0},   {0, 255, 0},   {0, 0, 255},  {255, 0, 0},
    {255, 0, 255}, {255, 128, 0}, {128, 128, 255}, {0, 128, 128}, {0, 192, 139}};

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string LowerExtension(const std::string& file_name) {
  const size_t slash = file_name.find_last_of('/');
  const size_t dot = file_name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string e = file_name.substr(dot);
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return e;
}

// The record's colour: its low 24 bits, white taken as black.
uint32_t RecordColour(const TCadRecord& r) {
  const uint32_t c = r.Colour & 0xFFFFFF;
  return c == 0xFFFFFF ? 0 : c;
}

bool HasWidth(uint16_t kind) {
  return kind == kCadLine || kind == kCadCircle || kind == kCadArc || kind == kCadPolyline ||
         kind == kCadLwPolyline || kind == kCadSpline || kind == kCadEllipse || kind == kCadHatch;
}

bool Ignored(uint16_t kind) { return kind == 13 || kind == 14 || kind == kCadImage; }

std::string ThicknessName(const TCadRecord& r, double ltscale) {
  const double value = HasWidth(r.Kind) ? r.Thickness * ltscale : 0.0;
  char buf[128];
  std::snprintf(buf, sizeof buf, " %.51f", value);
  return std::string("Thickness") + buf;
}

std::string ColourName(const TCadRecord& r) {
  const uint32_t c = RecordColour(r);
  char buf[64];
  std::snprintf(buf, sizeof buf, " %u_%u_%u", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
  return std::string("Color") + buf;
}

bool IsBlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7F; }

// The text as stored: U+00A4 as U+00D8, trimmed of blanks and control characters.
std::string TextOf(const std::string& raw) {
  std::string s;
  s.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (static_cast<unsigned char>(raw[i]) == 0xC2 && i + 1 < raw.size() &&
        static_cast<unsigned char>(raw[i + 1]) == 0xA4) {
      s += "\xC3\x98";
      ++i;
    } else {
      s += raw[i];
    }
  }
  size_t a = 0, b = s.size();
  while (a < b && IsBlankOrControl(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && IsBlankOrControl(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

bool SamePoint(const TVector3& a, const TVector3& b) {
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z;
}

const float* DashData(const TCadRecord& r) { return r.Dashes.empty() ? nullptr : r.Dashes.data(); }
int DashCount(const TCadRecord& r) { return static_cast<int>(r.Dashes.size()); }

void Convert(TGeometry2D& d, const TCadRecord& r, const std::string& layer, uint32_t colour,
             double ltscale) {
  const float width = static_cast<float>(r.Thickness * ltscale);
  const int group = r.GroupId;
  switch (r.Kind) {
    case kCadLine:
      if (SamePoint(r.P[0], r.P[1])) {
        d.AddPoint2D(r.P[0], colour, layer);
      } else {
        const TVector3 pts[2] = {r.P[0], r.P[1]};
        d.AddPolyline2D(2, pts, DashCount(r), DashData(r), width, colour, group, layer, 0);
      }
      break;
    case kCadSolid:
      d.AddSolid2D(r.P[0], r.P[1], r.P[3], r.P[2], colour, group, layer);
      break;
    case kCadCircle:
    case kCadArc:
    case kCadEllipse:
      d.AddArc2D(r.P[0], r.P[1], r.P[2], r.P[3], DashCount(r), DashData(r), width, colour, group,
                 layer);
      break;
    case kCadPolyline:
    case kCadLwPolyline:
      if (r.Points.size() > 1)
        d.AddPolyline2D(static_cast<int>(r.Points.size()), r.Points.data(), DashCount(r),
                        DashData(r), width, colour, group, layer, r.Flags & ~0x80);
      break;
    case kCadSpline:
      if (r.FitPoints.size() > r.Points.size()) {
        d.AddPolyline2D(static_cast<int>(r.FitPoints.size()), r.FitPoints.data(), DashCount(r),
                        DashData(r), width, colour, group, layer, (r.Flags & 0xFF) | 0x80);
      } else if (!r.Points.empty()) {
        std::vector<TVector3> knots(r.Knots.size());
        for (size_t k = 0; k < r.Knots.size(); ++k) knots[k].X = r.Knots[k];
        d.AddSpline2D(static_cast<int>(r.Points.size()), r.Points.data(),
                      static_cast<int>(knots.size()), knots.empty() ? nullptr : knots.data(),
                      DashCount(r), DashData(r), width, colour, layer);
      }
      break;
    case kCadText:
    case kCadMText:
    case kCadAttrib:
    case kCadShape: {
      const std::string text = TextOf(r.Text);
      if (text.empty()) break;
      const TVector3& anchor = (r.HAlign == 1 || r.HAlign == 2 || r.HAlign == 4) ? r.P[1] : r.P[0];
      const double rot = r.Rotation * kPi / 180;
      const double h = r.Height;
      const TVector3 at{static_cast<float>(anchor.X - 1.27 * h * std::sin(rot)),
                        static_cast<float>(anchor.Y + 1.27 * h * std::cos(rot)), 0};
      d.AddText2D(text, at, colour, group, layer, r.Height, r.WidthFactor, r.Rotation, r.HAlign,
                  r.VAlign);
      break;
    }
    case kCadPoint:
      d.AddPoint2D(r.P[0], colour, layer);
      break;
    case kCadFace:
      for (int e = 0; e < 4; ++e) {
        if (r.Flags & (1 << e)) continue;
        const TVector3& a = r.P[e];
        const TVector3& b = r.P[(e + 1) % 4];
        if (SamePoint(a, b)) {
          d.AddPoint2D(a, colour, layer);
        } else {
          const TVector3 pts[2] = {a, b};
          d.AddPolyline2D(2, pts, 0, nullptr, 0, colour, group, layer, 0);
        }
      }
      break;
    case kCadHatch:
      if (r.Flags & kCadHatchLoops)
        d.AddHatchArea2D(static_cast<int>(r.Points.size()), r.Points.data(), width, colour, layer);
      else
        d.AddPolygonArea2D(static_cast<int>(r.Points.size()), r.Points.data(), width, colour,
                           layer);
      break;
    default:
      break;
  }
}

// Removes the drawing loaded now, the way the program's 2D side does it when bound.
void DiscardLoadedDrawing() {
  if (Services().DiscardDrawing2D)
    Services().DiscardDrawing2D();
  else
    FreeDrawing2D();
  g.Scene.Data2DLoaded = false;
}

}  // namespace

bool IsHpglFileName(const std::string& file_name) {
  static const std::set<std::string> kExt = {".plt", ".hgl", ".hg", ".hpgl",
                                             ".hpg", ".plo", ".hp2"};
  return kExt.count(LowerExtension(file_name)) > 0;
}

bool ReadCadFile(const std::string& file_name, TCadDocument& doc, std::string& error) {
  const std::string ext = LowerExtension(file_name);
  if (ext == ".dwg") {
    error = "DWG drawings cannot be read by this build of Vexlora: " + file_name +
            "\r\nSave the drawing as DXF and load that file.";
    return false;
  }
  const std::string problem = FileReadProblem(file_name);
  if (!problem.empty()) {
    error = problem;
    return false;
  }
  std::vector<uint8_t> data;
  if (!ReadWholeFile(file_name, data)) {
    error = "Error while loading File: " + file_name;
    return false;
  }
  std::string why;
  bool ok = false;
  if (IsHpglFileName(file_name)) {
    ok = ReadHpgl(data.data(), data.size(), doc, why);
  } else {
    TDxfReadOptions options;
    options.ArcResolution = g.Settings.Setting2D_Resolution;
    ok = ReadDxf2D(data.data(), data.size(), doc, why, options);
  }
  if (!ok) error = "Error while loading File: " + file_name + "\r\n" + why;
  return ok;
}

std::unique_ptr<TGeometry2D> BuildDrawing2D(const TCadDocument& doc, bool hpgl, int page) {
  if (doc.Pages.empty()) return nullptr;
  page = std::clamp(page, 0, static_cast<int>(doc.Pages.size()) - 1);
  const std::vector<TCadRecord>& records = doc.Pages[static_cast<size_t>(page)].Records;
  // A scale the file does not give counts as 1.
  const double ltscale = doc.HasLineTypeScale ? doc.LineTypeScale : 1.0;
  auto d = std::make_unique<TGeometry2D>();
  d->LineTypeScale = static_cast<float>(ltscale);

  // Counting pass: layers that hold entities, and whether one colour is used throughout.
  std::vector<int> counts(doc.Layers.size(), 0);
  std::map<std::string, size_t> first_of;
  for (size_t i = 0; i < doc.Layers.size(); ++i)
    first_of.emplace(doc.Layers[i].Name.substr(0, 100), i);
  bool seen = false, single_colour = true;
  int64_t first_colour = -1;
  for (const TCadRecord& r : records) {
    seen = true;
    auto it = first_of.find(r.Layer);
    if (it != first_of.end()) ++counts[it->second];
    const uint32_t c = RecordColour(r);
    if (first_colour < 0) first_colour = c;
    if (c != static_cast<uint32_t>(first_colour)) single_colour = false;
  }
  if (!seen) return nullptr;
  for (size_t i = 0; i < doc.Layers.size(); ++i)
    if (counts[i] > 0)
      d->AddLayer2D(doc.Layers[i].Name.substr(0, 100),
                    (doc.Layers[i].Flags & kCadLayerOff) ? 0 : 1);
  if (d->GetLayerCount2D() == 0) d->AddLayer2D("Default", 1);

  if (hpgl) {
    d->DeleteLayer2D(-1);
    // Sorted case-insensitively, without duplicates.
    auto less = [](const std::string& a, const std::string& b) {
      return std::lexicographical_compare(
          a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            const auto lx = static_cast<unsigned char>(x >= 'A' && x <= 'Z' ? x + 32 : x);
            const auto ly = static_cast<unsigned char>(y >= 'A' && y <= 'Z' ? y + 32 : y);
            return lx < ly;
          });
    };
    std::set<std::string, decltype(less)> names(less);
    for (const TCadRecord& r : records) {
      if (single_colour) {
        if (!Ignored(r.Kind)) names.insert(ThicknessName(r, ltscale));
      } else {
        names.insert(ColourName(r));
      }
    }
    for (const std::string& n : names) d->AddLayer2D(n, 1);
  }

  // Conversion pass.
  g.Load.ImportColors.clear();
  InitColorHash();
  std::map<std::string, int> hpgl_layer_index;
  if (hpgl)
    for (int i = 0; i < d->GetLayerCount2D(); ++i) hpgl_layer_index.emplace(d->Layers[i].Name, i);
  for (const TCadRecord& r : records) {
    std::string layer = r.Layer;
    uint32_t colour = RecordColour(r);
    if (hpgl) {
      if (single_colour) {
        if (!Ignored(r.Kind)) {
          layer = ThicknessName(r, ltscale);
          auto it = hpgl_layer_index.find(layer);
          if (it != hpgl_layer_index.end()) {
            const uint8_t* c = HpglLayerColors[it->second % 11];
            colour = c[0] | (c[1] << 8) | (c[2] << 16);
          }
        }
      } else {
        layer = ColourName(r);
      }
    }
    Convert(*d, r, layer, colour, ltscale);
  }
  FreeColorHash();
  return d;
}

bool Import2DDrawing(const std::string& file_name) {
  const bool hpgl = IsHpglFileName(file_name);
  TCadDocument doc;
  std::string error;
  if (!ReadCadFile(file_name, doc, error)) {
    ReportLoadError(error);
    return false;
  }
  int page = 0;
  if (hpgl && doc.Pages.size() > 1) {
    std::vector<std::string> names;
    for (const TCadPage& p : doc.Pages) names.push_back(p.Name.substr(0, 99));
    page = std::clamp(Ui().ChoosePageDialog(names), 0, static_cast<int>(doc.Pages.size()) - 1);
  }
  std::unique_ptr<TGeometry2D> drawing = BuildDrawing2D(doc, hpgl, page);
  if (!drawing) {
    g.Load.ImportColors.clear();
    ReportLoadError("No 2D entities found in File: " + file_name);
    return false;
  }
  // The new drawing takes the place of the loaded one.
  DiscardLoadedDrawing();
  g.Scene.Drawing2D = std::move(drawing);
  MoveImportColorsToColors2D();
  g.Scene.Data2DLoaded = true;
  g.Scene.Drawing2D->EvaluateSplines2D(g.Settings.Setting2D_Resolution);
  if (hpgl)
    g.Scene.Drawing2D->ScaleGeometry2D(false, g.Settings.Units == 1 ? 0.025f : 1.0f / 1016.0f);
  return true;
}

void InitDrawing2DImportServices() {
  TSceneServices& sv = Services();
  sv.Import2DCADFile = [](const std::string& file) { return Import2DDrawing(file); };
  if (!sv.Drawing2DExists) sv.Drawing2DExists = [] { return g.Scene.Drawing2D != nullptr; };
  if (!sv.DiscardDrawing2D) sv.DiscardDrawing2D = [] { FreeDrawing2D(); };
}

}  // namespace vx

#include "tools/section_dxf.h"

#include "display/camera.h"
#include "display/visibility.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/scene_free.h"
#include "tools/section_cut.h"
#include "tools/section_tool.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vx {

namespace {

constexpr size_t kLayerNameLength = 31;

class TDxfText {
 public:
  void Pair(const char* code, const std::string& value) {
    text_ += code;
    text_ += "\r\n";
    text_ += value;
    text_ += "\r\n";
  }
  void Number(const char* code, double v) { Pair(code, FormatDxfNumber(v)); }
  void Point(const TVector3& p) {
    Number("10", p.X);
    Number("20", p.Y);
    Number("30", p.Z);
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// The code points of a UTF-8 text; a byte that starts no valid sequence is one of its own.
std::vector<uint32_t> CodePoints(const std::string& s) {
  std::vector<uint32_t> out;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
    if (c >= 0xF8) extra = 0;
    uint32_t cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
    bool valid = i + extra < s.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const unsigned char n = static_cast<unsigned char>(s[i + k]);
      if ((n & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (n & 0x3F);
    }
    if (extra == 0 || !valid) {
      out.push_back(c);
      ++i;
    } else {
      out.push_back(cp);
      i += static_cast<size_t>(extra) + 1;
    }
  }
  return out;
}

// Shells taking part: shown, with a chain that holds a contour.
template <class Fn>
void ForExportedShells(Fn&& fn) {
  ForEachFileShell([&fn](int f, int s, TShell& shell) {
    if (!IsShellShown(f, s)) return;
    if (!shell.SectionContours || shell.SectionContours->Value <= 0) return;
    fn(f, s, shell);
  });
}

std::string LayerOf(int f, int s, const TShell& shell) {
  return DxfLayerName(g.Scene.FileCount, f, s, shell.Name);
}

TSectionCut CurrentCut() {
  TSectionCut cut;
  std::copy(g.Display.SectionPlane, g.Display.SectionPlane + 4, cut.Plane);
  cut.ShellTransforms = ShellTransformsShown(g.UiState);
  return cut;
}

std::string LowerExtension(const std::string& name) {
  std::string ext = std::filesystem::path(name).extension().string();
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// The save dialog until a name is accepted: ".dxf" added when the name has another extension,
// an existing file only after the overwrite question. Empty when cancelled.
std::string ChooseDxfFileName() {
  TSaveDialogRequest request;
  request.Title = "Export DXF File";
  request.Filters = {{"DXF-File *.dxf", "*.dxf"}};
  request.FilterIndex = 1;
  if (g.Scene.FileCount == 1) {
    request.InitialDir = FileAt(1).Folder;
    request.FileName = "Section_" + FileAt(1).Name;
  } else {
    request.FileName = "Section";
  }
  for (;;) {
    std::string name;
    int filter = 1;
    if (!Ui().SaveFileDialog(request, name, filter) || name.empty()) return std::string();
    if (LowerExtension(name) != ".dxf") name += ".dxf";
    std::error_code ec;
    if (std::filesystem::exists(name, ec) &&
        CenteredMessageDlg("File " + name + " exists! Do you want to overwrite it?",
                           TMsgDlgType::Confirmation, mbYes | mbNo) != mrYes) {
      request.FileName = name;
      continue;
    }
    return name;
  }
}

}  // namespace

std::string FormatDxfNumber(double value) {
  if (value == 0 || !std::isfinite(value)) return "0";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 5);
  const std::string s(buf, r.ptr);
  const bool negative = s[0] == '-';
  const size_t m = negative ? 1 : 0;
  std::string digits = s.substr(m, 1) + s.substr(m + 2, 5);
  const size_t e_pos = s.find('e');
  const int exponent = std::atoi(s.c_str() + e_pos + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  if (exponent >= -4 && exponent <= 5) {
    if (exponent >= 0) {
      const size_t whole = static_cast<size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits + std::string(whole - digits.size(), '0');
      } else {
        out += digits.substr(0, whole) + "." + digits.substr(whole);
      }
    } else {
      out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    return out;
  }
  out += digits.substr(0, 1);
  if (digits.size() > 1) out += "." + digits.substr(1);
  out += "E";
  if (exponent < 0) out += "-";
  const std::string e = std::to_string(std::abs(exponent));
  out += e.size() < 2 ? "0" + e : e;
  return out;
}

std::string DxfLayerName(int file_count, int file, int shell, const std::string& name) {
  std::string head;
  if (file_count > 1) head = std::to_string(file) + "_";
  head += std::to_string(shell) + "_";
  std::vector<uint32_t> chars = CodePoints(head + name);
  if (chars.size() > kLayerNameLength) chars.resize(kLayerNameLength);
  std::string out;
  for (uint32_t c : chars) {
    if (c == 0xE4) {
      out += 'a';
    } else if (c == 0xF6) {
      out += 'o';
    } else if (c == 0xFC) {
      out += 'u';
    } else if (c == 0xDF) {
      out += 's';
    } else if (c < 128 && std::isalnum(static_cast<int>(c))) {
      out += static_cast<char>(c);
    } else {
      out += '_';
    }
  }
  return out;
}

TMatrix4 SectionExportMatrix(int axis_index, float d) {
  TMatrix4 m;
  if (axis_index == 1) {
    // (x, y, z) -> (z, x, y + D): 90 degrees about x, then 90 about z.
    m = TMatrix4{{0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}};
  } else if (axis_index == 2) {
    // (x, y, z) -> (y, z, x + D): 270 degrees about y, then 270 about z.
    m = TMatrix4{{0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1}};
  }
  m[14] = d;
  return m;
}

bool WriteSectionDXF(const std::string& file_name, bool transform_to_xy, const TMatrix4& matrix) {
  const TSceneExtent extent = CalcSceneExtent(0, 0, true);
  if (file_name.empty() || NothingVisible()) return true;
  TVector3 lo = extent.ShownMin, hi = extent.ShownMax;
  if (transform_to_xy) {
    VectorTransform(lo, matrix, lo);
    VectorTransform(hi, matrix, hi);
    lo.Z = hi.Z = 0;
  }
  const bool transforms = ShellTransformsShown(g.UiState);
  TDxfText t;
  t.Pair("0", "SECTION");
  t.Pair("2", "HEADER");
  t.Pair("9", "$ACADVER");
  t.Pair("1", "AC1009");
  t.Pair("9", "$INSBASE");
  t.Point(TVector3{});
  t.Pair("9", "$EXTMIN");
  t.Point(lo);
  t.Pair("9", "$EXTMAX");
  t.Point(hi);
  t.Pair("0", "ENDSEC");

  t.Pair("0", "SECTION");
  t.Pair("2", "TABLES");
  t.Pair("0", "TABLE");
  t.Pair("2", "LTYPE");
  t.Pair("70", "1");
  t.Pair("0", "LTYPE");
  t.Pair("2", "CONTINUOUS");
  t.Pair("70", "64");
  t.Pair("3", "Solid line");
  t.Pair("72", "65");
  t.Pair("73", "0");
  t.Pair("40", "0.00");
  t.Pair("0", "ENDTAB");
  t.Pair("0", "TABLE");
  t.Pair("2", "LAYER");
  int layers = 0;
  ForExportedShells([&layers](int, int, TShell&) { ++layers; });
  t.Pair("70", std::to_string(layers));
  int k = 0;
  ForExportedShells([&](int f, int s, TShell& shell) {
    ++k;
    t.Pair("0", "LAYER");
    t.Pair("2", LayerOf(f, s, shell));
    t.Pair("70", "64");
    t.Pair("62", std::to_string((k - 1) % 16 + 1));
    t.Pair("6", "CONTINUOUS");
  });
  t.Pair("0", "ENDTAB");
  t.Pair("0", "TABLE");
  t.Pair("2", "STYLE");
  t.Pair("70", "0");
  t.Pair("0", "ENDTAB");
  t.Pair("0", "ENDSEC");

  t.Pair("0", "SECTION");
  t.Pair("2", "BLOCKS");
  t.Pair("0", "ENDSEC");

  t.Pair("0", "SECTION");
  t.Pair("2", "ENTITIES");
  ForExportedShells([&](int f, int s, TShell& shell) {
    const std::string layer = LayerOf(f, s, shell);
    const bool own = transforms && shell.HasTransform;
    ForEachSectionContour(shell.SectionContours,
                          [&](const std::vector<TVector3>& points, bool closed) {
                            t.Pair("0", "POLYLINE");
                            t.Pair("8", layer);
                            t.Pair("66", "1");
                            for (const char* code : {"10", "20", "30", "40", "41"})
                              t.Pair(code, "0.00");
                            if (closed) t.Pair("70", "1");
                            for (TVector3 p : points) {
                              if (own) VectorTransform(p, shell.Transform, p);
                              VectorTransform(p, matrix, p);
                              t.Pair("0", "VERTEX");
                              t.Pair("8", layer);
                              t.Point(p);
                            }
                            t.Pair("0", "SEQEND");
                            t.Pair("8", layer);
                          });
  });
  t.Pair("0", "ENDSEC");
  t.Pair("0", "EOF");

  std::ofstream out(file_name, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(t.Text().data(), static_cast<std::streamsize>(t.Text().size()));
  out.close();
  return static_cast<bool>(out);
}

void ExportSectionDXF() {
  TOptionsDialogView view;
  view.Caption = "Export DXF File - Options";
  view.Shown[0] = true;
  view.Checked[0] = true;
  view.Captions[0] = "Transform to X-Y Plane";
  if (Ui().OptionsDialog(view) != mrOk) return;
  const bool transform_to_xy = view.Checked[0];
  const TSectionPanelState& panel = g.UiState.Section;
  const bool rebuilt = !(panel.Fill && panel.Line);
  if (rebuilt) {
    FreeShellSectionData(0, 0);
    BuildSectionContours(0, 0, CurrentCut());
  }
  const TMatrix4 matrix = transform_to_xy
                              ? SectionExportMatrix(panel.PlaneIndex, g.Display.SectionPlane[3])
                              : TMatrix4();
  const std::string name = ChooseDxfFileName();
  if (!WriteSectionDXF(name, transform_to_xy, matrix))
    CenteredMessageDlg("Cannot Create DXF File!", TMsgDlgType::Error, mbOK);
  if (rebuilt) {
    g.Tools.SectionSuspended = false;
    UpdateSection(0, 0);
  }
}

}  // namespace vx

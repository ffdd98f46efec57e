#include "import/obj/mtl_reader.h"

#include "import/common/line_reader.h"
#include "import/common/read_report.h"
#include "import/common/text_input.h"
#include "model/byte_source.h"
#include "model/text_utils.h"

#include <filesystem>
#include <system_error>

namespace vx {

namespace {

// The caption of the box that names a library it cannot find.
constexpr char kMaterialCaption[] = "Load Model Material";

// Windows-written files name libraries with either separator and often in another case than the
// file on disk: an exact match wins, else the one entry of the folder that differs only in case.
std::filesystem::path FindCaseInsensitive(const std::filesystem::path& dir,
                                          const std::filesystem::path& rel) {
  std::filesystem::path full = dir / rel;
  std::error_code ec;
  if (std::filesystem::exists(full, ec)) return full;
  const std::filesystem::path parent = full.parent_path();
  const std::string want = UpperCase(full.filename().string());
  for (std::filesystem::directory_iterator it(parent.empty() ? "." : parent, ec), end;
       !ec && it != end; it.increment(ec)) {
    if (UpperCase(it->path().filename().string()) == want) return it->path();
  }
  return full;
}

// A number that cannot be read ends the OBJ read with its error.
bool Fail(const std::string& value, const std::string& line) {
  ReportLoadError(NumberErrorText(value, line));
  return false;
}

// "K? r [g b]": a single value is a grey; a spectral or CIE XYZ colour is left alone.
bool ParseKColour(const std::string& line, TVector3& out) {
  const std::string text = Trim(line.substr(2));
  if (text.compare(0, 8, "SPECTRAL") == 0 || text.compare(0, 3, "XYZ") == 0) return true;
  const size_t b1 = text.find(' ');
  const size_t b2 = b1 == std::string::npos ? b1 : text.find(' ', b1 + 1);
  const std::string rs = text.substr(0, b1);
  if (!ParseFloat(rs, out.X)) return Fail(rs, line);
  if (b1 == std::string::npos) {
    out.Y = out.Z = out.X;
    return true;
  }
  const std::string gs = text.substr(b1 + 1, b2 == std::string::npos ? b2 : b2 - b1 - 1);
  const std::string bs = b2 == std::string::npos ? "" : text.substr(b2 + 1);
  if (!ParseFloat(gs, out.Y)) return Fail(gs, line);
  if (!ParseFloat(bs, out.Z)) return Fail(bs, line);
  return true;
}

void ReportMissing(const std::string& text) {
  ReportReadNote(text, TMsgDlgType::Information, kMaterialCaption);
}

bool ReadMaterialLibrary(const std::string& path, const std::string& shown,
                         std::vector<TObjMaterial>& materials) {
  TFileSource file;
  if (!file.Open(path)) {
    ReportMissing("Cannot find the Material File : " + shown);
    return true;
  }
  TTextSource text(file);
  if (text.IsUtf16()) {
    ReportReadNote(std::string(kUtf16Message) + "\r\n" + shown);
    return true;
  }
  TObjMaterial* current = nullptr;
  for (;;) {
    std::string line;
    ReadTextFileLine(text, line);
    if (line.empty()) {
      if (text.Ended()) break;
      continue;
    }
    if (line[0] == '#') continue;
    line = UpperCase(line);
    if (line.compare(0, 6, "NEWMTL") == 0) {
      materials.emplace_back();
      current = &materials.back();
      current->Name = line.size() > 6 ? Trim(line.substr(6)) : std::string();
      continue;
    }
    if (!current) continue;
    if (line[0] == 'N' && line.size() > 1 && line[1] == 'S') {
      const std::string v = Trim(line.substr(2));
      if (!ParseFloat(v, current->Shininess)) return Fail(v, line);
    } else if (line[0] == 'K' && line.size() > 1) {
      TVector3* target = line[1] == 'A'   ? &current->Ambient
                         : line[1] == 'D' ? &current->Diffuse
                         : line[1] == 'S' ? &current->Specular
                                          : nullptr;
      if (target && !ParseKColour(line, *target)) return false;
    } else if (line[0] == 'M') {
      current->Diffuse = {0.8f, 0.8f, 0.8f};
    }
  }
  return true;
}

}  // namespace

bool LoadMaterialLibrary(const std::string& original_line, const std::string& folder,
                         std::vector<TObjMaterial>& materials) {
  const size_t blank = original_line.find(' ');
  std::string name =
      blank == std::string::npos ? std::string() : Trim(original_line.substr(blank + 1));
  while (name.size() >= 2 && (name[0] == '.' || name[0] == '\\' || name[0] == '/'))
    name.erase(0, 1);
  for (char& c : name)
    if (c == '\\') c = '/';
  const std::filesystem::path rel = std::filesystem::path(name).lexically_normal();
  const std::string shown = folder + name;
  // The library must be a file in or below the OBJ file's folder.
  const auto first = rel.begin();
  if (name.empty() || rel.is_absolute() || rel.has_root_name() ||
      (first != rel.end() && *first == "..")) {
    ReportMissing("Cannot find the Material File : " + shown +
                  "\r\nThe name leads outside the folder of the OBJ File.");
    return true;
  }
  const std::filesystem::path dir =
      folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
  const std::filesystem::path full = FindCaseInsensitive(dir, rel);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(full, ec)) {
    ReportMissing("Cannot find the Material File : " + shown);
    return true;
  }
  return ReadMaterialLibrary(full.string(), shown, materials);
}

}  // namespace vx

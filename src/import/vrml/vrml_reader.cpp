#include "import/vrml/vrml_reader.h"

#include "import/common/intake.h"
#include "import/common/read_run.h"
#include "import/vrml/vrml_facets.h"
#include "import/vrml/vrml_tree.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/materials.h"
#include "model/text_utils.h"

#include <cctype>
#include <string>
#include <vector>

namespace vx {

namespace {

bool EndsWithUnderscoreA(const std::string& name) {
  return name.size() > 2 && LowerAscii(name.substr(name.size() - 2)) == "_a";
}

bool IsInteger(const std::string& s) {
  size_t i = s.size() > 0 && (s[0] == '-' || s[0] == '+') ? 1 : 0;
  if (i == s.size() || s.size() - i > 10) return false;
  long long v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  return v <= 2147483648LL;
}

bool IsAfEnding(const std::string& e) {
  return e.size() == 3 && e[0] == 'a' && e[1] == 'f' && e[2] >= '1' && e[2] <= '6';
}

// Cuts the part-name endings of CAD exports (_a, _p, _pr1.._pr3, _af1.._af6); an instance
// number ":n" stays at the end.
std::string CleanPathPart(std::string part) {
  std::string suffix;
  const size_t colon = part.rfind(':');
  if (colon != std::string::npos) {
    const std::string tail = part.substr(colon + 1, 255);
    if (IsInteger(tail)) {
      suffix = ":" + tail;
      part.resize(colon);
    }
  }
  size_t n = part.size();
  if (n > 2 && part[n - 2] == '_') {
    const char last = static_cast<char>(std::tolower(static_cast<unsigned char>(part[n - 1])));
    if (last == 'a' || last == 'p') part.resize(n - 2);
  }
  n = part.size();
  if (n > 4 && part[n - 4] == '_') {
    const std::string e = LowerAscii(part.substr(n - 3));
    if (e == "pr1" || e == "pr2" || e == "pr3" || IsAfEnding(e)) part.resize(n - 4);
  }
  n = part.size();
  if (n > 4 && part[n - 4] == '_' && IsAfEnding(LowerAscii(part.substr(n - 3)))) part.resize(n - 4);
  return part + suffix;
}

std::string CleanPath(const std::string& path) {
  const std::string p = Trim(path);
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t sep = PosOfTreeSeparator(p); sep != std::string::npos;
       sep = PosOfTreeSeparator(p, start)) {
    parts.push_back(Trim(p.substr(start, sep - start)));
    start = sep + kTreeSeparatorLength;
  }
  parts.push_back(Trim(p.substr(start)));
  std::string out;
  for (const std::string& part : parts)
    if (!part.empty()) out += "-:-" + CleanPathPart(part);
  return out;
}

void ReportProblems(const TVrmlProblems& p) {
  if (!p.Any()) return;
  std::string text = "Some data of the file was skipped:";
  auto line = [&](const std::string& s) { text += "\r\n" + s; };
  if (p.TooDeep)
    line("Blocks are nested deeper than " + std::to_string(kVrmlMaxDepth) +
         " levels; reading stopped there.");
  if (p.TooManyNodes)
    line("The file holds more than " + std::to_string(kVrmlMaxNodes) +
         " blocks; reading stopped there.");
  if (p.UnknownUses)
    line("USE of an unknown name \"" + p.FirstUnknownUse + "\" (" + std::to_string(p.UnknownUses) +
         " in all).");
  if (p.RefusedCopies)
    line(std::to_string(p.RefusedCopies) + " USE copies refused: too large or too deep.");
  if (p.InlineCycles)
    line("Inline file \"" + p.FirstInlineCycle + "\" refused: it includes itself (" +
         std::to_string(p.InlineCycles) + " in all).");
  if (p.InlinesTooDeep)
    line(std::to_string(p.InlinesTooDeep) + " inline files refused: nested deeper than " +
         std::to_string(kVrmlMaxInlineDepth) + " levels or more than " +
         std::to_string(kVrmlMaxInlines) + " in all.");
  if (p.BadCorners)
    line(std::to_string(p.BadCorners) + " triangles with corner numbers beyond the point list.");
  if (p.BadPolygons)
    line(std::to_string(p.BadPolygons) + " polygons with corner numbers beyond the point list.");
  if (p.CutPolygons)
    line(std::to_string(p.CutPolygons) + " polygons too complex to triangulate exactly.");
  ReportReadWarning(text);
}

TStatus RunLoad(TByteSource* source, const std::string& file_name, int kind) {
  TFileSet& file = g.Scene.Files[g.Load.LoadFileIndex];
  file.DirectSave = 0;
  file.SaveKind = 2;
  file.SourceKind = 5;
  TReadRun run({.Status = kind == kVrmlKindInventor ? "Loading IV File" : "Loading VRML File",
                .ColourTable = true,
                .Esc = TReadRun::TEsc::On});
  ResetImportGroups();

  TVrmlReaderState st;
  float extent = 0.001f;
  const TVrmlFacetProc facet = [](uint8_t k, const TImportFacet& f, const TVector3& n1,
                                  const TVector3& n2, const TVector3& n3, const TVector3& c) {
    AddColoredTriangle(k, f, n1, n2, n3, c);
    return g.Load.LoadCancelled;
  };
  const TVrmlGroupProc group = [](const std::string& path, bool lod_kept) {
    StartImportGroup(path, lod_kept);
  };
  const TVrmlProgressProc progress = [](int percent) { StepLoadProgress(percent); };
  const TVrmlCancelFunc cancel = [] { return CheckCancelLoading(); };
  const bool ok = ImportVRML(st, file_name, source, extent, facet, 0, group, progress, cancel,
                             "Error", " does not exist! Continue loading?");
  ReportProblems(st.Problems);

  g.Load.LoadFailureReported = !ok;
  g.Load.ImportScaleFactor = extent < 1.0f ? 1000.0f : 1.0f;
  g.Load.LoadFlags = 17;
  if (!ok) ReportReadError("Sorry. This File is not supported.");
  if (g.Load.LoadCancelled) g.Load.LoadFailureReported = true;
  MergeImportColors();
  run.FreeWeldTable();
  EndImportGroup();

  if (g.Load.ImportGroupNames.size() <= 2) {
    // A single named group is the file itself: the facets stay raw and are split by
    // connectivity when the mesh is built.
    g.Load.ImportGroupNames.clear();
    g.Load.ImportGroupFirst.clear();
    g.Load.ImportGroupLast.clear();
    g.Load.ImportGroupNodes.clear();
  } else {
    TFileSet& f = g.Scene.Files[g.Load.LoadFileIndex];
    if (EndsWithUnderscoreA(f.Name)) f.Name.resize(f.Name.size() - 2);
    if (!g.Load.LoadCancelled) {
      BuildShellsFromGroups();
    } else {
      g.Load.LoadFailureReported = true;
      g.Load.ImportGroupNames.clear();
      g.Load.ImportGroupFirst.clear();
      g.Load.ImportGroupLast.clear();
      g.Load.ImportGroupNodes.clear();
    }
  }
  g.Load.LoadSucceeded = true;
  return run.Outcome();
}

}  // namespace

void StartImportGroup(const std::string& path, bool lod_kept) {
  const bool clean = lod_kept || EndsWithUnderscoreA(g.Scene.Files[g.Load.LoadFileIndex].Name);
  std::string p = path.empty() ? std::string("No Name") : path;
  if (clean) p = CleanPath(p);
  if (p.size() > 2000) p.resize(2000);
  EndImportGroup();
  BeginImportGroup(p);
}

TStatus LoadVRML(const std::string& file_name, int kind) {
  return RunLoad(nullptr, file_name, kind);
}

TStatus ReadVRML(const std::string& file_name) {
  const size_t dot = file_name.rfind('.');
  const bool iv = dot != std::string::npos && LowerAscii(file_name.substr(dot)) == ".iv";
  return LoadVRML(file_name, iv ? kVrmlKindInventor : kVrmlKindVRML);
}

TStatus ReadVRMLFrom(TByteSource& source, const std::string& file_name, int kind) {
  return RunLoad(&source, file_name, kind);
}

}  // namespace vx

#include "import/cad/cad_reader.h"

#include "import/common/read_run.h"

#include "import/cad/faceter_options.h"
#include "import/common/intake.h"
#include "import/common/text_input.h"
#include "import/vrml/vrml_tree.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "model/text_utils.h"

#include <cstdio>
#include <cstring>

namespace vx {

namespace {

using TClock = std::chrono::steady_clock;
constexpr auto kSpinnerStep = std::chrono::milliseconds(100);
constexpr auto kWindowUpdate = std::chrono::milliseconds(50);
constexpr size_t kMaxValue = 255;
constexpr size_t kMaxName = 2000;

const char* const kSpinner[4] = {"-", "\\", "|", "/"};

const char* KindText(int kind, const char* const (&texts)[5]) {
  return kind >= 1 && kind <= 5 ? texts[kind - 1] : nullptr;
}

constexpr const char* kTitles[5] = {"Import IGS - File", "Import STEP - File", "Import VDA - File",
                                    "Import SAT - File", "Import PARASOLID - File"};
constexpr const char* kStatusTexts[5] = {"Loading IGS File", "Loading STEP File",
                                         "Loading VDA File", "Loading SAT File",
                                         "Loading PARASOLID File"};
constexpr const char* kFormatNames[5] = {"IGES", "STEP", "VDA-FS", "SAT", "Parasolid"};

bool StartsWith(const std::string& s, const char* keyword) {
  return s.compare(0, std::strlen(keyword), keyword) == 0;
}

// The value of a message row: from the 1-based position `from` to the end, at most `max`
// characters; progress rows end before their first "(" unless it comes first; then trimmed.
std::string RowValue(const std::string& text, size_t from, size_t max, bool progress) {
  std::string v = from - 1 < text.size() ? text.substr(from - 1, max) : std::string();
  if (progress) {
    const size_t p = v.find('(');
    if (p != std::string::npos && p != 0) v.resize(p);
  }
  return Trim(v);
}

bool RowNumber(const std::string& text, size_t from, int32_t& value) {
  return ParseInt32(RowValue(text, from, kMaxValue, true), value);
}

std::string ProgressText(const char* kind, int32_t value, int32_t count) {
  char text[64];
  std::snprintf(text, sizeof text, "%s: %d of %d", kind, value, count);
  return text;
}

// A new node under the current one, made current; siblings of one name are numbered.
TNameNode* NewNameNode(TImp_HWLibBox& box, const std::string& name) {
  TNameNode* parent = box.NameTreeCurrent;
  auto node = std::make_unique<TNameNode>();
  node->Name = node->DisplayName = name;
  node->Parent = parent;
  TNameNode* added = node.get();
  parent->Children.push_back(std::move(node));
  box.NameTreeCurrent = added;
  TNameNode* first = nullptr;
  int count = 0;
  for (const auto& c : parent->Children) {
    if (c->Name != name) continue;
    if (!first) first = c.get();
    ++count;
  }
  if (count > 1) {
    first->DisplayName = name + ":1";
    added->DisplayName = name + ":" + std::to_string(count);
  }
  return added;
}

void ToParent(TImp_HWLibBox& box) {
  if (box.NameTreeCurrent && box.NameTreeCurrent->Parent)
    box.NameTreeCurrent = box.NameTreeCurrent->Parent;
}

void ShowProgress(TImp_HWLibBox& box, const std::string& text, bool red) {
  box.View.label_message = text;
  box.View.MessageRed = red;
  box.Show(true);
  Ui().ProcessMessages();
}

void ClearGroupLists() {
  g.Load.ImportGroupNames.clear();
  g.Load.ImportGroupFirst.clear();
  g.Load.ImportGroupLast.clear();
  g.Load.ImportGroupNodes.clear();
}

}  // namespace

bool CADKindReadable(int kind) { return kind == kCADKindIGES || kind == kCADKindSTEP; }

TImp_HWLibBox::TImp_HWLibBox() = default;
TImp_HWLibBox::~TImp_HWLibBox() = default;

void TImp_HWLibBox::LoadImportLibrary(uint8_t kind) {
  SurfaceCount = 0;
  BrepCount = 0;
  ImportKind = kind;
  if (const char* title = KindText(kind, kTitles)) View.Label1 = title;
}

void TImp_HWLibBox::SetFParams(const std::string& file_name, const TFacetValues& values) {
  g.Load.FacetParams.FileName = file_name;
  g.Load.FacetParams.Values = values;
  View.LA_FileName = BaseOf(file_name);
}

void TImp_HWLibBox::Show(bool now) {
  const TClock::time_point t = TClock::now();
  if (!now && t - LastShown < kWindowUpdate) return;
  LastShown = t;
  Ui().CADImportWindowChanged(View);
}

void TImp_HWLibBox::StartImportRun() {
  Ui().ProcessMessages();
  Show(true);
  ReadIGSFile();
  ModalResult = mrOk;
}

void TImp_HWLibBox::ReadIGSFile() {
  SpinnerIndex = -1;
  Ui().StatusBusy();
  TReadRun::TSetup setup;
  setup.Status = KindText(ImportKind, kStatusTexts);
  setup.Text = true;
  setup.ColourTable = true;
  setup.Esc = TReadRun::TEsc::On;
  TReadRun run(setup);
  ResetImportGroups();
  NameTreeRoot = std::make_unique<TNameNode>();
  NameTreeRoot->Name = NameTreeRoot->DisplayName = "All Facets";
  NameTreeCurrent = NameTreeRoot.get();
  LastSpinnerStep = TClock::now();
  RunFailed = false;

  const TFacetValues& v = g.Load.FacetParams.Values;
  const TCADImportResult result =
      ImportCAD(g.Load.FacetParams.FileName.c_str(), v.ChordHeight, v.AngleTolerance,
                v.MaxEdgeLength, v.MaxAspectRatio, v.ReadBlanked, v.CreateBreps, CADMessageCallback,
                nullptr, CADFacetCallback);
  // A file that could not be read ends as a failed load: what came before the failure is not
  // kept as if it were the file.
  if (result.Status == TCADImportStatus::Failed) {
    RunFailed = true;
    ReportLoadError("Import Error!\r\n" + result.Message);
  }
  View.Label5 = std::to_string(g.Load.ImportFacetCount);
  Show(true);

  MergeImportColors();
  if (g.Load.ImportGroupLast.back() == 0) g.Load.ImportGroupLast.back() = g.Load.ImportFacetCount;
  if (!g.Load.LoadCancelled && !RunFailed) {
    MakeCADGroupNames();
    BuildShellsFromGroups();
  } else {
    ClearGroupLists();
    // Nothing more to say after a cancel or an error.
    g.Load.LoadFailureReported = true;
  }
  NameTreeCurrent = nullptr;
  NameTreeRoot.reset();
  g.Load.LoadSucceeded = !RunFailed;
  if (!result.Warning.empty() && !RunFailed && !g.Load.LoadCancelled)
    run.Report().Add({TReadSeverity::Warning, result.Warning, 0, TMsgDlgType::Warning, {}});
}

void CADMessageCallback(const char* text) {
  TImp_HWLibBox* box_ptr = g.Load.CADImportBox;
  if (!box_ptr || !text) return;
  TImp_HWLibBox& box = *box_ptr;
  if (g.Load.LoadCancelled) Dll_StopTranslation();
  const std::string s(text);
  int32_t n = 0;
  if (StartsWith(s, "contains: Surfaces:") && RowNumber(s, 20, n)) box.SurfaceCount = n;
  if (StartsWith(s, "contains: B-reps") && RowNumber(s, 17, n)) box.BrepCount = n;
  if (StartsWith(s, "Heartbeat")) {
    const TClock::time_point now = TClock::now();
    if (now - box.LastSpinnerStep > kSpinnerStep) {
      box.LastSpinnerStep = now;
      ++box.SpinnerIndex;
      box.View.LabelHeart = kSpinner[box.SpinnerIndex];
      if (box.SpinnerIndex == 3) box.SpinnerIndex = -1;
      box.Show(true);
    }
    CheckCancelLoading();
  }
  if (StartsWith(s, "Faceting surface") && box.SurfaceCount > 0) {
    box.View.LabelHeart.clear();
    if (RowNumber(s, 17, n)) ShowProgress(box, ProgressText("Surface", n, box.SurfaceCount), false);
  }
  if (StartsWith(s, "Faceting B-rep")) {
    box.View.LabelHeart.clear();
    if (box.BrepCount > 0 && RowNumber(s, 15, n)) {
      ShowProgress(box, ProgressText("B-Rep", n, box.BrepCount), false);
      g.Load.ImportGroupLast.back() = g.Load.ImportFacetCount;
      char name[32];
      std::snprintf(name, sizeof name, "B-Rep %3d", n);
      BeginImportGroup(name);
    }
  }
  if (StartsWith(s, "Ignoring blanked surface") && box.SurfaceCount > 0) {
    box.View.LabelHeart.clear();
    if (RowNumber(s, 25, n)) ShowProgress(box, ProgressText("Surface", n, box.SurfaceCount), true);
  }
  if (StartsWith(s, "Ignoring blanked B-rep") && box.BrepCount > 0) {
    box.View.LabelHeart.clear();
    if (RowNumber(s, 23, n)) ShowProgress(box, ProgressText("B-Rep", n, box.BrepCount), true);
  }
  if (StartsWith(s, "Unitstring:")) g.Load.CADUnitString = RowValue(s, 12, kMaxValue, false);
  if (StartsWith(s, "Unitscale:")) {
    double scale = 0;
    if (ParseFaceterNumber(RowValue(s, 11, kMaxValue, false), scale))
      g.Load.CADUnitScale = static_cast<float>(scale);
  }
  if (StartsWith(s, "Start assembly")) NewNameNode(box, RowValue(s, 16, kMaxName, false));
  if (StartsWith(s, "Start part")) {
    const std::string name = RowValue(s, 12, kMaxName, false);
    box.View.LabelName = name;
    box.Show(true);
    BeginImportGroup(name, NewNameNode(box, name));
  }
  if (StartsWith(s, "End assembly")) ToParent(box);
  if (StartsWith(s, "End part")) {
    ToParent(box);
    g.Load.ImportGroupLast.back() = g.Load.ImportFacetCount;
  }
}

void CADFacetCallback(const TCADFacet* facet) {
  TImp_HWLibBox* box = g.Load.CADImportBox;
  if (!box || !facet) return;
  TImportFacet f;
  f.Vertex1 = {facet->X1, facet->Y1, facet->Z1};
  f.Vertex2 = {facet->X2, facet->Y2, facet->Z2};
  f.Vertex3 = {facet->X3, facet->Y3, facet->Z3};
  const int colour =
      GetImportColorIndex(facet->Red, facet->Green, facet->Blue) + g.Scene.MaterialCount;
  if (AddTriangle(kFacetFlat, f, {}, {}, {}, colour)) ++g.Load.ImportFacetCount;
  box->View.Label5 = std::to_string(g.Load.ImportFacetCount);
  box->Show(false);
}

void MakeCADGroupNames() {
  auto& names = g.Load.ImportGroupNames;
  auto& nodes = g.Load.ImportGroupNodes;
  // A part that is the only child of an assembly below the root is named by the assembly.
  bool drop_single = false;
  for (void* p : nodes) {
    const TNameNode* node = static_cast<const TNameNode*>(p);
    if (node && node->Parent && node->Parent->Parent && node->Parent->Children.size() == 1)
      drop_single = true;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    const TNameNode* node = static_cast<const TNameNode*>(nodes[i]);
    if (!node) continue;
    std::string path;
    for (int level = 1; node->Parent; node = node->Parent, ++level) {
      const bool dropped =
          drop_single && level == 1 && node->Parent->Parent && node->Parent->Children.size() == 1;
      if (!dropped) path = path.empty() ? node->DisplayName : node->DisplayName + "-:-" + path;
    }
    names[i] = path;
  }
}

void LoadCADFile(int kind, const std::string& file_name) {
  if (!CADKindReadable(kind)) {
    const char* format = KindText(kind, kFormatNames);
    ReportLoadError(std::string(format ? format : "CAD") +
                    " Files cannot be read by this build of Vexlora:\r\n" + file_name);
    return;
  }
  TFacetValues values = DefaultFacetValues(kind);
  if (g.Load.ReadAllFiles) {
    values = g.Load.ReadAllParams;
  } else if (!g.Startup.SilentMode) {
    const int units = g.Settings.Units;
    TFaceterOptionsView view =
        FaceterOptionsFor(values, g.Scene.Files[g.Load.LoadFileIndex].Name, units);
    const int result = Ui().FaceterOptionsDialog(view);
    if (result != mrOk) {
      if (result == mrCancel) g.Load.LoadCancelled = true;
      g.Load.LoadFailureReported = true;
      return;
    }
    // The dialog closes only with valid numbers; a binding that let others through is refused.
    const std::string error = FaceterInputError(view);
    if (!error.empty()) {
      ReportLoadError(error);
      return;
    }
    FacetValuesFrom(view, units, values);
    if (view.ReadAll) g.Load.ReadAllFiles = true;
    if (g.Load.ReadAllFiles) g.Load.ReadAllParams = values;
  }

  // The screen catches up before the import window comes.
  g.Load.LoadingFiles = false;
  Ui().RedrawView();
  Ui().ProcessMessages();
  g.Load.LoadingFiles = true;

  TImp_HWLibBox box;
  box.LoadImportLibrary(static_cast<uint8_t>(kind));
  box.SetFParams(file_name, values);
  g.Load.CADImportBox = &box;
  Ui().RunCADImportWindow(box.View, [&box] { box.StartImportRun(); });
  g.Load.CADImportBox = nullptr;

  if (!g.Load.LoadFailureReported) {
    g.Load.LoadFlags = kLoadFlagStl;
    TFileSet& file = g.Scene.Files[g.Load.LoadFileIndex];
    file.DirectSave = 0;
    file.SaveKind = 2;
    file.SourceKind = 2;
  }
}

}  // namespace vx

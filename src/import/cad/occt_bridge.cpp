#include "import/cad/occt_import.h"

#include "import/cad/mesh_refine.h"
#include "model/helpers.h"

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <IFSelect_WorkLibrary.hxx>
#include <IGESBasic_Group.hxx>
#include <IGESBasic_SingularSubfigure.hxx>
#include <IGESBasic_SubfigureDef.hxx>
#include <IGESCAFControl_Reader.hxx>
#include <IGESData_IGESEntity.hxx>
#include <Interface_Check.hxx>
#include <Interface_EntityIterator.hxx>
#include <Interface_GeneralLib.hxx>
#include <Interface_GeneralModule.hxx>
#include <Interface_InterfaceModel.hxx>
#include <Interface_Protocol.hxx>
#include <Interface_ReportEntity.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressScope.hxx>
#include <Poly_Triangulation.hxx>
#include <Quantity_Color.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <StepData_SelectType.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_Curve.hxx>
#include <StepGeom_Pcurve.hxx>
#include <StepRepr_DefinitionalRepresentation.hxx>
#include <StepRepr_HArray1OfRepresentationItem.hxx>
#include <StepRepr_Representation.hxx>
#include <StepShape_BrepWithVoids.hxx>
#include <StepShape_ClosedShell.hxx>
#include <StepShape_ConnectedFaceSet.hxx>
#include <StepShape_FaceBasedSurfaceModel.hxx>
#include <StepShape_GeometricSet.hxx>
#include <StepShape_HArray1OfConnectedFaceSet.hxx>
#include <StepShape_HArray1OfFace.hxx>
#include <StepShape_HArray1OfGeometricSetSelect.hxx>
#include <StepShape_HArray1OfOrientedClosedShell.hxx>
#include <StepShape_HArray1OfShell.hxx>
#include <StepShape_OpenShell.hxx>
#include <StepShape_OrientedEdge.hxx>
#include <StepShape_ShellBasedSurfaceModel.hxx>
#include <StepVisual_HArray1OfLayeredItem.hxx>
#include <StepVisual_PresentationLayerAssignment.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_Label.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_LayerTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_WorkSession.hxx>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <streambuf>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace vx {

namespace {

using TClock = std::chrono::steady_clock;
constexpr auto kHeartbeatInterval = std::chrono::milliseconds(50);
constexpr size_t kMaxNameLength = 2000;
// Sewing closes gaps up to this width (millimetres) between faces meant to meet.
constexpr double kSewingTolerance = 1e-3;
// The refinement never makes the parts of one file hold more triangles than this.
constexpr size_t kMaxRefinedTriangles = 20'000'000;
// An oriented edge may refer to an oriented edge; deeper chains (and cycles) are damage.
constexpr int kMaxEdgeNesting = 16;
constexpr char kStepDamaged[] =
    "The STEP file is damaged: some of its entities are missing or invalid.";
constexpr char kStepSkipped[] = "Some entities of the STEP file are damaged and were skipped.";

// Set by StopCADImportInProcess, cleared when an import starts; read by the reading, transfer and
// faceting code on any thread.
std::atomic<bool> stop_requested{false};
// StopCADImportInProcess may be called from a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free);

bool StopRequested() { return stop_requested.load(std::memory_order_relaxed); }

// OpenCASCADE writes its reports to standard output unless told otherwise.
void SilenceOpenCascade() {
  static std::once_flag once;
  std::call_once(once, [] {
    Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
  });
}

// The progress of transfer, sewing and faceting: the stop request goes in, the position comes
// out. OpenCASCADE may call both methods from its worker threads.
class TStopProgress : public Message_ProgressIndicator {
 public:
  double Fraction() const { return position_.load(std::memory_order_relaxed); }

 protected:
  Standard_Boolean UserBreak() override { return StopRequested(); }
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {
    position_.store(GetPosition(), std::memory_order_relaxed);
  }

 private:
  std::atomic<double> position_{0};
};

// A file read in blocks that ends early once a stop is requested, so the STEP parser stops
// within one block.
class TStoppableFile : public std::streambuf {
 public:
  explicit TStoppableFile(const char* path) : file_(std::fopen(path, "rb")) {}
  ~TStoppableFile() override {
    if (file_) std::fclose(file_);
  }
  bool IsOpen() const { return file_ != nullptr; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!file_ || StopRequested()) return traits_type::eof();
    const size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
    if (n == 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::FILE* file_;
  std::array<char, 65536> buffer_{};
};

struct TColour {
  float Red = -1, Green = -1, Blue = -1;
  bool IsSet() const { return Red >= 0; }
};

// The own colours of a part's faces. A face is looked up as it is placed in the part, then by
// its shape alone: readers may give a colour to one placement of a face that the part holds at
// several places.
class TFaceColours {
 public:
  void Bind(const TopoDS_Shape& face, int colour) {
    exact_.Bind(face, colour);
    shared_[face.TShape().get()] = colour;
  }
  const int* Find(const TopoDS_Shape& face) const {
    if (const int* c = exact_.Seek(face)) return c;
    const auto it = shared_.find(face.TShape().get());
    return it == shared_.end() ? nullptr : &it->second;
  }
  // The colours follow the faces that sewing replaced.
  void Move(const BRepBuilderAPI_Sewing& sewing) {
    TFaceColours moved;
    for (TopTools_DataMapOfShapeInteger::Iterator it(exact_); it.More(); it.Next()) {
      const TopoDS_Shape& face = it.Key();
      moved.Bind(sewing.IsModifiedSubShape(face) ? sewing.ModifiedSubShape(face) : face,
                 it.Value());
    }
    *this = std::move(moved);
  }

 private:
  TopTools_DataMapOfShapeInteger exact_;
  std::unordered_map<const void*, int> shared_;
};

// One part's facets in its own coordinates.
struct TPartMesh {
  std::vector<double> Points;       // x, y, z per point
  std::vector<uint32_t> Triangles;  // three points per triangle, outward
  std::vector<int32_t> Colours;     // per triangle: ColourTable index, or -1 for the part's
};

// One step of the assembly tree in delivery order.
struct TEvent {
  enum Kind { StartAssembly, EndAssembly, Part } Kind = Part;
  std::string Name;
  int PartIndex = -1;
  double Matrix[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};  // rows of the placement, 3 x 4
  bool Mirrored = false;
  TColour Colour;  // for the part's triangles without a colour of their own
};

// What the worker hands to the calling thread: plain data, no OpenCASCADE object.
struct TImportData {
  std::vector<TPartMesh> Parts;
  std::vector<TColour> ColourTable;
  std::vector<TEvent> Events;
};

enum TPhase { kReading = 0, kFaceting = 1 };

// Shared by the worker and the calling thread; every field under `mutex` except the progress.
struct TRun {
  std::mutex mutex;
  std::condition_variable changed;
  int phase = kReading;
  int acknowledged = kReading;
  bool done = false;
  int face_count = 0;
  int skipped_entities = 0;  // damaged STEP entities left out of the read
  Handle(TStopProgress) faceting_progress;
  TCADImportResult result;
  TImportData data;
};

std::string LabelName(const TDF_Label& label) {
  Handle(TDataStd_Name) attribute;
  std::string name;
  if (label.FindAttribute(TDataStd_Name::GetID(), attribute))
    name = TCollection_AsciiString(attribute->Get()).ToCString();  // UTF-8
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  if (name.size() > kMaxNameLength) name.resize(kMaxNameLength);
  size_t first = name.find_first_not_of(' ');
  if (first == std::string::npos) return "No Name";
  return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// The worker's side: the XCAF document and its walk.
class TDocumentWalk {
 public:
  TDocumentWalk(const Handle(TDocStd_Document) & doc, bool read_blanked, TImportData& data)
      : shapes_(XCAFDoc_DocumentTool::ShapeTool(doc->Main())),
        colours_(XCAFDoc_DocumentTool::ColorTool(doc->Main())),
        layers_(XCAFDoc_DocumentTool::LayerTool(doc->Main())),
        read_blanked_(read_blanked),
        data_(data) {}

  void Walk() {
    TDF_LabelSequence free_shapes;
    shapes_->GetFreeShapes(free_shapes);
    for (const TDF_Label& label : free_shapes)
      if (Shown(label)) WalkLabel(label, TopLoc_Location(), TColour(), TColour());
  }

  std::vector<TopoDS_Shape>& PartShapes() { return part_shapes_; }
  // Own colours of the faces of part `index` (ColourTable indices).
  TFaceColours& FaceColours(size_t index) { return face_colours_[index]; }

 private:
  TColour OwnColour(const TDF_Label& label) const {
    Quantity_Color c;
    if (colours_->GetColor(label, XCAFDoc_ColorSurf, c) ||
        colours_->GetColor(label, XCAFDoc_ColorGen, c))
      return {static_cast<float>(c.Red()), static_cast<float>(c.Green()),
              static_cast<float>(c.Blue())};
    return {};
  }

  int ColourIndex(const TColour& c) {
    data_.ColourTable.push_back(c);
    return static_cast<int>(data_.ColourTable.size()) - 1;
  }

  // Blanked entities (invisible, or on a hidden layer) are read only when asked for.
  bool Shown(const TDF_Label& label) const {
    if (read_blanked_) return true;
    if (!colours_->IsVisible(label)) return false;
    TDF_LabelSequence layers;
    layers_->GetLayers(label, layers);
    for (const TDF_Label& layer : layers)
      if (!layers_->IsVisible(layer)) return false;
    return true;
  }

  // Colour precedence, nearest first: the face's own, its solid's, the instance's, the part's,
  // the enclosing assemblies' (inner to outer).
  void WalkLabel(const TDF_Label& label, const TopLoc_Location& location, const TColour& instance,
                 const TColour& outer) {
    const TColour own = OwnColour(label);
    const TColour fallback = instance.IsSet() ? instance : own.IsSet() ? own : outer;
    if (XCAFDoc_ShapeTool::IsAssembly(label)) {
      TEvent start;
      start.Kind = TEvent::StartAssembly;
      start.Name = LabelName(label);
      data_.Events.push_back(std::move(start));
      TDF_LabelSequence components;
      XCAFDoc_ShapeTool::GetComponents(label, components);
      for (const TDF_Label& component : components) {
        TDF_Label referred;
        if (!Shown(component) || !XCAFDoc_ShapeTool::GetReferredShape(component, referred) ||
            !Shown(referred))
          continue;
        WalkLabel(referred, location * XCAFDoc_ShapeTool::GetLocation(component),
                  OwnColour(component), fallback);
      }
      TEvent end;
      end.Kind = TEvent::EndAssembly;
      data_.Events.push_back(std::move(end));
      return;
    }
    TEvent part;
    part.Name = LabelName(label);
    part.PartIndex = PartIndex(label);
    part.Colour = fallback;
    const gp_Trsf t = location.Transformation();
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 4; ++c) part.Matrix[4 * r + c] = t.Value(r + 1, c + 1);
    part.Mirrored = t.IsNegative();
    data_.Events.push_back(std::move(part));
  }

  int PartIndex(const TDF_Label& label) {
    for (size_t i = 0; i < part_labels_.size(); ++i)
      if (part_labels_[i] == label) return static_cast<int>(i);
    part_labels_.push_back(label);
    part_shapes_.push_back(XCAFDoc_ShapeTool::GetShape(label));
    face_colours_.emplace_back();
    TFaceColours& faces = face_colours_.back();
    // Colours of solids and shells first, then of single faces, which override them.
    TDF_LabelSequence subs;
    XCAFDoc_ShapeTool::GetSubShapes(label, subs);
    for (int pass = 0; pass < 2; ++pass) {
      for (const TDF_Label& sub : subs) {
        const TColour c = OwnColour(sub);
        const TopoDS_Shape s = XCAFDoc_ShapeTool::GetShape(sub);
        if (!c.IsSet() || s.IsNull() || (s.ShapeType() == TopAbs_FACE) != (pass == 1)) continue;
        const int index = ColourIndex(c);
        for (TopExp_Explorer f(s, TopAbs_FACE); f.More(); f.Next()) faces.Bind(f.Current(), index);
      }
    }
    return static_cast<int>(part_labels_.size()) - 1;
  }

  Handle(XCAFDoc_ShapeTool) shapes_;
  Handle(XCAFDoc_ColorTool) colours_;
  Handle(XCAFDoc_LayerTool) layers_;
  bool read_blanked_;
  TImportData& data_;
  std::vector<TDF_Label> part_labels_;
  std::vector<TopoDS_Shape> part_shapes_;
  std::vector<TFaceColours> face_colours_;
};

struct TRequest {
  std::string file_name;
  bool step = true;
  double chord_height = 0, angle_tolerance = 0, max_edge_length = 0, max_aspect_ratio = 0;
  bool read_blanked = false, create_breps = false;
};

void Fail(TRun& run, const std::string& message) {
  run.result.Status = TCADImportStatus::Failed;
  run.result.Message = message;
}

// Warnings of one run, one a line.
void AddWarning(TRun& run, const std::string& text) {
  std::string& w = run.result.Warning;
  w += (w.empty() ? "" : "\r\n") + text;
}

// An entity of a parsed STEP model that OpenCASCADE cannot take safely: one read with errors (a
// reference to a missing entity or one of the wrong type leaves a null field behind), an oriented
// edge whose chain of edges does not end in an edge, or a curve in a surface's parameters whose
// representation does not start with a curve.
bool StepEntityDamaged(const Handle(Interface_InterfaceModel) & model, Standard_Integer i) {
  if (model->IsErrorEntity(i)) return true;
  if (model->IsReportEntity(i) && model->ReportEntity(i)->Check()->HasFailed()) return true;
  const Handle(StepGeom_Pcurve) pcurve = Handle(StepGeom_Pcurve)::DownCast(model->Value(i));
  if (!pcurve.IsNull()) {
    const Handle(StepRepr_DefinitionalRepresentation) curve = pcurve->ReferenceToCurve();
    if (curve.IsNull() || curve->NbItems() < 1 ||
        Handle(StepGeom_Curve)::DownCast(curve->ItemsValue(1)).IsNull())
      return true;
  }
  Handle(StepShape_OrientedEdge) edge = Handle(StepShape_OrientedEdge)::DownCast(model->Value(i));
  for (int depth = 0; !edge.IsNull(); ++depth) {
    const Handle(StepShape_Edge) next = edge->EdgeElement();
    if (next.IsNull() || depth == kMaxEdgeNesting) return true;
    edge = Handle(StepShape_OrientedEdge)::DownCast(next);
  }
  return false;
}

using TMemberTest = std::function<bool(const Handle(Standard_Transient)&)>;

// The members of `array` that `drop` refuses, as a new array; `array` itself when none is
// refused; null when none is left.
template <class Array, class Get>
Handle(Array) KeptMembers(const Handle(Array) & array, Get entity_of, const TMemberTest& drop) {
  if (array.IsNull()) return array;
  int kept = 0;
  for (Standard_Integer i = array->Lower(); i <= array->Upper(); ++i)
    kept += drop(entity_of(array->Value(i))) ? 0 : 1;
  if (kept == array->Length()) return array;
  if (kept == 0) return {};
  Handle(Array) out = new Array(1, kept);
  Standard_Integer at = 1;
  for (Standard_Integer i = array->Lower(); i <= array->Upper(); ++i)
    if (!drop(entity_of(array->Value(i)))) out->SetValue(at++, array->Value(i));
  return out;
}

Handle(Standard_Transient) Itself(const Handle(Standard_Transient) & e) { return e; }
Handle(Standard_Transient) Chosen(const StepData_SelectType& s) { return s.Value(); }

// The lists that an entity may lose damaged members from and still be read: the faces of a shell,
// the items of a representation, the shells of a surface model, the elements of a geometric set,
// the face sets of a face-based surface model, the items of a layer and the voids of a solid.
// Calls `visit` with every member and, when `drop` is given, takes the members it accepts out.
// Returns the number of members left; -1 when the entity keeps no such list.
int StepListMembers(const Handle(Standard_Transient) & e, const TMemberTest& visit,
                    const TMemberTest* drop) {
  auto filter = [&](const auto& array, auto entity_of, auto set) {
    if (array.IsNull()) return 0;
    for (Standard_Integer i = array->Lower(); i <= array->Upper(); ++i)
      visit(entity_of(array->Value(i)));
    if (!drop) return array->Length();
    const auto kept = KeptMembers(array, entity_of, *drop);
    if (kept != array && !kept.IsNull()) set(kept);
    return kept.IsNull() ? 0 : kept->Length();
  };
  const Handle(Standard_Type) type = e->DynamicType();
  // Oriented shells take their faces from the shell they turn: they are no list of their own.
  if (type == STANDARD_TYPE(StepShape_ClosedShell) || type == STANDARD_TYPE(StepShape_OpenShell) ||
      type == STANDARD_TYPE(StepShape_ConnectedFaceSet)) {
    const auto shell = Handle(StepShape_ConnectedFaceSet)::DownCast(e);
    return filter(shell->CfsFaces(), Itself, [&](const auto& a) { shell->SetCfsFaces(a); });
  }
  if (const auto r = Handle(StepRepr_Representation)::DownCast(e); !r.IsNull())
    return filter(r->Items(), Itself, [&](const auto& a) { r->SetItems(a); });
  if (const auto m = Handle(StepShape_ShellBasedSurfaceModel)::DownCast(e); !m.IsNull())
    return filter(m->SbsmBoundary(), Chosen, [&](const auto& a) { m->SetSbsmBoundary(a); });
  if (const auto set = Handle(StepShape_GeometricSet)::DownCast(e); !set.IsNull())
    return filter(set->Elements(), Chosen, [&](const auto& a) { set->SetElements(a); });
  if (const auto m = Handle(StepShape_FaceBasedSurfaceModel)::DownCast(e); !m.IsNull())
    return filter(m->FbsmFaces(), Itself, [&](const auto& a) { m->SetFbsmFaces(a); });
  if (const auto layer = Handle(StepVisual_PresentationLayerAssignment)::DownCast(e);
      !layer.IsNull())
    return filter(layer->AssignedItems(), Chosen,
                  [&](const auto& a) { layer->SetAssignedItems(a); });
  if (const auto solid = Handle(StepShape_BrepWithVoids)::DownCast(e); !solid.IsNull())
    return filter(solid->Voids(), Itself, [&](const auto& a) { solid->SetVoids(a); });
  return -1;
}

// Takes the damaged entities (StepEntityDamaged) out of a parsed STEP model, so that neither the
// work session nor the transfer meets them, and with them everything that cannot be read
// without them: an entity that refers to a damaged one is damaged too, unless it holds it in one
// of the lists of StepListMembers, which then loses it (and is damaged when nothing is left of
// that list). A shell thus loses a damaged face, a solid whose shell is damaged goes, and the
// other solids stay. Returns the number of entities taken out; `model` is then a new model of the
// others.
int SkipDamagedStepEntities(Handle(Interface_InterfaceModel) & model,
                            const Handle(Interface_Protocol) & protocol) {
  const Standard_Integer n = model->NbEntities();
  std::vector<uint8_t> damaged(static_cast<size_t>(n) + 1, 0);
  std::vector<Standard_Integer> queue;
  for (Standard_Integer i = 1; i <= n; ++i) {
    if (!StepEntityDamaged(model, i)) continue;
    damaged[i] = 1;
    queue.push_back(i);
  }
  // Records that give one number to several entities: a reference to that number may have found
  // either, so none of them is trusted.
  if (const auto step = Handle(StepData_StepModel)::DownCast(model); !step.IsNull()) {
    std::vector<std::pair<Standard_Integer, Standard_Integer>> labels;  // (label, entity)
    labels.reserve(static_cast<size_t>(n));
    for (Standard_Integer i = 1; i <= n; ++i)
      labels.emplace_back(step->IdentLabel(model->Value(i)), i);
    std::sort(labels.begin(), labels.end());
    for (size_t k = 0; k < labels.size(); ++k) {
      const bool twice = (k > 0 && labels[k - 1].first == labels[k].first) ||
                         (k + 1 < labels.size() && labels[k + 1].first == labels[k].first);
      const Standard_Integer i = labels[k].second;
      if (twice && labels[k].first > 0 && !damaged[i]) {
        damaged[i] = 1;
        queue.push_back(i);
      }
    }
  }
  if (queue.empty()) return 0;

  // Who refers to whom, read from the sound entities only: a damaged one may hold null fields.
  Interface_GeneralLib lib(protocol);
  std::vector<std::pair<Standard_Integer, Standard_Integer>> refs;  // (referred, referrer)
  for (Standard_Integer i = 1; i <= n; ++i) {
    if (damaged[i]) continue;
    const Handle(Standard_Transient)& e = model->Value(i);
    Handle(Interface_GeneralModule) module;
    Standard_Integer kind = 0;
    if (e.IsNull() || !lib.Select(e, module, kind)) continue;
    Interface_EntityIterator shared;
    module->FillShared(model, kind, e, shared);
    for (shared.Start(); shared.More(); shared.Next()) {
      const Standard_Integer k = model->Number(shared.Value());
      if (k > 0 && k != i) refs.emplace_back(k, i);
    }
  }
  std::sort(refs.begin(), refs.end());
  refs.erase(std::unique(refs.begin(), refs.end()), refs.end());

  // The list members of the entities that hold damaged ones in a list, by number.
  std::map<Standard_Integer, std::vector<Standard_Integer>> lists;
  auto list_of = [&](Standard_Integer i) -> const std::vector<Standard_Integer>* {
    auto it = lists.find(i);
    if (it == lists.end()) {
      std::vector<Standard_Integer> members;
      const int count = StepListMembers(
          model->Value(i),
          [&](const Handle(Standard_Transient) & m) {
            members.push_back(m.IsNull() ? 0 : model->Number(m));
            return false;
          },
          nullptr);
      if (count < 0) return nullptr;
      std::sort(members.begin(), members.end());
      it = lists.emplace(i, std::move(members)).first;
    }
    return &it->second;
  };
  std::vector<Standard_Integer> losing;  // entities that lose list members
  for (;;) {
    while (!queue.empty()) {
      const Standard_Integer j = queue.back();
      queue.pop_back();
      auto r = std::lower_bound(refs.begin(), refs.end(), std::make_pair(j, Standard_Integer{0}));
      for (; r != refs.end() && r->first == j; ++r) {
        const Standard_Integer i = r->second;
        if (damaged[i]) continue;
        const std::vector<Standard_Integer>* members = list_of(i);
        if (members && std::binary_search(members->begin(), members->end(), j)) {
          losing.push_back(i);
          continue;
        }
        damaged[i] = 1;
        queue.push_back(i);
      }
    }
    // A list that lost every member leaves nothing of its entity.
    for (const Standard_Integer i : losing) {
      if (damaged[i]) continue;
      const std::vector<Standard_Integer>& members = *list_of(i);
      if (std::all_of(members.begin(), members.end(),
                      [&](Standard_Integer k) { return k <= 0 || k > n || damaged[k]; })) {
        damaged[i] = 1;
        queue.push_back(i);
      }
    }
    if (queue.empty()) break;
  }

  const TMemberTest drop = [&](const Handle(Standard_Transient) & m) {
    const Standard_Integer k = m.IsNull() ? 0 : model->Number(m);
    return k <= 0 || k > n || damaged[k] != 0;
  };
  const TMemberTest ignore = [](const Handle(Standard_Transient)&) { return false; };
  std::sort(losing.begin(), losing.end());
  losing.erase(std::unique(losing.begin(), losing.end()), losing.end());
  for (const Standard_Integer i : losing)
    if (!damaged[i]) StepListMembers(model->Value(i), ignore, &drop);

  // The sound entities in a model of their own, with the header, labels and unit of the file.
  Handle(Interface_InterfaceModel) kept = model->NewEmptyModel();
  kept->GetFromAnother(model);
  kept->SetGTool(model->GTool());
  kept->SetGlobalCheck(model->GlobalCheck());
  const auto from = Handle(StepData_StepModel)::DownCast(model);
  const auto to = Handle(StepData_StepModel)::DownCast(kept);
  int skipped = 0;
  for (Standard_Integer i = 1; i <= n; ++i) {
    if (damaged[i]) {
      ++skipped;
      continue;
    }
    kept->AddEntity(model->Value(i));
    if (!from.IsNull() && !to.IsNull())
      to->SetIdentLabel(model->Value(i), from->IdentLabel(model->Value(i)));
  }
  if (!from.IsNull() && !to.IsNull()) {
    to->SetSourceCodePage(from->SourceCodePage());
    if (from->IsInitializedUnit()) to->SetLocalLengthUnit(from->LocalLengthUnit());
  }
  model = kept;
  return skipped;
}

// An IGES model with a name that OpenCASCADE's name transfer would read through a null handle:
// an entity whose name property holds no text, or a subfigure definition without a name.
bool IgesNamesDamaged(const Handle(Interface_InterfaceModel) & model) {
  if (model.IsNull()) return false;
  for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
    const Handle(Standard_Transient)& item = model->Value(i);
    const Handle(IGESData_IGESEntity) entity = Handle(IGESData_IGESEntity)::DownCast(item);
    if (!entity.IsNull() && entity->HasName() && entity->NameValue().IsNull()) return true;
    const Handle(IGESBasic_SubfigureDef) figure = Handle(IGESBasic_SubfigureDef)::DownCast(item);
    if (!figure.IsNull() && figure->Name().IsNull()) return true;
  }
  return false;
}

// The entities that an IGES subfigure, subfigure instance or group holds (the transfer follows
// them recursively).
std::vector<Handle(IGESData_IGESEntity)> IgesMembers(const Handle(Standard_Transient) & item) {
  std::vector<Handle(IGESData_IGESEntity)> members;
  if (const auto def = Handle(IGESBasic_SubfigureDef)::DownCast(item); !def.IsNull()) {
    for (Standard_Integer i = 1; i <= def->NbEntities(); ++i)
      members.push_back(def->AssociatedEntity(i));
  } else if (const auto one = Handle(IGESBasic_SingularSubfigure)::DownCast(item); !one.IsNull()) {
    members.push_back(one->Subfigure());
  } else if (const auto group = Handle(IGESBasic_Group)::DownCast(item); !group.IsNull()) {
    for (Standard_Integer i = 1; i <= group->NbEntities(); ++i) members.push_back(group->Entity(i));
  }
  return members;
}

// An IGES model in which a subfigure or group holds itself, directly or through others: the
// transfer would recurse until the stack overflows.
bool IgesMembersCycle(const Handle(Interface_InterfaceModel) & model) {
  if (model.IsNull()) return false;
  const Standard_Integer n = model->NbEntities();
  std::vector<uint8_t> state(static_cast<size_t>(n) + 1, 0);  // 0 new, 1 on the path, 2 done
  struct TFrame {
    Standard_Integer Number;
    std::vector<Handle(IGESData_IGESEntity)> Members;
    size_t Next = 0;
  };
  std::vector<TFrame> path;
  for (Standard_Integer start = 1; start <= n; ++start) {
    if (state[start] != 0) continue;
    state[start] = 1;
    path.push_back({start, IgesMembers(model->Value(start))});
    while (!path.empty()) {
      TFrame& frame = path.back();
      if (frame.Next == frame.Members.size()) {
        state[frame.Number] = 2;
        path.pop_back();
        continue;
      }
      const Handle(IGESData_IGESEntity) member = frame.Members[frame.Next++];
      const Standard_Integer k = member.IsNull() ? 0 : model->Number(member);
      if (k <= 0 || k > n) continue;
      if (state[k] == 1) return true;
      if (state[k] == 0) {
        state[k] = 1;
        path.push_back({k, IgesMembers(model->Value(k))});
      }
    }
  }
  return false;
}

// Reads the file into `doc`; false with the run's result set when it could not.
bool ReadDocument(const TRequest& request, Handle(TDocStd_Document) & doc, TRun& run) {
  Handle(TStopProgress) progress = new TStopProgress();
  bool transferred = false;
  if (request.step) {
    STEPCAFControl_Reader reader;
    // Facets are wanted in millimetres whatever the file's unit (the reader defines the
    // parameter, so it is set after the reader is made).
    Interface_Static::SetCVal("xstep.cascade.unit", "MM");
    reader.SetColorMode(true);
    reader.SetNameMode(true);
    reader.SetLayerMode(true);
    TStoppableFile file(request.file_name.c_str());
    if (!file.IsOpen()) {
      Fail(run, "The file cannot be opened.");
      return false;
    }
    std::istream in(&file);
    // The file is parsed into a model first and checked before the work session takes it:
    // taking it walks every entity's references, which OpenCASCADE does without checking them.
    const Handle(XSControl_WorkSession) ws = reader.ChangeReader().WS();
    Handle(Interface_InterfaceModel) model;
    const int parsed =
        ws->WorkLibrary()->ReadStream(request.file_name.c_str(), in, model, ws->Protocol());
    if (StopRequested()) return false;
    if (parsed != 0 || model.IsNull()) {
      Fail(run, "The file is not a readable STEP file.");
      return false;
    }
    // Damaged entities are left out, with what cannot be read without them; the rest is read.
    run.skipped_entities = SkipDamagedStepEntities(model, ws->Protocol());
    ws->SetModel(model);
    ws->SetLoadedFile(request.file_name.c_str());
    ws->InitTransferReader(4);
    transferred = reader.Transfer(doc, progress->Start());
  } else {
    IGESCAFControl_Reader reader;
    Interface_Static::SetCVal("xstep.cascade.unit", "MM");
    reader.SetColorMode(true);
    reader.SetNameMode(true);
    reader.SetLayerMode(true);
    reader.SetReadVisible(!request.read_blanked);
    std::FILE* probe = std::fopen(request.file_name.c_str(), "rb");
    if (!probe) {
      Fail(run, "The file cannot be opened.");
      return false;
    }
    std::fclose(probe);
    const IFSelect_ReturnStatus status = reader.ReadFile(request.file_name.c_str());
    if (StopRequested()) return false;
    if (status != IFSelect_RetDone) {
      Fail(run, "The file is not a readable IGES file.");
      return false;
    }
    if (IgesMembersCycle(reader.WS()->Model())) {
      Fail(run, "The IGES file is damaged: a subfigure or group holds itself.");
      return false;
    }
    if (IgesNamesDamaged(reader.WS()->Model())) {
      reader.SetNameMode(false);
      AddWarning(run, "Some names in the IGES file are damaged: its parts come without names.");
    }
    transferred = reader.Transfer(doc, progress->Start());
  }
  if (StopRequested()) return false;
  if (!transferred) {
    Fail(run, run.skipped_entities > 0 ? kStepDamaged : "Nothing in the file could be translated.");
    return false;
  }
  return true;
}

// Sews the loose faces of each part into shells; the faces' colours follow them.
void SewParts(TDocumentWalk& walk) {
  std::vector<TopoDS_Shape>& parts = walk.PartShapes();
  for (size_t i = 0; i < parts.size() && !StopRequested(); ++i) {
    int loose = 0;
    for (TopExp_Explorer f(parts[i], TopAbs_FACE, TopAbs_SHELL); f.More() && loose < 2; f.Next())
      ++loose;
    if (loose < 2) continue;
    BRepBuilderAPI_Sewing sewing(kSewingTolerance);
    sewing.Add(parts[i]);
    Handle(TStopProgress) progress = new TStopProgress();
    sewing.Perform(progress->Start());
    if (StopRequested() || sewing.SewedShape().IsNull()) continue;
    walk.FaceColours(i).Move(sewing);
    parts[i] = sewing.SewedShape();
  }
}

struct TPointKeyHash {
  size_t operator()(const std::array<uint64_t, 3>& k) const {
    return std::hash<uint64_t>()(k[0] * 0x9E3779B97F4A7C15ull ^ k[1] * 0xC2B2AE3D27D4EB4Full ^
                                 k[2]);
  }
};

// One point per position (exactly equal coordinates), so that faces meeting at an edge share
// its points and a refinement splits it for both.
void WeldPoints(TPartMesh& mesh) {
  std::unordered_map<std::array<uint64_t, 3>, uint32_t, TPointKeyHash> index;
  std::vector<double> points;
  std::vector<uint32_t> remap(mesh.Points.size() / 3);
  for (size_t i = 0; i < remap.size(); ++i) {
    std::array<uint64_t, 3> key{};
    for (int k = 0; k < 3; ++k) {
      const double v = mesh.Points[3 * i + k] + 0.0;  // -0 becomes +0
      std::memcpy(&key[k], &v, sizeof v);
    }
    const auto [it, added] = index.emplace(key, static_cast<uint32_t>(points.size() / 3));
    if (added) points.insert(points.end(), &mesh.Points[3 * i], &mesh.Points[3 * i] + 3);
    remap[i] = it->second;
  }
  for (uint32_t& v : mesh.Triangles) v = remap[v];
  mesh.Points = std::move(points);
}

void ExtractPart(const TopoDS_Shape& shape, const TFaceColours& colours, TPartMesh& mesh) {
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& face = TopoDS::Face(ex.Current());
    TopLoc_Location location;
    const Handle(Poly_Triangulation) tri = BRep_Tool::Triangulation(face, location);
    if (tri.IsNull()) continue;
    const gp_Trsf t = location.Transformation();
    const bool reversed = (face.Orientation() == TopAbs_REVERSED) != t.IsNegative();
    const size_t base = mesh.Points.size() / 3;
    for (int i = 1; i <= tri->NbNodes(); ++i) {
      const gp_Pnt p = tri->Node(i).Transformed(t);
      mesh.Points.insert(mesh.Points.end(), {p.X(), p.Y(), p.Z()});
    }
    const int* colour = colours.Find(face);
    for (int i = 1; i <= tri->NbTriangles(); ++i) {
      int a = 0, b = 0, c = 0;
      tri->Triangle(i).Get(a, b, c);
      if (reversed) std::swap(b, c);
      if (a < 1 || b < 1 || c < 1 || a > tri->NbNodes() || b > tri->NbNodes() || c > tri->NbNodes())
        continue;
      mesh.Triangles.insert(mesh.Triangles.end(), {static_cast<uint32_t>(base + a - 1),
                                                   static_cast<uint32_t>(base + b - 1),
                                                   static_cast<uint32_t>(base + c - 1)});
      mesh.Colours.push_back(colour ? *colour : -1);
    }
  }
}

void SetPhase(TRun& run, int phase) {
  std::unique_lock lock(run.mutex);
  run.phase = phase;
  run.changed.notify_all();
  // The calling thread announces the phase before the work goes on, so that what it shows
  // (and a stop asked in answer to it) is in step with the work.
  run.changed.wait(lock, [&] { return run.acknowledged >= phase; });
}

void Facet(const TRequest& request, const Handle(TDocStd_Document) & doc, TRun& run) {
  TDocumentWalk walk(doc, request.read_blanked, run.data);
  walk.Walk();
  if (request.create_breps) SewParts(walk);
  if (StopRequested()) return;
  std::vector<TopoDS_Shape>& parts = walk.PartShapes();
  BRep_Builder builder;
  TopoDS_Compound all;
  builder.MakeCompound(all);
  int faces = 0;
  for (const TopoDS_Shape& s : parts) {
    builder.Add(all, s);
    for (TopExp_Explorer f(s, TopAbs_FACE); f.More(); f.Next()) ++faces;
  }
  Bnd_Box box;
  BRepBndLib::Add(all, box);
  const double diagonal = box.IsVoid() ? 1.0 : std::sqrt(box.SquareExtent());
  {
    std::lock_guard lock(run.mutex);
    run.face_count = faces;
    run.faceting_progress = new TStopProgress();
  }
  SetPhase(run, kFaceting);
  if (StopRequested()) return;

  // 0 means "not used": no chord limit leaves the angle in charge, and the reverse. Very small
  // chord heights are raised to a millionth of the model's size, which no screen resolves.
  IMeshTools_Parameters p;
  p.Deflection = request.chord_height > 0 ? std::max(request.chord_height, diagonal * 1e-6)
                                          : std::max(diagonal, 1e-3);
  p.Angle = request.angle_tolerance > 0
                ? std::clamp(request.angle_tolerance, 0.01, 90.0) * M_PI / 180
                : M_PI / 2;
  p.InParallel = true;
  BRepMesh_IncrementalMesh mesher(all, p, run.faceting_progress->Start());
  if (StopRequested()) return;

  const bool refine = request.max_edge_length > 0 || request.max_aspect_ratio > 0;
  TRefineLimits limits;
  limits.MaxEdgeLength = request.max_edge_length;
  limits.MaxAspectRatio = request.max_aspect_ratio;
  limits.MinEdgeLength = std::max(diagonal * 1e-6, 1e-4);
  size_t total = 0;
  bool limited = false;
  run.data.Parts.resize(parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    TPartMesh& mesh = run.data.Parts[i];
    ExtractPart(parts[i], walk.FaceColours(i), mesh);
    if (refine) {
      WeldPoints(mesh);
      TRefineMesh r{std::move(mesh.Points), std::move(mesh.Triangles), std::move(mesh.Colours)};
      limits.MaxTriangles = kMaxRefinedTriangles > total ? kMaxRefinedTriangles - total : 1;
      const TRefineStatus status = RefineMesh(r, limits, StopRequested);
      if (status == TRefineStatus::Stopped) return;
      limited = limited || status == TRefineStatus::LimitReached;
      mesh.Points = std::move(r.Points);
      mesh.Triangles = std::move(r.Triangles);
      mesh.Colours = std::move(r.Tags);
    }
    total += mesh.Colours.size();
  }
  if (run.skipped_entities > 0) {
    // Nothing but damage: the file gives nothing to show.
    if (total == 0) {
      Fail(run, kStepDamaged);
      return;
    }
    AddWarning(run, kStepSkipped);
  }
  if (limited)
    AddWarning(run,
               "Some triangles are still longer than the maximal edge length or aspect ratio asks: "
               "refining them further would make too many triangles.");
}

void RunWorker(const TRequest& request, TRun& run) {
  try {
    Handle(XCAFApp_Application) app = XCAFApp_Application::GetApplication();
    Handle(TDocStd_Document) doc;
    app->NewDocument("MDTV-XCAF", doc);
    if (ReadDocument(request, doc, run)) Facet(request, doc, run);
    app->Close(doc);
  } catch (const Standard_Failure& e) {
    Fail(run, std::string("OpenCASCADE failed (") + e.DynamicType()->Name() +
                  "): " + (e.GetMessageString() ? e.GetMessageString() : ""));
  } catch (const std::exception& e) {
    Fail(run, std::string("The import failed: ") + e.what());
  } catch (...) {
    Fail(run, "The import failed.");
  }
  std::lock_guard lock(run.mutex);
  run.done = true;
  // A worker that failed before faceting must not leave the calling thread waiting for it.
  run.changed.notify_all();
}

// The calling thread's side: messages at most every kHeartbeatInterval, facets in order.
class TDelivery {
 public:
  TDelivery(TCADMessageCallback message, TCADFacetCallback facet)
      : message_(message), facet_(facet), last_(TClock::now()) {}

  // Sends a text; false once a stop was requested.
  bool Send(const std::string& text) {
    message_(text.c_str());
    return !StopRequested();
  }

  bool HeartbeatDue() const { return TClock::now() - last_ >= kHeartbeatInterval; }

  bool Heartbeat() {
    last_ = TClock::now();
    return Send("Heartbeat");
  }

  bool Deliver(const TImportData& data) {
    for (const TEvent& e : data.Events) {
      switch (e.Kind) {
        case TEvent::StartAssembly:
          if (!Send("Start assembly " + e.Name)) return false;
          break;
        case TEvent::EndAssembly:
          if (!Send("End assembly")) return false;
          break;
        case TEvent::Part:
          if (!Send("Start part " + e.Name) || !DeliverPart(data, e) || !Send("End part"))
            return false;
          break;
      }
    }
    return true;
  }

 private:
  bool DeliverPart(const TImportData& data, const TEvent& e) {
    const TPartMesh& mesh = data.Parts[e.PartIndex];
    const double* m = e.Matrix;
    const size_t count = mesh.Colours.size();
    for (size_t t = 0; t < count; ++t) {
      float corner[3][3];
      for (int k = 0; k < 3; ++k) {
        const double* p = &mesh.Points[3 * static_cast<size_t>(mesh.Triangles[3 * t + k])];
        for (int r = 0; r < 3; ++r)
          corner[k][r] = static_cast<float>(m[4 * r] * p[0] + m[4 * r + 1] * p[1] +
                                            m[4 * r + 2] * p[2] + m[4 * r + 3]);
      }
      if (e.Mirrored) std::swap(corner[1], corner[2]);
      const TColour c = mesh.Colours[t] >= 0 ? data.ColourTable[mesh.Colours[t]] : e.Colour;
      const TCADFacet f{corner[0][0], corner[0][1], corner[0][2], corner[1][0],
                        corner[1][1], corner[1][2], corner[2][0], corner[2][1],
                        corner[2][2], c.Red,        c.Green,      c.Blue};
      facet_(&f);
      if ((t & 255) == 255 && HeartbeatDue() && !Heartbeat()) return false;
      if (StopRequested()) return false;
    }
    return true;
  }

  TCADMessageCallback message_;
  TCADFacetCallback facet_;
  TClock::time_point last_;
};

}  // namespace

void StopCADImportInProcess() { stop_requested.store(true); }

TCADImportResult ImportCADInProcess(const char* file_name, float chord_height,
                                    float angle_tolerance, float max_edge_length,
                                    float max_aspect_ratio, int32_t read_blanked,
                                    int32_t create_breps, TCADMessageCallback message,
                                    TCADMessageCallback /*log*/, TCADFacetCallback facet) {
  SilenceOpenCascade();
  stop_requested.store(false);
  TRequest request;
  request.file_name = file_name;
  const size_t dot = request.file_name.find_last_of('.');
  const std::string extension =
      dot == std::string::npos ? "" : LowerAscii(request.file_name.substr(dot));
  request.step = !(extension == ".igs" || extension == ".iges");
  request.chord_height = chord_height;
  request.angle_tolerance = angle_tolerance;
  request.max_edge_length = max_edge_length;
  request.max_aspect_ratio = max_aspect_ratio;
  request.read_blanked = read_blanked != 0;
  request.create_breps = create_breps != 0;

  TRun run;
  TDelivery delivery(message, facet);
  std::thread worker;
  try {
    worker = std::thread([&request, &run] { RunWorker(request, run); });
  } catch (const std::system_error& e) {
    return {TCADImportStatus::Failed, std::string("The import could not start: ") + e.what(), ""};
  }
  delivery.Heartbeat();
  int announced = kReading;
  int faces = 0;
  for (;;) {
    std::unique_lock lock(run.mutex);
    run.changed.wait_for(lock, kHeartbeatInterval,
                         [&] { return run.done || run.phase != announced; });
    const bool done = run.done;
    const int phase = run.phase;
    faces = run.face_count;
    lock.unlock();
    if (phase != announced) {
      delivery.Send("Unitstring: mm");
      delivery.Send("Unitscale: 1");
      delivery.Send("contains: Surfaces: " + std::to_string(faces));
      delivery.Send("Faceting surface 0 (of " + std::to_string(faces) + ")");
      announced = phase;
      lock.lock();
      run.acknowledged = phase;
      run.changed.notify_all();
      lock.unlock();
    }
    if (done) break;
    if (delivery.HeartbeatDue()) {
      delivery.Heartbeat();
      if (announced == kFaceting) {
        const int k = static_cast<int>(run.faceting_progress->Fraction() * faces);
        delivery.Send("Faceting surface " + std::to_string(std::clamp(k, 0, faces)) + " (of " +
                      std::to_string(faces) + ")");
      }
    }
  }
  worker.join();

  if (StopRequested()) return {TCADImportStatus::Stopped, "", ""};
  if (run.result.Status == TCADImportStatus::Failed) return run.result;
  if (!delivery.Deliver(run.data)) return {TCADImportStatus::Stopped, "", ""};
  return run.result;
}

}  // namespace vx

#include "tools/annotation_editing.h"

#include "tools/annotation_tool.h"

#include "display/hover_pick.h"
#include "display/pick.h"
#include "display/pick_measure.h"
#include "display/pick_slots.h"
#include "display/picture_textures.h"
#include "display/thickness_rays.h"
#include "model/distances.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/intersect.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "model/text_utils.h"
#include "tools/annotations.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>

namespace vx {

namespace {

constexpr int64_t kLargestPictureFile = 256ll << 20;

TAnnotation* At(int index) {
  auto& list = g.Scene.Annotations;
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)].get();
}

TVector3 Unit(const TVector3& v) {
  TVector3 r;
  VectorNormalize(v, r);
  return r;
}

TVector3 CameraAxis(int axis) {
  TVector3 v;
  const TMatrix4& r = g.Display.ViewState.Rotation;
  if (axis == 0) CameraAxisX(r, v);
  if (axis == 1) CameraAxisY(r, v);
  if (axis == 2) CameraAxisZ(r, v);
  return v;
}

std::string UpperTail(const std::string& name, size_t n) {
  std::string tail = name.size() >= n ? name.substr(name.size() - n) : std::string();
  for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return tail;
}

void AppendActive(std::unique_ptr<TAnnotation> a) {
  g.Scene.Annotations.push_back(std::move(a));
  g.Scene.ActiveAnnotationIndex = static_cast<int>(g.Scene.Annotations.size()) - 1;
}

std::unique_ptr<TAnnotation> BackgroundRecord(uint8_t kind) {
  auto a = std::make_unique<TAnnotation>();
  a->Kind = kind;
  a->File1 = a->File2 = a->Shell1 = a->Shell2 = -1;
  a->P1 = {40, 40, 0};
  return a;
}

// The mouse motion from (x0, y0) to (x1, y1) as a point on the line through a along axis (the
// handle drags along an axis): the motion on the screen image of the axis. False when the axis
// is within 2 degrees of the viewing direction.
bool AxisDragPoint(const TVector3& a, const TVector3& axis, int x1, int y1, int x0, int y0,
                   TVector3& p) {
  const TVector3 z = CameraAxis(2);
  const float angle = AngleBetweenVectors(Unit(axis), z);
  if (angle > 178 || angle < 2) return false;
  TVector3 u;
  VectorCross(axis, z, u);
  u = Unit(u);
  const float d = VectorDot(z, a);
  TVector3 n0, f0, n1, f1, p0, p1;
  if (!MakePickRay(x0, y0, nullptr, n0, f0) || !MakePickRay(x1, y1, nullptr, n1, f1)) return false;
  if (!LinePlaneIntersection(z, n0, f0, d, p0) || !LinePlaneIntersection(z, n1, f1, d, p1))
    return false;
  TVector3 v0, v1;
  PointToLineVector(a, a + u, p0, v0);
  PointToLineVector(a, a + u, p1, v1);
  const TVector3 motion = v1 - v0;
  return LinePlaneIntersection(axis, a, a + axis, VectorDot(axis, a + motion), p);
}

bool AxisDragDistance(const TVector3& a, const TVector3& axis, int x1, int y1, int x0, int y0,
                      float& distance) {
  TVector3 p;
  if (!AxisDragPoint(a, axis, x1, y1, x0, y0, p)) return false;
  distance = PointDistance(p, a);
  if (VectorDot(axis, a) >= VectorDot(axis, p)) distance = -distance;
  return true;
}

// Where the pick ray through (x, y) meets the plane dir . X = d; when dir lies nearly in the
// screen plane (88 to 92 degrees from the viewing direction) the ray meets the plane through
// `through` facing the viewer first and that point moves along dir onto the plane.
bool DragPlanePoint(int x, int y, const TVector3& dir, float d, const TVector3& through,
                    bool straight, TVector3& out) {
  TVector3 n, f;
  if (!MakePickRay(x, y, nullptr, n, f)) return false;
  const TVector3 z = CameraAxis(2);
  const float angle = AngleBetweenVectors(Unit(dir), z);
  if (straight && angle > 88 && angle < 92) {
    TVector3 q;
    if (!LinePlaneIntersection(z, n, f, VectorDot(z, through), q)) return false;
    return LinePlaneIntersection(dir, q, q + dir, d, out);
  }
  return LinePlaneIntersection(dir, n, f, d, out);
}

void EndDrag() { g.Pick.Nav.MouseDragging = false; }

bool FirstDragCall(int x, int y) {
  if (g.Pick.Nav.MouseDragging) return false;
  g.Pick.Nav.MouseDownX = x;
  g.Pick.Nav.MouseDownY = y;
  g.Pick.Nav.MouseDragging = true;
  return true;
}

void DragStepDone(int x, int y, bool relative) {
  if (relative) {
    g.Pick.Nav.MouseDownX = x;
    g.Pick.Nav.MouseDownY = y;
    g.Pick.Nav.MouseDragging = true;
  }
  Ui().RedrawView();
}

}  // namespace

void ShowNoteMemo(int index) {
  const TAnnotation* a = At(index);
  if (!a || (a->Kind != kAnnotationNote && a->Kind != kAnnotationBackgroundText)) return;
  g.UiState.Measure.NoteMemo = SplitLabelText(a->Text);
  g.UiState.Measure.NoteMemoTyped = false;
  Ui().UiStateChanged();
}

void SetNoteTextFromMemo(int index, const std::vector<std::string>& lines) {
  TAnnotation* a = At(index);
  if (!a) return;
  a->Text = JoinLabelLines(lines);
  Ui().RedrawView();
}

void NoteMemoChanged(const std::vector<std::string>& lines) {
  TMeasurePanelState& m = g.UiState.Measure;
  m.NoteMemo = lines;
  const TAnnotation* a = At(g.Scene.ActiveAnnotationIndex);
  if (a && a->Kind == kAnnotationNote) {
    SetNoteTextFromMemo(g.Scene.ActiveAnnotationIndex, lines);
  } else {
    // Written before the note is placed: kept for it.
    m.NoteMemoTyped = !Trim(JoinLabelLines(lines)).empty();
  }
}

bool AddPictureAnnotation(const std::string& file_name) {
  const std::string tail4 = UpperTail(file_name, 4), tail5 = UpperTail(file_name, 5);
  const bool jpeg = tail4 == ".JPG" || tail5 == ".JPEG";
  if (!jpeg && tail4 != ".BMP") {
    CenteredMessageDlg("Only BMP or JPG Pictures are supported.", TMsgDlgType::Error, mbOK);
    return false;
  }
  std::ifstream in(file_name, std::ios::binary | std::ios::ate);
  const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size < 0) {
    CenteredMessageDlg("The picture \"" + file_name + "\" cannot be read.", TMsgDlgType::Error,
                       mbOK);
    return false;
  }
  if (size > kLargestPictureFile) {
    CenteredMessageDlg("The picture \"" + file_name + "\" is larger than 256 MB.",
                       TMsgDlgType::Error, mbOK);
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    CenteredMessageDlg("The picture \"" + file_name + "\" cannot be read.", TMsgDlgType::Error,
                       mbOK);
    return false;
  }
  int width = 0, height = 0;
  std::string error = "No picture reader is available.";
  const TPictureDecoder* decoder = PictureDecoder();
  if (!decoder || !decoder->ReadSize(bytes, jpeg, width, height, error)) {
    CenteredMessageDlg("The picture \"" + file_name + "\" cannot be read:\r\n" + error,
                       TMsgDlgType::Error, mbOK);
    return false;
  }
  auto a = BackgroundRecord(kAnnotationPicture);
  a->Flags = jpeg ? 1 : 0;
  a->LeaderLength = 100.0f;
  a->Picture = std::move(bytes);
  a->P2 = {static_cast<float>(width), static_cast<float>(height), 0};
  AppendActive(std::move(a));
  return true;
}

void AddBackgroundText(const std::string& text, int size) {
  auto a = BackgroundRecord(kAnnotationBackgroundText);
  a->Text = text;
  a->TextSize = size;
  AppendActive(std::move(a));
}

void ChangeAnnotationText(int index, const std::string& text, int size) {
  TAnnotation* a = At(index);
  if (!a || a->Kind != kAnnotationBackgroundText) return;
  a->Text = text;
  a->TextSize = size;
}

void AnnotationDragStart(int x, int y, int index, int part) {
  TAnnotation* a = At(index);
  if (!a) return;
  ClearHotPickReadout();
  if (FirstDragCall(x, y)) return;
  if (a->Kind == kAnnotationNote) part = 1;
  const TVector3 e = part == 1 ? a->P1 : a->P2;
  const float d0 = VectorDot(a->DimDir, e);
  const int x0 = g.Pick.Nav.MouseDownX, y0 = g.Pick.Nav.MouseDownY;
  if (a->Kind == kAnnotationDistance && (a->Flags & (kDimAxisA | kDimAxisB))) {
    TVector3 p;
    if (!AxisDragPoint(a->P1, Unit(a->DimDir), x, y, x0, y0, p)) return EndDrag();
    const TVector3 motion = p - a->P1;
    a->P1 = a->P1 + motion;
    a->P2 = a->P2 + motion;
    return DragStepDone(x, y, true);
  }
  if (a->Kind == kAnnotationDistance) {
    CallService(Services().DisableUndoButtons);
    TVector3 p;
    if (!DragPlanePoint(x, y, a->DimDir, d0, e, (a->Flags & kDimStraight) != 0, p))
      return EndDrag();
    if (part == 1) {
      a->P2 = a->P2 + (p - a->P1);
      a->P1 = p;
    } else {
      a->P1 = a->P1 + (p - a->P2);
      a->P2 = p;
    }
    return DragStepDone(x, y, false);
  }
  if (a->Kind == kAnnotationAngle) {
    if (a->Flags & (kDimAxisA | kDimAxisB)) return;
    TVector3 p;
    if (!AxisDragPoint(a->P3, Unit(a->DimDir), x, y, x0, y0, p)) return EndDrag();
    const TVector3 motion = p - a->P3;
    a->P3 = p;
    a->P1 = a->P1 + motion;
    a->P2 = a->P2 + motion;
    return DragStepDone(x, y, true);
  }
  if (a->Kind == kAnnotationNote) {
    TVector3 hit, normal;
    TFacet* facet = nullptr;
    int file = 0, shell = 0;
    if (!PickFacet(x, y, hit, normal, facet, file, shell, false, true, false)) return;
    a->File1 = file;
    a->Shell1 = shell;
    a->P1 = hit;
    a->Dir1 = Unit(normal);
    return DragStepDone(x, y, true);
  }
}

void AnnotationDragMove(int x, int y, int index) {
  TAnnotation* a = At(index);
  if (!a) return;
  ClearHotPickReadout();
  if (FirstDragCall(x, y)) return;
  const int x0 = g.Pick.Nav.MouseDownX, y0 = g.Pick.Nav.MouseDownY;
  const float l = a->LeaderLength;
  if (a->Kind == kAnnotationPicture || a->Kind == kAnnotationBackgroundText) {
    const TViewport& vp = g.Display.Viewport;
    a->P1.X += static_cast<float>(x - x0);
    a->P1.Y += static_cast<float>(y - y0);
    if (a->P1.X + a->P2.X < 5) a->P1.X = 5 - a->P2.X;
    if (a->P1.X > vp.Width - 5) a->P1.X = static_cast<float>(vp.Width - 5);
    if (vp.Height - a->P1.Y < 5) a->P1.Y = static_cast<float>(vp.Height - 5);
    if (a->P1.Y + a->P2.Y < 5) a->P1.Y = 5 - a->P2.Y;
  } else if (a->Kind == kAnnotationDistance && (a->Flags & (kDimAxisA | kDimAxisB))) {
    CallService(Services().DisableUndoButtons);
    TVector3 m;
    VectorMidpoint(a->P1 + VectorScale(a->Dir1, 0.95f * l), a->P2 + VectorScale(a->Dir1, 0.95f * l),
                   m);
    float moved = 0;
    if (!AxisDragDistance(m, Unit(a->Dir1), x, y, x0, y0, moved)) return EndDrag();
    a->LeaderLength += moved;
  } else if ((a->Kind == kAnnotationDistance || a->Kind == kAnnotationRadius) &&
             (a->Flags & kDimStraight)) {
    CallService(Services().DisableUndoButtons);
    TVector3 m;
    if (a->Kind == kAnnotationRadius) {
      m = a->P1;
    } else {
      VectorMidpoint(a->P1, a->P2, m);
    }
    TVector3 p;
    if (!DragPlanePoint(x, y, a->DimDir, VectorDot(a->DimDir, m), m, true, p)) return EndDrag();
    if (a->Kind == kAnnotationDistance) {
      const TVector3 label = p + VectorScale(a->P1 - a->P2, 0.5f);
      a->Dir1 = Unit(label - a->P1);
      a->LeaderLength = PointDistance(label, a->P1);
    } else {
      const float r = PointDistance(a->P1, a->P2);
      a->Dir1 = Unit(p - a->P1);
      a->LeaderLength = PointDistance(p, a->P1) - r;
      a->P2 = a->P1 + VectorScale(a->Dir1, r);
    }
  } else if (a->Kind == kAnnotationAngle) {
    float moved = 0;
    if (!AxisDragDistance(a->P3, Unit(a->Dir1 + a->Dir2), x, y, x0, y0, moved)) return EndDrag();
    a->LeaderLength += moved;
  } else {
    const float s = 2.0f / std::max(1, g.Pick.Nav.TrackballWidth) * AnnotationViewScale();
    const TVector3 motion = VectorScale(CameraAxis(0), s * static_cast<float>(x - x0)) +
                            VectorScale(CameraAxis(1), -s * static_cast<float>(y - y0));
    const TVector3 label = a->P1 + VectorScale(a->Dir1, l) + motion;
    if (a->Kind != kAnnotationThickness) a->Dir1 = Unit(label - a->P1);
    a->LeaderLength = PointDistance(label, a->P1);
  }
  DragStepDone(x, y, true);
}

// ---- Transform follow-ups ---------------------------------------------------------------------

void MarkAnnotationsOfSelection() {
  for (auto& a : g.Scene.Annotations)
    if (a) a->MovedEnds = 0;
  for (const TVTNode* node : g.Scene.SelectedShells) {
    if (!node) continue;
    for (auto& a : g.Scene.Annotations) {
      if (!a) continue;
      if (a->File1 == node->FileIndex && (a->Shell1 == node->ShellIndex || a->Shell1 == 0))
        a->MovedEnds |= 1;
      if (a->File2 == node->FileIndex && (a->Shell2 == node->ShellIndex || a->Shell2 == 0))
        a->MovedEnds |= 2;
    }
  }
}

namespace {

// Moves the marked ends of every annotation: `point` maps a point, `direction` a direction.
template <class Point, class Direction>
void MoveMarkedEnds(Point&& point, Direction&& direction, bool turn_radius_axis) {
  for (auto& p : g.Scene.Annotations) {
    if (!p || !p->MovedEnds) continue;
    TAnnotation& a = *p;
    if (a.MovedEnds & 1) {
      a.P1 = point(a.P1);
      a.NormalA = direction(a.NormalA);
      a.Dir1 = direction(a.Dir1);
      if (a.OwnsList1)
        for (auto& run : a.PointList1)
          for (TVector3& v : run) v = point(v);
    }
    if (a.MovedEnds & 2) {
      a.P2 = point(a.P2);
      a.NormalB = direction(a.NormalB);
      if (a.Kind == kAnnotationAngle) a.Dir2 = direction(a.Dir2);
      if (a.OwnsList2)
        for (auto& run : a.PointList2)
          for (TVector3& v : run) v = point(v);
    }
    if (turn_radius_axis && a.Kind == kAnnotationRadius) a.DimDir = direction(a.DimDir);
  }
}

// The end of every follow-up: moved dimensions are checked, relabelled or removed, and the
// list is packed.
void FinishFollowUp() {
  const int n = static_cast<int>(g.Scene.Annotations.size());
  for (int i = 0; i < n; ++i) {
    const TAnnotation* a = At(i);
    if (!a || a->MovedEnds <= 0) continue;
    UpdateDimensionText(i, AnnotationStillValid(i) ? 0 : 2);
  }
  PackAnnotations();
  Ui().RedrawView();
}

}  // namespace

void AnnotationsFollowMove(const TVector3& delta) {
  MoveMarkedEnds([&](const TVector3& p) { return p + delta; }, [](const TVector3& d) { return d; },
                 false);
  FinishFollowUp();
}

void AnnotationsFollowRotate(const TVector3& minus_centre, const TVector3& axis, float angle_deg) {
  // A turn only: the axis's length must not scale the points.
  const TMatrix4 r = CreateRotationMatrixDeg(Unit(axis), angle_deg);
  MoveMarkedEnds(
      [&](const TVector3& p) {
        TVector3 t;
        VectorTransform(p + minus_centre, r, t);
        return t - minus_centre;
      },
      [&](const TVector3& d) {
        TVector3 t;
        VectorTransform(d, r, t);
        return Unit(t);
      },
      true);
  FinishFollowUp();
}

void AnnotationsFollowMirror(const TVector3& point, int plane) {
  const int axis = plane == 0 ? 2 : plane == 1 ? 1 : 0;
  const float c = (&point.X)[axis];
  MoveMarkedEnds(
      [&](const TVector3& p) {
        TVector3 q = p;
        (&q.X)[axis] = 2 * c - (&p.X)[axis];
        return q;
      },
      [&](const TVector3& d) {
        TVector3 q = d;
        (&q.X)[axis] = -(&d.X)[axis];
        return q;
      },
      false);
  FinishFollowUp();
}

void AnnotationsFollowScale(const TVector3& centre, const TVector3& factors) {
  const TVector3 f = factors;
  auto divided = [&](const TVector3& d) {
    return TVector3{f.X != 0 ? d.X / f.X : d.X, f.Y != 0 ? d.Y / f.Y : d.Y,
                    f.Z != 0 ? d.Z / f.Z : d.Z};
  };
  // Normals stay unit vectors, so that parallel faces still measure as parallel.
  MoveMarkedEnds(
      [&](const TVector3& p) {
        return TVector3{centre.X + (p.X - centre.X) * f.X, centre.Y + (p.Y - centre.Y) * f.Y,
                        centre.Z + (p.Z - centre.Z) * f.Z};
      },
      [&](const TVector3& d) { return Unit(divided(d)); }, false);
  const float mean = (f.X + f.Y + f.Z) / 3;
  for (auto& a : g.Scene.Annotations)
    if (a && a->MovedEnds) a->LeaderLength *= mean;
  FinishFollowUp();
}

bool AnnotationStillValid(int index) {
  TAnnotation* a = At(index);
  if (!a) return false;
  const bool face_a = a->Flags & kDimFaceA, face_b = a->Flags & kDimFaceB;
  const bool axis_a = a->Flags & kDimAxisA, axis_b = a->Flags & kDimAxisB;
  if (a->Kind == kAnnotationDistance && a->MovedEnds) {
    if (((face_a && face_b) || (axis_a && axis_b)) && !DirectionsParallel(a->NormalA, a->NormalB))
      return false;
    if (((face_a && axis_b) || (axis_a && face_b)) &&
        !DirectionsPerpendicular(a->NormalA, a->NormalB)) {
      return false;
    }
    TVector3 x;
    if (axis_a && axis_b &&
        LineLineIntersection(a->P1, a->P1 + a->NormalA, a->P2, a->P2 + a->NormalB, x)) {
      return false;
    }
    auto kind = [](uint8_t flags, uint8_t point, uint8_t axis) {
      if (flags & point) return kDimPickPoint;
      if (flags & axis) return kDimPickAxis;
      return kDimPickFace;
    };
    const int kind_a = kind(a->Flags, kDimPointA, kDimAxisA);
    const int kind_b = kind(a->Flags, kDimPointB, kDimAxisB);
    const TVector3 dir_a = kind_a == kDimPickAxis ? VectorScale(a->NormalA, 10) : a->NormalA;
    const TVector3 dir_b = kind_b == kDimPickAxis ? VectorScale(a->NormalB, 10) : a->NormalB;
    AdjustDimensionPoints(0, kind_a, a->P1, dir_a, kind_b, a->P2, dir_b);
    a->DimDir = Unit(a->P1 - a->P2);
    if (axis_b) {
      a->DimDir = a->NormalB;
    } else if (axis_a) {
      a->DimDir = a->NormalA;
    }
    return true;
  }
  if (a->Kind == kAnnotationAngle && a->MovedEnds) {
    const bool any_pair = (face_a || axis_a) && (face_b || axis_b);
    if (any_pair && DirectionsParallel(a->Dir1, a->Dir2)) return false;
    TVector3 x;
    if (axis_a && axis_b &&
        !LineLineIntersection(a->P1, a->P1 + a->NormalA, a->P2, a->P2 + a->NormalB, x)) {
      return false;
    }
    TVector3 n;
    VectorCross(a->Dir2, a->Dir1, n);
    a->DimDir = Unit(n);
    return true;
  }
  return true;
}

void ResetAnnotationShellRefs(int file, bool only_beyond_count) {
  const int count = ValidFileIndex(file) ? FileAt(file).ShellCount : 0;
  for (auto& a : g.Scene.Annotations) {
    if (!a) continue;
    if (a->File1 == file && (!only_beyond_count || a->Shell1 > count)) a->Shell1 = 0;
    if (a->File2 == file && (!only_beyond_count || a->Shell2 > count)) a->Shell2 = 0;
  }
}

void MeasureThicknessAtPoint(int x, int y) {
  ClearPickSlots(0);
  TVector3 hit, normal;
  TFacet* facet = nullptr;
  int file = 0, shell = 0;
  if (!PickFacet(x, y, hit, normal, facet, file, shell, false, true, false) || !facet) return;
  TVector3 opposite;
  float dist = 0;
  int hit_shell = 0;
  if (!ThicknessRayHit(hit, facet->Normal, facet, file, opposite, dist, hit_shell)) return;
  g.Pick.Modes.PickModeWallPoint = false;
  TPickSlot* slots = g.Pick.PickRecord;
  slots[1].Used = slots[2].Used = true;
  slots[1].RefPoint = hit;
  slots[2].RefPoint = opposite;
  slots[1].RefPointSet = slots[2].RefPointSet = true;
  for (int n = 1; n <= 2; ++n) {
    slots[n].File = file;
    slots[n].Shell = hit_shell;
  }
  g.UiState.Wall.PickedText = "Thickness: " + FormatFixed(PointDistance(hit, opposite), 3, 7);
  Ui().UiStateChanged();
}

void InitAnnotationServices() {
  TSceneServices& sv = Services();
  sv.MarkAnnotationsOfSelection = [] { MarkAnnotationsOfSelection(); };
  sv.AnnotationsFollowMove = [](const TVector3& d) { AnnotationsFollowMove(d); };
  sv.AnnotationsFollowRotate = [](const TVector3& c, const TVector3& axis, float angle) {
    AnnotationsFollowRotate(c, axis, angle);
  };
  sv.AnnotationsFollowMirror = [](const TVector3& p, int plane) {
    AnnotationsFollowMirror(p, plane);
  };
  sv.AnnotationsFollowScale = [](const TVector3& c, const TVector3& f) {
    AnnotationsFollowScale(c, f);
  };
  sv.ResetAnnotationShellRefs = [](int file, bool only) { ResetAnnotationShellRefs(file, only); };
  sv.UpdateDimensionText = [](int index, int mode) { UpdateDimensionText(index, mode); };
  sv.QuickNote = [](int x, int y) { QuickNoteAt(x, y); };
  sv.AnnotationModeChanged = [] { MeasureModeChange(); };
  sv.InformationPartChanged = [] { UpdateInfoFilePanel(); };
  sv.ClearHotPickReadout = [] { ClearHotPickReadout(); };
  sv.ResetHoverPickKind = [] { ResetHoverPickKind(); };
  sv.FreeTextureList = [](void* texture) {
    TTextureTiles* t = static_cast<TTextureTiles*>(texture);
    FreeTextureListLater(t);
  };
}

}  // namespace vx

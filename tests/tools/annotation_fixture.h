// The measuring tool's scenes for the tests: boxes and plates built with the scene code, a
// camera looking at them, and picks put into the two slots as the hover pick stores them.
#pragma once

#include "display/camera.h"
#include "display/pick_slots.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "support/mesh_fixtures.h"
#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <vector>

namespace vx::test {

class AnnotationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    BindServiceDoubles();
    SetUiHooks(&hooks_);
    ResetCamera();
    g.Display.Viewport = {0, 0, 400, 300};
    g.Display.AspectRatio = 400.0 / 300.0;
    g.Pick.Nav.TrackballWidth = 400;
    g.Pick.Nav.TrackballHeight = 300;
    g.Display.CurrentRenderState.Is3D = 1;
  }
  void TearDown() override {
    SetUiHooks(nullptr);
    ResetProgramState();
  }
  // The camera fitted to the scene and copied into the render state, as before a frame.
  static void FitCamera() {
    g.Display.CurrentRenderState.ToolMode = kToolAnnotation;
    ZoomToFit();
    FitZoomToViewport(false);
    g.Display.CurrentRenderState.Camera = g.Display.ViewState;
  }
  // The facets of shell (file, shell) whose normal is `normal`.
  static std::vector<TFacet*> FaceFacets(int file, int shell, const TVector3& normal) {
    std::vector<TFacet*> out;
    for (TFacet* f = ShellAt(file, shell).Facets; f; f = f->Next)
      if (AngleBetweenVectors(f->Normal, normal) < 0.1f) out.push_back(f);
    return out;
  }
  // A face pick as the hover stores it: the region's facets, a point on it, its normal.
  static void FacePick(int slot, int file, int shell, const TVector3& normal, const TVector3& p) {
    TPickSlot& s = g.Pick.PickRecord[slot];
    s = TPickSlot();
    s.Used = true;
    s.File = file;
    s.Shell = shell;
    s.PickKind = kPickKindPlane;
    s.Facets = FaceFacets(file, shell, normal);
    s.PickItem = s.Facets.empty() ? nullptr : s.Facets.front();
    s.ItemKind = kPickItemFacet;
    s.PickPoint = p;
    s.PickDirection = normal;
  }
  static void PointPick(int slot, int file, int shell, const TVector3& p,
                        const TVector3& direction = {0, 0, 1}, TFacet* facet = nullptr) {
    TPickSlot& s = g.Pick.PickRecord[slot];
    s = TPickSlot();
    s.Used = true;
    s.File = file;
    s.Shell = shell;
    s.PickKind = kPickKindPoint;
    s.PickPoint = p;
    s.PickDirection = direction;
    s.PickItem = facet;
    s.ItemKind = facet ? kPickItemFacet : kPickItemNone;
  }
  static void AxisPick(int slot, int file, int shell, const TVector3& p, const TVector3& d) {
    TPickSlot& s = g.Pick.PickRecord[slot];
    s = TPickSlot();
    s.Used = true;
    s.File = file;
    s.Shell = shell;
    s.PickKind = kPickKindEdge;
    s.PickPoint = p;
    s.PickDirection = d;
  }
  // The facet of the shell that contains p (the first in list order), or null.
  static TFacet* FacetAt(int file, int shell, const TVector3& p, const TVector3& normal) {
    for (TFacet* f : FaceFacets(file, shell, normal)) {
      const TVector3 a = VertexPosition(*f->Vertex[0]), b = VertexPosition(*f->Vertex[1]),
                     c = VertexPosition(*f->Vertex[2]);
      TVector3 n1, n2, n3;
      VectorCross(b - a, p - a, n1);
      VectorCross(c - b, p - b, n2);
      VectorCross(a - c, p - c, n3);
      if (VectorDot(n1, normal) >= 0 && VectorDot(n2, normal) >= 0 && VectorDot(n3, normal) >= 0)
        return f;
    }
    return nullptr;
  }
  static const TAnnotation& Annotation(int i) {
    return *g.Scene.Annotations[static_cast<size_t>(i)];
  }
  static bool SlotsCleared() {
    return !g.Pick.PickRecord[1].Used && !g.Pick.PickRecord[2].Used && g.Pick.MeasurePickCount == 1;
  }
  TScriptedHooks hooks_;
};

}  // namespace vx::test

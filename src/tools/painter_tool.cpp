#include "tools/painter_tool.h"

#include "display/camera.h"
#include "display/pick.h"
#include "display/pick_modes.h"
#include "display/pick_slots.h"
#include "display/view_input.h"
#include "elements/element_list.h"
#include "model/constants.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/mesh_edges.h"
#include "model/scene_files.h"
#include "model/services.h"
#include "model/strips.h"
#include "tools/tool_pages.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_set>

namespace vx {

namespace {

constexpr int kTransparencyMin = 5, kTransparencyMax = 75;
constexpr int kBrightnessMin = 1, kBrightnessMax = 100;

// The palette entry p (1..100) as a material; the next entry after it, 1 again after 100.
int PaletteMaterial(int& p) {
  const TByteRGB& c = PaintColors[static_cast<size_t>(p - 1)];
  p = p >= static_cast<int>(PaintColors.size()) ? 1 : p + 1;
  return MaterialIndexOfRGB(c.R / 255.0f, c.G / 255.0f, c.B / 255.0f);
}

// Gives the facet `material`; True when its colour really changed.
bool Recolour(TFacet& f, int material) {
  const bool changed = !SameMaterialColor(f.Material, material);
  f.Material = material;
  return changed;
}

// The end of every painting: edge lists (their colours) and display data anew where anything
// changed, the table compacted, the marks cleared.
void FinishPainting(bool changed) {
  if (changed) {
    g.Tools.MeshEdited = true;
    BuildEdgeLists(0, 0);
    MarkShellsDisplayChanged(0, 0);
  }
  CompactMaterials();
  ClearFacetPickMarks(0);
  Ui().StatusReady();
  Ui().RedrawView();
}

void BeginPainting() {
  ResetInteractionModes();
  ClearPickSlots(0);
  Ui().StatusBusy();
}

bool ChosenFile(int file_index, int f) { return file_index == 0 || file_index == f; }

// One colour per shell (per_shell) or per file, from palette position 1, over the chosen files.
void AutoColorElements(int file_index, bool per_shell) {
  BeginPainting();
  int p = 1;
  bool any = false;
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    if (!ChosenFile(file_index, f)) continue;
    TFileSet& file = FileAt(f);
    int material = per_shell ? 0 : PaletteMaterial(p);
    bool changed = false;
    for (int s = 1; s <= file.ShellCount; ++s) {
      if (per_shell) material = PaletteMaterial(p);
      for (TFacet* facet = file.Shells[s].Facets; facet; facet = facet->Next)
        changed = Recolour(*facet, material) || changed;
      SetShellsMaterial(f, s, material);
    }
    if (changed) file.Modified = 1;
    any = any || changed;
  }
  FinishPainting(any);
}

void StartAutoColor(bool surfaces) {
  if (g.UiState.Painter.PickPart && g.Scene.FileCount >= 2) {
    if (CenteredMessageDlg(kPainterPickPart, TMsgDlgType::Confirmation, mbOK | mbCancel) != mrOk)
      return;
    ResetInteractionModes();
    if (surfaces) {
      g.Pick.Modes.PickModePaintSurface = true;
    } else {
      g.Pick.Modes.PickModePaintPart = true;
    }
    Ui().SetMouseCursor(kCursorPanelPick);
    return;
  }
  if (surfaces) {
    AutoColorSurfaces(0);
  } else {
    AutoColorShells(0);
  }
}

}  // namespace

// ---- The colour table --------------------------------------------------------------------------

int MaterialIndexOfRGB(float red, float green, float blue) {
  for (int m = 1; m <= g.Scene.MaterialCount && m < static_cast<int>(g.Scene.Materials.size());
       ++m) {
    const TSceneMaterial& e = g.Scene.Materials[static_cast<size_t>(m)];
    if (e.Red == red && e.Green == green && e.Blue == blue) return m;
  }
  // Opaque, as the other entries of the table: a stored alpha below 1 makes a shell transparent.
  return AddMaterial(red, green, blue);
}

// ---- Opening and closing
// -------------------------------------------------------------------------

void TogglePainterTool() {
  if (g.UiState.Tools.Painter) {
    ClosePainterTool();
  } else {
    OpenPainterTool();
  }
}

void OpenPainterTool() {
  TUiState& u = g.UiState;
  if (g.Scene.FileCount <= 0) return;
  g.Pick.Modes.PickModePaintPart = g.Pick.Modes.PickModePaintSurface = false;
  g.Settings.DrawStrips = false;
  g.Tools.MeshEdited = false;
  CancelZoomInMode();
  StopAutoRotation();
  SwitchRightPanelPage(kRightPanelPainter);
  CloseOtherToolPanels(0);
  u.Tools.Painter = true;
  g.Display.CurrentRenderState.ToolMode = static_cast<uint8_t>(CurrentToolMode(u));
  u.Painter.Transparency =
      std::clamp(static_cast<int>(std::lround(g.Display.PaintTransparency * 100.0f)),
                 kTransparencyMin, kTransparencyMax);
  ClearFacetPickMarks(0);
  ClearPickSlots(0);
  CallService(Services().UpdateToolToggleButtons);
  Ui().UiStateChanged();
  Ui().RedrawView();
}

void ClosePainterTool() {
  if (!g.UiState.Tools.Painter && g.UiState.RightPanelMode != kRightPanelPainter) return;
  SwitchRightPanelPage(kRightPanelElementList);
  g.UiState.Tools.Painter = false;
  CallService(Services().UpdateToolToggleButtons);
  Ui().UiStateChanged();
  Ui().RedrawView();
}

// ---- Track bars
// ----------------------------------------------------------------------------------

void SetGlobalTransparency(int position) {
  const int p = std::clamp(position, kTransparencyMin, kTransparencyMax);
  g.UiState.Painter.Transparency = p;
  g.Display.PaintTransparency = static_cast<float>(p) / 100.0f;
  Ui().RedrawView();
}

void SetGlobalShininess(int position) {
  const int p = std::clamp(position, kBrightnessMin, kBrightnessMax);
  g.UiState.Painter.Brightness = p;
  const float s = static_cast<float>(p) / 100.0f;
  float* specular = g.Display.MaterialSpecular;
  specular[0] = specular[1] = specular[2] = s;
  specular[3] = 1.0f;
  Ui().RedrawView();
}

// ---- Picking ---------------------------------------------------------------------------------

void PainterPickKindChosen(int kind) {
  ResetInteractionModes();
  if (kind >= kRepairPickFacet && kind <= kRepairPickConnectedFacets)
    g.Input.RepairPickKind = static_cast<uint8_t>(kind);
  Ui().UiStateChanged();
}

void PainterStartPick() {
  CancelZoomInMode();
  ResetInteractionModes();
  g.Pick.Modes.PickModeWindow = true;
  Ui().SetMouseCursor(kCursorPanelMeasure);
}

void UnmarkPainterSelection() {
  ResetInteractionModes();
  ClearPickSlots(0);
  ClearFacetPickMarks(0);
  Ui().RedrawView();
}

// ---- Painting
// ------------------------------------------------------------------------------------

void PaintMarkedFacets(const TPainterColorDialog& ask) {
  std::vector<TFacet*>& picked = g.Pick.PickRecord[1].Facets;
  if (picked.empty()) {
    CenteredMessageDlg(kPainterNothingSelected, TMsgDlgType::Information, mbOK);
    return;
  }
  uint32_t color = 0xFFFFFF;
  if (!ask || !ask(color)) return;
  Ui().StatusBusy();
  const int material = MaterialIndexOfColor(color);
  const std::unordered_set<const TFacet*> chosen(picked.begin(), picked.end());
  picked.clear();
  bool any = false;
  // Through the files, so that each facet's own file is the one marked modified; a facet that
  // is no longer in the scene is not touched.
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    TFileSet& file = FileAt(f);
    bool changed = false;
    for (int s = 1; s <= file.ShellCount; ++s)
      for (TFacet* facet = file.Shells[s].Facets; facet; facet = facet->Next)
        if (chosen.count(facet)) changed = Recolour(*facet, material) || changed;
    if (changed) file.Modified = 1;
    any = any || changed;
  }
  FinishPainting(any);
}

void AutoColorParts() { AutoColorElements(0, false); }

void AutoColorShells(int file_index) { AutoColorElements(file_index, true); }

void AutoColorSurfaces(int file_index) {
  BeginPainting();
  int p = 1;
  bool any = false;
  const float tolerance = g.Settings.SurfaceTolerance;
  ClearFacetVisitMarks(file_index);
  const uint32_t visited = g.Mesh.FacetVisitEpoch;
  std::deque<TFacet*> queue;
  for (int f = 1; f <= g.Scene.FileCount; ++f) {
    if (!ChosenFile(file_index, f)) continue;
    TFileSet& file = FileAt(f);
    bool changed = false;
    for (int s = 1; s <= file.ShellCount; ++s) {
      for (TFacet* seed = file.Shells[s].Facets; seed; seed = seed->Next) {
        if (seed->VisitStamp == visited) continue;
        const int material = PaletteMaterial(p);
        queue.assign(1, seed);
        while (!queue.empty()) {
          TFacet* facet = queue.front();
          queue.pop_front();
          if (facet->VisitStamp == visited) continue;
          facet->VisitStamp = visited;
          changed = Recolour(*facet, material) || changed;
          for (TFacet* n : facet->Neighbour)
            if (n && n->VisitStamp != visited &&
                AngleBetweenVectors(facet->Normal, n->Normal) < tolerance)
              queue.push_back(n);
        }
      }
    }
    if (changed) file.Modified = 1;
    any = any || changed;
  }
  // The strip streams keep their old colours until the page closes and rebuilds them.
  FinishPainting(any);
}

void StartAutoColorShells() { StartAutoColor(false); }

void StartAutoColorSurfaces() { StartAutoColor(true); }

void PainterPickPartAt(int x, int y, bool surfaces) {
  int file = 0, shell = 0;
  if (!PickShellAt(x, y, file, shell) || !ValidFileIndex(file)) return;
  if (surfaces) {
    AutoColorSurfaces(file);
  } else {
    AutoColorShells(file);
  }
}

}  // namespace vx

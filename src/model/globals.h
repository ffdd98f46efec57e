// Program-wide state in one record with one instance: the scene, the running load, the mesh
// work state, the start-up state, the settings and what the store keeps beside them, the view,
// picking, the view's input, the state of the window's controls, the running save and the
// tools' work state, each a record of its own (model/state/). Every subsystem reads and writes
// it directly; ResetProgramState() returns all of it to the start values (tests call it before
// each case).
#pragma once

#include "model/pool.h"
#include "model/scene.h"
#include "model/settings_values.h"
#include "model/state/display_state.h"
#include "model/state/input_state.h"
#include "model/state/load_state.h"
#include "model/state/mesh_state.h"
#include "model/state/pick_state.h"
#include "model/state/publish_state.h"
#include "model/state/scene_state.h"
#include "model/state/startup_state.h"
#include "model/state/store_state.h"
#include "model/state/tool_state.h"
#include "model/state/ui_state.h"

namespace vx {

// Node pools of the scene lists; every list node of every shell comes from here.
struct TScenePools {
  TNodePool<TFacet> Facets{65536};
  TNodePool<TVertex> Vertices{131072};
  TNodePool<TMeshEdge> MeshEdges;
  TNodePool<TBadEdge> BadEdges;
  TNodePool<TSectionSegment> SectionSegments;
  TNodePool<TSectionContourNode> SectionContours;
  void Release() {
    Facets.Release();
    Vertices.Release();
    MeshEdges.Release();
    BadEdges.Release();
    SectionSegments.Release();
    SectionContours.Release();
  }
  void Recycle() {
    Facets.Recycle();
    Vertices.Recycle();
    MeshEdges.Recycle();
    BadEdges.Recycle();
    SectionSegments.Recycle();
    SectionContours.Recycle();
  }
};

struct TProgramState {
  TSceneState Scene;
  TLoadState Load;
  TMeshWorkState Mesh;
  TStartupState Startup;
  TSettingValues Settings;
  TStoreState Store;
  TDisplayState Display;
  TPickState Pick;
  TInputState Input;
  TUiState UiState;
  TPublishState Publish;
  TToolState Tools;
};

// The one instance. Its node pools live beside it so a reset frees every node at once.
extern TProgramState g;
extern TScenePools gPools;

// Bindings are wiring, not state, and a reset leaves them alone: the UI hooks (model/hooks.h),
// the services (model/services.h), the view-input hooks, the loader's reader table and the
// viewer start's readers are set by whoever binds them (the window, or a test).

// Frees the whole scene (every node of every list) and returns every variable to its start value.
// keep_pool_memory: the node pools keep their blocks for the nodes to come, so a program that
// resets the scene many times (the fuzz targets) does not map and touch that memory anew.
void ResetProgramState(bool keep_pool_memory = false);

}  // namespace vx

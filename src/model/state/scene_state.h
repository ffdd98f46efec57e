// The scene: the loaded files with their shells, the material table, the annotations, the custom
// views and animations, the element tree and the 2D drawing.
#pragma once

#include "model/annotations.h"
#include "model/drawing2d.h"
#include "model/element_tree.h"
#include "model/scene.h"
#include "model/view_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

// One colour of the material table or of the import colour table.
struct TSceneMaterial {
  int32_t UseCount = 0;
  int32_t ExportIndex = 0;
  float Red = 0, Green = 0, Blue = 0;
  float Alpha = 1;
};

// Shell identity kept across a re-split.
struct TOldShell {
  std::string Name;
  std::string Path;
  TFacet* FirstFacet = nullptr;
  int32_t NewIndex = 0;
  uint8_t Transparent = 0;
  uint8_t Visible = 1;
};

// The element list's rows: the nodes of the element tree that the list shows, in display order
// (the root is no row), which of them are selected and which has the focus, and the width the
// list gives its one column. Rows hold tree nodes only until the next refresh; a rebuild of the
// tree empties them (and counts up TreeGeneration, so that whatever names a node by its row can
// tell that the node is gone).
struct TElementListState {
  std::vector<TVTNode*> Rows;        // row n shows Rows[n]
  std::vector<uint8_t> RowSelected;  // one entry per row
  int32_t FocusedRow = -1;           // -1: none
  int32_t ColumnWidth = 10;          // the widest row: text width plus its indentation
  uint64_t TreeGeneration = 0;       // rebuilds of ElementTree since the start
  // The display as it was before the last show or hide (per-shell states only), or before the
  // last stored view was applied (the whole display): what "Undo last Show/Hide" and
  // "Previous View" put back.
  TcView UndoView;
};

struct TSceneState {
  std::vector<TFileSet> Files{1};  // from index 1
  int32_t FileCount = 0;
  int32_t CurrentFileIndex = 0;
  // Grows whenever shells or files are deleted, split, merged or rebuilt, so that what refers to
  // shells by number can tell that its numbers may name other shells now.
  uint64_t StructureStamp = 0;
  bool Data3DLoaded = false, Data2DLoaded = false;
  std::vector<TSceneMaterial> Materials{1};  // from index 1
  int32_t MaterialCount = 0;
  int32_t RandomColorIndex = 1;
  std::vector<TOldShell> OldShells;  // from index 1 while a re-split runs
  std::vector<TcView> CustomViews;
  std::vector<TAnimation> Animations;
  // Dimensions, notes and background items in drawing order. An entry is null only between
  // FreeAnnotation and the caller's removal of the entry.
  std::vector<std::unique_ptr<TAnnotation>> Annotations;
  int32_t ActiveAnnotationIndex = -1;  // selected annotation, -1 none

  TVirtualTree ElementTree;  // files, assemblies and shells of the element list
  TElementListState List;
  // Element-tree nodes: the selection, the shells the transform tools highlight, the shells
  // the highlight timer blinks, and the element picked with the explode tool. A rebuild of the
  // tree empties all four.
  std::vector<TVTNode*> SelectedShells, ExplodeShells, HintShells;
  TVTNode* ExplodePickedNode = nullptr;

  std::unique_ptr<TGeometry2D> Drawing2D;  // the loaded drawing, or empty
  // The 2D colour table, from index 1, indexed by the entities' colour numbers. Records of the
  // material layout: Red, Green, Blue, Alpha (0..1); UseCount holds the colour's print pen width
  // in thousandths of a millimetre (0 or less: not set); ExportIndex is free for use counting.
  std::vector<TSceneMaterial> Colors2D{1};
};

}  // namespace vx

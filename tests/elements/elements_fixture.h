// The scene the element-list tests work on: files of disjoint boxes whose shells carry names and
// assembly paths, with the element list's services bound (the other services are the doubles)
// and a list control that records what it is told.
#pragma once

#include "elements/element_hooks.h"
#include "elements/element_list.h"
#include "elements/element_services.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/materials.h"
#include "model/mesh_build.h"
#include "support/mesh_fixtures.h"
#include "support/service_doubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {

// One shell of a test file: its name, its assembly path and the box it is.
struct TPart {
  std::string Name;
  std::string Path;
  float Size = 1;  // edge of the box
};

// A list control that counts what it is told; captions measure 6 pixels a character.
class TRecordingListView : public TElementListView {
 public:
  int RowsChangedCalls = 0, SelectionChangedCalls = 0, Repaints = 0;
  int Top = 0;
  void RowsChanged() override { ++RowsChangedCalls; }
  void SelectionChanged() override { ++SelectionChangedCalls; }
  void Repaint() override { ++Repaints; }
  void ScrollRowToTop(int row) override { Top = row; }
  int TopRow() override { return Top; }
  int TextWidth(const std::string& text, bool) override {
    return static_cast<int>(text.size()) * 6;
  }
};

class ElementsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    BindServiceDoubles();
    InitElementServices();
    SetUiHooks(&hooks_);
    SetElementListView(&view_);
  }
  void TearDown() override {
    SetElementListView(nullptr);
    ElementDialogs() = TElementDialogs();
    SetUiHooks(nullptr);
    ResetProgramState();
    BindServiceDoubles();
  }

  // A file of one box per part, spaced along x; the shells keep the parts' order, names and
  // paths. The tree and the rows are rebuilt.
  static int AddFile(const std::string& name, const std::vector<TPart>& parts,
                     uint8_t save_kind = 2) {
    if (g.Scene.MaterialCount == 0) AddMaterial(0.5f, 0.5f, 0.5f);
    const int f = NewTestFile(name.c_str());
    InitVertexHash();
    float x = 0;
    for (const TPart& p : parts) {
      for (const auto& t : Box({x, 0, 0}, {x + p.Size, p.Size, p.Size})) AddRawTriangle(f, t);
      x += p.Size + 1;
    }
    FreeVertexHash();
    BuildMesh(f);
    TFileSet& file = g.Scene.Files[f];
    file.SaveKind = save_kind;
    for (size_t i = 0; i < parts.size(); ++i) {
      TShell& s = file.Shells[i + 1];
      s.Name = parts[i].Name;
      s.Path = parts[i].Path;
    }
    g.Scene.Data3DLoaded = true;
    g.Scene.CurrentFileIndex = f;
    RebuildElementTree();
    RefreshElementList();
    return f;
  }
  // The captions of the rows, indented by two blanks a level below the files.
  static std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int r = 0; r < ElementRowCount(); ++r) {
      const TVTNode* n = RowNode(r);
      rows.push_back(std::string(static_cast<size_t>(2 * (n->Level - 1)), ' ') + n->Name);
    }
    return rows;
  }
  static int RowNamed(const std::string& name) {
    for (int r = 0; r < ElementRowCount(); ++r)
      if (RowNode(r)->Name == name) return r;
    return -1;
  }
  // Selects exactly the rows of these names (the list control's click).
  static void Select(const std::vector<std::string>& names) {
    for (int r = 0; r < ElementRowCount(); ++r) SetRowSelected(r, false);
    for (const std::string& n : names) SetRowSelected(RowNamed(n), true);
    StoreListSelection();
  }
  static TShell& Shell(int f, int s) { return g.Scene.Files[f].Shells[s]; }

  TScriptedHooks hooks_;
  TRecordingListView view_;
};

}  // namespace vx::test

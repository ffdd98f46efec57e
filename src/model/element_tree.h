// The element tree behind the element list: the root, one node per loaded file under it, the
// assembly levels of the shells' paths below each file, and one node per shell.
//
// A shell's assembly path is a run of level names, each followed by "+:+" (level shown
// expanded) or "-:-" (collapsed); names are trimmed, empty names are skipped and a last name
// without a mark is a collapsed level.
//
// Storage: the tree owns every node. Nodes are carved from blocks of the tree and reused after
// Clear, so rebuilding a tree of many thousands of shells allocates almost nothing; a node
// pointer stays valid until the next Clear (or the tree's destruction). Children keep their
// insertion order; a child array grows in steps of 1000 entries. Walks are iterative, so a
// hostile path with a great many levels cannot exhaust the stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class TVTNode {
 public:
  TVTNode() = default;
  TVTNode(const TVTNode&) = delete;
  TVTNode& operator=(const TVTNode&) = delete;
  virtual ~TVTNode() = default;

  std::string Name;                // file name, assembly level name or shell name
  std::vector<TVTNode*> Children;  // in display order; owned by the tree
  TVTNode* Parent = nullptr;       // null for the root
  int32_t FileIndex = 0;           // 0 for the root
  int32_t ShellIndex = 0;          // 0 for the root, file and assembly nodes
  int32_t Level = 0;               // root 0, files 1, ...
  bool IsAssembly = false;
  bool Expanded = true;
  bool Selected = false;
  int64_t SortKey = 0;  // scratch key of the element-list sort

  int32_t ChildCount() const { return static_cast<int32_t>(Children.size()); }

  // First direct child named exactly `name` (case-sensitive): true and node = the child; else
  // false and node = this.
  bool FindChild(const std::string& name, TVTNode*& node);
  // Depth first, this node first: the first node with both indices equal; null when none.
  // ShellIndex 0 finds the file node, which precedes its assembly nodes.
  TVTNode* FindByIndex(int32_t file_index, int32_t shell_index);
  // Display-order successor in the whole tree, collapsed nodes included: the first child, else
  // the next sibling of this node or of its nearest ancestor that has one; null after the last.
  TVTNode* NextNode() const;
  // 1, plus the visible counts of the children when expanded.
  int32_t VisibleCount() const;
  // Number of nodes of the subtree (this node included) with Selected set.
  int32_t SelectedCount() const;
  // First descendant with Selected, depth first (a child before its own children); null when
  // none. This node itself is not considered.
  TVTNode* FirstSelected() const;
  // These four change the descendants only, never this node.
  void ClearSelection();
  void ClearSortKeys();
  void ExpandAll();
  void CollapseAll();
  // `base_name` when no child has that name, else base_name + ":" + n for the smallest n >= 1
  // that no child has.
  std::string UniqueChildName(const std::string& base_name) const;

 private:
  friend class TVirtualTree;
  // Position in the parent's child array when it was last seen; checked before use because
  // other code reorders children.
  mutable int32_t IndexHint = 0;
};

// The tree object is its own root: IsAssembly set, no name, indices 0.
class TVirtualTree : public TVTNode {
 public:
  TVirtualTree();
  TVirtualTree(TVirtualTree&& other) noexcept;
  TVirtualTree& operator=(TVirtualTree&& other) noexcept;
  ~TVirtualTree() override = default;

  TVTNode* Root() { return this; }
  // Number of nodes added since the last Clear.
  int32_t NodeCount = 0;

  // Frees every node below the root; the root's name and child array are emptied.
  void Clear();
  // Appends a node as the last child of `parent` (null: the root) with Level = parent's + 1 and
  // IsAssembly = (shell_index == 0); returns it.
  TVTNode* AddChild(int32_t file_index, int32_t shell_index, const std::string& name, bool expanded,
                    TVTNode* parent);
  // Adds the shell node under the levels of `path` below `parent`, creating the missing levels
  // (they take the path's expanded flags; existing ones keep theirs); returns the shell node.
  // Levels are only ever matched against non-shell nodes, so a shell that shares its name with
  // an assembly level never receives children.
  TVTNode* AddPath(int32_t file_index, int32_t shell_index, const std::string& name,
                   const std::string& path, TVTNode* parent);
  // Follows the levels of `path` from `start` (null: the root) through non-shell children by
  // exact name; the node of the last level, or null when a level is missing or the path names
  // no level at all.
  TVTNode* FindPath(TVTNode* start, const std::string& path);

 private:
  TVTNode* NewNode();
  void ReleaseNodes();

  static constexpr size_t kBlockNodes = 1024;
  std::vector<std::unique_ptr<TVTNode[]>> Blocks;
  size_t UsedNodes = 0;  // nodes handed out from Blocks since the last Clear
};

// One level of an assembly path.
struct TPathLevel {
  std::string Name;
  bool Expanded = false;
};

// Splits an assembly path into its non-empty, trimmed level names with their expanded flags.
std::vector<TPathLevel> SplitAssemblyPath(const std::string& path);

}  // namespace vx

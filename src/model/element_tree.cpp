#include "model/element_tree.h"

#include "model/text_utils.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace vx {

namespace {

// Calls visit(node) for every descendant of `top` in depth-first order (a node before its
// children, children in order). visit returns whether to descend into the node's children.
template <class Visit>
void ForEachDescendant(const TVTNode* top, Visit&& visit) {
  std::vector<TVTNode*> stack(top->Children.rbegin(), top->Children.rend());
  while (!stack.empty()) {
    TVTNode* node = stack.back();
    stack.pop_back();
    if (visit(node)) stack.insert(stack.end(), node->Children.rbegin(), node->Children.rend());
  }
}

// The first child named `name` that is not a shell node, or null.
TVTNode* FindLevelChild(TVTNode* node, const std::string& name) {
  for (TVTNode* child : node->Children)
    if (child->ShellIndex == 0 && child->Name == name) return child;
  return nullptr;
}

}  // namespace

std::vector<TPathLevel> SplitAssemblyPath(const std::string& path) {
  std::vector<TPathLevel> levels;
  const std::string s = Trim(path);
  // The next position of each mark is remembered until it is passed, so that a path of many
  // levels is split in linear time (the same marks PosOfTreeSeparator finds from each start).
  size_t next_minus = s.find("-:-"), next_plus = s.find("+:+");
  size_t pos = 0;
  while (pos < s.size()) {
    if (next_minus < pos) next_minus = s.find("-:-", pos);
    if (next_plus < pos) next_plus = s.find("+:+", pos);
    const size_t mark = std::min(next_minus, next_plus);
    const size_t end = mark == std::string::npos ? s.size() : mark;
    std::string name = Trim(s.substr(pos, end - pos));
    if (!name.empty()) {
      levels.push_back({std::move(name), mark != std::string::npos && s[mark] == '+'});
    }
    if (mark == std::string::npos) break;
    pos = mark + kTreeSeparatorLength;
  }
  return levels;
}

// ---- TVTNode ---------------------------------------------------------------------------------

bool TVTNode::FindChild(const std::string& name, TVTNode*& node) {
  for (TVTNode* child : Children) {
    if (child->Name == name) {
      node = child;
      return true;
    }
  }
  node = this;
  return false;
}

TVTNode* TVTNode::FindByIndex(int32_t file_index, int32_t shell_index) {
  if (FileIndex == file_index && ShellIndex == shell_index) return this;
  TVTNode* found = nullptr;
  ForEachDescendant(this, [&](TVTNode* node) {
    if (found) return false;
    if (node->FileIndex == file_index && node->ShellIndex == shell_index) {
      found = node;
      return false;
    }
    return true;
  });
  return found;
}

TVTNode* TVTNode::NextNode() const {
  if (!Children.empty()) return Children.front();
  const TVTNode* node = this;
  while (node->Parent) {
    const std::vector<TVTNode*>& siblings = node->Parent->Children;
    int32_t i = node->IndexHint;
    if (i < 0 || i >= static_cast<int32_t>(siblings.size()) || siblings[i] != node) {
      i = 0;
      while (i < static_cast<int32_t>(siblings.size()) && siblings[i] != node) ++i;
      node->IndexHint = i;
    }
    if (i + 1 < static_cast<int32_t>(siblings.size())) {
      siblings[i + 1]->IndexHint = i + 1;
      return siblings[i + 1];
    }
    node = node->Parent;
  }
  return nullptr;
}

int32_t TVTNode::VisibleCount() const {
  if (!Expanded) return 1;
  int32_t count = 1;
  ForEachDescendant(this, [&](TVTNode* node) {
    ++count;
    return node->Expanded;
  });
  return count;
}

int32_t TVTNode::SelectedCount() const {
  int32_t count = Selected ? 1 : 0;
  ForEachDescendant(this, [&](TVTNode* node) {
    if (node->Selected) ++count;
    return true;
  });
  return count;
}

TVTNode* TVTNode::FirstSelected() const {
  TVTNode* found = nullptr;
  ForEachDescendant(this, [&](TVTNode* node) {
    if (found) return false;
    if (node->Selected) found = node;
    return !found;
  });
  return found;
}

void TVTNode::ClearSelection() {
  ForEachDescendant(this, [](TVTNode* node) {
    node->Selected = false;
    return true;
  });
}

void TVTNode::ClearSortKeys() {
  ForEachDescendant(this, [](TVTNode* node) {
    node->SortKey = 0;
    return true;
  });
}

void TVTNode::ExpandAll() {
  ForEachDescendant(this, [](TVTNode* node) {
    node->Expanded = true;
    return true;
  });
}

void TVTNode::CollapseAll() {
  ForEachDescendant(this, [](TVTNode* node) {
    node->Expanded = false;
    return true;
  });
}

std::string TVTNode::UniqueChildName(const std::string& base_name) const {
  // Mark the numbers already taken, then pick the smallest free one: the same answer as trying
  // n = 1, 2, ... against every child, in one pass over the children.
  bool base_taken = false;
  std::vector<bool> taken(Children.size() + 2, false);
  for (const TVTNode* child : Children) {
    const std::string& name = child->Name;
    if (name == base_name) {
      base_taken = true;
      continue;
    }
    if (name.size() <= base_name.size() + 1 || name.compare(0, base_name.size(), base_name) != 0 ||
        name[base_name.size()] != ':')
      continue;
    const char* first = name.data() + base_name.size() + 1;
    const char* last = name.data() + name.size();
    if (*first < '1' || *first > '9') continue;  // "Part:01" is not "Part:1"
    size_t n = 0;
    const auto [end, ec] = std::from_chars(first, last, n);
    if (ec == std::errc() && end == last && n < taken.size()) taken[n] = true;
  }
  if (!base_taken) return base_name;
  size_t n = 1;
  while (taken[n]) ++n;
  return base_name + ":" + std::to_string(n);
}

// ---- TVirtualTree ----------------------------------------------------------------------------

TVirtualTree::TVirtualTree() { IsAssembly = true; }

TVirtualTree::TVirtualTree(TVirtualTree&& other) noexcept : TVirtualTree() {
  *this = std::move(other);
}

TVirtualTree& TVirtualTree::operator=(TVirtualTree&& other) noexcept {
  if (this == &other) return *this;
  Clear();
  Name = std::exchange(other.Name, {});
  Children = std::exchange(other.Children, {});
  FileIndex = other.FileIndex;
  ShellIndex = other.ShellIndex;
  Level = other.Level;
  IsAssembly = other.IsAssembly;
  Expanded = other.Expanded;
  Selected = other.Selected;
  SortKey = other.SortKey;
  NodeCount = std::exchange(other.NodeCount, 0);
  Blocks = std::exchange(other.Blocks, {});
  UsedNodes = std::exchange(other.UsedNodes, 0);
  for (TVTNode* child : Children) child->Parent = this;
  return *this;
}

void TVirtualTree::ReleaseNodes() {
  for (size_t i = 0; i < UsedNodes; ++i) {
    TVTNode& node = Blocks[i / kBlockNodes][i % kBlockNodes];
    node.Name.clear();
    std::vector<TVTNode*>().swap(node.Children);
  }
  UsedNodes = 0;
}

void TVirtualTree::Clear() {
  ReleaseNodes();
  Name.clear();
  std::vector<TVTNode*>().swap(Children);
  NodeCount = 0;
}

TVTNode* TVirtualTree::NewNode() {
  if (UsedNodes == Blocks.size() * kBlockNodes)
    Blocks.push_back(std::make_unique<TVTNode[]>(kBlockNodes));
  TVTNode* node = &Blocks[UsedNodes / kBlockNodes][UsedNodes % kBlockNodes];
  ++UsedNodes;
  node->Name.clear();
  node->Children.clear();
  node->Parent = nullptr;
  node->FileIndex = 0;
  node->ShellIndex = 0;
  node->Level = 0;
  node->IsAssembly = false;
  node->Expanded = true;
  node->Selected = false;
  node->SortKey = 0;
  node->IndexHint = 0;
  return node;
}

TVTNode* TVirtualTree::AddChild(int32_t file_index, int32_t shell_index, const std::string& name,
                                bool expanded, TVTNode* parent) {
  if (!parent) parent = this;
  TVTNode* node = NewNode();
  node->Name = name;
  node->Parent = parent;
  node->FileIndex = file_index;
  node->ShellIndex = shell_index;
  node->Level = parent->Level + 1;
  node->IsAssembly = shell_index == 0;
  node->Expanded = expanded;
  // Child arrays grow in steps of 1000 so that a file of tens of thousands of shells does not
  // reallocate on every node.
  std::vector<TVTNode*>& children = parent->Children;
  if (children.size() % 1000 == 0) children.reserve(children.size() + 1001);
  node->IndexHint = static_cast<int32_t>(children.size());
  children.push_back(node);
  ++NodeCount;
  return node;
}

TVTNode* TVirtualTree::AddPath(int32_t file_index, int32_t shell_index, const std::string& name,
                               const std::string& path, TVTNode* parent) {
  if (!parent) parent = this;
  TVTNode* node = parent;
  bool creating = false;
  for (const TPathLevel& level : SplitAssemblyPath(path)) {
    TVTNode* child = creating ? nullptr : FindLevelChild(node, level.Name);
    if (!child) {
      creating = true;
      child = AddChild(file_index, 0, level.Name, level.Expanded, node);
    }
    node = child;
  }
  return AddChild(file_index, shell_index, name, true, node);
}

TVTNode* TVirtualTree::FindPath(TVTNode* start, const std::string& path) {
  if (!start) start = this;
  const std::vector<TPathLevel> levels = SplitAssemblyPath(path);
  if (levels.empty()) return nullptr;
  TVTNode* node = start;
  for (const TPathLevel& level : levels) {
    node = FindLevelChild(node, level.Name);
    if (!node) return nullptr;
  }
  return node;
}

}  // namespace vx

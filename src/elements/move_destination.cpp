#include "elements/move_destination.h"

#include "model/globals.h"
#include "model/hooks.h"
#include "model/text_utils.h"
#include "model/unique_file_name.h"

namespace vx {

namespace {

// AddDestinationLevel: the file and assembly children of `node` below `parent`.
void AddLevel(TDestinationDialog& d, const TVTNode* node, int parent) {
  struct TItem {
    const TVTNode* Node;
    int Parent;
  };
  std::vector<TItem> stack;
  for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
    stack.push_back({*it, parent});
  while (!stack.empty()) {
    const TItem item = stack.back();
    stack.pop_back();
    const TVTNode* c = item.Node;
    if (c->Children.empty()) continue;  // shells and empty assemblies never appear
    if (d.Mode == TDestinationDialog::GroupMode && d.FileFilter != 0 && c->FileIndex != 0 &&
        c->FileIndex != d.FileFilter)
      continue;
    if (c->Selected) continue;  // a selected element cannot be its own destination
    TDestinationNode n;
    n.Text = c->Name;
    n.Parent = item.Parent;
    const bool is_file = c->Parent && !c->Parent->Parent;
    if (!is_file) {
      n.Image = 4;
    } else if (d.Mode == TDestinationDialog::ReArrangeMode &&
               c->FileIndex != g.Scene.CurrentFileIndex) {
      n.Image = 3;
    } else {
      n.Image = 2;
    }
    d.Nodes.push_back(n);
    const int index = static_cast<int>(d.Nodes.size()) - 1;
    if (is_file && n.Image == 2) d.Initial = index;
    for (auto it = c->Children.rbegin(); it != c->Children.rend(); ++it)
      stack.push_back({*it, index});
  }
}

bool IsChildOf(const TDestinationDialog& d, int node, int parent) {
  return d.Nodes[static_cast<size_t>(node)].Parent == parent;
}

}  // namespace

std::vector<int> DestinationChildren(const TDestinationDialog& d, int parent) {
  std::vector<int> children;
  for (int i = 0; i < static_cast<int>(d.Nodes.size()); ++i)
    if (IsChildOf(d, i, parent)) children.push_back(i);
  return children;
}

void BuildDestinationTree(TDestinationDialog& d) {
  d.Nodes.clear();
  d.Initial = d.Group = d.Chosen = -1;
  const TVirtualTree& tree = g.Scene.ElementTree;
  if (tree.VisibleCount() - 1 > 0) AddLevel(d, &tree, -1);
  if (d.Nodes.empty()) return;
  ChooseDestinationNode(d, 0);
}

std::string UniqueChildTreeName(const TDestinationDialog& d, const std::string& base, int parent,
                                int skip) {
  std::string suffix;
  int n = 0;
  for (bool again = true; again;) {
    again = false;
    for (int i : DestinationChildren(d, parent)) {
      if (i == skip) continue;
      if (d.Nodes[static_cast<size_t>(i)].Text == base + suffix) {
        suffix = ":" + std::to_string(++n);
        again = true;
        break;
      }
    }
  }
  return base + suffix;
}

int AddDestinationFile(TDestinationDialog& d) {
  TDestinationNode n;
  n.Text = MakeUniqueFileName("NewFile", g.Scene.FileCount, true);
  n.State = 1;
  n.Image = 2;
  d.Nodes.push_back(n);
  const int index = static_cast<int>(d.Nodes.size()) - 1;
  ChooseDestinationNode(d, index);
  return index;
}

int AddDestinationAssembly(TDestinationDialog& d, int parent) {
  if (parent < 0 || parent >= static_cast<int>(d.Nodes.size())) {
    CenteredMessageDlg("Please select a File or Assembly where the new Assembly should be created.",
                       TMsgDlgType::Information, mbOK);
    return -1;
  }
  TDestinationNode n;
  n.Text = UniqueChildTreeName(d, "NewAssembly", parent);
  n.State = 1;
  n.Image = 4;
  n.Parent = parent;
  d.Nodes.push_back(n);
  const int index = static_cast<int>(d.Nodes.size()) - 1;
  ChooseDestinationNode(d, index);
  return index;
}

std::string RenameDestinationNode(TDestinationDialog& d, int node, const std::string& text) {
  if (node < 0 || node >= static_cast<int>(d.Nodes.size())) return text;
  TDestinationNode& n = d.Nodes[static_cast<size_t>(node)];
  if (n.State < 1) return n.Text;
  const std::string s = Trim(text);
  if (s.empty()) return n.Text;
  if (n.Image != 4) {
    n.Text = MakeUniqueFileName(s, g.Scene.FileCount, true);
    return n.Text;
  }
  // The edited node still carries its old name while the names are compared.
  const std::string r = UniqueChildTreeName(d, s, n.Parent);
  if (r != s)
    CenteredMessageDlg(
        "You already have a Assembly with this Name on this Level.\r\n\r\nTo be unique the Name "
        "will be changed.",
        TMsgDlgType::Information, mbOK);
  n.Text = r;
  return r;
}

void ChooseDestinationNode(TDestinationDialog& d, int node) {
  if (node < 0 || node >= static_cast<int>(d.Nodes.size()) || node == d.Group) return;
  d.Chosen = node;
  if (d.Mode != TDestinationDialog::GroupMode) return;
  if (d.Group >= 0) {
    // The group node is the last one: it moves under the chosen node.
    d.Nodes[static_cast<size_t>(d.Group)].Parent = node;
    d.Nodes[static_cast<size_t>(d.Group)].Text = d.NameText;
    return;
  }
  TDestinationNode group;
  group.Text = d.NameText;
  group.Image = 0;
  group.Parent = node;
  d.Nodes.push_back(group);
  d.Group = static_cast<int>(d.Nodes.size()) - 1;
}

void DestinationOf(const TDestinationDialog& d, std::string& file, std::string& path) {
  file.clear();
  path.clear();
  int i = d.Chosen;
  if (i < 0 || i >= static_cast<int>(d.Nodes.size())) return;
  while (d.Nodes[static_cast<size_t>(i)].Parent >= 0) {
    path = d.Nodes[static_cast<size_t>(i)].Text + "+:+" + path;
    i = d.Nodes[static_cast<size_t>(i)].Parent;
  }
  file = d.Nodes[static_cast<size_t>(i)].Text;
}

}  // namespace vx

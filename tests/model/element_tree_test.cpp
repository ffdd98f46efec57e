#include "model/element_tree.h"
#include "model/globals.h"
#include "model/text_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vx {
namespace {

// The subtree as text: name, then for non-shell nodes '+' (expanded) or '-' (collapsed), then
// the children in parentheses.
std::string Dump(const TVTNode* node) {
  std::string s = node->Name;
  if (node->ShellIndex == 0) s += node->Expanded ? "+" : "-";
  if (!node->Children.empty()) {
    s += "(";
    for (size_t i = 0; i < node->Children.size(); ++i) {
      if (i) s += ",";
      s += Dump(node->Children[i]);
    }
    s += ")";
  }
  return s;
}

class ElementTreeTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  TVirtualTree& tree = g.Scene.ElementTree;
};

TEST_F(ElementTreeTest, AddPathBuildsAndReusesAssemblyLevels) {
  struct Shell {
    const char* name;
    const char* path;
  };
  struct Case {
    const char* name;
    std::vector<Shell> shells;
    const char* expected;  // Dump of the file node
  };
  const Case cases[] = {
      {"two levels, second shell reuses them",
       {{"S1", "A+:+B-:-"}, {"S2", "A+:+B-:-"}},
       "F+(A+(B-(S1,S2)))"},
      {"empty path hangs under the file", {{"S1", ""}}, "F+(S1)"},
      {"blank second level is skipped", {{"S1", "A+:+   -:-C+:+"}}, "F+(A+(C+(S1)))"},
      {"path of marks only", {{"S1", "+:+-:-"}}, "F+(S1)"},
      {"last name without a mark is collapsed", {{"S1", "A+:+B"}}, "F+(A+(B-(S1)))"},
      {"names are trimmed", {{"S1", "  A +:+ B -:-  "}, {"S2", "A+:+B-:-"}}, "F+(A+(B-(S1,S2)))"},
      {"existing levels keep their state",
       {{"S1", "A-:-"}, {"S2", "A+:+B+:+"}},
       "F+(A-(S1,B+(S2)))"},
      {"shared prefix, new branch",
       {{"S1", "A+:+B+:+"}, {"S2", "A+:+C-:-"}},
       "F+(A+(B+(S1),C-(S2)))"},
      {"names are case-sensitive", {{"S1", "A+:+"}, {"S2", "a+:+"}}, "F+(A+(S1),a+(S2))"},
      // A shell named like a level must not become an assembly: the level gets its own node.
      {"shell named like a level", {{"A", ""}, {"S2", "A+:+"}}, "F+(A,A+(S2))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree.Clear();
    TVTNode* file = tree.AddChild(1, 0, "F", true, nullptr);
    int shell_index = 0;
    for (const Shell& s : c.shells) {
      TVTNode* node = tree.AddPath(1, ++shell_index, s.name, s.path, file);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(node->Name, s.name);
      EXPECT_EQ(node->ShellIndex, shell_index);
      EXPECT_FALSE(node->IsAssembly);
      EXPECT_TRUE(node->Children.empty());
    }
    EXPECT_EQ(Dump(file), c.expected);
  }
}

TEST_F(ElementTreeTest, AddChildSetsLevelKindAndCount) {
  EXPECT_TRUE(tree.IsAssembly);
  EXPECT_EQ(tree.Root(), &tree);
  EXPECT_EQ(tree.Parent, nullptr);
  TVTNode* file = tree.AddChild(2, 0, "part.stl", true, nullptr);
  TVTNode* shell = tree.AddPath(2, 5, "Body", "Top+:+Sub-:-", file);
  TVTNode* sub = shell->Parent;
  TVTNode* top = sub->Parent;
  EXPECT_EQ(top->Parent, file);
  EXPECT_EQ(file->Parent, &tree);
  EXPECT_EQ(file->Level, 1);
  EXPECT_EQ(top->Level, 2);
  EXPECT_EQ(sub->Level, 3);
  EXPECT_EQ(shell->Level, 4);
  EXPECT_TRUE(file->IsAssembly);
  EXPECT_TRUE(top->IsAssembly);
  EXPECT_FALSE(shell->IsAssembly);
  EXPECT_EQ(top->FileIndex, 2);
  EXPECT_EQ(top->ShellIndex, 0);
  EXPECT_EQ(tree.NodeCount, 4);

  tree.Clear();
  EXPECT_EQ(tree.NodeCount, 0);
  EXPECT_EQ(tree.ChildCount(), 0);
  EXPECT_TRUE(tree.Name.empty());
  TVTNode* again = tree.AddChild(1, 0, "next", false, nullptr);
  EXPECT_EQ(again->Name, "next");
  EXPECT_FALSE(again->Expanded);
  EXPECT_TRUE(again->Children.empty());
  EXPECT_EQ(tree.NodeCount, 1);
}

TEST_F(ElementTreeTest, FindPathFollowsLevels) {
  TVTNode* file = tree.AddChild(1, 0, "F", true, nullptr);
  TVTNode* s1 = tree.AddPath(1, 1, "S1", "A+:+B-:-", file);
  tree.AddPath(1, 2, "A", "", file);  // a shell named like the first level
  struct Case {
    const char* path;
    const TVTNode* expected;
  };
  const Case cases[] = {
      {"", nullptr},
      {"+:+-:-", nullptr},
      {"A+:+B-:-", s1->Parent},
      {"A-:-B+:+", s1->Parent},  // marks do not take part in the search
      {" A +:+", s1->Parent->Parent},
      {"A+:+C-:-", nullptr},
      {"B-:-", nullptr},
      {"A+:+B-:-S1", nullptr},  // shells are not levels
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(tree.FindPath(file, c.path), c.expected);
  }
  EXPECT_EQ(tree.FindPath(nullptr, "F+:+A+:+"), s1->Parent->Parent);
}

TEST_F(ElementTreeTest, FindChildAndFindByIndex) {
  TVTNode* f1 = tree.AddChild(1, 0, "F1", true, nullptr);
  TVTNode* a = tree.AddPath(1, 1, "S1", "A+:+", f1)->Parent;
  TVTNode* s2 = tree.AddPath(1, 2, "S2", "", f1);
  TVTNode* f2 = tree.AddChild(2, 0, "F2", true, nullptr);
  TVTNode* s21 = tree.AddPath(2, 1, "S1", "A+:+", f2);

  TVTNode* node = nullptr;
  EXPECT_TRUE(f1->FindChild("A", node));
  EXPECT_EQ(node, a);
  EXPECT_FALSE(f1->FindChild("a", node));
  EXPECT_EQ(node, f1);

  EXPECT_EQ(tree.FindByIndex(1, 0), f1);  // the file node precedes its assembly nodes
  EXPECT_EQ(tree.FindByIndex(1, 2), s2);
  EXPECT_EQ(tree.FindByIndex(2, 1), s21);
  EXPECT_EQ(tree.FindByIndex(2, 0), f2);
  EXPECT_EQ(tree.FindByIndex(0, 0), &tree);
  EXPECT_EQ(tree.FindByIndex(3, 0), nullptr);
  EXPECT_EQ(a->FindByIndex(1, 0), a);  // the start node itself comes first
  EXPECT_EQ(f2->FindByIndex(1, 2), nullptr);
}

TEST_F(ElementTreeTest, NextNodeWalksInDisplayOrder) {
  TVTNode* f1 = tree.AddChild(1, 0, "F1", true, nullptr);
  tree.AddPath(1, 1, "S1", "A-:-B-:-", f1);
  tree.AddPath(1, 2, "S2", "A-:-", f1);
  tree.AddPath(1, 3, "S3", "", f1);
  TVTNode* f2 = tree.AddChild(2, 0, "F2", true, nullptr);
  tree.AddPath(2, 1, "T1", "", f2);

  auto walk = [&] {
    std::string order;
    int guard = 0;
    for (const TVTNode* n = tree.NextNode(); n && guard < 100; n = n->NextNode(), ++guard)
      order += n->Name + " ";
    return order;
  };
  EXPECT_EQ(walk(), "F1 A B S1 S2 S3 F2 T1 ");
  EXPECT_EQ(tree.FindByIndex(2, 1)->NextNode(), nullptr);

  // Other code reorders children in place; the walk must follow the new order.
  std::reverse(f1->Children.begin(), f1->Children.end());
  std::reverse(tree.Children.begin(), tree.Children.end());
  EXPECT_EQ(walk(), "F2 T1 F1 S3 A B S1 S2 ");
  EXPECT_EQ(tree.FindByIndex(1, 2)->NextNode(), nullptr);
}

TEST_F(ElementTreeTest, CountsSelectionAndFlags) {
  TVTNode* f1 = tree.AddChild(1, 0, "F1", true, nullptr);
  TVTNode* s1 = tree.AddPath(1, 1, "S1", "A+:+B-:-", f1);
  TVTNode* s2 = tree.AddPath(1, 2, "S2", "A+:+", f1);
  TVTNode* s3 = tree.AddPath(1, 3, "S3", "", f1);
  TVTNode* a = s2->Parent;
  TVTNode* b = s1->Parent;

  // Root, F1, A, B (collapsed: S1 hidden), S2, S3.
  EXPECT_EQ(tree.VisibleCount(), 6);
  EXPECT_EQ(b->VisibleCount(), 1);
  f1->Expanded = false;
  EXPECT_EQ(tree.VisibleCount(), 2);
  tree.ExpandAll();
  EXPECT_EQ(tree.VisibleCount(), 7);
  a->CollapseAll();
  EXPECT_TRUE(a->Expanded);  // only the descendants change
  EXPECT_FALSE(b->Expanded);
  EXPECT_EQ(tree.VisibleCount(), 6);

  EXPECT_EQ(tree.FirstSelected(), nullptr);
  EXPECT_EQ(tree.SelectedCount(), 0);
  s3->Selected = true;
  s1->Selected = true;
  a->Selected = true;
  EXPECT_EQ(tree.SelectedCount(), 3);
  EXPECT_EQ(tree.FirstSelected(), a);  // depth first: A before its own children
  EXPECT_EQ(a->FirstSelected(), s1);   // the node itself is not considered
  EXPECT_EQ(a->SelectedCount(), 2);
  a->ClearSelection();
  EXPECT_TRUE(a->Selected);
  EXPECT_FALSE(s1->Selected);
  EXPECT_TRUE(s3->Selected);
  tree.ClearSelection();
  EXPECT_EQ(tree.SelectedCount(), 0);

  s1->SortKey = 5;
  f1->SortKey = 9;
  tree.SortKey = 3;
  tree.ClearSortKeys();
  EXPECT_EQ(s1->SortKey, 0);
  EXPECT_EQ(f1->SortKey, 0);
  EXPECT_EQ(tree.SortKey, 3);
}

TEST_F(ElementTreeTest, UniqueChildName) {
  struct Case {
    std::vector<std::string> children;
    const char* expected;
  };
  const Case cases[] = {
      {{}, "Part"},
      {{"Other"}, "Part"},
      {{"Part:1"}, "Part"},
      {{"Part"}, "Part:1"},
      {{"Part", "Part:1"}, "Part:2"},
      {{"Part", "Part:2"}, "Part:1"},
      {{"Part:1", "Part", "Part:3", "Part:2"}, "Part:4"},
      {{"Part", "Part:01", "Part:1x", "Part:", "part:1"}, "Part:1"},
      {{"Part", "Part:1", "Part:99999999999999999999999"}, "Part:2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    tree.Clear();
    for (const std::string& name : c.children) tree.AddChild(1, 0, name, true, nullptr);
    EXPECT_EQ(tree.UniqueChildName("Part"), c.expected);
  }
}

TEST_F(ElementTreeTest, UniqueChildNameMatchesTryingNumbersInTurn) {
  // Against the plain rule: try n = 1, 2, ... until no child has the name.
  for (int pattern = 0; pattern < 64; ++pattern) {
    tree.Clear();
    for (int bit = 0; bit < 6; ++bit) {
      if (!(pattern >> bit & 1)) continue;
      tree.AddChild(1, 0, bit == 0 ? std::string("B") : "B:" + std::to_string(bit), true, nullptr);
    }
    auto has = [&](const std::string& name) {
      return std::any_of(tree.Children.begin(), tree.Children.end(),
                         [&](const TVTNode* n) { return n->Name == name; });
    };
    std::string expected = "B";
    for (int n = 1; has(expected); ++n) expected = "B:" + std::to_string(n);
    EXPECT_EQ(tree.UniqueChildName("B"), expected) << pattern;
  }
}

TEST_F(ElementTreeTest, DeepPathDoesNotExhaustTheStack) {
  std::string path;
  const int levels = 50000;
  for (int i = 0; i < levels; ++i) path += "L+:+";
  TVTNode* file = tree.AddChild(1, 0, "F", true, nullptr);
  TVTNode* shell = tree.AddPath(1, 1, "S", path, file);
  EXPECT_EQ(shell->Level, levels + 2);
  EXPECT_EQ(tree.VisibleCount(), levels + 3);
  EXPECT_EQ(tree.FindByIndex(1, 1), shell);
  EXPECT_EQ(tree.FindPath(file, path), shell->Parent);
  shell->Selected = true;
  EXPECT_EQ(tree.FirstSelected(), shell);
  tree.CollapseAll();
  EXPECT_EQ(tree.VisibleCount(), 2);
  int count = 0;
  for (const TVTNode* n = tree.NextNode(); n; n = n->NextNode()) ++count;
  EXPECT_EQ(count, levels + 2);
}

TEST_F(ElementTreeTest, ResetAndMoveKeepTheRootConsistent) {
  tree.AddChild(1, 0, "F", true, nullptr);
  ResetProgramState();
  EXPECT_EQ(g.Scene.ElementTree.ChildCount(), 0);
  EXPECT_EQ(g.Scene.ElementTree.NodeCount, 0);

  TVirtualTree a;
  TVTNode* f = a.AddChild(1, 0, "F", true, nullptr);
  a.AddPath(1, 1, "S", "A+:+", f);
  TVirtualTree b(std::move(a));
  EXPECT_EQ(b.ChildCount(), 1);
  EXPECT_EQ(b.Children[0]->Parent, &b);
  EXPECT_EQ(b.NodeCount, 3);
  EXPECT_EQ(a.ChildCount(), 0);
  EXPECT_EQ(Dump(b.Children[0]), "F+(A+(S))");
  a = std::move(b);
  EXPECT_EQ(a.Children[0]->Parent, &a);
  EXPECT_EQ(a.FindByIndex(1, 1)->Name, "S");
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// The splitting rule written plainly with PosOfTreeSeparator.
std::vector<TPathLevel> SplitDirect(const std::string& path) {
  std::vector<TPathLevel> levels;
  const std::string s = Trim(path);
  size_t pos = 0;
  while (pos < s.size()) {
    const size_t mark = PosOfTreeSeparator(s, pos);
    const std::string name =
        Trim(s.substr(pos, mark == std::string::npos ? std::string::npos : mark - pos));
    if (!name.empty()) levels.push_back({name, mark != std::string::npos && s[mark] == '+'});
    if (mark == std::string::npos) break;
    pos = mark + 3;
  }
  return levels;
}

TEST(AssemblyPath, SplitMatchesTheSeparatorSearch) {
  // Every string of up to 7 characters over the characters that make up marks and names.
  const std::string alphabet = "+-: a";
  std::vector<std::string> inputs = {""};
  for (size_t begin = 0, len = 0; len < 7; ++len) {
    const size_t end = inputs.size();
    for (size_t i = begin; i < end; ++i)
      for (char c : alphabet) inputs.push_back(inputs[i] + c);
    begin = end;
  }
  for (const std::string& in : inputs) {
    const auto fast = SplitAssemblyPath(in);
    const auto slow = SplitDirect(in);
    ASSERT_EQ(fast.size(), slow.size()) << '"' << in << '"';
    for (size_t i = 0; i < fast.size(); ++i) {
      EXPECT_EQ(fast[i].Name, slow[i].Name) << '"' << in << '"';
      EXPECT_EQ(fast[i].Expanded, slow[i].Expanded) << '"' << in << '"';
    }
  }
}

}  // namespace
}  // namespace vx

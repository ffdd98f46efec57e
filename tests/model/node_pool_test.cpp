// The node pools' room (freed nodes are handed out again before new blocks are made) and the
// collection of a list's nodes in list order.
#include "model/pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace vx {
namespace {

struct TNode {
  double Payload[11] = {};
  TNode* Next = nullptr;
};

std::vector<TNode*> Take(TNodePool<TNode>& pool, size_t n) {
  std::vector<TNode*> nodes(n);
  for (TNode*& p : nodes) p = pool.Alloc();
  return nodes;
}

TEST(NodePool, FreedNodesAreRoomForTheNextLoad) {
  // A scene loaded, cleared and loaded again: the second load reserves the room it needs and
  // finds it in the nodes the first one gave back.
  TNodePool<TNode> pool(64);
  pool.Reserve(1000);
  const size_t capacity = pool.CapacityCount();
  ASSERT_GE(capacity, 1000u);
  for (TNode* n : Take(pool, 1000)) pool.Free(n);
  pool.Reserve(1000);
  EXPECT_EQ(pool.CapacityCount(), capacity);
  const std::vector<TNode*> again = Take(pool, 1000);
  EXPECT_EQ(pool.CapacityCount(), capacity);

  // Half of them given back: room for that half and the blocks' unused end, and only the rest is
  // new.
  for (size_t i = 0; i < again.size(); i += 2) pool.Free(again[i]);
  const size_t room = capacity - pool.LiveCount();
  pool.Reserve(room + 200);
  EXPECT_GE(pool.CapacityCount(), capacity + 200);
  EXPECT_LT(pool.CapacityCount(), capacity + 200 + 64);
  Take(pool, room + 200);
  EXPECT_LT(pool.CapacityCount(), capacity + 200 + 64);
}

// A list through `nodes` in the order given, and what AppendList collects of it beside what a
// walk along it collects.
void ExpectListCollectedInOrder(const TNodePool<TNode>& pool, const std::vector<TNode*>& nodes,
                                const std::string& label) {
  for (size_t i = 0; i < nodes.size(); ++i)
    nodes[i]->Next = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
  std::vector<TNode*> walked, collected = {nullptr};  // an entry before: it is appended to
  for (TNode* n = nodes.empty() ? nullptr : nodes[0]; n; n = n->Next) walked.push_back(n);
  pool.AppendList(nodes.empty() ? nullptr : nodes[0], &TNode::Next, collected);
  ASSERT_EQ(collected.size(), walked.size() + 1) << label;
  EXPECT_EQ(collected[0], nullptr) << label;
  EXPECT_TRUE(std::equal(walked.begin(), walked.end(), collected.begin() + 1)) << label;
}

TEST(NodePool, ListsAreCollectedInListOrder) {
  SetParallelWorkers(4);
  // Blocks large enough for stretches that are checked on all cores.
  TNodePool<TNode> pool(40000);
  std::vector<TNode*> made = Take(pool, 150000);  // one after the other across four blocks
  // Freed nodes in a second stretch, so that lists may run into free slots.
  std::vector<TNode*> gaps = Take(pool, 50000);
  for (size_t i = 0; i < gaps.size(); i += 1000) pool.Free(gaps[i]);
  std::vector<TNode*> with_gaps;
  for (size_t i = 0; i < gaps.size(); ++i)
    if (i % 1000) with_gaps.push_back(gaps[i]);
  TNode outside;  // not one of the pool's
  std::mt19937 random(7);

  const std::vector<std::pair<std::string, std::function<std::vector<TNode*>()>>> cases = {
      {"empty", [] { return std::vector<TNode*>(); }},
      {"one node", [&] { return std::vector<TNode*>{made[5]}; }},
      {"made in one go", [&] { return made; }},
      {"running to a block's end",
       [&] { return std::vector<TNode*>(made.begin(), made.begin() + 40000); }},
      {"made backwards",
       [&] {
         std::vector<TNode*> v(made.rbegin(), made.rend());
         return v;
       }},
      {"shuffled",
       [&] {
         std::vector<TNode*> v = made;
         std::shuffle(v.begin(), v.end(), random);
         return v;
       }},
      {"one node left out far into a stretch",
       [&] {
         std::vector<TNode*> v = made;
         v.erase(v.begin() + 70001);
         return v;
       }},
      {"two nodes swapped now and then",
       [&] {
         std::vector<TNode*> v = made;
         for (size_t i = 100; i + 1 < v.size(); i += 9973) std::swap(v[i], v[i + 1]);
         return v;
       }},
      {"every other node, then the others",
       [&] {
         std::vector<TNode*> v;
         for (size_t i = 0; i < made.size(); i += 2) v.push_back(made[i]);
         for (size_t i = 1; i < made.size(); i += 2) v.push_back(made[i]);
         return v;
       }},
      {"the second stretch, past its freed nodes", [&] { return with_gaps; }},
      {"a node of no pool between two runs",
       [&] {
         std::vector<TNode*> v(made.begin(), made.begin() + 30000);
         v.push_back(&outside);
         v.insert(v.end(), made.begin() + 30000, made.end());
         return v;
       }},
  };
  for (const auto& [label, make] : cases) ExpectListCollectedInOrder(pool, make(), label);
  SetParallelWorkers(0);
}

}  // namespace
}  // namespace vx

// The node pools' room: freed nodes are handed out again before new blocks are made.
#include "model/pool.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vx

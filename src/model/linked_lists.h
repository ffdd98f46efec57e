// Appending to the scene's singly linked lists (facets, vertices, edges), each kept as a head
// and a tail pointer and linked through the nodes' Next.
#pragma once

namespace vx {

// Appends the linked nodes first .. last (last->Next is left as it is).
template <class Node>
void AppendRun(Node*& head, Node*& tail, Node* first, Node* last) {
  if (head)
    tail->Next = first;
  else
    head = first;
  tail = last;
}

template <class Node>
void AppendNode(Node*& head, Node*& tail, Node* node) {
  AppendRun(head, tail, node, node);
}

}  // namespace vx

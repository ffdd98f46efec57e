// What the mesh writers (VRML, 3DS, POV-Ray, Moray) share: a line buffer with the number formats
// of the text files, the progress of a write, item lists formatted on all cores and written in
// order, the arrays of a shell's nodes and their numbering kept beside the scene (a writer never
// writes into the scene it reads), and UTF-8 names.
//
// Every number is written through std::to_chars: the user's locale never changes a file. Lines
// end in CR LF.
#pragma once

#include "model/parallel.h"
#include "model/pool.h"
#include "model/scene.h"
#include "publish/byte_sink.h"
#include "publish/writers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class TTextOut {
 public:
  TTextOut() = default;
  TTextOut(TTextOut&&) = default;
  TTextOut& operator=(TTextOut&&) = default;

  TTextOut& Add(std::string_view s) {
    if (!s.empty()) std::memcpy(Room(s.size()), s.data(), s.size());
    size_ += s.size();
    return *this;
  }
  TTextOut& Char(char c) {
    *Room(1) = c;
    ++size_;
    return *this;
  }
  TTextOut& Blanks(int n) {
    if (n <= 0) return *this;
    std::memset(Room(static_cast<size_t>(n)), ' ', static_cast<size_t>(n));
    size_ += static_cast<size_t>(n);
    return *this;
  }
  // "%d".
  TTextOut& Int(int64_t v);
  // "%<width>.<decimals>f", blanks in front up to width.
  TTextOut& Fixed(double v, int decimals, int width = 0);
  // "%.7e" as these files write it: one digit, the point, six digits, "E", the exponent's sign
  // and at least three exponent digits (1.5 gives 1.500000E+000, -0.25 gives -2.500000E-001).
  TTextOut& Sci7(double v);
  // CR LF.
  TTextOut& EndLine() { return Add("\r\n"); }
  // Blanks, the text and CR LF.
  TTextOut& Line(int blanks, std::string_view s) { return Blanks(blanks).Add(s).EndLine(); }

  std::string_view View() const { return {data_.get(), size_}; }
  size_t Size() const { return size_; }
  void Clear() { size_ = 0; }

 private:
  // Room for n more bytes at the end.
  char* Room(size_t n) { return size_ + n <= capacity_ ? data_.get() + size_ : Grow(n); }
  char* Grow(size_t n);

  std::unique_ptr<char[]> data_;
  size_t size_ = 0, capacity_ = 0;
};

// "%.7e" of TTextOut::Sci7 as a string.
std::string FormatSci7(double v);

// The progress bar of a write: one step each time the share of the work done passes the
// threshold, which starts at 5 percent and grows by 5 with every step.
class TWriteProgress {
 public:
  TWriteProgress(const TWriteReport& report, int64_t total) : report_(report), total_(total) {}
  // `done` items of `total` are done (the count only grows).
  void At(int64_t done);
  // The threshold starts again at 5 percent (a second part of the work with a total of its own).
  void Restart(int64_t total) {
    total_ = total;
    threshold_ = 5.0;
  }

 private:
  const TWriteReport& report_;
  int64_t total_;
  double threshold_ = 5.0;
};

// Writes the text of items 0 .. count - 1 in order: format(i, out) appends item i. Blocks of
// items are formatted on all cores, each into a buffer of its own, and written one after the
// other, so the output is what a loop over the items gives. progress(done) is called on this
// thread after each written block. False when the sink failed.
bool WriteItems(TByteSink& sink, size_t count, const std::function<void(size_t, TTextOut&)>& format,
                const std::function<void(size_t)>& progress = {});

inline bool WriteText(TByteSink& sink, const TTextOut& text) {
  return sink.Write(text.View().data(), text.Size());
}

// Numbers of nodes by address, in an open-addressing table over a power-of-two size.
class TAddressNumbers {
 public:
  // Room for n nodes.
  void Reserve(size_t n);
  // Gives `node` the number (a node set twice keeps the last number).
  void Set(const void* node, int32_t number);
  // The node's number, -1 when it has none.
  int32_t Find(const void* node) const;
  size_t Size() const { return count_; }

 private:
  size_t Slot(const void* node) const;

  std::vector<const void*> keys_;
  std::vector<int32_t> values_;
  size_t count_ = 0;
  size_t mask_ = 0;
};

// Numbers of the nodes of one of the scene's pools (vertices, facets), kept beside the scene so
// that a writer never writes into the nodes it reads: an array indexed by the nodes' pool slots,
// and an address table for nodes from elsewhere. One table serves a writer's shells in turn.
template <class T>
class TNodeNumbers {
 public:
  explicit TNodeNumbers(const TNodePool<T>& pool) : pool_(pool) {}

  // nodes[i] gets the number i (on all cores); the numbers given before are forgotten.
  void Number(const std::vector<T*>& nodes) {
    ParallelFor(given_.size(), [&](size_t i) {
      if (given_[i] != TNodePool<T>::NoSlot()) by_slot_[given_[i]] = -1;
    });
    others_ = TAddressNumbers();
    if (by_slot_.size() < pool_.CapacityCount()) by_slot_.resize(pool_.CapacityCount(), -1);
    given_.resize(nodes.size());
    ParallelFor(nodes.size(), [&](size_t i) {
      given_[i] = pool_.SlotOf(nodes[i]);
      if (given_[i] != TNodePool<T>::NoSlot()) by_slot_[given_[i]] = static_cast<int32_t>(i);
    });
    for (size_t i = 0; i < nodes.size(); ++i)
      if (given_[i] == TNodePool<T>::NoSlot()) others_.Set(nodes[i], static_cast<int32_t>(i));
  }
  // Gives one more node a number.
  void Set(const T* node, int32_t number) {
    const size_t slot = pool_.SlotOf(node);
    if (slot == TNodePool<T>::NoSlot()) {
      others_.Set(node, number);
      return;
    }
    if (by_slot_.size() <= slot) by_slot_.resize(slot + 1, -1);
    by_slot_[slot] = number;
    given_.push_back(slot);
  }
  // The node's number, -1 when it has none. Safe from several threads.
  int32_t Find(const T* node) const {
    const size_t slot = pool_.SlotOf(node);
    if (slot != TNodePool<T>::NoSlot()) return slot < by_slot_.size() ? by_slot_[slot] : -1;
    return others_.Find(node);
  }

 private:
  const TNodePool<T>& pool_;
  std::vector<int32_t> by_slot_;
  std::vector<size_t> given_;  // the slots numbered, forgotten by the next Number
  TAddressNumbers others_;
};

// A shell's facets and vertices in list order.
std::vector<TFacet*> ShellFacets(const TShell& shell);
std::vector<TVertex*> ShellVertices(const TShell& shell);

// `s` with every byte that does not belong to a well-formed UTF-8 sequence replaced by
// `replacement`.
std::string ValidUtf8(std::string_view s, char replacement = '_');

// The first at most `max_bytes` bytes of s, cut before a UTF-8 sequence that would not fit whole.
std::string CutUtf8(std::string_view s, size_t max_bytes);

}  // namespace vx

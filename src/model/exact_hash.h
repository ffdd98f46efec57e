// Open-addressing hash table keyed on exact float coordinates, used for welding vertices and
// matching edges. Keys compare with ==, so -0.0 and +0.0 are one key and a NaN key never matches
// (it is stored anew each time, as an exact comparison demands); the hash folds -0.0 into +0.0.
//
// Power-of-two capacity, linear probing, grown at three-quarter load; deletion shifts the following
// run back (no tombstones). Every slot carries a generation stamp, so Clear() costs O(1) however
// large the table has grown, which the per-shell passes of the mesh builder rely on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace vx {

inline uint32_t FloatKeyBits(float f) {
  if (f == 0.0f) f = 0.0f;  // -0.0 hashes as +0.0
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

inline uint32_t MixHash(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

// Key: a struct with operator== and a static uint32_t Hash(const Key&).
template <class Key, class Value>
class TExactHashTable {
 public:
  explicit TExactHashTable(size_t initial_capacity = 1024) { Allocate(RoundUp(initial_capacity)); }

  size_t Size() const { return count_; }

  // Empties the table; keeps its memory.
  void Clear() {
    count_ = 0;
    if (++gen_ == 0) {  // stamps wrapped: reset them all once
      for (auto& s : slots_) s.gen = 0;
      gen_ = 1;
    }
  }

  // Releases the memory and returns to a small table.
  void Reset(size_t initial_capacity = 1024) {
    slots_.clear();
    slots_.shrink_to_fit();
    count_ = 0;
    gen_ = 1;
    Allocate(RoundUp(initial_capacity));
  }

  // Makes room for n keys without growing again.
  void Reserve(size_t n) {
    if (n * 4 > slots_.size() * 3) Rehash(RoundUp(n * 4 / 3 + 1));
  }

  // Starts loading the slot a key of this hash will probe first.
  void Prefetch(uint32_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }

  // Returns the value stored under key, or nullptr.
  Value* Find(const Key& key) {
    for (size_t i = Key::Hash(key) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.gen != gen_) return nullptr;
      if (s.key == key) return &s.value;
    }
  }

  // Looks the key up; inserts value when it is absent. Returns the stored value and whether it
  // was inserted.
  std::pair<Value*, bool> FindOrInsert(const Key& key, const Value& value) {
    return FindOrInsertHashed(key, Key::Hash(key), value);
  }

  // The same with the key's hash computed beforehand (hash must equal Key::Hash(key)).
  std::pair<Value*, bool> FindOrInsertHashed(const Key& key, uint32_t hash, const Value& value) {
    if ((count_ + 1) * 4 > slots_.size() * 3) Rehash(slots_.size() * 2);
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.gen != gen_) {
        s.gen = gen_;
        s.key = key;
        s.value = value;
        ++count_;
        return {&s.value, true};
      }
      if (s.key == key) return {&s.value, false};
    }
  }

  // Removes the entry whose value FindOrInsert returned (no other insertion in between).
  void Erase(Value* value) {
    const size_t i = static_cast<size_t>(
        reinterpret_cast<Slot*>(reinterpret_cast<char*>(value) - offsetof(Slot, value)) -
        slots_.data());
    EraseAt(i);
  }

  // Removes the key if present and returns whether it was there; *out receives its value.
  bool Take(const Key& key, Value* out) {
    for (size_t i = Key::Hash(key) & mask_;; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.gen != gen_) return false;
      if (s.key == key) {
        if (out) *out = s.value;
        EraseAt(i);
        return true;
      }
    }
  }

 private:
  struct Slot {
    Key key;
    Value value;
    uint32_t gen = 0;
  };

  static size_t RoundUp(size_t n) {
    size_t c = 16;
    while (c < n) c <<= 1;
    return c;
  }

  void Allocate(size_t capacity) {
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
    if (gen_ == 0) gen_ = 1;
  }

  void Rehash(size_t capacity) {
    std::vector<Slot> old;
    old.swap(slots_);
    const uint32_t old_gen = gen_;
    gen_ = 1;
    Allocate(capacity);
    count_ = 0;
    for (Slot& s : old) {
      if (s.gen != old_gen) continue;
      size_t i = Key::Hash(s.key) & mask_;
      while (slots_[i].gen == gen_) i = (i + 1) & mask_;
      slots_[i] = s;
      slots_[i].gen = gen_;
      ++count_;
    }
  }

  // Backward-shift deletion for linear probing.
  void EraseAt(size_t hole) {
    --count_;
    for (size_t j = (hole + 1) & mask_;; j = (j + 1) & mask_) {
      Slot& s = slots_[j];
      if (s.gen != gen_) break;
      const size_t home = Key::Hash(s.key) & mask_;
      // s may fill the hole when its home does not lie cyclically in (hole, j].
      const bool stays = (hole <= j) ? (hole < home && home <= j) : (hole < home || home <= j);
      if (!stays) {
        slots_[hole] = s;
        hole = j;
      }
    }
    slots_[hole].gen = gen_ - 1;  // any stamp but the current one marks the slot free
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
  uint32_t gen_ = 1;
};

// Exact point key.
struct TPointKey {
  float X, Y, Z;
  bool operator==(const TPointKey& o) const { return X == o.X && Y == o.Y && Z == o.Z; }
  static uint32_t Hash(const TPointKey& k) {
    return MixHash(FloatKeyBits(k.X) * 0x9e3779b1u ^ FloatKeyBits(k.Y) * 0x85ebca77u ^
                   FloatKeyBits(k.Z) * 0xc2b2ae3du);
  }
};

// Exact key of an ordered pair of points (an edge after normalisation).
struct TEdgeKey {
  TPointKey A, B;
  bool operator==(const TEdgeKey& o) const { return A == o.A && B == o.B; }
  static uint32_t Hash(const TEdgeKey& k) {
    return MixHash(TPointKey::Hash(k.A) * 0x27d4eb2fu + TPointKey::Hash(k.B));
  }
};

}  // namespace vx

// Growable lists of 32-bit values: TIntegerList, TSingleList and TLongWordList.
//
// These are internal containers: an index or size out of range is a bug of the caller, never a
// consequence of file contents (readers check their counts before they reach a list). Such a
// call throws TListError, whose what() is the list's message ("Invalid list index.", "List index
// out of bounds (5)", ...). Nothing inside the lists catches it; it must not cross a reader or
// tool boundary, so code that fills a list from outside input validates indices first.
//
// TLongWordList keeps the growth rule of a general pointer list (capacity + capacity/4 above 64,
// + 16 above 8, else + 4) and refuses counts and capacities of 134217728 and more.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx {

// The list error: thrown for an out-of-range index, count or capacity (a caller bug).
class TListError : public std::out_of_range {
 public:
  explicit TListError(const std::string& message) : std::out_of_range(message) {}
};

// Largest count + 1 a list accepts (the bound of a general pointer list).
inline constexpr int32_t kMaxListSize = 134217728;

// List of 32-bit signed integers.
class TIntegerList {
 public:
  void Clear() { FList.clear(); }
  // Reserves room for n values; TListError "List capacity out of bounds (n)" when n is below the
  // count or not below kMaxListSize.
  void SetCapacity(int32_t n);
  int32_t Add(int32_t value);  // returns the index of the new value
  int32_t GetCount() const { return static_cast<int32_t>(FList.size()); }
  // TListError "Invalid list index." when index < 0 or index >= GetCount().
  int32_t GetItem(int32_t index) const;
  void SetItem(int32_t index, int32_t value);
  std::span<const int32_t> Items() const { return FList; }

 private:
  std::vector<int32_t> FList;
};

// List of Singles; values are kept bit for bit.
class TSingleList {
 public:
  void Clear() { FList.clear(); }
  int32_t Add(float value);  // returns the index of the new value
  int32_t GetCount() const { return static_cast<int32_t>(FList.size()); }
  // TListError "Invalid list index." when index < 0 or index >= GetCount().
  float GetItem(int32_t index) const;
  std::span<const float> Items() const { return FList; }

 private:
  std::vector<float> FList;
};

// List of unsigned 32-bit values with its own buffer (texture names, index runs).
class TLongWordList {
 public:
  TLongWordList() = default;
  TLongWordList(const TLongWordList&) = delete;
  TLongWordList& operator=(const TLongWordList&) = delete;
  virtual ~TLongWordList() { Clear(); }

  // Enlarges the capacity by the growth rule.
  virtual void Grow();
  // SetCount(0), then SetCapacity(0): the buffer is released.
  virtual void Clear();
  // Throws TListError with `message` formatted with `data` (one "%d").
  [[noreturn]] static void Error(const char* message, int32_t data);

  // "List capacity out of bounds (n)" when n < count or n >= kMaxListSize; else the buffer
  // holds exactly n values.
  void SetCapacity(int32_t n);
  // "List count out of bounds (n)" when n < 0 or n >= kMaxListSize; new values are 0, a smaller
  // count drops values from the end.
  void SetCount(int32_t n);
  int32_t Add(uint32_t value);  // returns the index of the new value
  // "List index out of bounds (index)" when index < 0 or index >= count; later values move down.
  void Delete(int32_t index);
  // "List index out of bounds (index)" when out of range.
  uint32_t Get(int32_t index) const;

  int32_t GetCount() const { return FCount; }
  int32_t GetCapacity() const { return FCapacity; }
  std::span<const uint32_t> Items() const { return {FList.get(), static_cast<size_t>(FCount)}; }

 private:
  std::unique_ptr<uint32_t[]> FList;
  int32_t FCount = 0;
  int32_t FCapacity = 0;
};

}  // namespace vx

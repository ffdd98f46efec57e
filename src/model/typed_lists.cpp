#include "model/typed_lists.h"

#include <cstdio>
#include <cstring>

namespace vx {

namespace {

constexpr const char* kInvalidIndex = "Invalid list index.";
constexpr const char* kCapacityError = "List capacity out of bounds (%d)";
constexpr const char* kCountError = "List count out of bounds (%d)";
constexpr const char* kIndexError = "List index out of bounds (%d)";

}  // namespace

// ---- TIntegerList ----------------------------------------------------------------------------

void TIntegerList::SetCapacity(int32_t n) {
  if (n < GetCount() || n >= kMaxListSize) TLongWordList::Error(kCapacityError, n);
  FList.reserve(static_cast<size_t>(n));
}

int32_t TIntegerList::Add(int32_t value) {
  FList.push_back(value);
  return GetCount() - 1;
}

int32_t TIntegerList::GetItem(int32_t index) const {
  if (index < 0 || index >= GetCount()) throw TListError(kInvalidIndex);
  return FList[static_cast<size_t>(index)];
}

void TIntegerList::SetItem(int32_t index, int32_t value) {
  if (index < 0 || index >= GetCount()) throw TListError(kInvalidIndex);
  FList[static_cast<size_t>(index)] = value;
}

// ---- TSingleList -----------------------------------------------------------------------------

int32_t TSingleList::Add(float value) {
  FList.push_back(value);
  return GetCount() - 1;
}

float TSingleList::GetItem(int32_t index) const {
  if (index < 0 || index >= GetCount()) throw TListError(kInvalidIndex);
  return FList[static_cast<size_t>(index)];
}

// ---- TLongWordList ---------------------------------------------------------------------------

void TLongWordList::Error(const char* message, int32_t data) {
  char text[128];
  std::snprintf(text, sizeof text, message, static_cast<int>(data));
  throw TListError(text);
}

void TLongWordList::Grow() {
  int32_t delta = 4;
  if (FCapacity > 64) {
    delta = FCapacity / 4;
  } else if (FCapacity > 8) {
    delta = 16;
  }
  SetCapacity(FCapacity + delta);
}

void TLongWordList::Clear() {
  SetCount(0);
  SetCapacity(0);
}

void TLongWordList::SetCapacity(int32_t n) {
  if (n < FCount || n >= kMaxListSize) Error(kCapacityError, n);
  if (n == FCapacity) return;
  std::unique_ptr<uint32_t[]> buffer;
  if (n > 0) {
    buffer = std::make_unique_for_overwrite<uint32_t[]>(static_cast<size_t>(n));
    if (FCount > 0) std::memcpy(buffer.get(), FList.get(), sizeof(uint32_t) * FCount);
  }
  FList = std::move(buffer);
  FCapacity = n;
}

void TLongWordList::SetCount(int32_t n) {
  if (n < 0 || n >= kMaxListSize) Error(kCountError, n);
  if (n > FCapacity) SetCapacity(n);
  if (n > FCount) std::memset(FList.get() + FCount, 0, sizeof(uint32_t) * (n - FCount));
  FCount = n;
}

int32_t TLongWordList::Add(uint32_t value) {
  if (FCount == FCapacity) Grow();
  FList[FCount] = value;
  return FCount++;
}

void TLongWordList::Delete(int32_t index) {
  if (index < 0 || index >= FCount) Error(kIndexError, index);
  --FCount;
  if (index < FCount) {
    std::memmove(FList.get() + index, FList.get() + index + 1, sizeof(uint32_t) * (FCount - index));
  }
}

uint32_t TLongWordList::Get(int32_t index) const {
  if (index < 0 || index >= FCount) Error(kIndexError, index);
  return FList[index];
}

}  // namespace vx

#include "model/rp_platform.h"

#include <algorithm>
#include <cstring>

namespace vx {

namespace {

void PutWord(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t GetWord(const uint8_t* at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
  return v;
}

void PutFloat(uint8_t* at, float f) {
  uint32_t v = 0;
  std::memcpy(&v, &f, 4);
  PutWord(at, v);
}

float GetFloat(const uint8_t* at) {
  uint32_t v = GetWord(at);
  float f = 0;
  std::memcpy(&f, &v, 4);
  return f;
}

}  // namespace

std::array<uint8_t, kRPPlatformBytes> EncodeRPPlatform(const TRPPlatform& p) {
  std::array<uint8_t, kRPPlatformBytes> b{};
  size_t n = std::min(p.Name.size(), kRPPlatformNameMax);
  b[0] = static_cast<uint8_t>(n);
  std::memcpy(&b[1], p.Name.data(), n);
  PutFloat(&b[20], p.SizeX);
  PutFloat(&b[24], p.SizeY);
  PutFloat(&b[28], p.SizeZ);
  PutFloat(&b[32], p.PartZ0);
  PutFloat(&b[36], p.SpaceToBorder);
  PutFloat(&b[40], p.SpaceBetweenParts);
  PutWord(&b[44], static_cast<uint32_t>(p.FieldsX));
  PutWord(&b[48], static_cast<uint32_t>(p.FieldsY));
  return b;
}

TRPPlatform DecodeRPPlatform(const uint8_t* b) {
  TRPPlatform p;
  size_t n = std::min<size_t>(b[0], kRPPlatformNameMax);
  p.Name.assign(reinterpret_cast<const char*>(b + 1), n);
  p.SizeX = GetFloat(b + 20);
  p.SizeY = GetFloat(b + 24);
  p.SizeZ = GetFloat(b + 28);
  p.PartZ0 = GetFloat(b + 32);
  p.SpaceToBorder = GetFloat(b + 36);
  p.SpaceBetweenParts = GetFloat(b + 40);
  p.FieldsX = static_cast<int32_t>(GetWord(b + 44));
  p.FieldsY = static_cast<int32_t>(GetWord(b + 48));
  return p;
}

void EnsureDefaultPlatform(std::vector<TRPPlatform>& list, int32_t& current_platform) {
  if (list.size() >= 2) return;
  list.resize(2);
  TRPPlatform& p = list[1];
  p.Name = "Default";
  p.SizeX = p.SizeY = p.SizeZ = 350;
  p.PartZ0 = 10.5f;
  p.SpaceToBorder = 5.0f;
  p.SpaceBetweenParts = 2.0f;
  p.FieldsX = p.FieldsY = 10;
  current_platform = 1;
}

}  // namespace vx

// One build platform of the rapid-prototyping layout, and its stored form: 52 bytes,
// little-endian, 13 words: name (length byte and up to 16 characters, 3 bytes unused), then
// SizeX, SizeY, SizeZ, PartZ0, SpaceToBorder, SpaceBetweenParts (float32), FieldsX, FieldsY
// (int32).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct TRPPlatform {
  std::string Name;  // at most 16 characters
  float SizeX = 0, SizeY = 0, SizeZ = 0;
  float PartZ0 = 0;
  float SpaceToBorder = 0;
  float SpaceBetweenParts = 0;
  int32_t FieldsX = 0, FieldsY = 0;
  bool operator==(const TRPPlatform&) const = default;
};

constexpr size_t kRPPlatformBytes = 52;
constexpr size_t kRPPlatformNameMax = 16;

// The stored form; a longer name is cut to 16 characters, unused bytes are zero.
std::array<uint8_t, kRPPlatformBytes> EncodeRPPlatform(const TRPPlatform& p);
// Reads exactly 52 bytes. A length byte above 16 (hostile data) is taken as 16.
TRPPlatform DecodeRPPlatform(const uint8_t* bytes);

// The built-in platform "Default" (350 x 350 x 350, part Z0 10.5, 5.0 to the border, 2.0 between
// parts, 10 x 10 fields) becomes entry 1 and the current one when the list (entry 0 the active
// copy) holds fewer than two entries.
void EnsureDefaultPlatform(std::vector<TRPPlatform>& list, int32_t& current_platform);

}  // namespace vx

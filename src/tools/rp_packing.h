// The arithmetic of the build-platform layout: packing the parts' footprints onto a platform and
// reading a new platform from the fields of the platform dialog. Plain data in and out.
#pragma once

#include "model/rp_platform.h"

#include <array>
#include <string>
#include <vector>

namespace vx {

// A part's footprint: its extents in x and y (parts are never turned for the packing).
struct TRPPart {
  int File = 0;
  double DX = 0, DY = 0;
};

// Where a part goes: the rectangle X0..X1 x Y0..Y1 and whether it lies on the platform.
struct TRPPlacement {
  int File = 0;
  double X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
  bool OnPlatform = false;
};

// Packs the parts onto platform p. Order: the larger extent first, then the smaller one, then
// the lower position in `parts`. Each part goes to the first free corner (kept sorted by y, then
// x, starting with (SpaceToBorder, SpaceToBorder)) where it ends strictly inside the border and
// keeps SpaceBetweenParts (less 0.0005) to every part placed before; its right and upper
// neighbour corners become free. A part that fits nowhere is put beside the platform, at
// x = SizeX + 2 * SpaceBetweenParts, the first at y = 2 * SpaceBetweenParts and each further one
// SpaceBetweenParts above the one before, so that none of them overlaps another. The result is
// in packing order.
std::vector<TRPPlacement> PackRPParts(const std::vector<TRPPart>& parts, const TRPPlatform& p);

// True when rectangle a comes closer than `space` to rectangle b (b grown by space on every side
// and a overlapping it with more than a touch).
bool RPRectsCollide(const TRPPlacement& a, const TRPPlacement& b, double space);

// The typed fields of a new platform, in the dialog's order.
enum TRPField {
  kRPFieldX,
  kRPFieldY,
  kRPFieldZ,
  kRPFieldZ0,
  kRPFieldSpace,
  kRPFieldBorder,
  kRPFieldFieldsX,
  kRPFieldFieldsY,
  kRPFieldCount
};
struct TRPNewFields {
  std::string Name;
  std::array<std::string, kRPFieldCount> Values;
};
// The edit of each field and its message for a value that is no number or out of range.
const char* RPFieldEditName(int field);
const char* RPFieldMessage(int field);
// Reads the fields in order (a first "," is the decimal point); the first one that is no number
// in its range is returned and p is left unchanged; kRPFieldCount when all are good, p then
// holds the platform (its name cut to 16 characters).
int ReadRPNewFields(const TRPNewFields& fields, TRPPlatform& p);

// " %6.3f   %6.3f   %6.3f " of the sizes, and "%8.4f" of one value.
std::string RPSizeText(const TRPPlatform& p);
std::string RPValueText(float v);

}  // namespace vx

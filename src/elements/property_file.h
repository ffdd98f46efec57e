// The property editor's grid and its property file (.pf). The grid has one row per node of the
// element tree below the root, in depth-first order: the original name, a new name, a colour
// and a change marker with the transparency. "Apply Changes" writes names, paths, transparency
// and colours into the scene. The property file carries the grid to another load of the same
// model, matched by the elements' original names:
//
//   one line per row, CR LF, fields separated by one TAB: the original name (trimmed), then
//   "$N:" new name when one is set, "$C:$" and six hexadecimal digits (pairs blue, green, red)
//   when the row has a single colour other than black, "$T:+" or "$T:-" for a shell.
//
// A property file is outside input: reading it never trusts its layout (lines without a TAB,
// unknown tags, bad colours, over-long names and binary bytes are skipped or cut), and nothing
// from it reaches the scene before "Apply Changes".
#pragma once

#include "model/element_tree.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// Colour values of rows that have no single colour.
enum : int32_t {
  kSeveralColours = -1,  // a shell of several colours (or without facets)
  kFileRowColour = -100,
  kAssemblyRowColour = -10,
};

struct TPropertyRow {
  TVTNode* Node = nullptr;  // valid while the grid is shown (nothing rebuilds the tree meanwhile)
  std::string Original;     // column 0
  std::string NewName;      // column 1
  std::string Colour;       // column 2: hexadecimal text (IntToHex (value, 2))
  char Marker = '-';        // column 3, first character: 'x' the colour was changed here
  char Transparency = '-';  // column 3, second character: '+', '-', or '*' (file, assembly)
  bool IsFile() const { return Transparency == '*' && Node && Node->Parent && !Node->IsAssembly; }
};

// The grid as the dialog opens: one row per tree node in depth-first order.
std::vector<TPropertyRow> BuildPropertyRows();

// IntToHex (value, 2): upper-case hexadecimal of the 32-bit value, at least two digits.
std::string HexColour(int32_t value);
// The colour text read as a signed 32-bit hexadecimal number; false when it is not one.
bool ReadHexColour(const std::string& text, int32_t& value);

// The property file of the grid.
std::string WritePropertyFile(const std::vector<TPropertyRow>& rows);
// ".pf" appended unless the name ends in it (any case).
std::string PropertyFileName(const std::string& chosen);

// One kept line of a property file: the element name in lower case and the values it gives
// (empty when absent).
struct TPropertyLine {
  std::string Name;
  std::string NewName, Colour, Transparency;
};
// The usable lines of a property file (UTF-8; text that is not UTF-8 is read as Latin-1).
std::vector<TPropertyLine> ReadPropertyFile(const std::string& bytes);
// Puts the lines into the rows whose original names match (file rows skipped; colour and
// transparency on shell rows only); false when nothing could be loaded.
bool LoadPropertyLines(std::vector<TPropertyRow>& rows, const std::vector<TPropertyLine>& lines,
                       bool names, bool colours, bool transparency);

// A colour chosen for row r (red + green x 256 + blue x 65536): a row without a single colour
// gives it to every shell row below it, else the row takes it; marked as changed.
void SetRowColour(std::vector<TPropertyRow>& rows, int r, uint32_t colour);
// A click on the transparency cell of a shell row.
void ToggleRowTransparency(std::vector<TPropertyRow>& rows, int r);
// Column 1 := column 0 on row r (not on a file row), on every shell and assembly row.
void CopyOriginalName(std::vector<TPropertyRow>& rows, int r);
void CopyAllOriginalNames(std::vector<TPropertyRow>& rows);
// Some shell or assembly row has a new name.
bool AnyNewName(const std::vector<TPropertyRow>& rows);

// "Apply Changes": names, paths, transparency and changed colours into the scene.
void ApplyPropertyRows(const std::vector<TPropertyRow>& rows);

}  // namespace vx

// The file types the association tool offers: one check box each, in registration order, with
// the extensions of each and the MIME type their files get on the desktop.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vx {

// One extension of a row.
struct TAssocExtension {
  const char* Suffix = "";         // ".stl"
  const char* MimeType = nullptr;  // the type its files get; nullptr when left out
  bool AddGlob = false;            // the type lacks this extension and gets it from us
  const char* LeftOut = nullptr;   // why it is not registered (nullptr: it is)
};

// One check box of the dialog.
struct TFileTypeRow {
  int Box = 0;  // the number in its name, Filetypes_CB<Box>
  const char* Caption = "";
  std::vector<TAssocExtension> Extensions;
};

inline constexpr int kFileTypeRowCount = 16;
using TFileTypeChoice = std::array<bool, kFileTypeRowCount>;  // one per row, in table order

// The sixteen rows in registration order.
const std::vector<TFileTypeRow>& FileTypeRows();
// Whether any extension of the row can be registered; a row without one is shown disabled.
bool RowAvailable(const TFileTypeRow& row);
// The reasons of the row's left-out extensions, one line each ("" when none is left out).
std::string RowLeftOutText(const TFileTypeRow& row);
// Every row that can be registered (what silent mode registers).
TFileTypeChoice AllAvailableRows();

// A content match of a type: `Value` (C escapes as shared-mime-info reads them) found at
// `Offset` ("0", or a range "0:4000").
struct TMimeMatch {
  const char* Value;
  const char* Offset;
};

// A MIME type the viewer's extensions map to. Types with a comment are ours to declare; the
// others are the desktop's standard types, which the package only adds globs to.
struct TMimeTypeInfo {
  const char* Type = "";
  const char* Comment = nullptr;     // nullptr: a standard type, never redefined here
  const char* SubClassOf = nullptr;  // its parent type, if any
  std::vector<TMimeMatch> Magic;     // content matches (any one will do)
};

// The types in the order of the rows that use them; nullptr for a type not in the table.
const std::vector<TMimeTypeInfo>& MimeTypeInfos();
const TMimeTypeInfo* FindMimeTypeInfo(const std::string& type);

// The glob weight of an extension that other types claim as well: the content decides.
inline constexpr int kSharedGlobWeight = 10;

}  // namespace vx

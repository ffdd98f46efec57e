#include "elements/property_file.h"

#include "elements/element_list.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/materials.h"
#include "model/mesh_edges.h"
#include "model/scene_files.h"
#include "model/text_utils.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vx {

namespace {

constexpr size_t kNameMax = 255;

bool IsHex(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    if (c >= 0x80) {
      if ((c >> 5) == 6) {
        n = 1;
      } else if ((c >> 4) == 14) {
        n = 2;
      } else if ((c >> 3) == 30) {
        n = 3;
      } else {
        return false;
      }
      if (i + n >= s.size()) return false;
      for (size_t k = 1; k <= n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n + 1;
  }
  return true;
}

std::string Latin1ToUtf8(const std::string& s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The first `chars` characters of UTF-8 text.
std::string FirstCharacters(const std::string& s, size_t chars) {
  size_t at = 0;
  for (size_t n = 0; at < s.size() && n < chars; ++n) {
    ++at;
    while (at < s.size() && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) ++at;
  }
  return s.substr(0, at);
}

uint32_t ColourOfMaterial(int m) {
  if (m < 1 || m >= static_cast<int>(g.Scene.Materials.size())) return 0;
  const TSceneMaterial& mat = g.Scene.Materials[static_cast<size_t>(m)];
  auto byte = [](float c) {
    return static_cast<uint32_t>(std::clamp(std::lround(c * 255.0f), 0L, 255L));
  };
  return byte(mat.Red) + byte(mat.Green) * 256 + byte(mat.Blue) * 65536;
}

TShell* ShellOfRow(const TPropertyRow& row) {
  const TVTNode* n = row.Node;
  if (!IsShellNode(n) || !ValidShellIndex(n->FileIndex, n->ShellIndex)) return nullptr;
  return &ShellAt(n->FileIndex, n->ShellIndex);
}

// The number of assembly levels above the node (0 for a shell or an assembly directly under its
// file).
size_t AssemblyDepth(const TVTNode* n) {
  size_t depth = 0;
  for (const TVTNode* a = n->Parent; a && a->Parent; a = a->Parent) depth += a->IsAssembly ? 1 : 0;
  return depth;
}

void ShellsBelow(const TVTNode* n, std::vector<const TShell*>& out) {
  for (const TVTNode* c : n->Children) {
    if (c->IsAssembly) {
      ShellsBelow(c, out);
    } else if (ValidShellIndex(c->FileIndex, c->ShellIndex)) {
      out.push_back(&ShellAt(c->FileIndex, c->ShellIndex));
    }
  }
}

// The element's name as its file gave it, so that a property file matches another load of the
// model whatever was renamed since: a shell's name as read; for an assembly, its level in the
// paths as read of the shells below it that still sit as deep as they were read (when they
// agree); the tree's name otherwise, and for files and elements made in the program.
std::string OriginalName(const TVTNode* n) {
  if (IsFileNode(n)) return n->Name;
  if (!n->IsAssembly) {
    const TShell* s = ValidShellIndex(n->FileIndex, n->ShellIndex)
                          ? &ShellAt(n->FileIndex, n->ShellIndex)
                          : nullptr;
    return s && !s->LoadedName.empty() ? s->LoadedName : n->Name;
  }
  const size_t level = AssemblyDepth(n);
  std::vector<const TShell*> shells;
  ShellsBelow(n, shells);
  std::string found;
  for (const TShell* s : shells) {
    if (s->LoadedPath.empty()) continue;
    const std::vector<TPathLevel> read = SplitAssemblyPath(s->LoadedPath);
    if (read.size() != SplitAssemblyPath(s->Path).size() || level >= read.size()) continue;
    if (!found.empty() && found != read[level].Name) return n->Name;
    found = read[level].Name;
  }
  return found.empty() ? n->Name : found;
}

}  // namespace

std::string HexColour(int32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  uint32_t v = static_cast<uint32_t>(value);
  std::string s;
  do {
    s.insert(s.begin(), kDigits[v & 15]);
    v >>= 4;
  } while (v);
  while (s.size() < 2) s.insert(s.begin(), '0');
  return s;
}

bool ReadHexColour(const std::string& text, int32_t& value) {
  const std::string t = Trim(text);
  if (!IsHex(t) || t.size() > 8) return false;
  value = static_cast<int32_t>(static_cast<uint32_t>(std::stoul(t, nullptr, 16)));
  return true;
}

std::vector<TPropertyRow> BuildPropertyRows() {
  std::vector<TPropertyRow> rows;
  TVirtualTree& tree = g.Scene.ElementTree;
  rows.reserve(static_cast<size_t>(std::max(0, tree.NodeCount)));
  for (TVTNode* n = tree.NextNode(); n; n = n->NextNode()) {
    TPropertyRow row;
    row.Node = n;
    row.Original = OriginalName(n);
    if (IsFileNode(n)) {
      row.NewName = n->Name;
      row.Colour = HexColour(kFileRowColour);
      row.Transparency = '*';
    } else if (n->IsAssembly) {
      row.Colour = HexColour(kAssemblyRowColour);
      row.Transparency = '*';
    } else {
      int32_t colour = kSeveralColours;
      if (const TShell* s = ShellOfRow(row)) {
        // One colour index on every facet: that colour; none or several: the stripes.
        const TFacet* first = s->Facets;
        bool single = first != nullptr;
        for (const TFacet* f = first; f && single; f = f->Next)
          single = f->Material == first->Material;
        if (single) colour = static_cast<int32_t>(ColourOfMaterial(first->Material));
        row.Transparency = s->Transparent ? '+' : '-';
      }
      row.Colour = HexColour(colour);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string WritePropertyFile(const std::vector<TPropertyRow>& rows) {
  std::string out;
  for (const TPropertyRow& row : rows) {
    out += Trim(row.Original);
    const std::string name = Trim(row.NewName);
    if (!name.empty()) out += "\t$N:" + name;
    int32_t colour = 0;
    if (ReadHexColour(row.Colour, colour) && colour > 0) {
      std::string digits = Trim(row.Colour);
      while (digits.size() < 6) digits.insert(digits.begin(), '0');
      out += "\t$C:$" + digits;
    }
    if (row.Transparency != '*') out += std::string("\t$T:") + row.Transparency;
    out += "\r\n";
  }
  return out;
}

std::string PropertyFileName(const std::string& chosen) {
  if (chosen.size() >= 3 && LowerAscii(chosen.substr(chosen.size() - 3)) == ".pf") return chosen;
  return chosen + ".pf";
}

std::vector<TPropertyLine> ReadPropertyFile(const std::string& bytes) {
  const std::string text = ValidUtf8(bytes) ? bytes : Latin1ToUtf8(bytes);
  std::vector<TPropertyLine> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // Trim keeps no blanks or control characters at the ends (TABs included).
    line = Trim(line);
    if (line.empty()) continue;
    std::string collapsed;
    for (char c : line)
      if (c != '\t' || collapsed.empty() || collapsed.back() != '\t') collapsed += c;
    const size_t tab = collapsed.find('\t');
    if (tab == std::string::npos || tab == 0) continue;
    TPropertyLine kept;
    kept.Name = Trim(collapsed.substr(0, tab));
    bool any = false;
    size_t field_start = tab + 1;
    for (int k = 0; k < 3 && field_start <= collapsed.size(); ++k) {
      size_t field_end = collapsed.find('\t', field_start);
      if (field_end == std::string::npos) field_end = collapsed.size();
      const std::string field = Trim(collapsed.substr(field_start, field_end - field_start));
      field_start = field_end + 1;
      if (field.size() < 3) continue;
      const std::string tag = LowerAscii(field.substr(0, 3));
      if (tag == "$n:") {
        kept.NewName = Trim(FirstCharacters(field.substr(3), kNameMax));
        any = true;
      } else if (tag == "$c:") {
        std::string digits = field.size() > 4 ? field.substr(4) : std::string();
        if (digits.size() > 6) digits = digits.substr(digits.size() - 6);
        if (IsHex(digits)) {
          kept.Colour = digits;
          any = true;
        }
      } else if (tag == "$t:") {
        const std::string v = field.substr(3);
        if (v == "+" || v == "-") {
          kept.Transparency = v;
          any = true;
        }
      }
      if (field_end == collapsed.size()) break;
    }
    if (!kept.Name.empty() && any) {
      kept.Name = LowerAscii(kept.Name);
      lines.push_back(std::move(kept));
    }
  }
  return lines;
}

bool LoadPropertyLines(std::vector<TPropertyRow>& rows, const std::vector<TPropertyLine>& lines,
                       bool names, bool colours, bool transparency) {
  if (lines.empty() || !(names || colours || transparency)) return false;
  std::unordered_map<std::string, const TPropertyLine*> by_name;
  for (const TPropertyLine& l : lines) by_name.emplace(l.Name, &l);  // the first line wins
  for (TPropertyRow& row : rows) {
    if (row.IsFile()) continue;
    const auto it = by_name.find(LowerAscii(row.Original));
    if (it == by_name.end()) continue;
    const TPropertyLine& l = *it->second;
    if (names && !l.NewName.empty()) row.NewName = l.NewName;
    if (row.Transparency == '*') continue;  // an assembly row
    if (colours && !l.Colour.empty()) {
      row.Colour = l.Colour;
      row.Marker = 'x';
    }
    if (transparency && !l.Transparency.empty()) row.Transparency = l.Transparency[0];
  }
  return true;
}

void SetRowColour(std::vector<TPropertyRow>& rows, int r, uint32_t colour) {
  if (r < 0 || r >= static_cast<int>(rows.size())) return;
  int32_t value = 0;
  const std::string text = HexColour(static_cast<int32_t>(colour & 0x7FFFFFFF));
  if (ReadHexColour(rows[static_cast<size_t>(r)].Colour, value) && value >= 0) {
    rows[static_cast<size_t>(r)].Colour = text;
    rows[static_cast<size_t>(r)].Marker = 'x';
    return;
  }
  const TVTNode* top = rows[static_cast<size_t>(r)].Node;
  for (TPropertyRow& row : rows) {
    if (!IsShellNode(row.Node)) continue;
    for (const TVTNode* a = row.Node->Parent; a; a = a->Parent) {
      if (a != top) continue;
      row.Colour = text;
      row.Marker = 'x';
      break;
    }
  }
}

void ToggleRowTransparency(std::vector<TPropertyRow>& rows, int r) {
  if (r < 0 || r >= static_cast<int>(rows.size())) return;
  char& t = rows[static_cast<size_t>(r)].Transparency;
  if (t == '+') {
    t = '-';
  } else if (t == '-') {
    t = '+';
  }
}

void CopyOriginalName(std::vector<TPropertyRow>& rows, int r) {
  if (r < 0 || r >= static_cast<int>(rows.size()) || rows[static_cast<size_t>(r)].IsFile()) return;
  rows[static_cast<size_t>(r)].NewName = rows[static_cast<size_t>(r)].Original;
}

void CopyAllOriginalNames(std::vector<TPropertyRow>& rows) {
  for (TPropertyRow& row : rows)
    if (!row.IsFile()) row.NewName = row.Original;
}

bool AnyNewName(const std::vector<TPropertyRow>& rows) {
  return std::any_of(rows.begin(), rows.end(), [](const TPropertyRow& row) {
    return !row.IsFile() && !Trim(row.NewName).empty();
  });
}

void ApplyPropertyRows(const std::vector<TPropertyRow>& rows) {
  bool colour_changed = false;
  for (const TPropertyRow& row : rows) {
    TVTNode* n = row.Node;
    if (!n || row.IsFile()) continue;
    const std::string name = Trim(row.NewName);
    if (!name.empty()) n->Name = name;
    TShell* s = ShellOfRow(row);
    if (!s) continue;
    FileAt(n->FileIndex).Modified = 1;
    s->Name = n->Name;
    s->Path = n->Parent && n->Parent->IsAssembly ? GetAssemblyPath(n->Parent) : std::string();
    s->Transparent = row.Transparency == '+' ? 1 : 0;
    int32_t colour = 0;
    if (row.Marker == 'x' && ReadHexColour(row.Colour, colour)) {
      const int m = MaterialIndexOfColor(static_cast<uint32_t>(colour) & 0xFFFFFF);
      for (TFacet* f = s->Facets; f; f = f->Next) f->Material = m;
      SetShellsMaterial(n->FileIndex, n->ShellIndex, m);
      colour_changed = true;
    }
  }
  if (colour_changed) {
    CompactMaterials();
    BuildEdgeLists(0, 0);
  }
}

}  // namespace vx

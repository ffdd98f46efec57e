// The property editor's grid and its property file: the rows the dialog opens with, the file
// written from them and read back, hostile files, and "Apply Changes".
#include "elements_fixture.h"

#include "elements/property_file.h"
#include "model/materials.h"
#include "model/scene_files.h"
#include "support/fixture_seeds.h"

#include <gtest/gtest.h>

#include <random>

namespace vx {
namespace {

using test::TPart;

class PropertyFile : public test::ElementsTest {
 protected:
  // File "f" with assembly Asm holding "Bolt" (red, transparent) and "Nut" (two colours), and
  // "Washer" (black) directly under the file.
  void SetUp() override {
    ElementsTest::SetUp();
    AddFile("f", {{"Bolt", "Asm+:+"}, {"Nut", "Asm+:+"}, {"Washer", ""}});
    const int red = AddMaterial(1, 0, 0), blue = AddMaterial(0, 0, 1), black = AddMaterial(0, 0, 0);
    for (TFacet* f = Shell(1, 1).Facets; f; f = f->Next) f->Material = red;
    int k = 0;
    for (TFacet* f = Shell(1, 2).Facets; f; f = f->Next) f->Material = k++ % 2 ? blue : red;
    for (TFacet* f = Shell(1, 3).Facets; f; f = f->Next) f->Material = black;
    Shell(1, 1).Transparent = 1;
  }
  static int Row(const std::vector<TPropertyRow>& rows, const std::string& name) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].Original == name) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(PropertyFile, TheGridOpensWithEveryNodeInTreeOrder) {
  const std::vector<TPropertyRow> rows = BuildPropertyRows();
  ASSERT_EQ(rows.size(), 5u);
  const struct {
    const char* Original;
    const char* NewName;
    const char* Colour;
    char Transparency;
  } expected[] = {
      {"f", "f", "FFFFFF9C", '*'},  {"Asm", "", "FFFFFFF6", '*'}, {"Bolt", "", "FF", '+'},
      {"Nut", "", "FFFFFFFF", '-'}, {"Washer", "", "00", '-'},
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].Original);
    EXPECT_EQ(rows[i].Original, expected[i].Original);
    EXPECT_EQ(rows[i].NewName, expected[i].NewName);
    EXPECT_EQ(rows[i].Colour, expected[i].Colour);
    EXPECT_EQ(rows[i].Marker, '-');
    EXPECT_EQ(rows[i].Transparency, expected[i].Transparency);
  }
}

TEST_F(PropertyFile, OriginalNamesAreTheNamesAsRead) {
  // As read: Asm+:+ holding Bolt and Nut. Then, case by case, renames and moves in the tree.
  const struct {
    const char* Case;
    const char* BoltName;
    const char* BoltPath;
    const char* NutPath;
    const char* BoltRead;     // the loaded name ("" for a shell made in the program)
    const char* NutReadPath;  // the loaded path of Nut ("" after a move)
    const char* AsmRow;       // the assembly row's name in the tree
    const char* AsmOriginal;
    const char* BoltOriginal;
  } cases[] = {
      {"as read", "Bolt", "Asm+:+", "Asm+:+", "Bolt", "Asm+:+", "Asm", "Asm", "Bolt"},
      {"renamed", "Screw", "Frame+:+", "Frame+:+", "Bolt", "Asm+:+", "Frame", "Asm", "Bolt"},
      {"made here", "Piece", "Frame+:+", "Frame+:+", "", "", "Frame", "Frame", "Piece"},
      {"moved deeper", "Bolt", "Frame+:+Sub+:+", "Frame+:+Sub+:+", "Bolt", "Asm+:+", "Frame",
       "Frame", "Bolt"},
      {"one moved in", "Bolt", "Frame+:+", "Frame+:+", "Bolt", "", "Frame", "Asm", "Bolt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    TShell& bolt = Shell(1, 1);
    TShell& nut = Shell(1, 2);
    bolt.Name = c.BoltName;
    bolt.Path = c.BoltPath;
    nut.Path = c.NutPath;
    bolt.LoadedName = c.BoltRead;
    bolt.LoadedPath = *c.BoltRead ? "Asm+:+" : "";
    nut.LoadedName = "Nut";
    nut.LoadedPath = c.NutReadPath;
    RebuildElementTree();
    const std::vector<TPropertyRow> rows = BuildPropertyRows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[1].Node->Name, c.AsmRow);
    EXPECT_EQ(rows[1].Original, c.AsmOriginal);
    EXPECT_NE(Row(rows, c.BoltOriginal), -1);
  }
}

TEST_F(PropertyFile, TheWriterSkipsWhatHasNoValue) {
  std::vector<TPropertyRow> rows = BuildPropertyRows();
  rows[static_cast<size_t>(Row(rows, "Asm"))].NewName = " Frame ";
  EXPECT_EQ(WritePropertyFile(rows),
            "f\t$N:f\r\n"                 // a file row writes its pre-filled name
            "Asm\t$N:Frame\r\n"           // an assembly only its name
            "Bolt\t$C:$0000FF\t$T:+\r\n"  // red: blue, green, red digit pairs
            "Nut\t$T:-\r\n"               // several colours: no colour
            "Washer\t$T:-\r\n");          // black is not written
}

TEST_F(PropertyFile, FileNamesGetTheirExtension) {
  const struct {
    const char* Chosen;
    const char* Written;
  } rows[] = {{"props", "props.pf"},
              {"props.PF", "props.PF"},
              {"a.pf", "a.pf"},
              {"a.pfx", "a.pfx.pf"},
              {"pf", "pf.pf"}};
  for (const auto& r : rows) EXPECT_EQ(PropertyFileName(r.Chosen), r.Written) << r.Chosen;
}

TEST_F(PropertyFile, TheReaderTable) {
  const struct {
    const char* Name;
    const char* Text;
    const char* Element;  // "" when nothing is kept
    const char* NewName;
    const char* Colour;
    const char* Transparency;
  } rows[] = {
      {"tags ignore letter case", "Bolt\t$n:Screw\t$T:+", "bolt", "Screw", "", "+"},
      {"runs of TABs are one", "Nut\t\t$C:$0000FF", "nut", "", "0000FF", ""},
      {"no TAB", "Bolt $N:Screw", "", "", "", ""},
      {"a TAB first", "\t$N:Screw", "", "", "", ""},
      {"the last six digits", "A\t$C:$AB123456", "a", "", "123456", ""},
      {"a colour that is no number", "A\t$C:$12G456\t$N:x", "a", "x", "", ""},
      {"transparency only + or -", "A\t$T:*\t$N:x", "a", "x", "", ""},
      {"nothing usable", "A\t$T:?", "", "", "", ""},
      {"a later field wins", "A\t$N:one\t$N:two", "a", "two", "", ""},
      {"fields past the third", "A\t$N:a\t$N:b\t$N:c\t$N:d", "a", "c", "", ""},
      {"blanks around fields", "  A  \t  $N: spaced  ", "a", "spaced", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    test::KeepSeed("props.pf", r.Text);
    const std::vector<TPropertyLine> lines = ReadPropertyFile(r.Text);
    if (!*r.Element) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Name, r.Element);
    EXPECT_EQ(lines[0].NewName, r.NewName);
    EXPECT_EQ(lines[0].Colour, r.Colour);
    EXPECT_EQ(lines[0].Transparency, r.Transparency);
  }
  // A new name keeps at most 255 characters.
  const std::vector<TPropertyLine> long_name =
      ReadPropertyFile("A\t$N:" + std::string(300, 'n') + "\r\n");
  ASSERT_EQ(long_name.size(), 1u);
  EXPECT_EQ(long_name[0].NewName.size(), 255u);
}

TEST_F(PropertyFile, ALineAppliesToEveryRowOfItsName) {
  // Two shells named bolt: both take the line.
  Shell(1, 2).Name = "bolt";
  RebuildElementTree();
  RefreshElementList();
  std::vector<TPropertyRow> rows = BuildPropertyRows();
  ASSERT_TRUE(
      LoadPropertyLines(rows, ReadPropertyFile("Bolt\t$n:Screw\t$T:+\r\n"), true, true, true));
  for (const char* name : {"Bolt", "bolt"}) {
    const TPropertyRow& row = rows[static_cast<size_t>(Row(rows, name))];
    EXPECT_EQ(row.NewName, "Screw") << name;
    EXPECT_EQ(row.Transparency, '+') << name;
  }
  ApplyPropertyRows(rows);
  EXPECT_EQ(Shell(1, 1).Name, "Screw");
  EXPECT_EQ(Shell(1, 2).Name, "Screw");
  EXPECT_EQ(Shell(1, 2).Transparent, 1);
}

TEST_F(PropertyFile, ARoundTripGivesTheSameGrid) {
  std::vector<TPropertyRow> rows = BuildPropertyRows();
  rows[static_cast<size_t>(Row(rows, "Bolt"))].NewName = "Screw";
  SetRowColour(rows, Row(rows, "Washer"), 0x336699);
  ToggleRowTransparency(rows, Row(rows, "Nut"));
  const std::string written = WritePropertyFile(rows);
  test::KeepSeed("props.pf", written);
  std::vector<TPropertyRow> again = BuildPropertyRows();
  ASSERT_TRUE(LoadPropertyLines(again, ReadPropertyFile(written), true, true, true));
  for (size_t i = 1; i < rows.size(); ++i) {  // the file row is never loaded
    SCOPED_TRACE(rows[i].Original);
    EXPECT_EQ(again[i].NewName, rows[i].NewName);
    EXPECT_EQ(again[i].Transparency, rows[i].Transparency);
    int32_t a = 0, b = 0;
    ASSERT_TRUE(ReadHexColour(again[i].Colour, a));
    ASSERT_TRUE(ReadHexColour(rows[i].Colour, b));
    EXPECT_EQ(a, b);
  }
  EXPECT_EQ(WritePropertyFile(again), written);
}

TEST_F(PropertyFile, AHostileFileChangesNothingItShouldNot) {
  std::string hostile = "Bolt\t$N:" + std::string(100000, 'x') + "\r\n";
  hostile += "Nut\t$C:$ZZZZZZ\r\n";        // a bad colour
  hostile += "Washer no tabs at all\r\n";  // no TAB
  hostile += std::string("\x00\x01\xff\xfe\t$T:+\r\n", 9);
  std::mt19937 random(5);
  for (int i = 0; i < 4096; ++i) hostile += static_cast<char>(random());
  hostile += "\r\nAsm\t$T:+\r\n";  // an assembly has no transparency
  test::KeepSeed("props.pf", hostile.substr(0, 2000));
  std::vector<TPropertyRow> rows = BuildPropertyRows();
  const std::vector<TPropertyRow> before = rows;
  LoadPropertyLines(rows, ReadPropertyFile(hostile), true, true, true);
  const TPropertyRow& bolt = rows[static_cast<size_t>(Row(rows, "Bolt"))];
  EXPECT_EQ(bolt.NewName, std::string(255, 'x'));
  for (const char* name : {"f", "Asm", "Nut", "Washer"}) {
    SCOPED_TRACE(name);
    const TPropertyRow& a = rows[static_cast<size_t>(Row(rows, name))];
    const TPropertyRow& b = before[static_cast<size_t>(Row(before, name))];
    EXPECT_EQ(a.NewName, b.NewName);
    EXPECT_EQ(a.Colour, b.Colour);
    EXPECT_EQ(a.Marker, b.Marker);
    EXPECT_EQ(a.Transparency, b.Transparency);
  }
  // Applying puts the cut name in; the colours stay.
  const int material = Shell(1, 3).Facets->Material;
  ApplyPropertyRows(rows);
  EXPECT_EQ(Shell(1, 1).Name.size(), 255u);
  EXPECT_EQ(g.Scene.Materials[Shell(1, 3).Facets->Material].Red, g.Scene.Materials[material].Red);
  // Latin-1 text is read as such.
  const std::vector<TPropertyLine> latin = ReadPropertyFile(
      "M\xfc"
      "tter\t$N:x");
  ASSERT_EQ(latin.size(), 1u);
  EXPECT_EQ(latin[0].Name, "m\xc3\xbctter");
}

TEST_F(PropertyFile, AColourOnAnAssemblyGoesToEveryShellBelowIt) {
  std::vector<TPropertyRow> rows = BuildPropertyRows();
  SetRowColour(rows, Row(rows, "Asm"), 0x00FF00);
  EXPECT_EQ(rows[static_cast<size_t>(Row(rows, "Asm"))].Colour, "FFFFFFF6") << "the row keeps it";
  for (const char* name : {"Bolt", "Nut"}) {
    const TPropertyRow& row = rows[static_cast<size_t>(Row(rows, name))];
    EXPECT_EQ(row.Colour, "FF00") << name;
    EXPECT_EQ(row.Marker, 'x') << name;
  }
  EXPECT_EQ(rows[static_cast<size_t>(Row(rows, "Washer"))].Marker, '-');
  ApplyPropertyRows(rows);
  for (int s = 1; s <= 2; ++s)
    for (const TFacet* f = Shell(1, s).Facets; f; f = f->Next)
      EXPECT_EQ(g.Scene.Materials[f->Material].Green, 1.0f);
}

TEST_F(PropertyFile, ApplyingRenamesAssembliesThroughTheirShellsPaths) {
  std::vector<TPropertyRow> rows = BuildPropertyRows();
  rows[static_cast<size_t>(Row(rows, "Asm"))].NewName = "Frame";
  rows[0].NewName = "renamed file";  // never applied
  ApplyPropertyRows(rows);
  EXPECT_EQ(Shell(1, 1).Path, "Frame+:+");
  EXPECT_EQ(Shell(1, 2).Path, "Frame+:+");
  EXPECT_EQ(Shell(1, 3).Path, "") << "a shell under the file keeps the empty path";
  EXPECT_EQ(g.Scene.Files[1].Name, "f");
  RebuildElementTree();
  RefreshElementList();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"f", "  Frame", "    Bolt", "    Nut", "  Washer"}));
}

TEST_F(PropertyFile, CopyingNames) {
  std::vector<TPropertyRow> rows = BuildPropertyRows();
  EXPECT_FALSE(AnyNewName(rows)) << "the file row's name does not count";
  CopyOriginalName(rows, 0);
  EXPECT_EQ(rows[0].NewName, "f");
  CopyOriginalName(rows, Row(rows, "Nut"));
  EXPECT_TRUE(AnyNewName(rows));
  CopyAllOriginalNames(rows);
  for (const TPropertyRow& row : rows) EXPECT_EQ(row.NewName, row.Original);
}

}  // namespace
}  // namespace vx

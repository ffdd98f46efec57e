// The CAD import window's side of the import layer's messages, driven by scripted texts.
#include "import_support.h"

#include "import/cad/cad_reader.h"
#include "import/common/intake.h"
#include "import/vrml/vrml_tree.h"
#include "model/materials.h"
#include "model/mesh_build.h"

#include <vector>

namespace vx::test {
namespace {

// A run as ReadIGSFile starts it, fed by the test instead of the import layer.
class CadProtocol : public ImportTest {
 protected:
  // The callbacks take no window argument and find `box` through g.Load.CADImportBox. The name
  // tree therefore needs its root, and a current node pointing at it, before the first text is
  // sent.
  void SetUp() override {
    ImportTest::SetUp();
    NewTarget("car");
    InitVertexHash();
    InitColorHash();
    ResetImportGroups();
    box.NameTreeRoot = std::make_unique<TNameNode>();
    box.NameTreeRoot->Name = box.NameTreeRoot->DisplayName = "All Facets";
    box.NameTreeCurrent = box.NameTreeRoot.get();
    g.Load.CADImportBox = &box;
  }
  // `box` is a member of the fixture and dies with it, so the global pointer is cleared before
  // anything else is taken down.
  void TearDown() override {
    g.Load.CADImportBox = nullptr;
    FreeVertexHash();
    FreeColorHash();
    ImportTest::TearDown();
  }
  // The texts go out in the order given. The order carries meaning, since the start and end texts
  // nest like brackets.
  void Send(std::initializer_list<const char*> texts) {
    for (const char* t : texts) CADMessageCallback(t);
  }
  // A facet at height z (distinct facets never weld into one).
  void Facet(float z, float red = 1, float green = 0, float blue = 0) {
    // Corners (0,0,z), (1,0,z) and (0,1,z), then the colour: a right triangle of area 0.5, so it
    // is not refused as degenerate.
    const TCADFacet f{0, 0, z, 1, 0, z, 0, 1, z, red, green, blue};
    CADFacetCallback(&f);
  }
  // The groups as "name first..last".
  std::vector<std::string> Groups() const {
    std::vector<std::string> out;
    // Facet numbers count from 1 in order of arrival. A last number of 0 means no end has been
    // written for the group: "3..0" starts at facet 3 and is still open.
    for (size_t i = 0; i < g.Load.ImportGroupNames.size(); ++i)
      out.push_back(g.Load.ImportGroupNames[i] + " " + std::to_string(g.Load.ImportGroupFirst[i]) +
                    ".." + std::to_string(g.Load.ImportGroupLast[i]));
    return out;
  }
  TImp_HWLibBox box;
};

TEST_F(CadProtocol, PartsBecomeGroupsNamedByTheirAssemblyPath) {
  Facet(0);  // before any part: "All Facets"
  Send({"Start assembly Car", "Start assembly Frame", "Start part Bolt"});
  Facet(1);
  Facet(2);
  Send({"End part", "Start part Bolt"});
  Facet(3);
  Send({"End part", "End assembly", "Start part Pin"});
  Facet(4);
  Send({"End part", "End assembly"});
  // Until MakeCADGroupNames runs, groups carry the bare part name, so the two Bolts look alike.
  // The first part leaves "All Facets" at 1..0, while a B-rep text does write its end.
  EXPECT_EQ(Groups(),
            (std::vector<std::string>{"All Facets 1..0", "Bolt 2..3", "Bolt 4..4", "Pin 5..5"}));
  // Bolt occurs twice under Frame and gets :1 and :2. Pin is the only one of its name under Car
  // and stays without a number.
  MakeCADGroupNames();
  EXPECT_EQ(Groups(), (std::vector<std::string>{"All Facets 1..0", "Car-:-Frame-:-Bolt:1 2..3",
                                                "Car-:-Frame-:-Bolt:2 4..4", "Car-:-Pin 5..5"}));
  // Shells are numbered from 1, so group 0 becomes shell 1. The top assembly "Car-:-" is dropped,
  // the levels between go to Path and the last one to Name: "Car-:-Frame-:-Bolt:1" gives
  // "Frame-:-" and "Bolt:1". The open group 1..0 still yields its one facet.
  BuildShellsFromGroups();
  const TFileSet& f = g.Scene.Files[1];
  // Stops the test on a wrong count, because the lines below index shells up to 4.
  ASSERT_EQ(f.ShellCount, 4);
  EXPECT_EQ(f.Shells[1].Name, "All Facets");
  EXPECT_EQ(f.Shells[1].FacetCount, 1);
  EXPECT_EQ(f.Shells[2].Path, "Frame-:-");
  EXPECT_EQ(f.Shells[2].Name, "Bolt:1");
  EXPECT_EQ(f.Shells[2].FacetCount, 2);
  EXPECT_EQ(f.Shells[4].Path, "");
  EXPECT_EQ(f.Shells[4].Name, "Pin");
}

// No facets are sent here, as names depend on the tree alone. Cushion is the only child of Seat,
// so its group is called "Car-:-Seat". Car also holds Pin, so Pin keeps its own name below it.
TEST_F(CadProtocol, NameRules) {
  struct Row {
    const char* name;
    std::vector<const char*> texts;
    std::vector<std::string> names;  // group names after MakeCADGroupNames, group 0 left out
  };
  const Row rows[] = {
      {"a single part keeps its plain name", {"Start part Block", "End part"}, {"Block"}},
      {"three siblings of one name are numbered",
       {"Start assembly A", "Start part Bolt", "End part", "Start part Bolt", "End part",
        "Start part Bolt", "End part", "End assembly"},
       {"A-:-Bolt:1", "A-:-Bolt:2", "A-:-Bolt:3"}},
      {"the only part of an assembly is named by the assembly",
       {"Start assembly Car", "Start assembly Seat", "Start part Cushion", "End part",
        "End assembly", "Start part Pin", "End part", "End assembly"},
       {"Car-:-Seat", "Car-:-Pin"}},
      {"the only part of a top assembly is named by it",
       {"Start assembly Car", "Start part Pin", "End part", "End assembly"},
       {"Car"}},
      {"names are trimmed and the keyword's next character is skipped",
       {"Start assembly   Car  ", "Start part\tBolt ", "End part", "Start part Nut", "End part",
        "End assembly"},
       {"Car-:-Bolt", "Car-:-Nut"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ResetImportGroups();
    // The tree is emptied and the current node put back on the root together, so that a row cannot
    // hang its names below a node of the row before.
    box.NameTreeRoot->Children.clear();
    box.NameTreeCurrent = box.NameTreeRoot.get();
    for (const char* t : row.texts) CADMessageCallback(t);
    MakeCADGroupNames();
    // Group 0 exists after every reset, which keeps begin() + 1 within the vector even if a row
    // created no group.
    const std::vector<std::string> names(g.Load.ImportGroupNames.begin() + 1,
                                         g.Load.ImportGroupNames.end());
    EXPECT_EQ(names, row.names);
  }
}

// "Faceting B-rep 1" opens a group only once "contains: B-reps" has given a count. Facet 1
// therefore stays in "All Facets", which is closed as 1..1 when the second such text arrives.
TEST_F(CadProtocol, BrepGroupsOnlyWithABrepCount) {
  Send({"Faceting B-rep 1"});
  Facet(1);
  EXPECT_EQ(Groups(), std::vector<std::string>{"All Facets 1..0"});
  Send({"contains: B-reps 2", "Faceting B-rep 1 (of 2)"});
  Facet(2);
  Send({"Faceting B-rep 2"});
  Facet(3);
  Send({"Faceting B-rep x"});  // not a number: no group change
  EXPECT_EQ(Groups(),
            (std::vector<std::string>{"All Facets 1..1", "B-Rep   1 2..2", "B-Rep   2 3..0"}));
  // The number comes from the last text that could be read and the total from the count, so "B-rep
  // x" leaves the label alone.
  EXPECT_EQ(box.View.label_message, "B-Rep: 2 of 2");
}

TEST_F(CadProtocol, ProgressTexts) {
  struct Row {
    const char* text;
    std::string message;  // label_message afterwards
    bool red;
  };
  const Row rows[] = {
      {"Faceting surface 3", "Analyzing ...", false},  // no surface count yet
      {"contains: Surfaces: 12", "Analyzing ...", false},
      {"Faceting surface 3 (of 12)", "Surface: 3 of 12", false},
      {"Ignoring blanked surface 4", "Surface: 4 of 12", true},
      {"Faceting surface 5(of 12)", "Surface: 5 of 12", false},
      {"Faceting surface  (7)", "Surface: 5 of 12", false},     // no number before "("
      {"Ignoring blanked B-rep 1", "Surface: 5 of 12", false},  // no B-rep count
      {"contains: B-reps 3", "Surface: 5 of 12", false},
      {"Ignoring blanked B-rep 1", "B-Rep: 1 of 3", true},
  };
  // The rows share one window and nothing is reset between them, so each expected label depends on
  // the rows above. Moving a row changes what the later ones should show. A text that is not acted
  // on keeps both label and colour.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    CADMessageCallback(row.text);
    EXPECT_EQ(box.View.label_message, row.message);
    EXPECT_EQ(box.View.MessageRed, row.red);
  }
  EXPECT_EQ(box.SurfaceCount, 12);
  EXPECT_EQ(box.BrepCount, 3);
}

TEST_F(CadProtocol, UnitsAndPartNamesReachTheLoadState) {
  // Blanks around the values are trimmed, and a comma is taken as the decimal point: "25,4"
  // becomes 25.4.
  Send({"Unitstring: INCH ", "Unitscale: 25,4", "Start part  Wheel  "});
  EXPECT_EQ(g.Load.CADUnitString, "INCH");
  EXPECT_FLOAT_EQ(g.Load.CADUnitScale, 25.4f);
  EXPECT_EQ(box.View.LabelName, "Wheel");
  Send({"Unitscale: mm"});  // not a number: unchanged
  EXPECT_FLOAT_EQ(g.Load.CADUnitScale, 25.4f);
}

TEST_F(CadProtocol, FacetsAreCountedColouredAndShown) {
  // Takes material slot 1 beforehand, so the colours of the import have to start at 2 and a wrong
  // offset shows.
  AddMaterial(0.5f, 0.5f, 0.5f);
  Facet(1, 1, 0, 0);
  Facet(2, 1, 0, 0);
  Facet(3, -1, -1, -1);  // no colour of its own
  // The corners (0,0,0), (1,0,0) and (2,0,0) lie on one line, which leaves no area.
  const TCADFacet flat{0, 0, 0, 1, 0, 0, 2, 0, 0, 1, 0, 0};
  CADFacetCallback(&flat);  // degenerate: refused, not counted
  EXPECT_EQ(g.Load.ImportFacetCount, 3);
  EXPECT_EQ(box.View.Label5, "3");
  // The two red facets share material 2. The facet with negative colour values gets material 3,
  // whose green is the default 0.825.
  MergeImportColors();
  ASSERT_EQ(g.Scene.MaterialCount, 3);
  const TFacet* f = g.Scene.Files[1].RawFacets;
  EXPECT_EQ(f->Material, 2);
  EXPECT_EQ(f->Next->Material, 2);
  EXPECT_EQ(f->Next->Next->Material, 3);
  EXPECT_FLOAT_EQ(g.Scene.Materials[3].Green, 0.825f);
  ASSERT_FALSE(hooks.CADWindowUpdates.empty());
}

TEST_F(CadProtocol, HeartbeatTurnsTheSpinnerAndAsksAboutEsc) {
  // Dates the last step one second back, so the first heartbeat is past the 0.1 s limit without
  // the test having to sleep.
  box.LastSpinnerStep = std::chrono::steady_clock::now() - std::chrono::seconds(1);
  hooks.EscPresses = 1;
  // Answers are used up in order. This one serves the first Esc press; the second press below
  // finds the list empty and gets the default.
  hooks.Answers.push_back(mrNo);
  Send({"Heartbeat"});
  EXPECT_EQ(box.View.LabelHeart, "-");
  ASSERT_EQ(hooks.Messages.size(), 1u);
  EXPECT_EQ(hooks.Messages[0].Text, "Cancel loading?");
  EXPECT_FALSE(g.Load.LoadCancelled);
  Send({"Heartbeat"});  // within 0.1 s of the last step: the spinner stays
  EXPECT_EQ(box.View.LabelHeart, "-");
  const std::vector<const char*> spins = {"\\", "|", "/", "-"};
  for (const char* spin : spins) {
    box.LastSpinnerStep -= std::chrono::seconds(1);
    Send({"Heartbeat"});
    EXPECT_EQ(box.View.LabelHeart, spin);
  }
  hooks.EscPresses = 1;
  Send({"Heartbeat"});  // answered Yes by default
  EXPECT_TRUE(g.Load.LoadCancelled);
  // A surface text clears the spinner, even after the load was cancelled.
  Send({"contains: Surfaces: 2", "Faceting surface 1"});
  EXPECT_EQ(box.View.LabelHeart, "");
}

}  // namespace
}  // namespace vx::test

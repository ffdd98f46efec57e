// The faceting values as the faceter options dialog shows and reads them.
#include "import_support.h"

#include "import/cad/faceter_options.h"
#include "support/require.h"

#include <clocale>

namespace vx::test {
namespace {

using FaceterOptions = ImportTest;

// Fields are checked in the order chord, angle, edge, aspect, and only the first bad one is named:
// "-0.1" with angle "x" reports the chord height. A single comma serves as decimal point,
// surrounding blanks and one plus sign are accepted, and nan and inf are refused although they
// parse as floating-point values elsewhere.
TEST_F(FaceterOptions, TheFirstInvalidFieldIsNamed) {
  struct Row {
    const char* chord;
    const char* angle;
    const char* edge;
    const char* aspect;
    const char* message;  // empty: valid
  };
  const Row rows[] = {
      {"0.025", "15", "0", "0", ""},
      {"0,5", "15", "0", "0", ""},
      {" +1e-2 ", "15.00", "0.000", "0", ""},
      {"1,5,2", "15", "0", "0", "Please enter a numeric Value ( >= 0 ) for Chord Height!"},
      {"-0.1", "x", "0", "0", "Please enter a numeric Value ( >= 0 ) for Chord Height!"},
      {"0.1", "", "0", "0", "Please enter a numeric Value ( >= 0 ) for Angle Tolerance!"},
      {"0.1", "nan", "0", "0", "Please enter a numeric Value ( >= 0 ) for Angle Tolerance!"},
      {"0.1", "5", "inf", "0", "Please enter a numeric Value ( >= 0 ) for max. Edge Length!"},
      {"0.1", "5", "0", "-2", "Please enter a numeric Value ( >= 0 ) for max. Aspect Ratio!"},
      {"0.1", "5", "0", "++2", "Please enter a numeric Value ( >= 0 ) for max. Aspect Ratio!"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.chord) + " " + row.angle + " " + row.edge + " " + row.aspect);
    TFaceterOptionsView v;
    v.ChordEdit = row.chord;
    v.AngleEdit = row.angle;
    v.EdgeEdit = row.edge;
    v.AspectEdit = row.aspect;
    EXPECT_EQ(FaceterInputError(v), row.message);
  }
}

TEST_F(FaceterOptions, InchesShowAndReadBackInMillimetres) {
  TFacetValues values;
  values.MaxEdgeLength = 2.54f;
  values.MaxAspectRatio = 4;
  values.ReadBlanked = 1;
  // Unit 2 shows lengths in inches: 2.54 / 25.4 = 0.100, and the default chord 0.025 / 25.4 =
  // 0.00098 is rounded to 0.001. Angle and aspect ratio are not lengths and stay as they are.
  const TFaceterOptionsView inch = FaceterOptionsFor(values, "part", 2);
  EXPECT_EQ(inch.Caption, "Faceter Options for: part");
  EXPECT_EQ(inch.ChordEdit, "0.001");
  EXPECT_EQ(inch.AngleEdit, "15.00");
  EXPECT_EQ(inch.EdgeEdit, "0.100");
  EXPECT_EQ(inch.AspectEdit, "4.000");
  EXPECT_TRUE(inch.ReadBlankedCB);
  EXPECT_FALSE(inch.CreateBrepsCB);
  TFaceterOptionsView typed = inch;
  // The shown "0.001" would read back as 0.0254 instead of 0.025, so a value that survives the
  // rounding is typed: 0.01 * 25.4 = 0.254.
  typed.ChordEdit = "0.01";
  TFacetValues back;
  ASSERT_TRUE(FacetValuesFrom(typed, 2, back));
  EXPECT_FLOAT_EQ(back.ChordHeight, 0.254f);
  EXPECT_FLOAT_EQ(back.MaxEdgeLength, 2.54f);
  EXPECT_FLOAT_EQ(back.MaxAspectRatio, 4);
  EXPECT_EQ(back.ReadBlanked, 1);
  EXPECT_EQ(FaceterOptionsFor(values, "part", 1).ChordEdit, "0.025");
}

TEST_F(FaceterOptions, NumbersIgnoreTheUsersLocale) {
  // Copied into a string, because a later setlocale call may overwrite the buffer behind the
  // returned pointer.
  const std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) VX_MISSING("no German locale");
  const TFaceterOptionsView v = FaceterOptionsFor(TFacetValues(), "part", 1);
  double x = 0;
  const bool parsed = ParseFaceterNumber("2.5", x);
  // The locale belongs to the whole process, so it is put back before the checks, and other tests
  // do not inherit the decimal comma.
  std::setlocale(LC_NUMERIC, before.c_str());
  EXPECT_EQ(v.ChordEdit, "0.025");
  EXPECT_TRUE(parsed);
  EXPECT_EQ(x, 2.5);
}

TEST_F(FaceterOptions, DefaultsFollowTheBrepSettingOfTheKind) {
  g.Settings.IGS_CreateBreps = true;
  EXPECT_EQ(DefaultFacetValues(1).CreateBreps, 1);
  EXPECT_EQ(DefaultFacetValues(2).CreateBreps, 0);
  g.Settings.STEP_CreateBreps = true;
  g.Settings.IGS_CreateBreps = false;
  EXPECT_EQ(DefaultFacetValues(1).CreateBreps, 0);
  // Kinds 2 and 5 both follow the STEP setting, while kind 1 follows the IGS one.
  for (int kind : {2, 5}) EXPECT_EQ(DefaultFacetValues(kind).CreateBreps, 1);
  const TFacetValues d = DefaultFacetValues(2);
  EXPECT_EQ(d.ChordHeight, 0.025f);
  EXPECT_EQ(d.AngleTolerance, 15.0f);
  EXPECT_EQ(d.MaxEdgeLength, 0);
  EXPECT_EQ(d.MaxAspectRatio, 0);
  EXPECT_EQ(d.ReadBlanked, 0);
}

}  // namespace
}  // namespace vx::test

#include "model/constants.h"
#include "model/globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <tuple>

namespace vx {
namespace {

double Row(const TMatrix4& m, int r, int c) { return m[r * 4 + c]; }

TEST(Constants, ViewMatricesAreRotations) {
  struct Case {
    const char* name;
    const TMatrix4& m;
  };
  const Case cases[] = {
      {"Front", ViewMatrixFront}, {"Back", ViewMatrixBack}, {"Left", ViewMatrixLeft},
      {"Right", ViewMatrixRight}, {"Top", ViewMatrixTop},   {"Bottom", ViewMatrixBottom},
      {"3D", ViewMatrix3D},       {"Unit", UnitMatrix},     {"3DS", IdentityMatrix3DS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Row(c.m, i, 3), 0.0);
      EXPECT_EQ(Row(c.m, 3, i), 0.0);
      for (int j = 0; j < 3; ++j) {
        double dot = 0;
        for (int k = 0; k < 3; ++k) dot += Row(c.m, i, k) * Row(c.m, j, k);
        EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-6) << "rows " << i << " " << j;
      }
    }
    EXPECT_EQ(Row(c.m, 3, 3), 1.0);
    auto e = [&](int r, int col) { return Row(c.m, r, col); };
    const double det = e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
                       e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
                       e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
    EXPECT_NEAR(det, 1.0, 1e-6);
  }
  // The standard views look along different axes: no two share their third row.
  std::set<std::tuple<float, float, float>> view_dirs;
  for (const TMatrix4* m : {&ViewMatrixFront, &ViewMatrixBack, &ViewMatrixLeft, &ViewMatrixRight,
                            &ViewMatrixTop, &ViewMatrixBottom})
    view_dirs.insert({(*m)[2], (*m)[6], (*m)[10]});
  EXPECT_EQ(view_dirs.size(), 6u);
  EXPECT_FLOAT_EQ(ViewMatrix3D[9], 0.8191521f);
}

TEST(Constants, ViewNames) {
  ASSERT_EQ(ViewNamesEnglish.size(), 15u);
  ASSERT_EQ(ViewNamesGerman.size(), 15u);
  struct Case {
    size_t index;
    const char* english;
    const char* german;
  };
  const Case cases[] = {
      {0, "Default View", "Standard Ansicht"},
      {6, "Buttom View", "Unten"},
      {7, "3D-View", "3D-Ansicht"},
      {8, "CrossSection Off", "CrossSection Off"},
      {9, "CrossSection X-Y - Side 1", "Querschnitt X-Y - Seite 1"},
      {14, "CrossSection Y-Z - Side 2", "Querschnitt Y-Z - Seite 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_STREQ(ViewNamesEnglish[c.index], c.english);
    EXPECT_STREQ(ViewNamesGerman[c.index], c.german);
  }
}

bool Same(const TByteRGB& c, int r, int g, int b) { return c.R == r && c.G == g && c.B == b; }

TEST(Constants, AciPalette) {
  ASSERT_EQ(AciColors.size(), 256u);
  struct Case {
    int index, r, g, b;
  };
  const Case cases[] = {
      {0, 0, 0, 0},       {1, 255, 0, 0},     {2, 255, 255, 0},     {3, 0, 255, 0},
      {4, 0, 255, 255},   {5, 0, 0, 255},     {6, 255, 0, 255},     {7, 255, 255, 255},
      {8, 128, 128, 128}, {9, 192, 192, 192}, {10, 255, 0, 0},      {11, 255, 127, 127},
      {30, 255, 127, 0},  {250, 51, 51, 51},  {254, 190, 190, 190}, {255, 255, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_TRUE(Same(AciColors[c.index], c.r, c.g, c.b));
  }
  // Colours 10..249 are 24 hues 15 degrees apart: hue h + 120 degrees is hue h with its channels
  // turned (r, g, b) -> (b, r, g), and hue -h mirrors hue h with green and blue swapped. Any
  // mistyped entry breaks one of these.
  auto at = [](int hue, int k) { return AciColors[10 + hue * 10 + k]; };
  for (int hue = 0; hue < 24; ++hue) {
    for (int k = 0; k < 10; ++k) {
      SCOPED_TRACE(10 + hue * 10 + k);
      const TByteRGB c = at(hue, k);
      if (hue < 16) {
        const TByteRGB t = at(hue + 8, k);
        EXPECT_TRUE(Same(t, c.B, c.R, c.G));
      }
      const TByteRGB m = at((24 - hue) % 24, k);
      EXPECT_TRUE(Same(m, c.R, c.B, c.G));
    }
  }
}

TEST(Constants, PaintAndAnalysisColours) {
  ASSERT_EQ(PaintColors.size(), 100u);
  const int first[5][3] = {
      {181, 255, 197}, {255, 173, 255}, {165, 165, 255}, {33, 74, 66}, {214, 173, 173}};
  for (int i = 0; i < 5; ++i)
    EXPECT_TRUE(Same(PaintColors[i], first[i][0], first[i][1], first[i][2])) << i;
  std::set<std::tuple<int, int, int>> distinct;
  for (const TByteRGB& c : PaintColors) distinct.insert({c.R, c.G, c.B});
  EXPECT_EQ(distinct.size(), 100u);

  ASSERT_EQ(AnalysisColors.size(), 12u);
  EXPECT_TRUE(Same(AnalysisColors[0], 0, 0, 255));
  EXPECT_TRUE(Same(AnalysisColors[3], 128, 225, 128));
  EXPECT_TRUE(Same(AnalysisColors[9], 255, 0, 255));
  EXPECT_TRUE(Same(AnalysisColors[10], 255, 255, 255));
  EXPECT_TRUE(Same(AnalysisColors[11], 141, 64, 0));
}

TEST(Constants, TextsAndMarkers) {
  EXPECT_EQ(TipVersionCurrent, 80);
  ASSERT_EQ(TipTexts.size(), 43u);
  for (const char* tip : TipTexts) {
    ASSERT_NE(tip, nullptr);
    EXPECT_GT(std::strlen(tip), 40u) << tip;
  }
  EXPECT_STREQ(NativeStartTag, "Start2");
  EXPECT_EQ(NativeVersion, 8);
  EXPECT_EQ(NativeMinorVersion, 5);

  struct Case {
    const char* url;
    const char* path;
  };
  EXPECT_STREQ(DownloadPagePath, "/pages/en/download_e.htm");
  EXPECT_STREQ(VersionCheckPath, "/version.php");
  EXPECT_FLOAT_EQ(ProgramVersion, 8.53f);
  const Case cases[] = {
      {EulaUrlGerman, "/eula/eula_d.htm"},
      {EulaUrlEnglish, "/eula/eula_e.htm"},
      {TutorialsUrlGerman, "/index_d.htm?tutorials_d85.htm"},
      {TutorialsUrlEnglish, "/index_e.htm?tutorials_e85.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(std::string(c.url), std::string(DefaultWebAddress) + c.path);
  }
}

TEST(Constants, VectorsAndLiveAddresses) {
  EXPECT_EQ(DefaultLightPosition.Z, 26.0f);
  EXPECT_EQ(DefaultLightPosition.W, 0.0f);
  EXPECT_EQ(AxisY.Y, 1.0f);
  EXPECT_EQ(MinusHugeVector.X, -1e20f);
  EXPECT_EQ(PlusHugeVector.Z, 1e20f);

  ResetProgramState();
  g.Startup.WebAddress = "https://mirror.example";
  g.Startup.UpdateInfoUrl = "https://mirror.example/new";
  g.Startup.LanguageCode = "deu";
  ResetProgramState();
  EXPECT_EQ(g.Startup.WebAddress, DefaultWebAddress);
  EXPECT_EQ(g.Startup.UpdateInfoUrl, DefaultWebAddress);
  EXPECT_EQ(g.Startup.LanguageCode, "eng");
  EXPECT_EQ(g.Startup.SupportMail, DefaultSupportMail);
}

}  // namespace
}  // namespace vx

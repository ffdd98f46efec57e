// The 3D-PDF as the tools of others read it: poppler's pdfinfo and pdftoppm, qpdf's check, its
// JSON of the objects and its view of the encryption, node for the start script, and the tests'
// own U3D reader for the 3D stream taken out of the document. Also what the export does with a
// scene it cannot turn into a document and with a target it cannot write.
#include "publish/pdf3d/pdf3d_writer.h"

#include "model/materials.h"
#include "publish/byte_sink.h"
#include "publish/pdf3d/idtf_writer.h"
#include "publish/pdf3d/pdf_document.h"
#include "publish/pdf3d/pdf_encrypt.h"
#include "publish/pdf3d/u3d_writer.h"
#include "publish/pdf3d_fixtures.h"
#include "publish/publish_support.h"
#include "publish/u3d_reader.h"
#include "support/pdf_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>

namespace vx::test {
namespace {

namespace fs = std::filesystem;

// 2024-05-01 10:40:00 UTC.
constexpr int64_t kWhen = 1714560000;

// A bracket and a transparent pin (its name not ASCII), two materials.
void BuildTwoShells() {
  TFixtureShell bracket{"Bracket", "", {Flat({0, 0, 0}, {10, 0, 0}, {0, 10, 0}, 1)}};
  TFixtureShell pin{"\xC3\x98-Pin", "Asm+:+", {Flat({0, 0, 5}, {10, 10, 5}, {0, 10, 5}, 2)}};
  pin.Transparent = true;
  BuildFixtureScene("two.stl", {bracket, pin}, {{0.5f, 0.25f, 1}, {1, 0, 0}});
}

TWriteRequest Request(const std::string& target) {
  TWriteRequest r;
  r.Writer = TWriterId::Pdf3D;
  r.Source = TWriteSource::Scene;
  r.Targets = {target};
  r.Options.Pdf3D.CreationTime = kWhen;
  r.Options.Pdf3D.Author = "engineer";
  return r;
}

// The environment variable set for the test's time, then put back.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const std::string& value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value.c_str(), 1);
    tzset();
  }
  ~TScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
    tzset();
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

class Pdf3DDocument : public PublishTest {
 protected:
  // The document of the request written by the export; its path.
  std::string Export(TWriteRequest request, const std::string& name = "scene.pdf") {
    const std::string path = Path(name);
    request.Targets = {path};
    TWriteReport report;
    const TStatus status = Export3DPDF(g.Scene, request, report);
    EXPECT_TRUE(status.Ok()) << status.Message << " / " << report.Detail;
    return path;
  }
  static std::string Info(const std::string& path, const std::string& flags = "") {
    const TToolRun run = RunTool("pdfinfo " + flags + " " + Quoted(path));
    EXPECT_EQ(run.Status, 0) << run.Out;
    return run.Out;
  }
  static std::string Field(const std::string& info, const std::string& name) {
    std::smatch m;
    const std::regex line("(^|\n)" + name + ": *([^\n]*)");
    return std::regex_search(info, m, line) ? m[2].str() : std::string();
  }
  // The document's 3D annotation.
  static QJsonObject Annotation3D(const TPdfObjects& pdf) {
    QJsonObject found;
    int count = 0;
    for (const QJsonObject& a : pdf.Annotations())
      if (a.value("/Subtype").toString() == "/3D") {
        found = a;
        ++count;
      }
    EXPECT_EQ(count, 1) << "one 3D annotation";
    return found;
  }
  static std::vector<double> Numbers(const QJsonArray& a) {
    std::vector<double> v;
    for (const QJsonValue& x : a) v.push_back(x.toDouble());
    return v;
  }
};

// ---- The page and its information ----------------------------------------------------------

// One landscape Letter page; the title is the file's name, the date the local time with the
// real offset from UTC (the local time was once stamped as if it were UTC).
TEST_F(Pdf3DDocument, OneLetterPageWithTitleAndTheLocalTimeWithItsOffset) {
  BuildTwoShells();
  struct TCase {
    const char* Zone;
    const char* Date;
  };
  for (const TCase& c :
       {TCase{"VXT-05:30", "2024-05-01T16:10:00+05:30"}, TCase{"VXT+03", "2024-05-01T07:40:00-03"},
        TCase{"UTC0", "2024-05-01T10:40:00Z"}}) {
    SCOPED_TRACE(c.Zone);
    TScopedEnv zone("TZ", c.Zone);
    const std::string path = Export(Request(""), "Scene \xC3\x98.pdf");
    const std::string info = Info(path, "-isodates");
    EXPECT_EQ(Field(info, "Pages"), "1");
    EXPECT_EQ(Field(info, "Page size"), "792 x 612 pts (letter)");
    EXPECT_EQ(Field(info, "Title"), "Scene \xC3\x98.pdf");
    EXPECT_EQ(Field(info, "Author"), "engineer");
    EXPECT_EQ(Field(info, "Creator"), "Vexlora");
    EXPECT_EQ(Field(info, "CreationDate"), c.Date);
    EXPECT_EQ(Field(info, "Encrypted"), "no");
    const TToolRun check = RunTool("qpdf --check " + Quoted(path));
    EXPECT_EQ(check.Status, 0) << check.Out;
  }
}

// ---- The 3D annotation, its stream and its views -------------------------------------------

struct TLayoutCase {
  int Language;
  int Orthographic;
  int ControlFlags;
  bool Navigation;
};

class Pdf3DLayout : public Pdf3DDocument, public ::testing::WithParamInterface<TLayoutCase> {};

// The annotation covers the page above the control bar (its rectangle written bottom to top:
// it once came top and bottom swapped), shows the viewer's tool bar and the model tree as
// chosen, and opens in the default view; its stream is U3D with the start script and the eight
// views in their order and names, the projection and scale as chosen, the background on the
// default view alone, node settings only for the transparent shell and without a matrix that
// would move it; the links carry the control bar's scripts only with the bar.
TEST_P(Pdf3DLayout, AnnotationStreamViewsAndLinks) {
  const TLayoutCase& c = GetParam();
  BuildTwoShells();
  TWriteRequest r = Request("");
  r.Options.Pdf3D.Language = c.Language;
  r.Options.Pdf3D.Orthographic = c.Orthographic;
  r.Options.Pdf3D.ControlFlags = c.ControlFlags;
  r.Options.Pdf3D.ShowNavigationPanel = c.Navigation;
  r.Options.Pdf3D.BackgroundColor = 0x336699;  // red 0x99, green 0x66, blue 0x33
  const std::string path = Export(r);
  const TToolRun check = RunTool("qpdf --check " + Quoted(path));
  ASSERT_EQ(check.Status, 0) << check.Out;
  const TPdfObjects pdf(path);
  ASSERT_TRUE(pdf.Valid()) << pdf.Error();

  const QJsonObject annot = Annotation3D(pdf);
  const bool bar = c.ControlFlags > 0;
  EXPECT_EQ(Numbers(annot.value("/Rect").toArray()),
            (std::vector<double>{0, bar ? 57.0 : 0.0, 792, 612}));
  const QJsonObject activation = annot.value("/3DA").toObject();
  EXPECT_TRUE(activation.value("/TB").toBool());
  EXPECT_EQ(activation.value("/NP").toBool(), c.Navigation);
  EXPECT_NE(TPdfObjects::ObjectNumber(annot.value("/AP").toObject().value("/N")), 0)
      << "a picture until it is activated";

  const QJsonObject stream = pdf.Dict(annot.value("/3DD"));
  EXPECT_EQ(stream.value("/Type").toString(), "/3D");
  EXPECT_EQ(stream.value("/Subtype").toString(), "/U3D");
  EXPECT_EQ(stream.value("/Filter").toString(), "/FlateDecode");
  EXPECT_NE(TPdfObjects::ObjectNumber(stream.value("/OnInstantiate")), 0);
  const QJsonArray views = pdf.Array(stream.value("/VA"));
  ASSERT_EQ(views.size(), 8);
  const char* english[] = {"3D-View",    "Front View", "Back View",   "Left View",
                           "Right View", "Top View",   "Buttom View", "Default View"};
  const char* german[] = {"3D-Ansicht", "Vorne", "Hinten", "Links",
                          "Rechts",     "Oben",  "Unten",  "Standard Ansicht"};
  const TPdfCamera cam = PdfSceneCamera();
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const QJsonObject v = pdf.Dict(views[i]);
    const QString name = QString::fromUtf8(c.Language == 0 ? english[i] : german[i]);
    EXPECT_EQ(TPdfObjects::Text(v.value("/XN")), name);
    EXPECT_EQ(TPdfObjects::Text(v.value("/IN")), name);
    EXPECT_EQ(v.value("/MS").toString(), "/M");
    EXPECT_EQ(v.value("/C2W").toArray().size(), 12);
    const QJsonObject p = v.value("/P").toObject();
    if (c.Orthographic) {
      EXPECT_EQ(p.value("/Subtype").toString(), "/O");
      EXPECT_NEAR(p.value("/OS").toDouble(), cam.OrthoScale, 1e-5);
    } else {
      EXPECT_EQ(p.value("/Subtype").toString(), "/P");
      EXPECT_EQ(p.value("/FOV").toDouble(), 30);
    }
    EXPECT_NEAR(v.value("/CO").toDouble(), cam.Distance, 1e-3 * cam.Distance);
    EXPECT_EQ(v.contains("/BG"), i == 7) << "only the default view has a background";
    EXPECT_EQ(v.contains("/NA"), i == 7);
  }
  EXPECT_EQ(stream.value("/DV").toInt(), 7);
  EXPECT_EQ(annot.value("/3DV").toString(), views[7].toString()) << "the annotation's default";
  const QJsonObject def = pdf.Dict(views[7]);
  EXPECT_EQ(Numbers(def.value("/BG").toObject().value("/C").toArray()).size(), 3u);
  const std::vector<double> bg = Numbers(def.value("/BG").toObject().value("/C").toArray());
  EXPECT_NEAR(bg[0], 0x99 / 255.0, 1e-4);
  EXPECT_NEAR(bg[1], 0x66 / 255.0, 1e-4);
  EXPECT_NEAR(bg[2], 0x33 / 255.0, 1e-4);
  const QJsonArray nodes = pdf.Array(def.value("/NA"));
  ASSERT_EQ(nodes.size(), 1) << "the transparent shell alone";
  const QJsonObject node = pdf.Dict(nodes[0]);
  EXPECT_EQ(TPdfObjects::Text(node.value("/N")), QString::fromUtf8("\xC3\x98-Pin"));
  EXPECT_NEAR(node.value("/O").toDouble(), 0.6, 1e-6);
  EXPECT_TRUE(node.value("/V").toBool());
  EXPECT_FALSE(node.contains("/M")) << "a node matrix would move the transparent part";

  // The links: the buttons' scripts in the table's order, then the swatches'; none without
  // the bar, and then no print-only cover either.
  std::vector<std::string> scripts;
  int covers = 0;
  for (const QJsonObject& a : pdf.Annotations()) {
    if (a.value("/Subtype").toString() == "/Link") {
      const QJsonObject action = a.value("/A").toObject();
      EXPECT_EQ(action.value("/S").toString(), "/JavaScript");
      scripts.push_back(TPdfObjects::Text(action.value("/JS")).toStdString());
    }
    if (a.value("/F").toInt() == 36) ++covers;
  }
  std::vector<std::string> want;
  if (bar) {
    for (const TPdfButton& b : PdfTextButtons(c.Language)) want.push_back(PdfButtonScript(b.Call));
    for (const TPdfSwatch& s : PdfColorSwatches()) want.push_back(PdfButtonScript(s.Call));
  }
  EXPECT_EQ(scripts, want);
  EXPECT_EQ(covers, bar ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Choices, Pdf3DLayout,
                         ::testing::Values(TLayoutCase{0, 0, 1, true}, TLayoutCase{1, 1, 1, false},
                                           TLayoutCase{0, 1, 0, true},
                                           TLayoutCase{1, 0, 0, false}));

// The start script in the document is the scene's material lines, the settings of the language
// and bar, and the toolbar script, and it is valid JavaScript for node in every combination.
TEST_F(Pdf3DDocument, TheStartScriptIsTheWholeScriptAndParses) {
  BuildTwoShells();
  std::string idtf;
  TIdtfReport report;
  ASSERT_TRUE(WriteIDTF(g.Scene, {}, idtf, report).Ok());
  for (int language : {0, 1})
    for (int flags : {0, 1}) {
      SCOPED_TRACE(std::to_string(language) + "/" + std::to_string(flags));
      TWriteRequest r = Request("");
      r.Options.Pdf3D.Language = language;
      r.Options.Pdf3D.ControlFlags = flags;
      const std::string path = Export(r);
      const TPdfObjects pdf(path);
      const QJsonObject stream = pdf.Dict(Annotation3D(pdf).value("/3DD"));
      const std::vector<uint8_t> data =
          StreamData(path, TPdfObjects::ObjectNumber(stream.value("/OnInstantiate")));
      const std::string script(data.begin(), data.end());
      EXPECT_EQ(script, Pdf3DStartScript(report.ScriptPrefix, language, flags));
      EXPECT_NE(script.find(flags ? "var kx_customControls = true;\r\n\r\n"
                                  : "var kx_customControls = false;\r\n\r\n"),
                std::string::npos);
      EXPECT_NE(script.find(language ? "\"Ausblenden\"" : "\"Hide\";"), std::string::npos);
      const std::string js = Path("start.js");
      std::ofstream(js, std::ios::binary) << script;
      const TToolRun node = RunTool("node --check " + Quoted(js));
      EXPECT_EQ(node.Status, 0) << node.Out;
    }
}

// The toolbar script's own parts run in node on a stub of the viewer's scene: the material
// ranges, the section plane's bounds, step, clamp and sides, the animation's share and blend,
// the colour order, the fit and the point under the cursor.
TEST_F(Pdf3DDocument, TheToolbarScriptRunsOnAStubScene) {
  for (int flags : {0, 1}) {
    SCOPED_TRACE(flags);
    const std::string js = Path("toolbar.js");
    std::ofstream(js, std::ios::binary)
        << Pdf3DStartScript(NodeColorScript({0, 2, 2, 4}), 0, flags);
    const TToolRun node =
        RunTool("node " + Quoted(std::string(VX_SOURCE_ROOT) + "/tests/publish/toolbar_stub.js") +
                " " + Quoted(js) + " " + std::to_string(flags));
    EXPECT_EQ(node.Status, 0) << node.Out;
    EXPECT_NE(node.Out.find("toolbar script: all checks passed"), std::string::npos) << node.Out;
  }
}

// The U3D stream taken out of the document is the conversion of the scene's IDTF text, read by
// the tests' own reader with the nodes under their export names ("Ø" as in the document's node
// settings) and a base mesh per shell.
TEST_F(Pdf3DDocument, TheStreamInTheDocumentIsTheScenesU3D) {
  BuildTwoShells();
  const std::string path = Export(Request(""));
  const TPdfObjects pdf(path);
  const int number = TPdfObjects::ObjectNumber(Annotation3D(pdf).value("/3DD"));
  const std::vector<uint8_t> data = StreamData(path, number);
  std::string idtf;
  TIdtfReport report;
  ASSERT_TRUE(WriteIDTF(g.Scene, {}, idtf, report).Ok());
  std::vector<uint8_t> u3d;
  ASSERT_TRUE(ConvertIDTFToU3D(idtf, u3d).Ok());
  EXPECT_EQ(data, u3d);
  u3dread::TFile file;
  std::string error;
  ASSERT_TRUE(u3dread::Read(data, file, error)) << error;
  std::vector<std::string> names;
  for (const auto& n : file.Nodes) names.push_back(n.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"two.stl", "Bracket", "Asm", "\xC3\x98-Pin"}));
  EXPECT_EQ(file.BaseMeshes.size(), 2u);
}

// pdftoppm shows every swatch in its colour at its place (one pixel per point, rows from the
// top), and the 3D area white until the annotation is activated.
TEST_F(Pdf3DDocument, TheSwatchesShowTheirColoursAtTheirPlaces) {
  BuildTwoShells();
  const std::string path = Export(Request(""));
  TPageImage page;
  std::string error;
  ASSERT_TRUE(RenderPage(path, page, error)) << error;
  ASSERT_EQ(page.Width, 792);
  ASSERT_EQ(page.Height, 612);
  for (const TPdfSwatch& s : PdfColorSwatches()) {
    SCOPED_TRACE(s.Call);
    const uint32_t rgb = ((s.Color & 0xFF) << 16) | (s.Color & 0xFF00) | ((s.Color >> 16) & 0xFF);
    const int x = s.X + 7, y = kPdfPageHeight - (s.Y + 7) - 1;
    EXPECT_EQ(page.Pixel(x, y), rgb) << "at " << x << ", " << y;
  }
  EXPECT_EQ(page.Pixel(396, 200), 0xFFFFFFu);
}

// ---- Protection ----------------------------------------------------------------------------

// With a password the document is encrypted with AES-256 (once RC4 of 40 bits), opens only with
// it, and keeps the permissions; the password does not lift them: the owner password is random
// (two documents of one password differ in it), or the password and the suffix the user set.
TEST_F(Pdf3DDocument, APasswordEncryptsWithAes256AndARandomOwnerPassword) {
  BuildTwoShells();
  TWriteRequest r = Request("");
  r.Options.Pdf3D.Password = TSecretText("open sesame");
  const std::string path = Export(r);
  const TToolRun shown = RunTool("qpdf --show-encryption --password='open sesame' " + Quoted(path));
  ASSERT_EQ(shown.Status, 0) << shown.Out;
  for (const char* line :
       {"R = 6", "P = -4", "Supplied password is user password", "print high resolution: allowed",
        "modify anything: allowed", "extract for any purpose: allowed",
        "modify annotations: allowed", "stream encryption method: AESv3",
        "string encryption method: AESv3", "file encryption method: AESv3"})
    EXPECT_NE(shown.Out.find(line), std::string::npos) << line << "\n" << shown.Out;
  EXPECT_EQ(PdfPermissionFlags(), -4);

  EXPECT_NE(RunTool("pdfinfo " + Quoted(path)).Status, 0) << "not without the password";
  const std::string info = Info(path, "-upw 'open sesame'");
  EXPECT_NE(Field(info, "Encrypted").find("AES-256"), std::string::npos) << info;
  EXPECT_EQ(Field(info, "Pages"), "1");
  const TToolRun check = RunTool("qpdf --check --password='open sesame' " + Quoted(path));
  EXPECT_EQ(check.Status, 0) << check.Out;
  for (const char* guess : {"open sesame", "open sesameopen sesame"}) {
    const TToolRun as_owner =
        RunTool("qpdf --show-encryption --password=" + Quoted(guess) + " " + Quoted(path));
    EXPECT_EQ(as_owner.Out.find("Supplied password is owner password"), std::string::npos) << guess;
  }
  // A second document of the same password has an owner entry of its own.
  const std::string second = Export(r, "second.pdf");
  auto owner_entry = [](const std::string& p) {
    const TPdfObjects pdf(p, "open sesame");
    return pdf.Dict(pdf.Trailer().value("/Encrypt")).value("/O").toString();
  };
  EXPECT_FALSE(owner_entry(path).isEmpty());
  EXPECT_NE(owner_entry(path), owner_entry(second));

  r.Options.Pdf3D.OwnerPasswordSuffix = "+team";
  const std::string suffixed = Export(r, "suffixed.pdf");
  const TToolRun owner =
      RunTool("qpdf --show-encryption --password='open sesame+team' " + Quoted(suffixed));
  EXPECT_NE(owner.Out.find("Supplied password is owner password"), std::string::npos) << owner.Out;
}

TEST(Pdf3DPasswords, AnEmptySuffixGivesARandomOwnerPassword) {
  const std::string a = OwnerPassword("pw", ""), b = OwnerPassword("pw", "");
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(OwnerPassword("pw", "+x"), "pw+x");
  TSecretText secret("kept");
  TSecretText copy = secret;
  secret.Wipe();
  EXPECT_TRUE(secret.Empty());
  EXPECT_EQ(copy.Text(), "kept");
}

// No password: no encryption and no permissions.
TEST_F(Pdf3DDocument, WithoutAPasswordNothingIsEncrypted) {
  BuildTwoShells();
  const std::string path = Export(Request(""));
  const TToolRun shown = RunTool("qpdf --show-encryption " + Quoted(path));
  EXPECT_NE(shown.Out.find("File is not encrypted"), std::string::npos) << shown.Out;
}

// ---- Files made and kept -------------------------------------------------------------------

// The IDTF text and the U3D stream stay in memory: nothing is made in the temporary folder,
// and the target's folder holds the document alone.
TEST_F(Pdf3DDocument, NoTemporaryFileIsMade) {
  BuildTwoShells();
  const std::string temp = Path("tmp");
  fs::create_directories(temp);
  fs::create_directories(Path("out"));
  TScopedEnv tmpdir("TMPDIR", temp);
  Export(Request(""), "out/scene.pdf");
  EXPECT_TRUE(fs::is_empty(temp));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Path("out"))) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"scene.pdf"});
}

struct TFailureCase {
  const char* Name;
  const char* Message;
};

class Pdf3DFailure : public Pdf3DDocument, public ::testing::WithParamInterface<TFailureCase> {};

// A scene that cannot become 3D content, a document the PDF library refuses, a read-only target
// and a target in a missing folder: the message of each, the older document unchanged and no
// file left beside it.
TEST_P(Pdf3DFailure, GivesItsMessageAndKeepsTheOlderDocument) {
  const TFailureCase& c = GetParam();
  BuildTwoShells();
  const std::string folder = Path("out");
  fs::create_directories(folder);
  std::string target = folder + "/scene.pdf";
  WriteBytes(target, {'o', 'l', 'd'});
  const std::string name = c.Name;
  int64_t r_time = kWhen;
  if (name == "damaged scene") {
    g.Scene.Files[1].Shells[1].Facets->Material = 99;  // outside the material table
  } else if (name == "refused date") {
    r_time = INT64_MAX;  // no calendar date: the PDF library refuses it
  } else if (name == "read-only target") {
    fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
  } else {
    target = folder + "/missing/scene.pdf";
  }
  TWriteReport report;
  TWriteRequest r = Request(target);
  r.Options.Pdf3D.CreationTime = r_time;
  const TStatus status = Export3DPDF(g.Scene, r, report);
  EXPECT_FALSE(status.Ok());
  EXPECT_EQ(status.Message, c.Message);
  EXPECT_EQ(ReadBytes(folder + "/scene.pdf"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  int files = 0;
  for (const auto& e : fs::directory_iterator(folder)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1) << "no temporary file is left";
  fs::permissions(folder + "/scene.pdf", fs::perms::owner_all);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, Pdf3DFailure,
    ::testing::Values(TFailureCase{"damaged scene", "Cannot Create PDF File!"},
                      TFailureCase{"refused date",
                                   "Cannot Create PDF File!\r\nMaybe the specified PDF File is "
                                   "currently opened."},
                      TFailureCase{"read-only target",
                                   "Cannot Create PDF File!\r\nMaybe the specified PDF File is "
                                   "currently opened."},
                      TFailureCase{"missing folder",
                                   "Cannot Create PDF File!\r\nMaybe the specified PDF File is "
                                   "currently opened."}),
    [](const ::testing::TestParamInfo<TFailureCase>& row) {
      std::string n = row.param.Name;
      for (char& ch : n)
        if (ch == ' ' || ch == '-') ch = '_';
      return n;
    });

// A scene of one shell without facets still gives a valid document.
TEST_F(Pdf3DDocument, OneEmptyShellGivesAValidDocument) {
  BuildFixtureScene("empty.stl", {TFixtureShell{"Nothing", "", {}}}, {{1, 1, 1}});
  const std::string path = Export(Request(""));
  const TToolRun check = RunTool("qpdf --check " + Quoted(path));
  EXPECT_EQ(check.Status, 0) << check.Out;
  const TPdfObjects pdf(path);
  const QJsonObject def =
      pdf.Dict(pdf.Array(pdf.Dict(Annotation3D(pdf).value("/3DD")).value("/VA"))[7]);
  for (double v : Numbers(def.value("/C2W").toArray())) EXPECT_TRUE(std::isfinite(v));
}

// The writer answers to its request alone: one request gives one document, the same twice.
TEST_F(Pdf3DDocument, TheSameRequestGivesTheSameBytes) {
  BuildTwoShells();
  auto write = [] {
    TMemorySink sink;
    TWriteReport report;
    EXPECT_TRUE(RunWriter(g.Scene, Request("/x/same.pdf"), sink, report).Ok()) << report.Detail;
    return sink.Bytes();
  };
  const std::vector<uint8_t> a = write();
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, write());
}

}  // namespace
}  // namespace vx::test

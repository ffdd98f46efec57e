// Published viewers: the program copied byte for byte with the scene block, the icon and the
// trailer behind it; the trailer's checks against damaged and cut-off files; the carried start
// settings; the full program's load of a published file; the zip archive read by 7-Zip; the
// file type the desktop sees; batch publishing from the command line.
#include "import/common/published_program.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/materials.h"
#include "publish/picture/icon_file.h"
#include "publish/publish_choices.h"
#include "publish/publish_support.h"
#include "publish/save_commands.h"
#include "publish/viewer/archive.h"
#include "publish/viewer/carried_settings.h"
#include "publish/viewer/viewer_writer.h"
#include "support/mesh_fixtures.h"
#include "support/pdf_tools.h"

#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace vx::test {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kInstrumentedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kInstrumentedBuild = true;
#else
constexpr bool kInstrumentedBuild = false;
#endif
#else
constexpr bool kInstrumentedBuild = false;
#endif

namespace fs = std::filesystem;

// A stand-in for the program: bytes that look like nothing the loader knows.
std::vector<uint8_t> FakeProgram(size_t n) {
  std::vector<uint8_t> b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 131 + 7) % 251);
  return b;
}

// A 32 x 32 icon image of one colour (the viewer reads whatever image the publish carried).
std::vector<uint8_t> PlainIcon() {
  std::vector<uint8_t> b(2216, 0);
  const uint32_t header[] = {40, 32, 64};
  std::memcpy(b.data(), header, sizeof header);
  b[12] = 1;
  b[14] = 8;
  b[40] = 0x20;  // palette entry 0: blue 0x20, green 0x80, red 0xC0
  b[41] = 0x80;
  b[42] = 0xC0;
  return b;
}

bool Contains(const std::vector<uint8_t>& hay, const std::vector<uint8_t>& needle) {
  return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

class PublishedViewer : public PublishTest {
 protected:
  void SetUp() override {
    PublishTest::SetUp();
    program_ = FakeProgram(5000);
    WriteBytes(Path("program"), program_);
    g.Startup.ViewerProgramFile = Path("program");
    if (g.Scene.MaterialCount == 0) AddMaterial(0.5f, 0.5f, 0.5f);
    BuildTestMesh(Octahedron(), "octa");
    g.Scene.Data3DLoaded = true;
    SetPublishDialogRunner([this](TPublishDialogView& v) {
      shown_ = v;
      v.IncludeMessage = !message_.empty();
      v.Message = message_;
      v.ViewOnly = view_only_;
      v.Zip = zip_;
      v.ZipPassword = password_;
      v.CreateIcon = icon_;
      if (icon_) v.Icon = icon_image_;
      v.StartWith = true;
      v.StartIndex = 0;  // "3D-Master View"
      return answer_;
    });
  }
  void TearDown() override {
    SetPublishDialogRunner(nullptr);
    PublishTest::TearDown();
  }
  // Publishes the scene to `target` as "Publish as *.exe" does after the save dialog.
  TStatus Publish(const std::string& target) {
    return SaveFileByType(MakeSaveRequest(0, TWriterId::ViewerExe, target), true);
  }

  std::vector<uint8_t> program_;
  std::string message_ = "Hello <b>there</b>";
  std::string password_;
  bool view_only_ = false, zip_ = false, icon_ = true;
  std::vector<uint8_t> icon_image_ = PlainIcon();  // what "Create Icon" made
  int answer_ = mrOk;
  TPublishDialogView shown_;
};

// The published file: the program unchanged, the block at the program's end, the icon after
// it, the trailer last; the name as typed (no ".exe"), mode 0755 less the umask, and the start
// settings read back from it.
TEST_F(PublishedViewer, TheProgramIsCopiedAndTheBlockFollowsIt) {
  const std::string target = Path("octa viewer");
  const mode_t mask = ::umask(022);
  const TStatus status = Publish(target);
  ::umask(mask);
  ASSERT_TRUE(status.Ok()) << status.Message << MessagesText();
  const std::vector<uint8_t> file = ReadBytes(target);
  ASSERT_GT(file.size(), program_.size() + kPublishedTrailerSize + 2216);
  EXPECT_TRUE(std::equal(program_.begin(), program_.end(), file.begin()));
  EXPECT_EQ(std::string(file.begin() + 5000, file.begin() + 5003), "VXL");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  EXPECT_FALSE(fs::exists(target + ".exe"));

  const TTrailerCheck check = ReadPublishedTrailer(target);
  ASSERT_EQ(check.State, TTrailerState::Valid) << check.Problem;
  EXPECT_EQ(check.Trailer.ProgramBytes, 5000u);
  EXPECT_EQ(check.Trailer.IconBytes, 2216u);
  EXPECT_EQ(check.Trailer.IconOffset, 5000u + check.Trailer.BlockBytes);
  EXPECT_EQ(ReadPublishedIcon(target, check.Trailer), PlainIcon());

  const TCarriedSettings c = ReadCarriedSettings(target, kExeDataStart);
  ASSERT_TRUE(c.Read) << c.Problem;
  EXPECT_EQ(c.DataStart, 5000);
  EXPECT_EQ(c.StartMessage, "Hello <b>there</b>");
  EXPECT_EQ(c.StartView, 0);
  EXPECT_FALSE(c.ViewOnly);
  EXPECT_EQ(shown_.FileName, target);
  EXPECT_FALSE(shown_.DataOnly);
}

// The colour of pixel (x, y) (y from the top) of a 32 x 32 icon image, read by its layout: the
// colour index in the bottom-up rows, then the palette's blue, green, red.
std::array<int, 3> IconPixel(const std::vector<uint8_t>& image, int x, int y) {
  const uint8_t index = image[40 + 1024 + (31 - y) * 32 + x];
  const uint8_t* entry = &image[40 + 4 * index];
  return {entry[2], entry[1], entry[0]};
}

// "Create Icon": the icon made of the view is the published file's icon block, which decodes
// to the picture: its header, its colours where the view had them, the label bar with the white
// mark, no transparent pixel. Without "Create Icon", or when the view could not be rendered
// (nothing made), the file carries no icon and the viewer keeps the program's.
TEST_F(PublishedViewer, TheCreatedIconIsTheFilesIconBlock) {
  TIconPicture view;  // the view: red on the left, blue on the right
  view.Size = 32;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint8_t rgb[3] = {static_cast<uint8_t>(x < 16 ? 200 : 20), 40,
                              static_cast<uint8_t>(x < 16 ? 30 : 220)};
      view.Rgb.insert(view.Rgb.end(), rgb, rgb + 3);
    }
  PaintIconLabelBar(view);
  const std::vector<uint8_t> made = IconImageBytes(view);
  struct Case {
    const char* Name;
    bool Create;
    std::vector<uint8_t> Made;
    uint32_t Carried;
  };
  const Case cases[] = {
      {"created", true, made, 2216},
      {"program icon", false, made, 0},
      {"not rendered", true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    icon_ = c.Create;
    icon_image_ = c.Made;
    const std::string target = Path("icon viewer");
    ASSERT_TRUE(Publish(target).Ok()) << MessagesText();
    const TTrailerCheck check = ReadPublishedTrailer(target);
    ASSERT_EQ(check.State, TTrailerState::Valid) << check.Problem;
    EXPECT_EQ(check.Trailer.IconBytes, c.Carried);
    const std::vector<uint8_t> icon = ReadPublishedIcon(target, check.Trailer);
    ASSERT_EQ(icon.size(), c.Carried);
    if (icon.empty()) continue;
    uint32_t header[4];
    std::memcpy(header, icon.data(), sizeof header);
    EXPECT_EQ(header[0], 40u);
    EXPECT_EQ(header[1], 32u);
    EXPECT_EQ(header[2], 64u) << "colour and mask";
    EXPECT_EQ(icon[14], 8) << "bits a pixel";
    EXPECT_EQ(IconPixel(icon, 0, 0), (std::array<int, 3>{200, 40, 30}));
    EXPECT_EQ(IconPixel(icon, 31, 21), (std::array<int, 3>{20, 40, 220}));
    EXPECT_EQ(IconPixel(icon, 0, 31), (std::array<int, 3>{58, 110, 165})) << "the bar";
    int white = 0;
    for (int y = 32 - kIconBarRows; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        white += IconPixel(icon, x, y) == std::array<int, 3>{255, 255, 255};
    EXPECT_GT(white, 20) << "the mark";
    EXPECT_TRUE(std::all_of(icon.begin() + 2088, icon.end(), [](uint8_t b) { return b == 0; }))
        << "an opaque icon";
  }
}

// A plain copy of the program (no trailer) is the program, and the program's own bytes do not
// hold the search pattern of a scene block, so a search through a copy finds only the block
// appended to it.
TEST(PublishedProgram, TheProgramHoldsNoSearchPattern) {
  const std::vector<uint8_t> program = ReadBytes(VX_VIEWER_PROGRAM);
  ASSERT_GT(program.size(), 1000000u);
  for (uint8_t version : {7, 8}) {
    std::vector<uint8_t> pattern = {'V', 'X', 'L', version, 'S', 't', 'a', 'r', 't', '2'};
    EXPECT_FALSE(Contains(program, pattern)) << int(version);
  }
  EXPECT_EQ(ReadPublishedTrailer(VX_VIEWER_PROGRAM).State, TTrailerState::None);
  EXPECT_FALSE(HasPublishedMark(VX_VIEWER_PROGRAM));
  // The copied program carries no debug information.
  const TToolRun sections = RunTool(std::string("readelf -S ") + Quoted(VX_VIEWER_PROGRAM));
  EXPECT_EQ(sections.Out.find(".debug_info"), std::string::npos);
}

// Damage per part of the file: a cut-off copy has no trailer and is the plain program; a
// flipped byte in the block's head, the icon or the trailer, or offsets outside the file, make a
// damaged viewer that says so; a flipped byte inside a section is found when the section is read.
TEST_F(PublishedViewer, DamagedFilesAreKnownAndRefused) {
  const std::string target = Path("viewer");
  ASSERT_TRUE(Publish(target).Ok());
  const std::vector<uint8_t> good = ReadBytes(target);
  const TTrailerCheck first = ReadPublishedTrailer(target);
  ASSERT_EQ(first.State, TTrailerState::Valid);
  const size_t size = good.size(), trailer = size - kPublishedTrailerSize;
  const size_t icon = first.Trailer.IconOffset;
  struct Case {
    const char* Name;
    std::function<void(std::vector<uint8_t>&)> Damage;
    TTrailerState Expected;
  };
  auto flip = [](size_t at) { return [at](std::vector<uint8_t>& b) { b[at] ^= 0x5A; }; };
  auto put64 = [trailer](size_t field, uint64_t v) {
    return [trailer, field, v](std::vector<uint8_t>& b) {
      for (int i = 0; i < 8; ++i) b[trailer + field + i] = static_cast<uint8_t>(v >> (8 * i));
    };
  };
  const Case cases[] = {
      {"cut by one byte", [](std::vector<uint8_t>& b) { b.pop_back(); }, TTrailerState::None},
      {"cut in the block", [](std::vector<uint8_t>& b) { b.resize(5100); }, TTrailerState::None},
      {"program byte", flip(100), TTrailerState::Valid},
      {"block header", flip(5000 + 11), TTrailerState::Damaged},
      {"block directory", flip(5000 + 20), TTrailerState::Damaged},
      {"icon", flip(icon + 1500), TTrailerState::Damaged},
      {"trailer language", flip(trailer + 28), TTrailerState::Damaged},
      {"trailer check sum", flip(trailer + 33), TTrailerState::Damaged},
      {"block start past the end", put64(0, size + 10), TTrailerState::Damaged},
      {"block length past the end", put64(8, uint64_t{1} << 62), TTrailerState::Damaged},
      {"icon past the end", put64(16, size - 10), TTrailerState::Damaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<uint8_t> bytes = good;
    c.Damage(bytes);
    WriteBytes(target, bytes);
    const TTrailerCheck check = ReadPublishedTrailer(target);
    EXPECT_EQ(check.State, c.Expected) << check.Problem;
    if (c.Expected == TTrailerState::Damaged) {
      EXPECT_EQ(check.Problem.rfind(kPublishedDamaged, 0), 0u) << check.Problem;
      const TCarriedSettings carried = ReadCarriedSettings(target, kExeDataStart);
      EXPECT_FALSE(carried.Read);
      EXPECT_FALSE(carried.Problem.empty());
    }
  }
}

// The start settings section: flags to display choices, a message longer than its section, a
// message cut inside a character, angles that are not numbers.
TEST(CarriedSettings, TheSectionIsCheckedFieldByField) {
  auto section = [](uint8_t flags, const std::string& message, int32_t declared, float angle) {
    std::vector<uint8_t> b = {flags};
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(declared >> (8 * i)));
    b.insert(b.end(), message.begin(), message.end());
    if (!(flags & kPublishNoViewerSettings)) {
      auto f32 = [&b](float v) {
        uint8_t raw[4];
        std::memcpy(raw, &v, 4);
        b.insert(b.end(), raw, raw + 4);
      };
      for (float c : {0.1f, 0.2f, 0.3f, 0.4f}) f32(c);
      b.push_back(1);
      for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(3 >> (8 * i)));
      f32(angle);
      f32(20.0f);
    }
    return b;
  };
  struct Case {
    const char* Name;
    std::vector<uint8_t> Raw;
    bool Ok;
    std::string Message;
  };
  const std::string long_text(2001, 'a');
  const std::string cut = std::string(1999, 'b') + "\xC3\xA9";  // é across byte 2000
  const Case cases[] = {
      {"plain", section(0x50, "hi", 2, 30.0f), true, "hi"},
      {"keeps the viewer's settings", section(0x01, "only this", 9, 0), true, "only this"},
      {"message longer than the section", section(0x80, "abc", 400, 30.0f), false, ""},
      {"negative length", section(0x80, "abc", -1, 30.0f), false, ""},
      {"angle not a number", section(0x80, "", 0, std::nanf("")), false, ""},
      {"message over 2000 bytes", section(0x80, long_text, 2001, 30.0f), true,
       std::string(2000, 'a')},
      {"cut inside a character", section(0x80, cut, 2001, 30.0f), true, std::string(1999, 'b')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TCarriedSettings out;
    std::string problem;
    EXPECT_EQ(ParseSettingsSection(c.Raw, out, problem), c.Ok) << problem;
    if (!c.Ok) {
      EXPECT_FALSE(problem.empty());
      continue;
    }
    EXPECT_EQ(out.StartMessage, c.Message);
    if (!(out.Flags & kPublishNoViewerSettings)) {
      EXPECT_EQ(out.StartView, 3);
      EXPECT_FLOAT_EQ(out.Background[3], 0.4f);
    }
  }
}

// The full program loads a published file by its trailer whatever its name, refuses a
// view-only one and a damaged one with a message, and keeps the scene it has.
TEST_F(PublishedViewer, TheFullProgramLoadsOrRefusesPublishedFiles) {
  ASSERT_TRUE(Publish(Path("open.dat")).Ok());
  view_only_ = true;
  ASSERT_TRUE(Publish(Path("secure")).Ok());
  view_only_ = false;
  ASSERT_TRUE(Publish(Path("damaged")).Ok());
  std::vector<uint8_t> bytes = ReadBytes(Path("damaged"));
  bytes[5000 + 30] ^= 0xFF;
  WriteBytes(Path("damaged"), bytes);

  const int before = g.Scene.FileCount;
  EXPECT_GT(Load(Path("open.dat")), 0) << MessagesText();
  EXPECT_EQ(g.Scene.FileCount, before + 1);
  hooks.Messages.clear();
  EXPECT_LE(Load(Path("secure")), 0);
  EXPECT_EQ(g.Scene.FileCount, before + 1);
  EXPECT_FALSE(hooks.Messages.empty());
  hooks.Messages.clear();
  EXPECT_LE(Load(Path("damaged")), 0);
  EXPECT_EQ(g.Scene.FileCount, before + 1);
  EXPECT_NE(MessagesText().find(kPublishedDamaged), std::string::npos) << MessagesText();
}

// Zipped with a password: one entry named by the file name alone, no folder, AES-256, mode
// 0755; 7-Zip tests it with the password and fails without. No plain file stays beside it, and
// an archive of an earlier publish keeps none of its entries.
TEST_F(PublishedViewer, TheArchiveHoldsOneEncryptedEntry) {
  zip_ = true;
  password_ = "pa ss'word";
  const std::string target = Path("zipped");
  const std::string archive = Path("zipped.zip");
  {
    std::vector<uint8_t> stale;
    std::string error;
    ASSERT_TRUE(ZipOneEntry(FakeProgram(10), "stale entry", "", stale, error)) << error;
    WriteBytes(archive, stale);
  }
  ASSERT_TRUE(Publish(target).Ok()) << MessagesText();
  EXPECT_FALSE(fs::exists(target));
  ASSERT_TRUE(fs::exists(archive));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(Path(""))) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"program", "zipped.zip"})) << "no temporary file";

  const TToolRun listed = RunTool("7z l -slt -p" + Quoted(password_) + " " + Quoted(archive));
  ASSERT_EQ(listed.Status, 0) << listed.Out;
  size_t entries = 0;
  for (size_t at = listed.Out.find("\nPath = "); at != std::string::npos;
       at = listed.Out.find("\nPath = ", at + 1))
    ++entries;
  EXPECT_EQ(entries, 2u) << "the archive's own line and one entry\n" << listed.Out;
  EXPECT_NE(listed.Out.find("\nPath = zipped\n"), std::string::npos) << listed.Out;
  EXPECT_EQ(listed.Out.find("stale entry"), std::string::npos);
  EXPECT_NE(listed.Out.find("AES-256"), std::string::npos) << listed.Out;
  EXPECT_NE(listed.Out.find("-rwxr-xr-x"), std::string::npos) << listed.Out;
  EXPECT_EQ(RunTool("7z t -p" + Quoted(password_) + " " + Quoted(archive)).Status, 0);
  EXPECT_NE(RunTool("7z t -pwrong " + Quoted(archive)).Status, 0);
  EXPECT_NE(RunTool("7z t -p " + Quoted(archive) + " </dev/null").Status, 0);

  // Unpacked, the entry is the published viewer.
  ASSERT_EQ(RunTool("cd " + Quoted(Path("")) + " && 7z x -y -p" + Quoted(password_) + " " +
                    Quoted(archive))
                .Status,
            0);
  EXPECT_EQ(ReadPublishedTrailer(target).State, TTrailerState::Valid);
  EXPECT_EQ(MessagesText().find(password_), std::string::npos);
}

// Refusals keep what is on disk: an archive answered No, an unwritable folder, a missing
// program; the dialog's Cancel writes nothing.
TEST_F(PublishedViewer, RefusedPublishesKeepTheOldFiles) {
  zip_ = true;
  WriteBytes(Path("kept.zip"), {1, 2, 3});
  hooks.Answers = {mrNo};
  EXPECT_FALSE(Publish(Path("kept")).Ok());
  EXPECT_EQ(ReadBytes(Path("kept.zip")), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(fs::exists(Path("kept")));

  zip_ = false;
  answer_ = mrCancel;
  EXPECT_FALSE(Publish(Path("cancelled")).Ok());
  EXPECT_FALSE(fs::exists(Path("cancelled")));

  answer_ = mrOk;
  WriteBytes(Path("old"), {9});
  g.Startup.ViewerProgramFile = Path("no such program");
  hooks.Messages.clear();
  EXPECT_FALSE(Publish(Path("old")).Ok());
  EXPECT_EQ(ReadBytes(Path("old")), std::vector<uint8_t>{9});
  EXPECT_NE(MessagesText().find("Language File not found!"), std::string::npos) << MessagesText();

  g.Startup.ViewerProgramFile = Path("program");
  EXPECT_FALSE(Publish(Path("no/such/folder/x")).Ok());
}

// "Publish as *.vxl" shows the dialog as the data-only variant and writes a plain native file
// that carries the start settings.
TEST_F(PublishedViewer, PublishingTheDataAloneWritesANativeFile) {
  const std::string target = Path("data.vxl");
  ASSERT_TRUE(SaveFileByType(MakeSaveRequest(0, TWriterId::SceneFile, target), true).Ok());
  EXPECT_TRUE(shown_.DataOnly);
  const std::vector<uint8_t> file = ReadBytes(target);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 3), "VXL");
  EXPECT_FALSE(HasPublishedMark(target));
  const TCarriedSettings c = ReadCarriedSettings(target, 0);
  ASSERT_TRUE(c.Read);
  EXPECT_EQ(c.StartMessage, message_);
}

// The desktop takes a published viewer for a program: the real program copied.
TEST_F(PublishedViewer, TheDesktopSeesAProgram) {
  g.Startup.ViewerProgramFile = VX_VIEWER_PROGRAM;
  const std::string target = Path("desk viewer");
  ASSERT_TRUE(Publish(target).Ok()) << MessagesText();
  const TToolRun info = RunTool("gio info -a standard::content-type " + Quoted(target));
  ASSERT_EQ(info.Status, 0) << info.Out;
  EXPECT_NE(info.Out.find("application/x-executable"), std::string::npos) << info.Out;
  // The viewer is the stripped program and a small block; only an uninstrumented program is
  // held to a release size.
  const uintmax_t program = fs::file_size(VX_VIEWER_PROGRAM);
  EXPECT_GT(fs::file_size(target), program);
  EXPECT_LT(fs::file_size(target), program + 1024 * 1024);
  if (!kInstrumentedBuild) {
    EXPECT_LT(program, 15u * 1024 * 1024);
  }
}

// Batch publishing: the program given a model and "-s" writes a working viewer without a
// display and exits 0; a model it cannot load ends it with a reason on standard error.
TEST_F(PublishedViewer, BatchPublishingWritesAViewerWithoutADisplay) {
  const std::string model = Path("part.stl");
  {
    std::string text = "solid part\n";
    for (const TTriangle& t : Octahedron()) {
      text += "facet normal 0 0 0\nouter loop\n";
      for (const TVector3& v : t)
        text += "vertex " + std::to_string(v.X) + " " + std::to_string(v.Y) + " " +
                std::to_string(v.Z) + "\n";
      text += "endloop\nendfacet\n";
    }
    text += "endsolid part\n";
    WriteBytes(model, std::vector<uint8_t>(text.begin(), text.end()));
  }
  const std::string out = Path("batch out");
  const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen ";
  const TToolRun run = RunTool(env + Quoted(VX_PROGRAM) + " " + Quoted(model) + " -s " +
                               Quoted("-m:batch message") + " " + Quoted("-o:" + out));
  EXPECT_EQ(run.Status, 0) << run.Out;
  ASSERT_EQ(ReadPublishedTrailer(out).State, TTrailerState::Valid) << run.Out;
  const TCarriedSettings c = ReadCarriedSettings(out, kExeDataStart);
  EXPECT_EQ(c.StartMessage, "batch message");
  EXPECT_EQ(c.StartView, -1);
  EXPECT_GT(Load(out), 0);

  WriteBytes(Path("broken.stl"), {'s', 'o', 'l', 'i', 'd', ' ', 'x', '\n', 'f', 'a'});
  const TToolRun failed = RunTool(env + Quoted(VX_PROGRAM) + " " + Quoted(Path("broken.stl")) +
                                  " -s " + Quoted("-o:" + Path("never")) + " 2>&1");
  EXPECT_NE(failed.Status, 0);
  EXPECT_NE(failed.Out.find("Vexlora: "), std::string::npos) << failed.Out;
  EXPECT_FALSE(fs::exists(Path("never")));
}

}  // namespace
}  // namespace vx::test

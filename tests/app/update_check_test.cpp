// The online update check: the answer's parsing and texts (program version 8.53), which links an
// answer may set, the sequence GET, then POST, against a fake transport with the guard and the
// messages, and the real HTTPS code against a server on 127.0.0.1 whose hostile answers change
// nothing.
#include "app/update_check.h"
#include "app/dialogs/update_box.h"
#include "app/update_transport.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/settings.h"
#include "model/settings_storage.h"
#include "qt_test_app.h"
#include "support/local_https_server.h"
#include "support/require.h"

#include <QComboBox>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <deque>

namespace vx {
namespace {

constexpr char kHost[] = "updates.vexlora.test";

TEST(UpdateAnswer, NewerVersionTable) {
  const struct {
    const char* label;
    const char* answer;
    bool newer;
  } rows[] = {
      {"same version", "8: 8.53", false},
      {"rounded to two decimals", "8: 8.534", false},
      {"a minor update", "8: 8.54", true},
      {"a new major version", "9: 9.0", true},
      {"both", "8: 8.54\r\n9: 9.0", true},
      {"only the previous major", "7: 7.95", false},
      {"empty", "", false},
      {"a letter key ends the walk", "8: 8.60\nx: 1", false},
      {"a line without colon ends the walk", "9: 9.0\nnothing here", false},
      {"empty lines and blanks are skipped", "\n\n   8 :  8.61  \r\r", true},
      {"an older one", "8: 8.10", false},
      {"a version that is not a number", "8: soon", false},
      {"a comma is no decimal point", "8: 8,99", false},
      {"other keys are ignored", "3: 9.99\n-4: x", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    TUpdateLinks links;
    EXPECT_EQ(ParseVersionInfo(r.answer, 8.53f, "eng", false, kHost, links), r.newer);
  }
}

TEST(UpdateAnswer, MessageTable) {
  const std::string info = "https://updates.vexlora.test/info";
  const std::string current = "You use the current version.\r\nThere is no update necessary.";
  const std::string minor = "A new minor update is available at \r\n" + info +
                            "\r\nVersion: 8,54\r\nThis is a free service update for your Version.";
  const std::string major = "A new Version is available at \r\n" + info + "\r\nVersion: 9.0 beta";
  const struct {
    const char* label;
    const char* answer;
    bool set;
    std::string text;
    bool taller;
  } rows[] = {
      {"current", "8: 8.53", true, current, false},
      {"minor, in the user's number format", "8: 8.54", true, minor, false},
      {"new major, as sent", "9: 9.0 beta", true, major, false},
      {"both: combined and taller", "8: 8.54\n9: 9.0 beta", true, minor + "\r\n\r\n" + major, true},
      {"previous major reads as current", "7: 7.95", true, current, false},
      {"a bad key leaves the message empty", "x: 8.60", false, "", false},
      {"nothing matched: the error text", "3: 1", true,
       "Error trying to get version Information.\r\nPlease check https://www.vexlora.example for "
       "new versions.",
       false},
      {"empty", "", false, "", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    const TUpdateMessage m =
        FormatUpdateMessage(r.answer, 8.53f, info, "https://www.vexlora.example", ',');
    EXPECT_EQ(m.Set, r.set);
    EXPECT_EQ(m.Text, r.text);
    EXPECT_EQ(m.Taller, r.taller);
  }
}

TEST(UpdateAnswer, LinksOfTheLanguageOnTheConfiguredHostOnly) {
  const std::string a = "https://updates.vexlora.test/a", b = "https://updates.vexlora.test/b";
  const struct {
    const char* label;
    std::string line;
    bool viewer;
    bool taken;
  } rows[] = {
      {"own language", "1: eng -:- " + a + " -:- " + b, false, true},
      {"other language", "1: deu -:- " + a + " -:- " + b, false, false},
      {"language is case-sensitive", "1: ENG -:- " + a + " -:- " + b, false, false},
      {"viewer keeps its links", "1: eng -:- " + a + " -:- " + b, true, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    TUpdateLinks links{"old-info", "old-download"};
    ParseVersionInfo(r.line, 8.53f, "eng", r.viewer, kHost, links);
    EXPECT_EQ(links.InfoUrl, r.taken ? a : "old-info");
    EXPECT_EQ(links.DownloadUrl, r.taken ? b : "old-download");
  }
  // Hostile links are refused one by one; a good one beside them is still taken.
  for (const std::string& bad : std::vector<std::string>{
           "file:///etc/passwd", "javascript:alert(1)", "http://updates.vexlora.test/x",
           "https://evil.example/x", "https://updates.vexlora.test.evil.example/x",
           "https://user@updates.vexlora.test/x", "https://updates.vexlora.test:8443/x",
           "vexlora.desktop"}) {
    SCOPED_TRACE(bad);
    TUpdateLinks links{"old-info", "old-download"};
    ParseVersionInfo("1: eng -:- " + bad + " -:- " + b, 8.53f, "eng", false, kHost, links);
    EXPECT_EQ(links.InfoUrl, "old-info");
    EXPECT_EQ(links.DownloadUrl, b);
  }
  // A value is read up to 255 characters: a link cut there is no link.
  TUpdateLinks links{"old-info", "old-download"};
  ParseVersionInfo("1: eng -:- " + a + std::string(300, 'a') + " -:- " + b, 8.53f, "eng", false,
                   kHost, links);
  EXPECT_EQ(links.InfoUrl, "old-info");
  EXPECT_EQ(links.DownloadUrl, "old-download");
}

TEST(UpdateAnswer, HostsAndDays) {
  for (const char* good : {"updates.vexlora.test", "127.0.0.1:8443", "a-b.example"})
    EXPECT_TRUE(UpdateHostValid(good)) << good;
  for (const char* bad : {"", "https://x.example", "x.example/path", "user@x.example", "x:0",
                          "x:70000", ".x", "x y", "x:"})
    EXPECT_FALSE(UpdateHostValid(bad)) << bad;
  EXPECT_EQ(NextUpdateDay(45000, 0), 45000);
  EXPECT_EQ(NextUpdateDay(45000, 1), 45001);
  EXPECT_EQ(NextUpdateDay(45000, 2), 45007);
  EXPECT_EQ(NextUpdateDay(45000, 3), 45030);
  EXPECT_EQ(NextUpdateDay(45000, 4), 54999);
  EXPECT_EQ(NextUpdateDay(45000, -1), 45000);
  EXPECT_TRUE(AutomaticUpdateCheckDue(false, true, 10, 10, true));
  EXPECT_FALSE(AutomaticUpdateCheckDue(true, true, 10, 10, true)) << "batch mode";
  EXPECT_FALSE(AutomaticUpdateCheckDue(false, false, 10, 10, true)) << "switched off";
  EXPECT_FALSE(AutomaticUpdateCheckDue(false, true, 9, 10, true)) << "not yet due";
  EXPECT_FALSE(AutomaticUpdateCheckDue(false, true, 10, 10, false)) << "guard";
}

// A transport that records the requests; the test fires their events.
class TFakeTransport : public TUpdateTransport {
 public:
  struct TCall {
    TUpdateRequest Request;
    std::function<void(const std::string&)> Done, Data, ErrorText;
    std::function<void(bool)> Error;
    std::function<void(int)> Complete;
  };
  std::vector<TCall> Calls;
  bool Running = false;
  void Get(const TUpdateRequest& r, std::function<void(const std::string&)> done,
           std::function<void(bool)> error) override {
    Calls.push_back({r, std::move(done), nullptr, nullptr, std::move(error), nullptr});
  }
  void Post(const TUpdateRequest& r, std::function<void(const std::string&)> data,
            std::function<void(int)> complete,
            std::function<void(const std::string&)> error_text) override {
    Calls.push_back(
        {r, nullptr, std::move(data), std::move(error_text), nullptr, std::move(complete)});
  }
  bool Busy() const override { return Running; }
};

class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    store_.UserExists = true;
    SetSettingsBackend(&store_);
    ResetProgramState();
    g.Settings.UpdateHost = kHost;
    view_.ShowResult = [this](const std::string& answer, bool automatic) {
      shown_.push_back(answer);
      automatic_.push_back(automatic);
    };
    view_.ShowError = [this](const std::string& m) { errors_.push_back(m); };
  }
  void TearDown() override {
    SetSettingsBackend(nullptr);
    ResetProgramState();
  }
  bool Allowed() { return LoadAllowOnlineUpdate(); }

  TMemorySettingsBackend store_;
  TFakeTransport transport_;
  TUpdateCheckView view_;
  std::vector<std::string> shown_, errors_;
  std::vector<bool> automatic_;
};

TEST_F(UpdateCheck, NoHostNoRequest) {
  TUpdateChecker checker(transport_, view_);
  for (const char* host : {"", "not a host", "https://x.example"}) {
    g.Settings.UpdateHost = host;
    EXPECT_FALSE(checker.CheckForUpdate(false)) << host;
    EXPECT_FALSE(checker.CheckForUpdate(true)) << host;
  }
  EXPECT_TRUE(transport_.Calls.empty());
  EXPECT_TRUE(Allowed()) << "no automatic check started, so the guard is untouched";
}

TEST_F(UpdateCheck, GetAnswerOfAManualCheckIsShown) {
  TUpdateChecker checker(transport_, view_);
  ASSERT_TRUE(checker.CheckForUpdate(false));
  ASSERT_EQ(transport_.Calls.size(), 1u);
  const TUpdateRequest& get = transport_.Calls[0].Request;
  EXPECT_EQ(get.Url, "https://updates.vexlora.test/version.php");
  EXPECT_EQ(get.Agent, "Vexlora");
  EXPECT_FALSE(get.Post);
  EXPECT_EQ(get.TimeoutMs, 20000);
  transport_.Calls[0].Done("8: 8.53");
  EXPECT_EQ(shown_, std::vector<std::string>{"8: 8.53"});
  EXPECT_EQ(automatic_, std::vector<bool>{false});
}

TEST_F(UpdateCheck, AutomaticCheckIsSilentUnlessNewerAndTakesTheLinks) {
  TUpdateChecker checker(transport_, view_);
  ASSERT_TRUE(checker.CheckForUpdate(true));
  EXPECT_FALSE(Allowed()) << "the guard is down while the check runs";
  transport_.Calls[0].Done("8: 8.53");
  EXPECT_TRUE(Allowed());
  EXPECT_TRUE(shown_.empty());
  ASSERT_TRUE(checker.CheckForUpdate(true));
  transport_.Calls[1].Done(
      "8: 8.60\n1: eng -:- https://updates.vexlora.test/i -:- "
      "https://updates.vexlora.test/d");
  EXPECT_EQ(shown_.size(), 1u);
  EXPECT_EQ(g.Startup.UpdateInfoUrl, "https://updates.vexlora.test/i");
  EXPECT_EQ(g.Startup.DownloadPageUrl, "https://updates.vexlora.test/d");
  EXPECT_EQ(UpdateDownloadPage(), "https://updates.vexlora.test/d");
}

TEST_F(UpdateCheck, GetErrorFallsBackToOnePostWhoseAnswerIsShown) {
  TUpdateChecker checker(transport_, view_);
  ASSERT_TRUE(checker.CheckForUpdate(true));
  transport_.Calls[0].Error(false);
  EXPECT_TRUE(Allowed()) << "an error lifts the guard";
  ASSERT_EQ(transport_.Calls.size(), 2u);
  const TUpdateRequest& post = transport_.Calls[1].Request;
  EXPECT_TRUE(post.Post);
  EXPECT_EQ(post.Url, "https://updates.vexlora.test/version.php");
  EXPECT_EQ(post.Agent, "IEControl from Vexlora ");
  EXPECT_EQ(post.TimeoutMs, 20000);
  ASSERT_EQ(post.Headers.size(), 1u);
  EXPECT_EQ(post.Headers[0].first, "Content-Type");
  EXPECT_EQ(post.Headers[0].second, "application/x-www-form-urlencoded");
  transport_.Calls[1].Data("9: 10");
  transport_.Calls[1].Data(".0\r\n");
  transport_.Calls[1].Complete(0);
  EXPECT_EQ(shown_, std::vector<std::string>{"9: 10.0\r\n"});
  transport_.Calls[1].ErrorText("late");
  EXPECT_TRUE(errors_.empty()) << "an error after the answer says nothing";
}

TEST_F(UpdateCheck, FallbackFailuresOfManualAndAutomaticChecks) {
  const struct {
    const char* label;
    bool automatic;
    bool by_error_text;
    size_t errors;
  } rows[] = {
      {"manual, error text", false, true, 1},
      {"automatic, error text", true, true, 0},
      {"manual, failure code", false, false, 0},
      {"automatic, failure code", true, false, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    transport_.Calls.clear();
    errors_.clear();
    shown_.clear();
    TUpdateChecker checker(transport_, view_);
    ASSERT_TRUE(checker.CheckForUpdate(r.automatic));
    transport_.Calls[0].Error(false);
    if (r.by_error_text) {
      transport_.Calls[1].ErrorText("no route");
      transport_.Calls[1].ErrorText("no route again");
    } else {
      transport_.Calls[1].Complete(12029);
    }
    EXPECT_EQ(errors_.size(), r.errors) << "the error is shown once, for a manual check only";
    if (r.errors) {
      EXPECT_EQ(errors_[0],
                "Error trying to get version Information.\r\nPlease check "
                "https://www.vexlora.example for new versions.");
    }
    EXPECT_TRUE(shown_.empty());
  }
}

TEST_F(UpdateCheck, OversizedFallbackAnswerIsDropped) {
  TUpdateChecker checker(transport_, view_);
  ASSERT_TRUE(checker.CheckForUpdate(false));
  transport_.Calls[0].Error(false);
  transport_.Calls[1].Data(std::string(kUpdateAnswerLimit, 'x'));
  transport_.Calls[1].Data("9: 10.0");
  transport_.Calls[1].Complete(0);
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(UpdateCheck, AGetAnswerCutForSizeIsNotAskedForAgain) {
  for (const bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "automatic" : "manual");
    transport_.Calls.clear();
    errors_.clear();
    TUpdateChecker checker(transport_, view_);
    ASSERT_TRUE(checker.CheckForUpdate(automatic));
    transport_.Calls[0].Error(true);
    EXPECT_EQ(transport_.Calls.size(), 1u) << "no fallback";
    EXPECT_EQ(errors_.size(), automatic ? 0u : 1u);
    EXPECT_TRUE(Allowed() || !automatic);
  }
}

TEST_F(UpdateCheck, OneCheckAtATime) {
  TUpdateChecker checker(transport_, view_);
  transport_.Running = true;
  EXPECT_FALSE(checker.CheckForUpdate(false));
  EXPECT_TRUE(transport_.Calls.empty());
}

// ---- The real network code ----

class UpdateOverHttps : public UpdateCheck {
 protected:
  void SetUp() override {
    EnsureQtApp();
    UpdateCheck::SetUp();
    if (!server_.Start()) VX_MISSING(server_.Failure);
    g.Settings.UpdateHost = server_.Host();
  }
  // Runs one check to its end: the GET and, after its failure, the POST (at most 10 s).
  void RunCheck(TUpdateChecker& checker, bool automatic) {
    shown_.clear();
    errors_.clear();
    ASSERT_TRUE(checker.CheckForUpdate(automatic));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && transport_.Busy())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(transport_.Busy());
  }
  test::TLocalHttpsServer server_;
  TQtUpdateTransport transport_;
};

TEST_F(UpdateOverHttps, AnswerArrivesOverATrustedConnection) {
  server_.Body = "8: 8.60\r\n1: eng -:- https://" + QByteArray::fromStdString(server_.Host()) +
                 "/info -:- https://" + QByteArray::fromStdString(server_.Host()) + "/get\r\n";
  TUpdateChecker checker(transport_, view_);
  RunCheck(checker, true);
  ASSERT_EQ(shown_.size(), 1u) << (errors_.empty() ? "" : errors_[0]);
  EXPECT_EQ(shown_[0], server_.Body.toStdString());
  ASSERT_GE(server_.Requests.size(), 1u);
  EXPECT_EQ(server_.Requests[0].Method, "GET");
  EXPECT_EQ(server_.Requests[0].Path, "/version.php");
  EXPECT_TRUE(server_.Requests[0].Head.contains("User-Agent: Vexlora"));
  EXPECT_EQ(g.Startup.DownloadPageUrl, "https://" + server_.Host() + "/get");
}

TEST_F(UpdateOverHttps, HostileAnswersChangeNothing) {
  const std::string host = server_.Host();
  const struct {
    const char* label;
    QByteArray status;
    QByteArray body;
    bool shown;  // the answer itself is read (newer version), only its links are refused
  } rows[] = {
      {"an oversized body", "200 OK", "8: 8.60\r\n" + QByteArray(kUpdateAnswerLimit + 10, ' '),
       false},
      {"a file: link", "200 OK", "8: 8.60\r\n1: eng -:- file:///etc/passwd -:- file:///bin/sh",
       true},
      {"another host", "200 OK",
       "8: 8.60\r\n1: eng -:- https://evil.example/i -:- https://evil.example/run.sh", true},
      {"plain http on the host", "200 OK",
       "8: 8.60\r\n1: eng -:- http://" + QByteArray::fromStdString(host) + "/i -:- http://" +
           QByteArray::fromStdString(host) + "/d",
       true},
      {"a redirect", "302 Found", "8: 8.60", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    g.Startup.UpdateInfoUrl = "https://" + host + "/info-before";
    g.Startup.DownloadPageUrl.clear();
    server_.Status = r.status;
    server_.Body = r.body;
    const size_t requests = server_.Requests.size();
    TUpdateChecker checker(transport_, view_);
    RunCheck(checker, true);
    EXPECT_GT(server_.Requests.size(), requests) << "the server was asked";
    EXPECT_EQ(shown_.size(), r.shown ? 1u : 0u);
    EXPECT_EQ(g.Startup.UpdateInfoUrl, "https://" + host + "/info-before");
    EXPECT_EQ(g.Startup.DownloadPageUrl, "");
    EXPECT_EQ(UpdateDownloadPage(), "https://" + host + "/pages/en/download_e.htm");
  }
}

// An answer of 100 MiB, announced or not, from a server on a thread of its own: the transfer
// ends at the 64 KiB cap (the server sends no more than the connection holds on its way), and an
// answer cut for size is not asked for a second time by the fallback; the manual check says it
// failed. When the GET fails otherwise, the fallback's POST is cut at the cap in the same way.
TEST_F(UpdateCheck, AnOversizedAnswerIsCutAtTheCapAndNotAskedAgain) {
  EnsureQtApp();
  const struct {
    const char* label;
    bool announced;
    const char* get_status;  // null: the GET gets the oversized answer
    int requests;
  } rows[] = {
      {"GET, with its length", true, nullptr, 1},
      {"GET, without its length", false, nullptr, 1},
      {"POST after a failed GET, with its length", true, "500 Internal Server Error", 2},
      {"POST after a failed GET, without its length", false, "500 Internal Server Error", 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.label);
    test::TLocalHttpsServer server;
    server.StreamedBody = qint64{100} << 20;
    server.AnnounceLength = r.announced;
    if (r.get_status) server.GetStatus = r.get_status;
    if (!server.Start(true)) VX_MISSING(server.Failure);
    g.Settings.UpdateHost = server.Host();
    TQtUpdateTransport transport;
    shown_.clear();
    errors_.clear();
    TUpdateChecker checker(transport, view_);
    ASSERT_TRUE(checker.CheckForUpdate(false));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && transport.Busy())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The server has a moment to send what it still can.
    const qint64 waited = t.elapsed();
    while (t.elapsed() < waited + 500) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(transport.Busy());
    EXPECT_EQ(server.RequestCount, r.requests) << "a fallback only after another failure";
    EXPECT_LT(server.BytesSent, qint64{16} << 20) << "bytes sent";
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(errors_.size(), 1u);
  }
}

TEST_F(UpdateOverHttps, AnUntrustedCertificateIsRefused) {
  // The server is trusted only through the default configuration; without it the check fails.
  QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
  QSslConfiguration plain = trusting;
  plain.setCaCertificates(QSslConfiguration::systemCaCertificates());
  QSslConfiguration::setDefaultConfiguration(plain);
  server_.Body = "8: 8.60";
  TUpdateChecker checker(transport_, view_);
  RunCheck(checker, false);
  QSslConfiguration::setDefaultConfiguration(trusting);
  EXPECT_TRUE(shown_.empty());
  ASSERT_EQ(errors_.size(), 1u) << "the manual check reports the failure";
}

// The result dialog shows the server's words as plain text and is 40 pixels taller for two
// announcements; an automatic check's dialog saves when to check again.
TEST_F(UpdateCheck, ResultDialog) {
  EnsureQtApp();
  {
    TUpdateBox box("9: <b>9.0</b> <a href=\"file:///etc\">now</a>", false);
    auto* label = box.findChild<QLabel*>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(box.Message().contains("<b>9.0</b>"));
    EXPECT_TRUE(box.findChild<QComboBox*>("ComboBox1")->isHidden()) << "manual check";
  }
  int single = 0, both = 0;
  {
    TUpdateBox box("8: 8.54", false);
    single = box.height();
  }
  {
    TUpdateBox box("8: 8.54\n9: 9.0", false);
    both = box.height();
  }
  EXPECT_EQ(both, single + 40);
  TUpdateBox box("9: 9.0", true);
  box.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(2);
  box.accept();
  EXPECT_EQ(LoadNextUpdate(), TodayDayNumber() + 7);
}

}  // namespace
}  // namespace vx

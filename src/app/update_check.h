// The online update check without widgets or network: the version answer's parsing and texts,
// which links of an answer are taken, and the sequence of a check (a GET, and when that fails a
// POST with an empty body) over a transport that the program binds to HTTPS and tests to a fake.
//
// The answer comes from the network and is hostile input: it is read only as text lines; its
// links are taken only when they are https addresses on the configured update host; its texts
// are shown as plain text by the result dialog; nothing downloaded is ever run. The host is a
// setting (g.Settings.UpdateHost); while it is empty or not a plain host name no check is made.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vx {

inline constexpr char kUpdateAgent[] = "Vexlora";
inline constexpr char kUpdateFallbackAgent[] = "IEControl from Vexlora ";
inline constexpr char kUpdateFallbackContentType[] = "application/x-www-form-urlencoded";
inline constexpr int kUpdateTimeoutMs = 20000;
// Answers longer than this are refused (a real answer is a few lines).
inline constexpr size_t kUpdateAnswerLimit = 64 * 1024;
// At most this many characters of a line's value are read.
inline constexpr size_t kUpdateValueLimit = 255;

// A plain host name or address with an optional port: letters, digits, '-' and '.', then
// ":port" (1..65535). Anything else (a scheme, a path, user information) is refused.
bool UpdateHostValid(const std::string& host);
// "https://" + host + path.
std::string UpdateUrlFor(const std::string& host, const std::string& path);
// True when url is an https address on exactly the host (and port) configured, without user
// information, of at most kUpdateValueLimit characters.
bool UpdateLinkAccepted(const std::string& url, const std::string& host);

// The links an answer may replace.
struct TUpdateLinks {
  std::string InfoUrl;      // shown in the result texts
  std::string DownloadUrl;  // opened by "Go to Download Site"
};

// Whether the answer announces a newer version than program_version: the key of the major
// version with a greater value (rounded to two decimals), or any key above the major version.
// A line whose key is not a whole number (a line without ':' included) ends the walk with false.
// A key-1 line of language_code (not in viewer mode) replaces the links that pass
// UpdateLinkAccepted for host.
bool ParseVersionInfo(const std::string& answer, float program_version,
                      const std::string& language_code, bool viewer_mode, const std::string& host,
                      TUpdateLinks& links);

// The result dialog's message. Set is false when the message stays as it was (an empty answer,
// or a line whose key is not a whole number); Taller: the dialog grows by 40 pixels (a minor
// update and a new version at once). decimal_point: the user's decimal separator.
struct TUpdateMessage {
  std::string Text;
  bool Set = false;
  bool Taller = false;
};
TUpdateMessage FormatUpdateMessage(const std::string& answer, float program_version,
                                   const std::string& info_url, const std::string& web_address,
                                   char decimal_point);
// "Error trying to get version Information.\r\nPlease check %s for new versions."
std::string UpdateErrorMessage(const std::string& web_address);

// "Check again in :": the day number saved for "Next Start", "1 Day", "1 Week", "30 Days",
// "Never" (index 0..4); any other index saves today.
int NextUpdateDay(int today, int combo_index);

// One request of the check.
struct TUpdateRequest {
  std::string Url;
  std::string Agent;
  bool Post = false;  // a POST with an empty body
  std::vector<std::pair<std::string, std::string>> Headers;
  int TimeoutMs = kUpdateTimeoutMs;
  size_t Limit = kUpdateAnswerLimit;
};

// Where the requests go. Events arrive later, on the thread that started the request.
class TUpdateTransport {
 public:
  virtual ~TUpdateTransport() = default;
  // GET: `done` with the whole answer, or `error`; cut_for_size: the answer was longer than
  // the request's limit (it was cut off there).
  virtual void Get(const TUpdateRequest& request, std::function<void(const std::string&)> done,
                   std::function<void(bool cut_for_size)> error) = 0;
  // POST: `data` for each received chunk, then `complete` with 0 (success) or a failure code;
  // or `error_text` with the transport's own description.
  virtual void Post(const TUpdateRequest& request, std::function<void(const std::string&)> data,
                    std::function<void(int code)> complete,
                    std::function<void(const std::string&)> error_text) = 0;
  // A request is running.
  virtual bool Busy() const = 0;
};

// What a check shows.
struct TUpdateCheckView {
  // The result dialog with the answer; automatic: the check started by itself at start-up.
  std::function<void(const std::string& answer, bool automatic)> ShowResult;
  // The plain error message of a manual check.
  std::function<void(const std::string& message)> ShowError;
};

// The check: one at a time; the links it takes go to g.Startup (UpdateInfoUrl,
// DownloadPageUrl), the answer of the fallback to g.Startup.UpdateAnswer, the guard
// "AllowOnlineUpdate" and the day of the next automatic check to the settings store.
class TUpdateChecker {
 public:
  TUpdateChecker(TUpdateTransport& transport, TUpdateCheckView view);
  // Starts a check of the configured host; false when no valid host is configured or a check
  // runs (nothing is asked then). An automatic check sets "AllowOnlineUpdate" false until an
  // answer or an error arrives.
  bool CheckForUpdate(bool automatic);
  bool Automatic() const { return automatic_; }

 private:
  void GetDone(const std::string& answer);
  void GetError(bool cut_for_size);
  void PostData(const std::string& chunk);
  void PostComplete(int code);
  void PostErrorText();
  void Answered(const std::string& answer);

  TUpdateTransport& transport_;
  TUpdateCheckView view_;
  std::string url_;
  std::string host_;
  bool automatic_ = false;
  bool download_done_ = false;
  bool answer_too_long_ = false;
};

// The automatic check of the start: due when not in batch mode, automatic checks are on, today
// is not before the saved day and the guard allows it.
bool AutomaticUpdateCheckDue(bool silent_mode, bool auto_update, int today, int next_update,
                             bool allow_online_update);

}  // namespace vx

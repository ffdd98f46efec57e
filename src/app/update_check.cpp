#include "app/update_check.h"

#include "model/globals.h"
#include "model/settings.h"

#include <QUrl>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace vx {

namespace {

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The answer's lines, split at CR LF, LF or CR.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// One line: the key before the first ':' (a whole number) and the value after it.
struct TAnswerLine {
  bool Empty = false;
  bool KeyValid = false;
  long long Key = 0;
  std::string Value;
};

TAnswerLine ReadLine(const std::string& raw) {
  TAnswerLine l;
  const std::string line = Trim(raw);
  if (line.empty()) {
    l.Empty = true;
    return l;
  }
  const auto colon = line.find(':');
  if (colon == std::string::npos) return l;
  std::string key = Trim(line.substr(0, colon));
  if (!key.empty() && key[0] == '+') key.erase(0, 1);
  auto [ptr, ec] = std::from_chars(key.data(), key.data() + key.size(), l.Key);
  l.KeyValid = !key.empty() && ec == std::errc() && ptr == key.data() + key.size();
  l.Value = Trim(line.substr(colon + 1)).substr(0, kUpdateValueLimit);
  return l;
}

// A decimal number with '.' rounded to two decimals, held as the program's version is.
bool ReadVersion(const std::string& value, float& version) {
  double v = 0;
  auto [ptr, ec] =
      std::from_chars(value.data(), value.data() + value.size(), v, std::chars_format::fixed);
  if (value.empty() || ec != std::errc() || ptr != value.data() + value.size() || !std::isfinite(v))
    return false;
  version = static_cast<float>(std::round(v * 100.0) / 100.0);
  return true;
}

constexpr char kLinkSeparator[] = "-:-";

}  // namespace

bool UpdateHostValid(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  const auto colon = host.find(':');
  const std::string name = host.substr(0, colon);
  if (name.empty() || name.front() == '.' || name.front() == '-') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  if (colon == std::string::npos) return true;
  const std::string port = host.substr(colon + 1);
  int p = 0;
  auto [ptr, ec] = std::from_chars(port.data(), port.data() + port.size(), p);
  return !port.empty() && ec == std::errc() && ptr == port.data() + port.size() && p >= 1 &&
         p <= 65535;
}

std::string UpdateUrlFor(const std::string& host, const std::string& path) {
  return "https://" + host + path;
}

bool UpdateLinkAccepted(const std::string& url, const std::string& host) {
  if (url.empty() || url.size() > kUpdateValueLimit || !UpdateHostValid(host)) return false;
  const QUrl u(QString::fromStdString(url), QUrl::StrictMode);
  const QUrl expected(QString::fromStdString(UpdateUrlFor(host, "/")), QUrl::StrictMode);
  return u.isValid() && u.scheme() == QLatin1String("https") && u.userInfo().isEmpty() &&
         !u.host().isEmpty() && u.host().compare(expected.host(), Qt::CaseInsensitive) == 0 &&
         u.port(443) == expected.port(443);
}

bool ParseVersionInfo(const std::string& answer, float program_version,
                      const std::string& language_code, bool viewer_mode, const std::string& host,
                      TUpdateLinks& links) {
  if (answer.empty()) return false;
  const long long major = static_cast<long long>(std::floor(program_version));
  bool newer = false;
  for (const std::string& raw : Lines(answer)) {
    const TAnswerLine l = ReadLine(raw);
    if (l.Empty) continue;
    if (!l.KeyValid) return false;
    if (l.Key == major) {
      float v = 0;
      if (ReadVersion(l.Value, v) && v > program_version) newer = true;
    } else if (l.Key == 1) {
      const auto sep = l.Value.find(kLinkSeparator);
      if (sep == std::string::npos || viewer_mode) continue;
      if (Trim(l.Value.substr(0, sep)) != language_code) continue;
      const std::string rest = l.Value.substr(sep + 3);
      const auto sep2 = rest.find(kLinkSeparator);
      if (sep2 == std::string::npos) continue;
      const std::string info = Trim(rest.substr(0, sep2));
      const std::string download = Trim(rest.substr(sep2 + 3));
      if (UpdateLinkAccepted(info, host)) links.InfoUrl = info;
      if (UpdateLinkAccepted(download, host)) links.DownloadUrl = download;
    } else if (l.Key > major) {
      newer = true;
    }
  }
  return newer;
}

std::string UpdateErrorMessage(const std::string& web_address) {
  return "Error trying to get version Information.\r\nPlease check " + web_address +
         " for new versions.";
}

TUpdateMessage FormatUpdateMessage(const std::string& answer, float program_version,
                                   const std::string& info_url, const std::string& web_address,
                                   char decimal_point) {
  TUpdateMessage m;
  if (answer.empty()) return m;
  const long long major = static_cast<long long>(std::floor(program_version));
  std::string text = UpdateErrorMessage(web_address);
  std::string new_version_text;
  bool minor = false, new_version = false;
  for (const std::string& raw : Lines(answer)) {
    const TAnswerLine l = ReadLine(raw);
    if (l.Empty) continue;
    if (!l.KeyValid) return m;
    if (l.Key == major || l.Key == major - 1) {
      float v = 0;
      if (!ReadVersion(l.Value, v)) continue;
      if (!(v > program_version)) {
        text = "You use the current version.\r\nThere is no update necessary.";
      } else {
        char number[64];
        std::snprintf(number, sizeof number, "%.2f", static_cast<double>(v));
        std::string shown = number;
        if (const auto dot = shown.find('.'); dot != std::string::npos) shown[dot] = decimal_point;
        text = "A new minor update is available at \r\n" + info_url + "\r\nVersion: " + shown +
               "\r\nThis is a free service update for your Version.";
        minor = true;
      }
    } else if (l.Key > major) {
      new_version = true;
      new_version_text =
          "A new Version is available at \r\n" + info_url + "\r\nVersion: " + l.Value;
    }
  }
  m.Set = true;
  if (minor && new_version) {
    m.Text = text + "\r\n\r\n" + new_version_text;
    m.Taller = true;
  } else if (new_version) {
    m.Text = new_version_text;
  } else {
    m.Text = text;
  }
  return m;
}

int NextUpdateDay(int today, int combo_index) {
  static const int kDays[] = {0, 1, 7, 30, 9999};
  return combo_index >= 0 && combo_index < 5 ? today + kDays[combo_index] : today;
}

bool AutomaticUpdateCheckDue(bool silent_mode, bool auto_update, int today, int next_update,
                             bool allow_online_update) {
  return !silent_mode && auto_update && today >= next_update && allow_online_update;
}

// ---- The check ----

TUpdateChecker::TUpdateChecker(TUpdateTransport& transport, TUpdateCheckView view)
    : transport_(transport), view_(std::move(view)) {}

bool TUpdateChecker::CheckForUpdate(bool automatic) {
  const std::string& host = g.Settings.UpdateHost;
  if (!UpdateHostValid(host) || transport_.Busy()) return false;
  host_ = host;
  url_ = UpdateUrlFor(host, VersionCheckPath);
  if (automatic) SaveAllowOnlineUpdate(false);
  automatic_ = automatic;
  TUpdateRequest get;
  get.Url = url_;
  get.Agent = kUpdateAgent;
  transport_.Get(
      get, [this](const std::string& answer) { GetDone(answer); },
      [this](bool cut_for_size) { GetError(cut_for_size); });
  return true;
}

void TUpdateChecker::GetDone(const std::string& answer) {
  if (automatic_) SaveAllowOnlineUpdate(true);
  Answered(answer);
}

void TUpdateChecker::Answered(const std::string& answer) {
  // The links of an answer are taken only for an automatic check: a manual check shows the
  // answer without reading it for links first.
  if (automatic_) {
    TUpdateLinks links{g.Startup.UpdateInfoUrl, g.Startup.DownloadPageUrl};
    const bool newer = ParseVersionInfo(answer, ProgramVersion, g.Startup.LanguageCode,
                                        g.Startup.ViewerMode, host_, links);
    g.Startup.UpdateInfoUrl = links.InfoUrl;
    g.Startup.DownloadPageUrl = links.DownloadUrl;
    if (!newer) return;
  }
  if (view_.ShowResult) view_.ShowResult(answer, automatic_);
}

void TUpdateChecker::GetError(bool cut_for_size) {
  if (automatic_) SaveAllowOnlineUpdate(true);
  // An answer too long for a version answer is not asked for again: the fallback would fetch
  // the same answer. The check has failed.
  if (cut_for_size) {
    download_done_ = false;
    PostErrorText();
    return;
  }
  TUpdateRequest post;
  post.Url = url_;
  post.Agent = kUpdateFallbackAgent;
  post.Post = true;
  post.Headers = {{"Content-Type", kUpdateFallbackContentType}};
  g.Startup.UpdateAnswer.clear();
  download_done_ = false;
  answer_too_long_ = false;
  transport_.Post(
      post, [this](const std::string& chunk) { PostData(chunk); },
      [this](int code) { PostComplete(code); }, [this](const std::string&) { PostErrorText(); });
}

void TUpdateChecker::PostData(const std::string& chunk) {
  if (answer_too_long_) return;
  if (g.Startup.UpdateAnswer.size() + chunk.size() > kUpdateAnswerLimit) {
    // An answer this long is no version answer: it is dropped whole.
    answer_too_long_ = true;
    g.Startup.UpdateAnswer.clear();
    return;
  }
  g.Startup.UpdateAnswer += chunk;
}

void TUpdateChecker::PostComplete(int code) {
  if (code != 0) return;
  if (answer_too_long_) {
    PostErrorText();
    return;
  }
  download_done_ = true;
  Answered(g.Startup.UpdateAnswer);
}

void TUpdateChecker::PostErrorText() {
  if (download_done_) return;
  download_done_ = true;
  if (!automatic_ && view_.ShowError) view_.ShowError(UpdateErrorMessage(g.Startup.WebAddress));
}

}  // namespace vx

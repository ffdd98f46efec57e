#include "import/cad/cad_process.h"

#include "model/globals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace vx {

namespace {

using TClock = std::chrono::steady_clock;
constexpr auto kHeartbeatInterval = std::chrono::milliseconds(50);
// How long the import program has to stop after SIGTERM before it is killed.
constexpr auto kStopGrace = std::chrono::milliseconds(200);
constexpr size_t kReadBlock = 65536;
// Facets handed on between two looks at the clock for a heartbeat.
constexpr int kFacetsPerClockCheck = 256;
constexpr char kProgramName[] = "vx_cadimport";
constexpr char kMalformed[] =
    "The CAD import sent a report that cannot be read, so the file was not imported.";
// What AddressSanitizer's limit on resident memory says when it ends a process.
constexpr char kSanitizerMemoryLimit[] = "rss limit exhausted";

// Set by Dll_StopTranslation, cleared when an import starts.
std::atomic<bool> stop_requested{false};
// The largest peak resident memory of the import programs reaped since the last take.
std::atomic<int64_t> import_peak_kb{0};

void NotePeak(const rusage& usage) {
  const int64_t kb = usage.ru_maxrss;
  int64_t seen = import_peak_kb.load();
  while (kb > seen && !import_peak_kb.compare_exchange_weak(seen, kb)) {
  }
}

bool StopRequested() { return stop_requested.load(std::memory_order_relaxed); }

TCADImportResult Failed(const std::string& message) {
  return {TCADImportStatus::Failed, message, ""};
}

class TFd {
 public:
  TFd() = default;
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  ~TFd() { Close(); }
  int& Get() { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

// A pipe whose ends are not among the standard descriptors (the import program's 0 to 2 are set
// up over them) and are closed in every other program this process starts.
bool MakePipe(TFd& read_end, TFd& write_end) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  for (int& fd : fds) {
    if (fd > STDERR_FILENO) continue;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    fd = moved;
  }
  read_end.Get() = fds[0];
  write_end.Get() = fds[1];
  return fds[0] >= 0 && fds[1] >= 0;
}

int WaitFor(pid_t pid, int options, int& status) {
  for (;;) {
    rusage usage{};
    const pid_t r = wait4(pid, &status, options, &usage);
    if (r > 0) NotePeak(usage);
    if (r >= 0 || errno != EINTR) return r;
  }
}

// The running import program; ended and reaped at the latest when this goes.
class TChild {
 public:
  TChild() = default;
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;
  ~TChild() { End(); }

  pid_t& Pid() { return pid_; }

  // Asks it to stop, kills it after the grace, and reaps it.
  void End() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    const TClock::time_point deadline = TClock::now() + kStopGrace;
    while (WaitFor(pid_, WNOHANG, status) == 0) {
      if (TClock::now() >= deadline) {
        kill(pid_, SIGKILL);
        WaitFor(pid_, 0, status);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    pid_ = -1;
  }

  // Waits for it to end by itself: its wait status, or -1 when it cannot be waited for.
  int Wait() {
    int status = -1;
    if (pid_ > 0 && WaitFor(pid_, 0, status) < 0) status = -1;
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

// Starts `program`: standard input reads nothing, standard output and error go to `errors`, the
// records to `frames` (as kCADFramesFd); no other descriptor of this process is passed on, and
// the signals start with their default handling, unblocked. 0, or the error number.
int Spawn(const std::string& program, const TCADImportArgs& args, int frames, int errors,
          pid_t& pid) {
  std::vector<std::string> words = CADImportArguments(args);
  words.insert(words.begin(), program);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return ENOMEM;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return ENOMEM;
  }
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  int error = posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (!error) error = posix_spawn_file_actions_adddup2(&actions, errors, STDOUT_FILENO);
  if (!error) error = posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  if (!error) error = posix_spawn_file_actions_adddup2(&actions, frames, kCADFramesFd);
  if (!error) error = posix_spawn_file_actions_addclosefrom_np(&actions, kCADFramesFd + 1);
  if (!error) error = posix_spawnattr_setsigmask(&attributes, &none);
  if (!error) error = posix_spawnattr_setsigdefault(&attributes, &all);
  if (!error)
    error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  if (!error)
    error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// The start of the import program's error output as a message's lines: at most
// kMaxQuotedErrorText bytes, cut at a character's start, control characters as blanks, line
// ends as the program's.
std::string QuotedErrorText(std::string text) {
  if (text.size() > kMaxQuotedErrorText) {
    size_t cut = kMaxQuotedErrorText;
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xc0) == 0x80) --cut;
    text.resize(cut);
  }
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\r\n";
    else
      out += static_cast<uint8_t>(c) < 0x20 || c == 0x7f ? ' ' : c;
  }
  const size_t end = out.find_last_not_of(" \r\n");
  out.resize(end == std::string::npos ? 0 : end + 1);
  return out;
}

std::string Unexpected(const std::string& why, const std::string& errors) {
  std::string message = "The CAD import stopped unexpectedly while reading this file (" + why +
                        "). The file may be damaged.";
  const std::string quoted = QuotedErrorText(errors);
  if (!quoted.empty()) message += "\r\n" + quoted;
  return message;
}

// The import's memory limit as the user reads it: "4 GB", or "600 MB" when it is no whole number
// of gigabytes.
std::string MemoryLimitText(int32_t megabytes) {
  return megabytes % 1024 == 0 ? std::to_string(megabytes / 1024) + " GB"
                               : std::to_string(megabytes) + " MB";
}

std::string SilenceText(int32_t ms) {
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " seconds" : std::to_string(ms) + " ms";
}

// The calling thread's side: messages, facets and heartbeats in order.
class TRelay {
 public:
  TRelay(TCADMessageCallback message, TCADFacetCallback facet)
      : message_(message), facet_(facet), last_(TClock::now()) {}

  // Each returns false once a stop was requested.
  bool Message(const char* text) {
    message_(text);
    return !StopRequested();
  }
  bool Facet(const TCADFacet& facet) {
    facet_(&facet);
    return !StopRequested();
  }
  bool Heartbeat() {
    last_ = TClock::now();
    return Message("Heartbeat");
  }
  bool HeartbeatIfDue() { return TClock::now() - last_ < kHeartbeatInterval || Heartbeat(); }
  // Milliseconds until the next heartbeat is due, at least 1.
  int WaitMs() const {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(last_ + kHeartbeatInterval - TClock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 1, kHeartbeatInterval.count()));
  }

 private:
  TCADMessageCallback message_;
  TCADFacetCallback facet_;
  TClock::time_point last_;
};

// Reads what is there on `fd` into `block`: the byte count, 0 at its end (or a read error).
size_t ReadSome(int fd, std::vector<char>& block) {
  for (;;) {
    const ssize_t n = read(fd, block.data(), block.size());
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) return 0;
  }
}

enum class TStep { Going, Stopped, Malformed };

// Hands on the records held by `decoder`.
TStep Relay(TFrameDecoder& decoder, TRelay& relay, TCADImportResult& result) {
  TFrame frame;
  int facets = 0;
  for (;;) {
    const TFrameRead read = decoder.Next(frame);
    if (read == TFrameRead::NeedMore) return TStep::Going;
    if (read == TFrameRead::Malformed) return TStep::Malformed;
    switch (frame.Tag) {
      case TFrameTag::Message:
        // The import program's heartbeats only say that it lives; the window's come from here.
        if (frame.Text == "Heartbeat") break;
        if (!relay.Message(frame.Text.c_str())) return TStep::Stopped;
        break;
      case TFrameTag::Facet:
        if (!relay.Facet(frame.Facet)) return TStep::Stopped;
        if (++facets % kFacetsPerClockCheck == 0 && !relay.HeartbeatIfDue()) return TStep::Stopped;
        break;
      case TFrameTag::Result:
        result = frame.Result;
        break;
    }
  }
}

}  // namespace

std::string CADImportProgramPath() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path beside = self.parent_path() / kProgramName;
    if (access(beside.c_str(), X_OK) == 0) return beside.string();
  }
  return VX_CADIMPORT_BUILD_PATH;
}

void Dll_StopTranslation() { stop_requested.store(true); }

int64_t TakeCADImportPeakMemoryKB() { return import_peak_kb.exchange(0); }

TCADImportResult ImportCAD(const char* file_name, float chord_height, float angle_tolerance,
                           float max_edge_length, float max_aspect_ratio, int32_t read_blanked,
                           int32_t create_breps, TCADMessageCallback message,
                           TCADMessageCallback /*log*/, TCADFacetCallback facet) {
  TCADImportArgs args;
  args.FileName = file_name;
  args.ChordHeight = chord_height;
  args.AngleTolerance = angle_tolerance;
  args.MaxEdgeLength = max_edge_length;
  args.MaxAspectRatio = max_aspect_ratio;
  args.ReadBlanked = read_blanked;
  args.CreateBreps = create_breps;
  args.MemoryLimitMB = std::max(1, g.Load.CADMemoryLimitMB);
  args.SilenceLimitMs = std::max(1, g.Load.CADSilenceLimitMs);
  return RunCADImportProgram(CADImportProgramPath(), args, message, facet);
}

TCADImportResult RunCADImportProgram(const std::string& program, const TCADImportArgs& args,
                                     TCADMessageCallback message, TCADFacetCallback facet) {
  assert(message && facet);
  stop_requested.store(false);
  const TCADImportResult stopped{TCADImportStatus::Stopped, "", ""};
  if (args.FileName.empty()) return Failed("The file cannot be opened.");
  // Declared first so that it is ended last: with the pipes closed, an import program that is
  // writing ends at once.
  TChild child;
  TFd frames_in, frames_out, errors_in, errors_out;
  if (!MakePipe(frames_in, frames_out) || !MakePipe(errors_in, errors_out))
    return Failed(std::string("The CAD import could not start: ") + std::strerror(errno));
  const int spawn_error = Spawn(program, args, frames_out.Get(), errors_out.Get(), child.Pid());
  frames_out.Close();
  errors_out.Close();
  if (spawn_error != 0)
    return Failed(std::string("The CAD import program could not be started (") +
                  std::strerror(spawn_error) + "): " + program);

  TRelay relay(message, facet);
  if (!relay.Heartbeat()) return stopped;
  TFrameDecoder decoder;
  TCADImportResult result;
  std::string errors;
  std::vector<char> block(kReadBlock);
  bool frames_open = true, errors_open = true;
  // How long the import program has said nothing, counted only while this side waited for it
  // (the time the callbacks take is the window's, not the import's).
  TClock::duration silent{};
  while (frames_open || errors_open) {
    pollfd fds[2];
    nfds_t count = 0;
    if (frames_open) fds[count++] = {frames_in.Get(), POLLIN, 0};
    if (errors_open) fds[count++] = {errors_in.Get(), POLLIN, 0};
    const TClock::time_point waited = TClock::now();
    const int ready = poll(fds, count, relay.WaitMs());
    if (ready < 0 && errno != EINTR)
      return Failed(std::string("The CAD import failed: ") + std::strerror(errno));
    if (ready == 0) {
      silent += TClock::now() - waited;
      if (silent >= std::chrono::milliseconds(args.SilenceLimitMs)) {
        child.End();
        return Failed("The CAD import stopped answering: nothing came from it for " +
                      SilenceText(args.SilenceLimitMs) +
                      ", so it was ended and the file was not imported.");
      }
    } else if (ready > 0) {
      silent = TClock::duration::zero();
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      const size_t n = ReadSome(fds[i].fd, block);
      if (fds[i].fd == errors_in.Get()) {
        if (n == 0) errors_open = false;
        // Only the start is quoted; the rest is read and dropped so the program never waits.
        // (A few bytes beyond the quoted part let the cut find a character's start.)
        const size_t room = std::max(errors.size(), kMaxQuotedErrorText + 4) - errors.size();
        errors.append(block.data(), std::min(n, room));
        continue;
      }
      if (n == 0) {
        frames_open = false;
        continue;
      }
      decoder.Feed(block.data(), n);
      const TStep step = Relay(decoder, relay, result);
      if (step == TStep::Stopped) return stopped;
      if (step == TStep::Malformed) return Failed(kMalformed);
    }
    if (!relay.HeartbeatIfDue()) return stopped;
  }

  const int status = child.Wait();
  if (status == -1) return Failed("The CAD import program could not be followed to its end.");
  const bool memory = (WIFEXITED(status) && WEXITSTATUS(status) == kCADExitOutOfMemory) ||
                      (!(WIFEXITED(status) && WEXITSTATUS(status) == 0) &&
                       errors.find(kSanitizerMemoryLimit) != std::string::npos);
  if (memory)
    return Failed("The file needs more memory than the import may use (" +
                  MemoryLimitText(args.MemoryLimitMB) + "): try a larger chord height.");
  if (WIFSIGNALED(status))
    return Failed(Unexpected("signal " + std::to_string(WTERMSIG(status)), errors));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return Failed(Unexpected("exit status " + std::to_string(WEXITSTATUS(status)), errors));
  if (decoder.MidRecord() || !decoder.Ended())
    return Failed(Unexpected("its report breaks off", errors));
  return result;
}

}  // namespace vx

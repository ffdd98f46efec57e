#include "publish/safe_file.h"

#include "model/helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string_view>

namespace vx {

namespace {

constexpr size_t kBufferSize = size_t{1} << 20;
// The part of a temporary file's name after the target's name; the process id follows it.
constexpr char kTempMark[] = ".vxsave-";
// Of the target's name, at most this many bytes go into a temporary file's name, so that the
// name stays within the 255 bytes a folder entry may have.
constexpr size_t kTempBaseBytes = 200;

timespec Now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

// When this program started (its static objects are made before main).
const timespec program_start = Now();

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The machine's last start, from /proc/stat (0 when it cannot be read).
time_t BootTime() {
  std::FILE* f = std::fopen("/proc/stat", "r");
  if (!f) return 0;
  char line[256];
  long long boot = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "btime %lld", &boot) == 1) break;
  std::fclose(f);
  return static_cast<time_t>(boot);
}

// A temporary file of a save whose process is gone: killed, or from before the machine's last
// start (its process id may name another process now). One of this process's own is stale only
// when it is older than the process (an earlier process had the same id).
bool StaleTemporary(pid_t pid, const struct stat& st) {
  if (pid == getpid()) return Before(st.st_mtim, program_start);
  if (kill(pid, 0) == 0 || errno == EPERM) return st.st_mtim.tv_sec < BootTime();
  return errno == ESRCH;
}

// Removes the temporary files that earlier saves of this target left behind when they were
// ended (a killed program, a lost power supply): only files of this program's naming, of this
// target, of this user, and only when their process is gone.
void RemoveStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const int dir_fd = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    std::string_view rest = name.substr(prefix.size());  // "<pid>-XXXXXX"
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    if (ec != std::errc() || pid <= 0) continue;
    rest.remove_prefix(static_cast<size_t>(end - rest.data()));
    if (rest.size() != 7 || rest[0] != '-') continue;
    struct stat st {};
    if (fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != geteuid() || !StaleTemporary(pid, st))
      continue;
    unlinkat(dir_fd, entry->d_name, 0);
  }
  closedir(dir);
}

// The temporary files of `path` begin with this: hidden, the target's name, the mark.
std::string TempPrefix(const std::string& path) {
  std::string base = BaseOf(path);
  if (base.size() > kTempBaseBytes) {
    size_t cut = kTempBaseBytes;
    while (cut > 0 && (static_cast<uint8_t>(base[cut]) & 0xc0) == 0x80) --cut;
    base.resize(cut);
  }
  return "." + base + kTempMark;
}

}  // namespace

std::string SaveFailureReason(int error_number) {
  switch (error_number) {
    case 0:
      return std::string();
    case ENOSPC:
    case EDQUOT:
      return "The disk is full.";
    case EFBIG:
      return "The file would be larger than the largest file this system allows.";
    case EACCES:
    case EPERM:
      return "Permission denied.";
    case EROFS:
      return "The disk is read-only.";
    case EIO:
      return "The disk reported an input/output error.";
    case ENAMETOOLONG:
      return "The file name is too long.";
    case ENOENT:
    case ENOTDIR:
      return "The folder does not exist.";
    default:
      return std::string(std::strerror(error_number)) + ".";
  }
}

void TAtomicFile::SetError(const char* what) {
  if (error_.empty()) {
    error_number_ = errno;
    error_ = std::string(what) + ": " + std::strerror(errno);
  }
  failed_ = true;
}

bool TAtomicFile::Open(const std::string& path) {
  Discard();
  path_ = path;
  error_.clear();
  error_number_ = 0;
  failed_ = false;
  // Beyond the process's file size limit a write then fails (EFBIG) instead of ending the
  // program, and the save says so.
  std::signal(SIGXFSZ, SIG_IGN);
  // A hidden name in the target's folder, so the rename stays on one file system; it carries
  // this process's id, so that a later save can tell a left-over file of an ended save.
  const std::string folder = FolderOf(path), prefix = TempPrefix(path);
  RemoveStaleTemporaries(folder, prefix);
  std::string pattern = folder + prefix + std::to_string(getpid()) + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  fd_ = mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) {
    SetError("cannot create a file in the target folder");
    return false;
  }
  temp_path_ = name.data();
  buffer_.clear();
  flushed_ = 0;
  buffer_.reserve(kBufferSize);
  return true;
}

bool TAtomicFile::Flush() {
  size_t done = 0;
  while (done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      SetError("write failed");
      return false;
    }
    done += static_cast<size_t>(n);
  }
  flushed_ += buffer_.size();
  buffer_.clear();
  return true;
}

bool TAtomicFile::Write(const void* data, size_t n) {
  if (failed_ || fd_ < 0) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    const size_t take = std::min(n, kBufferSize - buffer_.size());
    buffer_.insert(buffer_.end(), p, p + take);
    p += take;
    n -= take;
    if (buffer_.size() == kBufferSize && !Flush()) return false;
  }
  return true;
}

bool TAtomicFile::WriteAt(uint64_t offset, const void* data, size_t n) {
  if (failed_ || fd_ < 0) return false;
  if (offset > Size() || n > Size() - offset) {
    errno = EINVAL;
    SetError("write past the end");
    return false;
  }
  const uint8_t* p = static_cast<const uint8_t*>(data);
  if (offset >= flushed_) {
    std::memcpy(buffer_.data() + (offset - flushed_), p, n);
    return true;
  }
  if (offset + n > flushed_ && !Flush()) return false;
  while (n > 0) {
    const ssize_t w = ::pwrite(fd_, p, n, static_cast<off_t>(offset));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = EIO;
      SetError("write failed");
      return false;
    }
    p += w;
    offset += static_cast<uint64_t>(w);
    n -= static_cast<size_t>(w);
  }
  return true;
}

bool TAtomicFile::Commit() {
  if (failed_ || fd_ < 0) return false;
  if (!Flush()) return false;
  struct stat st {};
  mode_t mode;
  if (mode_ != 0) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = static_cast<mode_t>(mode_) & ~mask;
  } else if (::stat(path_.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) {
    SetError("cannot set the file permissions");
    return false;
  }
  if (::fsync(fd_) != 0) {
    SetError("cannot flush the file");
    return false;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    SetError("cannot close the file");
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
    return false;
  }
  if (::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    SetError("cannot replace the target file");
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
    return false;
  }
  temp_path_.clear();
  return true;
}

void TAtomicFile::Discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_path_.empty()) {
    ::unlink(temp_path_.c_str());
    temp_path_.clear();
  }
  buffer_.clear();
}

std::string TAtomicFile::FailureReason() const {
  return failed_ ? SaveFailureReason(error_number_) : std::string();
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error) {
  TAtomicFile file;
  const bool ok = file.Open(path) && file.Write(bytes) && file.Commit();
  if (!ok) error = file.Error();
  return ok;
}

}  // namespace vx

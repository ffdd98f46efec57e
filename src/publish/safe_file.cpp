#include "publish/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vx {

namespace {

constexpr size_t kBufferSize = size_t{1} << 20;

std::string FolderOf(const std::string& path) {
  const size_t p = path.find_last_of('/');
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

std::string BaseOf(const std::string& path) {
  const size_t p = path.find_last_of('/');
  return p == std::string::npos ? path : path.substr(p + 1);
}

}  // namespace

void TAtomicFile::SetError(const char* what) {
  if (error_.empty()) error_ = std::string(what) + ": " + std::strerror(errno);
  failed_ = true;
}

bool TAtomicFile::Open(const std::string& path) {
  Discard();
  path_ = path;
  error_.clear();
  failed_ = false;
  // A hidden name in the target's folder, so the rename stays on one file system.
  std::string pattern = FolderOf(path) + "." + BaseOf(path) + ".XXXXXX";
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
  if (::stat(path_.c_str(), &st) == 0) {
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

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error) {
  TAtomicFile file;
  const bool ok = file.Open(path) && file.Write(bytes) && file.Commit();
  if (!ok) error = file.Error();
  return ok;
}

}  // namespace vx

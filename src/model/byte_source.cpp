#include "model/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vx {

bool TFileSource::Open(const std::string& path) {
  Close();
  failed_ = false;
  error_number_ = 0;
  // Looked at before it is opened: opening a FIFO waits for a writer, and opening a device can
  // act on it. The descriptor is looked at again, in case the name changed in between.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error_number_ = errno;
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error_number_ = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    error_number_ = errno;
    return false;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error_number_ = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
    ::close(fd);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file_ = ::fdopen(fd, "rb");
  if (!file_) {
    error_number_ = errno;
    ::close(fd);
    return false;
  }
  size_ = static_cast<int64_t>(st.st_size);
  return true;
}

void TFileSource::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  size_ = -1;
}

size_t TFileSource::Read(void* dst, size_t n) {
  if (!file_ || n == 0) return 0;
  const size_t got = std::fread(dst, 1, n, file_);
  if (got < n && std::ferror(file_)) failed_ = true;
  return got;
}

bool TFileSource::Seek(int64_t offset) { return file_ && std::fseek(file_, offset, SEEK_SET) == 0; }

std::string FileReadProblem(const std::string& path, int error_number) {
  switch (error_number) {
    case 0:
      return std::string();
    case ENOENT:
    case ENOTDIR:
      return path + " does not exist.";
    case EACCES:
    case EPERM:
      return path + " cannot be read: permission denied.";
    case ELOOP:
      return path + " cannot be read: its symbolic links lead round in a loop.";
    case EISDIR:
      return path + " is a folder, not a file.";
    case ENODEV:
      return path + " is not a regular file.";
    case ENAMETOOLONG:
      return path + " cannot be read: the name is too long.";
    default:
      return path + " cannot be read: " + std::strerror(error_number) + ".";
  }
}

std::string FileReadProblem(const std::string& path) {
  TFileSource probe;
  return probe.Open(path) ? std::string() : FileReadProblem(path, probe.ErrorNumber());
}

size_t TMemorySource::Read(void* dst, size_t n) {
  const size_t left = size_ - pos_;
  if (n > left) n = left;
  if (n) std::memcpy(dst, data_ + pos_, n);
  pos_ += n;
  return n;
}

bool ReadFileFrom(const std::string& path, int64_t offset, std::vector<uint8_t>& out) {
  TFileSource src;
  out.clear();
  if (offset < 0 || !src.Open(path)) return false;
  if (offset > 0 && !src.Seek(offset)) return false;
  // Read straight into place, as much as the file holds now; then whatever it grew by since.
  const int64_t size = src.Size();
  if (size > offset) out.resize(static_cast<size_t>(size - offset));
  size_t got = 0;
  for (size_t n; got < out.size() && (n = src.Read(out.data() + got, out.size() - got)) > 0;)
    got += n;
  out.resize(got);
  uint8_t buf[1 << 16];
  for (size_t n; (n = src.Read(buf, sizeof buf)) > 0;) out.insert(out.end(), buf, buf + n);
  return !src.Failed();
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
  return ReadFileFrom(path, 0, out);
}

}  // namespace vx

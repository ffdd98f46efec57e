// Writing a file without risking the one it replaces: the bytes go to a new temporary file in
// the target's folder, and only a complete, flushed file is renamed over the target. A failed
// or abandoned write removes the temporary file and leaves the target as it was.
//
// The temporary file is named "." + the target's name + ".vxsave-" + the process id + "-" and
// six random characters. A save that never ended (the program was killed) leaves its file
// behind; the next save of the same target removes such files once their process is gone.
// Opening a file also makes the process ignore SIGXFSZ, so that a write beyond the file size
// limit fails (EFBIG) and is reported instead of ending the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx {

class TAtomicFile {
 public:
  TAtomicFile() = default;
  ~TAtomicFile() { Discard(); }
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  // Creates the temporary file beside `path`. False (Error() says why) when it cannot.
  bool Open(const std::string& path);
  // Buffered; false once any write failed (later writes do nothing).
  bool Write(const void* data, size_t n);
  bool Write(std::span<const uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }
  // Overwrites n bytes of what was written, from `offset` on (a size known only at the end);
  // false when they reach past the end or the write fails.
  bool WriteAt(uint64_t offset, const void* data, size_t n);
  // The permissions the file gets (less the umask) in place of the target's or the usual ones:
  // 0755 for a program.
  void SetMode(unsigned mode) { mode_ = mode; }
  // The bytes written so far.
  uint64_t Size() const { return flushed_ + buffer_.size(); }
  // Flushes and syncs the data, gives the file the target's permissions (or the usual ones for
  // a new file) and renames it over the target. False, and the target untouched, on failure.
  bool Commit();
  // Removes the temporary file when it was not committed.
  void Discard();
  const std::string& Error() const { return error_; }
  // The system's error number of the first failure (0: none).
  int ErrorNumber() const { return error_number_; }
  // The first failure as the user is told it (SaveFailureReason), or empty.
  std::string FailureReason() const;

 private:
  bool Flush();
  void SetError(const char* what);

  int fd_ = -1;
  std::string path_, temp_path_, error_;
  std::vector<uint8_t> buffer_;
  uint64_t flushed_ = 0;  // bytes handed to the file
  int error_number_ = 0;
  unsigned mode_ = 0;  // 0: the target's permissions, or the usual ones for a new file
  bool failed_ = false;
};

// A save's failure for the user, from the system's error number: "The disk is full." and the
// like; empty for 0.
std::string SaveFailureReason(int error_number);

// The whole of `bytes` written to `path` through a TAtomicFile.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error);

}  // namespace vx

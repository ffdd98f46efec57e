// Where a writer puts its bytes: a file written through a temporary file (TFileSink) or memory
// (TMemorySink: tests, and output that is built up before it goes elsewhere, such as a scene
// block behind a viewer program or an archive entry).
//
// A writer appends with Write and may go back with WriteAt to fill in a size or an offset that
// is known only at the end. It never opens, commits or discards the sink: the save command
// does, and only a complete write replaces the target.
#pragma once

#include "publish/safe_file.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx {

class TByteSink {
 public:
  virtual ~TByteSink() = default;
  // Appends n bytes; false once any write failed (later writes do nothing).
  virtual bool Write(const void* data, size_t n) = 0;
  bool Write(std::span<const uint8_t> bytes) { return Write(bytes.data(), bytes.size()); }
  // Overwrites n bytes from `offset` on; they must lie within what was written.
  virtual bool WriteAt(uint64_t offset, const void* data, size_t n) = 0;
  // The bytes written so far: the offset of the next Write.
  virtual uint64_t Size() const = 0;
  // The system's reason for the first failure, empty when there was none.
  virtual std::string Error() const = 0;
  // The first failure as the user is told it ("The disk is full."), empty when there was none
  // or the sink has nothing to say about it.
  virtual std::string FailureReason() const { return std::string(); }
};

// A file that replaces its target only when Commit succeeds (safe_file.h).
class TFileSink final : public TByteSink {
 public:
  bool Open(const std::string& path) { return file_.Open(path); }
  void SetMode(unsigned mode) { file_.SetMode(mode); }
  bool Commit() { return file_.Commit(); }
  void Discard() { file_.Discard(); }

  using TByteSink::Write;
  bool Write(const void* data, size_t n) override { return file_.Write(data, n); }
  bool WriteAt(uint64_t offset, const void* data, size_t n) override {
    return file_.WriteAt(offset, data, n);
  }
  uint64_t Size() const override { return file_.Size(); }
  std::string Error() const override { return file_.Error(); }
  std::string FailureReason() const override { return file_.FailureReason(); }

 private:
  TAtomicFile file_;
};

// Bytes in memory: its own, or appended to a vector the caller keeps (offsets then count from
// the vector's first byte, so bytes already in it come first in the output).
class TMemorySink final : public TByteSink {
 public:
  TMemorySink() : bytes_(&own_) {}
  explicit TMemorySink(std::vector<uint8_t>& bytes) : bytes_(&bytes) {}
  TMemorySink(const TMemorySink&) = delete;
  TMemorySink& operator=(const TMemorySink&) = delete;

  const std::vector<uint8_t>& Bytes() const { return *bytes_; }

  using TByteSink::Write;
  bool Write(const void* data, size_t n) override;
  bool WriteAt(uint64_t offset, const void* data, size_t n) override;
  uint64_t Size() const override { return bytes_->size(); }
  std::string Error() const override { return error_; }

 private:
  std::vector<uint8_t> own_;
  std::vector<uint8_t>* bytes_;
  std::string error_;
};

}  // namespace vx

// Sequential byte input of the readers: a file, a memory buffer or a decompression stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vx {

class TByteSource {
 public:
  virtual ~TByteSource() = default;
  // Reads up to n bytes into dst; returns the number read, 0 at the end (or on an error).
  virtual size_t Read(void* dst, size_t n) = 0;
  // Total size in bytes when known, else -1.
  virtual int64_t Size() const { return -1; }
  // True after a read failed for another reason than the end of the input.
  virtual bool Failed() const { return false; }
};

class TFileSource : public TByteSource {
 public:
  TFileSource() = default;
  ~TFileSource() override { Close(); }
  TFileSource(const TFileSource&) = delete;
  TFileSource& operator=(const TFileSource&) = delete;

  // Opens a regular file for reading. Anything else (a folder, a FIFO, a device, a socket) is
  // refused without being opened, so that no open blocks and no device is touched; ErrorNumber()
  // then says why (EISDIR for a folder, ENODEV for the others).
  bool Open(const std::string& path);
  int ErrorNumber() const { return error_number_; }
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  size_t Read(void* dst, size_t n) override;
  int64_t Size() const override { return size_; }
  bool Failed() const override { return failed_; }
  bool Seek(int64_t offset);

 private:
  std::FILE* file_ = nullptr;
  int64_t size_ = -1;
  bool failed_ = false;
  int error_number_ = 0;
};

// Why `path` cannot be read as a file, as a sentence that names it ("... does not exist.", "...
// is a folder.", "... is not a regular file.", "... cannot be read: permission denied." ...),
// or empty when it can. Nothing that is not a regular file is opened.
std::string FileReadProblem(const std::string& path);
// The same sentence for an error number of TFileSource::Open.
std::string FileReadProblem(const std::string& path, int error_number);

class TMemorySource : public TByteSource {
 public:
  TMemorySource(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  size_t Read(void* dst, size_t n) override;
  int64_t Size() const override { return static_cast<int64_t>(size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Reads a whole file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out);
// Reads a file from byte `offset` to its end (nothing when it is shorter); false when it cannot
// be opened or read.
bool ReadFileFrom(const std::string& path, int64_t offset, std::vector<uint8_t>& out);

}  // namespace vx

#include "publish/avi/avi_writer.h"

#include "model/hooks.h"
#include "publish/avi/jpeg_encoder.h"
#include "publish/byte_sink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace vx {

namespace {

// Where the headers keep what Finish fills in (the layout is fixed: see WriteHeaders).
constexpr uint64_t kRiffSizeAt = 4;
constexpr uint64_t kMaxBytesPerSecAt = 36;
constexpr uint64_t kTotalFramesAt = 48;
constexpr uint64_t kFileBufferSizeAt = 60;
constexpr uint64_t kStreamLengthAt = 140;
constexpr uint64_t kStreamBufferSizeAt = 144;
constexpr uint64_t kMoviSizeAt = 216;
constexpr uint64_t kMoviAt = 220;  // the 'movi' fourcc
constexpr uint64_t kHeaderBytes = 224;
constexpr uint32_t kAvifHasIndex = 0x10;
constexpr uint32_t kAviifKeyframe = 0x10;
constexpr size_t kIndexEntryBytes = 16;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void PutFourCC(std::vector<uint8_t>& b, const char* cc) { b.insert(b.end(), cc, cc + 4); }

uint32_t FourCC(const char* cc) {
  return static_cast<uint32_t>(static_cast<uint8_t>(cc[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(cc[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(cc[2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(cc[3])) << 24;
}

bool PatchAt(TByteSink& sink, uint64_t at, uint32_t v) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  return sink.WriteAt(at, b, 4);
}

size_t PaddedRowBytes(int width) { return (static_cast<size_t>(width) * 3 + 3) / 4 * 4; }

// The frame as an uncompressed bitmap: rows from the bottom up, blue, green, red, each row padded
// to a multiple of 4 bytes.
void AppendBitmap(const TAviFrame& f, std::vector<uint8_t>& out) {
  const size_t row = PaddedRowBytes(f.Width), src_row = f.RowBytes();
  const size_t at = out.size();
  out.resize(at + row * static_cast<size_t>(f.Height), 0);
  const int bpp = BytesPerPixel(f.Layout);
  for (int y = 0; y < f.Height; ++y) {
    const uint8_t* s = f.Pixels + static_cast<size_t>(f.Height - 1 - y) * src_row;
    uint8_t* d = out.data() + at + static_cast<size_t>(y) * row;
    if (f.Layout == TPixelLayout::Grey8) {
      for (int x = 0; x < f.Width; ++x) d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = s[x];
    } else {
      for (int x = 0; x < f.Width; ++x, s += bpp, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
      }
    }
  }
}

std::string Hex8(uint32_t v) {
  char text[12];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

}  // namespace

TAviWriter::TAviWriter() = default;

TAviWriter::~TAviWriter() {
  if (own_sink_) own_sink_->Discard();
}

void TAviWriter::Fail(const std::string& message) {
  failed_ = true;
  CenteredMessageDlg(message, TMsgDlgType::Error, mbOK);
}

void TAviWriter::FailFrame(uint32_t code, const std::string& reason) {
  std::string message = kAviAddFrameFailed + Hex8(code);
  if (!reason.empty()) message += "\r\n" + reason;
  Fail(message);
}

bool TAviWriter::OpenVideo(bool compressed) {
  own_sink_ = std::make_unique<TFileSink>();
  if (!own_sink_->Open(FileName)) {
    own_sink_.reset();
    Fail(kAviCreateFailed);
    return false;
  }
  if (Open(compressed, *own_sink_)) return true;
  if (own_sink_) own_sink_->Discard();
  own_sink_.reset();
  return false;
}

bool TAviWriter::OpenVideo(bool compressed, TByteSink& sink) { return Open(compressed, sink); }

bool TAviWriter::Open(bool compressed, TByteSink& sink) {
  open_ = false;
  frames_ = 0;
  index_.clear();
  largest_chunk_ = 0;
  sink_ = &sink;
  if (Width <= 0 || Height <= 0 || Width > 65500 || Height > 65500 || FrameTime <= 0) {
    Fail(kAviCreateFailed);
    return false;
  }
  if (!compressed) {
    Compression.Codec = TAviCodec::Uncompressed;
  } else if (ChooseCompression && !ChooseCompression(Compression)) {
    return false;  // cancelled: no message
  }
  Compression.Quality = std::clamp(Compression.Quality, 1, 100);
  if (!WriteHeaders()) {
    Fail(kAviCreateFailed);
    return false;
  }
  open_ = true;
  return true;
}

bool TAviWriter::WriteHeaders() {
  const bool jpeg = Compression.Codec == TAviCodec::MotionJpeg;
  const uint32_t image_bytes = static_cast<uint32_t>(PaddedRowBytes(Width) * Height);
  std::vector<uint8_t> h;
  h.reserve(kHeaderBytes);
  PutFourCC(h, "RIFF");
  Put32(h, 0);  // filled in by Finish
  PutFourCC(h, "AVI ");
  PutFourCC(h, "LIST");
  Put32(h, 192);
  PutFourCC(h, "hdrl");
  PutFourCC(h, "avih");
  Put32(h, 56);
  Put32(h, static_cast<uint32_t>(FrameTime) * 1000);  // microseconds per frame
  Put32(h, 0);                                        // bytes a second: Finish
  Put32(h, 0);
  Put32(h, kAvifHasIndex);
  Put32(h, 0);  // frames: Finish
  Put32(h, 0);
  Put32(h, 1);  // streams
  Put32(h, 0);  // largest chunk: Finish
  Put32(h, static_cast<uint32_t>(Width));
  Put32(h, static_cast<uint32_t>(Height));
  for (int i = 0; i < 4; ++i) Put32(h, 0);
  PutFourCC(h, "LIST");
  Put32(h, 116);
  PutFourCC(h, "strl");
  PutFourCC(h, "strh");
  Put32(h, 56);
  PutFourCC(h, "vids");
  Put32(h, jpeg ? FourCC("MJPG") : 0);
  Put32(h, 0);                                 // flags
  Put32(h, 0);                                 // priority, language
  Put32(h, 0);                                 // initial frames
  Put32(h, static_cast<uint32_t>(FrameTime));  // scale
  Put32(h, 1000);                              // rate
  Put32(h, 0);                                 // start
  Put32(h, 0);                                 // length: Finish
  Put32(h, 0);                                 // buffer size: Finish
  Put32(h, 0);                                 // quality
  Put32(h, 0);                                 // sample size
  Put16(h, 0);
  Put16(h, 0);
  Put16(h, static_cast<uint16_t>(Width));
  Put16(h, static_cast<uint16_t>(Height));
  PutFourCC(h, "strf");
  Put32(h, 40);
  Put32(h, 40);
  Put32(h, static_cast<uint32_t>(Width));
  Put32(h, static_cast<uint32_t>(Height));
  Put16(h, 1);   // planes
  Put16(h, 24);  // bits a pixel
  Put32(h, jpeg ? FourCC("MJPG") : 0);
  Put32(h, image_bytes);
  for (int i = 0; i < 4; ++i) Put32(h, 0);
  PutFourCC(h, "LIST");
  Put32(h, 4);  // filled in by Finish
  PutFourCC(h, "movi");
  movi_at_ = sink_->Size() + kMoviAt;
  return h.size() == kHeaderBytes && sink_->Size() == 0 && sink_->Write(h.data(), h.size());
}

bool TAviWriter::AddFrame(const TAviFrame& frame) {
  if (!open_ || failed_) {
    failed_ = true;
    return false;
  }
  if (frame.Width != Width || frame.Height != Height || !frame.Pixels ||
      frame.RowBytes() < static_cast<size_t>(frame.Width) * BytesPerPixel(frame.Layout)) {
    Fail(kAviInvalidBitmap);
    return false;
  }
  const double t0 = Now();
  const bool jpeg = Compression.Codec == TAviCodec::MotionJpeg;
  chunk_.clear();
  PutFourCC(chunk_, jpeg ? "00dc" : "00db");
  Put32(chunk_, 0);
  if (jpeg) {
    std::vector<uint8_t> picture;
    std::string error;
    if (!EncodeJpeg(frame, Compression.Quality, picture, error)) {
      FailFrame(kAviErrCompressor, error);
      return false;
    }
    chunk_.insert(chunk_.end(), picture.begin(), picture.end());
  } else {
    AppendBitmap(frame, chunk_);
  }
  const uint32_t payload = static_cast<uint32_t>(chunk_.size() - 8);
  for (int i = 0; i < 4; ++i) chunk_[4 + i] = static_cast<uint8_t>(payload >> (8 * i));
  if (chunk_.size() % 2) chunk_.push_back(0);
  const double t1 = Now();
  encode_seconds_ = t1 - t0;
  // What the film holds with this frame and its finished index.
  const uint64_t after =
      sink_->Size() + chunk_.size() + kIndexEntryBytes * (static_cast<uint64_t>(frames_) + 1) + 8;
  // The sizes and offsets of the file are 32-bit numbers.
  const uint64_t limit = std::min<uint64_t>(MaxFilmBytes, 0xFFFFFFFFu);
  if (after > limit) {
    FailFrame(kAviErrBadSize, "The film would be larger than " + std::to_string(limit >> 20) +
                                  " MB: it ends with the " + std::to_string(frames_) +
                                  " frames before.");
    return false;
  }
  const uint64_t at = sink_->Size();
  if (!sink_->Write(chunk_.data(), chunk_.size())) {
    FailFrame(kAviErrFileWrite, sink_->FailureReason());
    return false;
  }
  write_seconds_ = Now() - t1;
  PutFourCC(index_, jpeg ? "00dc" : "00db");
  Put32(index_, kAviifKeyframe);
  Put32(index_, static_cast<uint32_t>(at - movi_at_));
  Put32(index_, payload);
  largest_chunk_ = std::max<uint64_t>(largest_chunk_, payload);
  ++frames_;
  return true;
}

bool TAviWriter::Finish() {
  if (!open_) return false;
  open_ = false;
  TByteSink& s = *sink_;
  const uint64_t index_at = s.Size();
  std::vector<uint8_t> idx;
  PutFourCC(idx, "idx1");
  Put32(idx, static_cast<uint32_t>(index_.size()));
  bool ok = s.Write(idx.data(), idx.size()) && s.Write(index_.data(), index_.size());
  const uint64_t end = s.Size();
  const uint64_t movi_bytes = index_at - movi_at_;
  // Bytes a second of the frames (the rate is 1000 / FrameTime frames a second).
  const uint64_t per_second =
      frames_ ? movi_bytes * 1000 / (static_cast<uint64_t>(frames_) * FrameTime) : 0;
  ok = ok && PatchAt(s, kRiffSizeAt, static_cast<uint32_t>(end - 8)) &&
       PatchAt(s, kMoviSizeAt, static_cast<uint32_t>(movi_bytes)) &&
       PatchAt(s, kTotalFramesAt, static_cast<uint32_t>(frames_)) &&
       PatchAt(s, kStreamLengthAt, static_cast<uint32_t>(frames_)) &&
       PatchAt(s, kFileBufferSizeAt, static_cast<uint32_t>(largest_chunk_)) &&
       PatchAt(s, kStreamBufferSizeAt, static_cast<uint32_t>(largest_chunk_)) &&
       PatchAt(s, kMaxBytesPerSecAt,
               static_cast<uint32_t>(std::min<uint64_t>(per_second, 0xFFFFFFFFu)));
  if (own_sink_) {
    ok = ok && own_sink_->Commit();
    if (!ok) {
      const std::string reason = own_sink_->FailureReason();
      own_sink_->Discard();
      own_sink_.reset();
      Fail(reason.empty() ? std::string(kAviFinishFailed)
                          : std::string(kAviFinishFailed) + "\r\n" + reason);
      return false;
    }
    own_sink_.reset();
  } else if (!ok) {
    Fail(kAviFinishFailed);
  }
  return ok;
}

}  // namespace vx

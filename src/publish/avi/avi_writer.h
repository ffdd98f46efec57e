// The film writer: a sequence of pictures as an AVI film (RIFF "AVI ", one video stream).
//
// Layout: RIFF 'AVI ' { LIST 'hdrl' { 'avih', LIST 'strl' { 'strh' 'vids', 'strf' (a 40-byte
// bitmap header: the frame size, 24 bits, and the compression) } }, LIST 'movi' { one chunk per
// frame }, 'idx1' }. Every frame is a key frame in the index. The stream's rate is 1000 and its
// scale the frame time in milliseconds, so a frame time of 40 gives 25 frames a second.
//
// Frames are stored either uncompressed ('00db': bottom-up rows of blue, green, red, each row
// padded to 4 bytes) or as Motion-JPEG ('00dc': one baseline JPEG picture each, fourcc MJPG).
// The codec is chosen when the film is opened (ChooseCompression: the codec dialog of the
// window); cancelling it ends the open quietly.
//
// The film goes to a temporary file beside the target, which replaces the target only when
// Finish completes it: a film that could not be opened, or whose codec choice was cancelled,
// leaves no file behind and an older film of that name whole. A film stays below a size limit
// (1 GB, the most an AVI file of one RIFF part holds safely); a frame that would pass it fails
// like a failed write, and the film then ends with the frames before it.
//
// Every failure shows its message (CenteredMessageDlg) and sets the writer's error flag, which
// stays set: from then on AddFrame adds nothing and returns false.
#pragma once

#include "publish/avi/avi_frame.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class TByteSink;
class TFileSink;

enum class TAviCodec : uint8_t { Uncompressed = 0, MotionJpeg = 1 };

struct TAviCompression {
  TAviCodec Codec = TAviCodec::MotionJpeg;
  int Quality = 90;  // JPEG quality, 1..100
};

// The largest film the writer makes, in bytes.
inline constexpr uint64_t kAviMaxFilmBytes = uint64_t{1} << 30;

// The messages of the writer.
inline constexpr char kAviCreateFailed[] = "Failed to create AVI video file";
inline constexpr char kAviInvalidBitmap[] = "Invalid bitmap";
inline constexpr char kAviAddFrameFailed[] = "Failed to add frame to AVI. Err=";
inline constexpr char kAviFinishFailed[] = "Failed to save AVI video file";

// Error codes of the frame message (as 8 hexadecimal digits after "Err=").
inline constexpr uint32_t kAviErrBadSize = 0x8004406B;     // the film would pass its size limit
inline constexpr uint32_t kAviErrFileWrite = 0x8004406E;   // the bytes could not be written
inline constexpr uint32_t kAviErrCompressor = 0x80044070;  // the frame could not be compressed

class TAviWriter {
 public:
  TAviWriter();
  ~TAviWriter();  // an unfinished film is dropped
  TAviWriter(const TAviWriter&) = delete;
  TAviWriter& operator=(const TAviWriter&) = delete;

  // Set before OpenVideo.
  int Width = 320, Height = 240;
  int FrameTime = 40;  // milliseconds per frame
  std::string FileName;
  bool PlayAvi = false;  // kept for the caller; writing does not use it
  TAviCompression Compression;
  uint64_t MaxFilmBytes = kAviMaxFilmBytes;
  // The codec choice, called by OpenVideo(true) once the film is open; false: cancelled. Unset:
  // Compression as it is.
  std::function<bool(TAviCompression&)> ChooseCompression;

  // Opens FileName and lets the user choose the codec (compressed: through ChooseCompression;
  // otherwise uncompressed). True when frames can be added.
  bool OpenVideo(bool compressed);
  // The same into `sink`, which the caller keeps and commits after Finish.
  bool OpenVideo(bool compressed, TByteSink& sink);
  // Appends the next frame (of Width x Height pixels). True while no error has occurred.
  bool AddFrame(const TAviFrame& frame);
  // Completes the film (index, sizes) and, for a film of FileName, puts it in place. False
  // (after the message) when that failed; the target is then as it was.
  bool Finish();

  bool Failed() const { return failed_; }
  int FramesWritten() const { return frames_; }
  // Seconds the last frame took to compress (converted or encoded) and to write.
  double LastEncodeSeconds() const { return encode_seconds_; }
  double LastWriteSeconds() const { return write_seconds_; }

 private:
  bool Open(bool compressed, TByteSink& sink);
  void Fail(const std::string& message);
  void FailFrame(uint32_t code, const std::string& reason);
  bool WriteHeaders();

  std::unique_ptr<TFileSink> own_sink_;
  TByteSink* sink_ = nullptr;
  bool open_ = false, failed_ = false;
  int frames_ = 0;
  uint64_t movi_at_ = 0;  // offset of the 'movi' list's fourcc
  uint64_t largest_chunk_ = 0;
  std::vector<uint8_t> index_;  // the idx1 entries so far
  std::vector<uint8_t> chunk_;  // the frame being written
  double encode_seconds_ = 0, write_seconds_ = 0;
};

}  // namespace vx

// Films read back: the RIFF tree of an AVI file walked by the test itself, and the film read by
// the outside tools ffprobe and ffmpeg (stream facts, decoding errors, decoded frames), so that a
// fault made twice by our writer and our reader cannot hide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

// One chunk or list of a RIFF file: its fourcc (for a list "LIST" and the list's type), where
// its data start and their size.
struct TRiffChunk {
  std::string Id;    // "avih", "00dc", ...
  std::string List;  // the list type of a LIST or RIFF chunk, else empty
  uint64_t DataAt = 0, Size = 0;
  std::vector<TRiffChunk> Children;
};

// The whole file as a tree under one root (the RIFF chunk). False, with the reason in `error`,
// when a size runs past its parent or the file.
bool ReadRiff(const std::vector<uint8_t>& bytes, TRiffChunk& root, std::string& error);
// The first chunk of that id anywhere below `c` (depth first), or null.
const TRiffChunk* FindChunk(const TRiffChunk& c, const std::string& id);
uint32_t Le32(const std::vector<uint8_t>& b, uint64_t at);

// Whether ffprobe and ffmpeg are installed (the tests that need them are skipped, or fail under
// VX_NO_SKIP, without).
bool HaveFfmpeg();

// The first video stream as ffprobe counts it (-count_frames).
struct TFilmProbe {
  std::string Codec;  // codec_name
  int Width = 0, Height = 0;
  std::string Rate;  // r_frame_rate, "25/1"
  int Frames = -1;   // nb_read_frames
};
// False (with ffprobe's output in `output`) when ffprobe fails or gives no stream.
bool ProbeFilm(const std::string& path, TFilmProbe& probe, std::string& output);
// What "ffmpeg -v error -i FILE -f null -" prints (empty: the film decodes without a complaint).
std::string DecodeComplaints(const std::string& path);
// Every frame of the film decoded to RGB bytes (rows top down) by ffmpeg.
bool DecodeFilm(const std::string& path, int width, int height,
                std::vector<std::vector<uint8_t>>& frames);
// The peak signal-to-noise ratio of two RGB pictures of one size, in dB (1000 when equal).
double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b);

}  // namespace vx::test

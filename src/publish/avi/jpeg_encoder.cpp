#include "publish/avi/jpeg_encoder.h"

#include "model/parallel.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace vx {

namespace {

constexpr int kBlockRows = 16;  // one row of 4:2:0 blocks
constexpr int kBlockColumns = 16;
constexpr uint8_t kMarker = 0xFF, kSOI = 0xD8, kEOI = 0xD9, kSOF0 = 0xC0, kSOS = 0xDA, kDRI = 0xDD,
                  kRST0 = 0xD0;

// The library's failures come back here instead of ending the program.
struct TErrorManager {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<TErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->Message);
  std::longjmp(e->Jump, 1);
}

void NoOutput(j_common_ptr) {}

// The compressed bytes go into a vector.
struct TVectorDestination {
  jpeg_destination_mgr Manager;
  std::vector<uint8_t>* Out;
};

constexpr size_t kDestinationStep = 1 << 16;

void InitDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<TVectorDestination*>(cinfo->dest);
  d->Out->resize(kDestinationStep);
  d->Manager.next_output_byte = d->Out->data();
  d->Manager.free_in_buffer = d->Out->size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<TVectorDestination*>(cinfo->dest);
  const size_t used = d->Out->size();
  d->Out->resize(used * 2);
  d->Manager.next_output_byte = d->Out->data() + used;
  d->Manager.free_in_buffer = d->Out->size() - used;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<TVectorDestination*>(cinfo->dest);
  d->Out->resize(d->Out->size() - d->Manager.free_in_buffer);
}

// Rows first_row .. first_row + rows - 1 of the frame as one JPEG picture. The frame's rows are
// only read. Nothing with a destructor lives between setjmp and the library calls that may
// jump back to it.
bool EncodeRows(const TAviFrame& frame, int first_row, int rows, int quality,
                std::vector<uint8_t>& out, std::vector<uint8_t>& grey_row, std::string& error) {
  jpeg_compress_struct cinfo;
  TErrorManager err;
  cinfo.err = jpeg_std_error(&err.Manager);
  err.Manager.error_exit = ErrorExit;
  err.Manager.output_message = NoOutput;
  TVectorDestination dest;
  dest.Out = &out;
  dest.Manager.init_destination = InitDestination;
  dest.Manager.empty_output_buffer = EmptyOutputBuffer;
  dest.Manager.term_destination = TermDestination;
  const size_t row_bytes = frame.RowBytes();
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&cinfo);
    error = err.Message;
    return false;
  }
  jpeg_create_compress(&cinfo);
  cinfo.dest = &dest.Manager;
  cinfo.image_width = static_cast<JDIMENSION>(frame.Width);
  cinfo.image_height = static_cast<JDIMENSION>(rows);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  if (frame.Layout == TPixelLayout::Rgba32) {
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBX;
  }
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // The bands of one picture must share their Huffman tables: the standard ones.
  cinfo.optimize_coding = FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* src =
        frame.Pixels + (static_cast<size_t>(first_row) + cinfo.next_scanline) * row_bytes;
    JSAMPROW row = const_cast<JSAMPROW>(src);
    if (frame.Layout == TPixelLayout::Grey8) {
      for (int x = 0; x < frame.Width; ++x)
        grey_row[3 * static_cast<size_t>(x)] = grey_row[3 * static_cast<size_t>(x) + 1] =
            grey_row[3 * static_cast<size_t>(x) + 2] = src[x];
      row = grey_row.data();
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

// The offsets of a picture's parts: where its SOS segment starts and where its compressed data
// start and end (before the EOI marker). False when the bytes are not laid out that way.
struct TJpegParts {
  size_t SofAt = 0, SosAt = 0, DataAt = 0, DataEnd = 0;
};

bool FindParts(const std::vector<uint8_t>& j, TJpegParts& parts) {
  if (j.size() < 4 || j[0] != kMarker || j[1] != kSOI || j[j.size() - 2] != kMarker ||
      j[j.size() - 1] != kEOI)
    return false;
  size_t at = 2;
  bool sof = false;
  while (at + 4 <= j.size()) {
    if (j[at] != kMarker) return false;
    const uint8_t marker = j[at + 1];
    const size_t length = (static_cast<size_t>(j[at + 2]) << 8) | j[at + 3];
    if (length < 2 || at + 2 + length > j.size()) return false;
    if (marker == kSOF0) {
      parts.SofAt = at;
      sof = true;
    }
    if (marker == kSOS) {
      parts.SosAt = at;
      parts.DataAt = at + 2 + length;
      parts.DataEnd = j.size() - 2;
      return sof && parts.DataAt <= parts.DataEnd;
    }
    at += 2 + length;
  }
  return false;
}

}  // namespace

bool EncodeJpeg(const TAviFrame& frame, int quality, std::vector<uint8_t>& out, std::string& error,
                int bands) {
  out.clear();
  if (frame.Width <= 0 || frame.Height <= 0 || !frame.Pixels || frame.Width > 65500 ||
      frame.Height > 65500) {
    error = "The picture has no pixels or is too large.";
    return false;
  }
  quality = std::clamp(quality, 1, 100);
  const int block_rows = (frame.Height + kBlockRows - 1) / kBlockRows;
  const int blocks_per_row = (frame.Width + kBlockColumns - 1) / kBlockColumns;
  if (bands <= 0) bands = ParallelWorkers();
  // A restart interval counts at most 65535 blocks.
  const int most_rows_per_band = std::max(1, 65535 / blocks_per_row);
  int rows_per_band = std::max((block_rows + bands - 1) / std::max(bands, 1), 1);
  rows_per_band = std::min(rows_per_band, most_rows_per_band);
  const int band_count = (block_rows + rows_per_band - 1) / rows_per_band;
  std::vector<std::vector<uint8_t>> parts(static_cast<size_t>(band_count));
  std::vector<std::string> errors(static_cast<size_t>(band_count));
  std::vector<char> ok(static_cast<size_t>(band_count), 0);
  auto encode_band = [&](size_t b) {
    const int first = static_cast<int>(b) * rows_per_band * kBlockRows;
    const int rows = std::min(frame.Height - first, rows_per_band * kBlockRows);
    std::vector<uint8_t> grey_row(
        frame.Layout == TPixelLayout::Grey8 ? static_cast<size_t>(frame.Width) * 3 : 0);
    ok[b] = EncodeRows(frame, first, rows, quality, parts[b], grey_row, errors[b]) ? 1 : 0;
  };
  if (band_count == 1) {
    encode_band(0);
  } else {
    ParallelForDynamic(static_cast<size_t>(band_count), encode_band);
  }
  for (size_t b = 0; b < parts.size(); ++b) {
    if (!ok[b]) {
      error = errors[b];
      return false;
    }
  }
  if (band_count == 1) {
    out = std::move(parts[0]);
    return true;
  }
  // One picture of all bands: the first band's tables and frame header with the whole height,
  // a restart interval of one band, then each band's data behind a restart marker.
  std::vector<TJpegParts> where(parts.size());
  size_t total = 0;
  for (size_t b = 0; b < parts.size(); ++b) {
    if (!FindParts(parts[b], where[b])) {
      error = "The compressed picture is not laid out as expected.";
      return false;
    }
    total += where[b].DataEnd - where[b].DataAt + 2;
  }
  const std::vector<uint8_t>& first = parts[0];
  out.reserve(where[0].DataAt + total + 8);
  out.insert(out.end(), first.begin(), first.begin() + static_cast<std::ptrdiff_t>(where[0].SosAt));
  // The frame header holds the height at bytes 5 and 6 after its marker.
  out[where[0].SofAt + 5] = static_cast<uint8_t>(frame.Height >> 8);
  out[where[0].SofAt + 6] = static_cast<uint8_t>(frame.Height & 0xFF);
  const int interval = rows_per_band * blocks_per_row;
  const uint8_t dri[6] = {kMarker,
                          kDRI,
                          0,
                          4,
                          static_cast<uint8_t>(interval >> 8),
                          static_cast<uint8_t>(interval & 0xFF)};
  out.insert(out.end(), dri, dri + 6);
  out.insert(out.end(), first.begin() + static_cast<std::ptrdiff_t>(where[0].SosAt),
             first.begin() + static_cast<std::ptrdiff_t>(where[0].DataEnd));
  for (size_t b = 1; b < parts.size(); ++b) {
    out.push_back(kMarker);
    out.push_back(static_cast<uint8_t>(kRST0 + ((b - 1) & 7)));
    out.insert(out.end(), parts[b].begin() + static_cast<std::ptrdiff_t>(where[b].DataAt),
               parts[b].begin() + static_cast<std::ptrdiff_t>(where[b].DataEnd));
  }
  out.push_back(kMarker);
  out.push_back(kEOI);
  return true;
}

}  // namespace vx

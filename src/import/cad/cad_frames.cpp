#include "import/cad/cad_frames.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace vx {

namespace {

constexpr char kImportSwitch[] = "--import";
constexpr int kArgumentCount = 10;  // the program's name, the switch, seven values, the file

void AppendLength(std::string& out, size_t length) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((length >> (8 * k)) & 0xff));
}

size_t ReadLength(const char* p) {
  size_t length = 0;
  for (int k = 0; k < 4; ++k) length |= static_cast<size_t>(static_cast<uint8_t>(p[k])) << (8 * k);
  return length;
}

void AppendHeader(std::string& out, TFrameTag tag, size_t length) {
  out.push_back(static_cast<char>(tag));
  AppendLength(out, length);
}

std::string_view Cut(std::string_view text) { return text.substr(0, kMaxFrameText); }

// A whole number of megabytes from 1 to 1,048,576, in decimal digits only.
bool ParseMegabytes(const char* text, int32_t& value) {
  if (*text == '\0' || std::strlen(text) > 7) return false;
  int32_t v = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    v = v * 10 + (*p - '0');
  }
  if (v < 1 || v > (1 << 20)) return false;
  value = v;
  return true;
}

std::string HexFloat(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
  return text;
}

bool ParseFloat(const char* text, float& value) {
  errno = 0;
  char* end = nullptr;
  const float v = std::strtof(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(v)) return false;
  value = v;
  return true;
}

bool ParseFlag(const char* text, int32_t& value) {
  if (std::strcmp(text, "0") != 0 && std::strcmp(text, "1") != 0) return false;
  value = text[0] - '0';
  return true;
}

}  // namespace

void AppendMessageFrame(std::string& out, std::string_view text) {
  const std::string_view cut = Cut(text);
  // An empty text would make an empty record, which the decoder refuses.
  const size_t length = cut.empty() ? 1 : cut.size();
  AppendHeader(out, TFrameTag::Message, length);
  const size_t at = out.size();
  if (cut.empty())
    out.push_back(' ');
  else
    out.append(cut);
  for (size_t i = at; i < out.size(); ++i)
    if (out[i] == '\0') out[i] = ' ';
}

void AppendFacetFrame(std::string& out, const TCADFacet& facet) {
  AppendHeader(out, TFrameTag::Facet, sizeof facet);
  out.append(reinterpret_cast<const char*>(&facet), sizeof facet);
}

void AppendResultFrame(std::string& out, const TCADImportResult& result) {
  const std::string_view message = Cut(result.Message);
  const std::string_view warning = Cut(result.Warning);
  AppendHeader(out, TFrameTag::Result, 1 + 4 + message.size() + 4 + warning.size());
  out.push_back(static_cast<char>(result.Status));
  AppendLength(out, message.size());
  out.append(message);
  AppendLength(out, warning.size());
  out.append(warning);
}

void TFrameDecoder::Feed(const char* data, size_t size) {
  if (malformed_ || size == 0) return;
  // The bytes already taken are dropped once they are most of the buffer.
  if (start_ > 0 && start_ >= held_) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(data, size);
  held_ += size;
}

TFrameRead TFrameDecoder::Refuse() {
  malformed_ = true;
  buffer_.clear();
  start_ = held_ = 0;
  return TFrameRead::Malformed;
}

TFrameRead TFrameDecoder::Next(TFrame& frame) {
  if (malformed_) return TFrameRead::Malformed;
  if (held_ == 0) return TFrameRead::NeedMore;
  if (ended_) return Refuse();
  const char* p = buffer_.data() + start_;
  const uint8_t tag = static_cast<uint8_t>(p[0]);
  if (tag < static_cast<uint8_t>(TFrameTag::Message) ||
      tag > static_cast<uint8_t>(TFrameTag::Result))
    return Refuse();
  if (held_ < kFrameHeaderSize) return TFrameRead::NeedMore;
  const size_t length = ReadLength(p + 1);
  // The largest payload a record may have, checked before waiting for its bytes.
  switch (static_cast<TFrameTag>(tag)) {
    case TFrameTag::Message:
      if (length < 1 || length > kMaxFrameText) return Refuse();
      break;
    case TFrameTag::Facet:
      if (length != sizeof(TCADFacet)) return Refuse();
      break;
    case TFrameTag::Result:
      if (length < 9 || length > 9 + 2 * kMaxFrameText) return Refuse();
      break;
  }
  if (held_ - kFrameHeaderSize < length) return TFrameRead::NeedMore;
  const char* payload = p + kFrameHeaderSize;
  frame.Tag = static_cast<TFrameTag>(tag);
  switch (frame.Tag) {
    case TFrameTag::Message:
      if (std::memchr(payload, '\0', length)) return Refuse();
      frame.Text.assign(payload, length);
      break;
    case TFrameTag::Facet:
      std::memcpy(&frame.Facet, payload, sizeof frame.Facet);
      break;
    case TFrameTag::Result: {
      const uint8_t status = static_cast<uint8_t>(payload[0]);
      if (status > static_cast<uint8_t>(TCADImportStatus::Failed)) return Refuse();
      const size_t message = ReadLength(payload + 1);
      if (message > kMaxFrameText || 1 + 4 + message + 4 > length) return Refuse();
      const size_t warning = ReadLength(payload + 5 + message);
      if (warning > kMaxFrameText || 1 + 4 + message + 4 + warning != length) return Refuse();
      frame.Result.Status = static_cast<TCADImportStatus>(status);
      frame.Result.Message.assign(payload + 5, message);
      frame.Result.Warning.assign(payload + 9 + message, warning);
      ended_ = true;
      break;
    }
  }
  start_ += kFrameHeaderSize + length;
  held_ -= kFrameHeaderSize + length;
  return TFrameRead::Record;
}

std::vector<std::string> CADImportArguments(const TCADImportArgs& args) {
  return {kImportSwitch,
          HexFloat(args.ChordHeight),
          HexFloat(args.AngleTolerance),
          HexFloat(args.MaxEdgeLength),
          HexFloat(args.MaxAspectRatio),
          args.ReadBlanked ? "1" : "0",
          args.CreateBreps ? "1" : "0",
          std::to_string(args.MemoryLimitMB),
          args.FileName};
}

bool ParseCADImportArguments(int argc, const char* const* argv, TCADImportArgs& args) {
  if (argc != kArgumentCount || std::strcmp(argv[1], kImportSwitch) != 0) return false;
  TCADImportArgs a;
  if (!ParseFloat(argv[2], a.ChordHeight) || !ParseFloat(argv[3], a.AngleTolerance) ||
      !ParseFloat(argv[4], a.MaxEdgeLength) || !ParseFloat(argv[5], a.MaxAspectRatio) ||
      !ParseFlag(argv[6], a.ReadBlanked) || !ParseFlag(argv[7], a.CreateBreps) ||
      !ParseMegabytes(argv[8], a.MemoryLimitMB) || argv[9][0] == '\0')
    return false;
  a.FileName = argv[9];
  args = std::move(a);
  return true;
}

}  // namespace vx

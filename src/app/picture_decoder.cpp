#include "app/picture_decoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <cstring>

namespace vx {

namespace {

// The reader over the bytes, which stay with the caller.
struct TReader {
  QByteArray data;
  QBuffer buffer;
  QImageReader reader;
  TReader(std::span<const uint8_t> bytes, bool jpeg)
      : data(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                     static_cast<qsizetype>(bytes.size()))),
        buffer(&data) {
    buffer.open(QIODevice::ReadOnly);
    reader.setDevice(&buffer);
    reader.setFormat(jpeg ? "jpeg" : "bmp");
    reader.setDecideFormatFromContent(false);
    reader.setAutoTransform(false);
  }
};

std::string Reason(const QImageReader& r) {
  const std::string text = r.errorString().toStdString();
  return text.empty() ? "the file is not a picture of this kind" : text;
}

}  // namespace

bool TQtPictureDecoder::ReadSize(std::span<const uint8_t> bytes, bool jpeg, int& width, int& height,
                                 std::string& error) const {
  TReader r(bytes, jpeg);
  const QSize size = r.reader.canRead() ? r.reader.size() : QSize();
  if (!size.isValid() || size.isEmpty()) {
    error = Reason(r.reader);
    return false;
  }
  width = size.width();
  height = size.height();
  return true;
}

bool TQtPictureDecoder::Decode(std::span<const uint8_t> bytes, bool jpeg, int max_side,
                               TPicture& out, std::string& error) const {
  TReader r(bytes, jpeg);
  const QSize size = r.reader.canRead() ? r.reader.size() : QSize();
  if (!size.isValid() || size.isEmpty()) {
    error = Reason(r.reader);
    return false;
  }
  const bool scaled = size.width() > max_side || size.height() > max_side;
  if (scaled) r.reader.setScaledSize(size.scaled(max_side, max_side, Qt::KeepAspectRatio));
  QImage image = r.reader.read();
  if (image.isNull()) {
    error = Reason(r.reader);
    return false;
  }
  image = image.convertToFormat(QImage::Format_RGBA8888);
  out.Width = image.width();
  out.Height = image.height();
  out.SourceWidth = scaled ? size.width() : 0;
  out.SourceHeight = scaled ? size.height() : 0;
  const size_t row = static_cast<size_t>(out.Width) * 4;
  out.Rgba.resize(row * static_cast<size_t>(out.Height));
  for (int y = 0; y < out.Height; ++y)
    std::memcpy(out.Rgba.data() + row * static_cast<size_t>(y), image.constScanLine(y), row);
  return true;
}

}  // namespace vx

#include "publish/picture/picture_writers.h"

#include "publish/picture/icon_file.h"
#include "publish/write_status.h"

#include <QIODevice>
#include <QImage>
#include <QImageWriter>

#include <algorithm>

namespace vx {

namespace {

// Qt's image writers write straight into the sink, without a copy of the file in memory.
class TSinkDevice final : public QIODevice {
 public:
  explicit TSinkDevice(TByteSink& sink) : sink_(sink) { open(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 n) override {
    return sink_.Write(data, static_cast<size_t>(n)) ? n : -1;
  }

 private:
  TByteSink& sink_;
};

TStatus WriteFrame(const TWriteRequest& request, TByteSink& sink, TWriteReport& report,
                   const char* format, int quality) {
  const TWriteOptions& o = request.Options;
  if (o.FrameWidth <= 0 || o.FrameHeight <= 0 ||
      o.FrameRgb.size() < static_cast<size_t>(o.FrameWidth) * o.FrameHeight * 3) {
    report.Detail = "no picture to write";
    return TStatus::Error(TStatusCode::Failed, kIoErrorWhileSaving);
  }
  report.Status("Writing the picture...");
  // The frame's rows are packed (3 bytes a pixel): the image reads them in place.
  const QImage image(o.FrameRgb.data(), o.FrameWidth, o.FrameHeight, o.FrameWidth * 3,
                     QImage::Format_RGB888);
  TSinkDevice device(sink);
  QImageWriter writer(&device, format);
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) {
    report.Detail = sink.Error().empty() ? writer.errorString().toStdString() : sink.Error();
    return IoErrorWhileSaving(sink.FailureReason());
  }
  return TStatus::Success();
}

}  // namespace

TStatus WriteJpegPicture(const TSceneState&, const TWriteRequest& request, TByteSink& sink,
                         TWriteReport& report) {
  return WriteFrame(request, sink, report, "jpg", std::clamp(request.Options.JpegQuality, 30, 100));
}

TStatus WriteBmpPicture(const TSceneState&, const TWriteRequest& request, TByteSink& sink,
                        TWriteReport& report) {
  return WriteFrame(request, sink, report, "bmp", -1);
}

TStatus WriteIconPicture(const TSceneState&, const TWriteRequest& request, TByteSink& sink,
                         TWriteReport& report) {
  const int size = request.Options.FrameWidth;
  if (size <= 0 || size > 255 ||
      request.Options.Icon.size() != static_cast<size_t>(IconImageSize(size))) {
    report.Detail = "no icon image to write";
    return TStatus::Error(TStatusCode::Failed, kIoErrorWhileSaving);
  }
  if (!sink.Write(IconFileBytes(size, request.Options.Icon)))
    return IoErrorWhileSaving(sink.FailureReason());
  return TStatus::Success();
}

}  // namespace vx

// The outside tools the 3D-PDF tests read documents with (qpdf, poppler's pdfinfo and
// pdftoppm, node), and the objects of a document as qpdf's JSON shows them.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

struct TToolRun {
  int Status = -1;  // the exit status; -1 when the tool could not be run
  std::string Out;  // standard output and standard error
};
// Runs a shell command line (the tests' own, with quoted paths).
TToolRun RunTool(const std::string& command);
// A path quoted for the shell.
std::string Quoted(const std::string& path);

// The objects of a PDF as `qpdf --json` gives them (decrypted with the password when given).
class TPdfObjects {
 public:
  TPdfObjects(const std::string& path, const std::string& password = std::string());
  bool Valid() const { return valid_; }
  const std::string& Error() const { return error_; }

  QJsonObject Trailer() const { return trailer_; }
  // The dictionary of an object ("12 0 R"): a plain object's value or a stream's dictionary.
  QJsonObject Dict(const QJsonValue& v) const;
  QJsonArray Array(const QJsonValue& v) const;
  // The page's annotations, each as its dictionary.
  std::vector<QJsonObject> Annotations() const;
  // The number of an object reference ("12 0 R" -> 12), 0 for anything else.
  static int ObjectNumber(const QJsonValue& v);
  // A text string's characters ("u:..." in qpdf's JSON).
  static QString Text(const QJsonValue& v);

 private:
  QJsonObject objects_, trailer_;
  bool valid_ = false;
  std::string error_;
};

// The decoded data of stream object `number` of the PDF.
std::vector<uint8_t> StreamData(const std::string& path, int number,
                                const std::string& password = std::string());

// A page of the PDF rendered by pdftoppm at 72 dots per inch: one pixel per point.
struct TPageImage {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;
  uint32_t Pixel(int x, int y) const;  // $RRGGBB
};
bool RenderPage(const std::string& path, TPageImage& image, std::string& error);

}  // namespace vx::test

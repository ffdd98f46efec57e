#include "support/pdf_tools.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace vx::test {

TToolRun RunTool(const std::string& command) {
  TToolRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) run.Out.append(buf, n);
  const int status = pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const std::string& path) {
  std::string q = "'";
  for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

TPdfObjects::TPdfObjects(const std::string& path, const std::string& password) {
  std::string command = "qpdf --json --json-stream-data=none ";
  if (!password.empty()) command += "--password=" + Quoted(password) + " ";
  const TToolRun run = RunTool(command + Quoted(path));
  if (run.Status != 0) {
    error_ = run.Out;
    return;
  }
  QJsonParseError e;
  const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(run.Out), &e);
  const QJsonArray parts = doc.object().value(QStringLiteral("qpdf")).toArray();
  if (e.error != QJsonParseError::NoError || parts.size() < 2) {
    error_ = "no JSON from qpdf: " + e.errorString().toStdString();
    return;
  }
  objects_ = parts[1].toObject();
  trailer_ = objects_.value(QStringLiteral("trailer")).toObject().value("value").toObject();
  valid_ = true;
}

int TPdfObjects::ObjectNumber(const QJsonValue& v) {
  const QString s = v.toString();
  if (!s.endsWith(QStringLiteral(" 0 R"))) return 0;
  return s.left(s.size() - 4).toInt();
}

QString TPdfObjects::Text(const QJsonValue& v) {
  const QString s = v.toString();
  return s.startsWith(QStringLiteral("u:")) ? s.mid(2) : s;
}

QJsonObject TPdfObjects::Dict(const QJsonValue& v) const {
  if (v.isObject()) return v.toObject();
  const int n = ObjectNumber(v);
  if (n == 0) return {};
  const QJsonObject o = objects_.value(QStringLiteral("obj:%1 0 R").arg(n)).toObject();
  if (o.contains(QStringLiteral("stream")))
    return o.value(QStringLiteral("stream")).toObject().value(QStringLiteral("dict")).toObject();
  return o.value(QStringLiteral("value")).toObject();
}

QJsonArray TPdfObjects::Array(const QJsonValue& v) const {
  if (v.isArray()) return v.toArray();
  const int n = ObjectNumber(v);
  if (n == 0) return {};
  return objects_.value(QStringLiteral("obj:%1 0 R").arg(n))
      .toObject()
      .value(QStringLiteral("value"))
      .toArray();
}

std::vector<QJsonObject> TPdfObjects::Annotations() const {
  const QJsonObject root = Dict(trailer_.value(QStringLiteral("/Root")));
  const QJsonObject pages = Dict(root.value(QStringLiteral("/Pages")));
  const QJsonArray kids = Array(pages.value(QStringLiteral("/Kids")));
  std::vector<QJsonObject> annots;
  if (kids.isEmpty()) return annots;
  const QJsonObject page = Dict(kids[0]);
  for (const QJsonValue& a : Array(page.value(QStringLiteral("/Annots"))))
    annots.push_back(Dict(a));
  return annots;
}

std::vector<uint8_t> StreamData(const std::string& path, int number, const std::string& password) {
  std::string command = "qpdf --show-object=" + std::to_string(number) + " --filtered-stream-data ";
  if (!password.empty()) command += "--password=" + Quoted(password) + " ";
  FILE* pipe = popen((command + Quoted(path)).c_str(), "r");
  std::vector<uint8_t> data;
  if (!pipe) return data;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) data.insert(data.end(), buf, buf + n);
  pclose(pipe);
  return data;
}

uint32_t TPageImage::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= Width || y >= Height) return 0xFFFFFFFF;
  const size_t i = (static_cast<size_t>(y) * Width + x) * 3;
  return (uint32_t{Rgb[i]} << 16) | (uint32_t{Rgb[i + 1]} << 8) | Rgb[i + 2];
}

bool RenderPage(const std::string& path, TPageImage& image, std::string& error) {
  const std::string stem = path + ".page";
  const TToolRun run = RunTool("pdftoppm -r 72 -singlefile " + Quoted(path) + " " + Quoted(stem));
  if (run.Status != 0) {
    error = run.Out;
    return false;
  }
  std::ifstream f(stem + ".ppm", std::ios::binary);
  std::string magic;
  int maxval = 0;
  f >> magic >> image.Width >> image.Height >> maxval;
  f.get();
  if (magic != "P6" || maxval != 255 || image.Width <= 0 || image.Height <= 0) {
    error = "not a PPM picture";
    return false;
  }
  image.Rgb.resize(static_cast<size_t>(image.Width) * image.Height * 3);
  f.read(reinterpret_cast<char*>(image.Rgb.data()), static_cast<std::streamsize>(image.Rgb.size()));
  std::remove((stem + ".ppm").c_str());
  return static_cast<bool>(f);
}

}  // namespace vx::test

#include "app/print_target.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <memory>

namespace vx {

namespace {

TPrintTargets& Targets() {
  static TPrintTargets targets;
  return targets;
}

std::unique_ptr<QPrinter>& Printer() {
  static std::unique_ptr<QPrinter> printer;
  return printer;
}

std::string& SelectedName() {
  static std::string name;
  return name;
}

}  // namespace

void SetPrintTargets(TPrintTargets targets) {
  Targets() = std::move(targets);
  ReleaseProgramPrinter();
}

std::vector<std::string> InstalledPrinters() {
  if (Targets().Printers) return Targets().Printers();
  std::vector<std::string> names;
  for (const QString& n : QPrinterInfo::availablePrinterNames()) names.push_back(n.toStdString());
  return names;
}

std::string DefaultPrinterName() {
  if (Targets().DefaultPrinter) return Targets().DefaultPrinter();
  return QPrinterInfo::defaultPrinterName().toStdString();
}

std::vector<QPageSize> PrinterPageSizes(const std::string& printer) {
  if (Targets().PageSizes) return Targets().PageSizes(printer);
  const QList<QPageSize> sizes =
      QPrinterInfo::printerInfo(QString::fromStdString(printer)).supportedPageSizes();
  return std::vector<QPageSize>(sizes.begin(), sizes.end());
}

void SelectProgramPrinter(const std::string& name) {
  QPrinter& p = ProgramPrinter();
  SelectedName() = name;
  if (Targets().Select) {
    Targets().Select(p, name);
    return;
  }
  const QPrinterInfo info = QPrinterInfo::printerInfo(QString::fromStdString(name));
  p.setPrinterName(info.printerName());
  p.setPageSize(info.defaultPageSize());
  p.setColorMode(info.defaultColorMode() == QPrinter::GrayScale ? QPrinter::GrayScale
                                                                : QPrinter::Color);
}

QPrinter& ProgramPrinter() {
  std::unique_ptr<QPrinter>& p = Printer();
  if (!p) {
    p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    const std::vector<std::string> names = InstalledPrinters();
    std::string name = DefaultPrinterName();
    if (std::find(names.begin(), names.end(), name) == names.end())
      name = names.empty() ? std::string() : names.front();
    if (!name.empty()) SelectProgramPrinter(name);
  }
  return *p;
}

TPrinterMetrics ReadPrinterMetrics(const QPrinter& printer) {
  TPrinterMetrics m;
  const int dpi = std::max(printer.resolution(), 1);
  const QPageLayout layout = printer.pageLayout();
  const QRect full = layout.fullRectPixels(dpi);
  const QRect paint = layout.paintRectPixels(dpi);
  m.PhysWidth = full.width();
  m.PhysHeight = full.height();
  m.OffsetX = paint.x() - full.x();
  m.OffsetY = paint.y() - full.y();
  m.HorzRes = paint.width();
  m.VertRes = paint.height();
  m.DpiX = m.DpiY = dpi;
  return m;
}

const std::string& ProgramPrinterName() {
  ProgramPrinter();
  return SelectedName();
}

void ReleaseProgramPrinter() {
  Printer().reset();
  SelectedName().clear();
}

}  // namespace vx

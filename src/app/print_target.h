// Where the program prints: the installed printers (Qt Print Support's list of the system's
// printers) and the one printer object of the program, which keeps the chosen printer, paper and
// orientation from one print to the next. Tests bind the targets to printers of their own (a
// printer writing PDF); users see only their printers.
#pragma once

#include "app/export_preview_rules.h"

#include <QPageSize>

#include <functional>
#include <string>
#include <vector>

class QPrinter;

namespace vx {

struct TPrintTargets {
  std::function<std::vector<std::string>()> Printers;  // the installed printers
  std::function<std::string()> DefaultPrinter;         // the system's default, or empty
  std::function<std::vector<QPageSize>(const std::string& printer)> PageSizes;
  // Points the printer at the named one with that printer's defaults (paper, colour mode).
  std::function<void(QPrinter& printer, const std::string& name)> Select;
};
// Binds the targets; members left empty are the system's.
void SetPrintTargets(TPrintTargets targets);

std::vector<std::string> InstalledPrinters();
std::string DefaultPrinterName();
std::vector<QPageSize> PrinterPageSizes(const std::string& printer);

// The program's printer (made on first use, at the printer's own resolution). When it names
// no installed printer it is pointed at the default one (or the first).
QPrinter& ProgramPrinter();
// Points the program's printer at `name` with that printer's defaults.
void SelectProgramPrinter(const std::string& name);
// The installed printer the program's printer prints to (empty: none).
const std::string& ProgramPrinterName();
// The metrics of the printer's current page: sheet, printable area and resolution.
TPrinterMetrics ReadPrinterMetrics(const QPrinter& printer);
// Releases the program's printer (at exit, and between tests).
void ReleaseProgramPrinter();

}  // namespace vx

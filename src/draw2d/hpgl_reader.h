// Reader of HP-GL and HP-GL/2 plot files into the plain records of cad_records.h, in plotter
// units (0.025 mm). Commands: IN, SP, PU, PD, PA, PR, PE, CI, AA, AR, EA, ER, RA, RR, LT, PW,
// LB, DT, SI, DI, SC, IP, RO and PG (each PG starts a new page; empty pages are left out). Other
// commands, and PCL escape sequences around the plot, are skipped.
//
// Hostile input: every number is checked, nothing is read past the buffer, and at most
// kMaxHpglRecords entities are kept; what cannot be read is skipped.
#pragma once

#include "draw2d/cad_records.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx {

constexpr size_t kMaxHpglRecords = 4'000'000;

// Pen colours of pens 0 to 7 (0x00BBGGRR): white, black, red, green, yellow, blue, magenta,
// cyan; pen n > 7 takes pen (n - 1) % 7 + 1.
uint32_t HpglPenColour(int pen);

// True and `doc` filled when the data hold at least one drawing command; else false and
// `error` set.
bool ReadHpgl(const uint8_t* data, size_t size, TCadDocument& doc, std::string& error);

}  // namespace vx

// The DXF export of the section contours (the section panel's "Export DXF"): a DXF release 12
// text file ("$ACADVER" "AC1009") with one layer per shell and one polyline per contour,
// optionally turned so that the section plane becomes the drawing's X-Y plane. Lines end in
// CR LF; every item is a group code line and a value line; numbers have at most six significant
// digits, '.' as the decimal point whatever the locale.
//
// A contour point is written where it is drawn: a shell shown under its own transformation
// (explosion or placement) has its points taken through that transformation before the export
// matrix.
#pragma once

#include "model/vector_types.h"

#include <string>

namespace vx {

// A number as the file writes it: rounded to six significant digits; 0 and magnitudes from
// 0.0001 up to below 1000000 in fixed point without trailing zeros (no point when whole),
// everything else as d.ddddd without trailing zeros, "E", a minus sign for a negative exponent
// and at least two exponent digits (1234567 gives "1.23457E06", 0.00001 "1E-05").
std::string FormatDxfNumber(double value);

// The layer of shell `shell` of file `file` named `name`: "<file>_" when more than one file is
// loaded, then "<shell>_<name>", cut to 31 characters; then 'ä', 'ö', 'ü' and 'ß' become 'a',
// 'o', 'u' and 's' and every other character that is no ASCII letter or digit '_'. The name is
// UTF-8; a byte that is no valid UTF-8 counts as one character.
std::string DxfLayerName(int file_count, int file, int shell, const std::string& name);

// The matrix that turns the plane of axis_index (0 X-Y, 1 X-Z, 2 Y-Z) with D = -position into
// the X-Y plane: points on the plane get z 0 ((x, y, z + D), (z, x, y + D), (y, z, x + D)).
TMatrix4 SectionExportMatrix(int axis_index, float d);

// Writes the contours of every shown shell whose chain holds one, file by file and shell by
// shell, multiplied by `matrix`; the extents are the shown scene box (through `matrix` and at
// z 0 with transform_to_xy). Nothing is written for an empty name or when nothing is shown.
// False when the file could not be created or written (what was written stays).
bool WriteSectionDXF(const std::string& file_name, bool transform_to_xy, const TMatrix4& matrix);

// The command: the options box ("Transform to X-Y Plane"), the contours built when the display
// holds only the section line, the save dialog ("Export DXF File"), the writer, "Cannot Create
// DXF File!" on failure, and the section data returned to what the display shows.
void ExportSectionDXF();

}  // namespace vx

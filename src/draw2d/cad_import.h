// The 2D import: one DXF, DWG or HPGL file into a new 2D drawing (Drawing2D) with its layers and
// its colour table (Colors2D). The readers deliver plain records (cad_records.h); this turns
// them into the drawing in a counting pass (layers that hold entities), for HPGL files a naming
// pass (layers by pen thickness or by colour) and a conversion pass.
//
// The drawing is built beside the one loaded and replaces it only when the import succeeds: a
// file that cannot be read leaves the old drawing, its colours and its layers as they were.
#pragma once

#include "draw2d/cad_records.h"
#include "model/drawing2d.h"

#include <memory>
#include <string>

namespace vx {

// The eleven layer colours of HPGL drawings drawn with one pen colour (red, green, blue).
extern const uint8_t HpglLayerColors[11][3];

// True for the extensions of HPGL plot files (.plt, .hgl, .hg, .hpgl, .hpg, .plo, .hp2, any
// case).
bool IsHpglFileName(const std::string& file_name);

// Reads `file_name` by its kind into `doc`; false with a message (naming the file and, for
// DXF, the line) in `error`.
bool ReadCadFile(const std::string& file_name, TCadDocument& doc, std::string& error);

// Builds the drawing of page `page` of `doc`: null when the page holds no entity. The import
// colours are left in g.Load.ImportColors (colour numbers of the drawing's entities); the
// drawing's splines are not yet evaluated and HPGL coordinates not yet scaled.
std::unique_ptr<TGeometry2D> BuildDrawing2D(const TCadDocument& doc, bool hpgl, int page);

// The whole import behind File > Load: reads, asks for the page of an HPGL file with several
// (Ui().ChoosePageDialog), builds the drawing and puts it in place of the loaded one. True
// when the file gave at least one entity.
bool Import2DDrawing(const std::string& file_name);

// Binds Services().Import2DCADFile, and the drawing's own queries where nothing else has bound
// them (Drawing2DExists, DiscardDrawing2D).
void InitDrawing2DImportServices();

}  // namespace vx

#include "assocsetup/file_types.h"

#include <cassert>

namespace vx {

namespace {

constexpr const char* kNotOpened = "Vexlora does not open these files.";
constexpr const char* kNoParasolid = "This build of Vexlora cannot read Parasolid files.";
constexpr const char* kNoDwg = "This build of Vexlora cannot read DWG drawings.";
constexpr const char* kNoSat = "This build of Vexlora cannot read SAT files.";
constexpr const char* kNoVda = "This build of Vexlora cannot read VDA-FS files.";

TAssocExtension Standard(const char* suffix, const char* type) {
  return {suffix, type, false, nullptr};
}
TAssocExtension Ours(const char* suffix, const char* type) { return {suffix, type, true, nullptr}; }
TAssocExtension LeftOut(const char* suffix, const char* why) {
  return {suffix, nullptr, false, why};
}

}  // namespace

const std::vector<TFileTypeRow>& FileTypeRows() {
  static const std::vector<TFileTypeRow> rows = {
      {1, "(*.vxl) Vexlora Files", {Ours(".vxl", "application/x-vexlora-scene")}},
      {2, "(*.stl) STL-Files", {Standard(".stl", "model/stl")}},
      {3, "(*.slp) Pro/E Render Files", {Ours(".slp", "application/x-vexlora-slp")}},
      {4,
       "(*.3ds) 3D-Studio Files",
       {Standard(".3ds", "image/x-3ds"), Ours(".prj", "application/x-vexlora-prj"),
        LeftOut(".pli", kNotOpened)}},
      {5, "(*.obj) OBJ-Files", {Standard(".obj", "model/obj")}},
      {6,
       "(*.xgl *.zgl) XGL-Files",
       {Ours(".xgl", "application/x-vexlora-xgl"), Ours(".zgl", "application/x-vexlora-zgl")}},
      {7, "(*.asc) ASC-Files", {Ours(".asc", "application/x-vexlora-asc")}},
      {8, "(*.dxf) DXF-Files 2D", {Standard(".dxf", "image/vnd.dxf")}},
      {9,
       "(*.igs *.iges) IGS-Files",
       {Standard(".igs", "model/iges"), Standard(".iges", "model/iges")}},
      {10,
       "(*.x_t *.x_b) Parasolid-Files",
       {LeftOut(".x_t", kNoParasolid), LeftOut(".x_b", kNoParasolid)}},
      {11, "(*.stp *.step) STEP-Files", {Ours(".stp", "model/step"), Ours(".step", "model/step")}},
      {13,
       "(*.wrl *.iv) VRML-Files",
       {Standard(".wrl", "model/vrml"), Ours(".iv", "application/x-vexlora-iv")}},
      // The plotter files the 2D import reads; ".hp" stays with the C++ headers it names on the
      // desktop, and the viewer does not open it.
      {14,
       "(*.plt *.plo *.hpg *.hp2 *.hpgl *.hg *.hgl) HPGL Files 2D",
       {Ours(".plt", "application/vnd.hp-hpgl"), Ours(".plo", "application/vnd.hp-hpgl"),
        Ours(".hp2", "application/vnd.hp-hpgl"), Ours(".hpg", "application/vnd.hp-hpgl"),
        LeftOut(".hp", kNotOpened), Standard(".hpgl", "application/vnd.hp-hpgl"),
        Ours(".hg", "application/vnd.hp-hpgl"), Ours(".hgl", "application/vnd.hp-hpgl")}},
      {15, "(*.dwg) DWG-Files 2D", {LeftOut(".dwg", kNoDwg)}},
      {16, "(*.sat) SAT-Files", {LeftOut(".sat", kNoSat)}},
      {17, "(*.vda) VDA FS-Files", {LeftOut(".vda", kNoVda)}},
  };
  assert(rows.size() == kFileTypeRowCount);
  return rows;
}

bool RowAvailable(const TFileTypeRow& row) {
  for (const TAssocExtension& e : row.Extensions)
    if (!e.LeftOut) return true;
  return false;
}

std::string RowLeftOutText(const TFileTypeRow& row) {
  std::string text;
  const bool whole_row = !RowAvailable(row);
  for (const TAssocExtension& e : row.Extensions) {
    if (!e.LeftOut) continue;
    // A reason that the whole row shares is said once.
    if (whole_row && !text.empty()) break;
    if (!text.empty()) text += '\n';
    if (!whole_row) text += std::string("*") + e.Suffix + ": ";
    text += e.LeftOut;
  }
  return text;
}

TFileTypeChoice AllAvailableRows() {
  TFileTypeChoice choice{};
  const std::vector<TFileTypeRow>& rows = FileTypeRows();
  for (size_t i = 0; i < rows.size(); ++i) choice[i] = RowAvailable(rows[i]);
  return choice;
}

const std::vector<TMimeTypeInfo>& MimeTypeInfos() {
  // A line of a 3D Studio ASCII file that the reader starts an object with.
  static const std::vector<TMimeMatch> asc_headings = {
      {"Named object", "0"},
      {"\\nNamed object", "0:4000"},
      {"Tri-mesh,", "0"},
      {"\\nTri-mesh,", "0:4000"},
  };
  static const std::vector<TMimeTypeInfo> infos = {
      {"application/x-vexlora-scene", "Vexlora scene", nullptr, {{"VXL", "0"}}},
      {"model/stl", nullptr, nullptr, {}},
      {"application/x-vexlora-slp", "Pro/E render file", nullptr, {}},
      {"image/x-3ds", nullptr, nullptr, {}},
      {"application/x-vexlora-prj", "3D Studio project", nullptr, {}},
      {"model/obj", nullptr, nullptr, {}},
      {"application/x-vexlora-xgl", "XGL model", nullptr, {}},
      {"application/x-vexlora-zgl", "Compressed XGL model", nullptr, {}},
      {"application/x-vexlora-asc", "3D Studio ASCII model", "text/plain", asc_headings},
      {"image/vnd.dxf", nullptr, nullptr, {}},
      {"model/iges", nullptr, nullptr, {}},
      {"model/step", "STEP model", "text/plain", {{"ISO-10303-21;", "0"}}},
      {"model/vrml", nullptr, nullptr, {}},
      {"application/x-vexlora-iv", "Open Inventor model", nullptr, {{"#Inventor", "0"}}},
      {"application/vnd.hp-hpgl", nullptr, nullptr, {}},
  };
  return infos;
}

const TMimeTypeInfo* FindMimeTypeInfo(const std::string& type) {
  for (const TMimeTypeInfo& info : MimeTypeInfos())
    if (type == info.Type) return &info;
  return nullptr;
}

}  // namespace vx

// Writes the STEP and IGES benchmark files with OpenCASCADE: the fixtures of the CAD tests and a
// generated assembly of B-spline solids.
//   vx_make_cad OUT_DIR [PARTS]   PARTS solids of six B-spline faces each (default 60)
#include "support/cad_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR [PARTS]\n", argv[0]);
    return 2;
  }
  using namespace vx::test;
  const std::string dir = argv[1];
  const int parts = argc > 2 ? std::atoi(argv[2]) : 60;
  if (parts < 1) {
    std::fprintf(stderr, "PARTS must be at least 1\n");
    return 2;
  }
  try {
    std::filesystem::create_directories(dir);
    struct Item {
      TCadFixture fixture;
      TCadFormat format;
      const char* name;
    };
    const Item items[] = {
        {TCadFixture::kAssembly, TCadFormat::StepAP214, "car.stp"},
        {TCadFixture::kAssembly, TCadFormat::StepAP203, "car_ap203.stp"},
        {TCadFixture::kAssembly, TCadFormat::Iges, "car.igs"},
        {TCadFixture::kSolid, TCadFormat::StepAP214, "block.stp"},
        {TCadFixture::kSolid, TCadFormat::Iges, "block.igs"},
        {TCadFixture::kSurfaces, TCadFormat::StepAP214, "skin.stp"},
        {TCadFixture::kSurfaces, TCadFormat::Iges, "skin.igs"},
        {TCadFixture::kCurves, TCadFormat::StepAP214, "wires.stp"},
        {TCadFixture::kBoxes, TCadFormat::StepAP214, "boxes.stp"},
        {TCadFixture::kSheets, TCadFormat::StepAP214, "sheets.stp"},
    };
    for (const Item& item : items) {
      WriteCadFixture(item.fixture, item.format, dir + "/" + item.name);
      std::printf("%s/%s\n", dir.c_str(), item.name);
    }
    WriteBsplineAssembly(parts, dir + "/grid.stp");
    std::printf("%s/grid.stp (%d parts, %d B-spline faces)\n", dir.c_str(), parts, 6 * parts);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}

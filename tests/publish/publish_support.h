// Helpers of the native file and writer tests: a clean state with the native readers bound, a
// rich sample scene, a structural dump of the whole scene for comparisons, and a test-side
// builder of blocks from hand-made sections.
#pragma once

#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "publish/vxl/vxl_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

// Hooks that answer No (or OK) to every question.
class TNoHooks : public TScriptedHooks {
 public:
  int MessageDlg(const std::string& msg, TMsgDlgType type, uint32_t buttons, int ctx) override {
    TScriptedHooks::MessageDlg(msg, type, buttons, ctx);
    if (buttons & mbNo) return mrNo;
    return (buttons & mbCancel) ? mrCancel : mrOk;
  }
};

class PublishTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string MessagesText() const;
  // Loads `path` through the loader as File > Load does; the new file's index or 0.
  int Load(const std::string& path);

  TScriptedHooks hooks;

 private:
  std::string dir_;
  TSceneServices services_;  // the bindings before the test, put back after it
};

// Two files (one with two shells in an assembly), colours, a transparent and a hidden shell,
// annotations with outlines and a picture, 3D and 2D custom views, an animation and a 2D
// drawing with every entity kind.
void BuildSampleScene();

// Everything the native file carries, as text: files, shells (names, paths, flags, boxes and
// the triangles as a sorted list of corner rotations with colour and normal kind), materials in
// use, annotations, views with their shell states, animations, the 2D drawing and its colours.
std::string SceneDump();

// The native scene file of the whole scene written to `path` by its writer row, with the viewer
// start settings the program holds now (no questions, no file records changed). True when it
// was written.
bool WriteSceneToFile(const std::string& path, bool include_2d, bool include_3d);

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadBytes(const std::string& path);

// A block from raw sections: header of version 8 (compressed sections) or 7 (raw sections,
// 6-byte header). Sections are (tag, raw bytes) in storage order.
std::vector<uint8_t> MakeBlock(
    uint8_t version, const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& sections);

// The sections of a version 8 block, inflated: tag -> raw bytes (absent tags missing).
std::vector<std::pair<uint8_t, std::vector<uint8_t>>> InflatedSections(
    const std::vector<uint8_t>& block);

}  // namespace vx::test

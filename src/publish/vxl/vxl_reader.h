// The readers of the native scene file and of scene data carried by a published program, and
// their binding into the loader's dispatch.
//
// A read first takes the whole block apart and checks it (every count, offset, size, index and
// reference against the data), with the new files held apart from the scene; only a block that
// was read to its end is added to the scene. So a damaged, cut-off or cancelled read leaves the
// scene as it was and says what was wrong. References that name nothing (an annotation's file
// or shell, a key frame's view, an entity's layer, a triangle's vertex) skip or re-home that one
// item, and the read ends with one message that says so.
#pragma once

#include "model/status.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vx {

// Load type readers: binds the native readers into the loader (the plain native file and the
// data of published programs of every version). The program and the tests call it at start.
void BindNativeSceneReaders();

// Every reader returns how its read ended; the message of a failed read is in the read's
// report already (import/common/read_report.h).

// The native-file loader (load type of .vxl files): checks the magic and version of a plain
// file and runs the reader of its version. Wrong magic or version: "Wrong File version! ...".
TStatus LoadSceneFile(const std::string& file_name);

// Version 7 and 8 data: mode 4 a plain file (data start 0), mode 8 the block inside a
// published program at g.Load.SceneDataOffset. Adds to the scene from g.Load.LoadFileIndex on
// and sets g.Load.LoadSucceeded at a normal end.
TStatus ReadSceneV7(uint8_t mode, const std::string& file_name);
// Reads a native file whole (from byte data_start on: the data inside a program); when it
// cannot be read, says so and fails.
TStatus ReadSceneFileBytes(const std::string& file_name, std::vector<uint8_t>& data,
                           int64_t data_start = 0);
// The same over bytes in memory (`data` is the whole file; the block starts at data_start).
TStatus ReadSceneV7Bytes(uint8_t mode, std::span<const uint8_t> data, size_t data_start,
                         const std::string& file_name);

// Versions 1 to 6 (plain files, and versions 2 to 6 carried by old published programs).
TStatus ReadSceneV1(const std::string& file_name);
TStatus ReadPlainSceneV2(uint8_t version, const std::string& file_name);
TStatus ReadSceneV2(uint8_t version, const std::string& file_name);
TStatus ReadSceneV4(uint8_t load_kind, uint8_t version, const std::string& file_name);

// Section 0x01 of the version 8 block at data_start: the display flags and the start message go
// to g.Publish; unless the flags carry bit 0x01 also the background, the start view and the
// wire and smoothing angles. False when the block or its section cannot be read.
bool ReadViewerStartSettings(std::span<const uint8_t> data, size_t data_start, bool& view_only);

}  // namespace vx

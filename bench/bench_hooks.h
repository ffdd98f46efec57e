// Message hooks of the benchmark programs: nothing is shown; the first message of a failed load
// becomes the one-line error text of the report. The faceter options are answered with Read,
// with chord_height typed into the chord height when it is not empty. Also what several
// benchmarks share: loading their one file, and gzip's size of the scene's binary STL.
#pragma once

#include "app/windowless_services.h"
#include "display/camera.h"
#include "elements/element_services.h"
#include "import/loader.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"
#include "publish/byte_sink.h"
#include "publish/writers.h"
#include "tools/annotation_editing.h"
#include "tools/tool_services.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The services the program binds at start (the display's, the element list's, the annotations'
// and the tools'), with the window's bound to do nothing. False, with the names on stderr, when
// a needed slot is still unbound: the benchmark then stops before its first measurement instead
// of failing an assertion in the middle of one.
inline bool BindBenchServices(const char* program) {
  vx::InitDisplayServices();
  vx::InitElementServices();
  vx::InitAnnotationServices();
  vx::InitToolServices();
  vx::BindWindowlessServices();
  const std::vector<std::string> unbound = vx::UnboundNeededServices();
  if (unbound.empty()) return true;
  std::string names;
  for (const std::string& n : unbound) names += (names.empty() ? "" : ", ") + n;
  std::fprintf(stderr, "%s: needed services without a binding: %s\n", program, names.c_str());
  return false;
}

class TBenchHooks : public vx::TUiHooks {
 public:
  std::string first_message;
  std::string chord_height;
  int FaceterOptionsDialog(vx::TFaceterOptionsView& view) override {
    if (!chord_height.empty()) view.ChordEdit = chord_height;
    return vx::mrOk;
  }
  int MessageDlg(const std::string& msg, vx::TMsgDlgType, uint32_t buttons, int) override {
    if (first_message.empty()) {
      // One line: line breaks become blanks, runs of blanks one.
      for (char c : msg) {
        const char d = (c == '\r' || c == '\n') ? ' ' : c;
        if (d == ' ' && !first_message.empty() && first_message.back() == ' ') continue;
        first_message += d;
      }
    }
    return vx::DefaultAnswer(buttons);
  }
};

// Loads `path` through the real loader with the messages caught; the file's number, or 0 after
// printing "FILE: error: MESSAGE" (the load's first message, else that it could not be loaded).
inline int LoadBenchFile(const char* path) {
  TBenchHooks hooks;
  vx::SetUiHooks(&hooks);
  const int file = vx::LoadSingleFile(path);
  vx::SetUiHooks(nullptr);
  if (file > 0) return file;
  std::printf(
      "%s: error: %s\n", path,
      hooks.first_message.empty() ? "the file could not be loaded" : hooks.first_message.c_str());
  return 0;
}

// The size gzip -6 gives loaded file `file` as a binary STL of the program's STL writer (with
// the facet normals): zlib's deflate stream at level 6 with gzip's 18 bytes of frame in place
// of zlib's 6. 0 when the STL cannot be written.
inline size_t StlGzipSize(int file) {
  vx::TWriteRequest request;
  request.Writer = vx::TWriterId::StlPlain;
  request.Source = vx::TWriteSource::File;
  request.FileIndex = file;
  request.Targets = {"scene.stl"};
  vx::TMemorySink sink;
  vx::TWriteReport report;
  if (!vx::RunWriter(vx::g.Scene, request, sink, report).Ok()) return 0;
  const std::vector<uint8_t>& data = sink.Bytes();
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 6) != Z_OK)
    return 0;
  return size - 6 + 18;
}

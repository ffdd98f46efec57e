#include "import/stl/stl_reader.h"

#include "import/common/batch_intake.h"
#include "import/common/inflate_source.h"
#include "import/common/intake.h"
#include "import/common/line_reader.h"
#include "import/common/read_run.h"
#include "model/constants.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/load_phases.h"
#include "model/materials.h"
#include "model/parallel.h"
#include "model/scratch.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace vx {

namespace {

struct TFileColour {
  bool FromPalette = false;
};

// Appends the colour of an uncoloured solid: the next palette entry, or the STL colour setting.
TFileColour AppendFileColour() {
  TFileColour fc;
  if (g.Settings.StlRandomColor) {
    const int i = std::clamp(g.Scene.RandomColorIndex, 1, 100) - 1;
    const TByteRGB& c = PaintColors[static_cast<size_t>(i)];
    AddMaterial(c.R / 255.0f, c.G / 255.0f, c.B / 255.0f);
    if (++g.Scene.RandomColorIndex > 100) g.Scene.RandomColorIndex = 1;
    fc.FromPalette = true;
  } else {
    AddMaterial(g.Settings.StlColorR, g.Settings.StlColorG, g.Settings.StlColorB);
  }
  return fc;
}

void GiveBackPaletteColours(int taken) {
  for (int i = 0; i < taken; ++i)
    if (--g.Scene.RandomColorIndex < 1) g.Scene.RandomColorIndex = 100;
}

// The file record values of the reader and its bit of LoadFlags.
void MarkSource(uint8_t source_kind, uint8_t direct_save, uint8_t flag) {
  TFileSet& file = g.Scene.Files[g.Load.LoadFileIndex];
  file.SourceKind = source_kind;
  file.SaveKind = source_kind;
  file.DirectSave = direct_save;
  g.Load.LoadFlags |= flag;
}

// A read that failed has said so: the dispatcher adds no "No Facets found" box after it.
void ReportReadFailure(int64_t line = 0) { ReportLoadError("Error while loading File!", line); }

// The file could not be opened.
TStatus OpenFailure() { return LoadError("Error while loading File!", TStatusCode::IoError); }

bool NameEndsWithS(const std::string& name) {
  if (name.size() < 2) return false;
  return std::tolower(static_cast<unsigned char>(name[name.size() - 2])) == '_' &&
         std::tolower(static_cast<unsigned char>(name.back())) == 's';
}

}  // namespace

// ---- Binary STL --------------------------------------------------------------------------------

namespace {

// The reason lines of the length message.
std::string CountTooLarge(int32_t count, int64_t room) {
  return "The header gives " + std::to_string(count) + " facets, the file holds " +
         std::to_string(room) + ".";
}

std::string NoFurtherBlock(int64_t bytes, int64_t records) {
  return "The " + std::to_string(bytes) + " bytes after facet " + std::to_string(records) +
         " are no further block of facets.";
}

}  // namespace

TStatus ReadBinarySTLFrom(TByteSource& src) {
  TPhaseScope phase(kPhaseIntake);
  MarkSource(3, 1, kLoadFlagStl);
  TReadRun run({.Status = "Loading binary STL File", .ColourTable = true});
  const int64_t size = src.Size();
  float threshold = 5.0f;
  int palette_taken = 0;
  bool short_read = false;

  // Records are read in large slices; a slice never runs past the data present. The pure part of
  // the intake runs over a whole slice in parallel; welding and appending then go in file order.
  constexpr size_t kSliceRecords = 131072;
  // Closed meshes have about half as many vertices as facets.
  const size_t records_in_file = size > 84 ? static_cast<size_t>((size - 84) / 50) : 0;
  // No larger than the file: a small file does not take megabytes (a size not known does).
  const size_t slice_records =
      size < 0 ? kSliceRecords : std::clamp<size_t>(records_in_file, 1, kSliceRecords);
  TScratchVector<uint8_t> slice_bytes(slice_records * 50);
  uint8_t* const slice = slice_bytes.data();
  TScratchVector<TPreparedTriangle> prepared(slice_records);
  TScratchVector<int32_t> colours(slice_records);
  TBatchIntake intake(g.Load.LoadFileIndex, records_in_file / 2 + 16);
  gPools.Facets.Reserve(records_in_file);
  gPools.Vertices.Reserve(records_in_file / 2);

  // Why the count disagrees with the size, for the message at the end (empty: it does not).
  std::string mismatch;
  bool first_block = true;
  int64_t records_read = 0;
  while (size > g.Load.BytesRead + 84 && !short_read) {
    uint8_t head[84];
    const size_t got = src.Read(head, 84);
    if (got < 84) {
      g.Load.BytesRead += got;
      break;
    }
    g.Load.BytesRead += 84;
    int32_t count;
    std::memcpy(&count, head + 80, 4);
    // A count is never trusted beyond the data: 0 (unknown) or a negative one reads the records
    // the size holds, and so does a larger one, which says the file is cut short. A further
    // block is one only when its count fits the bytes left (to 5 bytes, or with room for yet
    // another block); else its header is facet data of a wrong count, and the read ends.
    const int64_t after_head = size - g.Load.BytesRead;
    const int64_t room = after_head / 50;
    int64_t records = count <= 0 ? room : count;
    if (!first_block) {
      const int64_t rest = after_head - records * 50;
      if (records > room || (rest > 5 && rest <= 84)) {
        mismatch = NoFurtherBlock(after_head + 84, records_read);
        break;
      }
    } else if (records > room) {
      mismatch = CountTooLarge(count, room);
      records = room;
    }
    first_block = false;
    bool header_colour = false;
    uint8_t rgb[3] = {0, 0, 0};
    // The three colour bytes must lie inside the 80-byte header.
    for (int i = 0; i + 6 + 3 <= 80; ++i) {
      if (std::memcmp(head + i, "COLOR=", 6) == 0) {
        header_colour = true;
        std::memcpy(rgb, head + i + 6, 3);
        break;
      }
    }
    const bool coloured = header_colour && g.Settings.LoadColored;
    int file_colour = 0;
    if (!coloured) {
      if (AppendFileColour().FromPalette) ++palette_taken;
      file_colour = g.Scene.MaterialCount;
    }
    int header_index = 0;  // looked up once per solid
    while (records > 0) {
      const size_t want =
          static_cast<size_t>(std::min<int64_t>(records, static_cast<int64_t>(slice_records))) * 50;
      std::optional<TPhaseScope> reading(std::in_place, kPhaseRead);
      const size_t n = src.Read(slice, want);
      const size_t whole = n / 50;
      ParallelFor(whole, [&](size_t r) {
        TImportFacet facet;
        std::memcpy(static_cast<void*>(&facet), slice + r * 50, 50);
        PrepareTriangle(facet, prepared[r]);
      });
      reading.reset();
      // Progress, cancel, the window's turn and the colour numbers go record by record, as
      // they would with one facet at a time; the facets of the slice are then welded at once.
      for (size_t r = 0; r < whole; ++r) {
        StepByteProgress(g.Load.BytesRead, size, threshold);
        if (g.Load.LoadCancelled) {
          intake.Commit(std::span(prepared.data(), r), colours);
          GiveBackPaletteColours(palette_taken);
          return run.Outcome();
        }
        const uint8_t* rec = slice + r * 50;
        int colour = file_colour;
        if (coloured) {
          const uint16_t attr = static_cast<uint16_t>(rec[48] | (rec[49] << 8));
          if (attr & 0x8000) {
            if (!header_index)
              header_index = GetImportColorIndex(rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f);
            colour = g.Scene.MaterialCount + header_index;
          } else {
            colour = g.Scene.MaterialCount + GetImportColorIndex((attr & 31) / 31.0f,
                                                                 ((attr >> 5) & 31) / 31.0f,
                                                                 ((attr >> 10) & 31) / 31.0f);
          }
        }
        colours[r] = colour;
        PumpLoadMessages();
        g.Load.BytesRead += 50;
      }
      intake.Commit(std::span(prepared.data(), whole), colours);
      records -= static_cast<int64_t>(whole);
      records_read += static_cast<int64_t>(whole);
      if (n < want) {  // the data ended inside this solid
        if (n % 50) g.Load.BytesRead += n % 50 + 1;
        short_read = true;
        break;
      }
    }
  }
  MergeImportColors();
  if (mismatch.empty() && size >= 0 && std::llabs(g.Load.BytesRead - size) > 5)
    mismatch = std::to_string(size - g.Load.BytesRead) + " bytes follow facet " +
               std::to_string(records_read) + ".";
  if (!mismatch.empty())
    ReportReadError("File length does not match No. of Facets!\r\n" + mismatch);
  g.Load.LoadSucceeded = true;
  if (NameEndsWithS(g.Scene.Files[g.Load.LoadFileIndex].Name))
    MakeSingleShell(g.Load.LoadFileIndex);
  return run.Outcome();
}

TStatus ReadBinarySTL(const std::string& file_name) {
  TFileSource src;
  if (!src.Open(file_name)) {
    return OpenFailure();
  }
  return ReadBinarySTLFrom(src);
}

// ---- ASCII STL and SLP -------------------------------------------------------------------------

namespace {

// Reads the three corner lines of a facet into `facet`.
void ReadCorners(TLineReaderBinding& lines, TImportFacet& facet) {
  std::string kw;
  lines.ReadKeywordLine(kw, facet.Vertex1.X, facet.Vertex1.Y, facet.Vertex1.Z);
  lines.ReadKeywordLine(kw, facet.Vertex2.X, facet.Vertex2.Y, facet.Vertex2.Z);
  lines.ReadKeywordLine(kw, facet.Vertex3.X, facet.Vertex3.Y, facet.Vertex3.Z);
}

}  // namespace

TStatus ReadAsciiSTLFrom(TByteSource& src) {
  MarkSource(3, 1, kLoadFlagStl);
  TReadRun run({.Status = "Loading ASCII STL File", .Text = true});
  TLineReaderBinding lines(src);
  const int64_t size = src.Size();
  const int palette_taken = AppendFileColour().FromPalette ? 1 : 0;
  const int colour = g.Scene.MaterialCount;
  const TVector3 none{};
  for (;;) {
    if (!run.Continue(size)) {
      GiveBackPaletteColours(palette_taken);
      return run.Outcome();
    }
    std::string kw;
    float x = 0, y = 0, z = 0;
    lines.ReadKeywordLine(kw, x, y, z);
    if (kw == "facet normal") {
      std::string ignored;
      float a, b, c;
      lines.ReadKeywordLine(ignored, a, b, c);
      TImportFacet facet;
      ReadCorners(lines, facet);
      if (g.Mesh.OperationFailed) {
        ReportReadFailure(lines.LineNumber());
        GiveBackPaletteColours(palette_taken);
        return run.Outcome();
      }
      AddTriangle(kFacetFlat, facet, none, none, none, colour);
    }
    if (lines.LineReaderEOF()) break;
  }
  g.Load.LoadSucceeded = true;
  if (NameEndsWithS(g.Scene.Files[g.Load.LoadFileIndex].Name))
    MakeSingleShell(g.Load.LoadFileIndex);
  return run.Outcome();
}

TStatus ReadAsciiSTL(const std::string& file_name) {
  TFileSource src;
  if (!src.Open(file_name)) {
    return OpenFailure();
  }
  return ReadAsciiSTLFrom(src);
}

namespace {

// The facet loop shared by SLP and gzip SLP; false when the read was cancelled or failed.
bool ReadSLPLoop(TReadRun& run, TLineReaderBinding& lines, int64_t size) {
  int colour = 0;
  for (;;) {
    if (!run.Continue(size)) return false;
    std::string kw;
    float x = 0, y = 0, z = 0;
    lines.ReadKeywordLine(kw, x, y, z);
    if (kw == "facet") {
      TVector3 n[3];
      std::string ignored;
      for (TVector3& v : n) lines.ReadKeywordLine(kw, v.X, v.Y, v.Z);
      float a, b, c;
      lines.ReadKeywordLine(ignored, a, b, c);
      TImportFacet facet;
      lines.ReadKeywordLine(kw, facet.Vertex1.X, facet.Vertex1.Y, facet.Vertex1.Z);
      lines.ReadKeywordLine(kw, facet.Vertex2.X, facet.Vertex2.Y, facet.Vertex2.Z);
      lines.ReadKeywordLine(kw, facet.Vertex3.X, facet.Vertex3.Y, facet.Vertex3.Z);
      x = facet.Vertex3.X;
      y = facet.Vertex3.Y;
      z = facet.Vertex3.Z;
      if (g.Mesh.OperationFailed) {
        ReportReadFailure(lines.LineNumber());
        return false;
      }
      if (colour == 0) colour = GetImportColorIndex(0.7f, 0.825f, 0.825f) + g.Scene.MaterialCount;
      AddTriangle(kFacetCornerNormals, facet, n[0], n[1], n[2], colour);
    }
    if (kw == "color") colour = GetImportColorIndex(x, y, z) + g.Scene.MaterialCount;
    if (lines.LineReaderEOF()) break;
  }
  return true;
}

// A finished read keeps its colours; the run drops them otherwise.
void FinishColourRead(bool ok) {
  if (!ok) return;
  MergeImportColors();
  g.Load.LoadSucceeded = true;
}

}  // namespace

TStatus ReadSLPFrom(TByteSource& src) {
  MarkSource(2, 0, kLoadFlagSlp);
  TReadRun run({.Status = "Loading SLP File", .Text = true, .ColourTable = true});
  TLineReaderBinding lines(src);
  FinishColourRead(ReadSLPLoop(run, lines, src.Size()));
  return run.Outcome();
}

TStatus ReadSLP(const std::string& file_name) {
  TFileSource src;
  if (!src.Open(file_name)) {
    return OpenFailure();
  }
  return ReadSLPFrom(src);
}

// ---- gzip SLP ----------------------------------------------------------------------------------

namespace {

bool ReadByte(TByteSource& s, uint8_t& b) { return s.Read(&b, 1) == 1; }

bool Skip(TByteSource& s, size_t n) {
  uint8_t buf[256];
  while (n > 0) {
    const size_t k = std::min(n, sizeof buf);
    if (s.Read(buf, k) != k) return false;
    n -= k;
  }
  return true;
}

// Parses the gzip member header; false when it is bad or the user declined a non-SLP name.
bool ReadGzipHeader(TByteSource& s) {
  uint8_t id1, id2, method, flags;
  if (!ReadByte(s, id1) || !ReadByte(s, id2) || id1 != 0x1f || id2 != 0x8b) return false;
  if (!ReadByte(s, method) || method != 8 || !ReadByte(s, flags)) return false;
  if (!Skip(s, 6)) return false;
  if (flags & 4) {
    uint8_t lo, hi;
    if (!ReadByte(s, lo) || !ReadByte(s, hi) || !Skip(s, lo | (hi << 8))) return false;
  }
  if (flags & 8) {
    std::string tail;
    for (uint8_t b;;) {
      if (!ReadByte(s, b)) return false;
      if (b == 0) break;
      tail += static_cast<char>(b);
      if (tail.size() > 4) tail.erase(0, 1);
    }
    if (tail != ".slp") {
      if (AskDuringRead("Compressed File does not seem to be a SLP-File. Cancel loading?",
                        TMsgDlgType::Confirmation, mbYes | mbNo) == mrYes) {
        g.Load.LoadFailureReported = true;
        return false;
      }
    }
  }
  if (flags & 16) {
    for (uint8_t b;;) {
      if (!ReadByte(s, b)) return false;
      if (b == 0) break;
    }
  }
  if ((flags & 2) && !Skip(s, 2)) return false;
  return true;
}

}  // namespace

TStatus ReadSLPGzFrom(TByteSource& src, int64_t uncompressed_size) {
  MarkSource(2, 0, kLoadFlagSlp);
  TReadRun run({.Status = "Loading SLP File (gZip compressed)", .Text = true, .ColourTable = true});
  bool ok = true;
  if (ReadGzipHeader(src)) {
    TInflateSource inflater(src, TInflateSource::TFormat::RawDeflate);
    TLineReaderBinding lines(inflater);
    ok = ReadSLPLoop(run, lines, uncompressed_size);
    if (ok && inflater.Failed()) {
      // Broken compressed data: what was read stays, the user is told the file is damaged.
      ReportReadFailure();
      ok = false;
    }
  }
  FinishColourRead(ok);
  return run.Outcome();
}

TStatus ReadSLPGz(const std::string& file_name) {
  TFileSource src;
  if (!src.Open(file_name)) {
    return OpenFailure();
  }
  // The trailer's last four bytes give the uncompressed size (modulo 2^32) for the progress bar.
  int64_t uncompressed = -1;
  if (src.Size() >= 18 && src.Seek(src.Size() - 4)) {
    uint8_t t[4];
    if (src.Read(t, 4) == 4)
      uncompressed = t[0] | (t[1] << 8) | (t[2] << 16) | (int64_t(t[3]) << 24);
  }
  src.Seek(0);
  return ReadSLPGzFrom(src, uncompressed);
}

}  // namespace vx

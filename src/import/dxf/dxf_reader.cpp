#include "import/dxf/dxf_reader.h"

#include "import/dxf/dxf_insert.h"

#include "import/common/intake.h"
#include "import/common/line_reader.h"
#include "import/common/polygon_split.h"
#include "import/common/text_input.h"
#include "model/constants.h"
#include "model/globals.h"
#include "model/materials.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace vx {

namespace {

struct TDxfFace {
  TVector3 Corner[4];
  int32_t Colour = 256;
};

struct TDxfInsert : TDxfPlacement {
  std::string Block;
  int32_t Colour = 256;
};

struct TDxfBlock {
  double Base[3] = {0, 0, 0};
  std::vector<TDxfFace> Faces;
  std::vector<TDxfInsert> Inserts;
};

class TDxfReader {
 public:
  TDxfReader(TLineReaderBinding& lines, int64_t size) : lines_(lines), size_(size) {
    for (int& c : colour_cache_) c = 0;
  }

  void Run() {
    while (!lines_.LineReaderEOF() && !failed_) {
      Progress();
      if (g.Load.LoadCancelled) return;
      if (code_ == "0" && (value_ == "BLOCK" || value_ == "INSERT")) {
        if (value_ == "BLOCK")
          ReadBlockHeader();
        else
          ReadInsert();
        continue;
      }
      if (code_ == "0" && value_ == "ENDBLK") block_ = nullptr;
      if (!(code_ == "0" && (value_ == "3DFACE" || value_ == "POLYLINE"))) {
        Shift();
        if (value_ != "3DFACE") Shift();
      }
      if (code_ == "0" && value_ == "3DFACE") ReadFace();
      if (failed_) return;
      if (code_ == "0" && value_ == "POLYLINE") ReadPolyline();
    }
    if (failed_ || g.Load.LoadCancelled) return;
    // References to blocks defined after them.
    for (const TDxfInsert& ins : deferred_) Place(ins, TAffine(), 256, 0);
    if (budget_exceeded_)
      ReportReadWarning(
          "The File places more faces through block references than can be "
          "loaded; some faces were left out.");
  }

  bool Failed() const { return failed_; }

 private:
  void ReadLine(std::string& s) {
    lines_.ReadTextLine(true, s);
    s = UpperCase(s);
    ++line_number_;
  }
  void Shift() {
    code_ = value_;
    ReadLine(value_);
  }
  void ReadPair() {
    ReadLine(code_);
    ReadLine(value_);
  }
  void Progress() { StepByteProgress(g.Load.BytesRead, size_, g.Load.ProgressThreshold); }

  bool NumberError() {
    if (!failed_) {
      char where[48];
      std::snprintf(where, sizeof where, " (line %d)", line_number_);
      ReportLoadError(NumberErrorText(value_, "group " + code_ + where), line_number_);
    }
    failed_ = true;
    return false;
  }
  bool ToFloat(float& out) { return ParseFloat(value_, out) || NumberError(); }
  bool ToDouble(double& out) {
    float f = 0;
    if (!ToFloat(f)) return false;
    out = f;
    return true;
  }
  bool ToInt(int32_t& out) { return ParseInt32(value_, out) || NumberError(); }
  // Integer groups written as "1.0" by some programs are accepted when whole.
  bool ToIntLenient(int32_t& out) {
    if (ParseInt32(value_, out)) return true;
    float f = 0;
    if (ParseFloat(value_, f) && f == std::floor(f) && std::fabs(f) < 2e9f) {
      out = static_cast<int32_t>(f);
      return true;
    }
    return NumberError();
  }

  static int32_t NormaliseColour(int32_t c) {
    if (c < 0) c = c == INT32_MIN ? 256 : -c;
    return c > 256 ? 256 : c;
  }

  int MaterialOf(int32_t colour) {
    colour = NormaliseColour(colour);
    int& cached = colour_cache_[colour];
    if (cached == 0) {
      if (colour == 256) {
        cached = AddMaterial(0.7f, 0.825f, 0.825f, 1.0f);
      } else {
        const TByteRGB& c = AciColors[colour];
        cached = AddMaterial(c.R / 255.0f, c.G / 255.0f, c.B / 255.0f, 1.0f);
      }
    }
    return cached;
  }

  void EmitFace(const TDxfFace& face, const TAffine* place, int32_t colour) {
    TVector3 corners[4];
    for (int k = 0; k < 4; ++k) corners[k] = place ? place->Apply(face.Corner[k]) : face.Corner[k];
    const TVector3 up{0, 0, 1};
    const TVector3 normals[4] = {up, up, up, up};
    int added = 0;
    AddFacePolygon(kFacetFlat, corners, normals, MaterialOf(colour), added);
  }

  void Face(const TDxfFace& face) {
    if (block_)
      block_->Faces.push_back(face);
    else
      EmitFace(face, nullptr, face.Colour);
  }

  // Places a block reference; `outer` maps the inserting space to the world, `by_block` is the
  // colour that colour 0 takes.
  void Place(const TDxfInsert& ins, const TAffine& outer, int32_t by_block, int depth) {
    if (depth >= kMaxDxfInsertDepth || g.Load.LoadCancelled) return;
    auto it = blocks_.find(ins.Block);
    if (it == blocks_.end()) return;
    const TDxfBlock& block = it->second;
    int32_t colour = NormaliseColour(ins.Colour);
    if (colour == 0) colour = by_block;
    const int columns = std::max(1, ins.Columns), rows = std::max(1, ins.Rows);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const TAffine place = outer.After(InsertTransform(ins, block.Base, c, r));
        for (const TDxfFace& face : block.Faces) {
          if (placed_faces_ >= kMaxInsertedDxfFaces) {
            budget_exceeded_ = true;
            return;
          }
          ++placed_faces_;
          const int32_t fc = NormaliseColour(face.Colour);
          EmitFace(face, &place, fc == 0 ? colour : fc);
          if (g.Load.LoadCancelled) return;
        }
        for (const TDxfInsert& inner : block.Inserts) {
          Place(inner, place, colour, depth + 1);
          if (budget_exceeded_ || g.Load.LoadCancelled) return;
        }
      }
    }
  }

  void ReadBlockHeader() {
    TDxfBlock header;
    std::string name;
    do {
      ReadPair();
      if (code_ == "2")
        name = value_;
      else if (code_ == "10" && !ToDouble(header.Base[0]))
        return;
      else if (code_ == "20" && !ToDouble(header.Base[1]))
        return;
      else if (code_ == "30" && !ToDouble(header.Base[2]))
        return;
    } while (code_ != "0" && !lines_.LineReaderEOF());
    TDxfBlock& block = blocks_[name];
    block = std::move(header);
    block_ = &block;
  }

  void ReadInsert() {
    TDxfInsert ins;
    do {
      ReadPair();
      const std::string& c = code_;
      bool ok = true;
      if (c == "2")
        ins.Block = value_;
      else if (c == "10")
        ok = ToDouble(ins.Point[0]);
      else if (c == "20")
        ok = ToDouble(ins.Point[1]);
      else if (c == "30")
        ok = ToDouble(ins.Point[2]);
      else if (c == "41")
        ok = ToDouble(ins.Scale[0]);
      else if (c == "42")
        ok = ToDouble(ins.Scale[1]);
      else if (c == "43")
        ok = ToDouble(ins.Scale[2]);
      else if (c == "50")
        ok = ToDouble(ins.Angle);
      else if (c == "210")
        ok = ToDouble(ins.Extrusion[0]);
      else if (c == "220")
        ok = ToDouble(ins.Extrusion[1]);
      else if (c == "230")
        ok = ToDouble(ins.Extrusion[2]);
      else if (c == "62")
        ok = ToIntLenient(ins.Colour);
      else if (c == "70")
        ok = ToIntLenient(ins.Columns);
      else if (c == "71")
        ok = ToIntLenient(ins.Rows);
      else if (c == "44")
        ok = ToDouble(ins.ColumnSpacing);
      else if (c == "45")
        ok = ToDouble(ins.RowSpacing);
      if (!ok) return;
    } while (code_ != "0" && !lines_.LineReaderEOF());
    if (block_) {
      block_->Inserts.push_back(ins);
    } else if (blocks_.count(ins.Block)) {
      Place(ins, TAffine(), 256, 0);
    } else {
      deferred_.push_back(ins);
    }
  }

  void ReadFace() {
    TDxfFace face;
    bool set[12] = {};
    do {
      ReadPair();
      if (code_ == "62") {
        if (!ToInt(face.Colour)) return;
        continue;
      }
      if (code_.size() != 2) continue;
      const int axis = code_[0] - '1', corner = code_[1] - '0';
      if (axis < 0 || axis > 2 || corner < 0 || corner > 3) continue;
      float* target = axis == 0   ? &face.Corner[corner].X
                      : axis == 1 ? &face.Corner[corner].Y
                                  : &face.Corner[corner].Z;
      if (!ToFloat(*target)) return;
      set[corner * 3 + axis] = true;
    } while (code_ != "0" && !lines_.LineReaderEOF());
    if (face.Colour > 256) face.Colour = 256;
    for (bool b : set)
      if (!b) return;
    Face(face);
  }

  void ReadPolyline() {
    int32_t colour = 256;
    bool polyface = false;
    do {
      ReadPair();
      if (code_ == "62") {
        if (!ToInt(colour)) return;
      } else if (code_ == "70") {
        int32_t flags = 0;
        if (ParseInt32(value_, flags) && (flags & 64)) {
          corners_.clear();
          polyface = true;
          break;
        }
      }
    } while (code_ != "0" && !lines_.LineReaderEOF());
    if (!polyface) return;
    while (!(code_ == "0" && value_ == "SEQEND") && !lines_.LineReaderEOF() && !failed_) {
      Progress();
      if (g.Load.LoadCancelled) return;
      if (code_ == "0" && value_ == "VERTEX")
        ReadVertex(colour);
      else
        ReadPair();
    }
  }

  void ReadVertex(int32_t colour) {
    TVector3 position;
    bool pos_set[3] = {false, false, false};
    bool ref_set[4] = {false, false, false, false};
    TDxfFace face;
    bool is_position = false, is_face = false;
    do {
      ReadPair();
      const std::string& c = code_;
      if (c == "10" || c == "20" || c == "30") {
        const int axis = c[0] - '1';
        float* target = axis == 0 ? &position.X : axis == 1 ? &position.Y : &position.Z;
        if (!ToFloat(*target)) return;
        pos_set[axis] = true;
      } else if (c == "70") {
        int32_t flags = 0;
        if (!ToInt(flags)) return;
        is_position = (flags & 64) && (flags & 128);
        is_face = (flags & 128) && !(flags & 64);
      } else if (c == "71" || c == "72" || c == "73" || c == "74") {
        int32_t n = 0;
        if (!ToInt(n)) return;
        const int64_t ref = std::llabs(static_cast<int64_t>(n));
        const int k = c[1] - '1';
        if (ref >= 1 && ref <= static_cast<int64_t>(corners_.size())) {
          face.Corner[k] = corners_[ref - 1];
          ref_set[k] = true;
        }
      }
    } while (code_ != "0" && !lines_.LineReaderEOF());
    if (is_position && pos_set[0] && pos_set[1] && pos_set[2]) corners_.push_back(position);
    if (is_face && ref_set[0] && ref_set[1] && ref_set[2]) {
      if (!ref_set[3]) face.Corner[3] = face.Corner[2];
      face.Colour = colour > 256 ? 256 : colour;
      Face(face);
    }
  }

  TLineReaderBinding& lines_;
  int64_t size_;
  std::string code_, value_;
  int line_number_ = 0;
  bool failed_ = false;
  int colour_cache_[257];
  std::vector<TVector3> corners_;
  std::map<std::string, TDxfBlock> blocks_;
  TDxfBlock* block_ = nullptr;
  std::vector<TDxfInsert> deferred_;
  int64_t placed_faces_ = 0;
  bool budget_exceeded_ = false;
};

}  // namespace

TStatus ImportDXF3DFrom(TByteSource& source) {
  TTextRead read(source, "Loading DXF File");
  if (read.Refused()) return read.Run().Outcome();
  TDxfReader reader(read.Lines(), read.Size());
  reader.Run();
  if (!reader.Failed() && !g.Load.LoadCancelled) g.Load.LoadSucceeded = true;
  return read.Run().Outcome();
}

TStatus ImportDXF3D(const std::string& file_name) {
  TFileSource src;
  if (!src.Open(file_name)) {
    return LoadError("Error while loading File!", TStatusCode::IoError);
  }
  return ImportDXF3DFrom(src);
}

}  // namespace vx

// 3D-Studio chunk files (.3ds, .prj, .mli): the chunk tree, its name lists and the material,
// mesh and key-frame motion records built from it on demand.
//
// The whole file is held in memory and read through a cursor bounded by the chunk at hand: every
// header, string and count is checked against the bytes of its chunk (and every chunk against its
// parent and the file) before it is used, so a damaged or hostile file raises E3DSError and never
// reads outside the buffer. Only the chunk headers are read while the tree is built; a chunk's
// data is decoded the first time it is asked for and kept with the node.
#pragma once

#include "model/vector_types.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx {

// The error of the 3DS reader; its text is one of the messages below.
class E3DSError : public std::runtime_error {
 public:
  explicit E3DSError(const std::string& message) : std::runtime_error(message) {}
};

extern const char* const k3DSNoMemory;
extern const char* const k3DSInvalidArgument;
extern const char* const k3DSInvalidChunk;
extern const char* const k3DSNoDatabase;
extern const char* const k3DSWrongDatabase;
extern const char* const k3DSWrongObject;
// "Invalid index %d." with the index.
std::string InvalidIndexMessage(int index);

struct TKeyHeader3DS {
  int32_t Time = 0;
  uint16_t Flags = 0;
  float Tension = 0, Continuity = 0, Bias = 0, EaseTo = 0, EaseFrom = 0;
};

// Decoded data of one chunk; which fields are filled depends on the tag.
struct TChunkContent {
  uint32_t Value = 0;            // 0x0002, 0x3D3E, 0x0100, 0xB030 and the other single integers
  int16_t Int16 = 0;             // 0x0030
  float Single = 0;              // 0x0031, 0xB015
  uint8_t Rgb[3] = {0, 0, 0};    // 0x0011, 0x0012
  std::string Text;              // strings; 0xB010 name; 0x4130 material name; 0x80F0 parent name
  std::vector<TVector3> Points;  // 0x4110, 0x0010/0x0013 (one), 0xB013 (one), 0xB014 (two)
  std::vector<uint16_t> Words;   // 0x4111, 0x4130 face numbers, 0xB010 flags and parent
  std::vector<std::array<uint32_t, 4>> Faces;  // 0x4120
  std::vector<uint32_t> Longs;                 // 0x4150
  std::vector<float> Floats;                   // 0x4140, 0x4160
  std::vector<std::string> Texts;              // 0x4190
  uint16_t TrackFlags = 0;                     // key tracks 0xB020..0xB029
  std::vector<TKeyHeader3DS> Keys;
  std::vector<float> KeyValues;       // per key: 3 (position, scale), 4 (rotation) or 0 values
  std::vector<std::string> KeyNames;  // 0xB026
  std::vector<uint8_t> Raw;           // every other tag
};

struct TChunkNode {
  uint16_t ChunkId = 0;
  uint32_t ChunkSize = 0;
  uint32_t Offset = 0;
  std::unique_ptr<TChunkContent> Content;
  TChunkNode* Next = nullptr;
  TChunkNode* FirstChild = nullptr;
};

struct TNameEntry {
  std::string Name;
  TChunkNode* Chunk = nullptr;
};

struct TChunkDatabase {
  TChunkNode* TopChunk = nullptr;
  bool ObjectsStale = true, MaterialsStale = true, NodesStale = true;
  std::vector<TNameEntry> ObjectNames, MaterialNames, NodeNames;
};

struct TObjMat3DS {
  std::string Name;
  std::vector<uint16_t> FaceIndices;
};

struct TMaterial3DS {
  std::string Name;
  TVector3 Ambient, Diffuse, Specular;
  float Gloss = 0, GlossStrength = 0, ReflectBlur = 0, Transparency = 0, TranspFalloff = 0,
        SelfLitPercent = 0;
  float WireWidth = 1.0f;
  int16_t ShadeMode = 3;
  bool BlurOn = false, FalloffOn = false, DoubleSided = false, SelfLit = false, AddBlend = false,
       WireInUnits = false, FaceMapped = false, SoftPhong = false;
};

struct TMesh3DS {
  std::string Name;
  bool Hidden = false, LofterVisible = false, Matte = false, CastsNoShadow = false,
       FastDisplay = false, ReceivesNoShadow = false, Frozen = false;
  std::vector<TVector3> Points;
  std::array<float, 12> LocalMatrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  std::vector<std::array<uint32_t, 4>> Faces;
  std::vector<uint32_t> SmoothGroups;
  std::vector<TObjMat3DS> MaterialGroups;
  uint8_t ColourIndex = 0;
};

struct TKFTrack3DS {
  uint16_t Flags = 0;
  std::vector<TKeyHeader3DS> Keys;
  std::vector<float> Values;  // 3 or 4 per key
};

struct TKFMesh3DS {
  std::string Name;
  std::string Parent;
  uint16_t NodeFlags = 0, NodeFlags2 = 0;
  TVector3 Pivot;
  std::string InstanceName;
  TVector3 BoxLow, BoxHigh;
  TKFTrack3DS Pos, Rot, Scale;
  float MorphSmoothing = 0;
};

// One opened file with its lists of records. Every operation may raise E3DSError.
class TFile3DS {
 public:
  // Builds the tree over `bytes`, which the caller keeps alive while the object is used.
  void LoadFromMemory(std::span<const uint8_t> bytes);
  void ClearAll();

  // 0, 1, 2 = release 1, 2, 3; 3 = not known.
  int FileRelease();
  int MeshRelease();

  int CountMaterials();
  const TMaterial3DS& MaterialAt(int i);
  int CountMeshes();
  const TMesh3DS& MeshAt(int i);
  int CountMotions();
  const TKFMesh3DS& MotionAt(int i);

  TChunkDatabase Database;

  // Tree helpers.
  static TChunkNode* SearchChunk(TChunkNode* node, uint16_t tag);
  static TChunkNode* SearchSiblings(TChunkNode* node, uint16_t tag);
  // The decoded data of the node (decoded on the first call).
  TChunkContent& DecodeChunkContent(TChunkNode* node);
  void DropChunkContent(TChunkNode* node) { node->Content.reset(); }

 private:
  TChunkNode* NewNode();
  void AppendChildChunk(TChunkNode* parent, TChunkNode* child);
  void OpenDatabase();
  void WalkNode(TChunkNode* node, int depth);
  void WalkExtended(TChunkNode* node, int depth);
  size_t SkipChunkLead(const TChunkNode* node) const;
  void CompleteNodeNames();
  void RefreshMaterialNames();
  void RefreshObjectNames();
  void RefreshNodeNames();
  void CheckRoot(bool meshes) const;
  TMaterial3DS DecodeMaterial(int i);
  TMesh3DS DecodeMesh(int i);
  TKFMesh3DS DecodeMotion(TChunkNode* node);
  std::vector<TNameEntry> MeshObjects();

  std::span<const uint8_t> bytes_;
  std::deque<TChunkNode> nodes_;
  std::vector<std::unique_ptr<TMaterial3DS>> materials_;
  std::vector<std::unique_ptr<TMesh3DS>> meshes_;
  std::vector<std::unique_ptr<TKFMesh3DS>> motions_;
  bool materials_sized_ = false, meshes_sized_ = false, motions_sized_ = false;
  std::vector<TChunkNode*> mesh_chunks_, motion_chunks_;
};

}  // namespace vx

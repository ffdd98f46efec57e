// Chunk ids of 3D-Studio files (.3ds scenes, .prj projects, .mli material libraries), named
// after what each chunk holds. Only the ids the reader walks, skips or decodes are listed.
#pragma once

#include <cstdint>

namespace vx {

enum : uint16_t {
  // Values shared by many chunks.
  kChunkVersion = 0x0002,           // the file's release number (uint32)
  kChunkColourFloat = 0x0010,       // a colour of three Singles
  kChunkColour24 = 0x0011,          // a colour of three bytes
  kChunkGammaColour24 = 0x0012,     // a gamma-corrected colour of three bytes
  kChunkGammaColourFloat = 0x0013,  // a gamma-corrected colour of three Singles
  kChunkPercentInt = 0x0030,        // a percentage as int16
  kChunkPercentFloat = 0x0031,      // a percentage as a Single
  // Scene settings of the editor data.
  kChunkMasterScale = 0x0100,
  kChunkBackgroundBitmap = 0x1100,
  kChunkSolidBackground = 0x1200,
  kChunkGradientBackground = 0x1300,
  kChunkLowShadowBias = 0x1400,
  kChunkHighShadowBias = 0x1410,
  kChunkShadowMapSize = 0x1420,
  kChunkShadowSamples = 0x1430,
  kChunkPlaneConstants = 0x1500,
  kChunkAmbientLight = 0x2100,
  kChunkFog = 0x2200,
  kChunkDistanceCue = 0x2300,
  kChunkLayerFog = 0x2302,
  kChunkShaperFile = 0x2D2D,
  kChunkLofterFile = 0x2D3D,
  kChunkDefaultView = 0x3000,
  kChunkViewTop = 0x3010,
  kChunkViewBottom = 0x3020,
  kChunkViewLeft = 0x3030,
  kChunkViewRight = 0x3040,
  kChunkViewFront = 0x3050,
  kChunkViewBack = 0x3060,
  kChunkViewUser = 0x3070,
  kChunkViewCamera = 0x3080,
  // Roots and the editor data.
  kChunkEditor = 0x3D3D,
  kChunkMeshVersion = 0x3D3E,
  kChunkMaterialLibrary = 0x3DAA,
  kChunkMaterialFile = 0x3DFF,
  // Named objects and their triangle meshes.
  kChunkNamedObject = 0x4000,
  kChunkObjectHidden = 0x4010,
  kChunkObjectLofterVisible = 0x4011,
  kChunkObjectCastsNoShadow = 0x4012,
  kChunkObjectMatte = 0x4013,
  kChunkObjectFastDisplay = 0x4014,
  kChunkObjectFrozen = 0x4016,
  kChunkObjectReceivesNoShadow = 0x4017,
  kChunkTriangleMesh = 0x4100,
  kChunkPointArray = 0x4110,
  kChunkPointFlags = 0x4111,
  kChunkFaceArray = 0x4120,
  kChunkMaterialGroup = 0x4130,
  kChunkTextureVertices = 0x4140,
  kChunkSmoothGroups = 0x4150,
  kChunkMeshMatrix = 0x4160,
  kChunkMeshColour = 0x4165,
  kChunkProcedureName = 0x4181,
  kChunkBoxMap = 0x4190,
  // Lights, cameras and the viewport layout.
  kChunkDirectLight = 0x4600,
  kChunkSpotlight = 0x4610,
  kChunkLocalShadow = 0x4641,
  kChunkCamera = 0x4700,
  kChunkMain = 0x4D4D,
  kChunkViewportLayout = 0x7001,
  // Extended data (application sections) and the parent-name chunk added while reading.
  kChunkExtendedSection = 0x8000,
  kChunkExtendedEntry = 0x8001,
  kChunkExtendedFirst = 0x8002,
  kChunkExtendedGroup = 0x8009,
  kChunkExtendedLast = 0x800F,
  kChunkParentName = 0x80F0,
  kChunkPrivateLast = 0x80FF,  // the last id a material entry passes over as private data
  // Material entries.
  kChunkMaterialName = 0xA000,
  kChunkMaterialAmbient = 0xA010,
  kChunkMaterialDiffuse = 0xA020,
  kChunkMaterialSpecular = 0xA030,
  kChunkMaterialShininess = 0xA040,
  kChunkMaterialShininessStrength = 0xA041,
  kChunkMaterialShininess3 = 0xA042,
  kChunkMaterialTransparency = 0xA050,
  kChunkMaterialTransparencyFalloff = 0xA052,
  kChunkMaterialReflectBlur = 0xA053,
  kChunkMaterialSelfLit = 0xA080,
  kChunkMaterialTwoSided = 0xA081,
  kChunkMaterialDecal = 0xA082,
  kChunkMaterialAdditive = 0xA083,
  kChunkMaterialSelfLitPercent = 0xA084,
  kChunkMaterialWire = 0xA085,
  kChunkMaterialWireSize = 0xA087,
  kChunkMaterialFaceMapped = 0xA088,
  kChunkMaterialTransparencyFallIn = 0xA08A,
  kChunkMaterialSoftPhong = 0xA08C,
  kChunkMaterialWireInUnits = 0xA08E,
  kChunkMaterialShading = 0xA100,
  kChunkTextureMap = 0xA200,
  kChunkSpecularMap = 0xA204,
  kChunkOpacityMap = 0xA210,
  kChunkReflectionMap = 0xA220,
  kChunkBumpMap = 0xA230,
  kChunkMaterialUseFalloff = 0xA240,
  kChunkMaterialUseBlur = 0xA250,
  kChunkBumpPercent = 0xA252,
  kChunkMapFileName = 0xA300,
  kChunkAutoReflection = 0xA310,
  kChunkProceduralFirst = 0xA320,
  kChunkProceduralLast = 0xA338,
  kChunkTexture2Map = 0xA33A,
  kChunkShininessMap = 0xA33C,
  kChunkSelfLitMap = 0xA33D,
  kChunkTextureMask = 0xA33E,
  kChunkTexture2Mask = 0xA340,
  kChunkOpacityMask = 0xA342,
  kChunkBumpMask = 0xA344,
  kChunkShininessMask = 0xA346,
  kChunkSpecularMask = 0xA348,
  kChunkSelfLitMask = 0xA34A,
  kChunkReflectionMask = 0xA34C,
  kChunkMaterialEntry = 0xAFFF,
  // The key framer: nodes, their headers and tracks.
  kChunkKeyframer = 0xB000,
  kChunkAmbientNode = 0xB001,
  kChunkObjectNode = 0xB002,
  kChunkCameraNode = 0xB003,
  kChunkTargetNode = 0xB004,
  kChunkLightNode = 0xB005,
  kChunkLightTargetNode = 0xB006,
  kChunkSpotlightNode = 0xB007,
  kChunkKeyframeSegment = 0xB008,
  kChunkKeyframeCurrentTime = 0xB009,
  kChunkKeyframeHeader = 0xB00A,
  kChunkNodeHeader = 0xB010,
  kChunkInstanceName = 0xB011,
  kChunkPivot = 0xB013,
  kChunkBoundingBox = 0xB014,
  kChunkMorphSmooth = 0xB015,
  kChunkPositionTrack = 0xB020,
  kChunkRotationTrack = 0xB021,
  kChunkScaleTrack = 0xB022,
  kChunkFovTrack = 0xB023,
  kChunkRollTrack = 0xB024,
  kChunkColourTrack = 0xB025,
  kChunkMorphTrack = 0xB026,
  kChunkHotspotTrack = 0xB027,
  kChunkFalloffTrack = 0xB028,
  kChunkHideTrack = 0xB029,
  kChunkNodeId = 0xB030,
  // Project files and the remaining ids with a known data lead.
  kChunkProject = 0xC23D,
  kChunkUnknownD000 = 0xD000,  // not decoded; its data lead is 4 bytes
};

// The node number of a key-frame node without a number, and the parent number of one without
// a parent.
constexpr uint16_t kNoNodeNumber = 0xFFFF;

}  // namespace vx

// The 3D and 2D view: the camera and the stored views, the render state of the next frame, the
// viewport, the section plane, the context's capabilities and glyph lists, the background and
// the frame-rate bookkeeping.
#pragma once

#include "model/display_records.h"
#include "model/drawing2d.h"
#include "model/vector_types.h"
#include "model/view_records.h"

#include <cstdint>
#include <vector>

namespace vx {

struct TDisplayState {
  TCamera ViewState;                // the one camera
  TRenderState CurrentRenderState;  // what the next frame is drawn from
  // The working copy of a view transition, copied into CurrentRenderState before each frame.
  TRenderState TransitionRenderState;
  // A view transition runs (its frames let the window work, so another view command may come
  // in meanwhile: it is refused).
  bool TransitionRunning = false;
  TSavedView PreviousView, SavedView;
  TSavedView StandardViewStore[2];  // 0: the 3D camera kept in 2D, 1: the 2D camera kept in 3D
  // The main view in logical pixels, as the mouse, the trackball, picking, unprojection and
  // fitting count them; GL draws into Viewport x DevicePixelRatio device pixels.
  TViewport Viewport;
  double DevicePixelRatio = 1.0;
  double AspectRatio = 1.0;  // viewport width / height
  TGLDrawState DrawFlags;
  bool FullScreenActive = false;                  // the full-screen window shows the scene
  int32_t InfoFileIndex = 0, InfoShellIndex = 0;  // chosen in the information tool; 0 = all
  // Picture export at a fixed scale (ExportScale 0: none), in the export's units: the area of
  // the page (millimetres) the frame stands for, and the unit of the scale (1 mm, 25.4 inch).
  float ExportScale = 0, ExportWidth = 0, ExportUnitFactor = 1;
  float ExportHeight = 0;
  // The print's choices kept from one print to the next: how the views fill the page (0 the
  // whole drawing, 1 as zoomed on screen, 2 at a fixed scale) and the entry of the scale list.
  int32_t ExportZoomMode = 0, ExportScaleIndex = 4;
  TVector3 ExplodeOffset;
  // Section plane: normal and distance D, side mode and kept side (+1 / -1).
  float SectionPlane[4] = {0, 0, 1, 0};
  TSectionSideMode SectionSideMode = TSectionSideMode::Side1;
  float SectionSide = 1;

  float LightPositionCurrent[4] = {4, 4, 26, 0};  // the light in use (x, y, z, w)
  // The current background, taken from the Back_ settings on a new scene and the first start.
  float BackgroundRed = 0, BackgroundGreen = 0, BackgroundBlue = 0, BackgroundTop = 0;
  bool BackgroundBlend = false;

  // Context state of the main view.
  bool GLReady = false;
  bool AccumBufferAvailable = false;
  bool HardwareAccelerationUsed = false;
  int32_t MaxViewportWidth = 0, MaxViewportHeight = 0;  // of the context; 0 before one exists
  float MaterialSpecular[4] = {0.5f, 0.5f, 0.5f, 1.0f};
  bool DrawStripsActive = true;
  // Facets and edges go out through client vertex arrays (off: immediate mode, for comparison).
  bool VertexArraysOn = true;
  // Corner numbers of the last tessellated face, three per triangle.
  std::vector<int32_t> TessIndices;
  // First of the 256 glyph display lists of the current context (0: none) and the advances of
  // their glyphs by character code (the text boxes of the 2D drawing read CellIncX). The saved
  // pair is what the latest BuildFontLists replaced, put back by DeleteFontLists.
  uint32_t FontListBase = 0;
  TGlyphMetrics GlyphMetrics[256] = {};
  uint32_t SavedFontListBase = 0;
  TGlyphMetrics SavedGlyphMetrics[256] = {};

  // Shell drawing and frame paint.
  float PaintTransparency = 0.55f;  // alpha of transparent shells: Transparency / 100
  float HighlightColour[4] = {1, 0, 0, 1};
  float ExplodeShellsColour[4] = {1, 0, 0, 1};
  float FramesPerSecond = 100.0f;  // smoothed frame rate of the main view
  float SmoothedFrameTime = 0;     // twice the smoothed frame time, seconds
  bool FastMoveActive = false;     // automatic fast move in force
  bool ViewInMotion = false;       // the next frame uses the simplified display; consumed
  bool SkipPictureNotesOnce = false;
  // Textures of background pictures freed while no frame was drawn: their names are deleted in
  // the main view's context at its next frame.
  std::vector<uint32_t> PendingTextureNames;
  float PixelAspect = 1.0f;
  // Label fonts of off-screen frames: base size x the frame's height x this (1 / the height at
  // which labels keep their base size).
  float LabelFontScale = 1.0f / 400;
  TMatrix4 DragRotation;  // running rotation drag, about DragRotationCentre
  TVector3 DragRotationCentre;

  // Off-screen frames (pictures, previews, thumbnails). While OffscreenDrawing is set, an
  // off-screen frame draws only the files 1..g.Load.FileCountBeforeLoad.
  bool OffscreenDrawing = false;
  float OffscreenScale = 1.0f;            // line widths and label sizes of the frame
  float LabelSizeFactor = 1.0f / 800.0f;  // 1 / the reference size of label texts
  int32_t MaxOffscreenSize = 0;           // largest picture side; 0 until a frame was drawn
};

}  // namespace vx

// Background pictures (annotation kind 65) and background texts (66), placed by the user at a
// point of the window: drawn at the start of every pass of the frame, behind the model, pictures
// as textured quads from their tiled textures (display/picture_textures.h), texts as label
// bitmaps (display/screen_labels.h). Off-screen frames get them scaled to their size. A picture
// whose bytes cannot be decoded is reported once and keeps an empty texture record, so it is
// neither decoded again on every frame nor drawn (it can still be selected and deleted).
// GL context needed.
#pragma once

#include "display/picture_textures.h"

namespace vx {

// main_view: the frame goes to the main view, whose context keeps the pictures' textures;
// other frames make and free temporary ones.
void DrawPictureNotes(bool main_view);
// One picture with its top-left corner at window point (x, y) (GL window coordinates, y up),
// at `scale`; selected pictures get a yellow frame while the annotation tool is open.
void DrawPictureTiles(int x, int y, const TTextureTiles& tiles, float scale, bool selected);

// The window rectangle of tile (i, j) as DrawPictureTiles draws it, and its texture
// coordinates (s0, t0, s1, t1: the used part of the texture without the border; the quad's top
// takes 1 - t0, its bottom 1 - t1). Pure, for the tests.
struct TTileQuad {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  float S0 = 0, T0 = 0, S1 = 0, T1 = 0;
};
TTileQuad PictureTileQuad(int x, int y, const TTextureTiles& tiles, float scale, int i, int j,
                          float pixel_aspect);

}  // namespace vx

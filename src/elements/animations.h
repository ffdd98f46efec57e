// Animations: named sequences of key frames over the custom views (g.Scene.Animations). A key
// frame names a stored 3D view and the seconds the move to it takes (the first key frame's time
// is never played). This file holds what the animation dialog does to them, how they play frame
// by frame for the dialog's preview and film (25 frames a second, one frame per step of every
// move, none skipped), and the facts the dialog shows (times, totals, frame counts).
//
// Animations may come from scene files, so nothing here trusts a key frame: one that names no
// stored 3D view is skipped everywhere (not listed, not counted, not played).
#pragma once

#include "display/offscreen_render.h"
#include "elements/view_transitions.h"
#include "model/view_records.h"

#include <functional>
#include <string>
#include <vector>

namespace vx {

inline constexpr int kFilmFramesPerSecond = 25;
inline constexpr int kFilmFrameTimeMs = 1000 / kFilmFramesPerSecond;
// An animation's name holds at most this many bytes; the name dialog takes this many characters.
inline constexpr size_t kAnimationNameMax = 100;
inline constexpr int kAnimationNameInputMax = 95;
// The time of a key frame made from a view whose own transition time is 0.1 s or less.
inline constexpr float kDefaultKeyFrameTime = 1.5f;
// The film size the dialog starts with.
inline constexpr int kDefaultFilmWidth = 640, kDefaultFilmHeight = 480;

// ---- What the dialog shows ----
// The key frames that play: those naming a stored 3D view, in order (their indices).
std::vector<int> PlayableKeyFrames(const TAnimation& a);
// "%5.2f s" of the time, or "  ---" for the first row (which has no time).
std::string KeyFrameTimeText(int row, float seconds);
// The seconds of all moves: the times of the playable key frames after the first.
float AnimationTotalTime(const TAnimation& a);
std::string TotalTimeText(float seconds);  // "Total Time: %5.2f sec"
// Frames of the film (and of the preview): one for the first key frame and, for each move, its
// steps at 25 a second rounded to even, at least one; 0 without key frames.
int AnimationFrameCount(const TAnimation& a);
// A typed key-frame time: lower-cased, the first ',' made '.', then every blank and every one of
// the letters s, e, c, m, i, n, h dropped (so "2,5 sec" reads 2.5; units fall away unconverted),
// the rest read as a decimal number. False when that is no number or is negative; 0 is a time.
bool ParseKeyFrameTime(const std::string& text, float& seconds);
// The time a key frame made from `view` gets: its own transition time when above 0.1 s.
float KeyFrameTimeOf(const TcView& view);
// "Resolution": the next film size by width: 320 -> 640 x 480 -> 800 x 640 -> 1024 x 768 ->
// 1280 x 1024 -> 1600 x 1200 -> 1920 x 1200 -> 320 x 240; any other width stays.
void NextFilmSize(int& width, int& height);
// The view list's rows for a filter (0 "All Views", 1 "Ortho. Views", 2 "Persp. Views"): the
// indices of the 3D views, all of them, the parallel ones or the perspective ones.
std::vector<int> FilteredViews(int filter);
// A name as an animation keeps it: at most kAnimationNameMax bytes, cut before a character, never
// inside one (a name read from a file that ends in a broken character loses that part).
std::string AnimationName(const std::string& name);
// The remaining seconds of a film of `count` frames after `done` took `elapsed` seconds.
double RemainingFilmSeconds(int count, int done, double elapsed);

// ---- Editing g.Scene.Animations ----
// A new animation without key frames (a copy of animation `from`'s key frames when from >= 0);
// its index.
int NewAnimation(const std::string& name, int from = -1);
void RenameAnimation(int index, const std::string& name);
// Removes the animation; the index that is current afterwards (-1: none is left).
int DeleteAnimation(int index);
// Appends each view as a key frame with the view's own time; the row of the first one added.
int AddKeyFrames(int index, const std::vector<int>& views);
// Removes the key frame of row `row`; the row to select afterwards (-1: none is left).
int RemoveKeyFrameRow(int index, int row);
// Swaps the key frame of row `row` (with its time) with its neighbour up (delta -1) or down
// (+1); the row it is in afterwards (unchanged at either end).
int MoveKeyFrameRow(int index, int row, int delta);
void SetKeyFrameTime(int index, int row, float seconds);

// ---- Playing frame by frame ----
// The diagonal of the largest box over the key frames' views (each view's shells as it places
// them, with its annotations); -1 without playable key frames.
float AnimationSceneSize(const TAnimation& a);
// Sets the first key frame, then plays every move through AnimateBetweenViews: with `frame`
// as the callback of each step, or without one painted in the view (the camera then ends in
// each key frame). `reached` receives the row of the last key frame begun (-1: only the first);
// after_first runs once the first key frame is set. False when Esc or the callback stopped it.
bool PlayKeyFrames(const TAnimation& a, const TAnimationFrameCallback& frame,
                   int* reached = nullptr, const std::function<void()>& after_first = nullptr);

// One run of the dialog's preview or film.
struct TAnimationRun {
  int Width = 160, Height = 120;
  bool AntiAlias = false;
  // The frame of the state shown now; unset: RenderToBitmap without the origin axes and the
  // orientation triad, with the busy cursor.
  std::function<TOffscreenImage(int width, int height, bool anti_alias)> Render;
  // Takes frame `n` (from 0): shows it, writes it; false stops the run after it.
  std::function<bool(const TOffscreenImage& frame, int n)> Take;
};
// Plays the animation frame by frame: the display is captured first and put back afterwards as
// it was (camera, display options, every shell's states and placement), also when Esc or Take
// stopped it; between frames the window processes its messages while its view draws no file.
// Returns the frames taken.
int RunAnimationFrames(const TAnimation& a, const TAnimationRun& run);

}  // namespace vx

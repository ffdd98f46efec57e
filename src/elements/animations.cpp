#include "elements/animations.h"

#include "display/camera.h"
#include "elements/custom_views.h"
#include "model/geometry.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/scene_files.h"
#include "model/text_utils.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vx {

namespace {

// The longest move a key frame takes; longer times (from a file) play this long.
constexpr float kLongestMove = 3600;

bool ValidAnimation(int index) {
  return index >= 0 && index < static_cast<int>(g.Scene.Animations.size());
}

bool Stored3DView(int view) {
  return view >= 0 && view < static_cast<int>(g.Scene.CustomViews.size()) &&
         g.Scene.CustomViews[static_cast<size_t>(view)].Kind != kViewKind2D;
}

// The seconds a move plays: a time from a file that is no number or negative plays as 0.
float MoveSeconds(const TAnimation& a, int k) {
  const float t =
      k >= 0 && k < static_cast<int>(a.Times.size()) ? a.Times[static_cast<size_t>(k)] : 0.0f;
  return t >= 0 ? std::min(t, kLongestMove) : 0.0f;
}

// The key frame of row `row` of animation `index`, or -1.
int KeyFrameOfRow(int index, int row) {
  if (!ValidAnimation(index)) return -1;
  const std::vector<int> rows = PlayableKeyFrames(g.Scene.Animations[static_cast<size_t>(index)]);
  return row >= 0 && row < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(row)] : -1;
}

// Every shell's states that an animation's frames change.
struct TShellStates {
  uint8_t Visible, Transparent, HasTransform, SavedHasTransform;
  int32_t RenderMode, SectionFlags;
  TMatrix4 Transform, SavedTransform;
};

std::vector<std::vector<TShellStates>> TakeShellStates() {
  std::vector<std::vector<TShellStates>> states(g.Scene.Files.size());
  ForEachFile([&states](int f, const TFileSet& file) {
    for (int s = 1; s <= file.ShellCount && s < static_cast<int>(file.Shells.size()); ++s) {
      const TShell& sh = file.Shells[static_cast<size_t>(s)];
      states[static_cast<size_t>(f)].push_back({sh.Visible, sh.Transparent, sh.HasTransform,
                                                sh.SavedHasTransform, sh.RenderMode,
                                                sh.SectionFlags, sh.Transform, sh.SavedTransform});
    }
  });
  return states;
}

void PutShellStates(const std::vector<std::vector<TShellStates>>& states) {
  ForEachFile([&states](int f, TFileSet& file) {
    if (f >= static_cast<int>(states.size())) return;
    const auto& of_file = states[static_cast<size_t>(f)];
    for (size_t i = 0; i < of_file.size() && i + 1 < file.Shells.size(); ++i) {
      TShell& sh = file.Shells[i + 1];
      const TShellStates& st = of_file[i];
      sh.Visible = st.Visible;
      sh.Transparent = st.Transparent;
      sh.HasTransform = st.HasTransform;
      sh.SavedHasTransform = st.SavedHasTransform;
      sh.RenderMode = st.RenderMode;
      sh.SectionFlags = st.SectionFlags;
      sh.Transform = st.Transform;
      sh.SavedTransform = st.SavedTransform;
    }
  });
}

}  // namespace

// ---- What the dialog shows ------------------------------------------------------------------

std::vector<int> PlayableKeyFrames(const TAnimation& a) {
  std::vector<int> rows;
  for (size_t k = 0; k < a.ViewIndices.size(); ++k)
    if (Stored3DView(a.ViewIndices[k])) rows.push_back(static_cast<int>(k));
  return rows;
}

std::string KeyFrameTimeText(int row, float seconds) {
  return row == 0 ? std::string("  ---") : FormatFixed(seconds, 2, 5) + " s";
}

float AnimationTotalTime(const TAnimation& a) {
  const std::vector<int> rows = PlayableKeyFrames(a);
  float total = 0;
  for (size_t r = 1; r < rows.size(); ++r) total += MoveSeconds(a, rows[r]);
  return total;
}

std::string TotalTimeText(float seconds) {
  return "Total Time: " + FormatFixed(seconds, 2, 5) + " sec";
}

int AnimationFrameCount(const TAnimation& a) {
  const std::vector<int> rows = PlayableKeyFrames(a);
  if (rows.empty()) return 0;
  int frames = 1;
  for (size_t r = 1; r < rows.size(); ++r)
    frames += std::max(1, TransitionSteps(MoveSeconds(a, rows[r])));
  return frames;
}

bool ParseKeyFrameTime(const std::string& text, float& seconds) {
  std::string s;
  bool comma_done = false;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == ',' && !comma_done) {
      c = '.';
      comma_done = true;
    }
    if (c == ' ' || std::string_view("secminh").find(c) != std::string_view::npos) continue;
    s += c;
  }
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  double value = 0;
  const auto [end, ec] =
      std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value) ||
      value < 0 || value > kLongestMove)
    return false;
  seconds = static_cast<float>(value);
  return true;
}

float KeyFrameTimeOf(const TcView& view) {
  return view.AniTime > 0.1f ? view.AniTime : kDefaultKeyFrameTime;
}

void NextFilmSize(int& width, int& height) {
  static const int sizes[][2] = {{320, 240},   {640, 480},   {800, 640},  {1024, 768},
                                 {1280, 1024}, {1600, 1200}, {1920, 1200}};
  constexpr int n = sizeof sizes / sizeof sizes[0];
  for (int i = 0; i < n; ++i) {
    if (sizes[i][0] != width) continue;
    width = sizes[(i + 1) % n][0];
    height = sizes[(i + 1) % n][1];
    return;
  }
}

std::vector<int> FilteredViews(int filter) {
  std::vector<int> views;
  for (size_t i = 0; i < g.Scene.CustomViews.size(); ++i) {
    const TcView& v = g.Scene.CustomViews[i];
    if (v.Kind == kViewKind2D) continue;
    if ((filter == 1 && v.EyeDistance != 0) || (filter == 2 && v.EyeDistance == 0)) continue;
    views.push_back(static_cast<int>(i));
  }
  return views;
}

std::string AnimationName(const std::string& name) { return Utf8Prefix(name, kAnimationNameMax); }

double RemainingFilmSeconds(int count, int done, double elapsed) {
  return (count - done) * elapsed / std::max(done, 1);
}

// ---- Editing --------------------------------------------------------------------------------

int NewAnimation(const std::string& name, int from) {
  TAnimation a;
  if (ValidAnimation(from)) a = g.Scene.Animations[static_cast<size_t>(from)];
  a.Name = AnimationName(name);
  g.Scene.Animations.push_back(std::move(a));
  return static_cast<int>(g.Scene.Animations.size()) - 1;
}

void RenameAnimation(int index, const std::string& name) {
  if (ValidAnimation(index))
    g.Scene.Animations[static_cast<size_t>(index)].Name = AnimationName(name);
}

int DeleteAnimation(int index) {
  std::vector<TAnimation>& all = g.Scene.Animations;
  if (!ValidAnimation(index)) return all.empty() ? -1 : 0;
  all.erase(all.begin() + index);
  return std::min(index, static_cast<int>(all.size()) - 1);
}

int AddKeyFrames(int index, const std::vector<int>& views) {
  if (!ValidAnimation(index)) return -1;
  TAnimation& a = g.Scene.Animations[static_cast<size_t>(index)];
  a.Times.resize(a.ViewIndices.size());
  const int first = static_cast<int>(PlayableKeyFrames(a).size());
  for (int v : views) {
    if (!Stored3DView(v)) continue;
    a.ViewIndices.push_back(v);
    a.Times.push_back(KeyFrameTimeOf(g.Scene.CustomViews[static_cast<size_t>(v)]));
  }
  return first;
}

int RemoveKeyFrameRow(int index, int row) {
  const int k = KeyFrameOfRow(index, row);
  if (k < 0) return -1;
  TAnimation& a = g.Scene.Animations[static_cast<size_t>(index)];
  a.ViewIndices.erase(a.ViewIndices.begin() + k);
  if (k < static_cast<int>(a.Times.size())) a.Times.erase(a.Times.begin() + k);
  return std::min(row, static_cast<int>(PlayableKeyFrames(a).size()) - 1);
}

int MoveKeyFrameRow(int index, int row, int delta) {
  const int k = KeyFrameOfRow(index, row), other = KeyFrameOfRow(index, row + delta);
  if (k < 0 || other < 0) return row;
  TAnimation& a = g.Scene.Animations[static_cast<size_t>(index)];
  a.Times.resize(a.ViewIndices.size());
  std::swap(a.ViewIndices[static_cast<size_t>(k)], a.ViewIndices[static_cast<size_t>(other)]);
  std::swap(a.Times[static_cast<size_t>(k)], a.Times[static_cast<size_t>(other)]);
  return row + delta;
}

void SetKeyFrameTime(int index, int row, float seconds) {
  const int k = KeyFrameOfRow(index, row);
  if (k < 0) return;
  TAnimation& a = g.Scene.Animations[static_cast<size_t>(index)];
  a.Times.resize(a.ViewIndices.size());
  a.Times[static_cast<size_t>(k)] = seconds;
}

// ---- Playing --------------------------------------------------------------------------------

float AnimationSceneSize(const TAnimation& a) {
  float size = -1;
  for (int k : PlayableKeyFrames(a)) {
    const TSceneExtent e = CalcCViewSceneExtent(a.ViewIndices[static_cast<size_t>(k)], true, true);
    const TVector3 d{e.AllMax.X - e.AllMin.X, e.AllMax.Y - e.AllMin.Y, e.AllMax.Z - e.AllMin.Z};
    size = std::max(size, VectorLength(d));
  }
  return size;
}

bool PlayKeyFrames(const TAnimation& animation, const TAnimationFrameCallback& frame, int* reached,
                   const std::function<void()>& after_first) {
  if (reached) *reached = -1;
  const TAnimation a = animation;  // the list may change while the window works
  const std::vector<int> rows = PlayableKeyFrames(a);
  if (rows.empty()) return true;
  const float scene_size = AnimationSceneSize(a);
  auto view = [&a](int k) {
    return g.Scene.CustomViews[static_cast<size_t>(a.ViewIndices[static_cast<size_t>(k)])];
  };
  const TcView first = view(rows[0]);
  if (!AnimateBetweenViews(false, first, first, 0, scene_size, frame)) return false;
  if (after_first) after_first();
  for (size_t r = 1; r < rows.size(); ++r) {
    // A press of Esc after the last step of a move ends the play as one during a step does.
    if (Ui().EscPressedSinceLastQuery()) return false;
    if (reached) *reached = static_cast<int>(r);
    // Each move reads the views afresh: they are still there (nothing deletes them meanwhile)
    // but may have been stored again.
    if (!Stored3DView(a.ViewIndices[static_cast<size_t>(rows[r - 1])]) ||
        !Stored3DView(a.ViewIndices[static_cast<size_t>(rows[r])]))
      return false;
    const TcView from = view(rows[r - 1]), to = view(rows[r]);
    if (!AnimateBetweenViews(true, from, to, MoveSeconds(a, rows[r]), scene_size, frame))
      return false;
  }
  return true;
}

int RunAnimationFrames(const TAnimation& a, const TAnimationRun& run) {
  TcView before;
  CaptureCustomView(before, true);
  const auto shells_before = TakeShellStates();
  int taken = 0;
  const TAnimationFrameCallback frame = [&run, &taken] {
    const TOffscreenImage image =
        run.Render ? run.Render(run.Width, run.Height, run.AntiAlias)
                   : RenderToBitmap(run.Width, run.Height, 0, run.AntiAlias, true, true, true);
    const bool go_on = run.Take ? run.Take(image, taken) : true;
    ++taken;
    // The window catches up meanwhile; its view shows no file, since the shells hold the
    // frame's states, not the display's.
    const int32_t files = g.Load.FileCountBeforeLoad;
    g.Display.OffscreenDrawing = true;
    g.Load.FileCountBeforeLoad = 0;
    Ui().ProcessMessages();
    g.Load.FileCountBeforeLoad = files;
    g.Display.OffscreenDrawing = false;
    return go_on;
  };
  PlayKeyFrames(a, frame);
  g.Display.OffscreenDrawing = false;
  ApplyCustomView(before, false, kRestoreCapturedView);
  PutShellStates(shells_before);
  Ui().RedrawView();
  Ui().StatusReady();
  return taken;
}

}  // namespace vx

// Custom views: named snapshots of what the view shows (camera, display options, background,
// light, section and, in 3D, every shell's visibility, own display mode, transparency,
// placement and section flags), kept in g.Scene.CustomViews, and the views combo of the custom
// views box (g.UiState.CustomViewsBox). Capturing reads the window control record and the
// camera; applying writes them back (in 3D through an animated view transition) and always
// ends in the view's exact state.
//
// Views may come from scene files, so nothing here trusts a view's arrays: a shell the view
// holds no state for keeps its own state when the view is applied, a view index outside the
// list names nothing, and animation key frames that name views which do not exist are dropped.
#pragma once

#include "display/offscreen_render.h"
#include "model/view_records.h"

namespace vx {

// Index values of ApplyCustomView besides the stored views (0 and above).
enum : int {
  kMasterView3D = -1,
  kMasterView2D = -2,
  kRestoreCapturedView = -100,  // a display captured before an export or a thumbnail
  kUndoView = -255,             // g.Scene.List.UndoView
};

// Fills `view` from the current display: in 3D with one state per loaded file and shell.
void CaptureCustomView(TcView& view, bool restore_display);
// Makes the display show `view` (a copy is taken first, so the caller's record may change
// while the transition runs). animate: through the view transition in 3D. index: the stored
// view's index (the combo selects it), or one of the values above.
void ApplyCustomView(const TcView& view, bool animate, int index);

// True when the view holds a state for shell `shell` of file `file`.
bool ViewHasShellState(const TcView& view, int file, int shell);
// Drops key frames that name no stored view (a scene file may carry them).
void DropInvalidKeyFrames();

// Removes view `index` and the animations whose key frames use it (a 3D view); the key frames
// behind it are renumbered. refresh: the combo is refilled. An index outside the list does
// nothing.
void DeleteCustomView(int index, bool refresh);
// 0 all views and animations, 1 the 3D views and all animations, 2 the 2D views.
void ClearCustomViews(int which);

// The display before a stored view is applied becomes the undo view (Previous View enabled).
void StoreUndoView();
// "Undo last Show/Hide" and "Previous View": the undo view is applied (animated).
void UndoShowHide();

// ---- The views combo ----
// "...", then the view names; item index + 1 selected (index -1: "..."); no views: "No Views
// available".
void FillViewCombo(int index);
// The drop-down: the animation names follow the views, the selection stays.
void FillViewComboAll();
// A changed display is no stored view: "..." is selected (when views exist).
void RefreshViewCombo();
void ShowNoViewsAvailable();
// The user chose combo item `item`: the view is applied, or the animation played.
void ApplyComboView(int item);
// The context menu's custom view item at `position` (views first, then animations).
void ApplyViewMenuItem(int position);

// ---- The buttons of the custom views box ----
void ApplyMasterView();
// Asks for a name (the custom view name dialog) and stores the display as a view.
void SaveCustomView();
// Deletes the view selected in the combo, after asking.
void DeleteSelectedCustomView();
// "<<" and ">>": the view before or after the combo's, wrapping around.
void PreviousCustomView();
void NextCustomView();

// ---- The custom view name dialog ----
// The longest name a view takes.
inline constexpr size_t kViewNameMax = 50;
// The views the dialog offers to replace: the indices of the 2D views in 2D mode, of all other
// views in 3D mode, in the order of the list.
std::vector<int> ViewsOfCurrentMode();
// The dialog's OK: the decision on the typed name. Blank (empty or blanks only): refused with
// "Please enter a Name!"; the first view (of either kind) whose name equals the text exactly,
// letter case and blanks included: the overwrite question (OverwriteViewQuestion) for view
// `existing`; else a new view.
enum class TViewNameCheck { Blank, New, Exists };
TViewNameCheck CheckViewName(const std::string& name, int& existing);
// "Custom View exists. Overwrite Custom View NAME?" and the meaning of its three answers.
std::string OverwriteViewQuestion(const std::string& name);

}  // namespace vx

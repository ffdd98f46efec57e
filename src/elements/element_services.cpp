#include "elements/element_services.h"

#include "elements/custom_views.h"
#include "elements/element_hooks.h"
#include "elements/element_list.h"
#include "elements/element_order.h"
#include "elements/view_transitions.h"
#include "model/globals.h"
#include "model/hooks.h"
#include "model/services.h"

namespace vx {

namespace {

TElementDialogs dialogs;

}  // namespace

TElementDialogs& ElementDialogs() { return dialogs; }

void ApplyViewerStartSettings() {
  const int start = g.Publish.PublishStartView;
  const std::vector<TcView>& views = g.Scene.CustomViews;
  const int n = static_cast<int>(views.size());
  // Applies stored view `start` when it is of the wanted kind; a number beyond the views names
  // an animation.
  auto stored_view = [&](bool want_2d) {
    if (start < 1) return;
    if (start <= n) {
      const TcView& v = views[static_cast<size_t>(start - 1)];
      if ((v.Kind == kViewKind2D) != want_2d) return;
      g.UiState.CustomViewsBox.ItemIndex = start;
      ApplyCustomView(v, false, start - 1);
    } else if (!want_2d && start - n <= static_cast<int>(g.Scene.Animations.size())) {
      CallService(Services().PlayAnimation, start - n - 1, false);
    }
  };
  if (g.Scene.Data3DLoaded) {
    if (start == 0) ApplyCustomView(TcView(), false, kMasterView3D);
    stored_view(false);
  }
  if (g.Scene.Data2DLoaded) {
    if (start == -2) ApplyCustomView(TcView(), false, kMasterView2D);
    stored_view(true);
  }
  if (n > 0 && start == -1) {
    const std::string text =
        "This File contains Custom Views.\r\nTo use Custom Views simply select a View Name "
        "\r\nfrom the Custom Views Box in the lower right corner.\r\n\r\nStart Slide Show? - To "
        "stop this Show just click in the Window.";
    if (MessageDlgDontShowAgain(text, TMsgDlgType::Confirmation, mbYes | mbNo, 0,
                                "Dlg_ViewerCustomViews") == mrYes)
      CallService(Services().StartSlideShow);
  }
  if (start == -255 && g.Scene.Data2DLoaded && g.Scene.Data3DLoaded) {
    const std::string text =
        n > 0 ? "This File contains 3D and 2D Data, as well as Custom Views.\r\n\r\nPlease use "
                "the left most Button in the Top Toolbar or the Menu \"3D-2D\" to toggle between "
                "3D and 2D Display.\r\nTo use a Custom View simply select one from the Custom "
                "Views Box in the lower right corner."
              : "This File contains 3D and 2D Data.\r\n\r\nPlease use the left most Button in "
                "the top Toolbar or \r\nthe Menu \"3D-2D\" to toggle between the 3D and 2D "
                "Display.";
    MessageDlgDontShowAgain(text, TMsgDlgType::Information, mbOK, 0, "Dlg_Viewer3Dand2DData");
  }
}

void InitElementServices() {
  TSceneServices& sv = Services();
  sv.RebuildElementTree = [] { RebuildElementTree(); };
  sv.RefreshElementList = [] { RefreshElementList(); };
  sv.ClearElementList = [] { ClearElementList(); };
  sv.ShowFileInList = [](int file) { ShowShellInList(file, 0, true); };
  sv.ShowShellInList = [](int file, int shell, bool clear) { ShowShellInList(file, shell, clear); };
  sv.SortElementTree = [](int file, int shell, int key, int rename, int direction) {
    int tracked = shell;
    SortElementTree(file, false, key, direction, rename != 0, tracked);
  };
  sv.FillViewCombo = [](int index) { FillViewCombo(index); };
  sv.SaveCustomView = [] { SaveCustomView(); };
  sv.RefreshViewCombo = [] { RefreshViewCombo(); };
  sv.DeleteCustomView = [](int index) { DeleteCustomView(index, true); };
  sv.ClearCustomViews = [](int which) { ClearCustomViews(which); };
  // A load refits the view where it looks already, without an animation.
  sv.AnimatedRefit = [] { GotoStandardView(true, false, g.Display.ViewState.Rotation); };
  sv.ApplyViewerStartSettings = [] { ApplyViewerStartSettings(); };
}

}  // namespace vx

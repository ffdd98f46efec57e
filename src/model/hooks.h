// The few places where core code needs the main window: message boxes, the status bar, the
// busy bracket, the progress bar, letting the window catch up during long work, the latched Esc
// key and the redraw request. The application binds them to its Qt window; tests bind them to
// a scripted implementation (TScriptedHooks) that records what was shown and answers from a
// queue. With no binding, every hook is silent and every question gets its default answer.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vx {

// One entry of the open dialog's filter list.
struct TFileFilter {
  std::string Description;
  std::string Patterns;  // "*.a;*.b"
};

// What the open dialog is asked to show.
struct TOpenDialogRequest {
  std::string Title;
  std::vector<TFileFilter> Filters;
  int FilterIndex = 1;  // from 1
  bool MultiSelect = true;
};

// What the save dialog is asked to show. The user types a name and picks a filter; the caller
// forces the extension, asks before overwriting and refuses names itself.
struct TSaveDialogRequest {
  std::string Title;
  std::vector<TFileFilter> Filters;
  int FilterIndex = 1;     // from 1; outside the list: the first entry
  std::string InitialDir;  // may be empty
  std::string FileName;    // proposed name, may be empty
};

// The texts of the import progress window (a borderless 323 x 103 window: the red caption
// TypeLabel, the small second label Label1 and the file name in yellow).
struct TImportWindowView {
  std::string TypeLabel;
  std::string Label1;
  bool Label1Visible = false;
  std::string FileName;  // without folder
};

// The controls of the faceter options dialog: the launcher fills them before the dialog is
// shown and reads them back after Read or Read All; the dialog only shows and edits them.
struct TFaceterOptionsView {
  std::string Caption;  // "Faceter Options for: " + the file's name
  std::string ChordEdit, AngleEdit, EdgeEdit, AspectEdit;
  bool ReadBlankedCB = false;
  bool CreateBrepsCB = false;
  bool ReadAll = false;  // set by the dialog when Read All closed it
};

// The options box ("Options"): up to three check boxes, each shown or hidden, checked or not,
// with its caption; the caller sets the caption bar's text.
struct TOptionsDialogView {
  std::string Caption = "Options";
  bool Shown[3] = {false, false, false};
  bool Checked[3] = {true, true, true};
  std::string Captions[3] = {"Include smooth Information", "Include Color Information",
                             "Create UDO-File"};
};

// The texts of the CAD import window (a borderless 323 x 166 window over a navy panel).
struct TCADImportWindowView {
  std::string Label1 = "Import File";  // red title
  std::string LA_FileName;             // file name without folder, yellow
  std::string Label4 = "Triangles:";
  std::string Label5 = "0";  // triangles accepted so far
  std::string label_message = "Analyzing ...";
  bool MessageRed = false;  // label_message in red (ignored blanked entities), else black
  std::string LabelHeart;   // heartbeat spinner: one of "-", "\\", "|", "/" or empty
  std::string LabelName;    // name of the part being read
};

enum class TMsgDlgType { Warning, Error, Information, Confirmation, Custom };

// Button set of a message box (bit set).
enum TMsgDlgBtn : uint32_t {
  mbYes = 1,
  mbNo = 2,
  mbOK = 4,
  mbCancel = 8,
  mbAbort = 16,
  mbRetry = 32,
  mbIgnore = 64,
  mbAll = 128,
};

// Modal results, numbered as the message boxes of the original platform number them.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrAll = 8,
};

class TUiHooks {
 public:
  virtual ~TUiHooks() = default;

  // The one message box: centred on the active window, returns the button pressed.
  virtual int MessageDlg(const std::string& msg, TMsgDlgType type, uint32_t buttons, int help_ctx);
  // The same box with a "Don't show me again." check box; *dont_show_again receives its state.
  virtual int MessageDlgWithCheck(const std::string& msg, TMsgDlgType type, uint32_t buttons,
                                  int help_ctx, bool* dont_show_again);
  // The same box with its own caption in place of the one its type gives. The default shows
  // MessageDlg.
  virtual int CaptionedMessageDlg(const std::string& caption, const std::string& msg,
                                  TMsgDlgType type, uint32_t buttons, int help_ctx);

  virtual void StatusBarText(const std::string& /*text*/) {}
  virtual void StatusBusy() {}
  virtual void StatusReady() {}
  virtual void SetMouseCursor(int /*id*/) {}
  virtual void ProgressStep() {}            // the progress bar advances by one step of 5
  virtual void ProgressSet(int /*pos*/) {}  // 0..100
  virtual void SetImportLabel(const std::string& /*text*/) {}  // second label of the import window
  // Processes pending window work with keyboard and mouse input discarded.
  virtual void ProcessMessages() {}
  // True when Esc was pressed in one of the program's windows since the last call.
  virtual bool EscPressedSinceLastQuery() { return false; }
  virtual void RedrawView() {}
  // The window control state (g.UiState) was changed below the window: the window shows it.
  virtual void UiStateChanged() {}
  // g.Display.CurrentRenderState filled now from the controls, the settings and the camera.
  virtual void RefreshRenderState() {}
  virtual void CalcStatusBar() {}
  // Buttons of the element list and the custom views whose data refer to old shell numbers.
  virtual void DisableShellNumberButtons() {}
  // The open dialog (hide read-only, file must exist, resizable). Fills the chosen names in order
  // and the chosen filter (from 1); false when the user cancelled.
  virtual bool OpenFileDialog(const TOpenDialogRequest& /*request*/,
                              std::vector<std::string>& /*names*/, int& /*filter_index*/) {
    return false;
  }
  // The save dialog: the typed name (with its folder) and the chosen filter (from 1); false when
  // the user cancelled.
  virtual bool SaveFileDialog(const TSaveDialogRequest& /*request*/, std::string& /*name*/,
                              int& /*filter_index*/) {
    return false;
  }
  // Shows the import window modally, runs `work` once the window is painted and closes it when
  // `work` returns. The default runs the work without a window.
  virtual void RunImportWindow(const TImportWindowView& /*view*/,
                               const std::function<void()>& work) {
    work();
  }
  // The faceter options dialog, modal, over the active window: shows `view`, lets the user edit
  // it and returns mrOk (Read or Read All, with every number valid) or mrCancel. The default
  // answers mrOk with the values unchanged.
  virtual int FaceterOptionsDialog(TFaceterOptionsView& /*view*/) { return mrOk; }
  // The options box, modal: shows `view`, lets the user check the boxes shown and returns mrOk
  // ("OK") or mrCancel ("Abort"). The default answers mrOk with the boxes unchanged.
  virtual int OptionsDialog(TOptionsDialogView& /*view*/) { return mrOk; }
  // The CAD import window, shown modally while `work` runs; like RunImportWindow.
  virtual void RunCADImportWindow(const TCADImportWindowView& /*view*/,
                                  const std::function<void()>& work) {
    work();
  }
  // The texts of the running CAD import window changed: it shows them at once.
  virtual void CADImportWindowChanged(const TCADImportWindowView& /*view*/) {}
  // The progress window of the wall-thickness calculation (caption "Wall Thickness"): shown
  // modally with `type_label`, runs `work` once it is painted and closes when `work` returns.
  // The default runs the work without a window.
  virtual void RunWallThicknessWindow(const std::string& /*type_label*/,
                                      const std::function<void()>& work) {
    work();
  }
  // The running wall-thickness window's upper line (the time remaining).
  virtual void SetWallThicknessInfo(const std::string& /*text*/) {}
  // The page choice of a 2D file with several pages, modal: lists `pages` with the first
  // selected and returns the index chosen when it closes. The default answers 0.
  virtual int ChoosePageDialog(const std::vector<std::string>& /*pages*/) { return 0; }
};

// Answers a message box with its default: Yes when offered, else OK, else the first button.
int DefaultAnswer(uint32_t buttons);

// Test binding: records every message and status text, answers from a queue (then defaults).
class TScriptedHooks : public TUiHooks {
 public:
  struct Message {
    std::string Text;
    TMsgDlgType Type;
    uint32_t Buttons;
    std::string Caption;  // empty unless the box was given its own
  };
  std::vector<Message> Messages;
  std::vector<std::string> StatusTexts;
  std::deque<int> Answers;
  std::deque<bool> DontShowAgainAnswers;
  int EscPresses = 0;  // Esc presses still to report
  int ProgressSteps = 0;
  int Redraws = 0;
  // Open dialog: each call takes the next entry (no entry: cancelled).
  struct DialogAnswer {
    std::vector<std::string> Names;
    int FilterIndex = 1;
  };
  std::deque<DialogAnswer> DialogAnswers;
  std::vector<TOpenDialogRequest> DialogRequests;
  // Save dialog: each call takes the next entry (no entry: cancelled).
  struct SaveAnswer {
    std::string Name;
    int FilterIndex = 1;
  };
  std::deque<SaveAnswer> SaveAnswers;
  std::vector<TSaveDialogRequest> SaveRequests;
  std::vector<TImportWindowView> ImportWindows;
  std::vector<std::string> ImportLabels;
  // Faceter options dialog: each call records what it was shown and takes the next answer (no
  // answer: Read with the values shown). Edit, when set, changes the controls before closing.
  struct FaceterAnswer {
    int Result = mrOk;
    bool ReadAll = false;
    std::function<void(TFaceterOptionsView&)> Edit;
  };
  std::deque<FaceterAnswer> FaceterAnswers;
  std::vector<TFaceterOptionsView> FaceterRequests;
  // Options box: each call records what it was shown and takes the next answer (none: OK with
  // the boxes as shown); Edit, when set, changes the boxes before closing.
  struct OptionsAnswer {
    int Result = mrOk;
    std::function<void(TOptionsDialogView&)> Edit;
  };
  std::deque<OptionsAnswer> OptionsAnswers;
  std::vector<TOptionsDialogView> OptionsRequests;
  std::vector<TCADImportWindowView> CADImportWindows;  // as each was opened
  // Page choice: each call records the pages shown and takes the next answer (none: 0).
  std::vector<std::vector<std::string>> PageChoices;
  std::deque<int> PageAnswers;
  std::vector<TCADImportWindowView> CADWindowUpdates;  // every change shown

  int MessageDlg(const std::string& msg, TMsgDlgType type, uint32_t buttons, int help_ctx) override;
  int MessageDlgWithCheck(const std::string& msg, TMsgDlgType type, uint32_t buttons, int help_ctx,
                          bool* dont_show_again) override;
  int CaptionedMessageDlg(const std::string& caption, const std::string& msg, TMsgDlgType type,
                          uint32_t buttons, int help_ctx) override;
  void StatusBarText(const std::string& text) override { StatusTexts.push_back(text); }
  void ProgressStep() override { ++ProgressSteps; }
  bool EscPressedSinceLastQuery() override;
  void RedrawView() override { ++Redraws; }
  int ChoosePageDialog(const std::vector<std::string>& pages) override {
    PageChoices.push_back(pages);
    if (PageAnswers.empty()) return 0;
    const int a = PageAnswers.front();
    PageAnswers.pop_front();
    return a;
  }
  void SetImportLabel(const std::string& text) override { ImportLabels.push_back(text); }
  bool OpenFileDialog(const TOpenDialogRequest& request, std::vector<std::string>& names,
                      int& filter_index) override;
  bool SaveFileDialog(const TSaveDialogRequest& request, std::string& name,
                      int& filter_index) override;
  void RunImportWindow(const TImportWindowView& view, const std::function<void()>& work) override {
    ImportWindows.push_back(view);
    work();
  }
  int FaceterOptionsDialog(TFaceterOptionsView& view) override;
  int OptionsDialog(TOptionsDialogView& view) override;
  void RunCADImportWindow(const TCADImportWindowView& view,
                          const std::function<void()>& work) override {
    CADImportWindows.push_back(view);
    work();
  }
  void CADImportWindowChanged(const TCADImportWindowView& view) override {
    CADWindowUpdates.push_back(view);
  }
};

// The binding in force; never null.
TUiHooks& Ui();
// Binds hooks (nullptr restores the silent default). The caller keeps ownership.
void SetUiHooks(TUiHooks* hooks);

// The program's message box helpers.
int CenteredMessageDlg(const std::string& msg, TMsgDlgType type, uint32_t buttons,
                       int help_ctx = 0);
// Returns 0 at once, showing nothing, when the answer is remembered under setting_name.
int MessageDlgDontShowAgain(const std::string& msg, TMsgDlgType type, uint32_t buttons,
                            int help_ctx, const std::string& setting_name);

}  // namespace vx

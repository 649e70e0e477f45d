/*
 * Runs the profiling window and the dialog for its thread ids, and keeps an application-wide list
 * of key hooks. Toolbar buttons and short cuts both end in actions; running one performs its
 * effect and then works out again what is enabled. Statistics come either from the profiling
 * handler or from a file, and go into three outputs, each shown by the frame with the same index.
 * The window must be connected to the application context, then initialised, before it is used,
 * because the handler and the frames exist only from then on.
 */
#include "nx/nvcl/profiler/fProfilingForm.h"

#include "base/lib/profilerw/uProfilerProject.h"
#include "nx/nvcl/profiler/fProfilingHandlerFrame.h"
#include "nx/nvcl/dialogs/uGUIFunc.Dialogs.h"
#include "nx/nvcl/controls/uNCLButton.h"
#include "nx/nvcl/dialogs/uNCLDialog.h"
#include "nx/nvcl/services/uNCLFileDialogs.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/buttons/uNCLToolBar.h"
#include "nx/nvcl/buttons/uVCLSpeedButton.h"
#include "nx/nvcl/base/uVclPageControl.h"
#include "nx/profilere/uProfilerACe.h"
#include "nx/profilere/uProfilerOutput.h"
#include "nx/zud/runtime/iDisposable.h"
#include "platform/files/AtomicFile.h"
#include "platform/runtime/IntfCast.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/menus/Menus.h"

#include <memory>

namespace nx_nvcl {

using nx_widgets::TAlign;
using nx_widgets::TCustomAction;
using nx_widgets::TToolButton;
using nx_widgets::TToolButtonStyle;

namespace {

// Saved is initialised before the constructor body runs, so it holds the cursor from before the
// hourglass. The destructor puts it back on every way out of the scope, including an exception
// from reading or writing a file.
struct TProfilingFormHourGlass {
  nx_widgets::TCursor Saved = nx_widgets::Application().ScreenCursor();
  TProfilingFormHourGlass() { nx_widgets::Application().SetScreenCursor(nx_widgets::crHourGlass); }
  ~TProfilingFormHourGlass() { nx_widgets::Application().SetScreenCursor(Saved); }
};

// The tool bar's pictures, 20 x 20 each on a transparent ground, drawn here: start (a green
// triangle), stop (a red square), pause (two bars), threads (three lanes), open (a folder),
// save (a disk) and statistics (a bar chart).
constexpr int kProfilingImageSize = 20;
// The count must agree with the pictures drawn below and with the buttons made in the window's
// constructor: seven buttons use the image indexes 0 to 6.
constexpr int kProfilingImageCount = 7;

// Draws the pictures side by side in one bitmap of 140 x 20. Each drawing call gives coordinates
// inside its own picture, and the helpers add the offset: picture 3 starts at x = 60, so a left
// edge of 2 lands at 62.
TSurface ProfilingToolBarStrip() {
  using nx_graphics::RGB;
  TSurface strip(kProfilingImageSize * kProfilingImageCount, kProfilingImageSize);
  nx_graphics::TRasterCanvas c(strip);
  auto box = [&](int AImage, int ALeft, int ATop, int ARight, int ABottom, TColor AFill, TColor AFrame) {
    const int x = AImage * kProfilingImageSize;
    c.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    c.Brush.Color = AFill;
    c.Pen.Color = AFrame;
    c.Rectangle(TRect{x + ALeft, ATop, x + ARight, ABottom});
  };
  // The points are taken by value because they are shifted in place to the picture's position.
  auto shape = [&](int AImage, std::vector<TPoint> APoints, TColor AFill, TColor AFrame) {
    for (TPoint& p : APoints) p.X += AImage * kProfilingImageSize;
    c.Brush.Style = nx_graphics::TBrushStyle::bsSolid;
    c.Brush.Color = AFill;
    c.Pen.Color = AFrame;
    c.Polygon(APoints);
  };
  // Start, stop, pause.
  shape(0, {{5, 3}, {16, 10}, {5, 17}}, RGB(40, 170, 40), RGB(0, 100, 0));
  box(1, 4, 4, 16, 16, RGB(210, 40, 40), RGB(130, 0, 0));
  box(2, 4, 4, 9, 16, RGB(50, 90, 200), RGB(10, 40, 130));
  box(2, 11, 4, 16, 16, RGB(50, 90, 200), RGB(10, 40, 130));
  // Threads: three lanes, each starting with a dot.
  for (int lane = 0; lane < 3; ++lane) {
    // The lanes lie at y = 4, 10 and 16. The dots reach from y - 2 to y + 3, so the last one spans
    // 14 to 19 and still fits the height of 20.
    const int y = 4 + lane * 6;
    box(3, 2, y - 2, 7, y + 3, RGB(230, 140, 20), RGB(150, 80, 0));
    box(3, 7, y, 18, y + 1, RGB(90, 90, 90), RGB(90, 90, 90));
  }
  // Open: a folder with its tab.
  shape(4, {{2, 5}, {8, 5}, {10, 7}, {17, 7}, {17, 16}, {2, 16}}, RGB(240, 200, 70), RGB(150, 110, 20));
  // Save: a disk with its label and shutter.
  box(5, 3, 3, 17, 17, RGB(40, 70, 150), RGB(10, 30, 90));
  box(5, 6, 4, 14, 9, RGB(255, 255, 255), RGB(200, 200, 200));
  box(5, 7, 12, 13, 17, RGB(180, 180, 180), RGB(120, 120, 120));
  // Statistics: three bars on an axis.
  box(6, 4, 10, 7, 17, RGB(50, 90, 200), RGB(10, 40, 130));
  box(6, 9, 5, 12, 17, RGB(40, 170, 40), RGB(0, 100, 0));
  box(6, 14, 8, 17, 17, RGB(210, 40, 40), RGB(130, 0, 0));
  box(6, 2, 17, 19, 18, RGB(60, 60, 60), RGB(60, 60, 60));
  return strip;
}

TNCLPanel* ProfilingFormPanel(TComponent* AOwner, TWinControl* AParent, const String& AName, TAlign AAlign) {
  auto* panel = new TNCLPanel(AOwner);
  panel->SetName(AName);
  panel->SetCaption(String());
  panel->SetBevelOuter(nx_widgets::TBevelCut::bvNone);
  panel->SetParent(AParent);
  panel->SetAlign(AAlign);
  return panel;
}

// ---- the key hooks of the application

struct TProfilerKeyHookList {
  std::vector<std::pair<int, std::function<bool(const TWindowMsg&)>>> Hooks;
  int Last = 0;
};

// One list for the whole program, created on first use, so a hook can be added at any time without
// depending on the order in which static objects are initialised.
TProfilerKeyHookList& ProfilerKeyHooks() {
  static TProfilerKeyHookList hooks;
  return hooks;
}

// Put in front of the application's message handler; the one before it runs first.
struct TProfilerMessageHook {
  std::function<void(TWindowMsg&, bool&)> Previous;
  // A message that the previous handler has marked as handled does not reach the hooks, and
  // messages other than the two key-down ones end here too.
  void operator()(TWindowMsg& AMsg, bool& AHandled) const {
    if (Previous) Previous(AMsg, AHandled);
    if (AHandled || (AMsg.Message != WM_KEYDOWN && AMsg.Message != WM_SYSKEYDOWN)) return;
    // A hook may add or remove hooks: the list is copied first.
    const auto hooks = ProfilerKeyHooks().Hooks;
    // Hooks run in the order they were added, and the first one that returns true ends the round,
    // so later ones do not see that key. Because a copy is walked, a hook added or removed during
    // the round counts only from the next key.
    for (const auto& [id, hook] : hooks)
      if (hook(AMsg)) {
        AHandled = true;
        return;
      }
  }
};

// Wraps the application's handler unless the hook is already the one in place: target gives null
// when the stored callable is of another type. Without this test each added hook would nest
// another wrapper and the list would run several times for one key.
void EnsureProfilerMessageHook() {
  nx_widgets::TApplication& app = nx_widgets::Application();
  if (app.OnMessage.target<TProfilerMessageHook>()) return;
  // The right side copies the present handler before the assignment replaces it. That copy may be
  // empty, which is why the hook tests Previous before calling it.
  app.OnMessage = TProfilerMessageHook{app.OnMessage};
}

// The extension's hold on the window.
class TNxProfilingControlForm : public TInterfaced<TInterfacedObject, INxProfilerControlForm> {
 public:
  // The form is made without an owner component, so the unique_ptr alone decides its lifetime. The
  // context is connected here because InitializeForm looks up the profiler through it.
  explicit TNxProfilingControlForm(const TIntfPtr<INxApplicationContext>& AAppContext)
      : fForm(std::make_unique<TNxProfilingForm>(nullptr)) {
    fForm->ConnectToAppContext(AAppContext);
  }
  void InitializeForm() override { fForm->Initialize(); }
  void Show() override {
    fForm->BeforeShow();
    fForm->SetWindowState(nx_widgets::TWindowState::wsMaximized);
    fForm->ShowForm();
  }
  TNxProfilingForm* Form() const { return fForm.get(); }

 private:
  std::unique_ptr<TNxProfilingForm> fForm;
};

}  // namespace

int AddProfilerKeyHook(std::function<bool(const TWindowMsg& AMsg)> AHook) {
  EnsureProfilerMessageHook();
  TProfilerKeyHookList& hooks = ProfilerKeyHooks();
  // The number is raised before it is used, so the first hook gets 1 and 0 stays free as the "no
  // hook" value that fKeyHook starts with. Removing a hook does not free its number for a later
  // one.
  hooks.Hooks.emplace_back(++hooks.Last, std::move(AHook));
  return hooks.Last;
}

// A number that is not in the list removes nothing. The message handler itself stays installed,
// even when the list becomes empty.
void RemoveProfilerKeyHook(int AHook) {
  auto& list = ProfilerKeyHooks().Hooks;
  std::erase_if(list, [AHook](const auto& AEntry) { return AEntry.first == AHook; });
}

// ---------------------------------------------------------------------------
// Threads editor

TfrmThreadsEditor::TfrmThreadsEditor(TComponent* AOwner) : TNCLForm(AOwner) {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetText(u"Profiling threads");
  SetBounds(0, 0, 234, 231);
  nx_graphics::TFont font = Font();
  font.Name = u"Tahoma";
  SetFont(font);
  // The bottom strip and its right-aligned button panel are docked first, and the memo then takes
  // the remaining client area. Inside the 164 wide panel the buttons cover 2 to 77 and 83 to 158.
  pnBottom = ProfilingFormPanel(this, this, u"pnBottom", TAlign::alBottom);
  pnBottom->SetHeight(33);
  pnButtons = ProfilingFormPanel(this, pnBottom, u"pnButtons", TAlign::alRight);
  pnButtons->SetWidth(164);
  btnOK = new TNCLButton(this);
  btnOK->SetParent(pnButtons);
  btnOK->SetCaption(u"OK");
  btnOK->SetModalResult(mrOk);
  btnOK->SetBounds(2, 4, 75, 25);
  btnCancel = new TNCLButton(this);
  btnCancel->SetParent(pnButtons);
  btnCancel->SetCaption(u"Storno");
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetBounds(83, 4, 75, 25);
  memThreads = new TNCLMemo(this);
  memThreads->SetParent(this);
  memThreads->SetAlign(TAlign::alClient);
  SetActiveControl(memThreads);
  // The same dialog object is shown again each time the threads are edited, so the focus is put
  // into the memo on each showing and not just on the first.
  OnShow = [this](TObject*) {
    if (memThreads->CanFocus()) memThreads->SetFocus();
  };
}

// ---------------------------------------------------------------------------
// Window

TNxProfilingForm::TNxProfilingForm(TComponent* AOwner) : TNxIntfControl(AOwner) {
  SetText(u"Profiler");
  SetBounds(0, 0, 877, 515);
  nx_graphics::TFont font = Font();
  font.Name = u"MS Shell Dlg 2";
  SetFont(font);

  aclProfiler = new nx_widgets::TActionList(this);
  using nx_widgets::ShortCut;
  // Function keys are given as offsets from VK_F1: Stop is Ctrl+F2, Pause is Shift+F3 and the
  // statistics are Ctrl+F4. The threads action passes 0, which means it has no short cut.
  actStart = NewAction(u"Start", u"Start", ShortCut(VK_F1, nx_widgets::ssCtrl), [this] { Start(); });
  actStop = NewAction(u"Stop", u"Stop", ShortCut(VK_F1 + 1, nx_widgets::ssCtrl), [this] { Stop(); });
  actPause = NewAction(u"Pause", String(), ShortCut(VK_F1 + 2, nx_widgets::ssShift), [this] { Pause(); });
  actLoad = NewAction(u"Open", u"Open file", ShortCut('O', nx_widgets::ssCtrl), [this] { Load(); });
  actSave = NewAction(u"Save", u"Save to file", ShortCut('S', nx_widgets::ssCtrl), [this] { Save(); });
  actShowStatistics =
      NewAction(u"Show statistics", u"Show", ShortCut(VK_F1 + 3, nx_widgets::ssCtrl), [this] { ShowStatistics(); });
  actProfileThreads =
      NewAction(u"Profiling threads", u"Edit  a threads by ID for profiling", 0, [this] { ProfileThreads(); });

  tbFuntions = new TNCLToolBar(this);
  tbFuntions->SetName(u"tbFuntions");
  tbFuntions->SetParent(this);
  tbFuntions->SetAlign(TAlign::alTop);
  tbFuntions->SetButtonWidth(102);
  tbFuntions->SetButtonHeight(kProfilingImageSize + 6);
  tbFuntions->SetShowCaptions(true);
  tbFuntions->SetList(true);
  imgToolBar = std::make_unique<nx_graphics::TImageList>(kProfilingImageSize, kProfilingImageSize);
  imgToolBar->Add(ProfilingToolBarStrip());
  imgToolBarDisable = std::make_unique<nx_graphics::TImageList>(kProfilingImageSize, kProfilingImageSize);
  // The greyed pictures are added in the same order as the normal ones, so one image index serves
  // a button in both its enabled and its disabled state.
  for (int i = 0; i < imgToolBar->Count(); ++i) imgToolBarDisable->Add(GreyedImage(imgToolBar->Image(i)));
  tbFuntions->SetImages(imgToolBar.get());
  tbFuntions->SetDisabledImages(imgToolBarDisable.get());
  auto separator = [this] { (new TToolButton(this, tbFuntions))->SetStyle(TToolButtonStyle::tbsSeparator); };
  // The order of the NewButton calls fixes the picture of each button, since the image index is
  // the position in fButtons. Separators are not entered there and so use up no picture. A button
  // put in between needs its picture at the same place in the strip.
  tbStart = NewButton(actStart);
  tbStop = NewButton(actStop);
  tbPause = NewButton(actPause);
  separator();
  tbProfileThreads = NewButton(actProfileThreads);
  separator();
  tbLoad = NewButton(actLoad);
  tbSave = NewButton(actSave);
  separator();
  tbProcessRAW = NewButton(actShowStatistics);
  // The pictures in the order of the buttons; Pause has no hint and the threads button
  // does not show its own.
  for (size_t i = 0; i < fButtons.size(); ++i) fButtons[i].second->SetImageIndex(static_cast<int>(i));
  for (TToolButton* button : {tbStart, tbStop, tbLoad, tbSave, tbProcessRAW}) button->SetShowHint(true);

  pgcGroupBy = new TNVclPageControl(this);
  pgcGroupBy->SetParent(this);
  pgcGroupBy->SetAlign(TAlign::alClient);
  // The first three sheets stand in the order of fFrames and fOutputs, so the page index can be
  // used directly as an index into both. The hidden fourth sheet, index 3, has no frame.
  const std::pair<TNvclTabSheet**, const char16_t*> sheets[] = {{&tabAreaClassMethod, u"Group By Area, Class, Method"},
                                                                {&tabAreaMethod, u"Group By Area, Method"},
                                                                {&tabArea, u"Group By Area"},
                                                                {&tabCalls, u"tabCalls"}};
  for (const auto& [sheet, caption] : sheets) {
    *sheet = new TNvclTabSheet(this);
    (*sheet)->SetPageControl(pgcGroupBy);
    (*sheet)->SetText(caption);
  }
  tabCalls->SetTabVisible(false);
  pnAreaClassMethod = ProfilingFormPanel(this, tabAreaClassMethod, u"pnAreaClassMethod", TAlign::alClient);
  pnAreaMethod = ProfilingFormPanel(this, tabAreaMethod, u"pnAreaMethod", TAlign::alClient);
  pnArea = ProfilingFormPanel(this, tabArea, u"pnArea", TAlign::alClient);
  pgcGroupBy->SetActivePageIndex(0);
  pgcGroupBy->OnChanging = [this](TObject*, bool&) { TabChanging(); };
  pgcGroupBy->OnChange = [this](TObject*) { TabChange(); };

  fThreadsEdit = new TfrmThreadsEditor(this);
  // The hook sees keys for the whole application, so it first finds the control the message is
  // meant for and takes only keys whose parent form is this window. Answering true when a short
  // cut ran keeps the key from going on to that control.
  fKeyHook = AddProfilerKeyHook([this](const TWindowMsg& AMsg) {
    nx_widgets::TWinControl* control = nx_widgets::Application().FindControl(AMsg.Hwnd);
    if (!control || nx_widgets::GetParentForm(control) != this) return false;
    return IsShortCut(static_cast<Word>(AMsg.WParam), nx_widgets::Application().ShiftState());
  });
}

TNxProfilingForm::~TNxProfilingForm() {
  // The key hook goes first because it captures this window. The frames have no owner and are
  // disposed and deleted here; their slots become null, so ClearData then skips them and only
  // disposes the outputs. If Initialize was not called, the slots are already null.
  RemoveProfilerKeyHook(fKeyHook);
  for (TNxProfilingHandlerFrame*& frame : fFrames) {
    if (!frame) continue;
    frame->Dispose();
    delete std::exchange(frame, nullptr);
  }
  ClearData();
  delete std::exchange(fThreadsEdit, nullptr);
}

void TNxProfilingForm::CreateParams(nx_widgets::TWindowParams& AParams) {
  TNCLForm::CreateParams(AParams);
  CFxShowWindows::CreateRuntimePopupFormParams(this, AParams);
}

TCustomAction* TNxProfilingForm::NewAction(const String& ACaption, const String& AHint, nx_widgets::TShortCut AShortCut,
                                           std::function<void()> AEffect) {
  auto* action = new TCustomAction(this);
  action->SetActionList(aclProfiler);
  action->SetCaption(ACaption);
  action->SetHint(AHint);
  action->SetShortCut(AShortCut);
  // Each action works out the enabled states again after its effect, so Start, Pause and
  // ShowStatistics need not do so themselves.
  action->OnExecute = [this, effect = std::move(AEffect)](TObject*) {
    effect();
    UpdateActions();
  };
  return action;
}

// The button is not tied to the action: a click goes through Execute, and UpdateActions copies the
// enabled state over using the pair stored in fButtons.
TToolButton* TNxProfilingForm::NewButton(TCustomAction* AAction) {
  auto* button = new TToolButton(this, tbFuntions);
  button->SetCaption(AAction->Caption());
  button->SetHint(AAction->Hint());
  button->OnClick = [this, AAction](TObject*) { Execute(AAction); };
  fButtons.emplace_back(AAction, button);
  return button;
}

// The handler's state can have changed since the last update, so the states are refreshed before
// the test. An action that is disabled by then is passed over silently.
void TNxProfilingForm::Execute(TCustomAction* AAction) {
  UpdateActions();
  if (AAction->Enabled()) AAction->Execute();
}

bool TNxProfilingForm::IsShortCut(Word AKey, nx_widgets::TShiftState AShift) {
  const nx_widgets::TShortCut shortCut = nx_widgets::ShortCut(AKey, AShift);
  // A short cut of 0 must not get as far as the search: the threads action carries 0 itself and
  // would match.
  if (shortCut == 0) return false;
  UpdateActions();
  for (int i = 0; i < aclProfiler->ActionCount(); ++i) {
    auto* action = dynamic_cast<TCustomAction*>(aclProfiler->Actions(i));
    if (action && action->ShortCut() == shortCut && action->Enabled()) {
      action->Execute();
      return true;
    }
  }
  return false;
}

void TNxProfilingForm::Initialize() {
  fProfilerHandler = IntfCast<INxProfilingHandler>(GetExtension<INxProfilerACe>(fAppContext));
  // Panel, frame and output with the same index belong together. Only the first frame, grouped by
  // area, class and method, keeps its method detail.
  TNCLPanel* panels[] = {pnAreaClassMethod, pnAreaMethod, pnArea};
  for (size_t i = 0; i < fFrames.size(); ++i) {
    fFrames[i] = new TNxProfilingHandlerFrame(nullptr);
    fFrames[i]->SetDockTo(panels[i]);
    if (i > 0) fFrames[i]->HideMethodDetail();
    fFrames[i]->Initialize();
  }
  pgcGroupBy->SetActivePageIndex(0);
  UpdateActions();
}

void TNxProfilingForm::BeforeShow() { UpdateCaption(); }

void TNxProfilingForm::UpdateCaption() {
  // With the title "App" and the file "a.ap" the caption becomes "App Profiler [a.ap]"; statistics
  // that come from a recording have no file name and no brackets.
  String caption = nx_widgets::Application().Title() + u" Profiler";
  if (!fFileName.empty()) caption += u" [" + fFileName + u"]";
  SetText(caption);
}

void TNxProfilingForm::UpdateActions() {
  const bool enabled = fProfilerHandler && fProfilerHandler->GetEnabled();
  actStart->SetEnabled(!enabled);
  actProfileThreads->SetEnabled(!enabled);
  actStop->SetEnabled(enabled);
  actPause->SetEnabled(enabled);
  // Statistics of a recording need at least one Pause in this window. The flag stays set from then
  // on, and opening a file does not set it.
  actShowStatistics->SetEnabled(!enabled && fFirstStop);
  // Saved are the three outputs together: never one that is missing.
  actSave->SetEnabled(fOutputs[0] && fOutputs[1] && fOutputs[2]);
  for (const auto& [action, button] : fButtons) button->SetEnabled(action->Enabled());
}

void TNxProfilingForm::Start() {
  for (const String& line : fThreadsEdit->memThreads->Lines()) {
    int64_t id = 0;
    // A line that is not a number counts as 0 and is skipped, as are blank lines. Only the low 32
    // bits are kept: 4294967301 gives thread 5, and 4294967296 gives 0 and is skipped too. The
    // threads are handed over before Start, so that the selection is in place when recording
    // begins.
    if (!TryStrToInt64(Trim(line), id)) id = 0;
    const Cardinal thread = static_cast<Cardinal>(static_cast<uint64_t>(id) & 0xFFFFFFFFu);
    if (thread != 0) fProfilerHandler->AddEnabledThread(thread);
  }
  fProfilerHandler->Start();
}

void TNxProfilingForm::Pause() {
  fProfilerHandler->Stop();
  // Set only after the handler has stopped without an exception, as this flag opens the way to the
  // statistics.
  fFirstStop = true;
}

void TNxProfilingForm::Stop() {
  // Both steps go through Execute and so obey the enabling rules. Running Pause turns the handler
  // off and sets fFirstStop, which is what enables the statistics for the second step; if the
  // handler still reports itself enabled, that step does nothing.
  Execute(actPause);
  Execute(actShowStatistics);
}

void TNxProfilingForm::ClearData() {
  // The frames let go of their data first, because the method lists they show are interfaces of
  // the very outputs disposed next. Each slot is emptied before its output is disposed, so an
  // output cannot be disposed twice through it.
  for (TNxProfilingHandlerFrame* frame : fFrames)
    if (frame) frame->DisposeData();
  for (TIntfPtr<INxProfilerOutput>& output : fOutputs)
    if (TIntfPtr<INxProfilerOutput> o = std::exchange(output, nullptr)) IntfCast<INxDisposable>(o)->Dispose();
}

void TNxProfilingForm::ShowStatistics() {
  ClearData();
  auto destination = [](const TIntfPtr<INxProfilerOutput>& AOutput) {
    return TIntfPtr<IInterface>(static_cast<INxProfilerOutput*>(AOutput.get()));
  };
  // The export empties the data store: the next statistics cover what comes after.
  fOutputs[0] = CFxProfilerOutputStatistic::New(fProfilerHandler);
  IntfCast<INxExportStatistics>(fProfilerHandler)->ExportStatistics(destination(fOutputs[0]), ogbAreaClassMethod);
  fFrames[0]->SetMethodsList(IntfCast<INxMethodsList>(fOutputs[0]));
  // The coarser groupings are built from the first output and not from the handler, whose store
  // the first export has emptied. Output 1 takes groupings[0], by area and method, and output 2
  // takes groupings[1], by area.
  const TNxOutputGroupBy groupings[] = {ogbAreaMethod, ogbArea};
  for (size_t i = 1; i < fOutputs.size(); ++i) {
    fOutputs[i] = CFxProfilerOutputStatistic::New(fProfilerHandler);
    IntfCast<INxExportStatistics>(fOutputs[0])->ExportStatistics(destination(fOutputs[i]), groupings[i - 1]);
    fFrames[i]->SetMethodsList(IntfCast<INxMethodsList>(fOutputs[i]));
  }
  // What is shown now comes from the recording, so the name of a file opened or saved earlier must
  // leave the caption.
  fFileName.clear();
  UpdateCaption();
}

void TNxProfilingForm::OpenFile(const String& AFileName) {
  TProfilingFormHourGlass hourGlass;
  // Read whole first: a file that cannot be read leaves the statistics shown as they are.
  TNxProfileOutputs outputs = CFxProfilerOutputStatistic::LoadFromFile(fProfilerHandler, AFileName);
  ClearData();
  for (size_t i = 0; i < fOutputs.size(); ++i) {
    fOutputs[i] = outputs[i];
    fFrames[i]->SetMethodsList(IntfCast<INxMethodsList>(fOutputs[i]));
  }
  fFileName = AFileName;
  UpdateCaption();
  // Needed here because this method can also be called through INxProfilingFile, outside any
  // action that would refresh the states afterwards. The new outputs are what enables saving.
  UpdateActions();
}

void TNxProfilingForm::SaveFile(const String& AFileName) {
  if (!(fOutputs[0] && fOutputs[1] && fOutputs[2])) throw EProfiler(SProfilerAssertion);
  TProfilingFormHourGlass hourGlass;
  // The profile is built completely in memory first, so an error while writing it out leaves an
  // existing file untouched.
  TMemoryStream stream;
  CFxProfilerOutputStatistic::WriteProfile(&stream, TNxProfileOutputs{fOutputs[0], fOutputs[1], fOutputs[2]});
  const auto* bytes = static_cast<const Byte*>(stream.Memory());
  // The file is replaced whole or not at all.
  WriteFileAtomically(AFileName, TBytes(bytes, bytes + stream.Size()));
  // Reached only when the file has been written; after a failure the caption keeps the former
  // name.
  fFileName = AFileName;
  UpdateCaption();
}

void TNxProfilingForm::Load() {
  nx_widgets::TOpenDialog dialog(nullptr);
  dialog.SetDefaultExt(u"*.ap");
  dialog.SetFilter(cFileFilter);
  dialog.SetOptions(nx_widgets::ofHideReadOnly | kProfilerPathMustExist | kProfilerFileMustExist |
                    nx_widgets::ofEnableSizing);
  if (!dialog.Execute(Handle())) return;
  try {
    OpenFile(dialog.FileName());
  } catch (const Exception& E) {
    ShowSimpleMessage(E.Message(), this);
  }
}

void TNxProfilingForm::Save() {
  TNCLSaveDialog dialog(nullptr);
  dialog.SetDefaultExt(u"*.ap");
  dialog.SetFilter(cFileFilter);
  dialog.SetOptions(nx_widgets::ofOverwritePrompt | nx_widgets::ofHideReadOnly | kProfilerPathMustExist |
                    nx_widgets::ofEnableSizing);
  if (!dialog.Execute(static_cast<nx_widgets::TCustomForm*>(this))) return;
  try {
    SaveFile(dialog.FileName());
  } catch (const Exception& E) {
    ShowSimpleMessage(E.Message(), this);
  }
}

void TNxProfilingForm::ProfileThreads() {
  // The memo itself is the stored list of threads, which Start reads. The dialog edits it
  // directly, so leaving with anything but OK has to put the former text back.
  const String saved = fThreadsEdit->memThreads->Text();
  if (NCLDialog::ShowModal(fThreadsEdit, static_cast<nx_widgets::TCustomForm*>(this)) != mrOk)
    fThreadsEdit->memThreads->SetText(saved);
}

TNxProfilingHandlerFrame* TNxProfilingForm::ActiveFrame() const {
  const int index = pgcGroupBy->ActivePageIndex();
  // Gives null when no page is active, for the hidden fourth sheet, and before Initialize has made
  // the frames; callers test for it.
  return index >= 0 && index < static_cast<int>(fFrames.size()) ? fFrames[static_cast<size_t>(index)] : nullptr;
}

// Remembers the frame being left while its page is still the active one; after the change it could
// no longer be found through ActiveFrame.
void TNxProfilingForm::TabChanging() { fLastActivateFrame = ActiveFrame(); }

void TNxProfilingForm::TabChange() {
  TNxProfilingHandlerFrame* frame = ActiveFrame();
  if (frame && fLastActivateFrame && frame != fLastActivateFrame) frame->UpdateSettings(fLastActivateFrame);
}

void TNxProfilingForm::SelectTab(int AIndex) {
  if (AIndex == pgcGroupBy->ActivePageIndex()) return;
  // Runs the same two steps around the switch as the page control's events do, in the same order.
  // Selecting the tab already shown returns earlier, so no settings are handed over.
  TabChanging();
  pgcGroupBy->SetActivePageIndex(AIndex);
  TabChange();
}

void TNxProfilingForm::WndProc(TMessage& AMessage) {
  TNCLForm::WndProc(AMessage);
  // The base class handles the message first. Of the frames, only the one on the active tab is
  // told, and nothing happens when there is none.
  if (AMessage.Msg == NXM_FORMACTIVITY && AMessage.WParam == 1)
    if (TNxProfilingHandlerFrame* frame = ActiveFrame()) frame->FormActivate();
}

// ---------------------------------------------------------------------------

TIntfPtr<INxProfilerControlForm> NewProfilingControlForm(const TIntfPtr<INxApplicationContext>& AAppContext) {
  // The window comes back connected but not initialised: InitializeForm has to be called before
  // Show, or the tabs have no frames.
  return TIntfPtr<INxProfilerControlForm>(new TNxProfilingControlForm(AAppContext));
}

void InstallProfilerWindows() {
  SetProfilerWindowInstaller([](TNxProfilerProject& AProject, const TIntfPtr<INxProfilerACe>& AProfiler) {
    // The window factory is set only on a profiler of this concrete class; with any other, or
    // none, the key hook below is still added.
    if (auto* ace = dynamic_cast<TNxProfilerACe*>(AProfiler.get())) ace->SetControlFormFactory(&NewProfilingControlForm);
    TNxProfilerProject* project = &AProject;
    const int hook = AddProfilerKeyHook([project](const TWindowMsg& AMsg) {
      const nx_widgets::TApplication& app = nx_widgets::Application();
      TNxProfilerKeyEvent key;
      key.Key = static_cast<Word>(AMsg.WParam);
      // The message carries just the key code, so the modifier keys are read from the application
      // at the moment the key arrives.
      key.Ctrl = app.KeyPressed(VK_CONTROL);
      key.Shift = app.KeyPressed(VK_SHIFT);
      key.Alt = app.KeyPressed(VK_MENU);
      project->ShortCut(key);
      // The key goes on to its window as well.
      return false;
    });
    // The hook holds a plain pointer to the project, so the function returned here must be called
    // before the project is destroyed.
    return std::function<void()>([hook] { RemoveProfilerKeyHook(hook); });
  });
}

}  // namespace nx_nvcl

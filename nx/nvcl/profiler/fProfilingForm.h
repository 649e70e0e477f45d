// The profiling window TNxProfilingForm: starts, pauses and stops profiling, restricts it to
// chosen threads (the threads editor TfrmThreadsEditor), builds the statistics of the
// recording for the three groupings and shows them in three tabs, one data view each, and
// opens and saves profile files (".ap"). The profiler extension makes the window on the first
// request to show it, through the factory that InstallProfilerWindows gives it; the same
// installer lets the profiler's project see every key before it is dispatched, so
// Ctrl+Shift+Alt+F12 opens the window.
#pragma once

#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "nx/profilere/iProfilerIntf.h"
#include "platform/widgets/kernel/ActnList.h"
#include "platform/widgets/menus/ToolBar.h"

#include <array>
#include <memory>

class TNxProfilerProject;

namespace nx_nvcl {

class TNCLPanel;
class TNCLMemo;
class TNCLButton;
class TNCLToolBar;
class TNxProfilingHandlerFrame;
class TNVclPageControl;
class TNvclTabSheet;

// The one operation through which a profile file is shown.
class INxProfilingFile : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{0E5A7C3B-54D1-4F0E-9B8A-7C21D3F6A9E4}");
  virtual void OpenFile(const String& AFileName) = 0;
};

// The thread ids to profile, one a line.
class TfrmThreadsEditor : public TNCLForm {
 public:
  explicit TfrmThreadsEditor(TComponent* AOwner);
  TNCLMemo* memThreads = nullptr;
  TNCLPanel* pnBottom = nullptr;
  TNCLPanel* pnButtons = nullptr;
  TNCLButton* btnOK = nullptr;
  TNCLButton* btnCancel = nullptr;
};

class TNxProfilingForm : public TNxIntfControl<TNCLForm, INxToolForm, INxProfilingFile> {
 public:
  static constexpr const char16_t* cFileFilter = u"Súbory profilera (*.ap)|*.ap|Všetky súbory (*.*)|*.*";

  explicit TNxProfilingForm(TComponent* AOwner);
  ~TNxProfilingForm() override;

  TNCLToolBar* tbFuntions = nullptr;
  nx_widgets::TToolButton* tbStart = nullptr;
  nx_widgets::TToolButton* tbStop = nullptr;
  nx_widgets::TToolButton* tbPause = nullptr;
  nx_widgets::TToolButton* tbProfileThreads = nullptr;
  nx_widgets::TToolButton* tbLoad = nullptr;
  nx_widgets::TToolButton* tbSave = nullptr;
  nx_widgets::TToolButton* tbProcessRAW = nullptr;
  // The tool bar's pictures (20 x 20) and their greyed forms, in the order of the buttons:
  // start, stop, pause, threads, open, save, statistics.
  std::unique_ptr<nx_graphics::TImageList> imgToolBar;
  std::unique_ptr<nx_graphics::TImageList> imgToolBarDisable;
  TNVclPageControl* pgcGroupBy = nullptr;
  TNvclTabSheet* tabAreaClassMethod = nullptr;
  TNvclTabSheet* tabAreaMethod = nullptr;
  TNvclTabSheet* tabArea = nullptr;
  TNvclTabSheet* tabCalls = nullptr;
  TNCLPanel* pnAreaClassMethod = nullptr;
  TNCLPanel* pnAreaMethod = nullptr;
  TNCLPanel* pnArea = nullptr;
  nx_widgets::TActionList* aclProfiler = nullptr;
  nx_widgets::TCustomAction* actStart = nullptr;
  nx_widgets::TCustomAction* actStop = nullptr;
  nx_widgets::TCustomAction* actPause = nullptr;
  nx_widgets::TCustomAction* actLoad = nullptr;
  nx_widgets::TCustomAction* actSave = nullptr;
  nx_widgets::TCustomAction* actShowStatistics = nullptr;
  nx_widgets::TCustomAction* actProfileThreads = nullptr;

  void ConnectToAppContext(const TIntfPtr<INxApplicationContext>& AAppContext) { fAppContext = AAppContext; }
  void Initialize();
  // The caption, before the window is shown.
  void BeforeShow();
  // INxProfilingFile: reads the file into three new outputs and shows them. A failure
  // leaves the views without lists and the caption as it was, and passes on.
  void OpenFile(const String& AFileName) override;
  // Writes the three outputs shown as a profile file (an existing file is replaced).
  void SaveFile(const String& AFileName);
  // The enabling rules of the actions (and their buttons).
  void UpdateActions();
  // The short cut of an enabled action runs it; True when one did.
  bool IsShortCut(Word AKey, nx_widgets::TShiftState AShift);
  // The user moves to the tab: the view left hands its settings to the new one.
  void SelectTab(int AIndex);

  TNxProfilingHandlerFrame* Frame(int AIndex) const { return fFrames[static_cast<size_t>(AIndex)]; }
  TIntfPtr<INxProfilerOutput> Output(int AIndex) const { return fOutputs[static_cast<size_t>(AIndex)]; }
  const String& FileName() const { return fFileName; }
  bool FirstStop() const { return fFirstStop; }
  TfrmThreadsEditor* ThreadsEditor() const { return fThreadsEdit; }

  void WndProc(TMessage& AMessage) override;

 protected:
  void CreateParams(nx_widgets::TWindowParams& AParams) override;

 private:
  void Execute(nx_widgets::TCustomAction* AAction);
  void Start();
  void Pause();
  void Stop();
  void ShowStatistics();
  void Load();
  void Save();
  void ClearData();
  void ProfileThreads();
  void UpdateCaption();
  void TabChanging();
  void TabChange();
  TNxProfilingHandlerFrame* ActiveFrame() const;
  nx_widgets::TCustomAction* NewAction(const String& ACaption, const String& AHint, nx_widgets::TShortCut AShortCut,
                                       std::function<void()> AEffect);
  nx_widgets::TToolButton* NewButton(nx_widgets::TCustomAction* AAction);

  TIntfPtr<INxApplicationContext> fAppContext;
  TIntfPtr<INxProfilingHandler> fProfilerHandler;
  std::array<TIntfPtr<INxProfilerOutput>, 3> fOutputs;
  std::array<TNxProfilingHandlerFrame*, 3> fFrames{};
  bool fFirstStop = false;
  String fFileName;
  TNxProfilingHandlerFrame* fLastActivateFrame = nullptr;
  TfrmThreadsEditor* fThreadsEdit = nullptr;
  std::vector<std::pair<nx_widgets::TCustomAction*, nx_widgets::TToolButton*>> fButtons;
  int fKeyHook = 0;
};

// The profiling window as the profiler extension holds it: made with the application's
// lifetime in mind (the holder frees it), connected, initialised, shown non-modally.
TIntfPtr<INxProfilerControlForm> NewProfilingControlForm(const TIntfPtr<INxApplicationContext>& AAppContext);

// Hands the window layer's part to the profiler: its window factory, and a key hook that
// gives every key down to the project's ShortCut before it is dispatched. The profiler's
// project calls it when it initialises (SetProfilerWindowInstaller).
void InstallProfilerWindows();

// A hook that sees every key down (WM_KEYDOWN, WM_SYSKEYDOWN) of the current application
// before it is dispatched; True marks the key handled. Answers its number for removal.
int AddProfilerKeyHook(std::function<bool(const TWindowMsg& AMsg)> AHook);
void RemoveProfilerKeyHook(int AHook);

}  // namespace nx_nvcl

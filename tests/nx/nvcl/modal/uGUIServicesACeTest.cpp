// The task-bar and GUI services extensions: progress to the main window and the visible
// forms, every call False without a task-bar list, parent forms that show dialogs over
// themselves, the language rule, and their registration by the GUI project extension.
#include "nx/nvcl/dialogs/fWaitWin.h"
#include "nx/nvcl/modal/uGUIServicesACe.h"
#include "nx/nvcl/menus/uNCLMultiAction.h"

#include "base/lib/Core/frame/projects/iProject.h"
#include "base/lib/Core/frame/projects/uUlvexProject.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/modal/uDialogServices.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/services/uWinTaskBarACe.h"
#include "tests/base/lib/Core/FrameTestSupport.h"
#include "tests/base/lib/Core/ProjectTestSupport.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace nvcl_test {
namespace {

// A task-bar list that writes each call into a log and answers S_OK (or fails HrInit).
class TRecordingTaskbarList : public TInterfaced<TInterfacedObject, ITaskbarList3> {
 public:
  explicit TRecordingTaskbarList(HRESULT AInit = S_OK) : fInit(AInit) {}
  HRESULT HrInit() override { return fInit; }
  HRESULT SetProgressState(HWND AWindow, int AFlags) override {
    Calls.push_back("state " + std::to_string(AWindow) + " " + std::to_string(AFlags));
    return S_OK;
  }
  HRESULT SetProgressValue(HWND AWindow, UInt64 ACompleted, UInt64 ATotal) override {
    Calls.push_back("value " + std::to_string(AWindow) + " " + std::to_string(ACompleted) + "/" + std::to_string(ATotal));
    return S_OK;
  }
  HRESULT AddTab(HWND AWindow) override { return Record("add", AWindow); }
  HRESULT DeleteTab(HWND AWindow) override { return Record("delete", AWindow); }
  HRESULT RegisterTab(HWND ATab, HWND AWindow) override { return Record("register", ATab); }
  HRESULT UnregisterTab(HWND ATab) override { return E_FAIL; }
  std::vector<std::string> Calls;

 private:
  HRESULT Record(const char* AWhat, HWND AWindow) {
    Calls.push_back(std::string(AWhat) + " " + std::to_string(AWindow));
    return S_OK;
  }
  HRESULT fInit;
};

// The extension with the test's list in place of the shell's, handed over as the shell
// hands its own: the extension keeps the only reference.
class TTestTaskBarACe : public TNxWinTaskBarACe {
 public:
  explicit TTestTaskBarACe(const TIntfPtr<ITaskbarList3>& AList) : fList(AList) {}

 protected:
  TIntfPtr<ITaskbarList3> NewTaskBarList() override { return std::exchange(fList, nullptr); }

 private:
  TIntfPtr<ITaskbarList3> fList;
};

class TaskBarTest : public NvclTest {
 protected:
  void TearDown() override {
    IntfCast<INxDisposable>(fContext)->Dispose();
    NvclTest::TearDown();
  }
  TIntfPtr<INxWinTaskBarACe> Register(TNxWinTaskBarACe* AExtension) {
    IntfCast<INxApplicationContextInternals>(fContext)->RegisterExtension(
        INxWinTaskBarACe::IID, TIntfPtr<IInterface>(static_cast<INxWinTaskBarACe*>(AExtension)));
    return GetExtension<INxWinTaskBarACe>(fContext);
  }
  TIntfPtr<INxApplicationContext> fContext = NxCreate<TNxApplicationContext>();
};

TEST_F(TaskBarTest, ProgressGoesToTheMainWindowAndEveryVisibleFormWithAWindow) {
  TForm main(nullptr), hidden(nullptr), other(nullptr);
  main.SetBounds(0, 0, 100, 100);
  other.SetBounds(0, 0, 100, 100);
  main.ShowForm();
  hidden.HandleNeeded();
  other.ShowForm();
  TIntfPtr<TRecordingTaskbarList> list(new TRecordingTaskbarList());
  auto bar = Register(NxCreate<TTestTaskBarACe>(TIntfPtr<ITaskbarList3>(list.get())));
  const std::string m = std::to_string(main.Handle()), o = std::to_string(other.Handle());
  ASSERT_TRUE(hidden.HandleAllocated());

  Application().SetMainForm(&main);
  bar->SetProgressStateAll(tbpsPaused);
  EXPECT_EQ(list->Calls, (std::vector<std::string>{"state " + m + " 8", "state " + m + " 8", "state " + o + " 8"}));
  list->Calls.clear();
  bar->SetProgressValueAll(3, 10);
  EXPECT_EQ(list->Calls.size(), 3u);
  EXPECT_EQ(list->Calls[2], "value " + o + " 3/10");
  Application().SetMainForm(nullptr);
  list->Calls.clear();
  struct {
    TNxTaskBarProgressState State;
    int Flag;
  } const flags[] = {{tbpsNone, 0}, {tbpsIndeterminate, 1}, {tbpsNormal, 2}, {tbpsError, 4}, {tbpsPaused, 8}};
  for (const auto& f : flags) {
    EXPECT_TRUE(bar->SetProgressState(7, f.State));
    EXPECT_EQ(list->Calls.back(), "state 7 " + std::to_string(f.Flag));
  }
  EXPECT_TRUE(bar->AddTab(5));
  EXPECT_TRUE(bar->DeleteTab(5));
  EXPECT_TRUE(bar->RegisterTab(6, 5));
  EXPECT_FALSE(bar->UnregisterTab(6));  // the list did not answer S_OK
}

// Without a main form the main window is none (0), whichever form came first: a hidden
// form made first, with its window, hears nothing of the progress.
TEST_F(TaskBarTest, WithoutAMainFormAHiddenFirstFormHearsNothing) {
  TForm hidden(nullptr), shown(nullptr);
  hidden.HandleNeeded();
  shown.SetBounds(0, 0, 100, 100);
  shown.ShowForm();
  ASSERT_EQ(Application().MainForm(), nullptr);
  TIntfPtr<TRecordingTaskbarList> list(new TRecordingTaskbarList());
  auto bar = Register(NxCreate<TTestTaskBarACe>(TIntfPtr<ITaskbarList3>(list.get())));
  bar->SetProgressStateAll(tbpsPaused);
  bar->SetProgressValueAll(1, 4);
  const std::string s = std::to_string(shown.Handle());
  EXPECT_EQ(list->Calls, (std::vector<std::string>{"state 0 8", "state " + s + " 8", "value 0 1/4",
                                                   "value " + s + " 1/4"}));
}

TEST_F(TaskBarTest, WithoutATaskBarListEveryCallAnswersFalse) {
  for (bool failingInit : {false, true}) {
    TIntfPtr<TRecordingTaskbarList> list(new TRecordingTaskbarList(E_FAIL));
    TIntfPtr<INxWinTaskBarACe> bar;
    if (failingInit) {
      bar = Register(NxCreate<TTestTaskBarACe>(TIntfPtr<ITaskbarList3>(list.get())));
    } else {
      bar = Register(NxCreate<TNxWinTaskBarACe>());  // no shell on this window system
    }
    TForm form(nullptr);
    form.ShowForm();
    EXPECT_FALSE(bar->SetProgressState(form.Handle(), tbpsNormal));
    EXPECT_FALSE(bar->SetProgressValue(form.Handle(), 1, 2));
    EXPECT_FALSE(bar->AddTab(form.Handle()));
    EXPECT_FALSE(bar->DeleteTab(form.Handle()));
    EXPECT_FALSE(bar->RegisterTab(1, form.Handle()));
    EXPECT_FALSE(bar->UnregisterTab(1));
    bar->SetProgressStateAll(tbpsError);
    bar->SetProgressValueAll(1, 2);
    EXPECT_TRUE(list->Calls.empty());
    IntfCast<INxApplicationContextInternals>(fContext)->UnregisterExtension(INxWinTaskBarACe::IID, true);
  }
}

// A list that answers every call with AAnswer and keeps the last progress value.
class TAnsweringTaskbarList : public TRecordingTaskbarList {
 public:
  explicit TAnsweringTaskbarList(HRESULT AAnswer) : fAnswer(AAnswer) {}
  HRESULT SetProgressValue(HWND AWindow, UInt64 ACompleted, UInt64 ATotal) override {
    Completed = ACompleted, Total = ATotal;
    return fAnswer;
  }
  HRESULT SetProgressState(HWND, int) override { return fAnswer; }
  HRESULT AddTab(HWND) override { return fAnswer; }
  UInt64 Completed = 0, Total = 0;

 private:
  HRESULT fAnswer;
};

// The extension whose shell list cannot be made: making it raises the framework's error or
// another one.
class TRaisingTaskBarACe : public TNxWinTaskBarACe {
 public:
  explicit TRaisingTaskBarACe(bool AFrameworkError) : fFrameworkError(AFrameworkError) {}

 protected:
  TIntfPtr<ITaskbarList3> NewTaskBarList() override {
    if (fFrameworkError) throw EIntfCastError(u"no task-bar list");
    throw std::runtime_error("no task-bar list");
  }

 private:
  bool fFrameworkError;
};

TEST_F(TaskBarTest, OnlyAnOkAnswerIsSuccessAndAFailedListIsNoList) {
  TIntfPtr<TAnsweringTaskbarList> list(new TAnsweringTaskbarList(S_FALSE));
  auto bar = Register(NxCreate<TTestTaskBarACe>(TIntfPtr<ITaskbarList3>(list.get())));
  EXPECT_FALSE(bar->SetProgressState(7, tbpsNormal));
  EXPECT_FALSE(bar->AddTab(7));
  // The largest values reach the list as they are.
  EXPECT_FALSE(bar->SetProgressValue(7, UINT64_MAX - 1, UINT64_MAX));
  EXPECT_EQ(list->Completed, UINT64_MAX - 1);
  EXPECT_EQ(list->Total, UINT64_MAX);
  IntfCast<INxApplicationContextInternals>(fContext)->UnregisterExtension(INxWinTaskBarACe::IID, true);
  // A list that raises while it is made leaves the extension without one, and quiet.
  for (bool frameworkError : {true, false}) {
    TIntfPtr<INxWinTaskBarACe> none;
    EXPECT_NO_THROW(none = Register(NxCreate<TRaisingTaskBarACe>(frameworkError)));
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->SetProgressState(7, tbpsNormal));
    EXPECT_NO_THROW(none->SetProgressValueAll(1, 2));
    IntfCast<INxApplicationContextInternals>(fContext)->UnregisterExtension(INxWinTaskBarACe::IID, true);
  }
}

// A list that says when it goes.
class TGoingTaskbarList : public TRecordingTaskbarList {
 public:
  explicit TGoingTaskbarList(bool& AGone) : fGone(AGone) {}
  ~TGoingTaskbarList() override { fGone = true; }

 private:
  bool& fGone;
};

// The context's end finalises the extension: the shell's list is let go even while the
// extension itself is still held, and the extension is quiet from then on.
TEST_F(NvclTest, TheTaskBarListGoesWithTheContextsEnd) {
  bool gone = false;
  TIntfPtr<INxApplicationContext> context = NxCreate<TNxApplicationContext>();
  IntfCast<INxApplicationContextInternals>(context)->RegisterExtension(
      INxWinTaskBarACe::IID,
      TIntfPtr<IInterface>(static_cast<INxWinTaskBarACe*>(
          NxCreate<TTestTaskBarACe>(TIntfPtr<ITaskbarList3>(new TGoingTaskbarList(gone))))));
  TIntfPtr<INxWinTaskBarACe> bar = GetExtension<INxWinTaskBarACe>(context);
  EXPECT_TRUE(bar->AddTab(3));
  EXPECT_FALSE(gone);
  IntfCast<INxDisposable>(context)->Dispose();
  EXPECT_TRUE(gone);
  EXPECT_FALSE(bar->AddTab(3));
}

TEST(GUIServices, ControlsAreWidenedForEnglishAndGermanOnly) {
  const std::pair<const char16_t*, bool> cases[] = {
      {u"en", true}, {u"de", true}, {u"cs", false}, {u"sk", false}, {u"", false}, {u"EN", false}};
  for (const auto& [lang, expected] : cases)
    EXPECT_EQ(TNxGUIServicesACe::AdjustControlsNeededFor(lang), expected) << Narrow(lang);
  TIntfPtr<INxGUIServicesACe> services(static_cast<INxGUIServicesACe*>(NxCreate<TNxGUIServicesACe>()));
  EXPECT_FALSE(services->AdjustControlsNeeded());  // the user interface speaks "cs"
  IntfCast<INxDisposable>(services)->Dispose();
}

class TPauseLog : public TInterfaced<TInterfacedObject, INxWaitWinPause> {
 public:
  void Break() override { Log.push_back("break"); }
  void UnBreak() override { Log.push_back("unbreak"); }
  std::vector<std::string> Log;
};

TEST_F(NvclTest, ParentFormsAreNewEachTimeAndShowDialogsOverTheirForm) {
  nx_nvcl::TNxDialogServices* services = new nx_nvcl::TNxDialogServices();
  TIntfPtr<nx_nvcl::INxDialogServices> keep(services);
  auto none = services->NewParentForm(nullptr);
  EXPECT_EQ(none->GetParentForm(), nullptr);
  TForm parent(nullptr), dialog(nullptr);
  parent.SetBounds(0, 0, 300, 200);
  dialog.SetBounds(10, 10, 100, 50);
  parent.ShowForm();
  auto a = services->NewParentForm(&parent);
  auto b = services->NewParentForm(&parent);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->GetParentForm(), &parent);

  TIntfPtr<TPauseLog> pause(new TPauseLog());
  auto before = CFxShowWindows::SetThreadWaitWinPause(TIntfPtr<INxWaitWinPause>(pause.get()));
  TCustomForm* popupDuring = nullptr;
  fApp.SetModalHook([&](TCustomForm& AForm) {
    popupDuring = AForm.PopupParent();
    pause->Log.push_back("modal");
    AForm.SetModalResult(mrYes);
  });
  EXPECT_EQ(a->ShowModalOnMe(&dialog), mrYes);
  fApp.SetModalHook(nullptr);
  CFxShowWindows::SetThreadWaitWinPause(before);
  EXPECT_EQ(popupDuring, &parent);
  EXPECT_EQ(dialog.PopupParent(), nullptr);
  EXPECT_EQ(pause->Log, (std::vector<std::string>{"break", "modal", "unbreak"}));
}


TEST(GUIProjectExtensions, TheGUIProjectRegistersTheTaskBarAndTheGUIServices) {
  TFrameSandbox box{"nx_nvcl_gui"};
  TIntfPtr<INxApplicationContext> top = NxCreate<TNxApplicationContext>();
  TIntfPtr<INxApplicationContext> own = IntfCast<INxApplicationContextInternals>(top)->NewChildContext();
  TIntfPtr<TTestProject> project(new TTestProject(own));
  std::vector<TIntfPtr<INxProjectExtension>> extensions;
  auto add = [&](TIntfPtr<INxProjectExtension> AExtension) {
    IntfCast<INxAppContext2>(AExtension)->ConnectToAppContext(own);
    AExtension->RegisterAplicationContextExtensions(project.get(), top);
    extensions.push_back(AExtension);
    return AExtension;
  };
  const TNxGUIExtensionsInstaller before = SetGUIExtensionsInstaller({});
  const nx_nvcl::TNCLChoiceDialog choiceBefore = nx_nvcl::SetChoiceDialog(nullptr);
  InstallGUIExtensions();
  add(TIntfPtr<INxProjectExtension>(static_cast<INxProjectExtension*>(NxCreate<TNxUlvexProject>())));
  auto gui = add(TIntfPtr<INxProjectExtension>(static_cast<INxProjectExtension*>(NxCreate<TNxGUIProject>())));
  gui->RunPreparation(project.get());
  SetGUIExtensionsInstaller(before);

  auto services = TryGetExtension<INxGUIServicesACe>(own);
  ASSERT_TRUE(services);
  ASSERT_TRUE(services->GetDialogServices());
  EXPECT_EQ(services->GetDialogServices()->NewParentForm(nullptr)->GetParentForm(), nullptr);
  auto bar = TryGetExtension<INxWinTaskBarACe>(own);
  ASSERT_TRUE(bar);
  EXPECT_FALSE(bar->AddTab(1));  // no task-bar list on this window system
  // The image lists too, made on the first lookup; the global context is the top one.
  EXPECT_EQ(GlobalAppContext().get(), top.get());
  auto images = TryGetExtension<INxImageListACe>(own);
  ASSERT_TRUE(images);
  EXPECT_EQ(images->ImageListCount(), 58);
  // The wait windows: the module's routines reach the thread's manager, which paints while
  // busy, shows the task bar's progress and has the form board by default.
  nx_nvcl::TNxWaitWinManager& manager = nx_nvcl::WaitWinManager();
  EXPECT_TRUE(manager.ProcessFormsMessages());
  EXPECT_EQ(manager.WinTaskBarACe().get(), bar.get());
  ASSERT_TRUE(nx_nvcl::FormWaitWinBoard());
  EXPECT_EQ(manager.DefaultWaitWinBoard().get(), nx_nvcl::FormWaitWinBoard().get());
  ::WaitWinStart(u"Export", u"Prebieha…", 0);
  EXPECT_EQ(manager.Count(), 1);
  ::WaitWinStop(0);
  EXPECT_EQ(manager.Count(), 0);
  // The multi-actions ask in the framework's choice dialog.
  {
    const nx_nvcl::TNCLChoiceDialog installed = nx_nvcl::SetChoiceDialog(nullptr);
    EXPECT_TRUE(installed);
    nx_nvcl::SetChoiceDialog(installed);
  }
  for (const String& line : project->fLines) {
    EXPECT_EQ(line.find(u"TNxWaitWinManager is not present"), String::npos);
    EXPECT_EQ(line.find(u"INxImageListACe is not present"), String::npos);
    EXPECT_EQ(line.find(u"INxWinTaskBarACe is not present"), String::npos);
    EXPECT_EQ(line.find(u"INxGUIServicesACe is not present"), String::npos);
  }
  for (auto& x : extensions) IntfCast<INxDisposable>(x)->Dispose();
  EXPECT_EQ(GlobalAppContext(), nullptr);
  EXPECT_FALSE(nx_nvcl::FormWaitWinBoard());
  EXPECT_FALSE(manager.WinTaskBarACe());
  EXPECT_FALSE(dynamic_cast<nx_nvcl::TNxWaitWinDialogServices*>(::DialogServices().get()));
  EXPECT_FALSE(nx_nvcl::SetChoiceDialog(choiceBefore)) << "the dialog before the extensions is back";
  nx_nvcl::FinalizeWaitWinThread();
  IntfCast<INxDisposable>(own)->Dispose();
  IntfCast<INxDisposable>(top)->Dispose();
}


// The application's main form, where it names one, is the main window, whichever form came
// first; no form at all gives the window 0.
TEST_F(TaskBarTest, TheApplicationsMainFormIsTheMainWindow) {
  TIntfPtr<TRecordingTaskbarList> list(new TRecordingTaskbarList());
  auto bar = Register(NxCreate<TTestTaskBarACe>(TIntfPtr<ITaskbarList3>(list.get())));
  bar->SetProgressStateAll(tbpsNormal);
  EXPECT_EQ(list->Calls, (std::vector<std::string>{"state 0 2"}));
  list->Calls.clear();
  TForm first(nullptr), second(nullptr);
  first.SetBounds(0, 0, 100, 100);
  second.SetBounds(0, 0, 100, 100);
  first.ShowForm();
  second.ShowForm();
  Application().SetMainForm(&second);
  bar->SetProgressStateAll(tbpsError);
  Application().SetMainForm(nullptr);
  const std::string f = std::to_string(first.Handle()), s = std::to_string(second.Handle());
  EXPECT_EQ(list->Calls, (std::vector<std::string>{"state " + s + " 4", "state " + f + " 4", "state " + s + " 4"}));
}
// The main window hears the progress whether its form shows or not; a hidden form with a
// window hears nothing of the rounds over the forms.
TEST_F(TaskBarTest, AHiddenMainFormIsStillTheMainWindow) {
  TForm main(nullptr), shown(nullptr);
  main.HandleNeeded();
  shown.SetBounds(0, 0, 100, 100);
  shown.ShowForm();
  TIntfPtr<TRecordingTaskbarList> list(new TRecordingTaskbarList());
  auto bar = Register(NxCreate<TTestTaskBarACe>(TIntfPtr<ITaskbarList3>(list.get())));
  Application().SetMainForm(&main);
  bar->SetProgressValueAll(0, 0);
  bar->SetProgressStateAll(tbpsIndeterminate);
  Application().SetMainForm(nullptr);
  const std::string m = std::to_string(main.Handle()), s = std::to_string(shown.Handle());
  EXPECT_EQ(list->Calls, (std::vector<std::string>{"value " + m + " 0/0", "value " + s + " 0/0", "state " + m + " 1",
                                                   "state " + s + " 1"}));
}

}  // namespace
}  // namespace nvcl_test

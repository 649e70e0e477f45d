// The profiling window over the recorded fixture: the enabling rules, Stop as Pause and Show
// statistics in one step (the export consuming the store), the threads memo read into
// thread ids, the threads editor's OK and Storno, Open and Save of ".ap" files (byte for
// byte, failures keeping what is shown), the hand-over between tabs, the short cuts of the
// actions, Ctrl+Shift+Alt+F12 through the window layer's keys, the tool bar's pictures and
// hints, and a picture of the window.
#include "base/lib/profilerw/uProfilerProject.h"
#include "nx/nvcl/profiler/fProfilingForm.h"
#include "nx/nvcl/profiler/fProfilingHandlerFrame.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "nx/nvcl/buttons/uNCLToolBar.h"
#include "nx/nvcl/edits/uNCLTreeView.h"
#include "nx/nvcl/base/uVclPageControl.h"
#include "nx/profilere/uProfilerOutput.h"
#include "platform/files/Files.h"
#include "platform/widgets/dialogs/FileDialogs.h"
#include "platform/widgets/kernel/HintWindow.h"
#include "platform/widgets/menus/ToolBar.h"
#include "tests/nx/nvcl/ProfilerWindowTestSupport.h"

#include <fstream>

namespace profiler_window_test {
namespace fProfilingFormTest {

using namespace nx_nvcl;
using nvcl_test::MatchesGolden;
using nx_widgets::TUserInput;

std::string ProfilingFileBytes(const String& AFileName) {
  std::ifstream in(StringToUtf8(AFileName), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ProfilingFormTest : public ProfilerWindowTest {
 protected:
  void SetUp() override {
    ProfilerWindowTest::SetUp();
    fApp.SetTitle(u"Ulvex");
    fForm = std::make_unique<TNxProfilingForm>(nullptr);
    fForm->ConnectToAppContext(Context());
    fForm->Initialize();
    fForm->BeforeShow();
    fForm->ShowForm();
  }
  void TearDown() override {
    fForm.reset();
    ProfilerWindowTest::TearDown();
  }
  // Enabled: Start, Profiling threads, Stop, Pause, Show statistics, Save.
  std::vector<bool> Enabled() {
    fForm->UpdateActions();
    return {fForm->actStart->Enabled(), fForm->actProfileThreads->Enabled(), fForm->actStop->Enabled(),
            fForm->actPause->Enabled(),  fForm->actShowStatistics->Enabled(), fForm->actSave->Enabled()};
  }
  void Press(Word AKey, nx_widgets::TShiftState AShift) {
    TUserInput::PressKey(AKey, AShift);
    fApp.ProcessMessages();
  }
  // A recording made through the window: Start, the fixture's calls, Stop.
  void RecordThroughWindow() {
    fForm->actStart->Execute();
    RecordProfilerFixture(fProfiler.ACe);
    fForm->actStop->Execute();
  }
  String Temp(const char* AName) { return Utf8ToString((fProfiler.Temp.Root() / AName).string()); }
  TIntfPtr<INxMethodsList> List(int AIndex) { return fForm->Frame(AIndex)->MethodsList(); }

  std::unique_ptr<TNxProfilingForm> fForm;
};

TEST_F(ProfilingFormTest, EnablingFollowsTheProfilerAndTheFirstStop) {
  EXPECT_EQ(fForm->Text(), u"Ulvex Profiler");
  EXPECT_EQ(fForm->tabCalls->TabVisible(), false);
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, false, false, false, false}));
  fForm->actStart->Execute();
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, true, true, false, false}));
  fForm->actPause->Execute();
  EXPECT_TRUE(fForm->FirstStop());
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, false, false, true, false}));
  fForm->actStart->Execute();
  EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, true, true, false, false}));
  fForm->actStop->Execute();
  EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, false, false, true, true}));
  // The tool buttons show their actions' state.
  EXPECT_FALSE(fForm->tbStop->Enabled());
  EXPECT_TRUE(fForm->tbSave->Enabled());
}

TEST_F(ProfilingFormTest, StopPausesAndShowsTheStatisticsThatTheExportConsumes) {
  fForm->actStart->Execute();
  RecordProfilerFixture(fProfiler.ACe);
  // Ctrl+F2 in the window is Stop.
  fForm->Frame(0)->lvMethodStatistics->SetFocus();
  Press(VK_F1 + 1, nx_widgets::ssCtrl);
  EXPECT_FALSE(fProfiler.Handler()->GetEnabled());
  ASSERT_TRUE(List(0));
  EXPECT_GT(List(0)->GetCount(), 10);
  EXPECT_EQ(fForm->Frame(0)->lvMethodStatistics->ItemCount(), List(0)->GetCount());
  bool byArea = false;  // the third view groups by area alone
  for (int r = 0; r < fForm->Frame(2)->lvMethodStatistics->ItemCount(); ++r)
    byArea = byArea || fForm->Frame(2)->lvMethodStatistics->ItemText(r, 0) == u"BO.BusinessObject";
  EXPECT_TRUE(byArea);
  EXPECT_EQ(fForm->FileName(), String());
  EXPECT_EQ(fForm->Text(), u"Ulvex Profiler");
  // The store was emptied: showing again finds nothing new.
  Press(VK_F1 + 3, nx_widgets::ssCtrl);
  ASSERT_TRUE(List(0));
  EXPECT_EQ(List(0)->GetCount(), 0);
  // Ctrl+F4 does nothing while profiling runs (the action is disabled).
  fForm->actStart->Execute();
  Press(VK_F1 + 3, nx_widgets::ssCtrl);
  EXPECT_TRUE(fProfiler.Handler()->GetEnabled());
  fForm->actPause->Execute();
}

TEST_F(ProfilingFormTest, TheThreadsMemoGivesTheLowBitsOfEveryNumber) {
  // Not numbers, zero, the 64-bit extremes and a number past them; a negative number's low
  // 32 bits.
  fForm->ThreadsEditor()->memThreads->SetText(
      u"abc\r\n0\r\n\r\n4294967297\r\n7\r\n4294967296\r\n-1\r\n9223372036854775807\r\n"
      u"-9223372036854775808\r\n9223372036854775808\r\n18446744073709551617");
  fForm->actStart->Execute();
  EXPECT_TRUE(fProfiler.Handler()->GetEnabled());
  EXPECT_EQ(fProfiler.Impl()->EnabledThreads(), (std::vector<Cardinal>{1, 7, 0xFFFFFFFFu}));
  fForm->actPause->Execute();
}

TEST_F(ProfilingFormTest, TheThreadsEditorKeepsItsTextOnlyOnOK) {
  TNCLMemo* memo = fForm->ThreadsEditor()->memThreads;
  memo->SetText(u"12");
  auto answer = [&](const String& AText, int AResult) {
    fApp.SetModalHook([AText, AResult, done = false](nx_widgets::TCustomForm& AForm) mutable {
      auto* editor = dynamic_cast<TfrmThreadsEditor*>(&AForm);
      if (!editor || done) return;
      done = true;
      EXPECT_TRUE(editor->memThreads->Focused());
      editor->memThreads->SetText(AText);
      editor->SetModalResult(AResult);
    });
    fForm->actProfileThreads->Execute();
    fApp.SetModalHook(nullptr);
  };
  answer(u"99", mrCancel);
  EXPECT_EQ(memo->Text(), u"12");
  answer(u"99\r\n100", mrOk);
  EXPECT_EQ(memo->Text(), u"99\r\n100");
  EXPECT_EQ(fForm->ThreadsEditor()->btnCancel->Caption(), u"Storno");
}

TEST_F(ProfilingFormTest, OpenThenSaveWritesTheSameBytesAndAFailedOpenKeepsTheStatistics) {
  RecordThroughWindow();
  const String first = Temp("first.ap"), second = Temp("second.ap");
  fForm->SaveFile(first);
  EXPECT_EQ(fForm->Text(), u"Ulvex Profiler [" + first + u"]");
  fForm->OpenFile(first);
  EXPECT_EQ(fForm->FileName(), first);
  EXPECT_EQ(fForm->Frame(0)->lvMethodStatistics->ItemCount(), List(0)->GetCount());
  fForm->SaveFile(second);
  EXPECT_EQ(ProfilingFileBytes(first), ProfilingFileBytes(second));
  EXPECT_EQ(fForm->Text(), u"Ulvex Profiler [" + second + u"]");

  // A damaged file is refused; what was shown stays, with its caption.
  const String damaged = Temp("damaged.ap");
  {
    std::string bytes = ProfilingFileBytes(first);
    bytes.resize(bytes.size() / 2);
    std::ofstream(StringToUtf8(damaged), std::ios::binary) << bytes;
  }
  const TIntfPtr<INxMethodsList> shown = List(0);
  EXPECT_THROW(fForm->OpenFile(damaged), Exception);
  EXPECT_EQ(List(0), shown);
  EXPECT_EQ(fForm->FileName(), second);
  EXPECT_TRUE(Enabled()[5]);
  // A file that cannot be written leaves the caption and the file shown.
  EXPECT_THROW(fForm->SaveFile(Temp("missing/folder.ap")), Exception);
  EXPECT_EQ(fForm->FileName(), second);
}

TEST_F(ProfilingFormTest, SaveAndOpenGoThroughTheFileDialogs) {
  RecordThroughWindow();
  const String file = Temp("dialog.ap");
  auto answer = [&] {
    fApp.SetModalHook([&, done = false](nx_widgets::TCustomForm& AForm) mutable {
      auto* dialog = dynamic_cast<nx_widgets::TFileDialogForm*>(&AForm);
      if (!dialog || done) return;
      done = true;
      dialog->NameEdit()->SetText(file);
      dialog->Confirm();
    });
  };
  answer();
  fForm->actSave->Execute();
  EXPECT_EQ(fForm->FileName(), file);
  EXPECT_TRUE(FileExists(file));
  fForm->actShowStatistics->Execute();
  EXPECT_EQ(fForm->FileName(), String());
  answer();
  fForm->actLoad->Execute();
  fApp.SetModalHook(nullptr);
  EXPECT_EQ(fForm->FileName(), file);
  EXPECT_EQ(fForm->Text(), u"Ulvex Profiler [" + file + u"]");
}

TEST_F(ProfilingFormTest, SwitchingTabsCarriesThreadSortAndWidths) {
  RecordThroughWindow();
  TNxProfilingHandlerFrame* from = fForm->Frame(0);
  nx_widgets::TTreeNode* node = from->tvThreads->Root(2);
  const TRect r = node->DisplayRect(true);
  TUserInput::Click(*from->tvThreads, r.Left + 2, (r.Top + r.Bottom) / 2);
  ClickHeader(*from->lvMethodStatistics, 3);
  ASSERT_EQ(List(0)->GetSort().SortField, sfNumberOfCalls);
  from->lvMethodStatistics->SetColWidths(0, 222);
  from->lvCallers->SetColWidths(1, 55);
  from->lvChildrenCalls->SetColWidths(7, 33);
  fApp.ProcessMessages();
  // The user clicks the second tab.
  TRect tab = fForm->pgcGroupBy->TabRect(1);
  TUserInput::Click(*fForm->pgcGroupBy, (tab.Left + tab.Right) / 2, (tab.Top + tab.Bottom) / 2);
  fApp.ProcessMessages();
  ASSERT_EQ(fForm->pgcGroupBy->ActivePageIndex(), 1);
  TNxProfilingHandlerFrame* to = fForm->Frame(1);
  EXPECT_EQ(List(1)->GetSelectKeys(), List(0)->GetSelectKeys());
  EXPECT_EQ(to->tvThreads->Selected()->Text(), node->Text());
  EXPECT_EQ(List(1)->GetSort().AsWord(), List(0)->GetSort().AsWord());
  EXPECT_EQ(List(1)->GetSort().SortField, sfNumberOfCalls);
  EXPECT_EQ(to->lvMethodStatistics->GetColWidths(0), 222);
  EXPECT_EQ(to->lvCallers->GetColWidths(1), 55);
  EXPECT_EQ(to->lvChildrenCalls->GetColWidths(7), 33);
  // The rows follow the thread and the sort taken over.
  for (int i = 0; i < to->lvMethodStatistics->ItemCount(); ++i)
    EXPECT_EQ(u"Thread_" + to->lvMethodStatistics->ItemText(i, 7), node->Text());
}

TEST_F(ProfilingFormTest, TheProfilerShortCutOpensTheWindowThroughTheKeys) {
  using nx_widgets::ssAlt;
  using nx_widgets::ssCtrl;
  using nx_widgets::ssShift;
  fForm.reset();
  nx_widgets::TForm work(nullptr);
  work.SetBounds(0, 0, 200, 100);
  work.ShowForm();
  auto profilingWindow = &TProfilerProjectRun::Window;
  // Before start-up no key opens anything.
  Press(VK_F12, ssCtrl | ssShift | ssAlt);
  EXPECT_EQ(profilingWindow(), nullptr);

  auto run = std::make_unique<TProfilerProjectRun>();
  // Only all three of Ctrl, Shift and Alt on F12.
  const struct {
    Word Key;
    nx_widgets::TShiftState Shift;
  } others[] = {{VK_F12, ssCtrl | ssAlt},   {VK_F12, ssCtrl | ssShift}, {VK_F12, ssShift | ssAlt},
                {VK_F12, 0},                {VK_F12 - 1, ssCtrl | ssShift | ssAlt}};
  for (const auto& o : others) {
    Press(o.Key, o.Shift);
    EXPECT_EQ(profilingWindow(), nullptr) << o.Key << " " << o.Shift;
  }
  Press(VK_F12, ssCtrl | ssShift | ssAlt);
  TNxProfilingForm* window = profilingWindow();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(window->WindowState(), nx_widgets::TWindowState::wsMaximized);
  EXPECT_EQ(window->Text(), u"Ulvex Profiler");
  EXPECT_TRUE(window->Frame(2)->MethodDetailHidden());
  // Hidden and asked for again: the same window comes back.
  window->Hide();
  work.ShowForm();
  Press(VK_F12, ssCtrl | ssShift | ssAlt);
  EXPECT_EQ(profilingWindow(), window);
  EXPECT_TRUE(window->Visible());

  // The module unloads: the window goes and the keys open nothing more.
  run->Stop();
  EXPECT_EQ(profilingWindow(), nullptr);
  work.ShowForm();
  Press(VK_F12, ssCtrl | ssShift | ssAlt);
  EXPECT_EQ(profilingWindow(), nullptr);
  run.reset();

  // Started without an application context, the shortcut raises the base's error; the other
  // keys pass on.
  TProfilerProjectRun unconnected(false);
  work.ShowForm();
  Press(VK_F12, ssCtrl | ssAlt);
  EXPECT_THROW(Press(VK_F12, ssCtrl | ssShift | ssAlt), EProjectException);
  EXPECT_EQ(profilingWindow(), nullptr);
}

TEST_F(ProfilingFormTest, TheToolBarShowsPicturesAndTheHintsOfItsActions) {
  ASSERT_TRUE(fForm->imgToolBar && fForm->imgToolBarDisable);
  EXPECT_EQ(fForm->imgToolBar->Width(), 20);
  EXPECT_EQ(fForm->imgToolBar->Height(), 20);
  EXPECT_EQ(fForm->imgToolBar->Count(), 7);
  EXPECT_EQ(fForm->imgToolBarDisable->Count(), 7);
  EXPECT_EQ(fForm->tbFuntions->Images(), fForm->imgToolBar.get());
  EXPECT_EQ(fForm->tbFuntions->DisabledImages(), fForm->imgToolBarDisable.get());
  struct TCase {
    nx_widgets::TToolButton* Button;
    int Image;
    const char16_t* Hint;
    bool Shown;
  };
  const TCase cases[] = {{fForm->tbStart, 0, u"Start", true},         {fForm->tbStop, 1, u"Stop", true},
                         {fForm->tbPause, 2, u"", false},             {fForm->tbProfileThreads, 3, u"Edit  a threads by ID for profiling", false},
                         {fForm->tbLoad, 4, u"Open file", true},      {fForm->tbSave, 5, u"Save to file", true},
                         {fForm->tbProcessRAW, 6, u"Show", true}};
  for (const TCase& c : cases) {
    EXPECT_EQ(c.Button->ImageIndex(), c.Image) << c.Image;
    EXPECT_EQ(c.Button->Hint(), c.Hint) << c.Image;
    EXPECT_EQ(c.Button->ShowHint(), c.Shown) << c.Image;
  }
  // The greyed pictures have no colour left.
  const nx_graphics::TPixel grey = fForm->imgToolBarDisable->Image(0).Pixel(8, 10);
  EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF);
  EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF);
  EXPECT_NE(fForm->imgToolBar->Image(0).Pixel(8, 10) & 0xFF, (fForm->imgToolBar->Image(0).Pixel(8, 10) >> 8) & 0xFF);

  // The mouse resting on Open shows its hint; on Pause none.
  nx_widgets::TToolBar& bar = *fForm->tbFuntions;
  auto rest = [&](nx_widgets::TToolButton* AButton) {
    const TRect r = bar.ItemRect(AButton->Index());
    TUserInput::MouseMove(bar, r.Left + 30, r.Top + 5);
    fApp.AdvanceClock(nx_widgets::kHintPause);
    return bar.HintWindow() && bar.HintWindow()->Visible() ? bar.HintWindow()->HintText() : String();
  };
  EXPECT_EQ(rest(fForm->tbLoad), u"Open file");
  EXPECT_EQ(rest(fForm->tbPause), String());
  EXPECT_EQ(rest(fForm->tbStart), u"Start");
}

TEST_F(ProfilingFormTest, PictureOfTheWindow) {
  const String file = Temp("fixture.ap");
  WriteProfilerFixtureFile(fProfiler.Handler(), file);
  fForm->OpenFile(file);
  fForm->SetBounds(0, 0, 877, 515);
  EXPECT_TRUE(MatchesGolden(nx_widgets::RenderToSurface(*fForm), "profiling_window"));
}


// Ctrl+F1 starts, Shift+F3 pauses without showing anything, Ctrl+F4 shows the three groupings;
// an empty memo adds no thread.
TEST_F(ProfilingFormTest, TheShortCutsStartPauseAndShow) {
  fForm->Frame(0)->lvMethodStatistics->SetFocus();
  Press(VK_F1, nx_widgets::ssCtrl);
  EXPECT_TRUE(fProfiler.Handler()->GetEnabled()) << "Ctrl+F1 starts";
  RecordProfilerFixture(fProfiler.ACe);
  Press(VK_F1 + 2, nx_widgets::ssShift);
  EXPECT_FALSE(fProfiler.Handler()->GetEnabled()) << "Shift+F3 pauses";
  EXPECT_TRUE(fForm->FirstStop());
  EXPECT_FALSE(List(0)) << "a pause shows nothing yet";
  Press(VK_F1 + 3, nx_widgets::ssCtrl);
  ASSERT_TRUE(List(0));
  EXPECT_GT(List(0)->GetCount(), 10);
  ASSERT_TRUE(List(1));
  ASSERT_TRUE(List(2));
  EXPECT_LT(List(2)->GetCount(), List(0)->GetCount());
  // the empty memo added no thread
  EXPECT_TRUE(fProfiler.Impl()->EnabledThreads().empty());
  // Ctrl+F2 stops and shows: the caption has no file name.
  Press(VK_F1, nx_widgets::ssCtrl);
  Press(VK_F1 + 1, nx_widgets::ssCtrl);
  EXPECT_EQ(fForm->Text(), u"Ulvex Profiler");
}

}  // namespace fProfilingFormTest
}  // namespace profiler_window_test

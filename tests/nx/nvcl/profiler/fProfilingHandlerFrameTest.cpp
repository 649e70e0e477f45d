// The profiling data view over a recorded two-thread profile: the thread tree, the
// case-insensitive filter and its errors, header-click sorting with the selection kept,
// callers, children and the double-click walk, the tab-separated export (clipboard, file,
// Ctrl+C), the detail forms of the areas, the splitters next to the panels they resize and
// a drag of the method detail's, and pictures of the view and of each detail form.
#include "nx/nvcl/profiler/fProfilerAreaForms.h"
#include "nx/nvcl/editor/uNxSynSQLSyn.h"
#include "nx/nvcl/profiler/fProfilingHandlerFrame.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/buttons/uNCLToolBar.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "nx/nvcl/controls/uNCLSplitter.h"
#include "nx/nvcl/grids/uNCLStringGrid.h"
#include "nx/nvcl/edits/uNCLTreeView.h"
#include "nx/nvcl/editor/uNxSynEdit.h"
#include "nx/nvcl/services/uNCLFileDialogs.h"
#include "nx/profilere/uProfilerOutput.h"
#include "nx/zud/regex/iRegex.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/menus/MenuSession.h"
#include "tests/nx/nvcl/ProfilerWindowTestSupport.h"
#include "tests/platform/widgets/MenuSessionTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <set>

namespace profiler_window_test {
namespace fProfilingHandlerFrameTest {

using namespace nx_nvcl;
using nvcl_test::MatchesGolden;
using nx_widgets::TForm;
using nx_widgets::TUserInput;

class ProfilingViewTest : public ProfilerWindowTest {
 protected:
  void SetUp() override {
    ProfilerWindowTest::SetUp();
    fOutput = CFxProfilerOutputStatistic::New(fProfiler.Handler());
    ReplayProfilerFixture(fOutput);
    fList = IntfCast<INxMethodsList>(fOutput);
    fHost.SetBounds(0, 0, 900, 520);
    fView = std::make_unique<TNxProfilingHandlerFrame>(nullptr);
    fView->SetDockTo(&fHost);
    fView->Initialize();
    fHost.Show();
    fView->SetMethodsList(fList);
  }
  void TearDown() override {
    nx_widgets::SetMenuSessionHook(nullptr);
    fApp.SetModalHook(nullptr);
    fView.reset();
    fList = nullptr;
    IntfCast<INxDisposable>(fOutput)->Dispose();
    fOutput = nullptr;
    ProfilerWindowTest::TearDown();
  }
  TNxProfilerListView& Methods() { return *fView->lvMethodStatistics; }
  std::vector<String> Names(TNxProfilerListView& AList) {
    std::vector<String> names;
    for (int r = 0; r < AList.ItemCount(); ++r) names.push_back(AList.ItemText(r, 0));
    return names;
  }
  int RowOf(const String& AName) {
    for (int r = 0; r < Methods().ItemCount(); ++r)
      if (Methods().ItemText(r, 0) == AName) return r;
    return -1;
  }
  // Selects a row as the user does: a click on it.
  void ClickRow(TNxProfilerListView& AList, int ARow) {
    AList.ScrollCellIntoView(TGridCoord{0, ARow + 1});
    const TRect r = AList.CellRect(0, ARow + 1);
    TUserInput::Click(AList, r.Left + 5, (r.Top + r.Bottom) / 2);
    fApp.ProcessMessages();
  }
  int SrvRow() {
    for (int r = 0; r < Methods().ItemCount(); ++r)
      if (Methods().ItemText(r, 0).substr(0, 11) == u"SRV.ORDERS.") return r;
    return -1;
  }
  String Selected() { return Methods().ItemText(Methods().SelectedIndex(), 0); }
  // The user puts AText in the filter box: a click into it, its text selected by keys and
  // typed over (deleted for an empty text).
  void TypeFilter(const String& AText) {
    TNCLComboBox& box = *fView->edMethodStatisticsFilter;
    TUserInput::Click(box, 5, box.Height() / 2);
    TUserInput::PressKey(VK_END);
    TUserInput::PressKey(VK_HOME, nx_widgets::ssShift);
    if (AText.empty())
      TUserInput::PressKey(VK_DELETE);
    else
      TUserInput::TypeText(AText);
    fApp.ProcessMessages();
    ASSERT_EQ(box.Text(), AText);
  }
  // A click on a button of the view's tool bar (0 callers, 1 children calls).
  void ClickToolButton(int AIndex) {
    const TRect r = fView->tbFuntions->ItemRect(AIndex);
    TUserInput::Click(*fView->tbFuntions, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    fApp.ProcessMessages();
  }

  TIntfPtr<INxProfilerOutput> fOutput;
  TIntfPtr<INxMethodsList> fList;
  TForm fHost{nullptr};
  std::unique_ptr<TNxProfilingHandlerFrame> fView;
};

TEST_F(ProfilingViewTest, ANewListShowsAllThreadsSortedByTotalTime) {
  ASSERT_EQ(fView->tvThreads->RootCount(), 3);
  EXPECT_EQ(fView->tvThreads->Root(0)->Text(), u"All thread");
  EXPECT_EQ(fView->tvThreads->Selected(), fView->tvThreads->Root(0));
  EXPECT_EQ(Methods().ItemCount(), fList->GetCount());
  EXPECT_EQ(fList->GetSort().SortField, sfWithChildren);
  EXPECT_EQ(Methods().SelectedIndex(), 0);
  for (int r = 1; r < Methods().ItemCount(); ++r)
    EXPECT_GE(Methods().Entry(r - 1)->GetSpendTime(), Methods().Entry(r)->GetSpendTime());

  // One thread's node shows that thread's entries only.
  const int all = Methods().ItemCount();
  nx_widgets::TTreeNode* node = fView->tvThreads->Root(1);
  const TRect r = node->DisplayRect(true);
  TUserInput::Click(*fView->tvThreads, r.Left + 2, (r.Top + r.Bottom) / 2);
  fApp.ProcessMessages();
  ASSERT_EQ(fView->tvThreads->Selected(), node);
  ASSERT_GT(Methods().ItemCount(), 0);
  EXPECT_LT(Methods().ItemCount(), all);
  const String thread = Methods().ItemText(0, 7);
  for (int i = 0; i < Methods().ItemCount(); ++i) EXPECT_EQ(Methods().ItemText(i, 7), thread);
  EXPECT_EQ(u"Thread_" + thread, node->Text());
}

TEST_F(ProfilingViewTest, TheFilterIsACaseInsensitiveExpressionOverTheNames) {
  const int all = Methods().ItemCount();
  int saves = 0;
  for (int r = 0; r < all; ++r) {
    const String name = LowerCase(Methods().ItemText(r, 0));
    if (name.size() >= 5 && name.substr(name.size() - 5) == u".save") ++saves;
  }
  ASSERT_GE(saves, 2);
  const int keep = RowOf(u"BO.Order.Save");
  ClickRow(Methods(), keep);
  TNCLComboBox& box = *fView->edMethodStatisticsFilter;
  TUserInput::Click(box, 5, box.Height() / 2);
  TUserInput::TypeText(u"[.]sAVE$");
  EXPECT_EQ(Methods().ItemCount(), saves);
  for (const String& name : Names(Methods())) EXPECT_EQ(LowerCase(name).substr(name.size() - 5), u".save");
  // The selected entry stays selected through the filter.
  EXPECT_EQ(Selected(), u"BO.Order.Save");

  // An expression that is not one raises out of the change event; the rows stay.
  EXPECT_THROW(TUserInput::TypeText(u"|("), ENxRegex);
  EXPECT_EQ(box.Text(), u"[.]sAVE$|(");
  EXPECT_EQ(Methods().ItemCount(), saves);

  // A preset chosen in the box by the arrow keys filters at once; the empty one, the first,
  // shows everything.
  for (int i = 0; i < 8; ++i) TUserInput::PressKey(VK_UP);
  ASSERT_EQ(box.Text(), String());
  EXPECT_EQ(Methods().ItemCount(), all);
  for (int i = 0; i < 6; ++i) TUserInput::PressKey(VK_DOWN);
  ASSERT_EQ(box.Text(), u"TCP.*(Send|Recv)");
  EXPECT_EQ(Methods().ItemCount(), 0);
}

// The view as its layout gives it: the columns of the three lists, the filter presets with
// the empty one chosen, the save dialog's settings, callers and children hidden.
TEST_F(ProfilingViewTest, TheViewStartsAsItsLayoutSays) {
  struct TColumnCase {
    const char16_t* Caption;
    int Width;
    TGridAlignment Alignment;
    TNxSortField Tag;
  };
  const TColumnCase columns[] = {
      {u"method", 300, TGridAlignment::taLeftJustify, sfMethod},
      {u"w/children", 80, TGridAlignment::taRightJustify, sfWithChildren},
      {u"wo/children", 80, TGridAlignment::taRightJustify, sfWithoutChildren},
      {u"calls", 60, TGridAlignment::taRightJustify, sfNumberOfCalls},
      {u"min", 80, TGridAlignment::taRightJustify, sfMinCall},
      {u"max", 80, TGridAlignment::taRightJustify, sfMaxCall},
      {u"avg", 80, TGridAlignment::taRightJustify, sfAvgCall},
      {u"ThreadId", 80, TGridAlignment::taRightJustify, sfThread}};
  for (TNxProfilerListView* list : {fView->lvCallers, fView->lvMethodStatistics, fView->lvChildrenCalls})
    for (int c = 0; c < 8; ++c) {
      SCOPED_TRACE(testing::Message() << StringToUtf8(list->Name()) << " column " << c);
      EXPECT_EQ(list->ColumnCaption(c), columns[c].Caption);
      EXPECT_EQ(list->GetColWidths(c), columns[c].Width);
      EXPECT_EQ(list->GetColAlignments(c), columns[c].Alignment);
      EXPECT_EQ(int(list->ColumnTag(c)), c + 1);
      EXPECT_EQ(list->ColumnTag(c), columns[c].Tag);
    }
  EXPECT_EQ(fView->edMethodStatisticsFilter->Items(),
            (std::vector<String>{u"", u"[.]Load$", u"[.]LoadEntityValues$", u"[.]Load$|[.]LoadEntityValues$",
                                 u"[.]Save$", u"[.]Validate$", u"TCP.*(Send|Recv)", u"^PA|^SRV.PA"}));
  EXPECT_EQ(fView->edMethodStatisticsFilter->ItemIndex(), 0);
  EXPECT_EQ(fView->NCLSaveDialog1->DefaultExt(), u"*.csv");
  EXPECT_EQ(fView->NCLSaveDialog1->Filter(), u"Text as comma-separated values(csv)|*.csv");
  EXPECT_EQ(fView->NCLSaveDialog1->Options(), nx_widgets::ofOverwritePrompt | nx_widgets::ofHideReadOnly |
                                                  kProfilerPathMustExist | nx_widgets::ofEnableSizing);
  EXPECT_FALSE(fView->pnCallers->Visible());
  EXPECT_FALSE(fView->pnChildrenCalls->Visible());
  EXPECT_FALSE(fView->tbShowCallers->Down());
  EXPECT_FALSE(fView->tbShowChildrenCalls->Down());
  EXPECT_EQ(fView->DockTo(), &fHost);
}

// Each row is painted in its area's colours: the background of every row but the selected
// one is its area's background colour.
TEST_F(ProfilingViewTest, RowsArePaintedInTheirAreasColours) {
  fHost.SetBounds(0, 0, 900, 900);
  fApp.ProcessMessages();
  const TSurface picture = nx_widgets::RenderToSurface(Methods());
  const nx_graphics::TPoint o = Methods().ClientOrigin();
  std::set<TColor> seen;
  int checked = 0;
  for (int r = 0; r < Methods().ItemCount(); ++r) {
    if (r == Methods().SelectedIndex()) continue;
    const TRect cell = Methods().CellRect(1, r + 1);
    if (cell.IsEmpty()) continue;
    const TColor expected = nx_graphics::ColorToRGB(Methods().Entry(r)->GetArea()->GetBackgroundColor());
    EXPECT_EQ(nx_graphics::PixelToColor(picture.Pixel(o.X + cell.Left + 2, o.Y + cell.Top + 2)), expected)
        << StringToUtf8(Methods().ItemText(r, 0));
    seen.insert(expected);
    ++checked;
  }
  EXPECT_GE(checked, 5);
  EXPECT_GE(seen.size(), 2u) << "the fixture's areas differ in colour";
}

// A double click on a child that the filter hides selects the first row of the methods.
TEST_F(ProfilingViewTest, ADoubleClickOnAChildTheFilterHidesSelectsTheFirstRow) {
  TNCLComboBox& box = *fView->edMethodStatisticsFilter;
  TUserInput::Click(box, 5, box.Height() / 2);
  TUserInput::TypeText(u"save$");
  ASSERT_GE(Methods().ItemCount(), 2);
  // By name, descending: BO.Order.Save is not the first row.
  ClickHeader(Methods(), 0);
  fApp.AdvanceClock(fApp.DoubleClickTime() + 100);
  ClickHeader(Methods(), 0);
  const int order = RowOf(u"BO.Order.Save");
  ASSERT_GT(order, 0);
  ClickRow(Methods(), order);
  ClickToolButton(1);
  ASSERT_EQ(fView->lvChildrenCalls->ItemCount(), 1);
  ASSERT_EQ(fView->lvChildrenCalls->ItemText(0, 0), u"SCR.unit.unit.proc");
  const TRect r = fView->lvChildrenCalls->CellRect(0, 1);
  TUserInput::Click(*fView->lvChildrenCalls, r.Left + 5, r.Top + 5);
  TUserInput::Click(*fView->lvChildrenCalls, r.Left + 5, r.Top + 5);
  fApp.ProcessMessages();
  EXPECT_EQ(Methods().SelectedIndex(), 0);
}

// A list without rows: Ctrl+C exports the header line alone, a header click sorts nothing.
TEST_F(ProfilingViewTest, AListWithoutRowsExportsItsHeaderAndIgnoresHeaderClicks) {
  TNCLComboBox& box = *fView->edMethodStatisticsFilter;
  TUserInput::Click(box, 5, box.Height() / 2);
  TUserInput::TypeText(u"^nothing matches this$");
  ASSERT_EQ(Methods().ItemCount(), 0);
  const TNxMethodsSort sort = fList->GetSort();
  ClickHeader(Methods(), 3);
  EXPECT_EQ(fList->GetSort().AsWord(), sort.AsWord());
  nx_widgets::Clipboard().SetAsText(u"-");
  Methods().SetFocus();
  TUserInput::PressKey('C', nx_widgets::ssCtrl);
  fApp.ProcessMessages();
  EXPECT_EQ(nx_widgets::Clipboard().AsText(),
            u"\"method\"\t\"w/children\"\t\"wo/children\"\t\"calls\"\t\"min\"\t\"max\"\t\"avg\"\t\"ThreadId\"\t\r\n");
}

// A filter typed again after the list was sorted anew or another thread was chosen
// follows the list as it is then: the same names, in the new order, of that thread only.
TEST_F(ProfilingViewTest, TheFilterFollowsANewOrderAndAnotherThread) {
  // The entries of the list as it is now whose names hold an "e" in either case.
  auto matching = [this] {
    std::vector<String> names;
    for (Integer i = 0; i < fList->GetCount(); ++i) {
      const String name = fList->GetItem(i)->GetDisplayMethod();
      if (LowerCase(name).find(u'e') != String::npos) names.push_back(name);
    }
    return names;
  };
  TypeFilter(u"E");
  const std::vector<String> before = Names(Methods());
  ASSERT_GE(before.size(), 3u);
  EXPECT_EQ(before, matching());
  TypeFilter(String());
  ClickHeader(Methods(), 0);  // by name
  ASSERT_EQ(fList->GetSort().SortField, sfMethod);
  TypeFilter(u"E");
  const std::vector<String> byName = Names(Methods());
  EXPECT_EQ(byName, matching());
  EXPECT_TRUE(std::is_sorted(byName.begin(), byName.end(),
                             [](const String& A, const String& B) { return CompareText(A, B) < 0; }));
  EXPECT_NE(byName, before);
  // Another thread: its own entries only, filtered by the same text.
  nx_widgets::TTreeNode* node = fView->tvThreads->Root(1);
  const TRect r = node->DisplayRect(true);
  TUserInput::Click(*fView->tvThreads, r.Left + 2, (r.Top + r.Bottom) / 2);
  fApp.ProcessMessages();
  ASSERT_EQ(fView->tvThreads->Selected(), node);
  EXPECT_EQ(Names(Methods()), matching());
  EXPECT_LT(Names(Methods()).size(), byName.size());
  TypeFilter(u"E");
  EXPECT_EQ(Names(Methods()), matching());
}

TEST_F(ProfilingViewTest, AHeaderClickSortsAndASecondReversesKeepingTheSelection) {
  ClickRow(Methods(), RowOf(u"TCP.Cls.Cls.Meth3.CallMethod"));
  const String chosen = Selected();
  ASSERT_EQ(chosen, u"TCP.Cls.Cls.Meth3.CallMethod");
  ClickHeader(Methods(), 3);
  EXPECT_EQ(fList->GetSort().SortField, sfNumberOfCalls);
  const TNxSortOrder first = fList->GetSort().SortOrder;
  EXPECT_EQ(Selected(), chosen);
  std::vector<Integer> calls;
  for (int r = 0; r < Methods().ItemCount(); ++r) calls.push_back(Methods().Entry(r)->GetNumberOfCalls());
  EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end()) || std::is_sorted(calls.rbegin(), calls.rend()));
  EXPECT_NE(calls.front(), calls.back());
  fApp.AdvanceClock(fApp.DoubleClickTime() + 100);  // a second click, not a double-click
  ClickHeader(Methods(), 3);
  EXPECT_NE(fList->GetSort().SortOrder, first);
  EXPECT_EQ(Selected(), chosen);
  std::vector<Integer> again;
  for (int r = 0; r < Methods().ItemCount(); ++r) again.push_back(Methods().Entry(r)->GetNumberOfCalls());
  EXPECT_EQ(again.front(), calls.back());
}

TEST_F(ProfilingViewTest, CallersChildrenAndTheDoubleClickWalk) {
  ClickToolButton(0);
  ClickToolButton(1);
  EXPECT_TRUE(fView->pnCallers->Visible());
  EXPECT_TRUE(fView->pnChildrenCalls->Visible());
  ClickRow(Methods(), RowOf(u"BO.Order.Save"));
  ASSERT_TRUE(fView->ChildrenCalls());
  ASSERT_EQ(fView->lvChildrenCalls->ItemCount(), 1);
  EXPECT_EQ(fView->lvChildrenCalls->ItemText(0, 0), u"SCR.unit.unit.proc");
  EXPECT_EQ(fView->lvCallers->ItemCount(), 0);
  // A double click on the child walks to it in the methods list.
  const TRect r = fView->lvChildrenCalls->CellRect(0, 1);
  TUserInput::Click(*fView->lvChildrenCalls, r.Left + 5, r.Top + 5);
  TUserInput::Click(*fView->lvChildrenCalls, r.Left + 5, r.Top + 5);
  fApp.ProcessMessages();
  EXPECT_EQ(Selected(), u"SCR.unit.unit.proc");
  EXPECT_EQ(fView->lvCallers->ItemCount(), 1);
  EXPECT_EQ(fView->lvCallers->ItemText(0, 0), u"BO.Order.Save");
  ClickToolButton(0);
  EXPECT_FALSE(fView->pnCallers->Visible());
}

// The export as the user reaches it: the lists' pop-up menu opened by a right click on a
// list, acting on the list it was opened on ("Copy to clipboard" clicked on the callers,
// "Save to file" chosen by keys on the methods), and Ctrl+C in a list.
TEST_F(ProfilingViewTest, TheExportQuotesCaptionsAndEndsEveryCellWithATab) {
  const String header =
      u"\"method\"\t\"w/children\"\t\"wo/children\"\t\"calls\"\t\"min\"\t\"max\"\t\"avg\"\t\"ThreadId\"\t\r\n";
  auto rightClick = [this](TNxProfilerListView& AList, int AX, int AY) {
    TUserInput::MouseDown(AList, AX, AY, nx_widgets::TMouseButton::mbRight);
    TUserInput::MouseUp(AList, AX, AY, nx_widgets::TMouseButton::mbRight);
    fApp.ProcessMessages();
  };

  // The callers of a method shown (its tool button pressed), the menu opened on them and
  // "Copy to clipboard" clicked: that list's header and its one row.
  ClickRow(Methods(), RowOf(u"SCR.unit.unit.proc"));
  ClickToolButton(0);
  ASSERT_TRUE(fView->pnCallers->Visible());
  ASSERT_EQ(fView->lvCallers->ItemCount(), 1);
  nx_widgets::Clipboard().SetAsText(u"-");
  std::vector<String> shown;
  menu_test::PlayMenuSteps({[&](nx_widgets::TMenuSession& s) {
    for (int i = 0; i < s.Root()->ItemCount(); ++i) shown.push_back(s.Root()->ItemControls(i).Entry().PlainCaption());
    const TRect item = s.Root()->ItemControls(0).ClientBounds();
    TUserInput::MouseMove(*s.Root(), item.Left + 10, (item.Top + item.Bottom) / 2);
    TUserInput::Click(*s.Root(), item.Left + 10, (item.Top + item.Bottom) / 2);
  }});
  rightClick(*fView->lvCallers, 20, 5);
  nx_widgets::SetMenuSessionHook(nullptr);
  EXPECT_EQ(shown, (std::vector<String>{u"Copy to clipboard", u"Save to file"}));
  const String callers = nx_widgets::Clipboard().AsText();
  EXPECT_EQ(callers.substr(0, header.size()), header);
  EXPECT_EQ(callers.substr(header.size(), 16), u"\"BO.Order.Save\"\t");
  EXPECT_EQ(std::count(callers.begin(), callers.end(), u'\n'), 2);

  // Ctrl+C in the methods list filtered to a few rows.
  TNCLComboBox& filter = *fView->edMethodStatisticsFilter;
  TUserInput::Click(filter, 5, filter.Height() / 2);
  TUserInput::TypeText(u"Quote|Order.Load");
  fApp.ProcessMessages();
  ASSERT_EQ(filter.Text(), u"Quote|Order.Load");
  ASSERT_GE(Methods().ItemCount(), 2);
  ClickRow(Methods(), 0);
  TUserInput::PressKey('C', nx_widgets::ssCtrl);
  fApp.ProcessMessages();
  const String text = nx_widgets::Clipboard().AsText();
  ASSERT_EQ(text.substr(0, header.size()), header);
  const String quoted = u"\"BO.Quote\"\"d.Save\"\t";
  const size_t at = text.find(quoted);
  ASSERT_NE(at, String::npos);
  // Sub-items are not quoted: eight cells, each followed by a TAB.
  const String line = text.substr(at, text.find(u"\r\n", at) - at);
  EXPECT_EQ(std::count(line.begin(), line.end(), u'\t'), 8);
  EXPECT_EQ(std::count(line.begin(), line.end(), u'"'), 4);
  EXPECT_EQ(line.back(), u'\t');
  // Header and one line per row, each ending in TAB, CR, LF.
  size_t lines = 0;
  for (size_t p = text.find(u"\r\n"); p != String::npos; p = text.find(u"\r\n", p + 2)) {
    EXPECT_EQ(text[p - 1], u'\t');
    ++lines;
  }
  EXPECT_EQ(lines, static_cast<size_t>(Methods().ItemCount()) + 1);
  EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");

  // The menu opened on the methods list, "Save to file" chosen by keys; the save dialog asks
  // for the file with its name cleared: FF FE, then the same text in UTF-16LE.
  nx_test::TTempFolder temp("profiling_export");
  const String file = Utf8ToString((temp.Root() / "export.csv").string());
  menu_test::PlayMenuSteps({[](nx_widgets::TMenuSession&) {
                              TUserInput::PressKey(VK_DOWN);
                              TUserInput::PressKey(VK_DOWN);
                            },
                            menu_test::MenuKey(VK_RETURN)});
  String offered = u"-";
  fApp.SetModalHook([&, done = false](nx_widgets::TCustomForm& AForm) mutable {
    auto* dialog = dynamic_cast<nx_widgets::TFileDialogForm*>(&AForm);
    if (!dialog || done) return;
    done = true;
    offered = dialog->NameEdit()->Text();
    dialog->NameEdit()->SetFocus();
    TUserInput::TypeText(file);
    TUserInput::PressKey(VK_RETURN);
  });
  const TRect r = Methods().CellRect(0, 1);
  rightClick(Methods(), r.Left + 5, r.Top + 5);
  fApp.SetModalHook(nullptr);
  nx_widgets::SetMenuSessionHook(nullptr);
  EXPECT_EQ(offered, String()) << "the file name is cleared first";
  std::ifstream in(StringToUtf8(file), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 2 + text.size() * 2);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xFE);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto lo = static_cast<unsigned char>(bytes[2 + 2 * i]), hi = static_cast<unsigned char>(bytes[3 + 2 * i]);
    ASSERT_EQ(static_cast<char16_t>(lo | hi << 8), text[i]) << "UTF-16LE at " << i;
  }
}

TEST_F(ProfilingViewTest, DetailFormsFollowTheSelectedArea) {
  ClickRow(Methods(), RowOf(u"TCP.Cls.Cls.Meth3.CallMethod"));
  auto* tcp = dynamic_cast<TNxProfilerTCPAreaForm*>(fView->SelectedFrameForm());
  ASSERT_TRUE(tcp);
  EXPECT_EQ(fView->MethodDetailFocusControl(), tcp->grdData);
  EXPECT_EQ(tcp->DockTo(), fView->pnMethodDetail);
  ASSERT_EQ(tcp->grdData->RowCount(), 1);
  EXPECT_EQ(tcp->grdData->GetCells(0, 0), u"00000000:");
  EXPECT_EQ(tcp->grdData->GetCells(1, 0), u"41");
  EXPECT_EQ(tcp->grdData->GetCells(3, 0), u"43");
  EXPECT_EQ(tcp->grdData->GetCells(4, 0), String());
  EXPECT_EQ(tcp->grdData->GetCells(25, 0), u"ABC");
  ClickRow(Methods(), RowOf(u"TCP.Cls.Cls.Meth24.CallMethod"));
  EXPECT_EQ(fView->SelectedFrameForm(), tcp);  // one form per area
  EXPECT_EQ(tcp->grdData->RowCount(), 1);
  ClickRow(Methods(), RowOf(u"TCP.Cls.Cls.Meth25.CallMethod"));
  ASSERT_EQ(tcp->grdData->RowCount(), 2);
  EXPECT_EQ(tcp->grdData->GetCells(0, 1), u"00000018:");
  EXPECT_EQ(tcp->grdData->GetCells(1, 1), u"59");
  EXPECT_EQ(tcp->grdData->GetCells(2, 1), String());

  ClickRow(Methods(), RowOf(u"PA.ORDERS.Reload(Load)"));
  auto* pa = dynamic_cast<TNxProfilerPSAAreaForm*>(fView->SelectedFrameForm());
  ASSERT_TRUE(pa);
  EXPECT_FALSE(tcp->pnFrame->Visible());
  EXPECT_TRUE(pa->pnFrame->Visible());
  EXPECT_EQ(pa->synText->Text(),
            u"SELECT * FROM ORDERS WHERE ID = :ID\r\na:\r\n1\r\n" + String(80, u'-') + u"\r\nb:\r\n2");
  EXPECT_TRUE(pa->synText->ReadOnly());
  ASSERT_NE(pa->synSQL, nullptr);
  EXPECT_EQ(pa->synText->Highlighter(), pa->synSQL);
  EXPECT_EQ(pa->cbxWordWrap->Caption(), u"Zalamovanie riadkov");
  EXPECT_FALSE(pa->cbxWordWrap->Checked());
  EXPECT_FALSE(pa->synText->WordWrap());
  // The user ticks the box: the box shows the tick, the text wraps and keeps only its
  // vertical bar.
  const TSurface unticked = nx_widgets::RenderToSurface(*pa->cbxWordWrap);
  TUserInput::Click(*pa->cbxWordWrap, 6, pa->cbxWordWrap->Height() / 2);
  fApp.ProcessMessages();
  EXPECT_TRUE(pa->cbxWordWrap->Checked());
  const TSurface ticked = nx_widgets::RenderToSurface(*pa->cbxWordWrap);
  int changed = 0;
  for (int y = 0; y < ticked.Height(); ++y)
    for (int x = 0; x < std::min(ticked.Width(), 16); ++x) changed += ticked.Pixel(x, y) != unticked.Pixel(x, y);
  EXPECT_GT(changed, 0) << "the tick is seen";
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    nx_widgets::RenderToPng(fHost, Utf8ToString(std::string(keep) + "/profiler_word_wrap.png"));
  EXPECT_TRUE(pa->synText->WordWrap());
  EXPECT_EQ(pa->synText->ScrollBars(), nx_widgets::TScrollStyle::ssVertical);
  // Line numbers in the gutter, the text right of it.
  EXPECT_TRUE(pa->synText->Gutter().Visible && pa->synText->Gutter().ShowLineNumbers);
  EXPECT_GT(pa->synText->GutterWidth(), 0);
  EXPECT_EQ(pa->synText->PosToClient(0, 0).X, pa->synText->GutterWidth() + nx_widgets::TCustomMemo::TextLeft());

  ClickRow(Methods(), SrvRow());
  auto* srv = dynamic_cast<TNxProfilerAppServerAreaForm*>(fView->SelectedFrameForm());
  ASSERT_TRUE(srv);
  EXPECT_EQ(srv->synText->Text(), u"SELECT ID, NAME FROM ORDERS WHERE ID = :ID");
  // The server's text is shown plain: no colouring.
  EXPECT_EQ(srv->synText->Highlighter(), nullptr);
  EXPECT_TRUE(srv->synText->Gutter().Visible && srv->synText->Gutter().ShowLineNumbers);

  ClickRow(Methods(), RowOf(u"BND.Cmd.Run"));
  TNxProfilerAreaForm* plain = fView->SelectedFrameForm();
  ASSERT_TRUE(plain);
  EXPECT_EQ(typeid(*plain), typeid(TNxProfilerAreaForm));
  EXPECT_EQ(plain->lblDescription->Caption(), u"No detail avaliable.");
  EXPECT_EQ(fView->MethodDetailFocusControl(), nullptr);

  // A view whose method detail is hidden never makes detail forms.
  TForm host(nullptr);
  TNxProfilingHandlerFrame second(nullptr);
  second.SetDockTo(&host);
  second.HideMethodDetail();
  second.Initialize();
  second.SetMethodsList(fList);
  EXPECT_EQ(second.SelectedFrameForm(), nullptr);
  second.DisposeData();
}

TEST_F(ProfilingViewTest, AnAreaWithoutDetailFormsFailsWithItsCode) {
  TIntfPtr<INxProfilerArea> plain(static_cast<INxProfilerArea*>(new TNxProfilerArea(u"ZZ", u"Plain")));
  try {
    delete NewProfilerAreaForm(nullptr, plain);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(StringToUtf8(E.Message()).rfind("ZZ", 0), 0u);
  }
}

TEST_F(ProfilingViewTest, EachSplitterSitsNextToThePanelItResizes) {
  ClickToolButton(0);
  ClickToolButton(1);
  fApp.ProcessMessages();
  const int width = fView->pnMainPanel->ClientWidth();
  struct TCase {
    TNCLSplitter* Splitter;
    nx_widgets::TControl* Sized;
    bool Below;  // the splitter lies below the panel it sizes
  };
  const TCase cases[] = {{fView->splitterTop, fView->pnCallers, true},
                         {fView->splitterBottom, fView->pnChildrenCalls, false},
                         {fView->splitterMethod, fView->pnMethodDetail, false}};
  for (const TCase& c : cases) {
    const std::string name = StringToUtf8(c.Sized->Name());
    EXPECT_EQ(c.Splitter->Height(), 5) << name;
    EXPECT_EQ(c.Splitter->Width(), width) << name;
    EXPECT_EQ(c.Splitter->Cursor(), nx_widgets::crVSplit) << name;
    if (c.Below)
      EXPECT_EQ(c.Sized->Top() + c.Sized->Height(), c.Splitter->Top()) << name;
    else
      EXPECT_EQ(c.Splitter->Top() + c.Splitter->Height(), c.Sized->Top()) << name;
    EXPECT_EQ(c.Splitter->FindControl(), c.Sized) << name;
  }
  // The children calls lie between their splitter and the method detail's.
  EXPECT_EQ(fView->pnChildrenCalls->Top() + fView->pnChildrenCalls->Height(), fView->splitterMethod->Top());
  EXPECT_EQ(fView->splitterRight->Left(), fView->pnTheaders->Width());
  EXPECT_EQ(fView->splitterRight->Cursor(), nx_widgets::crHSplit);
}

TEST_F(ProfilingViewTest, DraggingTheDetailSplitterResizesTheDetailDownToItsLeastHeight) {
  auto& detail = *fView->pnMethodDetail;
  auto& splitter = *fView->splitterMethod;
  auto& panel = *fView->pnMainPanel;
  ASSERT_EQ(detail.Height(), 125);
  EXPECT_EQ(detail.Constraints().MinHeight, 125);
  // The user grabs the splitter in its middle and drags it; the detail follows on release.
  auto drag = [&](int ADeltaY) {
    const int x = panel.ClientWidth() / 2, y = splitter.Top() + splitter.Height() / 2;
    TUserInput::MouseMove(panel, x, y);
    TUserInput::MouseDown(panel, x, y);
    TUserInput::MouseMove(panel, x, y + ADeltaY / 2);
    TUserInput::MouseMove(panel, x, y + ADeltaY);
    TUserInput::MouseUp(panel, x, y + ADeltaY);
    fApp.ProcessMessages();
  };
  drag(-60);
  EXPECT_EQ(detail.Height(), 185);
  EXPECT_EQ(splitter.Top() + splitter.Height(), detail.Top());
  EXPECT_EQ(detail.Top() + detail.Height(), panel.ClientHeight());
  // The list above gave the room.
  EXPECT_EQ(fView->pnMethodStatistics->Top() + fView->pnMethodStatistics->Height(), splitter.Top());
  drag(30);
  EXPECT_EQ(detail.Height(), 155);
  // Dragged far down, the detail stops at its least height.
  drag(200);
  EXPECT_EQ(detail.Height(), 125);
  EXPECT_EQ(splitter.Top() + splitter.Height(), detail.Top());
  // A low window takes the room from the methods list, never from the detail.
  fHost.SetBounds(0, 0, 900, 220);
  EXPECT_EQ(detail.Height(), 125);
  EXPECT_EQ(splitter.Height(), 5);
}

TEST_F(ProfilingViewTest, PictureOfTheViewWithASmallStore) {
  // Splitters in colours of their own, so that the picture shows each in its place.
  fManager->Colors[u"acl_SplitterPaperBackColor"] = nx_graphics::RGB(255, 220, 120);
  fManager->Colors[u"acl_SplitterPaperLineColorOver"] = nx_graphics::RGB(200, 60, 0);
  fView->ShowCallers(true);
  fView->ShowChildrenCalls(true);
  ClickRow(Methods(), RowOf(u"BO.Order.Save"));
  EXPECT_TRUE(MatchesGolden(nx_widgets::RenderToSurface(fHost), "profiling_data_view"));
}

TEST_F(ProfilingViewTest, PicturesOfTheDetailForms) {
  const std::pair<int, const char*> rows[] = {{RowOf(u"PA.ORDERS.Reload(Load)"), "profiler_detail_pa"},
                                             {SrvRow(), "profiler_detail_srv"},
                                             {RowOf(u"TCP.Cls.Cls.Meth25.CallMethod"), "profiler_detail_tcp"},
                                             {RowOf(u"BND.Cmd.Run"), "profiler_detail_none"}};
  for (const auto& [row, picture] : rows) {
    ASSERT_GE(row, 0) << picture;
    ClickRow(Methods(), row);
    ASSERT_TRUE(fView->SelectedFrameForm()) << picture;
    EXPECT_TRUE(MatchesGolden(nx_widgets::RenderToSurface(*fView->pnMethodDetail), picture));
  }
}

TEST_F(ProfilingViewTest, WithoutAListNothingIsListedAndTheFilterStaysForTheNext) {
  ASSERT_GT(fView->lvMethodStatistics->ItemCount(), 0);
  fView->SetMethodsList(nullptr);
  EXPECT_EQ(fView->lvMethodStatistics->ItemCount(), 0);
  EXPECT_EQ(fView->tvThreads->RootCount(), 0);
  EXPECT_NO_THROW(fView->SetFilterText(u"save$"));
  EXPECT_EQ(fView->lvMethodStatistics->ItemCount(), 0);
  fView->lvMethodStatistics->SetFocus();
  nx_widgets::Clipboard().SetAsText(u"-");
  TUserInput::PressKey('C', nx_widgets::ssCtrl);
  fApp.ProcessMessages();
  EXPECT_EQ(nx_widgets::Clipboard().AsText(),
            u"\"method\"\t\"w/children\"\t\"wo/children\"\t\"calls\"\t\"min\"\t\"max\"\t\"avg\"\t\"ThreadId\"\t\r\n");
  // The list comes back with the filter still in force.
  fView->SetMethodsList(fList);
  EXPECT_GT(fView->lvMethodStatistics->ItemCount(), 0);
  for (int r = 0; r < fView->lvMethodStatistics->ItemCount(); ++r) {
    const String name = LowerCase(fView->lvMethodStatistics->ItemText(r, 0));
    EXPECT_EQ(name.substr(name.size() - 4), u"save");
  }
  EXPECT_EQ(fView->tvThreads->Root(0)->Text(), u"All thread");
}

}  // namespace fProfilingHandlerFrameTest
}  // namespace profiler_window_test

// The data navigator: its buttons, captions and hints, the layout with the gap and the
// overflow menu "Viac", the repeat of Prior and Next on the application's clock, the focus
// walk, the enabled states from the dataset, the command of each button with its events,
// the delete confirmation, and moving one row or the selected rows of a grid up and down.
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "nx/nvcl/dbgrid/uNxDBGrid.h"

#include "adopted/nal/mt/uNALMemoryData.h"
#include "base/lib/Core/objects/rows/iSeekRowDataSet.h"
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "nx/nvcl/menus/uNxPopupMenu.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/menus/MenuSession.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"

#include <limits>
#include <memory>
#include <vector>

namespace db_navigator_test {

using namespace nvcl_test;
using namespace nx_nvcl;
using nx_widgets::TForm;
using nx_widgets::TUserInput;

// The in-memory table with rows found by their ID and placed by their record number.
class TNavTable : public TInterfaced<TNALMemoryDataset, INxSeekRowDataSet> {
 public:
  using TInterfaced::TInterfaced;
  bool SeekID(const String& AId) override { return Locate(u"ID", Variant(StrToInt(AId))); }
  Integer GetRowPosition() override { return RecNo(); }
};

// A grid as the navigator sees it: its selected ids, and the calls it got.
class TFakeNavGrid : public TNxIntfControl<TComponent, INxNavigatorGrid> {
 public:
  using TNxIntfControl::TNxIntfControl;
  std::vector<String> Selected;
  std::vector<std::string> Calls;
  void DoDelete() override { Calls.push_back("DoDelete"); }
  void FindValueInGrid() override { Calls.push_back("Find"); }
  Integer GetSelectedRowCount() override { return Integer(Selected.size()); }
  void FillStringsFromSelectedRows(TStrings* AList) override {
    for (const String& id : Selected) AList->Add(id);
  }
  void SelectRows(TNxParameters* AIds) override {
    TStringList ids;
    ParamValuesToStrings(AIds, &ids);
    Selected.clear();
    std::string text = "Select";
    for (int i = 0; i < ids.Count(); ++i) {
      Selected.push_back(ids[i]);
      text += " " + Narrow(ids[i]);
    }
    Calls.push_back(text);
  }
};

class NavigatorTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 400, 80);
    fNav = new TNxDBNavigator(&fForm);
    fNav->SetParent(&fForm);
    fNav->SetLeft(4);
    fNav->SetTop(4);
    fForm.ShowForm();
  }
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    fNav->SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    NCLControlsTest::TearDown();
  }
  // A table of ARows rows, ID 1..ARows, bound to the navigator, on its first row.
  void Open(int ARows) {
    fSource.SetDataSet(nullptr);
    fTable.reset(NxCreate<TNavTable>(nullptr));
    fTable->FieldDefs().Add(u"ID", ftInteger);
    fTable->FieldDefs().Add(u"NAME", ftWideString, 20);
    fTable->Open();
    for (int i = 1; i <= ARows; ++i) fTable->AppendRecord({Variant(i), Variant(Format(u"Row %d", {i}))});
    fTable->First();
    fSource.SetDataSet(fTable.get());
    fNav->SetDataSource(&fSource);
  }
  int CurrentId() { return fTable->FieldByName(u"ID")->AsInteger(); }
  // The IDs in row order.
  std::vector<int> Order() {
    std::vector<int> ids;
    TBookmark here = fTable->GetBookmark();
    for (fTable->First(); !fTable->Eof(); fTable->Next()) ids.push_back(CurrentId());
    fTable->GotoBookmark(here);
    return ids;
  }
  TNxNavButton* B(TNxNavigateBtn AKind) { return fNav->GetButton(AKind); }
  // The user clicks the button of AKind on the bar.
  void Press(TNxNavigateBtn AKind) {
    TNxNavButton* b = B(AKind);
    ASSERT_TRUE(b->Visible()) << int(AKind);
    TUserInput::Click(*b, 5, 5);
    fApp.ProcessMessages();
  }
  // Which of First .. Delete are enabled, as "F P N L U D f I A X" letters (lower case off).
  std::string EnabledStates() {
    const char* letters = "FPNLUDfIAX";
    std::string r;
    for (int k = 0; k <= int(nxnbDelete); ++k) {
      const char c = letters[k];
      r += B(TNxNavigateBtn(k))->Enabled() ? c : '.';
    }
    return r;
  }
  // The navigator's next message box is answered with AResult.
  void AnswerBox(int AResult, String* AText = nullptr) {
    fApp.SetModalHook([AResult, AText](TCustomForm& AForm) {
      if (auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm)) {
        if (AText) *AText = box->Text() + u"|" + box->MessageLabel()->Caption();
        box->SetModalResult(AResult);
      }
    });
  }

  TImageListRegistry fRegistry;
  TForm fForm{nullptr};
  TNxDBNavigator* fNav = nullptr;
  TOwnedPtr<TNavTable> fTable;
  TDataSource fSource{nullptr};
};

TEST_F(NavigatorTest, CaptionsAndHintsFollowTheTableAndAreStoredOnlyWhenChanged) {
  struct TCase {
    TNxNavigateBtn Kind;
    const char16_t* Caption;
    const char16_t* Hint;
  };
  const TCase cases[] = {
      {nxnbFirst, u"Prvý", u"Prvý"},
      {nxnbPrior, u"Predchádzajúci", u"Predchádzajúci"},
      {nxnbNext, u"Ďalší", u"Ďalší"},
      {nxnbLast, u"Posledný", u"Posledný"},
      {nxnbUp, u"Nahor", u"Nahor"},
      {nxnbDown, u"Dole", u"Dole"},
      {nxnbFind, u"Hľadať", u"Hľadať (Ctrl+F)"},
      {nxnbInsert, u"Vložiť", u"Vložiť (Alt+Ins)"},
      {nxnbAppend, u"Pridať", u"Pridať (Ctrl+Alt+Ins)"},
      {nxnbDelete, u"Vymazať", u"Vymazať (Alt+Del)"},
      {nxnbUser1, u"User1", u"User1"},
      {nxnbUser9, u"User9", u"User9"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.Caption));
    EXPECT_EQ(fNav->Caption(c.Kind), c.Caption);
    EXPECT_EQ(B(c.Kind)->Hint(), c.Hint);
    EXPECT_FALSE(fNav->IsCaptionStored(c.Kind));
    EXPECT_FALSE(fNav->IsHintStored(c.Kind));
    // Image buttons keep their glyph and show no caption; links show theirs.
    EXPECT_EQ(B(c.Kind)->Text(), c.Kind <= nxnbFind ? String() : String(c.Caption));
    EXPECT_EQ(B(c.Kind)->DrawAsLink(), c.Kind > nxnbFind);
  }
  EXPECT_EQ(fNav->ConfirmText(), u"Vymazať riadok?");
  EXPECT_FALSE(fNav->IsConfirmTextStored());
  fNav->SetCaption(nxnbInsert, u"Nový");
  EXPECT_TRUE(fNav->IsCaptionStored(nxnbInsert));
  EXPECT_EQ(B(nxnbInsert)->Text(), u"Nový");
  fNav->SetCaption(nxnbInsert, u"Vložiť");
  EXPECT_FALSE(fNav->IsCaptionStored(nxnbInsert));
  EXPECT_EQ(fNav->DropDownButton()->Text(), u"Viac");
  EXPECT_EQ(fNav->DropDownButton()->Hint(), u"Ďalšie voľby ...");
  EXPECT_EQ(fNav->Width(), 241);
  EXPECT_EQ(fNav->Height(), 25);
}

TEST_F(NavigatorTest, MovingButtonsAreLaidOutInScreenOrderThenTheGap) {
  fNav->SetWidth(600);
  // Prior, Next, First, Last, Up, Down, Find, 24 pixels each, then 35 pixels of gap.
  const TNxNavigateBtn moving[] = {nxnbPrior, nxnbNext, nxnbFirst, nxnbLast, nxnbUp, nxnbDown, nxnbFind};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(B(moving[i])->Left(), 24 * i) << i;
    EXPECT_EQ(B(moving[i])->Width(), 24) << i;
    EXPECT_EQ(B(moving[i])->Height(), 25) << i;
  }
  EXPECT_EQ(B(nxnbInsert)->Left(), 7 * 24 + 35);
  EXPECT_EQ(B(nxnbInsert)->Width(), B(nxnbInsert)->GetOptimalWidth());
  EXPECT_EQ(B(nxnbAppend)->Left(), B(nxnbInsert)->Left() + B(nxnbInsert)->Width());
  EXPECT_EQ(B(nxnbDelete)->Left(), B(nxnbAppend)->Left() + B(nxnbAppend)->Width());
  EXPECT_FALSE(B(nxnbUser1)->Visible());
  EXPECT_FALSE(fNav->DropDownButton()->Visible());

  fNav->SetVisibleButtons(NavBtnBit(nxnbFirst) | NavBtnBit(nxnbPrior) | NavBtnBit(nxnbNext) | NavBtnBit(nxnbLast) |
                          NavBtnBit(nxnbFind));
  const TNxNavigateBtn five[] = {nxnbPrior, nxnbNext, nxnbFirst, nxnbLast, nxnbFind};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(B(five[i])->Left(), 24 * i) << i;
  EXPECT_FALSE(B(nxnbUp)->Visible());
  EXPECT_GT(B(nxnbUp)->Left(), fNav->Width());
  EXPECT_FALSE(B(nxnbInsert)->Visible());
}

// Moving-button widths at the ends of the 32-bit range are kept as set; the bar is still
// laid out, the action buttons that no longer fit going into "Viac".
TEST_F(NavigatorTest, ExtremeMovingButtonWidthsStillLayOutTheBar) {
  for (int width : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    SCOPED_TRACE(width);
    fNav->SetWidth(600);
    fNav->SetBtnMoveWidth(width);
    EXPECT_EQ(fNav->BtnMoveWidth(), width);
    nx_widgets::RenderToSurface(*fNav);
  }
  fNav->SetBtnMoveWidth(24);
  EXPECT_EQ(B(nxnbInsert)->Left(), 7 * 24 + 35);
}

TEST_F(NavigatorTest, ActionButtonsThatDoNotFitGoIntoTheViacMenu) {
  Open(3);
  fNav->SetVisibleButtons(kNxNavDefaultButtons | NavBtnBit(nxnbUser2));
  const int start = 7 * 24 + 35;
  const int insertWidth = B(nxnbInsert)->GetOptimalWidth();
  const int dropWidth = fNav->DropDownButton()->GetOptimalWidth();
  // Room for Insert and the overflow button, not for Append.
  fNav->SetWidth(start + insertWidth + dropWidth + 2);
  TNxNavButton* drop = fNav->DropDownButton();
  ASSERT_TRUE(drop->Visible());
  EXPECT_EQ(drop->Left(), start + insertWidth);
  EXPECT_TRUE(B(nxnbInsert)->Visible());
  EXPECT_FALSE(B(nxnbAppend)->Visible());
  EXPECT_FALSE(B(nxnbDelete)->Visible());
  nx_widgets::TMenuItem* items = drop->DropDownMenu()->Items();
  ASSERT_EQ(items->Count(), 3);
  EXPECT_EQ(items->Items(0)->Caption(), u"Pridať");
  EXPECT_EQ(items->Items(1)->Caption(), u"Vymazať");
  EXPECT_EQ(items->Items(2)->Caption(), u"User2");
  EXPECT_EQ(items->Items(2)->Tag(), int(nxnbUser2));
  // The entries mirror the buttons' enabled states, also later changes.
  EXPECT_TRUE(items->Items(1)->Enabled());
  fNav->SetReadOnly(true);
  EXPECT_FALSE(items->Items(0)->Enabled());
  EXPECT_FALSE(items->Items(1)->Enabled());
  fNav->SetReadOnly(false);
  EXPECT_TRUE(items->Items(1)->Enabled());
  // The user opens "Viac" and chooses an entry with the keys: it runs the button's command.
  std::vector<int> clicked;
  fNav->OnClick = [&](TObject*, TNxNavigateBtn AButton) { clicked.push_back(int(AButton)); };
  auto choose = [&](int ADowns) {
    auto done = std::make_shared<bool>(false);
    nx_widgets::SetMenuSessionHook([ADowns, done](nx_widgets::TMenuSession&) {
      if (*done) return false;
      *done = true;
      for (int i = 0; i < ADowns; ++i) TUserInput::PressKey(VK_DOWN);
      TUserInput::PressKey(VK_RETURN);
      return true;
    });
    TUserInput::Click(*drop, 3, 3);
    fApp.ProcessMessages();
    nx_widgets::SetMenuSessionHook(nullptr);
  };
  choose(3);
  choose(1);
  EXPECT_EQ(clicked, (std::vector<int>{int(nxnbUser2), int(nxnbAppend)}));
  EXPECT_EQ(fTable->State(), dsInsert);
  fTable->Cancel();
  // Wide enough again: no menu.
  fNav->SetWidth(600);
  EXPECT_FALSE(drop->Visible());
  EXPECT_TRUE(B(nxnbDelete)->Visible());
}

TEST_F(NavigatorTest, ALeftAlignedNavigatorGrowsInsteadOfOverflowing) {
  fNav->SetAlign(nx_widgets::TAlign::alLeft);
  fNav->ArrangeButtons();
  EXPECT_FALSE(fNav->DropDownButton()->Visible());
  EXPECT_TRUE(B(nxnbDelete)->Visible());
  EXPECT_EQ(fNav->Width(), B(nxnbDelete)->Left() + B(nxnbDelete)->Width());
}

TEST_F(NavigatorTest, CaptionTypesDecideWhichButtonsShowTheirCaptions) {
  fNav->SetBtnMoveCaptionType(TNxNavButtonCaptionType::nxnbtText);
  EXPECT_EQ(B(nxnbPrior)->Text(), u"Predchádzajúci");
  EXPECT_TRUE(B(nxnbPrior)->Glyph().Empty());
  fNav->SetBtnCaptionType(TNxNavButtonCaptionType::nxnbtGlypth);
  fNav->SetCaption(nxnbDelete, u"Zmazať");
  EXPECT_EQ(B(nxnbDelete)->Text(), u"Vymazať");
}

TEST_F(NavigatorTest, HoldingPriorRepeatsAfter400ThenEvery100Milliseconds) {
  Open(20);
  fTable->Last();
  TNxNavButton* prior = B(nxnbPrior);
  TUserInput::MouseDown(*prior, 5, 5);
  fApp.AdvanceClock(399);
  EXPECT_EQ(CurrentId(), 20);
  fApp.AdvanceClock(1);
  EXPECT_EQ(CurrentId(), 19);
  fApp.AdvanceClock(100);
  EXPECT_EQ(CurrentId(), 18);
  fApp.AdvanceClock(100);
  EXPECT_EQ(CurrentId(), 17);
  TUserInput::MouseUp(*prior, 5, 5);
  EXPECT_EQ(CurrentId(), 16);  // the release is the click
  fApp.AdvanceClock(1000);
  EXPECT_EQ(CurrentId(), 16);
  // First does not repeat.
  TUserInput::MouseDown(*B(nxnbFirst), 5, 5);
  fApp.AdvanceClock(1000);
  EXPECT_EQ(CurrentId(), 16);
  EXPECT_EQ(B(nxnbFirst)->RepeatTimer(), nullptr);
  TUserInput::MouseUp(*B(nxnbFirst), 5, 5);
  EXPECT_EQ(CurrentId(), 1);
}

TEST_F(NavigatorTest, ArrowsWalkTheKindsAndSpaceClicksTheFocusedButton) {
  Open(5);
  fNav->SetWidth(600);  // every action button on the bar
  fNav->SetTabStop(true);
  fNav->SetFocus();
  ASSERT_EQ(fNav->FocusedButton(), nxnbFirst);
  TUserInput::PressKey(VK_LEFT);
  EXPECT_EQ(fNav->FocusedButton(), nxnbFirst);
  for (int i = 0; i < 6; ++i) TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(fNav->FocusedButton(), nxnbFind);
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(fNav->FocusedButton(), nxnbInsert);  // after the gap, but next in kind
  // Hidden buttons are passed over; the walk ends at the last kind, hidden or not.
  TUserInput::PressKey(VK_RIGHT);
  TUserInput::PressKey(VK_RIGHT);
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(fNav->FocusedButton(), nxnbUser9);
  // A press on a button focuses it; Space clicks it.
  TUserInput::MouseDown(*B(nxnbLast), 5, 5);
  TUserInput::MouseUp(*B(nxnbLast), 5, 5);
  EXPECT_EQ(fNav->FocusedButton(), nxnbLast);
  EXPECT_EQ(CurrentId(), 5);
  TUserInput::PressKey(VK_LEFT);
  TUserInput::PressKey(VK_LEFT);
  EXPECT_EQ(fNav->FocusedButton(), nxnbPrior);
  TUserInput::PressKey(VK_SPACE);
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_EQ(fNav->Perform(WM_GETDLGCODE), DLGC_WANTARROWS);
}

TEST_F(NavigatorTest, EnabledStatesFollowTheDataset) {
  auto grid = std::make_unique<TFakeNavGrid>(nullptr);
  fNav->SetNxDBGrid(grid.get());
  Open(3);
  // First record: no way back; Find needs a record and a grid.
  EXPECT_EQ(EnabledStates(), "..NL.DfIAX");
  fTable->Next();
  EXPECT_EQ(EnabledStates(), "FPNLUDfIAX");
  fTable->Last();
  EXPECT_EQ(EnabledStates(), "FP..U.fIAX");
  fNav->SetReadOnly(true);
  EXPECT_EQ(EnabledStates(), "FP....f...");
  fNav->SetReadOnly(false);
  // Empty: Find and Delete off, Insert and Append on.
  Open(0);
  EXPECT_EQ(EnabledStates(), ".......IA.");
  // Disabling the navigator disables its data buttons too.
  Open(3);
  fNav->SetEnabled(false);
  EXPECT_EQ(EnabledStates(), "..........");
  fNav->SetEnabled(true);
  EXPECT_EQ(EnabledStates(), "..NL.DfIAX");
  // Closed: First .. Delete off; an always-enabled user button comes on, the others keep
  // their state.
  B(nxnbUser2)->SetEnabled(false);
  fNav->SetAllwaysEnabledUser(nxnbUser1, true);
  B(nxnbUser1)->SetEnabled(false);
  int changes = 0;
  fNav->OnChangeEnabled = [&](TObject*) { ++changes; };
  fTable->Close();
  EXPECT_EQ(EnabledStates(), "..........");
  EXPECT_TRUE(B(nxnbUser1)->Enabled());
  EXPECT_FALSE(B(nxnbUser2)->Enabled());
  EXPECT_GT(changes, 0);
}

TEST_F(NavigatorTest, EventsAroundTheCommand) {
  std::vector<std::string> log;
  fNav->OnBeforeClick = [&](TObject*, TNxNavigateBtn B) { log.push_back("before " + std::to_string(int(B))); };
  fNav->OnClick = [&](TObject*, TNxNavigateBtn B) { log.push_back("click " + std::to_string(int(B))); };
  bool allow = false;
  fNav->BeforeAction = [&](TObject*, TNxNavigateBtn B, bool& AAllow) {
    log.push_back("action " + std::to_string(int(B)));
    AAllow = allow;
  };
  fNav->SetVisibleButtons(kNxNavDefaultButtons | NavBtnBit(nxnbUser3));
  fNav->SetWidth(600);
  // A user button works without a data source, and beside a closed dataset: no action is
  // asked for then.
  Press(nxnbUser3);
  EXPECT_EQ(log, (std::vector<std::string>{"before 12", "click 12"}));
  Open(3);
  fTable->Close();
  log.clear();
  Press(nxnbUser3);
  EXPECT_EQ(log, (std::vector<std::string>{"before 12", "click 12"}));
  // A disabled button does nothing.
  log.clear();
  Press(nxnbLast);
  EXPECT_TRUE(log.empty());
  Open(3);
  log.clear();
  Press(nxnbLast);
  EXPECT_EQ(CurrentId(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"before 3", "action 3"}));
  allow = true;
  log.clear();
  Press(nxnbLast);
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_EQ(log, (std::vector<std::string>{"before 3", "action 3", "click 3"}));
  Press(nxnbPrior);
  EXPECT_EQ(CurrentId(), 2);
  Press(nxnbFirst);
  EXPECT_EQ(CurrentId(), 1);
  Press(nxnbNext);
  EXPECT_EQ(CurrentId(), 2);
  Press(nxnbInsert);
  EXPECT_EQ(fTable->State(), dsInsert);
  fTable->Cancel();
}

TEST_F(NavigatorTest, AppendOnAnEmptyTableInserts) {
  fNav->SetWidth(600);  // every action button on the bar
  Open(0);
  Press(nxnbAppend);
  EXPECT_EQ(fTable->State(), dsInsert);
  fTable->FieldByName(u"ID")->SetAsInteger(7);
  fTable->Post();
  Open(2);
  Press(nxnbAppend);
  fTable->FieldByName(u"ID")->SetAsInteger(9);
  fTable->Post();
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 9}));
}

TEST_F(NavigatorTest, DeleteAsksWithoutAGridAndLeavesTheQuestionToTheGrid) {
  fNav->SetWidth(600);  // every action button on the bar
  Open(3);
  fTable->Next();
  String text;
  AnswerBox(mrCancel, &text);
  Press(nxnbDelete);
  EXPECT_EQ(text, u"Potvrdenie|Vymazať riadok?");
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3}));
  AnswerBox(mrOk);
  Press(nxnbDelete);
  EXPECT_EQ(Order(), (std::vector<int>{1, 3}));
  // Without the confirmation no box is shown.
  fNav->SetConfirmDelete(false);
  bool asked = false;
  fApp.SetModalHook([&](TCustomForm&) { asked = true; });
  Press(nxnbDelete);
  EXPECT_FALSE(asked);
  EXPECT_EQ(Order().size(), 1u);
  // A connected grid deletes (and asks) itself.
  fNav->SetConfirmDelete(true);
  auto grid = std::make_unique<TFakeNavGrid>(nullptr);
  fNav->SetNxMultiGrid(grid.get());
  Open(2);  // the grid shows the table
  Press(nxnbDelete);
  Press(nxnbFind);
  EXPECT_FALSE(asked);
  EXPECT_EQ(grid->Calls, (std::vector<std::string>{"DoDelete", "Find"}));
  EXPECT_EQ(Order().size(), 2u);
}

// The clerk starts a new row in a grid beside the bar and clicks Delete: the question takes the
// focus from the grid for a moment, and Yes drops only the new row, no stored record.
TEST_F(NavigatorTest, DeleteOnANewRowOfAGridBesideTheBarDropsOnlyTheNewRow) {
  fNav->SetWidth(600);  // every action button on the bar
  fForm.SetBounds(0, 0, 640, 300);
  Open(3);
  auto* grid = new TNxDBGrid(&fForm);
  grid->SetParent(&fForm);
  grid->SetBounds(4, 40, 400, 200);
  grid->SetDataSource(&fSource);
  grid->SetFocus();
  fTable->Next();
  fTable->Insert();
  AnswerBox(mrOk);
  Press(nxnbDelete);
  EXPECT_EQ(fTable->State(), dsBrowse);
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3}));
  grid->SetDataSource(nullptr);
}

TEST_F(NavigatorTest, TheTwoGridPropertiesExcludeEachOtherAndForgetFreedGrids) {
  auto multi = std::make_unique<TFakeNavGrid>(nullptr);
  auto db = std::make_unique<TFakeNavGrid>(nullptr);
  fNav->SetNxMultiGrid(multi.get());
  fNav->SetNxDBGrid(db.get());
  EXPECT_EQ(fNav->NxMultiGrid(), nullptr);
  EXPECT_EQ(fNav->NxDBGrid(), db.get());
  fNav->SetNxMultiGrid(multi.get());
  EXPECT_EQ(fNav->NxDBGrid(), nullptr);
  multi.reset();
  EXPECT_EQ(fNav->NxMultiGrid(), nullptr);
  // The data source too.
  Open(2);
  auto source = std::make_unique<TDataSource>(nullptr);
  source->SetDataSet(fTable.get());
  fNav->SetDataSource(source.get());
  source.reset();
  EXPECT_EQ(fNav->DataSource(), nullptr);
  EXPECT_EQ(EnabledStates(), "..........");
}

TEST_F(NavigatorTest, UpAndDownMoveTheCurrentRowOrHandTheMoveToTheEvent) {
  Open(4);
  fTable->Next();  // ID 2
  Press(nxnbDown);
  EXPECT_EQ(Order(), (std::vector<int>{1, 3, 2, 4}));
  EXPECT_EQ(CurrentId(), 2);
  Press(nxnbUp);
  Press(nxnbUp);
  EXPECT_EQ(Order(), (std::vector<int>{2, 1, 3, 4}));
  int handled = 0;
  fNav->OnMoveUp = [&](TObject*) { ++handled; };
  Press(nxnbUp);
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(Order(), (std::vector<int>{2, 1, 3, 4}));
}

TEST_F(NavigatorTest, SelectedRowsMoveTogetherAndStaySelected) {
  Open(6);
  auto grid = std::make_unique<TFakeNavGrid>(nullptr);
  fNav->SetNxMultiGrid(grid.get());
  fTable->Locate(u"ID", Variant(3));
  grid->Selected = {u"5", u"2", u"6"};
  // Down: the last selected row is already at the end, nothing moves.
  Press(nxnbDown);
  EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(grid->Calls, (std::vector<std::string>{"Select 6 5 2"}));
  EXPECT_EQ(CurrentId(), 3);
  // Up: 2, 5 and 6 each move one place, in that order; the current row is kept.
  grid->Calls.clear();
  Press(nxnbUp);
  EXPECT_EQ(Order(), (std::vector<int>{2, 1, 3, 5, 6, 4}));
  EXPECT_EQ(grid->Calls, (std::vector<std::string>{"Select 2 5 6"}));
  EXPECT_EQ(CurrentId(), 3);
  // Up again: 2 is at the top now, nothing moves.
  Press(nxnbUp);
  EXPECT_EQ(Order(), (std::vector<int>{2, 1, 3, 5, 6, 4}));
  // Editing: only the current row is concerned (the table refuses to move while editing).
  fTable->Edit();
  grid->Calls.clear();
  Press(nxnbUp);
  EXPECT_TRUE(grid->Calls.empty());
  fTable->Cancel();
}

TEST_F(NavigatorTest, ATableThatCannotSeekRowsRefusesTheMoveOfSelectedRows) {
  // Rows that move one at a time, but are not found by id.
  TOwnedPtr<TNALMemoryDataset> plain(NxCreate<TNALMemoryDataset>(nullptr));
  plain->FieldDefs().Add(u"ID", ftInteger);
  plain->Open();
  for (int i = 1; i <= 3; ++i) plain->AppendRecord({Variant(i)});
  plain->First();
  TDataSource source(nullptr);
  source.SetDataSet(plain.get());
  fNav->SetDataSource(&source);
  auto grid = std::make_unique<TFakeNavGrid>(nullptr);
  fNav->SetNxMultiGrid(grid.get());
  grid->Selected = {u"2"};
  EXPECT_THROW(Press(nxnbDown), EIntfCastError);
  EXPECT_FALSE(plain->ControlsDisabled());
  // Without selected rows the current row moves.
  grid->Selected.clear();
  Press(nxnbDown);
  EXPECT_FALSE(plain->ControlsDisabled());
  EXPECT_EQ(plain->RecNo(), 2);
  fNav->SetDataSource(nullptr);
}

TEST_F(NavigatorTest, WhileReadItWaitsForLoadedToEnableItsButtons) {
  Open(3);
  EXPECT_EQ(EnabledStates(), "..NL.D.IAX");
  // A change of the enabled state read from the form waits for Loaded.
  fNav->SetReading(true);
  fNav->SetEnabled(false);
  EXPECT_EQ(EnabledStates(), "..NL.D.IAX");
  fNav->Loaded();
  EXPECT_FALSE(fNav->Reading());
  EXPECT_EQ(EnabledStates(), "..........");
}

TEST_F(NavigatorTest, TheColourMessageTakesThePanelColourAgain) {
  fNav->SetPanelColor(TNCLCustPanel::TNCLPanelColor::pcWizardWhite);
  fNav->Perform(NXM_NAVIGATORCOLOR);
  EXPECT_EQ(fNav->PanelColor(), TNCLCustPanel::TNCLPanelColor::pcDefault);
  {
    TOffStyleScope off;
    fNav->Perform(NXM_NAVIGATORCOLOR);
    EXPECT_EQ(fNav->PanelColor(), TNCLCustPanel::TNCLPanelColor::pcCustomStrict);
    EXPECT_EQ(fNav->Color(), nx_graphics::clBtnFace);
  }
}

TEST_F(NavigatorTest, GoldenDefaultAndOverflow) {
  Open(3);
  fTable->Next();
  fNav->SetWidth(390);
  EXPECT_TRUE(MatchesGolden(RenderToSurface(*fNav), "nx_db_navigator"));
  fNav->SetWidth(300);
  ASSERT_TRUE(fNav->DropDownButton()->Visible());
  EXPECT_TRUE(MatchesGolden(RenderToSurface(*fNav), "nx_db_navigator_overflow"));
}

// The overflow at its edges: a button stays while it and "Viac" still fit (not beyond), the
// entries are made anew at every overflow, and a bar with no room at all puts every visible
// action button into the menu.
TEST_F(NavigatorTest, OverflowEdgesAndRebuiltEntries) {
  Open(3);
  const int start = 7 * 24 + 35;
  TNxNavButton* drop = fNav->DropDownButton();
  // A new bar, 241 pixels wide: "Viac" right after the gap, all three action buttons in it.
  ASSERT_EQ(fNav->Width(), 241);
  ASSERT_TRUE(drop->Visible());
  EXPECT_EQ(drop->Left(), start);
  EXPECT_EQ(drop->Height(), 25);
  EXPECT_EQ(drop->Width(), drop->GetOptimalWidth());
  EXPECT_EQ(drop->DropDownMenu()->Items()->Count(), 3);
  const int insertWidth = B(nxnbInsert)->GetOptimalWidth();
  const int dropWidth = drop->GetOptimalWidth();
  struct TCase {
    int width;
    bool insertShown;
    int entries;
  } cases[] = {
      {start + insertWidth + dropWidth, true, 2},      // exactly room for Insert and "Viac"
      {start + insertWidth + dropWidth - 1, false, 3}, // one pixel short
      {0, false, 3},                                   // no room at all
      {start + insertWidth + dropWidth, true, 2},      // made anew, not added to
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.width);
    fNav->SetWidth(c.width);
    EXPECT_EQ(B(nxnbInsert)->Visible(), c.insertShown);
    ASSERT_TRUE(drop->Visible());
    EXPECT_EQ(drop->Left(), c.insertShown ? start + insertWidth : start);
    EXPECT_EQ(drop->DropDownMenu()->Items()->Count(), c.entries);
  }
  // The entries of earlier overflows are gone; the current ones still follow their buttons.
  fNav->SetReadOnly(true);
  nx_widgets::TMenuItem* items = drop->DropDownMenu()->Items();
  EXPECT_FALSE(items->Items(0)->Enabled());
  EXPECT_FALSE(items->Items(1)->Enabled());
  fNav->SetReadOnly(false);
  EXPECT_TRUE(items->Items(0)->Enabled());
  // Another moving width shifts the bar and the gap.
  fNav->SetWidth(800);
  fNav->SetBtnMoveWidth(30);
  EXPECT_EQ(B(nxnbNext)->Left(), 30);
  EXPECT_EQ(B(nxnbFind)->Left(), 180);
  EXPECT_EQ(B(nxnbInsert)->Left(), 7 * 30 + 35);
  EXPECT_FALSE(drop->Visible());
}

// A bar exactly as wide as its buttons need shows them all and no "Viac"; one pixel less
// sends the last one into the menu, and with it "Viac" must fit as well.
TEST_F(NavigatorTest, ABarExactlyAsWideAsItsButtonsOverflowsNothing) {
  Open(3);
  const int start = 7 * 24 + 35;
  const int needed = start + B(nxnbInsert)->GetOptimalWidth() + B(nxnbAppend)->GetOptimalWidth() +
                     B(nxnbDelete)->GetOptimalWidth();
  fNav->SetWidth(needed);
  EXPECT_FALSE(fNav->DropDownButton()->Visible());
  EXPECT_TRUE(B(nxnbDelete)->Visible());
  EXPECT_EQ(B(nxnbDelete)->Left() + B(nxnbDelete)->Width(), needed);
  fNav->SetWidth(needed - 1);
  EXPECT_TRUE(fNav->DropDownButton()->Visible());
  EXPECT_FALSE(B(nxnbDelete)->Visible());
}

// The arrows walk the kinds down to the first whether it is shown or not; the action buttons'
// width is kept but not laid out by; a hint set by the program reaches its button at once.
TEST_F(NavigatorTest, ArrowsReachTheFirstKindAndSettersTheLayoutDoesNotRead) {
  Open(3);
  fNav->SetWidth(600);
  fNav->SetVisibleButtons(kNxNavDefaultButtons & ~NavBtnBit(nxnbFirst));
  fNav->SetTabStop(true);
  fNav->SetFocus();
  TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(fNav->FocusedButton(), nxnbPrior);
  TUserInput::PressKey(VK_LEFT);
  EXPECT_EQ(fNav->FocusedButton(), nxnbFirst) << "the walk stops at kind 0, hidden or not";
  TUserInput::PressKey(VK_LEFT);
  EXPECT_EQ(fNav->FocusedButton(), nxnbFirst);

  const int insertLeft = B(nxnbInsert)->Left(), insertWidth = B(nxnbInsert)->Width();
  fNav->SetBtnWidth(200);
  EXPECT_EQ(fNav->BtnWidth(), 200);
  EXPECT_EQ(B(nxnbInsert)->Left(), insertLeft);
  EXPECT_EQ(B(nxnbInsert)->Width(), insertWidth);

  fNav->SetHint(nxnbFind, u"Nájsť záznam");
  EXPECT_EQ(B(nxnbFind)->Hint(), u"Nájsť záznam");
  EXPECT_TRUE(fNav->IsHintStored(nxnbFind));
  EXPECT_EQ(B(nxnbFind)->Text(), u"") << "an image button shows no caption";
}

// A press on a button gives the bar the focus when it is a tab stop; Space on the focused
// button clicks it only while it is enabled.
TEST_F(NavigatorTest, PressTakesTheFocusAndSpaceLeavesADisabledButton) {
  Open(3);
  fNav->SetWidth(600);
  auto* other = new TNxDBNavigator(&fForm);
  other->SetParent(&fForm);
  other->SetTop(40);
  other->SetTabStop(true);
  other->SetFocus();
  fNav->SetTabStop(true);
  ASSERT_FALSE(fNav->Focused());
  TUserInput::Click(*B(nxnbNext), 5, 5);
  EXPECT_TRUE(fNav->Focused());
  EXPECT_EQ(fNav->FocusedButton(), nxnbNext);
  EXPECT_EQ(CurrentId(), 2);
  std::vector<int> before;
  fNav->OnBeforeClick = [&](TObject*, TNxNavigateBtn AButton) { before.push_back(int(AButton)); };
  TUserInput::Click(*B(nxnbLast), 5, 5);
  ASSERT_EQ(CurrentId(), 3);
  ASSERT_FALSE(B(nxnbLast)->Enabled());
  before.clear();
  TUserInput::PressKey(VK_SPACE);
  EXPECT_TRUE(before.empty());
  EXPECT_EQ(CurrentId(), 3);
}

// A dataset that cannot be changed: no inserting, appending or deleting, the moves stay.
class TReadOnlyNavTable : public TNavTable {
 public:
  using TNavTable::TNavTable;
  bool Locked = false;
  bool GetCanModify() override { return !Locked; }
};

TEST_F(NavigatorTest, EnabledStatesOfAnUnchangeableTableAndOfALinkSwitchedBackOn) {
  TOwnedPtr<TReadOnlyNavTable> table(NxCreate<TReadOnlyNavTable>(nullptr));
  table->FieldDefs().Add(u"ID", ftInteger);
  table->Open();
  for (int i = 1; i <= 3; ++i) table->AppendRecord({Variant(i)});
  table->Locked = true;
  table->First();
  TDataSource source(nullptr);
  source.SetDataSet(table.get());
  fNav->SetDataSource(&source);
  EXPECT_EQ(EnabledStates(), "..NL.D....");
  // A move asks only the read-only flag for Insert and Append; a change of editing asks all.
  table->Next();
  EXPECT_EQ(EnabledStates(), "FPNLUD.IA.");
  // A flag for a user button waits for the next change of the data's state.
  B(nxnbUser4)->SetEnabled(false);
  fNav->SetAllwaysEnabledUser(nxnbUser4, true);
  EXPECT_FALSE(B(nxnbUser4)->Enabled());
  // The link switched off misses the moves; switched on again it takes the state anew.
  fNav->SetDataLinkEnabled(false);
  table->Last();
  fNav->SetDataLinkEnabled(true);
  EXPECT_EQ(EnabledStates(), "FP..U.....");
  fNav->SetReadOnly(true);
  EXPECT_TRUE(B(nxnbUser4)->Enabled());
  fNav->SetDataSource(nullptr);
}

// Selected rows away from the end move down nearest-to-the-end first, so that they keep their
// order; a failing click during the repeat of a held button stops the repeat.
TEST_F(NavigatorTest, SelectedRowsMoveDownAndAFailingRepeatStops) {
  Open(6);
  auto grid = std::make_unique<TFakeNavGrid>(nullptr);
  fNav->SetNxMultiGrid(grid.get());
  fTable->Locate(u"ID", Variant(5));
  grid->Selected = {u"1", u"3"};
  Press(nxnbDown);
  EXPECT_EQ(Order(), (std::vector<int>{2, 1, 4, 3, 5, 6}));
  EXPECT_EQ(grid->Calls, (std::vector<std::string>{"Select 3 1"}));
  EXPECT_EQ(CurrentId(), 5);
  // An id the table no longer knows (a row deleted meanwhile) moves nothing in its place.
  grid->Calls.clear();
  grid->Selected = {u"99", u"4"};
  Press(nxnbUp);
  EXPECT_EQ(Order(), (std::vector<int>{2, 4, 1, 3, 5, 6}));
  EXPECT_EQ(grid->Calls, (std::vector<std::string>{"Select 4"}));
  EXPECT_EQ(CurrentId(), 5);
  fNav->SetNxMultiGrid(nullptr);

  fTable->Last();
  int clicks = 0;
  fNav->OnClick = [&](TObject*, TNxNavigateBtn) {
    if (++clicks == 2) throw Exception(u"refused");
  };
  TNxNavButton* prior = B(nxnbPrior);
  TUserInput::MouseDown(*prior, 5, 5);
  fApp.AdvanceClock(400);
  EXPECT_EQ(clicks, 1);
  EXPECT_THROW(fApp.AdvanceClock(100), Exception);
  const int id = CurrentId();
  fApp.AdvanceClock(1000);
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(CurrentId(), id);
  fNav->OnClick = nullptr;
  TUserInput::MouseUp(*prior, 5, 5);
}

}  // namespace db_navigator_test

// The whisperer's drop-down: the highlight pieces of a row, row heights by measuring and the
// pop-up's height, an update that keeps the selection and refuses re-entry, the value without
// a selection, the keys it forwards, a click that accepts, and the pictures of the list in the
// plain look and in the program's own style (with the find image while loading).
#include "nx/nvcl/edits/uNxRollComboEditPopup.h"

#include "nx/nvcl/edits/uNCLEdit.h"

#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "platform/runtime/IntfCast.h"
#include "platform/widgets/controls/Edits.h"
#include "tests/nx/nvcl/HostTestFakes.h"
#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/SpeedButtonTestSupport.h"

namespace roll_popup_test {

using namespace nx_nvcl;

TIntfPtr<INxWhispererItem> Suggestion(const String& AID, const String& ACaption, const String& AHeader = String(),
                                      const String& ASecond = String(), bool AError = false);

// A suggestion with an optional second line.
class TSuggestion : public TNxWhispererItem {
 public:
  TSuggestion(const String& AID, const String& ACaption, const String& AHeader, const String& ASecond)
      : TNxWhispererItem(AID, AHeader), fCaption(ACaption), fSecond(ASecond) {}
  String GetCaption() override { return fCaption; }
  String GetSecondaryRow() override { return fSecond; }
  bool GetHasSecondaryRow() override { return !fSecond.empty(); }
  String GetClassIdentification() override { return u"TSuggestion"; }

 private:
  String fCaption, fSecond;
};

TIntfPtr<INxWhispererItem> Suggestion(const String& AID, const String& ACaption, const String& AHeader,
                                      const String& ASecond, bool AError) {
  auto* item = NxCreate<TSuggestion>(AID, ACaption, AHeader, ASecond);
  item->SetIsError(AError);
  return TIntfPtr<INxWhispererItem>(static_cast<INxWhispererItem*>(item));
}

// A roll that answers the suggestions it is given.
class TWhisperRoll : public host_fakes::TTestRoll {
 public:
  std::vector<TIntfPtr<INxWhispererItem>> Items;
  String ActuallySearched;
  bool AutoCompleteOnly = false;
  std::function<void()> DuringFetch;
  std::vector<String> Asked;
  TIntfPtr<INxWhispererItems> GetWhispererItems(const String& AValue, bool, const TIntfPtr<INxBusinessObject>&) override {
    Asked.push_back(AValue);
    if (DuringFetch) DuringFetch();
    auto* items = NxCreate<TNxWhispererItems>();
    for (const auto& item : Items) items->Add(item);
    if (!ActuallySearched.empty()) {
      items->SetUseActuallySearched(true);
      items->SetActuallySearched(ActuallySearched);
    }
    return TIntfPtr<INxWhispererItems>(static_cast<INxWhispererItems*>(items));
  }
  Integer MinWidth = 260;
  Integer GetWhispererMinWidth() override { return MinWidth; }
  bool HasOnlyAutoCompleteDataSource() override { return AutoCompleteOnly; }
};

TEST(RollPopupHighlight, WordsOfTheFilterAreCutOutInBold) {
  using P = std::vector<TNxHighlightPiece>;
  struct TCase {
    const char16_t* Filter;
    const char16_t* Text;
    P Expected;
  };
  const TCase cases[] = {
      {u"ab", u"Abc xab", P{{u"Ab", true}, {u"c x", false}, {u"ab", true}}},
      {u"", u"Abc", P{{u"Abc", false}}},
      {u"zz", u"Abc", P{{u"Abc", false}}},
      // Without diacritics and letter case; the text keeps its own letters.
      {u"ceres", u"Čerešňa", P{{u"Čereš", true}, {u"ňa", false}}},
      {u"ŠŇ", u"pošňa", P{{u"po", false}, {u"šň", true}, {u"a", false}}},
      // Two words; on a tie of places the later word wins.
      {u"a ab", u"abc", P{{u"ab", true}, {u"c", false}}},
      {u"ab a", u"abc", P{{u"a", true}, {u"bc", false}}},
      // Spaces around and between words leave no empty word behind.
      {u"  b  ", u"abab", P{{u"a", false}, {u"b", true}, {u"a", false}, {u"b", true}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(nvcl_test::Narrow(c.Text));
    EXPECT_EQ(SplitHighlighted(HighlightWords(c.Filter), c.Text), c.Expected);
  }
}

// An edit whose pop-up is the roll's list, as the roll edits make it.
class TRollListEdit : public nx_nvcl::TNxEdit {
 public:
  using nx_nvcl::TNxEdit::TNxEdit;
  TNCLPopupWindow* CreatePopupWindow() override { return new TNxRollComboEditPopup(this); }
};

class RollPopupTest : public nvcl_test::NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    fForm = new nx_widgets::TForm(nullptr);
    fForm->SetBounds(0, 0, 400, 300);
    fEdit = new TRollListEdit(fForm);
    fEdit->SetParent(fForm);
    fEdit->SetBounds(10, 10, 200, 22);
    fEdit->Button()->SetVisible(true);
    fRoll = TIntfPtr<TWhisperRoll>(NxCreate<TWhisperRoll>());
    fPopup = dynamic_cast<TNxRollComboEditPopup*>(fEdit->GetPopupWindow());
    fPopup->SetBounds(0, 0, 260, 100);
    IntfCast<INxOnGetRollEventInjection>(static_cast<IInterface*>(fPopup))->SetOnGetRollEvent([this] {
      return TIntfPtr<INxRoll>(static_cast<INxRoll*>(fRoll.get()));
    });
    IntfCast<INxOnSetTextToEditEventInjection>(static_cast<IInterface*>(fPopup))
        ->SetOnSetTextToEditEvent([this](TObject*, const String& AText) { fTexts.push_back(AText); });
    fForm->ShowForm();
    fEdit->SetFocus();
  }
  void TearDown() override {
    TObject::Free(fForm);
    fRoll = nullptr;
    NvclTest::TearDown();
  }
  void Fill(int ACount) {
    fRoll->Items.clear();
    for (int i = 0; i < ACount; ++i)
      fRoll->Items.push_back(Suggestion(u"ID0000000" + IntToStr(i), u"Odberateľ " + IntToStr(i)));
  }
  String SelectedCaption() {
    auto item = IntfCast<INxWhispererItem>(fPopup->GetValue());
    return item->GetCaption();
  }

  nx_widgets::TForm* fForm = nullptr;
  TRollListEdit* fEdit = nullptr;
  TNxRollComboEditPopup* fPopup = nullptr;
  TIntfPtr<TWhisperRoll> fRoll;
  std::vector<String> fTexts;
};

TEST_F(RollPopupTest, RowHeightsComeFromMeasuringAndSixRowsMakeThePopupsHeight) {
  fRoll->Items = {Suggestion(u"ABCDEFGHI1", u"Plain"), Suggestion(u"ABCDEFGHI2", u"Two lines", String(), u"second"),
                  Suggestion(u"ABCDEFGHI3", u"Headed", u"Skupina", u"second")};
  for (int i = 0; i < 6; ++i) fRoll->Items.push_back(Suggestion(u"ABCDEFGHJ" + IntToStr(i), u"More"));
  ASSERT_TRUE(fPopup->UpdateWhisperer(u"x", nullptr));
  TNxPopupRollListBox* list = fPopup->ListBox();
  const int normal = list->NormalHeightFont(), small = list->SmallHeightFont();
  EXPECT_GT(normal, small);
  EXPECT_EQ(list->RowHeight(0), normal + 10);
  EXPECT_EQ(list->RowHeight(1), normal + 10 + small);
  EXPECT_EQ(list->RowHeight(2), normal + 10 + 2 * small + 3);
  int six = 0;
  for (int i = 0; i < 6; ++i) six += list->RowHeight(i);
  EXPECT_EQ(fPopup->Height(), six + 4);
  // An auto-complete-only list has no headers.
  fRoll->AutoCompleteOnly = true;
  ASSERT_TRUE(fPopup->UpdateWhisperer(u"x", nullptr));
  EXPECT_EQ(list->RowHeight(2), normal + 10 + small);
}

TEST_F(RollPopupTest, AnUpdateKeepsTheSelectionAndRefusesReentry) {
  Fill(5);
  ASSERT_TRUE(fPopup->UpdateWhisperer(u"od", nullptr));
  EXPECT_EQ(fPopup->ListBox()->ItemIndex(), 0);
  EXPECT_EQ(fPopup->ListBox()->FilterText(), u"od");
  fPopup->ListBox()->SetItemIndex(3);
  ASSERT_TRUE(fPopup->UpdateWhisperer(u"odb", nullptr));
  EXPECT_EQ(fPopup->ListBox()->ItemIndex(), 3);
  // Fewer rows than the kept index: the first row.
  Fill(2);
  ASSERT_TRUE(fPopup->UpdateWhisperer(u"odbe", nullptr));
  EXPECT_EQ(fPopup->ListBox()->ItemIndex(), 0);
  // The roll's own idea of the searched text becomes the filter.
  fRoll->ActuallySearched = u"ODBERATEL";
  ASSERT_TRUE(fPopup->UpdateWhisperer(u"odbe", nullptr));
  EXPECT_EQ(fPopup->ListBox()->FilterText(), u"ODBERATEL");
  // A second update while one runs answers False at once.
  bool inner = true;
  fRoll->DuringFetch = [&] { inner = fPopup->UpdateWhisperer(u"again", nullptr); };
  EXPECT_TRUE(fPopup->UpdateWhisperer(u"o", nullptr));
  EXPECT_FALSE(inner);
  EXPECT_EQ(fRoll->Asked.back(), u"o");
  // Nothing found: an empty list and False.
  fRoll->DuringFetch = nullptr;
  fRoll->Items.clear();
  EXPECT_FALSE(fPopup->UpdateWhisperer(u"q", nullptr));
  EXPECT_EQ(fPopup->ItemCount(), 0);
}

TEST_F(RollPopupTest, WithoutARollOrASelectionTheValueIsTheNullSuggestion) {
  IntfCast<INxOnGetRollEventInjection>(static_cast<IInterface*>(fPopup))->SetOnGetRollEvent(nullptr);
  EXPECT_FALSE(fPopup->UpdateWhisperer(u"x", nullptr));
  auto value = IntfCast<INxWhispererItem>(fPopup->GetValue());
  EXPECT_EQ(value->GetID(), u"0000000000");
  EXPECT_EQ(value->GetCaption(), String());
}

TEST_F(RollPopupTest, KeysMoveTheListOrStayWithTheEdit) {
  Fill(10);
  nx_widgets::TUserInput::TypeText(u"od");
  ASSERT_EQ(u"od", fEdit->Text());
  ASSERT_TRUE(fPopup->UpdateWhisperer(fEdit->Text(), nullptr));
  nx_widgets::TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);  // the edit's click key opens the list
  ASSERT_TRUE(fPopup->Visible());
  EXPECT_EQ(fPopup->Width(), 260);
  EXPECT_EQ(fPopup->ListBox()->ItemIndex(), 0);
  nx_widgets::TUserInput::PressKey(VK_DOWN);
  nx_widgets::TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(SelectedCaption(), u"Odberateľ 2");
  nx_widgets::TUserInput::PressKey(VK_END, nx_widgets::ssCtrl);
  EXPECT_EQ(fPopup->ListBox()->ItemIndex(), 9);
  // The last row is brought into view with the rows' own heights.
  const TRect last = fPopup->ListBox()->RowRect(9);
  EXPECT_LE(last.Bottom, fPopup->ListBox()->ClientHeight());
  EXPECT_FALSE(last.IsEmpty());
  nx_widgets::TUserInput::PressKey(VK_HOME, nx_widgets::ssCtrl);
  EXPECT_EQ(fPopup->ListBox()->ItemIndex(), 0);
  // Left, Right, Home and End leave the list alone and move the edit's caret.
  const int end = static_cast<int>(fEdit->Text().size());
  fEdit->SetSelStart(end);
  nx_widgets::TUserInput::PressKey(VK_LEFT);
  EXPECT_EQ(fEdit->CaretIndex(), end - 1);
  nx_widgets::TUserInput::PressKey(VK_HOME);
  EXPECT_EQ(fEdit->CaretIndex(), 0);
  nx_widgets::TUserInput::PressKey(VK_RIGHT);
  EXPECT_EQ(fEdit->CaretIndex(), 1);
  EXPECT_EQ(fPopup->ListBox()->ItemIndex(), 0);
  EXPECT_TRUE(fTexts.empty());
  // End takes a real suggestion's caption into the edit, not the null one.
  nx_widgets::TUserInput::PressKey(VK_END);
  EXPECT_EQ(fTexts, (std::vector<String>{u"Odberateľ 0"}));
  EXPECT_EQ(fEdit->CaretIndex(), end);
  fRoll->Items = {Suggestion(u"0000000000", u"Chyba", String(), String(), true)};
  ASSERT_TRUE(fPopup->UpdateWhisperer(u"od", nullptr));
  nx_widgets::TUserInput::PressKey(VK_END);
  EXPECT_EQ(fTexts.size(), 1u);
  // The focus never left the edit.
  EXPECT_EQ(fApp.FocusedControl(), fEdit);
}

// The roll names the list's width; the list opens at most as wide as the screen it opens on,
// and a width of 0 or below leaves the list as wide as it was.
TEST_F(RollPopupTest, TheRollsWidthIsTakenUpToTheScreensWidth) {
  Fill(3);
  ASSERT_TRUE(fPopup->UpdateWhisperer(u"od", nullptr));
  const int screen = fApp.MonitorFromPoint(TPoint{10, 40}).Bounds.Width();
  ASSERT_GT(screen, 400);
  struct TCase {
    Integer RollWidth;
    int Expected;
  };
  const TCase cases[] = {{400, 400}, {1, 1}, {0, 1}, {-2147483647 - 1, 1}, {2147483647, screen}, {screen + 1, screen}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.RollWidth);
    fRoll->MinWidth = c.RollWidth;
    fPopup->Show(TPoint{10, 40});
    EXPECT_EQ(fPopup->Width(), c.Expected);
    EXPECT_EQ(fPopup->Left(), 10);
    fPopup->Hide();
  }
}

TEST_F(RollPopupTest, AClickOnARowAcceptsIt) {
  Fill(4);
  ASSERT_TRUE(fPopup->UpdateWhisperer(u"od", nullptr));
  fPopup->Show(TPoint{10, 40});
  std::vector<bool> closed;
  fPopup->OnCloseUp = [&](bool AAccept) {
    closed.push_back(AAccept);
    fPopup->Hide();
  };
  TNxPopupRollListBox* list = fPopup->ListBox();
  const TRect row = list->RowRect(2);
  nx_widgets::TUserInput::MouseDown(*list, 20, row.Top + 3);
  nx_widgets::TUserInput::MouseUp(*list, 20, row.Top + 3);
  EXPECT_EQ(closed, (std::vector<bool>{true}));
  EXPECT_EQ(SelectedCaption(), u"Odberateľ 2");
  EXPECT_EQ(fApp.FocusedControl(), fEdit);
}

TEST_F(RollPopupTest, AClickBelowTheRowsAcceptsNothing) {
  Fill(2);
  ASSERT_TRUE(fPopup->UpdateWhisperer(u"od", nullptr));
  fPopup->Show(TPoint{10, 40});
  fPopup->SetHeight(200);
  std::vector<bool> closed;
  fPopup->OnCloseUp = [&](bool AAccept) { closed.push_back(AAccept); };
  TNxPopupRollListBox* list = fPopup->ListBox();
  const int below = list->RowRect(1).Bottom + 10;
  ASSERT_LT(below, list->ClientHeight());
  nx_widgets::TUserInput::MouseDown(*list, 20, below);
  nx_widgets::TUserInput::MouseUp(*list, 20, below);
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_TRUE(fPopup->Visible());
}

TEST_F(RollPopupTest, APictureOfTheListInThePlainLook) {
  fRoll->Items = {Suggestion(u"ABCDEFGHI1", u"Abc xab", u"Odberatelia", u"Bratislava, Abcova 5"),
                  Suggestion(u"ABCDEFGHI2", u"Xab s.r.o.", String(), u"Košice"),
                  Suggestion(u"ABCDEFGHI3", u"Druhý abc"),
                  Suggestion(u"0000000000", u"Príliš veľa záznamov", String(), String(), true)};
  ASSERT_TRUE(fPopup->UpdateWhisperer(u"ab", nullptr));
  fPopup->Show(TPoint{10, 40});
  EXPECT_TRUE(nvcl_test::MatchesGolden(nx_widgets::RenderToSurface(*fPopup), "roll_popup_list"));
}

class TOwnLookManager : public TNxWexoStyleManagerACe {
 public:
  String GetStylesFolder() override { return Utf8ToString(NX_OWN_STYLES_DIR) + u"/"; }
};

TEST_F(RollPopupTest, APictureOfTheLoadingListInTheOwnStyle) {
  // The image lists of the controls (the global context) and of the style manager (the root).
  nvcl_test::TImageListRegistry lists;
  auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
  internals->RegisterExtension(INxImageListACe::IID,
                               TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
  internals->RegisterExtension(INxWexoStyleManagerACe::IID,
                               TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(NxCreate<TOwnLookManager>())));
  GetExtension<INxWexoStyleManagerACe>(RootAppContext())->SetWexoStyle();
  SetNxStyleReference(IntfCast<INxStyle>(RootAppContext()));
  {
    // A list made now finds its find image in the registered lists.
    auto* popup = new TNxRollComboEditPopup(fEdit);
    popup->SetBounds(0, 0, 260, 100);
    IntfCast<INxOnGetRollEventInjection>(static_cast<IInterface*>(popup))->SetOnGetRollEvent([this] {
      return TIntfPtr<INxRoll>(static_cast<INxRoll*>(fRoll.get()));
    });
    fRoll->Items = {Suggestion(u"ABCDEFGHI1", u"Abc xab", u"Odberatelia", u"Bratislava, Abcova 5"),
                    Suggestion(u"ABCDEFGHI2", u"Xab s.r.o.", String(), u"Košice")};
    ASSERT_TRUE(popup->UpdateWhisperer(u"ab", nullptr));
    popup->StartUpdateWhisperer();
    popup->Show(TPoint{10, 40});
    EXPECT_TRUE(nvcl_test::MatchesGolden(nx_widgets::RenderToSurface(*popup), "roll_popup_list_own_loading"));
    TObject::Free(popup);
  }
  SetNxStyleReference(nullptr);
  internals->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
  internals->UnregisterExtension(INxImageListACe::IID, true);
}

}  // namespace roll_popup_test

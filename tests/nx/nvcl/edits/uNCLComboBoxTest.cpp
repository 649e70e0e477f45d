// The framework combo box: values behind items in each style (the Slovak/Czech table),
// Values shorter than Items, free text, read-only and the data protection (the mask and
// the style restored), the dropped width, the case-correcting search (with a pair of
// surrogates and the delay on the virtual clock), the index kept over a re-creation, the
// guarded clipboard actions and the headless model. The style hook: frame colours and
// button image per state (the mouse leaving after a choice from the list), the
// right-to-left button, the thumb of a 100-item list and its drag, the repeat timers of the
// list's scroll bar (a held arrow left and come back to), the dropped list's frame and the
// bar inside it, double presses and key scrolling under the hook, the colours of the parts,
// and pictures in both looks.
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "platform/widgets/kernel/Beep.h"
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "tests/platform/ArrayDataSet.h"
#include "platform/graphics/RasterCanvas.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/support/ExceptionMessage.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace nvcl_test {
namespace {

// A dataset whose protection hides the field NOTE while HideNote is set.
class TSwitchProtectedDataSet : public TNxIntfControl<nx_test::TArrayDataSet, INxDatasetDataProtection> {
 public:
  using TNxIntfControl::TNxIntfControl;
  bool HideNote = true;
  bool Accessible(const String& AFieldName, const String&) override { return !(HideNote && AFieldName == u"NOTE"); }
  bool AccessibleByField(TField* AField) override { return !(HideNote && AField->FieldName() == u"NOTE"); }
};

// Records its hooks; a failure can be planted in the unlinked step.
class TProbeComboBox : public nx_nvcl::TNxComboBox {
 public:
  using nx_nvcl::TNxComboBox::TNxComboBox;
  std::vector<std::string> Log;
  bool FailUnlinked = false;
  void EditActionFailed() override { Log.push_back("failed"); }
  void DoAfterPaste() override { Log.push_back("after paste"); }
  void DoAfterEditActionUnlinked() override {
    Log.push_back("unlinked");
    if (FailUnlinked) throw Exception(u"planted");
  }
};

class NCLComboBoxTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fData.reset(NxCreate<TSwitchProtectedDataSet>(nullptr));
    fData->FieldDefs().Add(u"ID", ftInteger);
    fData->FieldDefs().Add(u"COUNTRY", ftWideString, 20);
    fData->FieldDefs().Add(u"NOTE", ftWideString, 20);
    fData->Open();
    fData->AppendRecord({Variant(1), Variant(u"SK"), Variant(u"SK")});
    fData->First();
    fSource.SetDataSet(fData.get());
    fForm.SetBounds(0, 0, 300, 200);
    fOther.SetParent(&fForm);
    fOther.SetBounds(200, 150, 60, 22);
    fForm.Show();
  }
  void TearDown() override {
    fSource.SetDataSet(nullptr);
    fData.reset();
    NCLControlsTest::TearDown();
  }
  TProbeComboBox& Combo(TComboBoxStyle AStyle, const String& AField = u"COUNTRY") {
    auto* c = new TProbeComboBox(&fForm);
    c->SetParent(&fForm);
    c->SetBounds(10, 10 + 30 * fCount++, 160, 22);
    c->SetStyle(AStyle);
    c->SetItems({u"Slovensko", u"Česko"});
    c->SetValues({u"SK", u"CZ"});
    if (!AField.empty()) {
      c->SetDataSource(&fSource);
      c->SetDataField(AField);
    }
    return *c;
  }
  void SetField(const String& AName, const Variant& AValue) {
    fData->Edit();
    fData->FieldByName(AName)->SetValue(AValue);
    fData->Post();
  }
  String FieldText(const String& AName) { return fData->FieldByName(AName)->Text(); }
  struct TFree {
    void operator()(TObject* AObject) const { TObject::Free(AObject); }
  };
  std::unique_ptr<TSwitchProtectedDataSet, TFree> fData;
  TDataSource fSource;
  TForm fForm{nullptr};
  nx_nvcl::TNxEdit fOther{&fForm};
  int fCount = 0;
};

TEST_F(NCLComboBoxTest, FieldValuesShowByStyle) {
  TProbeComboBox& list = Combo(TComboBoxStyle::csDropDownList);
  TProbeComboBox& drop = Combo(TComboBoxStyle::csDropDown);
  struct TCase {
    const char* Value;
    int ListIndex;
    const char* ListText;
    int DropIndex;
    const char* DropText;
  };
  // The list style finds the value among Values (any case); the drop-down style shows the
  // value itself and selects an item only when an item's text is the value.
  const TCase cases[] = {
      {"cz", 1, "\xC4\x8C" "esko", -1, "cz"},
      {"SK", 0, "Slovensko", -1, "SK"},
      {"DE", -1, "", -1, "DE"},
      {"", -1, "", -1, ""},
      {"Slovensko", -1, "", 0, "Slovensko"},
  };
  for (const TCase& c : cases) {
    SetField(u"COUNTRY", c.Value[0] ? Variant(Utf8ToString(c.Value)) : Variant());
    EXPECT_EQ(list.ItemIndex(), c.ListIndex) << c.Value;
    EXPECT_EQ(list.Text(), Utf8ToString(c.ListText)) << c.Value;
    EXPECT_EQ(drop.ItemIndex(), c.DropIndex) << c.Value;
    EXPECT_EQ(drop.Text(), Utf8ToString(c.DropText)) << c.Value;
  }
}

TEST_F(NCLComboBoxTest, SelectingWritesTheValueAndFreeTextIsStoredEmpty) {
  TProbeComboBox& list = Combo(TComboBoxStyle::csDropDownList);
  SetField(u"COUNTRY", Variant(u"CZ"));
  list.SetFocus();
  TUserInput::PressKey(VK_UP);
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(FieldText(u"COUNTRY"), u"SK");  // a click writes at once
  // The drop-down style with Values: typed free text is no value.
  TProbeComboBox& drop = Combo(TComboBoxStyle::csDropDown);
  drop.SetFocus();
  drop.SelectAll();
  TUserInput::TypeText(u"Poľsko");
  EXPECT_EQ(drop.Text(), u"Poľsko");
  fOther.SetFocus();
  EXPECT_EQ(FieldText(u"COUNTRY"), u"");
  EXPECT_EQ(drop.GetSelectedValue(), u"");
}

TEST_F(NCLComboBoxTest, EscGivesTheFieldsValueBack) {
  TProbeComboBox& drop = Combo(TComboBoxStyle::csDropDown);
  drop.SetValues({});
  SetField(u"COUNTRY", Variant(u"Slovensko"));
  drop.SetFocus();
  drop.SelectAll();
  TUserInput::TypeText(u"Ma");
  EXPECT_EQ(drop.Text(), u"Ma");
  TUserInput::TypeText(String(1, WideChar(27)));
  EXPECT_EQ(drop.Text(), u"Slovensko");
  EXPECT_EQ(drop.SelLength(), 9);
}

TEST_F(NCLComboBoxTest, WhatGoesToTheFormStream) {
  TProbeComboBox& free = Combo(TComboBoxStyle::csDropDownList, String());
  free.SetName(u"cbKind");
  EXPECT_FALSE(free.IsItemIndexStored());
  free.SetItemIndex(1);
  EXPECT_TRUE(free.IsItemIndexStored());
  EXPECT_TRUE(free.IsValuesStored());
  free.SetValues({});
  EXPECT_FALSE(free.IsValuesStored());
  TProbeComboBox& text = Combo(TComboBoxStyle::csDropDown, String());
  text.SetName(u"cbText");
  struct TCase {
    const char16_t* Text;
    bool Stored;
  };
  for (const TCase& c : {TCase{u"", false}, TCase{u"CBTEXT", false}, TCase{u"iný text", true}}) {
    text.SetText(c.Text);
    EXPECT_EQ(text.IsTextStored(), c.Stored) << Narrow(c.Text);
  }
  // A bound box stores neither.
  TProbeComboBox& bound = Combo(TComboBoxStyle::csDropDownList);
  SetField(u"COUNTRY", Variant(u"SK"));
  EXPECT_EQ(bound.ItemIndex(), 0);
  EXPECT_FALSE(bound.IsItemIndexStored());
  EXPECT_FALSE(bound.IsTextStored());
}

TEST_F(NCLComboBoxTest, ValuesShorterThanItems) {
  TProbeComboBox& c = Combo(TComboBoxStyle::csDropDownList);
  c.SetItems({u"A", u"B", u"C"});
  c.SetValues({u"1", u"2"});
  c.SetFocus();
  TUserInput::PressKey(VK_END);
  EXPECT_EQ(c.ItemIndex(), 2);
  EXPECT_EQ(FieldText(u"COUNTRY"), u"");
  // A value found at an index not below the item count selects nothing.
  c.SetItems({u"A", u"B"});
  c.SetValues({u"1", u"2", u"3"});
  SetField(u"COUNTRY", Variant(u"3"));
  EXPECT_EQ(c.ItemIndex(), -1);
  SetField(u"COUNTRY", Variant(u"2"));
  EXPECT_EQ(c.ItemIndex(), 1);
  // Without a link at run time a new item list clears the selection.
  TProbeComboBox& free = Combo(TComboBoxStyle::csDropDownList, String());
  free.SetItemIndex(1);
  free.SetItems({u"X", u"Y"});
  EXPECT_EQ(free.ItemIndex(), -1);
}

TEST_F(NCLComboBoxTest, ReadOnlyAndTheProtectedField) {
  TProbeComboBox& c = Combo(TComboBoxStyle::csDropDownList);
  c.SetReadOnly(true);
  EXPECT_EQ(c.Color(), nx_graphics::cl3DLight);
  EXPECT_FALSE(c.Enabled());
  EXPECT_FALSE(c.TabStop());
  c.SetReadOnly(false);
  EXPECT_EQ(c.Color(), nx_graphics::clWindow);
  EXPECT_TRUE(c.Enabled() && c.TabStop());
  // Read-only asked for before the box is bound holds once it is bound.
  TProbeComboBox& early = Combo(TComboBoxStyle::csDropDownList, String());
  early.SetReadOnly(true);
  early.SetDataSource(&fSource);
  early.SetDataField(u"COUNTRY");
  EXPECT_TRUE(early.ReadOnly());
  EXPECT_TRUE(early.DataLink()->ReadOnly());
  // The hidden field: the mask in a drop-down box, read-only whatever is asked.
  TProbeComboBox& hidden = Combo(TComboBoxStyle::csDropDownList, u"NOTE");
  hidden.SetReadOnly(false);
  EXPECT_TRUE(hidden.ReadOnly());
  EXPECT_EQ(hidden.Style(), TComboBoxStyle::csDropDown);
  EXPECT_EQ(hidden.OrigComboBoxStyle(), TComboBoxStyle::csDropDownList);
  EXPECT_EQ(hidden.Text(), u"*****");
  EXPECT_EQ(hidden.ItemIndex(), -1);
  // The field visible again: the program's style and the value.
  fData->HideNote = false;
  hidden.CorrectDataProtectionAccessible();
  SetField(u"NOTE", Variant(u"CZ"));
  EXPECT_EQ(hidden.Style(), TComboBoxStyle::csDropDownList);
  EXPECT_EQ(hidden.ItemIndex(), 1);
  EXPECT_FALSE(hidden.ReadOnly());
}

TEST_F(NCLComboBoxTest, TheDroppedWidth) {
  TProbeComboBox& c = Combo(TComboBoxStyle::csDropDownList, String());
  std::vector<String> items;
  for (int i = 0; i < 40; ++i) items.push_back(u"Položka " + IntToStr(i));
  items[7] = u"Najdlhšia položka zoznamu, ktorá sa nezmestí";
  c.SetItems(items);
  TSurface s(1, 1);
  nx_graphics::TRasterCanvas canvas(s);
  canvas.Font = c.Font();
  const int widest = canvas.TextWidth(items[7]);
  TUserInput::Click(c, 150, 10);  // the button
  ASSERT_TRUE(c.DroppedDown());
  EXPECT_EQ(c.DroppedListWidth(), widest + 2 * ScrollBarSize());  // more items than DropDownCount 30
  EXPECT_EQ(c.DropDownWindow()->Width(), std::max(160, widest + 2 * ScrollBarSize()));
  TUserInput::PressKey(VK_ESCAPE);
  ASSERT_FALSE(c.DroppedDown());
  c.SetItems({u"a", u"b"});
  TUserInput::Click(c, 150, 10);  // the button
  ASSERT_TRUE(c.DroppedDown());
  EXPECT_EQ(c.DropDownWindow()->Width(), 160);  // never narrower than the box
  TUserInput::PressKey(VK_ESCAPE);
  ASSERT_FALSE(c.DroppedDown());
  c.SetDroppedWidth(300);
  TUserInput::Click(c, 150, 10);  // the button
  ASSERT_TRUE(c.DroppedDown());
  EXPECT_EQ(c.DropDownWindow()->Width(), 300);
  TUserInput::PressKey(VK_ESCAPE);
  ASSERT_FALSE(c.DroppedDown());
}

TEST_F(NCLComboBoxTest, ExtremeRowCountsAndHeightsStillDropAndPick) {
  constexpr int kMax = std::numeric_limits<int>::max();
  struct {
    int Count, Height, Width;
  } const cases[] = {
      {kMax, kMax, -1},
      {30, kMax / 2 + 1, -1},
      {kMax, nx_graphics::kMaxPlace, kMax},
      {2, kMax, kMax / 2 + 1},
  };
  for (const auto& k : cases) {
    TProbeComboBox& c = Combo(TComboBoxStyle::csOwnerDrawFixed, String());
    std::vector<String> items;
    for (int i = 0; i < 40; ++i) items.push_back(u"Položka " + IntToStr(i));
    c.SetItems(items);
    c.SetDropDownCount(k.Count);
    c.SetItemHeight(k.Height);
    c.SetDroppedWidth(k.Width);
    TUserInput::Click(c, 150, 10);  // the button
    ASSERT_TRUE(c.DroppedDown()) << k.Count << " " << k.Height << " " << k.Width;
    // The list stays on the screen.
    const TRect screen = Application().MonitorFromRect(c.DropDownWindow()->BoundsRect()).Bounds;
    EXPECT_GT(c.DropDownWindow()->Height(), 0);
    EXPECT_LE(c.DropDownWindow()->Height(), screen.Height()) << k.Count << " " << k.Height;
    EXPECT_GE(c.DropDownWindow()->Width(), 160);
    EXPECT_LE(c.DropDownWindow()->Width(), screen.Width()) << k.Width;
    RenderToSurface(*c.DropDownWindow());
    TUserInput::PressKey(VK_DOWN);
    TUserInput::PressKey(VK_RETURN);
    EXPECT_FALSE(c.DroppedDown());
    EXPECT_EQ(0, c.ItemIndex()) << k.Count << " " << k.Height << " " << k.Width;
    EXPECT_EQ(u"Položka 0", c.Text());
    c.SetVisible(false);
  }
}

TEST_F(NCLComboBoxTest, TheCaseCorrectingSearch) {
  struct TCase {
    TComboBoxStyle Style;
    bool Correct;
    const char* Typed;
    const char* Text;
    int Index, SelStart, SelLength;
  };
  const TCase cases[] = {
      {TComboBoxStyle::csDropDown, true, "br", "Bratislava", 0, 2, 8},
      {TComboBoxStyle::csDropDown, false, "br", "bratislava", 0, 2, 8},
      {TComboBoxStyle::csDropDown, true, "\xC4\x8D" "e", "\xC4\x8C" "esko", 2, 2, 3},
      // No item starts with "Bx": the typed letter goes in, the item chosen before stays.
      {TComboBoxStyle::csDropDown, true, "bx", "Bx", 0, 2, 0},
      {TComboBoxStyle::csDropDownList, true, "\xC4\x8D", "\xC4\x8C" "esko", 2, 0, 0},
      {TComboBoxStyle::csDropDownList, true, "brn", "Brno", 1, 0, 0},
  };
  for (const TCase& c : cases) {
    TProbeComboBox& box = Combo(c.Style, String());
    box.SetItems({u"Bratislava", u"Brno", u"Česko"});
    box.SetCorrectCaseByList(c.Correct);
    box.SetFocus();
    TUserInput::TypeText(Utf8ToString(c.Typed));
    EXPECT_EQ(box.Text(), Utf8ToString(c.Text)) << c.Typed;
    EXPECT_EQ(box.ItemIndex(), c.Index) << c.Typed;
    if (c.Style == TComboBoxStyle::csDropDown) {
      EXPECT_EQ(box.SelStart(), c.SelStart) << c.Typed;
      EXPECT_EQ(box.SelLength(), c.SelLength) << c.Typed;
    }
    fApp.AdvanceClock(1000);
  }
}

TEST_F(NCLComboBoxTest, TheListSearchWaitsTheDelayAndTakesSurrogatePairs) {
  TProbeComboBox& box = Combo(TComboBoxStyle::csDropDownList, String());
  box.SetItems({u"Bratislava", u"Brno", u"\U0001D400 prvý", u"\U0001D401 druhý"});
  box.SetCorrectCaseByList(true);
  box.SetFocus();
  TUserInput::TypeText(u"b");
  fApp.AdvanceClock(499);
  TUserInput::TypeText(u"rn");
  EXPECT_EQ(box.ItemIndex(), 1);
  fApp.AdvanceClock(500);
  TUserInput::TypeText(u"\U0001D401");
  EXPECT_EQ(box.ItemIndex(), 3);
  fApp.AdvanceClock(500);
  TUserInput::TypeText(u"\U0001D400");
  EXPECT_EQ(box.ItemIndex(), 2);
}

// A binding of the data-binding mechanism: an edit link that refuses digits and may refuse
// edit mode, and a position link that counts the moves of the selection.
struct TProbeBinding : nx_widgets::IEditLinkObserver, nx_widgets::IPositionLinkObserver {
  bool AllowEdit = true;
  int Resets = 0, Moves = 0;
  bool IsValidChar(WideChar AKey) override { return AKey < u'0' || AKey > u'9'; }
  void Reset() override { ++Resets; }
  bool Edit() override { return AllowEdit; }
  void PosChanged() override { ++Moves; }
};

TEST_F(NCLComboBoxTest, ABindingsEditLinkGatesTheKeysAndItsPositionLinkHearsTheSelection) {
  TProbeComboBox& box = Combo(TComboBoxStyle::csDropDownList, String());
  box.SetItems({u"Bratislava", u"Brno", u"Česko"});
  box.SetCorrectCaseByList(true);
  TProbeBinding binding;
  box.Observers().AddObserver(nx_widgets::TObservers::EditLinkID, &binding);
  box.Observers().AddObserver(nx_widgets::TObservers::PositionLinkID, &binding);
  box.SetFocus();
  const int beeps = nx_widgets::BeepCount();
  TUserInput::TypeText(u"7");  // refused by the edit link: a beep, nothing chosen
  EXPECT_EQ(nx_widgets::BeepCount(), beeps + 1);
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(binding.Moves, 0);
  TUserInput::TypeText(u"br");  // "Bratislava" for both letters: one move
  EXPECT_EQ(box.ItemIndex(), 0);
  fApp.AdvanceClock(1000);
  TUserInput::TypeText(u"\u010D");
  EXPECT_EQ(box.ItemIndex(), 2);
  EXPECT_EQ(binding.Moves, 2);
  TUserInput::TypeText(String(1, WideChar(27)));
  EXPECT_EQ(binding.Resets, 1);
  // Edit mode refused: the key is dropped before the search.
  binding.AllowEdit = false;
  fApp.AdvanceClock(1000);
  TUserInput::TypeText(u"b");
  EXPECT_EQ(box.ItemIndex(), 2);
  EXPECT_EQ(binding.Moves, 2);
  box.Observers().RemoveObserver(nx_widgets::TObservers::EditLinkID, &binding);
  box.Observers().RemoveObserver(nx_widgets::TObservers::PositionLinkID, &binding);
  EXPECT_FALSE(box.Observers().IsObserving(nx_widgets::TObservers::EditLinkID));
}

// What a plain box of the same size, font and kind shows with AItems, AIndex selected (or
// with AText in its edit part when AIndex is -2).
TSurface PlainComboPicture(const TNCLCustComboBox& ABox, TComboBoxStyle AStyle, const std::vector<String>& AItems,
                           int AIndex, const String& AText = String()) {
  nx_widgets::TCustomComboBox plain(nullptr);
  plain.SetBounds(0, 0, ABox.Width(), ABox.Height());
  plain.SetFont(ABox.Font());
  plain.SetColor(ABox.Color());
  plain.SetStyle(AStyle);
  plain.SetItems(AItems);
  if (AIndex == -2)
    plain.SetText(AText);
  else
    plain.SetItemIndex(AIndex);
  return RenderToSurface(plain);
}

TEST_F(NCLComboBoxTest, ACopyShowsTheFieldsItemWithoutTouchingTheBox) {
  TProbeComboBox& list = Combo(TComboBoxStyle::csDropDownList);
  TProbeComboBox& drop = Combo(TComboBoxStyle::csDropDown);
  drop.SetValues({});
  SetField(u"COUNTRY", Variant(u"CZ"));  // "Česko" through the values of the list box
  list.SetItemIndex(0);                  // the box shows another item than the record
  int changes = 0;
  list.OnChange = drop.OnChange = [&](TObject*) { ++changes; };
  auto copyOf = [](TNCLCustComboBox& ABox) {
    TSurface s(ABox.Width(), ABox.Height());
    nx_graphics::TRasterCanvas canvas(s);
    ABox.PaintCopy(canvas);
    return s;
  };
  EXPECT_EQ(copyOf(list), PlainComboPicture(list, TComboBoxStyle::csDropDownList, {u"Česko"}, 0));
  EXPECT_EQ(copyOf(drop), PlainComboPicture(drop, TComboBoxStyle::csDropDown, {}, -2, u"CZ"));
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(changes, 0);
  // A value no item stands for: an empty list box; a hidden field: the mask.
  SetField(u"COUNTRY", Variant(u"DE"));
  EXPECT_EQ(copyOf(list), PlainComboPicture(list, TComboBoxStyle::csDropDownList, {}, -1));
  TProbeComboBox& hidden = Combo(TComboBoxStyle::csDropDownList, u"NOTE");
  EXPECT_EQ(copyOf(hidden), PlainComboPicture(hidden, TComboBoxStyle::csDropDown, {}, -2, u"*****"));
}

TEST_F(NCLComboBoxTest, ASimpleBoxIsRefusedOnALinkWhoseDataSourceIsFixed) {
  TProbeComboBox& box = Combo(TComboBoxStyle::csDropDown);
  box.DataLink()->SetDataSourceFixed(true);
  EXPECT_TRUE(nx_test::RaisesWithPart<EDatabaseError>([&] { box.SetStyle(TComboBoxStyle::csSimple); },
                                                     "Control cannot be used in a DBCtrlGrid"));
  EXPECT_EQ(box.Style(), TComboBoxStyle::csDropDown);
  box.SetStyle(TComboBoxStyle::csDropDownList);  // the other kinds are fine
  box.DataLink()->SetDataSourceFixed(false);
  box.SetStyle(TComboBoxStyle::csSimple);
  EXPECT_EQ(box.Style(), TComboBoxStyle::csSimple);
}

TEST_F(NCLComboBoxTest, TheIndexIsKeptOverARecreationOfAListStyle) {
  TProbeComboBox& list = Combo(TComboBoxStyle::csDropDownList, String());
  list.SetItems({u"a", u"b", u"c"});
  list.SetItemIndex(2);
  int changes = 0;
  list.OnValueChanged = [&](TObject*) { ++changes; };
  list.RecreateWnd();
  EXPECT_EQ(list.ItemIndex(), 2);
  EXPECT_EQ(changes, 1);  // given back through the setter
  TProbeComboBox& drop = Combo(TComboBoxStyle::csDropDown, String());
  drop.SetItems({u"a", u"b", u"c"});
  drop.SetItemIndex(2);
  drop.OnValueChanged = [&](TObject*) { ++changes; };
  drop.RecreateWnd();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(drop.RestoreItemIndex(), -1);
}

TEST_F(NCLComboBoxTest, ClipboardActionsAreGuarded) {
  TProbeComboBox& c = Combo(TComboBoxStyle::csDropDown, String());
  c.SetText(u"pôvodný");
  c.SetFocus();
  c.SelectAll();
  Clipboard().SetAsText(u"nový");
  // Refused silently: read-only, or a style without an edit part.
  c.SetReadOnly(true);
  TUserInput::PressKey('V', nx_widgets::ssCtrl);
  TUserInput::PressKey(VK_INSERT, nx_widgets::ssShift);
  EXPECT_EQ(c.Text(), u"pôvodný");
  EXPECT_TRUE(c.Log.empty());
  c.SetReadOnly(false);
  c.SetFocus();
  c.SelectAll();
  // A failure after the edit part acted puts the text from before back.
  c.FailUnlinked = true;
  TUserInput::PressKey('V', nx_widgets::ssCtrl);
  EXPECT_EQ(c.Text(), u"pôvodný");
  EXPECT_EQ(c.SelLength(), 7);
  c.FailUnlinked = false;
  c.SelectAll();
  TUserInput::PressKey('V', nx_widgets::ssCtrl);
  EXPECT_EQ(c.Text(), u"nový");
  EXPECT_EQ(c.Log, (std::vector<std::string>{"unlinked", "failed", "unlinked"}));
  TProbeComboBox& list = Combo(TComboBoxStyle::csDropDownList, String());
  list.SetFocus();
  TUserInput::PressKey('V', nx_widgets::ssCtrl);
  EXPECT_TRUE(list.Log.empty());
}

TEST_F(NCLComboBoxTest, TheHeadlessModelIsTakenOver) {
  ::TNxComboBox model(u"cbStatementFileAfterProcess");
  model.Items() = {u"Nechať", u"Presunúť", u"Zmazať"};
  model.Values() = {u"0", u"1", u"2"};
  model.SetItemIndex(1);
  TProbeComboBox& c = Combo(TComboBoxStyle::csDropDownList, String());
  c.AssignModel(model);
  EXPECT_EQ(c.Name(), u"cbStatementFileAfterProcess");
  EXPECT_EQ(c.ItemIndex(), 1);
  EXPECT_EQ(c.GetSelectedValue(), u"1");
  model.SetReadOnly(true);
  c.AssignModel(model);
  EXPECT_FALSE(c.Enabled());
}

// ---- the style hook

TEST_F(NCLComboBoxTest, TheThumbOfAHundredItems) {
  const auto g = TNCLCustComboBoxStyleHook::ListGeometry(200, 480, 100, 16, 0, false, false);
  // The bounds: the window less 1 and moved by 1,1, the bar's width at the right, then up
  // and left by one (taller than 30): inside the list's 1-pixel frame.
  const int bar = ScrollBarSize();
  EXPECT_EQ(g.Bounds, (TRect{200 - 1 - bar, 1, 200 - 1, 479}));
  EXPECT_EQ(g.Track, (TRect{200 - 1 - bar, 1 + bar, 200 - 1, 479 - bar}));
  // 30 rows of 16 shown of 1601 pixels: 480 / 1601 of the 444-pixel track.
  EXPECT_EQ(g.SliderSize, 133);
  EXPECT_EQ(g.Thumb.Top, 1 + bar);
  EXPECT_EQ(g.InvisibleCount, 71);
  // The last page: the thumb ends at the down button.
  const auto last = TNCLCustComboBoxStyleHook::ListGeometry(200, 480, 100, 16, 70, false, false);
  EXPECT_EQ(last.Thumb.Bottom, last.DownButton.Top);
  EXPECT_EQ(last.Thumb.Height(), 133);
  const auto rtl = TNCLCustComboBoxStyleHook::ListGeometry(200, 480, 100, 16, 0, false, true);
  EXPECT_EQ(rtl.ScrollArea, (TRect{0, 0, ScrollBarSize(), 480}));
  EXPECT_EQ(rtl.Bounds, (TRect{1, 1, 1 + bar, 479}));
  // A list of 30 pixels or less keeps the bar moved by 1,1.
  const auto low = TNCLCustComboBoxStyleHook::ListGeometry(200, 30, 100, 16, 0, false, false);
  EXPECT_EQ(low.Bounds, (TRect{200 - bar, 2, 200, 30}));
}

TEST_F(NCLComboBoxTest, TheHookScrollsTheDroppedListByTheMouse) {
  TKitStyleScope kit;
  {
    nx_nvcl::TNxComboBox c(&fForm);
    c.SetParent(&fForm);
    c.SetBounds(10, 10, 160, 22);
    c.SetStyle(TComboBoxStyle::csDropDownList);
    std::vector<String> items;
    for (int i = 0; i < 100; ++i) items.push_back(u"Riadok " + IntToStr(i));
    c.SetItems(items);
    c.SetDroppedDown(true);
    auto* list = c.ListPart();
    auto* hook = dynamic_cast<TNCLCustComboBoxStyleHook*>(nx_styles::TStyleEngine::HookOf(&c));
    ASSERT_NE(hook, nullptr);
    const auto g = hook->CurrentListGeometry();
    // A press low on the bar (the list's frame): a page at once, another 50 ms later.
    const TPoint at{g.LowerTrack.Left + 3 - list->ClientOrigin().X, g.LowerTrack.Bottom - 2 - list->ClientOrigin().Y};
    TUserInput::MouseDown(*list, at.X, at.Y);
    const int page = list->VisibleCount() - 1;
    EXPECT_EQ(list->TopIndex(), page);
    fApp.AdvanceClock(50);
    EXPECT_EQ(list->TopIndex(), 2 * page);
    TUserInput::MouseUp(*list, at.X, at.Y);
    EXPECT_EQ(hook->ListBoxTimerCode(), 0);
    // The wheel: one item a notch.
    TUserInput::MouseWheel(*list, 20, 20, -120);
    EXPECT_EQ(list->TopIndex(), 2 * page + 1);
    // The bar in the style's elements: the picture of the dropped list.
    EXPECT_TRUE(MatchesGolden(RenderToSurface(*c.DropDownWindow()), "combo_box_dropped_kit"));
    c.SetDroppedDown(false);
  }
}

TEST_F(NCLComboBoxTest, PicturesInBothLooks) {
  fManager->Colors[u"acl_EditBackEnabled"] = RGB(255, 255, 255);
  fManager->Colors[u"acl_EditBackFocused"] = RGB(255, 250, 225);
  fManager->Colors[u"acl_EditBackDisabled"] = RGB(235, 235, 235);
  fManager->Colors[u"acl_ControlBasicColorFull"] = RGB(0, 120, 215);
  fManager->Colors[u"acl_EditFrameUnfocused"] = RGB(120, 130, 140);
  fManager->Colors[u"acl_EditFrameDisabled"] = RGB(180, 180, 180);
  TProbeComboBox& drop = Combo(TComboBoxStyle::csDropDown, String());
  drop.SetItemIndex(0);
  TProbeComboBox& list = Combo(TComboBoxStyle::csDropDownList, String());
  list.SetItemIndex(1);
  TProbeComboBox& readOnly = Combo(TComboBoxStyle::csDropDownList, String());
  readOnly.SetItemIndex(0);
  readOnly.SetReadOnly(true);
  list.SetFocus();
  EXPECT_TRUE(MatchesGolden(RenderToSurface(fForm), "combo_box_system"));
  // The button images come from the shared "ComponentImages" list of the global context.
  TIntfPtr<INxApplicationContext> images = NxCreate<TNxApplicationContext>();
  IntfCast<INxApplicationContextInternals>(images)->RegisterExtension(
      INxImageListACe::IID, TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
  const TIntfPtr<INxApplicationContext> before = GlobalAppContext();
  SetGlobalAppContext(images);
  TKitStyleScope kit;
  // The plain edit beside the boxes paints its background in the style's edit colour.
  kit.Kit().Style->GetStyleSource()->Colors().SetColor(nx_styles::ktcEdit, RGB(255, 255, 255));
  fForm.RedrawWindow(RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
  const TSurface kitPicture = RenderToSurface(fForm);
  SetGlobalAppContext(before);
  IntfCast<INxDisposable>(images)->Dispose();
  EXPECT_TRUE(MatchesGolden(kitPicture, "combo_box_kit"));
  // The outer ring in the picture's own (white) brush, whatever the style's combo colour;
  // the rounded frame one pixel inside: the focused list box's pen, the read-only's.
  EXPECT_EQ(kitPicture.Pixel(10 + 80, 40), nx_graphics::ColorToPixel(nx_graphics::clWhite));
  EXPECT_EQ(kitPicture.Pixel(10 + 80, 70 + 21), nx_graphics::ColorToPixel(nx_graphics::clWhite));
  EXPECT_EQ(kitPicture.Pixel(10 + 80, 40 + 1), nx_graphics::ColorToPixel(RGB(0, 120, 215)));
  EXPECT_EQ(kitPicture.Pixel(10 + 80, 70 + 1), nx_graphics::ColorToPixel(RGB(180, 180, 180)));
}

// A dropped 100-item TNxComboBox under the kit style with the hook registered.
class NCLComboBoxDroppedTest : public NCLComboBoxTest {
 protected:
  void SetUp() override {
    NCLComboBoxTest::SetUp();
    fKit = std::make_unique<TKitStyleScope>();
    fBox = new nx_nvcl::TNxComboBox(&fForm);
    fBox->SetParent(&fForm);
    fBox->SetBounds(10, 10, 160, 22);
    fBox->SetStyle(TComboBoxStyle::csDropDownList);
    std::vector<String> items;
    for (int i = 0; i < 100; ++i) items.push_back(u"Riadok " + IntToStr(i));
    fBox->SetItems(items);
  }
  void TearDown() override {
    fBox->SetDroppedDown(false);
    delete fBox;
    fKit.reset();
    NCLComboBoxTest::TearDown();
  }
  TNCLCustComboBoxStyleHook* Hook() {
    return dynamic_cast<TNCLCustComboBoxStyleHook*>(nx_styles::TStyleEngine::HookOf(fBox));
  }
  std::unique_ptr<TKitStyleScope> fKit;
  nx_nvcl::TNxComboBox* fBox = nullptr;
};

// A point given in the list window's own coordinates, as a point of its client area (the
// mouse input takes client points; the frame and the bar lie outside the client area).
TPoint ListClientPoint(nx_widgets::TComboListPart& AList, int AX, int AY) {
  const TRect c = AList.ClientRectInWindow();
  return TPoint{AX - c.Left, AY - c.Top};
}

// An element of the style drawn alone into a square of the bar's width.
TSurface ElementPicture(nx_widgets::TThemedScrollBar AElement) {
  TSurface s(ScrollBarSize(), ScrollBarSize());
  nx_graphics::TRasterCanvas canvas(s);
  nx_widgets::TCustomStyleServices& style = nx_widgets::StyleServices();
  style.DrawElement(canvas, style.GetElementDetails(AElement), TRect{0, 0, ScrollBarSize(), ScrollBarSize()});
  return s;
}

bool SamePixels(const TSurface& APicture, int AX, int AY, const TSurface& APart) {
  for (int y = 0; y < APart.Height(); ++y)
    for (int x = 0; x < APart.Width(); ++x)
      if (APicture.Pixel(AX + x, AY + y) != APart.Pixel(x, y)) return false;
  return true;
}

TEST_F(NCLComboBoxDroppedTest, TheBarFillsTheFramesSideAndTheFrameHasTheWindowFrameColour) {
  constexpr nx_graphics::TColor kFrame = RGB(200, 30, 40);
  fKit->Kit().Style->GetStyleSource()->SysColors().SetColor(nx_graphics::clWindowFrame, kFrame);
  fForm.SetBounds(0, 0, 300, 600);
  TUserInput::Click(*fBox, 150, 10);  // the button drops the list
  ASSERT_TRUE(fBox->DroppedDown());
  auto* list = fBox->ListPart();
  const int w = list->Width(), h = list->Height();
  const TSurface picture = RenderToSurface(*list);
  ASSERT_EQ(picture.Width(), w);
  ASSERT_EQ(picture.Height(), h);
  // The 1-pixel frame all round in the style's window-frame colour.
  const uint32_t frame = nx_graphics::ColorToPixel(kFrame);
  for (int x = 0; x < w; ++x) {
    EXPECT_EQ(picture.Pixel(x, 0), frame) << x;
    EXPECT_EQ(picture.Pixel(x, h - 1), frame) << x;
  }
  for (int y = 0; y < h; ++y) {
    EXPECT_EQ(picture.Pixel(0, y), frame) << y;
    EXPECT_EQ(picture.Pixel(w - 1, y), frame) << y;
  }
  // The bar inside the frame: its arrows are the bar-wide squares at its top and bottom,
  // from one pixel in at the right.
  const int left = w - 1 - ScrollBarSize();
  EXPECT_TRUE(SamePixels(picture, left, 1, ElementPicture(nx_widgets::tsArrowBtnUpNormal)));
  EXPECT_TRUE(SamePixels(picture, left, h - 1 - ScrollBarSize(), ElementPicture(nx_widgets::tsArrowBtnDownNormal)));
  // A short list has no bar; its frame is filled all the same.
  TUserInput::PressKey(VK_ESCAPE);
  ASSERT_FALSE(fBox->DroppedDown());
  fBox->SetItems({u"Jeden", u"Dva", u"Tri"});
  fApp.AdvanceClock(1000);
  TUserInput::Click(*fBox, 150, 10);
  ASSERT_TRUE(fBox->DroppedDown());
  const TSurface shortList = RenderToSurface(*list);
  for (const TPoint p : {TPoint{0, 5}, TPoint{list->Width() - 1, 5}, TPoint{20, 0}, TPoint{20, list->Height() - 1}})
    EXPECT_EQ(shortList.Pixel(p.X, p.Y), frame) << p.X << "," << p.Y;
}

TEST_F(NCLComboBoxDroppedTest, ChoosingARowFromTheDroppedListLeavesTheButtonCold) {
  TUserInput::MouseMove(*fBox, 80, 10);
  ASSERT_NE(Hook(), nullptr);
  EXPECT_TRUE(Hook()->MouseInControl());
  TUserInput::Click(*fBox, 150, 10);
  ASSERT_TRUE(fBox->DroppedDown());
  auto* list = fBox->ListPart();
  const int y = 3 * fBox->ItemHeight() + 2;
  TUserInput::MouseMove(*list, 20, y);
  TUserInput::Click(*list, 20, y);
  EXPECT_FALSE(fBox->DroppedDown());
  EXPECT_EQ(fBox->ItemIndex(), 3);
  // The mouse goes on to the form, away from the box: the button is the focused cold one.
  TUserInput::MouseMove(fForm, 250, 120);
  EXPECT_TRUE(fBox->HasFocus());
  EXPECT_FALSE(Hook()->MouseInControl());
  EXPECT_EQ(Hook()->ButtonImageIndex(), 3);
}

TEST_F(NCLComboBoxDroppedTest, LeavingAHeldArrowStopsItsRepeatAndComingBackStartsIt) {
  TUserInput::Click(*fBox, 150, 10);
  ASSERT_TRUE(fBox->DroppedDown());
  auto* list = fBox->ListPart();
  ASSERT_NE(Hook(), nullptr);
  // Inside the down arrow, the bar's bottom square.
  const TPoint arrow = ListClientPoint(*list, list->Width() - 10, list->Height() - 10);
  TUserInput::MouseDown(*list, arrow.X, arrow.Y);
  EXPECT_EQ(list->TopIndex(), 1);
  EXPECT_EQ(Hook()->VDownState(), nx_widgets::tsArrowBtnDownPressed);
  // Off the arrow, the button still held: the arrow is normal and the list stands.
  TUserInput::MouseMove(*list, 20, 20);
  EXPECT_EQ(Hook()->VDownState(), nx_widgets::tsArrowBtnDownNormal);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 0);
  fApp.AdvanceClock(1000);
  EXPECT_EQ(list->TopIndex(), 1);
  // Back on it: pressed again, and the repeat goes on at once at its 50 ms.
  TUserInput::MouseMove(*list, arrow.X, arrow.Y);
  EXPECT_EQ(Hook()->VDownState(), nx_widgets::tsArrowBtnDownPressed);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 6);
  fApp.AdvanceClock(50);
  EXPECT_EQ(list->TopIndex(), 2);
  TUserInput::MouseUp(*list, arrow.X, arrow.Y);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 0);
  fApp.AdvanceClock(500);
  EXPECT_EQ(list->TopIndex(), 2);
  // Held, taken off the list and released over the form: the release ends the hold, so the
  // mouse coming back over the arrow scrolls nothing.
  fApp.AdvanceClock(1000);
  TUserInput::MouseDown(*list, arrow.X, arrow.Y);
  EXPECT_EQ(list->TopIndex(), 3);
  TUserInput::MouseMove(fForm, 290, 20);
  TUserInput::MouseUp(fForm, 290, 20);
  TUserInput::MouseMove(*list, arrow.X, arrow.Y);
  fApp.AdvanceClock(1000);
  EXPECT_EQ(list->TopIndex(), 3);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 0);
  // The up arrow held: one item at once, the first repeat after 300 ms, then every 50.
  const TPoint up = ListClientPoint(*list, list->Width() - 10, 1 + ScrollBarSize() / 2);
  TUserInput::MouseDown(*list, up.X, up.Y);
  EXPECT_EQ(list->TopIndex(), 2);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 1);
  fApp.AdvanceClock(299);
  EXPECT_EQ(list->TopIndex(), 2);
  fApp.AdvanceClock(1);
  EXPECT_EQ(list->TopIndex(), 1);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 5);
  fApp.AdvanceClock(50);
  EXPECT_EQ(list->TopIndex(), 0);
  TUserInput::MouseUp(*list, up.X, up.Y);
}

TEST_F(NCLComboBoxDroppedTest, TheListsFrameIsOnePixelAndTheStyledBar) {
  fBox->SetDroppedDown(true);
  auto* list = fBox->ListPart();
  ASSERT_NE(Hook(), nullptr);
  EXPECT_EQ(list->NonClientWidths(), (TSpacing{1, 1, ScrollBarSize() + 1, 1}));
  // The list's frame comes on top of its rows: all 30 of DropDownCount show whole.
  EXPECT_EQ(list->ClientHeight(), 30 * fBox->ItemHeight());
  EXPECT_EQ(list->VisibleCount(), 30);
  // The bar's area is the frame right of the client area.
  const auto g = Hook()->CurrentListGeometry();
  EXPECT_EQ(g.ScrollArea.Left, list->ClientRectInWindow().Right);
}

TEST_F(NCLComboBoxDroppedTest, ADoublePressOnAnArrowScrollsOneMoreItem) {
  TUserInput::Click(*fBox, 150, 10);
  ASSERT_TRUE(fBox->DroppedDown());
  auto* list = fBox->ListPart();
  ASSERT_NE(Hook(), nullptr);
  const int w = list->Width(), h = list->Height(), bar = ScrollBarSize();
  const TPoint down = ListClientPoint(*list, w - 10, h - 10);
  // The first press scrolls (and starts the repeat, stopped by the release), the second of
  // the double press scrolls once more.
  TUserInput::Click(*list, down.X, down.Y);
  EXPECT_EQ(list->TopIndex(), 1);
  TUserInput::Click(*list, down.X, down.Y);
  EXPECT_EQ(list->TopIndex(), 2);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 0);
  // Elsewhere on the bar a double press does nothing more than the first press did.
  fApp.AdvanceClock(1000);
  const TPoint track = ListClientPoint(*list, w - 10, h - 2 - bar - 3);
  TUserInput::Click(*list, track.X, track.Y);
  const int paged = list->TopIndex();
  EXPECT_EQ(paged, 2 + list->VisibleCount() - 1);
  TUserInput::Click(*list, track.X, track.Y);
  EXPECT_EQ(list->TopIndex(), paged);
  // The up arrow: one item back a press, the double press too.
  fApp.AdvanceClock(1000);
  const TPoint up = ListClientPoint(*list, w - 10, 1 + bar / 2);
  TUserInput::Click(*list, up.X, up.Y);
  EXPECT_EQ(list->TopIndex(), paged - 1);
  TUserInput::Click(*list, up.X, up.Y);
  EXPECT_EQ(list->TopIndex(), paged - 2);
}

TEST_F(NCLComboBoxDroppedTest, TheHookFramesAndButtonPerState) {
  struct TCase {
    const char* Name;
    bool ReadOnly, Focus, Mouse;
    int Image;
    const char* Pen;
    const char* Brush;
  };
  const TCase cases[] = {
      {"read-only", true, false, false, 0, "acl_EditFrameDisabled", "acl_EditBackDisabled"},
      {"unfocused", false, false, false, 2, "acl_EditFrameUnfocused", "acl_EditBackEnabled"},
      {"mouse inside", false, false, true, 4, "acl_EditFrameUnfocused", "acl_EditBackEnabled"},
      {"focused", false, true, false, 3, "acl_ControlBasicColorFull", "acl_EditBackFocused"},
      {"focused, mouse inside", false, true, true, 5, "acl_ControlBasicColorFull", "acl_EditBackFocused"},
  };
  for (const TCase& k : cases) {
    fBox->SetReadOnly(k.ReadOnly);
    if (k.Focus) fBox->SetFocus();
    else fOther.SetFocus();
    if (k.Mouse) TUserInput::MouseMove(*fBox, 80, 10);
    else TUserInput::MouseMove(fForm, 290, 100);
    ASSERT_NE(Hook(), nullptr);
    String pen, brush;
    Hook()->FrameColorNames(pen, brush);
    EXPECT_EQ(Hook()->ButtonImageIndex(), k.Image) << k.Name;
    EXPECT_EQ(Narrow(pen), k.Pen) << k.Name;
    EXPECT_EQ(Narrow(brush), k.Brush) << k.Name;
  }
  // The button: 15 pixels at the right, 18 at the left for right-to-left; on a screen of 144
  // dpi 1.5 times that (22.5 and 27, halves away from zero), the 2-pixel inset kept.
  EXPECT_EQ(Hook()->ButtonRect(), (TRect{160 - 2 - 15, 2, 160 - 2, 22 - 2}));
  {
    TDpiGuard dpi(144);
    EXPECT_EQ(Hook()->ButtonRect(), (TRect{160 - 2 - 23, 2, 160 - 2, 22 - 2}));
  }
  fBox->SetBiDiRightToLeft(true);
  EXPECT_EQ(Hook()->ButtonRect(), (TRect{2, 2, 2 + 18, 22 - 2}));
  TDpiGuard dpi(144);
  EXPECT_EQ(Hook()->ButtonRect(), (TRect{2, 2, 2 + 27, 22 - 2}));
}

TEST_F(NCLComboBoxDroppedTest, TheTrackRepeatsAt300And50Milliseconds) {
  TUserInput::Click(*fBox, 150, 10);
  ASSERT_TRUE(fBox->DroppedDown());
  auto* list = fBox->ListPart();
  ASSERT_NE(Hook(), nullptr);
  const int w = list->Width(), h = list->Height(), bar = ScrollBarSize();
  const int visible = list->VisibleCount(), page = visible - 1;
  // Pressing low in the lower track: a page at once, the next after 50 ms, then every 50.
  const TPoint low = ListClientPoint(*list, w - 10, h - 2 - bar - 3);
  TUserInput::MouseDown(*list, low.X, low.Y);
  EXPECT_EQ(list->TopIndex(), page);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 4);
  fApp.AdvanceClock(49);
  EXPECT_EQ(list->TopIndex(), page);
  fApp.AdvanceClock(1);
  EXPECT_EQ(list->TopIndex(), 2 * page);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 8);
  fApp.AdvanceClock(50);
  EXPECT_EQ(list->TopIndex(), std::min(3 * page, 100 - visible));
  TUserInput::MouseUp(*list, low.X, low.Y);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 0);
  const int stopped = list->TopIndex();
  fApp.AdvanceClock(500);
  EXPECT_EQ(list->TopIndex(), stopped);
  // The upper track: the first repeat after 300 ms.
  const TPoint high = ListClientPoint(*list, w - 10, 1 + bar + 2);
  TUserInput::MouseDown(*list, high.X, high.Y);
  const int afterPress = list->TopIndex();
  EXPECT_EQ(afterPress, stopped + 1 - visible);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 3);
  fApp.AdvanceClock(299);
  EXPECT_EQ(list->TopIndex(), afterPress);
  fApp.AdvanceClock(1);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 7);
  EXPECT_LT(list->TopIndex(), afterPress);
  TUserInput::MouseUp(*list, high.X, high.Y);
  EXPECT_EQ(Hook()->ListBoxTimerCode(), 0);
}

// Dragging the thumb: the top index is the thumb's travel over the free track (the track
// less the thumb) as a share of the items that do not fit the first page.
TEST_F(NCLComboBoxDroppedTest, DraggingTheThumbMovesTheListByItsShareOfTheFreeTrack) {
  TUserInput::Click(*fBox, 150, 10);
  ASSERT_TRUE(fBox->DroppedDown());
  auto* list = fBox->ListPart();
  ASSERT_NE(Hook(), nullptr);
  const int w = list->Width(), h = list->Height(), ih = fBox->ItemHeight(), bar = ScrollBarSize();
  // The bar is the window's height less 2; the thumb starts under the up arrow.
  const int track = h - 2 - 2 * bar;
  int shown = 0;
  while (shown < h - 2) shown += ih;  // the rows from the top until they fill the window less 2
  const int thumb = static_cast<int>(std::lround(static_cast<double>(shown) / (1 + 100 * ih) * track));
  const int free = track - thumb;
  int first = 0;  // the first row at which 1 + the rows' heights pass the window's
  while (1 + (first + 1) * ih <= h) ++first;
  const int invisible = 100 - first;
  const TPoint press = ListClientPoint(*list, w - 10, 1 + bar + 10);
  TUserInput::MouseDown(*list, press.X, press.Y);
  EXPECT_EQ(Hook()->VSliderState(), nx_widgets::tsThumbBtnVertPressed);
  const TPoint to = ListClientPoint(*list, w - 10, 1 + bar + 10 + 150);
  TUserInput::MouseMove(*list, to.X, to.Y);
  EXPECT_EQ(list->TopIndex(), static_cast<int>(std::lround(150.0 / free * invisible)));
  const TPoint end = ListClientPoint(*list, w - 10, h - 2);
  TUserInput::MouseMove(*list, end.X, end.Y);
  EXPECT_EQ(list->TopIndex(), 100 - list->VisibleCount());
  TUserInput::MouseUp(*list, end.X, end.Y);
  EXPECT_EQ(Hook()->VSliderState(), nx_widgets::tsThumbBtnVertNormal);
}

TEST_F(NCLComboBoxDroppedTest, KeysScrollTheListAndTheBarFollows) {
  fBox->SetItemIndex(0);
  fBox->SetFocus();
  fBox->SetDroppedDown(true);
  auto* list = fBox->ListPart();
  ASSERT_NE(Hook(), nullptr);
  const auto before = Hook()->CurrentListGeometry();
  RenderToSurface(*fBox->DropDownWindow());
  for (int i = 0; i < list->VisibleCount() + 5; ++i) TUserInput::PressKey(VK_DOWN);
  EXPECT_EQ(list->TopIndex(), 6);
  const auto after = Hook()->CurrentListGeometry();
  EXPECT_GT(after.Thumb.Top, before.Thumb.Top);
  // The painted bar shows the thumb at its new place.
  const TSurface picture = RenderToSurface(*fBox->DropDownWindow());
  EXPECT_TRUE(MatchesGolden(picture, "combo_box_dropped_keys_kit"));
  const int x = after.Bounds.Left + after.Bounds.Width() / 2;
  EXPECT_NE(picture.Pixel(x, before.Thumb.Top + 1), picture.Pixel(x, after.Thumb.Top + after.Thumb.Height() / 2));
}

TEST_F(NCLComboBoxDroppedTest, ThePartsTakeTheirColoursFromTheHook) {
  constexpr nx_graphics::TColor kEnabled = RGB(240, 248, 255), kDisabled = RGB(225, 225, 225),
                                kOwn = RGB(250, 235, 215);
  fManager->Colors[u"acl_EditBackEnabled"] = kEnabled;
  fManager->Colors[u"acl_EditBackDisabled"] = kDisabled;
  fBox->SetStyle(TComboBoxStyle::csDropDown);
  fBox->SetItemIndex(3);
  // The edit part right of its text, and a row of the dropped list that is not selected.
  auto editBack = [&] { return RenderToSurface(fForm).Pixel(10 + 100, 10 + 11); };
  EXPECT_EQ(editBack(), nx_graphics::ColorToPixel(kEnabled));
  TUserInput::Click(*fBox, 150, 10);
  ASSERT_TRUE(fBox->DroppedDown());
  // (the selected row is the first or the fourth; the eleventh is neither)
  EXPECT_EQ(RenderToSurface(*fBox->ListPart()).Pixel(100, 1 + 10 * fBox->ItemHeight() + fBox->ItemHeight() / 2),
            nx_graphics::ColorToPixel(kEnabled));
  TUserInput::PressKey(VK_ESCAPE);
  // The box's own explicit colour wins while it is enabled; the edit part keeps its own
  // colour (the answer is only for its painting).
  fBox->SetColor(kOwn);
  fForm.RedrawWindow(RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
  EXPECT_EQ(editBack(), nx_graphics::ColorToPixel(kOwn));
  EXPECT_EQ(fBox->EditPart()->Color(), nx_graphics::clWindow);
  fBox->SetEnabled(false);
  fForm.RedrawWindow(RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_FRAME);
  EXPECT_EQ(editBack(), nx_graphics::ColorToPixel(kDisabled));
}

// What a clerk types or picks in a bound box reaches the record: by Tab, by a post of the
// dataset while the box still has the focus, by a key or a click in the list.
TEST_F(NCLComboBoxTest, WhatIsTypedOrPickedReachesTheRecord) {
  enum TLeave { lTab, lPost, lNone };
  struct TCase {
    const char* What;
    TComboBoxStyle Style;
    bool Values;
    std::function<void(TProbeComboBox&)> Act;
    TLeave Leave;
    const char16_t* Field;
  } cases[] = {
      {"free text, Tab", TComboBoxStyle::csDropDown, false, [](TProbeComboBox& b) { b.SelectAll(); TUserInput::TypeText(u"Poľsko"); }, lTab, u"Poľsko"},
      {"free text, posted while focused", TComboBoxStyle::csDropDown, false, [](TProbeComboBox& b) { b.SelectAll(); TUserInput::TypeText(u"Poľsko"); }, lPost, u"Poľsko"},
      {"one letter appended, posted", TComboBoxStyle::csDropDown, false, [](TProbeComboBox& b) { b.SetSelStart(2); TUserInput::TypeText(u"x"); }, lPost, u"SKx"},
      {"Backspace, Tab", TComboBoxStyle::csDropDown, false, [](TProbeComboBox& b) { b.SetSelStart(2); TUserInput::PressKey(VK_BACK); }, lTab, u"S"},
      {"Backspace, posted", TComboBoxStyle::csDropDown, false, [](TProbeComboBox& b) { b.SetSelStart(2); TUserInput::PressKey(VK_BACK); }, lPost, u"S"},
      {"Delete, Tab", TComboBoxStyle::csDropDown, false, [](TProbeComboBox& b) { b.SelectAll(); TUserInput::PressKey(VK_DELETE); }, lTab, u""},
      {"Ctrl+V, Tab", TComboBoxStyle::csDropDown, false, [](TProbeComboBox& b) { Clipboard().SetAsText(u"HU"); b.SelectAll(); TUserInput::PressKey('V', nx_widgets::ssCtrl); }, lTab, u"HU"},
      {"list style, Down", TComboBoxStyle::csDropDownList, true, [](TProbeComboBox&) { TUserInput::PressKey(VK_DOWN); }, lNone, u"CZ"},
      {"list style, a letter", TComboBoxStyle::csDropDownList, true, [](TProbeComboBox&) { TUserInput::TypeText(u"č"); }, lNone, u"CZ"},
      {"list style, case-correcting, a letter", TComboBoxStyle::csDropDownList, true, [](TProbeComboBox& b) {
         b.SetCorrectCaseByList(true);
         TUserInput::TypeText(u"č");
       }, lNone, u"CZ"},
      {"case-correcting, typed, Tab", TComboBoxStyle::csDropDown, false, [](TProbeComboBox& b) {
         b.SetCorrectCaseByList(true);
         b.SelectAll();
         TUserInput::TypeText(u"če");
       }, lTab, u"Česko"},
      {"list style, a click in the list", TComboBoxStyle::csDropDownList, true, [](TProbeComboBox& b) {
         TUserInput::Click(b, 150, 10);
         const int y = b.ItemHeight() + 2;
         TUserInput::Click(*b.ListPart(), 20, y);
       }, lNone, u"CZ"},
      {"drop-down with values, a click in the list", TComboBoxStyle::csDropDown, true, [](TProbeComboBox& b) {
         TUserInput::Click(b, 150, 10);
         const int y = b.ItemHeight() + 2;
         TUserInput::Click(*b.ListPart(), 20, y);
       }, lTab, u"CZ"},
  };
  for (const TCase& c : cases) {
    SetField(u"COUNTRY", Variant(u"SK"));
    TProbeComboBox& box = Combo(c.Style);
    if (!c.Values) box.SetValues({});
    box.SetFocus();
    c.Act(box);
    EXPECT_FALSE(box.DroppedDown()) << c.What;
    switch (c.Leave) {
      case lTab: TUserInput::PressKey(VK_TAB); break;
      case lPost: if (fData->State() != dsBrowse) fData->Post(); break;
      case lNone: break;
    }
    EXPECT_EQ(FieldText(u"COUNTRY"), c.Field) << c.What;
    if (fData->State() != dsBrowse) fData->Post();
    EXPECT_EQ(FieldText(u"COUNTRY"), c.Field) << c.What << " (posted)";
    delete &box;
  }
}

// A box bound to a whole-number field: a letter the field refuses beeps and is not typed,
// a digit is.
TEST_F(NCLComboBoxTest, ACharacterTheBoundFieldRefusesBeepsAndIsNotTyped) {
  TProbeComboBox& box = Combo(TComboBoxStyle::csDropDown, u"ID");
  box.SetValues({});
  box.SetFocus();
  box.SetSelStart(static_cast<int>(box.Text().size()));
  const int beeps = BeepCount();
  TUserInput::TypeText(u"x");
  EXPECT_EQ(box.Text(), u"1");
  EXPECT_EQ(BeepCount(), beeps + 1);
  TUserInput::TypeText(u"2");
  EXPECT_EQ(box.Text(), u"12");
  TUserInput::PressKey(VK_TAB);
  EXPECT_EQ(fData->FieldByName(u"ID")->AsInteger(), 12);
}

}  // namespace
}  // namespace nvcl_test

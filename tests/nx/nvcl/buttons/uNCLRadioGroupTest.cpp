// The framework radio group: the value of each button and the mapping of Value, a field's
// text chosen and written back at a click, "*****" of a hidden field choosing nothing,
// disabling the chosen button, the focus following the value, and the frame and caption
// geometry of the group's own painting and of its style hook; the golden pictures.
#include "nx/nvcl/buttons/uNCLRadioGroup.h"
#include "tests/nx/nvcl/CheckControlsTestSupport.h"

#include <limits>
#include <string>
#include <vector>

namespace nvcl_test {
namespace {

class RadioGroupTest : public CheckControlsTest {
 protected:
  TNxRadioGroup& Group(std::initializer_list<const char16_t*> AItems, std::initializer_list<const char16_t*> AValues) {
    auto* group = new TNxRadioGroup(&fForm);
    group->SetParent(&fForm);
    group->SetBounds(10, 10, 200, 110);
    group->SetCaption(u"Smer");
    TStringList items, values;
    for (const char16_t* i : AItems) items.Add(i);
    for (const char16_t* v : AValues) values.Add(v);
    group->SetItems(items);
    group->SetValues(values);
    return *group;
  }
};

TEST_F(RadioGroupTest, ValueMapsToTheFirstButtonOfThatValue) {
  TNxRadioGroup& group = Group({u"Hore", u"Dole", u"Všade", u"Inde"}, {u"U", u"", u"A"});
  // Values beyond the list or empty: the item's caption.
  EXPECT_EQ(group.ValueOfButton(0), u"U");
  EXPECT_EQ(group.ValueOfButton(1), u"Dole");
  EXPECT_EQ(group.ValueOfButton(3), u"Inde");
  EXPECT_EQ(group.ValueOfButton(9), u"");
  int changes = 0;
  group.OnChange = [&](TObject*) { ++changes; };
  struct TCase {
    const char16_t* Value;
    int Index;
  };
  for (const TCase& c : {TCase{u"A", 2}, TCase{u"Dole", 1}, TCase{u"Inde", 3}, TCase{u"u", -1}, TCase{u"U", 0},
                         TCase{u"nikde", -1}}) {
    group.SetValue(c.Value);
    EXPECT_EQ(group.ItemIndex(), c.Index) << Narrow(c.Value);
  }
  EXPECT_EQ(changes, 6);
  group.SetValue(u"nikde");  // the same value again: nothing
  EXPECT_EQ(changes, 6);
  // Unbound, Value reads the chosen entry of Values; beyond its end the list refuses.
  group.SetItemIndex(2);
  EXPECT_EQ(group.Value(), u"A");
  group.SetItemIndex(3);
  EXPECT_THROW(group.Value(), Exception);
  group.SetItemIndex(-1);
  EXPECT_EQ(group.Value(), u"");
  // Without Values the item is the value.
  TNxRadioGroup& plain = Group({u"Hore", u"Dole"}, {});
  plain.SetItemIndex(1);
  EXPECT_EQ(plain.Value(), u"Dole");
}

TEST_F(RadioGroupTest, TheFieldChoosesAndAClickWritesIt) {
  SetField(u"S", Variant(u"no"));
  TNxRadioGroup& group = Group({u"Áno", u"Nie"}, {u"yes", u"no"});
  group.SetDataSource(&fSource);
  group.SetDataField(u"S");
  EXPECT_EQ(group.ItemIndex(), 1);
  EXPECT_EQ(group.Value(), u"no");
  int clicks = 0;
  group.OnClick = [&](TObject*) { ++clicks; };
  TUserInput::Click(*group.Buttons(0), 5, 8);
  EXPECT_EQ(fDataSet->State(), dsEdit);
  EXPECT_EQ(fDataSet->FieldByName(u"S")->AsString(), u"yes");
  EXPECT_EQ(clicks, 1);
  fDataSet->Cancel();
  EXPECT_EQ(group.ItemIndex(), 1);

  // A hidden field: "*****" chooses nothing, the group is read-only, nothing is written.
  TNxRadioGroup& hidden = Group({u"Áno", u"Nie"}, {u"yes", u"no"});
  hidden.SetDataSource(&fSource);
  hidden.SetDataField(u"NOTE");
  EXPECT_EQ(hidden.Value(), u"*****");
  EXPECT_EQ(hidden.ItemIndex(), -1);
  EXPECT_TRUE(hidden.ReadOnly());
  EXPECT_FALSE(hidden.Enabled());
  fDataSet->Edit();
  hidden.SetValue(u"yes");
  hidden.DataLink()->Modified();
  hidden.DataLink()->UpdateRecord();
  EXPECT_EQ(fDataSet->FieldByName(u"NOTE")->AsString(), u"tajné");
  fDataSet->Cancel();
}

// A read-only group takes no choice from the user: a click on another button changes
// neither the choice nor the field, bound or not, whether ReadOnly came before the binding
// or after it; made writable again, the click writes.
TEST_F(RadioGroupTest, AReadOnlyGroupTakesNoClick) {
  SetField(u"S", Variant(u"no"));
  enum class TOrder { BoundFirst, ReadOnlyFirst, Unbound };
  for (const TOrder order : {TOrder::BoundFirst, TOrder::ReadOnlyFirst, TOrder::Unbound}) {
    SCOPED_TRACE(order == TOrder::BoundFirst ? "bound, then read-only" : order == TOrder::ReadOnlyFirst ? "read-only, then bound" : "unbound");
    TNxRadioGroup& group = Group({u"Áno", u"Nie"}, {u"yes", u"no"});
    if (order == TOrder::ReadOnlyFirst) group.SetReadOnly(true);
    if (order != TOrder::Unbound) {
      group.SetDataSource(&fSource);
      group.SetDataField(u"S");
    } else {
      group.SetItemIndex(1);
    }
    if (order != TOrder::ReadOnlyFirst) group.SetReadOnly(true);
    EXPECT_TRUE(group.ReadOnly());
    EXPECT_FALSE(group.Enabled());
    group.SetEnabled(true);  // enabled again by its form: still read-only
    TUserInput::Click(*group.Buttons(0), 5, 8);
    EXPECT_EQ(group.ItemIndex(), 1);
    EXPECT_EQ(fDataSet->State(), dsBrowse);
    EXPECT_EQ(fDataSet->FieldByName(u"S")->AsString(), u"no");
    group.SetReadOnly(false);
    TUserInput::Click(*group.Buttons(0), 5, 8);
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_EQ(fDataSet->FieldByName(u"S")->AsString(), order == TOrder::Unbound ? u"no" : u"yes");
    fDataSet->Cancel();
  }
}

TEST_F(RadioGroupTest, DisablingTheChosenButtonClearsTheChoiceAndTheFocusFollowsTheValue) {
  TNxRadioGroup& group = Group({u"Hore", u"Dole", u"Všade"}, {});
  group.SetItemIndex(1);
  group.SetItemEnabled(0, false);
  EXPECT_EQ(group.ItemIndex(), 1);
  EXPECT_FALSE(group.GetItemEnabled(0));
  group.SetItemEnabled(1, false);
  EXPECT_EQ(group.ItemIndex(), -1);
  EXPECT_FALSE(group.GetItemEnabled(1));
  // The focused chosen button hands the focus to the newly chosen one.
  group.SetValue(u"Všade");
  group.SetItemFocus(2);
  EXPECT_TRUE(group.Buttons(2)->Focused());
  group.SetItemEnabled(0, true);
  group.SetValue(u"Hore");
  EXPECT_TRUE(group.Buttons(0)->Focused());
  EXPECT_TRUE(group.Buttons(0)->Checked());
  // Not focused before: the focus stays where it was.
  nx_nvcl::TNxCheckBox elsewhere(&fForm);
  elsewhere.SetParent(&fForm);
  elsewhere.SetBounds(10, 150, 100, 17);
  elsewhere.SetFocus();
  group.SetValue(u"Všade");
  EXPECT_TRUE(elsewhere.Focused());
}

// The user's choice through the real input: a click on an unbound group takes the button's
// value (OnChange before OnClick); Space on a bound group puts the record into editing
// without writing; the match of Value is exact in letter case, outside ASCII and beyond the
// BMP too; indices outside the buttons are refused without harm.
TEST_F(RadioGroupTest, UserInputAndHostileArgumentsReachTheValue) {
  TNxRadioGroup& group = Group({u"Hore", u"Dole", u"Všade"}, {u"H"});
  std::vector<std::string> log;
  group.OnChange = [&](TObject*) { log.push_back("change " + Narrow(group.ValueOfButton(group.ItemIndex()))); };
  group.OnClick = [&](TObject*) { log.push_back("click"); };
  TUserInput::Click(*group.Buttons(1), 5, 8);
  EXPECT_EQ(group.ItemIndex(), 1);
  EXPECT_EQ(log, (std::vector<std::string>{"change Dole", "click"}));
  TUserInput::Click(*group.Buttons(0), 5, 8);
  EXPECT_EQ(group.Value(), u"H");

  // Exact matching of texts outside ASCII.
  TNxRadioGroup& letters = Group({u"\U0001F600", u"Č", u"č", u"Ľ"}, {u"", u"", u"", u"ľ"});
  struct TCase {
    const char16_t* Value;
    int Index;
  };
  for (const TCase& c : {TCase{u"č", 2}, TCase{u"Č", 1}, TCase{u"\U0001F600", 0}, TCase{u"Ľ", -1}, TCase{u"ľ", 3},
                         TCase{u"\U0001F601", -1}, TCase{u"\xD83D", -1}}) {
    letters.SetValue(c.Value);
    EXPECT_EQ(letters.ItemIndex(), c.Index) << Narrow(c.Value);
  }

  // Indices outside the buttons: refused or ignored, never a crash or a change elsewhere.
  letters.SetValue(u"č");
  for (int index : {-1, 4, 1000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
    try {
      letters.SetItemEnabled(index, false);
    } catch (const Exception&) {
    }
    try {
      (void)letters.GetItemEnabled(index);
    } catch (const Exception&) {
    }
    try {
      letters.SetItemFocus(index);
    } catch (const Exception&) {
    }
    EXPECT_EQ(letters.ItemIndex(), 2) << index;
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(letters.GetItemEnabled(i)) << i;

  // Bound: Space on the focused button asks the link to edit; nothing is written yet.
  SetField(u"S", Variant(u"no"));
  TNxRadioGroup& bound = Group({u"Áno", u"Nie"}, {u"yes", u"no"});
  bound.SetDataSource(&fSource);
  bound.SetDataField(u"S");
  bound.SetItemFocus(1);
  ASSERT_TRUE(bound.Buttons(1)->Focused());
  EXPECT_EQ(fDataSet->State(), dsBrowse);
  TUserInput::KeyDown(VK_SPACE);
  TUserInput::TypeText(u" ");
  TUserInput::KeyUp(VK_SPACE);
  EXPECT_EQ(fDataSet->State(), dsEdit);
  EXPECT_EQ(fDataSet->FieldByName(u"S")->AsString(), u"no");
  EXPECT_EQ(bound.ItemIndex(), 1);
  fDataSet->Cancel();
  // A source that does not edit by itself: the link cannot edit, so the click is refused.
  fSource.SetAutoEdit(false);
  TUserInput::Click(*bound.Buttons(0), 5, 8);
  EXPECT_EQ(bound.ItemIndex(), 1);
  EXPECT_EQ(fDataSet->State(), dsBrowse);
  EXPECT_EQ(fDataSet->FieldByName(u"S")->AsString(), u"no");
  fSource.SetAutoEdit(true);
}

// The caption is stored only when it is the group's own.
TEST_F(RadioGroupTest, TheCaptionIsStoredOnlyWhenItIsTheGroupsOwn) {
  TNxRadioGroup& group = Group({u"A"}, {});
  group.SetName(u"Smerovanie");
  struct TCase {
    const char16_t* Caption;
    bool Stored;
  };
  for (const TCase& c : {TCase{u"", false}, TCase{u"Smerovanie", false}, TCase{u"SMEROVANIE", false},
                         TCase{u"Smer", true}, TCase{u"Smerovanie ", true}}) {
    group.SetCaption(c.Caption);
    EXPECT_EQ(group.CaptionStored(), c.Stored) << Narrow(c.Caption);
  }
}

TEST_F(RadioGroupTest, TheFrameStartsBelowHalfTheCaptionOrAtTheTop) {
  TNxRadioGroup& group = Group({u"Hore"}, {});
  nx_graphics::TSurface surface(1, 1);
  nx_graphics::TRasterCanvas canvas(surface);
  canvas.Font = group.Font();
  const int wy = canvas.TextHeight(u"Wy");
  const int cw = canvas.TextWidth(u"Smer");
  // The group's own painting.
  EXPECT_EQ(group.CaptionRect(), (TRect{8, 0, 8 + cw, wy}));
  EXPECT_EQ(group.FrameRect(), (TRect{0, wy / 2 - 1, 200, 110}));
  group.SetCaption(String());
  EXPECT_EQ(group.FrameRect().Top, wy / 2 - 1);
  group.SetDrawFrameFromTop(true);
  EXPECT_TRUE(group.CaptionRect().IsEmpty());
  EXPECT_EQ(group.FrameRect().Top, -1);

  // Without style services: a shadow line with a highlight line below and right of it.
  {
    TOffStyleScope off;
    group.SetCaption(u"Smer");
    group.SetDrawFrameFromTop(false);
    const nx_graphics::TSurface s = RenderToSurface(group);
    EXPECT_EQ(s.Pixel(100, wy / 2 - 1), nx_graphics::ColorToPixel(nx_graphics::clBtnShadow));
    EXPECT_EQ(s.Pixel(100, wy / 2), nx_graphics::ColorToPixel(nx_graphics::clBtnHighlight));
    EXPECT_EQ(s.Pixel(2, 60), nx_graphics::ColorToPixel(nx_graphics::clBtnFace));
    group.SetCaption(String());
    group.SetDrawFrameFromTop(true);
  }
  // The style hooks.
  TCheckKitScope kit;
  TNxRadioGrouptStyleHook hook(&group);
  nx_graphics::TRecordingCanvas recording(200, 110);
  EXPECT_TRUE(hook.IsFrameFromTop());
  EXPECT_EQ(hook.GetCaptionArea(recording), (TRect{10, 0, 10, 0}));
  EXPECT_EQ(hook.GetFrameRect(recording).Top, 1);
  group.SetDrawFrameFromTop(false);
  EXPECT_EQ(hook.GetCaptionArea(recording), (TRect{0, 0, 0, wy}));
  EXPECT_EQ(hook.GetFrameRect(recording).Top, 1 + wy / 2);
  group.SetCaption(u"Smer");
  EXPECT_EQ(hook.GetCaptionArea(recording), (TRect{10, 0, 10 + cw, wy}));
  EXPECT_EQ(hook.GetFrameRect(recording).Top, wy / 2 + 1);
  group.SetBiDiMode(nx_widgets::TBiDiMode::bdRightToLeft);
  EXPECT_EQ(hook.GetCaptionArea(recording), (TRect{190 - cw, 0, 190, wy}));
  // The plain group hook never frames from the top.
  TNCLRadioGrouptStyleHook plainHook(&group);
  EXPECT_FALSE(plainHook.IsFrameFromTop());
  // Disabled: the caption in "acl_GlyphFaceEnabled".
  group.SetEnabled(false);
  hook.Paint(recording);
  EXPECT_TRUE(fManager->WasAsked(u"acl_GlyphFaceEnabled"));
}

TEST_F(RadioGroupTest, TheRadioButtonHookUsesA13PixelBoxAndFocusesAlways) {
  TCheckKitScope kit;
  TRadioButton button(&fForm);
  button.SetParent(&fForm);
  button.SetBounds(10, 150, 120, 20);
  button.SetCaption(u"Dozadu");
  TNCLCustRadioButtonStyleHook hook(&button);
  nx_graphics::TRecordingCanvas canvas(120, 20);
  canvas.Font = button.Font();
  const int tw = canvas.TextWidth(u"Dozadu"), th = canvas.TextHeight(u"Dozadu");
  const int top = (20 - th) / 2;
  EXPECT_EQ(hook.BoxRect(), (TRect{0, 3, 13, 17}));
  EXPECT_EQ(hook.TextRect(canvas), (TRect{16, top - 1, 16 + tw, top + th}));
  // On the right the text is not raised.
  button.SetAlignment(taLeftJustify);
  EXPECT_EQ(hook.BoxRect(), (TRect{105, 0, 120, 20}));
  EXPECT_EQ(hook.TextRect(canvas), (TRect{3, top, 3 + tw, top + th}));
  button.SetAlignment(taRightJustify);
  // Focused, unchecked and with an empty caption: the focus rectangle still comes.
  button.SetCaption(String());
  button.SetFocus();
  hook.Paint(canvas);
  EXPECT_NE(canvas.Log().find("DrawFocusRect("), std::string::npos);
  EXPECT_TRUE(fManager->WasAsked(u"acl_StyleFontColor"));
}

nx_graphics::TSurface RadioGroups(TForm& AForm) {
  auto* captioned = new TNxRadioGroup(&AForm);
  captioned->SetParent(&AForm);
  captioned->SetBounds(6, 6, 150, 90);
  captioned->SetCaption(u"Smer hľadania");
  for (const char16_t* i : {u"Dopredu", u"Dozadu", u"Celý text"}) captioned->Items().Add(i);
  captioned->SetItemIndex(1);
  captioned->SetItemEnabled(2, false);
  auto* fromTop = new TNxRadioGroup(&AForm);
  fromTop->SetParent(&AForm);
  fromTop->SetBounds(162, 6, 120, 90);
  fromTop->SetDrawFrameFromTop(true);
  fromTop->SetColumns(2);
  for (const char16_t* i : {u"A", u"B", u"C", u"D"}) fromTop->Items().Add(i);
  fromTop->SetItemIndex(3);
  captioned->SetItemFocus(1);
  return RenderToSurface(AForm);
}

TEST_F(RadioGroupTest, RadioGroupsPaintAsTheirGoldenPictures) {
  ExpectGoldenInBothStyles(290, 104, "radio_groups", RadioGroups);
}

// An unbound group given new values or items takes the empty value: the choice made by
// Value is cleared and OnChange fires.
TEST_F(RadioGroupTest, NewValuesOrItemsOfAnUnboundGroupClearTheChoice) {
  TNxRadioGroup& group = Group({u"Hore", u"Dole", u"Všade"}, {});
  int changes = 0;
  group.OnChange = [&](TObject*) { ++changes; };
  group.SetValue(u"Dole");
  ASSERT_EQ(group.ItemIndex(), 1);
  ASSERT_EQ(changes, 1);
  TStringList values;
  values.Add(u"h");
  group.SetValues(values);
  EXPECT_EQ(group.ItemIndex(), -1);
  EXPECT_EQ(changes, 2);
  group.SetValue(u"Všade");
  ASSERT_EQ(group.ItemIndex(), 2);
  TStringList items;
  items.Add(u"A");
  items.Add(u"B");
  items.Add(u"Všade");
  group.SetItems(items);
  EXPECT_EQ(group.ItemIndex(), -1);
  EXPECT_EQ(changes, 4);
  // A button beyond the end of Values is matched by its caption; reading Value then refuses.
  group.SetValue(u"B");
  EXPECT_EQ(group.ItemIndex(), 1);
  EXPECT_THROW(group.Value(), Exception);  // beyond the end of Values
}

// The keys on a bound group's focused button: Backspace asks the link to edit; Escape gives
// the field's value back to a choice changed meanwhile; any other key while editing writes
// the choice into the field at once.
TEST_F(RadioGroupTest, KeysOnABoundGroupEditResetAndWrite) {
  SetField(u"S", Variant(u"no"));
  TNxRadioGroup& group = Group({u"Áno", u"Nie"}, {u"yes", u"no"});
  group.SetDataSource(&fSource);
  group.SetDataField(u"S");
  group.SetItemFocus(1);
  ASSERT_TRUE(group.Buttons(1)->Focused());
  TUserInput::KeyDown(VK_BACK);
  TUserInput::TypeText(u"\b");
  TUserInput::KeyUp(VK_BACK);
  EXPECT_EQ(fDataSet->State(), dsEdit);
  EXPECT_EQ(fDataSet->FieldByName(u"S")->AsString(), u"no");

  // The program chooses the other value: the field does not hear of it yet.
  group.SetValue(u"yes");
  ASSERT_EQ(group.ItemIndex(), 0);
  ASSERT_TRUE(group.Buttons(0)->Focused());
  EXPECT_EQ(fDataSet->FieldByName(u"S")->AsString(), u"no");
  // Escape: the link gives the field's value back.
  TUserInput::KeyDown(VK_ESCAPE);
  TUserInput::TypeText(u"\x1B");
  TUserInput::KeyUp(VK_ESCAPE);
  EXPECT_EQ(group.ItemIndex(), 1);
  EXPECT_EQ(group.Value(), u"no");

  // Chosen again by the program; a letter typed while editing writes the choice.
  group.SetValue(u"yes");
  ASSERT_EQ(fDataSet->State(), dsEdit);
  TUserInput::KeyDown('A');
  TUserInput::TypeText(u"a");
  TUserInput::KeyUp('A');
  EXPECT_EQ(fDataSet->FieldByName(u"S")->AsString(), u"yes");
  fDataSet->Cancel();
}

}  // namespace
}  // namespace nvcl_test

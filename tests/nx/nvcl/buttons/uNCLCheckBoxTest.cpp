// The framework check box: the event-state set, the state read from the field by type and
// value lists, the field written at each click, Esc reading the record again, a hidden
// field never written and the box kept disabled (also when bound after ReadOnly was set),
// the optimal width, what the form file keeps, the headless model taken over, the read-only
// switch, the hook's geometry on the recording canvas and the golden pictures.
#include "nx/nvcl/controls/uCtlFunc.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "tests/nx/nvcl/CheckControlsTestSupport.h"

namespace nvcl_test {
namespace {

using nx_widgets::cbChecked;
using nx_widgets::cbGrayed;
using nx_widgets::cbUnchecked;
using nx_graphics::ColorToPixel;

TEST(DataLinkEventStatesTest, TheSetDoesNotCountAndIgnoresValuesAboveSeven) {
  TNxDataLinkEventStates states;
  EXPECT_EQ(states.State(), 0);
  states.Add(TNxDataLinkEventStates::desDataChange);
  states.Add(TNxDataLinkEventStates::desDataChange);
  EXPECT_EQ(states.State(), 1);
  states.Remove(TNxDataLinkEventStates::desDataChange);
  EXPECT_FALSE(states.Contains(TNxDataLinkEventStates::desDataChange));
  // A value outside the byte's room changes nothing.
  states.Add(static_cast<TNxDataLinkEventStates::TNxDataEvent>(9));
  EXPECT_EQ(states.State(), 0);
  states.Add(static_cast<TNxDataLinkEventStates::TNxDataEvent>(7));
  EXPECT_EQ(states.State(), 0x80);
  states.Remove(static_cast<TNxDataLinkEventStates::TNxDataEvent>(15));
  EXPECT_EQ(states.State(), 0x80);
  // The scope removes the state also when its work raises.
  TNxDataLinkEventStates guarded;
  try {
    TNxDataLinkEventScope scope(guarded, TNxDataLinkEventStates::desDataChange);
    EXPECT_TRUE(guarded.Contains(TNxDataLinkEventStates::desDataChange));
    throw Exception(u"práca zlyhala");
  } catch (const Exception&) {
  }
  EXPECT_EQ(guarded.State(), 0);
}

class CheckBoxTest : public CheckControlsTest {
 protected:
  nx_nvcl::TNxCheckBox& Box(const String& AField, const String& AChecked = u"True", const String& AUnchecked = u"False") {
    auto* box = new nx_nvcl::TNxCheckBox(&fForm);
    box->SetParent(&fForm);
    box->SetBounds(10, 10 + 20 * fBoxes++, 150, 17);
    box->SetCaption(u"Pole " + AField);
    box->SetValueChecked(AChecked);
    box->SetValueUnchecked(AUnchecked);
    if (!AField.empty()) {
      box->SetDataSource(&fSource);
      box->SetDataField(AField);
    }
    return *box;
  }
  int fBoxes = 0;
};

TEST_F(CheckBoxTest, TheStateFollowsTheFieldByTypeAndValueLists) {
  struct TCase {
    const char* What;
    const char16_t* Field;
    Variant Value;
    const char16_t* Checked;
    const char16_t* Unchecked;
    TCheckBoxState State;
  };
  const TCase cases[] = {
      {"null", u"E", Variant(), u"True", u"False", cbGrayed},
      {"Boolean true", u"B", Variant(true), u"True", u"False", cbChecked},
      {"Boolean false", u"B", Variant(false), u"True", u"False", cbUnchecked},
      {"integer 5, default lists", u"I", Variant(5), u"True", u"False", cbChecked},
      {"integer 0, default lists", u"I", Variant(0), u"True", u"False", cbUnchecked},
      {"integer, lists differ in case only", u"I", Variant(5), u"true", u"False", cbGrayed},
      {"integer as text 1", u"I", Variant(1), u"1", u"False", cbChecked},
      {"integer as text 0, not listed", u"I", Variant(0), u"1", u"False", cbGrayed},
      {"integer as text 0, listed", u"I", Variant(0), u"1", u"0", cbUnchecked},
      {"yes in Y;Yes", u"S", Variant(u"yes"), u"Y;Yes", u"N;No", cbChecked},
      {"n in N;No", u"S", Variant(u"n"), u"Y;Yes", u"N;No", cbUnchecked},
      {"in both lists: checked", u"S", Variant(u"A"), u"A", u"a", cbChecked},
      {"in neither", u"S", Variant(u"možno"), u"Y;Yes", u"N;No", cbGrayed},
      {"hidden field", u"NOTE", Variant(u"Y"), u"Y", u"N", cbGrayed},
  };
  for (const TCase& c : cases) {
    SetField(c.Field, c.Value);
    nx_nvcl::TNxCheckBox& box = Box(c.Field, c.Checked, c.Unchecked);
    box.SetAllowGrayed(false);  // grayed is shown whatever AllowGrayed says
    EXPECT_EQ(box.StateFromField(), c.State) << c.What;
    EXPECT_EQ(box.State(), c.State) << c.What;
  }
  // Not bound: no field, grayed.
  EXPECT_EQ(Box(String()).StateFromField(), cbGrayed);
}

TEST_F(CheckBoxTest, AClickWritesTheFieldAtOnceAndEscReadsTheRecordAgain) {
  nx_nvcl::TNxCheckBox& text = Box(u"S", u"Y;Yes", u"N;No");
  EXPECT_TRUE(text.Checked());
  int clicks = 0;
  text.OnClick = [&](TObject*) { ++clicks; };
  TUserInput::Click(text, 5, 8);
  EXPECT_EQ(fDataSet->State(), dsEdit);
  EXPECT_EQ(Narrow(fDataSet->FieldByName(u"S")->AsString()), "N");  // the first text of the list
  TUserInput::Click(text, 5, 8);
  EXPECT_EQ(Narrow(fDataSet->FieldByName(u"S")->AsString()), "Y");
  EXPECT_EQ(clicks, 2);
  fDataSet->Post();

  nx_nvcl::TNxCheckBox& flag = Box(u"B");
  TUserInput::Click(flag, 5, 8);
  EXPECT_FALSE(fDataSet->FieldByName(u"B")->AsBoolean());
  // Grayed (reached by the user with AllowGrayed) clears the field.
  flag.SetAllowGrayed(true);
  TUserInput::Click(flag, 5, 8);
  EXPECT_EQ(flag.State(), cbGrayed);
  EXPECT_TRUE(fDataSet->FieldByName(u"B")->IsNull());
  fDataSet->Post();

  // A data change read from the field never writes it back.
  SetField(u"B", Variant(true));
  fDataSet->Edit();
  EXPECT_TRUE(flag.Checked());
  EXPECT_FALSE(fDataSet->FieldByName(u"B")->IsNull());
  fDataSet->Cancel();

  // Esc: the box shows the record again. A field that refuses the click's value keeps its
  // own while the box shows the click; Esc reads the record back into the box.
  flag.SetAllowGrayed(false);
  flag.SetFocus();
  fDataSet->FieldByName(u"B")->OnValidate = [](TField*) { throw Exception(u"Hodnotu nemožno zmeniť."); };
  EXPECT_THROW(TUserInput::Click(flag, 5, 8), Exception);
  EXPECT_EQ(fDataSet->State(), dsEdit);
  EXPECT_FALSE(flag.Checked());
  EXPECT_TRUE(fDataSet->FieldByName(u"B")->AsBoolean());
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_TRUE(flag.Checked());
  EXPECT_TRUE(fDataSet->FieldByName(u"B")->AsBoolean());
  fDataSet->FieldByName(u"B")->OnValidate = nullptr;
  fDataSet->Cancel();
}

// A value the record gets while it is edited is shown, never written back in the box's own
// words (the first text of its list), and the data change leaves no event state behind.
TEST_F(CheckBoxTest, AValueFromTheRecordIsShownNotWrittenBack) {
  nx_nvcl::TNxCheckBox& text = Box(u"S", u"Y;Yes", u"N;No");
  int changes = 0;
  fDataSet->FieldByName(u"S")->OnChange = [&](TField*) { ++changes; };
  fDataSet->Edit();
  fDataSet->FieldByName(u"S")->SetAsString(u"No");
  EXPECT_FALSE(text.Checked());
  fDataSet->FieldByName(u"S")->SetAsString(u"Yes");
  EXPECT_TRUE(text.Checked());
  EXPECT_EQ(Narrow(fDataSet->FieldByName(u"S")->AsString()), "Yes");
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(text.InternalState().State(), 0);
  fDataSet->Cancel();
  fDataSet->FieldByName(u"S")->OnChange = nullptr;
}

TEST_F(CheckBoxTest, AHiddenFieldIsNeverWrittenAndKeepsTheBoxDisabled) {
  nx_nvcl::TNxCheckBox& hidden = Box(u"NOTE", u"Y", u"N");
  EXPECT_EQ(hidden.State(), cbGrayed);
  EXPECT_FALSE(hidden.Enabled()) << "derived when the link binds";
  EXPECT_TRUE(hidden.ReadOnly());
  hidden.SetReadOnly(false);
  EXPECT_TRUE(hidden.ReadOnly());
  EXPECT_FALSE(hidden.Enabled());
  hidden.SetEnabled(true);
  EXPECT_FALSE(hidden.Enabled());
  hidden.CorrectDataProtectionAccessible();
  EXPECT_FALSE(hidden.Enabled());
  // An update asked for by the program still leaves the field as it is.
  fDataSet->Edit();
  hidden.DataLink()->Modified();
  hidden.DataLink()->UpdateRecord();
  EXPECT_EQ(fDataSet->FieldByName(u"NOTE")->AsString(), u"tajné");
  fDataSet->Cancel();

  // Bound after ReadOnly was set: the protection still counts; a shown field follows ReadOnly.
  auto* late = new nx_nvcl::TNxCheckBox(&fForm);
  late->SetParent(&fForm);
  late->SetReadOnly(false);
  EXPECT_TRUE(late->Enabled());
  late->SetDataSource(&fSource);
  late->SetDataField(u"NOTE");
  EXPECT_FALSE(late->Enabled());
  late->SetDataField(u"B");
  EXPECT_TRUE(late->Enabled());
  late->SetReadOnly(true);
  EXPECT_FALSE(late->Enabled());
  EXPECT_TRUE(late->ReadOnly());
}

TEST_F(CheckBoxTest, LeavingWritesAPendingChangeAndAFailureKeepsTheFocus) {
  nx_nvcl::TNxCheckBox& box = Box(u"B");
  nx_nvcl::TNxCheckBox& other = Box(String());
  TField* field = fDataSet->FieldByName(u"B");
  struct TCase {
    const char* What;
    bool Raise, Abort;
  };
  for (const TCase& c : {TCase{"written", false, false}, TCase{"silent abort swallowed", true, true},
                         TCase{"failure raised, focus kept", true, false}}) {
    // The click's own write fails, so the change is shown but not yet written; whether the
    // write on leaving fails too is the case's.
    bool clicked = false;
    field->OnValidate = [&](TField*) {
      if (!clicked) {
        clicked = true;
        throw Exception(u"neplatná hodnota");
      }
      if (!c.Raise) return;
      if (c.Abort) throw EAbort(u"");
      throw Exception(u"neplatná hodnota");
    };
    box.SetFocus();
    fDataSet->Edit();
    EXPECT_THROW(TUserInput::PressKey(VK_SPACE), Exception) << c.What;
    ASSERT_FALSE(box.Checked()) << c.What;
    ASSERT_TRUE(field->AsBoolean()) << c.What;
    if (c.Raise && !c.Abort) {
      EXPECT_THROW(other.SetFocus(), Exception) << c.What;
      EXPECT_TRUE(box.Focused()) << c.What;
    } else {
      other.SetFocus();
      EXPECT_TRUE(other.Focused()) << c.What;
      if (!c.Raise) {
        EXPECT_FALSE(field->AsBoolean()) << c.What;
      }
    }
    fDataSet->Cancel();
  }
  field->OnValidate = nullptr;
}

TEST_F(CheckBoxTest, TransparencyAndTheCopyOfTheFieldState) {
  fForm.SetColor(RGB(200, 230, 200));
  nx_nvcl::TNxCheckBox& box = Box(u"B");
  box.SetColor(RGB(250, 250, 250));
  const auto at = [&](int AX, int AY) { return RenderToSurface(fForm).Pixel(box.Left() + AX, box.Top() + AY); };
  // Transparent: the parent's colour behind the caption; while designed, the box's own.
  EXPECT_EQ(at(140, 2), ColorToPixel(RGB(200, 230, 200)));
  TComponentHelper::SetDesigning(&box, true);
  box.Invalidate();
  EXPECT_EQ(at(140, 2), ColorToPixel(RGB(250, 250, 250)));
  TComponentHelper::SetDesigning(&box, false);
  box.SetTransparent(false);
  EXPECT_EQ(at(140, 2), ColorToPixel(RGB(250, 250, 250)));
  // A copy (a grid cell) shows the field's state; the box keeps its own.
  box.Perform(BM_SETCHECK, BST_UNCHECKED);
  nx_graphics::TSurface cell(box.Width(), box.Height());
  nx_graphics::TRasterCanvas canvas(cell);
  box.PaintCopy(canvas);
  EXPECT_EQ(cell.Pixel(5, 2 + 7), ColorToPixel(nx_graphics::clWindowText)) << "the check mark";
  EXPECT_FALSE(box.Checked());
}

TEST_F(CheckBoxTest, WidthStreamingModelAndReadOnlySwitch) {
  nx_nvcl::TNxCheckBox& box = Box(String());
  box.SetCaption(u"Rozpoznávať číslo účtu");
  nx_graphics::TSurface surface(1, 1);
  nx_graphics::TRasterCanvas canvas(surface);
  canvas.Font = box.Font();
  EXPECT_EQ(box.GetOptimalWidth(), canvas.TextWidth(box.Caption()) + 18);

  // The value lists are kept when they differ from the defaults other than in case.
  EXPECT_FALSE(box.ValueCheckedStored());
  box.SetValueChecked(u"TRUE");
  EXPECT_FALSE(box.ValueCheckedStored());
  box.SetValueUnchecked(u"Nie");
  EXPECT_TRUE(box.ValueUncheckedStored());
  box.SetName(u"chkUcet");
  EXPECT_TRUE(box.CaptionStored());
  box.SetCaption(u"CHKUCET");
  EXPECT_FALSE(box.CaptionStored());
  box.SetCaption(String());
  EXPECT_FALSE(box.CaptionStored());
  EXPECT_TRUE(box.StateStored());
  EXPECT_FALSE(Box(u"B").StateStored());

  // The dialog's headless model becomes the painted box.
  ::TNxCheckBox model(u"chkTrimZeros", u"Vo variabilnom symbole orezávať nuly zľava");
  model.SetChecked(true);
  model.SetReadOnly(true);
  box.AssignModel(model);
  EXPECT_EQ(box.Name(), u"chkTrimZeros");
  EXPECT_EQ(box.Caption(), u"Vo variabilnom symbole orezávať nuly zľava");
  EXPECT_TRUE(box.Checked());
  EXPECT_TRUE(box.ReadOnly());
  EXPECT_FALSE(box.Enabled());

  // The read-only switch knows the box as a button control.
  nx_nvcl::TNxCheckBox& other = Box(String());
  EXPECT_TRUE(CFxCtrls::SetReadOnly(&other, true));
  EXPECT_FALSE(other.Enabled());
}

TEST_F(CheckBoxTest, TheHookLaysOutTheBoxAndCaptionOnTheRecordingCanvas) {
  TCheckKitScope kit;
  nx_nvcl::TNxCheckBox& box = Box(String());
  box.SetBounds(10, 10, 150, 20);
  box.SetCaption(u"Ano");
  TNCLCustCheckBoxStyleHook hook(&box);
  nx_graphics::TRecordingCanvas canvas(150, 20);
  EXPECT_EQ(hook.BoxRect(), (TRect{0, 3, 14, 17}));
  canvas.Font = box.Font();
  const int tw = canvas.TextWidth(u"Ano"), th = canvas.TextHeight(u"Ano");
  const int top = (20 - th) / 2;
  EXPECT_EQ(hook.TextRect(canvas), (TRect{17, top - 1, 17 + tw, top + th}));
  // The box on the right: the 15-pixel strip; the text from x = 3, or ending at 150 - 17
  // right-to-left.
  box.SetAlignment(taLeftJustify);
  EXPECT_EQ(hook.BoxRect(), (TRect{135, 0, 150, 20}));
  EXPECT_EQ(hook.TextRect(canvas).Left, 3);
  box.SetBiDiMode(nx_widgets::TBiDiMode::bdRightToLeft);
  EXPECT_EQ(hook.TextRect(canvas), (TRect{133 - tw, top - 1, 133, top + th}));
  box.SetBiDiMode(nx_widgets::TBiDiMode::bdLeftToRight);
  box.SetAlignment(taRightJustify);

  // Checked and focused: the caption condensed in the named colour, the focus rectangle
  // 2 pixels wider and 1 higher than the text.
  box.SetChecked(true);
  box.SetFocus();
  canvas.Clear();
  hook.Paint(canvas);
  const std::string log = canvas.Log();
  const std::string focus = "DrawFocusRect(" + std::to_string(15) + "," + std::to_string(top - 2) + "," +
                            std::to_string(19 + tw) + "," + std::to_string(top + th + 1) + ")";
  EXPECT_NE(log.find(focus), std::string::npos) << log;
  EXPECT_TRUE(fManager->WasAsked(u"acl_StyleFontColor"));
  // Disabled: the caption in "acl_GlyphFaceEnabled".
  fManager->Asked.clear();
  box.SetEnabled(false);
  canvas.Clear();
  hook.Paint(canvas);
  EXPECT_TRUE(fManager->WasAsked(u"acl_GlyphFaceEnabled"));
  EXPECT_FALSE(fManager->WasAsked(u"acl_StyleFontColor"));
}

TEST_F(CheckBoxTest, PaintingNeverRaisesWithoutAStyleManager) {
  TCheckKitScope kit;
  nx_nvcl::TNxCheckBox& box = Box(String());
  box.SetChecked(true);
  SetNxStyleReference(nullptr);
  TNCLCustCheckBoxStyleHook hook(&box);
  nx_graphics::TRecordingCanvas canvas(150, 17);
  EXPECT_NO_THROW(hook.Paint(canvas));
  EXPECT_NO_THROW(RenderToSurface(fForm));
}

// Unchecked, checked, grayed, disabled, box-on-the-right, hovered and focused boxes.
nx_graphics::TSurface CheckBoxStates(TForm& AForm) {
  const struct {
    const char16_t* Caption;
    TCheckBoxState State;
    bool Enabled;
    bool Right;
  } rows[] = {{u"Nezaškrtnuté", cbUnchecked, true, false}, {u"Zaškrtnuté", cbChecked, true, false},
              {u"Neurčité", cbGrayed, true, false},       {u"Zakázané", cbChecked, false, false},
              {u"Vpravo", cbChecked, true, true},         {u"Pod myšou", cbUnchecked, true, false},
              {u"So zameraním", cbUnchecked, true, false}};
  std::vector<nx_nvcl::TNxCheckBox*> boxes;
  int y = 6;
  for (const auto& r : rows) {
    auto* box = new nx_nvcl::TNxCheckBox(&AForm);
    box->SetParent(&AForm);
    box->SetBounds(6, y, 150, 18);
    box->SetCaption(r.Caption);
    box->SetAllowGrayed(true);
    box->SetState(r.State);
    box->SetEnabled(r.Enabled);
    if (r.Right) box->SetAlignment(taLeftJustify);
    boxes.push_back(box);
    y += 22;
  }
  boxes.back()->SetFocus();
  TUserInput::MouseMove(*boxes[5], 40, 9);
  return RenderToSurface(AForm);
}

TEST_F(CheckBoxTest, CheckBoxesPaintAsTheirGoldenPictures) {
  ExpectGoldenInBothStyles(170, 162, "check_boxes", CheckBoxStates);
}

// What a clerk clicks or presses in a bound box reaches the record: at once on a click or
// on Space, through Tab and a post, for each kind of field.
TEST_F(CheckBoxTest, WhatIsClickedOrPressedReachesTheRecord) {
  enum TAct { aClick, aSpace, aTwoClicks };
  struct TCase {
    const char* What;
    const char16_t* Field;
    Variant Value;
    const char16_t* Checked;
    const char16_t* Unchecked;
    TAct Act;
    const char16_t* Expected;  // the field's text after the act
  } cases[] = {
      {"Boolean false, click", u"B", Variant(false), u"True", u"False", aClick, u"True"},
      {"Boolean true, Space", u"B", Variant(true), u"True", u"False", aSpace, u"False"},
      {"Boolean null, click", u"B", Variant(), u"True", u"False", aClick, u"True"},
      {"Boolean, two clicks", u"B", Variant(false), u"True", u"False", aTwoClicks, u"False"},
      {"text N, click", u"S", Variant(u"n"), u"Áno;A", u"Nie;N", aClick, u"Áno"},
      {"text, Space", u"S", Variant(u"Áno"), u"Áno;A", u"Nie;N", aSpace, u"Nie"},
      {"integer 0, default lists, click", u"I", Variant(0), u"True", u"False", aClick, u"1"},
      {"integer 7, default lists, Space", u"I", Variant(7), u"True", u"False", aSpace, u"0"},
      {"integer as text, click", u"I", Variant(0), u"1", u"0", aClick, u"1"},
  };
  for (const TCase& c : cases) {
    SetField(c.Field, c.Value);
    nx_nvcl::TNxCheckBox& box = Box(c.Field, c.Checked, c.Unchecked);
    nx_nvcl::TNxCheckBox& other = Box(String());
    switch (c.Act) {
      case aClick: TUserInput::Click(box, 5, 8); break;
      case aSpace: box.SetFocus(); TUserInput::PressKey(VK_SPACE); break;
      case aTwoClicks: TUserInput::Click(box, 5, 8); TUserInput::Click(box, 5, 8); break;
    }
    EXPECT_EQ(fDataSet->FieldByName(c.Field)->Text(), c.Expected) << c.What << " (at once)";
    box.SetFocus();
    TUserInput::PressKey(VK_TAB);
    EXPECT_TRUE(other.Focused()) << c.What;
    if (fDataSet->State() != dsBrowse) fDataSet->Post();
    EXPECT_EQ(fDataSet->FieldByName(c.Field)->Text(), c.Expected) << c.What << " (posted)";
    delete &box;
    delete &other;
    fBoxes = 0;
  }
}

// Cases worked out by hand from the box's rules, one per rule the tests above do not reach:
// texts compared with the locale's case rules, a new value list read at once, a box whose
// link cannot edit, Backspace and Esc, the read-only state through the link, a designed
// rename.
TEST_F(CheckBoxTest, RulesAtTheirEdges) {
  SetField(u"S", Variant(u"ÁNO"));
  nx_nvcl::TNxCheckBox& accented = Box(u"S", u"áno;a", u"nie;n");
  EXPECT_EQ(accented.State(), cbChecked);
  SetField(u"S", Variant(u"x"));
  EXPECT_EQ(accented.State(), cbGrayed);
  accented.SetValueUnchecked(u"N;X");
  EXPECT_EQ(accented.State(), cbUnchecked) << "a new list is read at once";
  accented.SetValueChecked(u"x");
  EXPECT_EQ(accented.State(), cbChecked);

  // A link that cannot edit: the click changes nothing.
  SetField(u"B", Variant(true));
  fSource.SetAutoEdit(false);
  nx_nvcl::TNxCheckBox& fixed = Box(u"B");
  TUserInput::Click(fixed, 5, 8);
  EXPECT_TRUE(fixed.Checked());
  EXPECT_EQ(fDataSet->State(), dsBrowse);
  EXPECT_TRUE(fDataSet->FieldByName(u"B")->AsBoolean());
  fSource.SetAutoEdit(true);

  // Backspace puts the record into editing without toggling; Esc reads the record again.
  nx_nvcl::TNxCheckBox& flag = Box(u"B");
  flag.SetFocus();
  TUserInput::PressKey(VK_BACK);
  EXPECT_EQ(fDataSet->State(), dsEdit);
  EXPECT_TRUE(flag.Checked());
  // A click whose write fails leaves the box showing what the record does not hold.
  fDataSet->FieldByName(u"B")->OnValidate = [](TField*) { throw Exception(u"neplatná hodnota"); };
  EXPECT_THROW(TUserInput::PressKey(VK_SPACE), Exception);
  fDataSet->FieldByName(u"B")->OnValidate = nullptr;
  EXPECT_FALSE(flag.Checked());
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_TRUE(flag.Checked());
  fDataSet->Cancel();

  // The read-only state of a bound box is its link's.
  flag.SetReadOnly(true);
  EXPECT_TRUE(flag.DataLink()->ReadOnly());
  EXPECT_TRUE(flag.ReadOnly());
  EXPECT_FALSE(flag.Enabled());
  flag.SetReadOnly(false);
  EXPECT_FALSE(flag.DataLink()->ReadOnly());
  EXPECT_TRUE(flag.Enabled());
  EXPECT_EQ(flag.Perform(nx_nvcl::CM_GETDATALINK), reinterpret_cast<LRESULT>(flag.DataLink()));
  nx_nvcl::TNxCheckBox& plain = Box(String());
  EXPECT_EQ(plain.Perform(nx_nvcl::CM_GETDATALINK), 0);
  // Unbound: a click toggles, Esc changes nothing.
  TUserInput::Click(plain, 5, 8);
  EXPECT_TRUE(plain.Checked());
  plain.SetFocus();
  TUserInput::PressKey(VK_ESCAPE);
  EXPECT_TRUE(plain.Checked());

  // Renamed while designed, an empty caption takes the name; at run time it stays empty.
  plain.SetCaption(String());
  plain.SetName(u"chkPrvy");
  EXPECT_EQ(plain.Caption(), u"");
  TComponentHelper::SetDesigning(&plain, true);
  plain.SetName(u"chkDruhy");
  EXPECT_EQ(plain.Caption(), u"chkDruhy");
  plain.SetCaption(u"Vlastný");
  plain.SetName(u"chkTreti");
  EXPECT_EQ(plain.Caption(), u"Vlastný");
  TComponentHelper::SetDesigning(&plain, false);
}

// The value lists are split as a list of field names is: blanks round each text do not
// count, and the first text is the one written. The space bar toggles and writes like a
// click.
TEST_F(CheckBoxTest, BlanksRoundTheListedTextsDoNotCountAndTheSpaceBarWrites) {
  SetField(u"S", Variant(u"yes"));
  nx_nvcl::TNxCheckBox& box = Box(u"S", u" Y ; Yes ", u" N ; No ");
  EXPECT_EQ(box.State(), cbChecked);
  box.SetFocus();
  TUserInput::PressKey(VK_SPACE);
  EXPECT_EQ(box.State(), cbUnchecked);
  EXPECT_EQ(fDataSet->State(), dsEdit);
  EXPECT_EQ(Narrow(fDataSet->FieldByName(u"S")->AsString()), "N");
  fDataSet->Cancel();
}

}  // namespace
}  // namespace nvcl_test

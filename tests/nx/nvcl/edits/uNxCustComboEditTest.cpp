// The combo edit: the token under the caret, completion of that token (never more than its
// own span), the rules by which a change counts as the user's, and the moments at which a
// change is admitted; driven by a user, the drop-down opened and closed with the button and
// with Alt+Down, completion from lists with awkward values (duplicates, non-ASCII letters in
// either case, a value longer than the 16 bits of a position word), and the button's
// pictures from the shared component image list.
#include "nx/nvcl/edits/uNxCustComboEdit.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "base/lib/Core/objects/rows/iDataSet.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/OwnStyleScope.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"
#include "tests/nx/nvcl/TypingTestSupport.h"

#include <unicode/uchar.h>

#include <functional>
#include <limits>
#include <vector>
#include <memory>

namespace combo_edit_test {

using namespace nvcl_test;
using nx_nvcl::TNCLEditButton;
using nx_nvcl::TNxCustComboEdit;

class TComboEditPopup : public nx_nvcl::TNCLPopupWindow {
 public:
  explicit TComboEditPopup(TComponent* AOwner) : TNCLPopupWindow(AOwner) { SetBounds(0, 0, 80, 40); }
  TIntfPtr<IInterface> GetValue() override { return nullptr; }
  void SetValue(const TIntfPtr<IInterface>&) override {}
};

// Completes from a word list and counts the admissions.
class TWordComboEdit : public TNxCustComboEdit {
 public:
  using TNxCustComboEdit::TNxCustComboEdit;
  std::vector<String> Words{u"Banka", u"Bratislava", u"Praha"};
  int Admitted = 0;
  bool WithPopup = false;
  bool FindFirstValid(const String& AText) override {
    for (const String& word : Words)
      if (word.compare(0, AText.size(), AText) == 0) {
        fTextFirst = word;
        fIDFirst = u"ID:" + word;
        return true;
      }
    fTextFirst.clear();
    return false;
  }
  void AdmitChange() override { ++Admitted; }
  nx_nvcl::TNCLPopupWindow* CreatePopupWindow() override { return WithPopup ? new TComboEditPopup(this) : nullptr; }
};

// A shown form with the combo edit focused and a plain edit after it.
template <class TEdit>
class TComboEditForm : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 240, 90);
    fEdit.SetParent(&fForm);
    fEdit.SetBounds(10, 10, 200, 22);
    fOther.SetParent(&fForm);
    fOther.SetBounds(10, 40, 200, 22);
    fForm.Show();
    fEdit.SetFocus();
  }
  TForm fForm{nullptr};
  TEdit fEdit{nullptr};
  nx_nvcl::TNxEdit fOther{nullptr};
};

using ComboEditTest = TComboEditForm<TWordComboEdit>;

TEST_F(ComboEditTest, TheTokenUnderTheCaret) {
  struct TCase {
    const char16_t* Text;
    int Caret;
    const char16_t* Token;
    int Start;
    int Length;
  };
  const TCase cases[] = {
      {u"abc", 1, u"a", 1, 3},          {u"abc", 3, u"abc", 1, 3},      {u"ab,cd", 2, u"ab", 1, 2},
      {u"ab,cd", 5, u"cd", 4, 2},       {u"ab,cd,ef", 4, u"c", 4, 2},   {u"ab,cd", 3, u"", 1, 0},
      {u"ab,,cd", 4, u"", 1, 0},        {u"", 0, u"", 1, 0},            {u"ab", 9, u"", 1, 0},
  };
  for (const TCase& c : cases) {
    int start = -1, length = -1;
    bool handled = true;
    const String token = fEdit.GetCompletionToken(c.Text, c.Caret, start, length, handled);
    SCOPED_TRACE(Narrow(c.Text) + " @" + std::to_string(c.Caret));
    EXPECT_EQ(token, String(c.Token));
    EXPECT_FALSE(handled);
    if (!token.empty()) {
      EXPECT_EQ(start, c.Start);
      EXPECT_EQ(length, c.Length);
    }
  }
}

TEST_F(ComboEditTest, TypingCompletesTheTokenAndSelectsTheRestButDeletingNever) {
  TypeKeys(u"B");
  EXPECT_EQ(fEdit.Text(), u"Banka");
  EXPECT_EQ(fEdit.SelStart(), 1);
  EXPECT_EQ(fEdit.SelLength(), 4);
  TypeKeys(u"r");  // replaces the proposed rest: the text got shorter, nothing completes
  EXPECT_EQ(fEdit.Text(), u"Br");
  TypeKeys(u"a");  // a longer text completes again
  EXPECT_EQ(fEdit.Text(), u"Bratislava");
  EXPECT_EQ(fEdit.SelText(), u"tislava");
  TUserInput::PressKey(VK_BACK);  // deletes the selection, completes nothing
  EXPECT_EQ(fEdit.Text(), u"Bra");
  TUserInput::PressKey(VK_BACK);
  EXPECT_EQ(fEdit.Text(), u"Br");
  // The second token of a comma list completes on its own.
  TypeKeys(u",P");
  EXPECT_EQ(fEdit.Text(), u"Br,Praha");
  EXPECT_EQ(fEdit.SelText(), u"raha");
}

TEST_F(ComboEditTest, CompletionStaysInsideTheTokenUnderTheCaretAndWaitsForTheMinimumLength) {
  fEdit.SetText(u"x,Q");
  fEdit.SetSel(0, 0);
  TypeKeys(u"B");  // "Bx,Q": the first token completes, ",Q" stays
  EXPECT_EQ(fEdit.Text(), u"Banka,Q");
  EXPECT_EQ(fEdit.SelStart(), 1);
  EXPECT_EQ(fEdit.SelLength(), 4);

  fEdit.SetText(String());
  fEdit.SetMinLengthComplete(2);
  TypeKeys(u"P");
  EXPECT_EQ(fEdit.Text(), u"P");
  TypeKeys(u"r");
  EXPECT_EQ(fEdit.Text(), u"Praha");
  fEdit.SetText(String());
  fEdit.SetComplete(false);
  TypeKeys(u"Pr");
  EXPECT_EQ(fEdit.Text(), u"Pr");
}

TEST_F(ComboEditTest, AKeyThatChangesTheTextMarksTheUsersChangeButNotWithCtrlOrEnter) {
  fEdit.SetComplete(false);
  TUserInput::PressKey(VK_LEFT);  // no change of the text
  EXPECT_FALSE(fEdit.ChangedByUser());
  TypeKeys(u"a");
  EXPECT_TRUE(fEdit.ChangedByUser());

  TWordComboEdit second(nullptr);
  second.SetParent(&fForm);
  second.SetBounds(10, 64, 200, 22);
  second.SetComplete(false);
  second.SetFocus();
  nx_widgets::Clipboard().SetAsText(u"pasted");
  // Ctrl+V: the paste changes the text while Ctrl is held.
  TUserInput::PressKey(u'V', nx_widgets::ssCtrl);
  EXPECT_EQ(second.Text(), u"pasted");
  EXPECT_FALSE(second.ChangedByUser());
}

TEST_F(ComboEditTest, EnterAdmitsUnlessThePopupIsOpen) {
  // Made as a multi-line edit, the combo edit still holds one line: Enter types nothing.
  EXPECT_NE(fEdit.WindowStyle() & nx_widgets::ES_MULTILINE, 0u);
  EXPECT_EQ(fOther.WindowStyle() & nx_widgets::ES_MULTILINE, 0u);
  fEdit.SetText(u"Praha");
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(fEdit.Text(), u"Praha");
  EXPECT_EQ(fEdit.Admitted, 1);
  fEdit.WithPopup = true;
  TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt);  // the button's click key opens it
  ASSERT_TRUE(fEdit.GetPopupVisible());
  TUserInput::PressKey(VK_RETURN);  // the pop-up takes it
  EXPECT_EQ(fEdit.Admitted, 1);
  EXPECT_FALSE(fEdit.GetPopupVisible());
}

TEST_F(ComboEditTest, LeavingAdmitsOnlyAfterAChangeAndClearsTheMark) {
  fOther.SetFocus();
  EXPECT_EQ(fEdit.Admitted, 0);
  fEdit.SetFocus();
  fEdit.SetComplete(false);
  TypeKeys(u"z");
  fOther.SetFocus();
  EXPECT_EQ(fEdit.Admitted, 1);
  EXPECT_FALSE(fEdit.ChangedByUser());
  fEdit.SetFocus();
  fOther.SetFocus();  // nothing changed since it was entered
  EXPECT_EQ(fEdit.Admitted, 1);
}

TEST_F(ComboEditTest, EnteredByTheKeyboardTheTextIsSelectedByAClickNot) {
  fEdit.SetComplete(false);
  fEdit.SetAutoSelect(true);
  fEdit.SetText(u"Praha");
  fOther.SetFocus();
  TUserInput::PressKey(VK_TAB, nx_widgets::ssShift);  // back into the combo edit
  ASSERT_TRUE(fEdit.Focused());
  EXPECT_EQ(fEdit.SelText(), u"Praha");
  fOther.SetFocus();
  TUserInput::Click(fEdit, 20, 10);  // the click places the caret
  ASSERT_TRUE(fEdit.Focused());
  EXPECT_EQ(fEdit.SelLength(), 0);
}

TEST_F(ComboEditTest, TabInsertsNothingAndThePreviousTextComesBackTwice) {
  fEdit.SetComplete(false);
  TypeKeys(u"a");
  TUserInput::PressKey(VK_TAB);  // the key moves the focus on
  EXPECT_EQ(fEdit.Text(), u"a");
  EXPECT_TRUE(fOther.Focused());
  fEdit.SetFocus();
  fEdit.SetSel(1, 1);
  TUserInput::TypeText(u"\t");  // a tab character that comes as text
  TypeKeys(u"b");
  EXPECT_EQ(fEdit.Text(), u"ab");

  fEdit.ChangeEditText(u"first");
  fEdit.ChangeEditText(u"second");
  fEdit.UpdatePreviousText();
  EXPECT_EQ(fEdit.Text(), u"first");
  fEdit.UpdatePreviousText();
  EXPECT_EQ(fEdit.Text(), u"second");
  fEdit.ChangeEditText(u"second");  // the same text changes nothing
  EXPECT_EQ(fEdit.PreviousText(), u"first");
}


TEST_F(ComboEditTest, HostileCaretsAndALongList) {
  const int carets[] = {-1, -1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  for (const char16_t* text : {u"ab,cd", u",,,", u""})
    for (const int caret : carets) {
      int start = 0, length = 0;
      bool handled = true;
      EXPECT_EQ(fEdit.GetCompletionToken(text, caret, start, length, handled), String()) << caret;
      EXPECT_FALSE(handled);
    }
  // A long list: the last token completes and nothing before it moves.
  String list;
  for (int i = 0; i < 2000; ++i) list += u"Banka,";
  fEdit.SetText(list);
  fEdit.SetSel(-1, -1);
  TypeKeys(u"P");
  EXPECT_EQ(fEdit.Text(), list + u"Praha");
  EXPECT_EQ(fEdit.SelText(), u"raha");
}

class TCodeDataSet : public TNxIntfControl<nx_test::TArrayDataSet, INxValidationCharObject> {
 public:
  using TNxIntfControl::TNxIntfControl;
  std::vector<std::pair<String, char16_t>> Asked;
  bool IsValidChar(const String& AFieldName, char16_t AKey) override {
    Asked.emplace_back(AFieldName, AKey);
    return AKey >= u'0' && AKey <= u'9';
  }
};

TEST_F(ComboEditTest, TheBoundDatasetDecidesWhichCharactersGoIn) {
  struct TFree {
    void operator()(TObject* AObject) const { TObject::Free(AObject); }
  };
  std::unique_ptr<TCodeDataSet, TFree> data(NxCreate<TCodeDataSet>(nullptr));
  data->FieldDefs().Add(u"KOD", ftWideString, 10);
  data->Open();
  data->AppendRecord({Variant(String(u"1"))});
  TDataSource source;
  source.SetDataSet(data.get());
  fEdit.SetComplete(false);
  fEdit.SetDataSource(&source);
  fEdit.SetDataField(u"KOD");
  fEdit.SetFocus();
  fEdit.SetSel(-1, -1);
  TUserInput::TypeText(u"2a3");
  EXPECT_EQ(fEdit.Text(), u"123");
  ASSERT_FALSE(data->Asked.empty());
  EXPECT_EQ(data->Asked.front(), (std::pair<String, char16_t>{u"KOD", u'2'}));
  // Unbound, the dataset is not asked.
  fEdit.SetDataSource(nullptr);
  data->Asked.clear();
  TUserInput::TypeText(u"b");
  EXPECT_EQ(fEdit.Text(), u"123b");
  EXPECT_TRUE(data->Asked.empty());
}


// Completes through the whisperer and looks the completed value up.
class TWhisperingComboEdit : public TWordComboEdit {
 public:
  using TWordComboEdit::TWordComboEdit;
  bool Whisper = false;
  int Whispered = 0;
  std::vector<std::pair<String, bool>> LookedUp;
  bool UseWhisperer() override { return Whisper; }
  void ShowWhisperer() override { ++Whispered; }
  bool LookUpByID(const String& AID, bool AForce) override {
    LookedUp.emplace_back(AID, AForce);
    return true;
  }
};

TEST_F(ComboEditTest, TheWhispererAndTheLookUpAfterACompletion) {
  TWhisperingComboEdit edit(nullptr);
  edit.SetParent(&fForm);
  edit.SetBounds(10, 64, 200, 22);
  edit.SetFocus();
  // The completed value is looked up by its identifier, not forced.
  edit.SetAutoLookUp(true);
  TypeKeys(u"P");
  EXPECT_EQ(edit.Text(), u"Praha");
  EXPECT_EQ(edit.LookedUp, (std::vector<std::pair<String, bool>>{{u"ID:Praha", false}}));
  // No value found: nothing is looked up.
  edit.SetText(String());
  edit.LookedUp.clear();
  TypeKeys(u"Z");
  EXPECT_TRUE(edit.LookedUp.empty());
  // With the whisperer the whisperer shows instead of a completion, also while deleting,
  // but not below the minimum length.
  edit.Whisper = true;
  edit.SetText(String());
  edit.SetMinLengthComplete(2);
  const int shown = edit.Whispered;
  TypeKeys(u"Ba");
  EXPECT_EQ(edit.Text(), u"Ba");
  EXPECT_EQ(edit.Whispered, shown + 1);
  TypeKeys(u"n");
  EXPECT_EQ(edit.Whispered, shown + 2);
  TUserInput::PressKey(VK_BACK);
  EXPECT_EQ(edit.Text(), u"Ba");
  EXPECT_EQ(edit.Whispered, shown + 3);
  TUserInput::PressKey(VK_BACK);
  EXPECT_EQ(edit.Whispered, shown + 3);
  EXPECT_TRUE(edit.LookedUp.empty());
}

TEST_F(ComboEditTest, LeavingWhileAKeyIsStillDownAdmitsTheChange) {
  fEdit.SetComplete(false);
  TUserInput::KeyDown(u'Q');
  TUserInput::TypeText(u"q");
  EXPECT_FALSE(fEdit.ChangedByUser());
  TUserInput::Click(fOther, 5, 5);
  ASSERT_TRUE(fOther.Focused());
  EXPECT_EQ(fEdit.Admitted, 1);
  TUserInput::KeyUp(u'Q');
  EXPECT_FALSE(fEdit.ChangedByUser());
}


TEST_F(ComboEditTest, TheButtonShowsFromTheStartAndAClickReachesIt) {
  TWordComboEdit edit(nullptr);
  ASSERT_NE(edit.Button(), nullptr);
  EXPECT_TRUE(edit.Button()->Visible());
  EXPECT_TRUE(edit.Button()->Enabled());
  int clicks = 0;
  edit.OnButtonClick = [&](TObject*) { ++clicks; };
  edit.SetParent(&fForm);
  edit.SetBounds(10, 64, 200, 22);
  TUserInput::Click(edit, edit.ClientWidth() - 4, edit.ClientHeight() / 2);
  EXPECT_EQ(clicks, 1);
  TUserInput::Click(edit, 10, edit.ClientHeight() / 2);
  EXPECT_EQ(clicks, 1);
}

// Case-insensitive comparison of a value's start, letters outside ASCII included.
bool StartsWithIgnoringCase(const String& AValue, const String& APrefix) {
  if (APrefix.size() > AValue.size()) return false;
  for (size_t i = 0; i < APrefix.size(); ++i)
    if (u_foldCase(AValue[i], U_FOLD_CASE_DEFAULT) != u_foldCase(APrefix[i], U_FOLD_CASE_DEFAULT)) return false;
  return true;
}

// Completes from a list of values (the first that begins with the token, in any case),
// opens a small pop-up, and records the admissions and look-ups.
class TListComboEdit : public TNxCustComboEdit {
 public:
  using TNxCustComboEdit::TNxCustComboEdit;
  std::vector<String> Values;
  int Admitted = 0;
  std::vector<String> LookedUp;
  bool FindFirstValid(const String& AText) override {
    for (size_t i = 0; i < Values.size(); ++i)
      if (StartsWithIgnoringCase(Values[i], AText)) {
        fTextFirst = Values[i];
        fIDFirst = u"#" + String(1, static_cast<char16_t>(u'0' + i));
        return true;
      }
    fTextFirst.clear();
    return false;
  }
  void AdmitChange() override { ++Admitted; }
  bool LookUpByID(const String& AID, bool) override {
    LookedUp.push_back(AID);
    return true;
  }
  nx_nvcl::TNCLPopupWindow* CreatePopupWindow() override { return new TComboEditPopup(this); }
};

class ComboEditUserTest : public TComboEditForm<TListComboEdit> {
 protected:
  // A click on the button a moment after the last one (not the second half of a double-click).
  void ClickButton() {
    fApp.AdvanceClock(1000);
    TNCLEditButton::TGlyph* glyph = fEdit.Button()->Glyph();
    TUserInput::Click(*glyph, glyph->Width() / 2, glyph->Height() / 2);
    fApp.ProcessMessages();
  }
};

// The button and Alt+Down open the drop-down; Alt+Down, Esc, Enter and a click beside the
// edit close it. While it is open the edit takes no typing, its button is off, and Enter
// belongs to the pop-up, not to the admission.
TEST_F(ComboEditUserTest, TheDropDownByTheButtonAndByAltDown) {
  struct TCase {
    const char* What;
    std::function<void()> Open;
    std::function<void()> Close;
  } cases[] = {
      {"button, then Esc", [&] { ClickButton(); }, [] { TUserInput::PressKey(VK_ESCAPE); }},
      {"Alt+Down twice", [] { TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt); },
       [] { TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt); }},
      {"button, then Enter", [&] { ClickButton(); }, [] { TUserInput::PressKey(VK_RETURN); }},
      {"Alt+Down, then a click beside the edit", [] { TUserInput::PressKey(VK_DOWN, nx_widgets::ssAlt); },
       [&] { TUserInput::Click(fForm, 225, 80); }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    fEdit.SetText(u"P");
    fEdit.Admitted = 0;
    c.Open();
    ASSERT_TRUE(fEdit.GetPopupVisible());
    EXPECT_TRUE(fEdit.Focused()) << "the button click focuses the edit";
    EXPECT_FALSE(fEdit.Button()->Enabled()) << "editing and the button are off while open";
    TypeKeys(u"x");
    EXPECT_EQ(fEdit.Text(), u"P");
    c.Close();
    EXPECT_FALSE(fEdit.GetPopupVisible());
    EXPECT_TRUE(fEdit.Button()->Enabled());
    EXPECT_EQ(fEdit.Admitted, 0) << "Enter with the pop-up open is the pop-up's";
    TUserInput::PressKey(VK_RETURN);  // closed: Enter admits
    EXPECT_EQ(fEdit.Admitted, 1);
  }
}

// Typing marks the change as the user's: Enter admits it, and leaving admits it again (Enter
// does not clear the mark; leaving does).
TEST_F(ComboEditUserTest, EnterAndThenLeavingEachAdmitTheTypedChange) {
  fEdit.SetComplete(false);
  TypeKeys(u"ab");
  ASSERT_TRUE(fEdit.ChangedByUser());
  TUserInput::PressKey(VK_RETURN);
  EXPECT_EQ(fEdit.Admitted, 1);
  EXPECT_TRUE(fEdit.ChangedByUser());
  TUserInput::PressKey(VK_TAB);
  ASSERT_TRUE(fOther.Focused());
  EXPECT_EQ(fEdit.Admitted, 2);
  EXPECT_FALSE(fEdit.ChangedByUser());
  // Back and out again without a key: nothing to admit.
  fEdit.SetFocus();
  fOther.SetFocus();
  EXPECT_EQ(fEdit.Admitted, 2);
  EXPECT_EQ(fEdit.Text(), u"ab");
}

// Completion over awkward lists, each typed into an empty edit: the text shown, the part
// selected for the next key to replace, and the identifier looked up.
TEST_F(ComboEditUserTest, CompletionFromAwkwardLists) {
  const String longValue = u"Z" + String(70000, u'a');
  struct TCase {
    const char* What;
    std::vector<String> Values;
    Word MinLength;
    String Typed;
    String Text;
    int SelStart;
    int SelLength;
    String Id;
  } cases[] = {
      {"duplicates: the first", {u"Banka", u"Banka", u"Bankomat"}, 0, u"B", u"Banka", 1, 4, u"#0"},
      {"an empty value is passed over", {u"", u"Praha"}, 0, u"p", u"Praha", 1, 4, u"#1"},
      {"lower-case typing, upper-case value", {u"Žilina"}, 2, u"ži", u"Žilina", 2, 4, u"#0"},
      {"upper-case typing, lower-case value", {u"ťahanovce"}, 2, u"ŤA", u"ťahanovce", 2, 7, u"#0"},
      {"below the minimum length", {u"Žilina"}, 2, u"Ž", u"Ž", 1, 0, String()},
      {"no value fits", {u"Praha"}, 0, u"Q", u"Q", 1, 0, String()},
      {"a value longer than 65,535 characters", {longValue}, 0, u"Z", longValue, 1, 70000, u"#0"},
  };
  fEdit.SetAutoLookUp(true);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    fEdit.SetText(String());
    fEdit.LookedUp.clear();
    fEdit.Values = c.Values;
    fEdit.SetMinLengthComplete(c.MinLength);
    for (char16_t ch : c.Typed) {
      TUserInput::KeyDown(0x41);
      TUserInput::TypeText(String(1, ch));
      TUserInput::KeyUp(0x41);
    }
    EXPECT_EQ(fEdit.Text() == c.Text, true) << Narrow(fEdit.Text().substr(0, 40));
    EXPECT_EQ(fEdit.SelStart(), c.SelStart);
    EXPECT_EQ(fEdit.SelLength(), c.SelLength);
    if (c.Id.empty()) {
      EXPECT_TRUE(fEdit.LookedUp.empty());
    } else {
      ASSERT_FALSE(fEdit.LookedUp.empty());
      EXPECT_EQ(fEdit.LookedUp.back(), c.Id);
    }
  }
}

// A comma typed at the end ends the token: nothing completes until the next letter, which
// completes the new token only.
TEST_F(ComboEditUserTest, ACommaStartsANewTokenThatCompletesOnItsOwn) {
  fEdit.Values = {u"Banka", u"Praha"};
  TypeKeys(u"P");
  TUserInput::PressKey(VK_END);
  TypeKeys(u",");
  EXPECT_EQ(fEdit.Text(), u"Praha,");
  EXPECT_EQ(fEdit.SelLength(), 0);
  TypeKeys(u"b");
  EXPECT_EQ(fEdit.Text(), u"Praha,Banka");
  EXPECT_EQ(fEdit.SelStart(), 7);
  EXPECT_EQ(fEdit.SelLength(), 4);
  TUserInput::PressKey(VK_DELETE);  // deletes the proposal, completes nothing
  EXPECT_EQ(fEdit.Text(), u"Praha,B");
}

class ComboEditImagesTest : public NvclTest {};

// Under the program's own look the combo edit's button takes the shared component images: 2
// (shown as 3 when enabled), hot and pressed 4 (shown as 5), disabled 0.
TEST_F(ComboEditImagesTest, TheButtonShowsTheSharedImagesForEachState) {
  TModuleOwnLook look;
  TForm form(nullptr);
  form.SetBounds(0, 0, 260, 100);
  auto* edit = new TListComboEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(10, 10, 200, 22);
  form.Show();
  RenderToSurface(form);
  ASSERT_NE(edit->GetImages(), nullptr);
  TNCLEditButton::TGlyph* glyph = edit->Button()->Glyph();
  TUserInput::MouseMove(form, 5, 80);
  EXPECT_EQ(glyph->GetStateImageIndex(), 3);
  TUserInput::MouseMove(*glyph, 3, 3);
  EXPECT_EQ(glyph->GetStateImageIndex(), 5);
  edit->SetReadOnly(true);
  EXPECT_EQ(glyph->GetStateImageIndex(), 0);
}

}  // namespace combo_edit_test

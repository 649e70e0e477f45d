// The combo edit as a user drives it: the drop-down opened and closed with the button and
// with Alt+Down, what Enter and leaving admit, completion from lists with awkward values
// (duplicates, non-ASCII letters in either case, a value longer than the 16 bits of a
// position word), and the button's pictures from the shared component image list.
#include "nx/nvcl/edits/uNxCustComboEdit.h"
#include "nx/nvcl/edits/uNCLPopupWindow.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/nx/nvcl/OwnStyleScope.h"
#include "tests/nx/nvcl/TypingTestSupport.h"

#include <unicode/uchar.h>

#include <vector>

namespace combo_edit_user_test {

using namespace nvcl_test;
using nx_nvcl::TNCLEditButton;
using nx_nvcl::TNxCustComboEdit;

class TUserComboPopup : public nx_nvcl::TNCLPopupWindow {
 public:
  explicit TUserComboPopup(TComponent* AOwner) : TNCLPopupWindow(AOwner) { SetBounds(0, 0, 80, 40); }
  TIntfPtr<IInterface> GetValue() override { return nullptr; }
  void SetValue(const TIntfPtr<IInterface>&) override {}
};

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
  nx_nvcl::TNCLPopupWindow* CreatePopupWindow() override { return new TUserComboPopup(this); }
};

class ComboEditUserTest : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 260, 120);
    fEdit.SetParent(&fForm);
    fEdit.SetBounds(10, 10, 200, 22);
    fOther.SetParent(&fForm);
    fOther.SetBounds(10, 60, 200, 22);
    fForm.Show();
    fEdit.SetFocus();
  }
  // A click on the button a moment after the last one (not the second half of a double-click).
  void ClickButton() {
    fApp.AdvanceClock(1000);
    TNCLEditButton::TGlyph* glyph = fEdit.Button()->Glyph();
    TUserInput::Click(*glyph, glyph->Width() / 2, glyph->Height() / 2);
    fApp.ProcessMessages();
  }
  TForm fForm{nullptr};
  TListComboEdit fEdit{nullptr};
  nx_nvcl::TNxEdit fOther{nullptr};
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
       [&] { TUserInput::Click(fForm, 230, 100); }},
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
  struct TCase {
    const char* What;
    std::function<void()> Do;
    int Index;
  } cases[] = {
      {"normal", [&] { TUserInput::MouseMove(form, 5, 80); }, 3},
      {"hot", [&] { TUserInput::MouseMove(*glyph, 3, 3); }, 5},
      {"pressed", [&] { TUserInput::MouseDown(*glyph, 3, 3); }, 5},
      {"left", [&] { TUserInput::MouseMove(form, 5, 80); }, 3},
      {"released outside", [&] { TUserInput::MouseUp(form, 5, 80); }, 3},
      {"read-only", [&] { edit->SetReadOnly(true); }, 0},
  };
  for (const TCase& c : cases) {
    c.Do();
    EXPECT_EQ(glyph->GetStateImageIndex(), c.Index) << c.What;
  }
}

}  // namespace combo_edit_user_test

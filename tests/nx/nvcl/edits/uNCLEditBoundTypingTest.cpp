// A bound edit under the user's hands: a source that cannot edit takes no keys, a field
// refuses the characters its kind does not take, an empty dataset gets its first record
// and a paste keeps to the field's size.
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "platform/widgets/kernel/Beep.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/runtime/OwnedPtr.h"

#include "tests/nx/nvcl/NvclTestSupport.h"
#include "tests/nx/nvcl/ProtectedDataSet.h"
#include "tests/nx/nvcl/TypingTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace nvcl_test;
using namespace nx_nvcl;

// Two rows (NAME "Ján", "Eva"; COUNT 7, 8; NOTE hidden by the data protection; AMOUNT 1),
// an edit bound to a field and a second, unbound edit to leave to.
struct TBoundForm {
  TNCLForm Form{nullptr};
  TOwnedPtr<TProtectedDataSet> Data{NxCreate<TProtectedDataSet>(nullptr)};
  TOwnedPtr<TDataSource> Source{NxCreate<TDataSource>(nullptr)};
  TNCLEdit* Edit;
  TNCLEdit* Next;
  std::vector<std::string> Log;

  explicit TBoundForm(const String& AField = u"NAME", int ARows = 2) {
    TFieldDefs& defs = Data->FieldDefs();
    defs.Add(u"NAME", ftWideString, 10);
    defs.Add(u"COUNT", ftInteger);
    defs.Add(u"NOTE", ftWideString, 20);
    defs.Add(u"AMOUNT", ftFloat);
    Data->Open();
    const char16_t* names[] = {u"Ján", u"Eva"};
    for (int i = 0; i < ARows; ++i) {
      Data->Append();
      Data->FieldByName(u"NAME")->SetAsString(names[i]);
      Data->FieldByName(u"COUNT")->SetAsInteger(7 + i);
      Data->FieldByName(u"NOTE")->SetAsString(u"tajné");
      Data->FieldByName(u"AMOUNT")->SetAsFloat(1);
      Data->Post();
    }
    Data->First();
    Source->SetDataSet(Data.get());
    Form.SetBounds(0, 0, 300, 200);
    Edit = new TNCLEdit(&Form);
    Edit->SetParent(&Form);
    Edit->SetBounds(10, 10, 150, 21);
    Edit->SetDataSource(Source.get());
    Edit->SetDataField(AField);
    Edit->OnExit = [this](TObject*) { Log.push_back("exit"); };
    Next = new TNCLEdit(&Form);
    Next->SetParent(&Form);
    Next->SetBounds(10, 50, 150, 21);
    Form.ShowForm();
  }
  ~TBoundForm() { Source->SetDataSet(nullptr); }
  void ClickEdit() { ClickMiddle(*Edit); }
  String Value(const char16_t* AField = u"NAME") { return Data->FieldByName(AField)->AsString(); }
};

class BoundEditTyping : public NvclTest {};

TEST_F(BoundEditTyping, AReadOnlySourceTakesNoKeys) {
  struct Case {
    const char* Name;
    std::function<void(TBoundForm&)> Lock;
  };
  for (const Case& c : {Case{"no auto edit", [](TBoundForm& f) { f.Source->SetAutoEdit(false); }},
                        Case{"read-only field", [](TBoundForm& f) { f.Data->FieldByName(u"NAME")->SetReadOnly(true); }}}) {
    SCOPED_TRACE(c.Name);
    TBoundForm f;
    c.Lock(f);
    f.ClickEdit();
    TUserInput::PressKey(VK_END);
    TypeKeys(u"xy");
    TUserInput::PressKey(VK_BACK);
    TUserInput::PressKey(VK_DELETE);
    EXPECT_EQ(u"Ján", f.Edit->Text());
    EXPECT_EQ(dsBrowse, f.Data->State());
    TUserInput::PressKey(VK_TAB);
    EXPECT_EQ(u"Ján", f.Value());
    EXPECT_EQ(dsBrowse, f.Data->State());
    EXPECT_EQ((std::vector<std::string>{"exit"}), f.Log);
  }
}

// A number field takes digits and signs, a fraction also the decimal separator and the
// exponent; any other character beeps, is not inserted and does not start editing.
TEST_F(BoundEditTyping, ACharacterTheFieldRefusesBeepsAndIsNotInserted) {
  struct Case {
    const char16_t* Field;
    const char16_t* Typed;
    int Beeps;
    const char16_t* Text;
    const char16_t* Stored;
  };
  for (const Case& c : {Case{u"COUNT", u"x", 1, u"7", u"7"}, Case{u"COUNT", u"5a", 1, u"75", u"75"},
                        Case{u"COUNT", u",e", 2, u"7", u"7"}, Case{u"COUNT", u"-", 0, u"7-", nullptr},
                        Case{u"AMOUNT", u",5x", 1, u"1,5", u"1,5"}, Case{u"AMOUNT", u"e2", 0, u"1e2", u"100"},
                        Case{u"NAME", u"x,5", 0, u"Jánx,5", u"Jánx,5"}}) {
    SCOPED_TRACE(Narrow(String(c.Field) + u" " + c.Typed));
    TBoundForm f(c.Field);
    f.ClickEdit();
    TUserInput::PressKey(VK_END);
    const int beeps = nx_widgets::BeepCount();
    TypeKeys(c.Typed);
    EXPECT_EQ(beeps + c.Beeps, nx_widgets::BeepCount());
    EXPECT_EQ(String(c.Text), f.Edit->Text());
    EXPECT_EQ(c.Beeps == static_cast<int>(String(c.Typed).size()) ? dsBrowse : dsEdit, f.Data->State());
    if (!c.Stored) continue;
    TUserInput::PressKey(VK_TAB);
    EXPECT_EQ(String(c.Stored), f.Value(c.Field));
  }
}

// Typing into an empty dataset makes its first record; a pasted text keeps to the field's
// size.
TEST_F(BoundEditTyping, AnEmptyDataSetTakesTheFirstRecordAndAPasteKeepsToTheFieldsSize) {
  {
    TBoundForm f(u"NAME", 0);
    EXPECT_EQ(u"", f.Edit->Text());
    f.ClickEdit();
    TypeKeys(u"nov");
    EXPECT_EQ(u"nov", f.Edit->Text());
    TUserInput::PressKey(VK_TAB);
    EXPECT_EQ(u"nov", f.Value());
    f.Data->Post();
    EXPECT_EQ(1, f.Data->RecordCount());
  }
  {
    TBoundForm f;
    f.ClickEdit();
    f.Edit->SelectAll();
    nx_widgets::Clipboard().SetAsText(u"abcdefghijklmnopqrstuvwxyz");
    TUserInput::PressKey('V', nx_widgets::ssCtrl);
    EXPECT_EQ(u"abcdefghij", f.Edit->Text());
    TUserInput::PressKey(VK_TAB);
    EXPECT_EQ(u"abcdefghij", f.Value());
  }
}

// With AutoSelectOnEnter a click into the edit selects the whole text once the focus has
// moved; a read-only edit and an edit without it keep the caret where the click put it.
TEST_F(BoundEditTyping, AutoSelectOnEnterSelectsAllAfterTheClick) {
  struct Case {
    bool AutoSelect;
    bool ReadOnly;
    int Length;
  };
  for (const Case& c : {Case{true, false, 3}, Case{true, true, 0}, Case{false, false, 0}}) {
    SCOPED_TRACE(std::to_string(c.AutoSelect) + " " + std::to_string(c.ReadOnly));
    TBoundForm f;
    f.Edit->SetAutoSelectOnEnter(c.AutoSelect);
    f.Edit->SetReadOnly(c.ReadOnly);
    f.Next->SetFocus();
    TUserInput::Click(*f.Edit, f.Edit->Width() / 2, 5);
    fApp.ProcessMessages();
    ASSERT_TRUE(f.Edit->Focused());
    EXPECT_EQ(c.Length, f.Edit->SelLength());
    if (c.Length) EXPECT_EQ(0, f.Edit->SelStart());
  }
}

}  // namespace

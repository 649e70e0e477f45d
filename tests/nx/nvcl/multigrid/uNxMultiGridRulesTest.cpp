// The multi-line grid's editor as the user drives it: leaving the grid from its editor (the
// new record cancelled with goCancelOnExit, the typed text written without it), completion of
// letters outside ASCII, integer texts that do not fit the field.
#include "nx/nvcl/dialogs/uNCLMessageBox.h"
#include "platform/widgets/controls/ExtControls.h"
#include "tests/nx/nvcl/MultiGridTestSupport.h"

namespace multigrid_test {
namespace rules_test {

using nx_widgets::ssCtrl;
using nx_widgets::ssShift;
using nx_widgets::TUserInput;

class MultiGridRulesTest : public MultiGridTest {
 protected:
  void TearDown() override {
    fApp.SetModalHook(nullptr);
    MultiGridTest::TearDown();
  }
  // ID and NAME on line 0 over ARows rows; shown and focused.
  void OpenFocused(int ARows) {
    fId = AddColumn(u"ID", 0, 0, 0, 60);
    fName = AddColumn(u"NAME", 0, 0, 1, 120);
    Open(ARows);
    Place(380, 200);
    fGrid.SetFocus();
    fApp.ProcessMessages();
  }
  // Message boxes are noted (text and copy text) and closed with OK.
  void RecordBoxes() {
    fApp.SetModalHook([this](nx_widgets::TCustomForm& AForm) {
      auto* box = dynamic_cast<TNCLMessageBoxForm*>(&AForm);
      if (!box || box->ModalResult() != nx_widgets::mrNone) return;
      fBoxes.push_back(Narrow(box->Text()) + "|" + Narrow(box->GetCopyText()));
      box->SetModalResult(nx_widgets::mrOk);
    });
  }
  // The editor on AColumn of the current record, its whole text selected by the keys.
  void EditorOn(TNxMultiGridColumn* AColumn) {
    fGrid.SetFocus();
    fGrid.SetEditMode(false);
    fGrid.SetEditMode(true);
    fGrid.SetSelectedColumn(AColumn);
    fApp.ProcessMessages();
    ASSERT_NE(fGrid.InplaceEdit(), nullptr);
    ASSERT_TRUE(fGrid.InplaceEdit()->Focused());
    TUserInput::PressKey(VK_HOME);
    TUserInput::PressKey(VK_END, ssShift);
  }
  TNxMultiGridColumn* fId = nullptr;
  TNxMultiGridColumn* fName = nullptr;
  std::vector<std::string> fBoxes;
};

TEST_F(MultiGridRulesTest, LeavingTheGridFromItsEditorCancelsOrKeepsTheNewRecord) {
  nx_widgets::TCustomEdit next(nullptr);
  next.SetParent(&fForm);
  next.SetBounds(0, 250, 100, 24);
  OpenFocused(3);
  for (const bool cancelOnExit : {false, true}) {
    SCOPED_TRACE(cancelOnExit);
    if (cancelOnExit) fGrid.SetOptions(fGrid.Options() | GridOption(TNxMultiGridOption::goCancelOnExit));
    fGrid.SetFocus();
    fGrid.SetEditMode(true);
    fApp.ProcessMessages();
    TUserInput::PressKey(VK_END, ssCtrl);
    TUserInput::PressKey(VK_DOWN);
    ASSERT_EQ(fTable->State(), dsInsert);
    TUserInput::Click(next, 5, 5);
    fApp.ProcessMessages();
    ASSERT_TRUE(next.Focused());
    EXPECT_EQ(fTable->State(), cancelOnExit ? dsBrowse : dsInsert);
    if (fTable->State() != dsBrowse) fTable->Cancel();
  }
  // Text typed in the editor reaches the field when the grid is left.
  fGrid.SetFocus();
  fGrid.SetEditMode(true);
  fGrid.SetSelectedColumn(fName);
  fApp.ProcessMessages();
  ASSERT_TRUE(fGrid.InplaceEdit()->Focused());
  TUserInput::TypeText(u"Nový");
  TUserInput::Click(next, 5, 5);
  fApp.ProcessMessages();
  EXPECT_EQ(fTable->FieldByName(u"NAME")->AsString(), u"Nový");
  if (fTable->State() != dsBrowse) fTable->Cancel();
  // Back in the grid the suspended edit mode brings the editor back.
  TUserInput::Click(fGrid, fGrid.RowRect(fGrid.ScreenRow(0)).Left + 40, fGrid.RowRect(fGrid.ScreenRow(0)).Top + 5);
  fApp.ProcessMessages();
  EXPECT_TRUE(fGrid.EditMode());
  EXPECT_TRUE(fGrid.InplaceEdit()->EditorVisible());
}

// A lookup column completes what the user types from its pick list, ignoring the case of
// letters outside ASCII as well.
TEST_F(MultiGridRulesTest, TypingCompletesFromThePickListIgnoringCaseOutsideAscii) {
  OpenFocused(2);
  fName->SetKind(TNxGridColumtKind::ckLookup);
  fName->PickList()->Add(u"Červená");
  fName->PickList()->Add(u"Čierna");
  EditorOn(fName);
  TUserInput::TypeText(u"či");
  fApp.ProcessMessages();
  EXPECT_EQ(fGrid.InplaceEdit()->Text(), u"Čierna");
  EXPECT_EQ(fGrid.InplaceEdit()->SelStart(), 2);
}

// An integer text the field cannot hold is refused like any text that is no number: the box
// names the text and the field keeps its value (the text reached the field, whose own range
// error escaped the user's key instead).
TEST_F(MultiGridRulesTest, AnIntegerTextPastTheFieldsWidthIsRefused) {
  OpenFocused(2);
  RecordBoxes();
  struct TCase {
    const char16_t* Typed;
    bool Refused;
    int Stored;
  } cases[] = {
      {u"99999999999", true, 1},   {u"2147483648", true, 1},          {u"-2147483649", true, 1},
      {u"2147483647", false, INT32_MAX}, {u"-2147483648", false, INT32_MIN},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.Typed));
    fBoxes.clear();
    EditorOn(fId);
    TUserInput::TypeText(c.Typed);
    // The refusal ends in the silent abort, which the application's loop swallows.
    if (c.Refused)
      EXPECT_THROW(TUserInput::PressKey(VK_RETURN), EAbort);
    else
      EXPECT_NO_THROW(TUserInput::PressKey(VK_RETURN));
    fApp.ProcessMessages();
    EXPECT_EQ(fId->Field()->AsInteger(), c.Stored);
    ASSERT_EQ(fBoxes.size(), c.Refused ? 1u : 0u);
    if (c.Refused) {
      EXPECT_NE(fBoxes[0].find(": " + Narrow(c.Typed)), std::string::npos) << fBoxes[0];
    }
    TUserInput::PressKey(VK_ESCAPE);
    fApp.ProcessMessages();
    if (fTable->State() != dsBrowse) fTable->Cancel();
    fTable->First();
  }
}

}  // namespace rules_test
}  // namespace multigrid_test

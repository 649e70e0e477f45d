// The multi-line grid's editor as the user drives it: completion of letters outside ASCII.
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

}  // namespace rules_test
}  // namespace multigrid_test

// The buttoned edit's button through its interfaces: the edit answers with its button, whose
// width is the glyph's while it shows and 0 while hidden; neither interface counts
// references, so letting them go frees nothing; an edit without a button has no such
// interface.
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>

namespace nvcl_test {
namespace uNCLEditButtonIntfTest {

// The painted controls, not the headless ones of nx/ncl.
using nx_nvcl::TNxEdit;

class EditButtonIntf : public NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 220, 60);
    fForm.SetColor(nx_graphics::clWhite);
  }
  TForm fForm{nullptr};
};

TEST_F(EditButtonIntf, TheEditAnswersWithItsButton) {
  auto* edit = new TNxEdit(&fForm);
  edit->SetParent(&fForm);
  edit->SetBounds(10, 10, 150, 22);
  const auto inEdit = SupportsObject<INCLButtonInCustomEdit>(edit);
  ASSERT_TRUE(inEdit);
  const TIntfPtr<INCLEditButton> button = inEdit->GetButtonIntf();
  ASSERT_TRUE(button);
  EXPECT_EQ(button.get(), static_cast<INCLEditButton*>(edit->Button()));
  EXPECT_EQ(SupportsObject<INCLEditButton>(edit->Button()).get(), button.get());
  // Hidden, the button takes no width; shown, the glyph's.
  EXPECT_EQ(button->Width(), 0);
  edit->Button()->SetVisible(true);
  EXPECT_GT(button->Width(), 0);
  EXPECT_EQ(button->Width(), edit->Button()->Glyph()->Width());
  // The edit's other interfaces are still answered beside the new one.
  EXPECT_TRUE(SupportsObject<INxDataLinkControl>(edit));
  // No counting: the references go, the button and the edit stay.
  EXPECT_EQ(button->_AddRef(), -1);
  EXPECT_EQ(button->_Release(), -1);
  nx_test::TTempFolder folder("edit_button_intf");
  RenderToPng(fForm, folder.PathOf("edit_button_intf.png"));
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(fForm, Utf8ToString(std::string(keep) + "/edit_button_intf.png"));
}

TEST_F(EditButtonIntf, AnEditWithoutAButtonHasNone) {
  auto* memo = new TNxMemo(&fForm);
  memo->SetParent(&fForm);
  EXPECT_FALSE(SupportsObject<INCLButtonInCustomEdit>(memo));
  EXPECT_TRUE(SupportsObject<INxDataLinkControl>(memo));
}

}  // namespace uNCLEditButtonIntfTest
}  // namespace nvcl_test

// The data navigator and the grid information panel in the program's own look (the style
// and colour lists the build makes), as golden pictures.
#include "nx/nvcl/services/uImageListACe.h"
#include "nx/nvcl/dbgrid/uNxDBNavigator.h"
#include "nx/nvcl/dbgrid/uNxInfoGridPanel.h"
#include "nx/nvcl/style/uWexoStyleManagerACe.h"
#include "base/lib/Core/module/uGUIProject.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

namespace navigator_own_style_test {

using namespace nx_nvcl;

// Draws a navigator bar and a grid information panel on one form under the program's own style and
// compares the rendering with a stored golden picture. The fixture registers an image list service
// and a style manager in the root context, switches the style on, and makes that context the
// global one. The controls are created only after this, and TearDown undoes the steps in reverse
// order.
class TNavOwnStyleManager : public TNxWexoStyleManagerACe {
 public:
  String GetStylesFolder() override { return Utf8ToString(NX_OWN_STYLES_DIR) + u"/"; }
};

class NavigatorOwnStyle : public nvcl_test::NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->RegisterExtension(INxImageListACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxImageListACe*>(NxCreate<TNxImageListACe>())));
    internals->RegisterExtension(
        INxWexoStyleManagerACe::IID,
        TIntfPtr<IInterface>(static_cast<INxWexoStyleManagerACe*>(NxCreate<TNavOwnStyleManager>())));
    // Goes through the registered interface, so it must follow the registration above.
    GetExtension<INxWexoStyleManagerACe>(RootAppContext())->SetWexoStyle();
    // The named image lists are looked up in the global context.
    fBefore = GlobalAppContext();
    SetGlobalAppContext(RootAppContext());
  }
  void TearDown() override {
    // Without this, the root context of this test would stay global after it ends.
    SetGlobalAppContext(fBefore);
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->UnregisterExtension(INxWexoStyleManagerACe::IID, true);
    internals->UnregisterExtension(INxImageListACe::IID, true);
    NvclTest::TearDown();
  }
  TIntfPtr<INxApplicationContext> fBefore;
};

TEST_F(NavigatorOwnStyle, NavigatorAndInformationPanel) {
  nx_widgets::TForm form(nullptr);
  form.SetBounds(0, 0, 420, 80);
  auto* nav = new TNxDBNavigator(&form);
  nav->SetParent(&form);
  nav->SetBounds(4, 4, 410, 25);
  auto* info = new TNxInfoGridPanel(&form);
  info->SetParent(&form);
  info->SetLeft(4);
  // The bar ends at 4 + 25 = 29, so the panel at 40 does not overlap it.
  info->SetTop(40);
  form.ShowForm();
  // No dataset is connected; the panel gets its numbers by hand.
  info->SetAllCount(120);
  info->SetActual(5);
  info->SetMultiSelect(true);
  info->SetSelectedCount(3);
  EXPECT_TRUE(nvcl_test::MatchesGolden(nx_widgets::RenderToSurface(form), "nx_db_navigator_own_style"));
}

}  // namespace navigator_own_style_test

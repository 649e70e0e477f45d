// The multi-menu control's own forwards to the control helper: whether its owner is being
// read, and Enabled taken over from an action (always, or only while the control is
// enabled); anything but an action leaves the control as it is; its colour and the helper's
// interface queries, which answer False for nil.
#include "nx/nvcl/menus/uNCLMultiAction.h"
#include "nx/nvcl/controls/uNCLPanel.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/classes/TypInfo.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <mutex>

namespace nvcl_test {
namespace uNCLMultiMenuControlHelpersTest {

using TMultiMenuControl = nx_nvcl::TNCLCustMultiAction::TNCLMultiMenuControl;
using nx_nvcl::INCLCustPanelBackgroundColor;

// A form whose published Probe notes, as it is read, whether its menu control's owner loads.
class TMenuProbeForm : public TForm {
 public:
  using TForm::TForm;
  TMultiMenuControl* Control = new TMultiMenuControl(this);
  bool Saw = false;
};

class MultiMenuControlHelpers : public NvclTest {};

TEST_F(MultiMenuControlHelpers, TheOwnerLoadsOnlyWhileItIsRead) {
  static std::once_flag once;
  std::call_once(once, [] {
    NxPublishClass<TMenuProbeForm>(u"TMenuProbeForm")
        .Bool(
            u"Probe", [](TMenuProbeForm& f) { return f.Saw; },
            [](TMenuProbeForm& f, bool) { f.Saw = f.Control->InProcessLoading(); });
  });
  TMenuProbeForm form(nullptr);
  EXPECT_FALSE(form.Control->InProcessLoading());
  TMemoryStream binary;
  ObjectTextToBinary(u"object Probe: TMenuProbeForm\r\n  Probe = True\r\nend\r\n", binary);
  binary.SetPosition(0);
  TComponentReader(binary).ReadRootComponent(form);
  EXPECT_TRUE(form.Saw);
  EXPECT_FALSE(form.Control->InProcessLoading());
  // The usual owner, a menu item, is no control: never loading.
  TMenuItem item(nullptr);
  TMultiMenuControl onItem(&item);
  EXPECT_FALSE(onItem.InProcessLoading());
}

TEST_F(MultiMenuControlHelpers, EnabledComesFromTheAction) {
  TForm form(nullptr);
  auto* control = new TMultiMenuControl(&form);
  auto* action = new nx_nvcl::TNCLAction(&form);
  action->SetEnabled(false);
  control->NxActionChange(action, false);
  EXPECT_FALSE(control->Enabled());
  // With the defaults checked, a disabled control is not enabled by the action...
  action->SetEnabled(true);
  control->NxActionChange(action, true);
  EXPECT_FALSE(control->Enabled());
  control->NxActionChange(action, false);
  EXPECT_TRUE(control->Enabled());
  // ... but an enabled one follows a disabled action.
  action->SetEnabled(false);
  control->NxActionChange(action, true);
  EXPECT_FALSE(control->Enabled());
  // No action, or something else, changes nothing.
  control->NxActionChange(nullptr, false);
  control->NxActionChange(&form, false);
  EXPECT_FALSE(control->Enabled());
}

TEST_F(MultiMenuControlHelpers, ColourAndInterfaceQueries) {
  TForm form(nullptr);
  auto* control = new TMultiMenuControl(&form);
  control->SetColor(nx_graphics::clYellow);
  EXPECT_EQ(control->GetColor(), nx_graphics::clYellow);

  auto* panel = new nx_nvcl::TNCLPanel(&form);
  TIntfPtr<INxWinControl> found;
  // On an object: a panel answers its interface, a form does not, nil never.
  EXPECT_TRUE(TMultiMenuControl::Supports<INxWinControl>(panel));
  EXPECT_TRUE(TMultiMenuControl::Supports<INxWinControl>(panel, found));
  EXPECT_EQ(found->GetControl(), panel);
  EXPECT_FALSE(TMultiMenuControl::Supports<INxWinControl>(&form, found));
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(TMultiMenuControl::Supports<INxWinControl>(static_cast<TObject*>(nullptr)));
  // On an interface: asked for another interface of the same object; an empty one is nil.
  const TIntfPtr<nx_nvcl::INCLCustPanelBackgroundColor> background =
      SupportsObject<nx_nvcl::INCLCustPanelBackgroundColor>(panel);
  ASSERT_TRUE(background);
  EXPECT_TRUE(TMultiMenuControl::Supports<INxWinControl>(background));
  EXPECT_TRUE(TMultiMenuControl::Supports<INxWinControl>(background, found));
  EXPECT_EQ(found->GetControl(), panel);
  EXPECT_FALSE(TMultiMenuControl::Supports<INxWinControl>(TIntfPtr<nx_nvcl::INCLCustPanelBackgroundColor>(), found));
  EXPECT_EQ(found, nullptr);
  // On a class.
  static_assert(TMultiMenuControl::Supports<INxWinControl, nx_nvcl::TNCLPanel>());
  static_assert(!TMultiMenuControl::Supports<INxWinControl, TForm>());
}

}  // namespace uNCLMultiMenuControlHelpersTest
}  // namespace nvcl_test

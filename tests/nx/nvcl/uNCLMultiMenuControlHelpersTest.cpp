// The multi-menu control's own forwards to the control helper: whether its owner is being
// read, and Enabled taken over from an action (always, or only while the control is
// enabled); anything but an action leaves the control as it is.
#include "nx/nvcl/uNCLMultiAction.h"
#include "platform/ComponentStreams.h"
#include "platform/TypInfo.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <mutex>

namespace nvcl_test {
namespace uNCLMultiMenuControlHelpersTest {

using TMultiMenuControl = nx_nvcl::TNCLCustMultiAction::TNCLMultiMenuControl;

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

}  // namespace uNCLMultiMenuControlHelpersTest
}  // namespace nvcl_test

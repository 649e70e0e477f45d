// The control list over the window layer's controls: it holds the controls of a form by
// reference, finds and removes them by identity, and neither frees them nor keeps them from
// being freed by their owner once taken out.
#include "nx/zud/text/iGenericsSpecializedCollectionsFactory.h"
#include "platform/widgets/kernel/Controls.h"
#include "platform/widgets/kernel/Forms.h"

#include <gtest/gtest.h>

namespace nx_control_list_test {

using nx_widgets::TControl;
using nx_widgets::TForm;
using nx_widgets::TWinControl;

TEST(NxControlListOverControls, HoldsAFormsControlsByReference) {
  TForm form(nullptr);
  auto* first = new TWinControl(&form);
  first->SetParent(&form);
  auto* second = new TControl(&form);
  second->SetParent(&form);
  {
    auto list = CFxSpecializedCollectionsFactory<>::NewControlList();
    list->Add(first);
    list->Add(second);
    list->Add(first);
    EXPECT_EQ(list->IndexOf(second), 1);
    EXPECT_EQ(list->LastIndexOf(first), 2);
    EXPECT_FALSE(list->Contains(&form));
    // Walking the list reaches the controls themselves.
    for (int i = 0; i < list->GetCount(); ++i) list->GetItem(i)->SetVisible(false);
    EXPECT_FALSE(first->Visible());
    EXPECT_FALSE(second->Visible());
    EXPECT_EQ(list->Remove(first), 0);
    EXPECT_EQ(list->ToArray(), (TArray<TControl*>{second, first}));
    // The list goes here; the controls stay with their form.
  }
  EXPECT_EQ(second->Parent(), &form);
  EXPECT_EQ(form.ControlCount(), 2);
  // A control freed by its owner after the list let it go leaves nothing dangling.
  auto list = CFxSpecializedCollectionsFactory<>::NewControlList();
  list->Add(second);
  list->Extract(second);
  delete second;
  EXPECT_EQ(form.ControlCount(), 1);
  EXPECT_EQ(list->GetCount(), 0);
}

}  // namespace nx_control_list_test

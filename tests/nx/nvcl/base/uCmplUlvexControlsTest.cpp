// The context lookups over the window layer's controls: an edit on a panel on a frame
// finds the frame's context, a grid-like control without one finds its form's, an owner
// on the parent chain marks a control as lying on a site form, and the top control's owner
// is not asked.
#include "base/lib/Core/objects/business/uCmplUlvex.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/widgets/kernel/Controls.h"
#include "platform/widgets/controls/Edits.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

namespace cmpl_ulvex_controls_test {

using nx_widgets::TCustomEdit;
using nx_widgets::TForm;
using nx_widgets::TFrame;
using nx_widgets::TWinControl;

class TLookupContext : public nx_test::TTestContextBase<TInterfacedObject> {
 public:
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return nullptr; }
};

// A form or frame answering the interface I (its references do not count).
template <class TBase, class I>
class TAnswering : public TBase, public virtual I {
 public:
  using TBase::TBase;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
    return TNxNoRefCountImplementation::QueryInterface<I>(this, IID, Obj);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
};

// A form or frame that offers a context (nil until one is set).
template <class TBase>
class TContextualHost : public TAnswering<TBase, INxContextualObject> {
 public:
  using TAnswering<TBase, INxContextualObject>::TAnswering;
  TIntfPtr<INxContext> GetContext() override { return Context; }
  TIntfPtr<INxContext> Context;
};

using TSiteHostForm = TAnswering<TForm, INxSiteForm>;

TIntfPtr<INxContext> NewLookupContext() { return TIntfPtr<INxContext>(NxCreate<TLookupContext>()); }

TEST(ContextLookupOverControls, AControlFindsTheContextUpItsParents) {
  TContextualHost<TForm> form(nullptr);
  form.Context = NewLookupContext();
  // The frame and the controls on it belong to the frame (as a designed frame's do).
  auto* frame = new TContextualHost<TFrame>(&form);
  frame->SetParent(&form);
  auto* panel = new TWinControl(frame);
  panel->SetParent(frame);
  auto* edit = new TCustomEdit(frame);
  edit->SetParent(panel);
  auto* grid = new TWinControl(&form);
  grid->SetParent(&form);

  // Neither the edit, the panel nor their owner offer one yet: the form's through the parents.
  EXPECT_EQ(CFxCmplUlvex::FindContext(nullptr, {edit}), form.Context);
  frame->Context = NewLookupContext();
  EXPECT_EQ(CFxCmplUlvex::FindContext(nullptr, {edit}), frame->Context);
  EXPECT_EQ(CFxCmplUlvex::FindContext(nullptr, {grid, edit}), form.Context);
  // A control on no form and of no owner has none.
  TCustomEdit loose(nullptr);
  EXPECT_EQ(CFxCmplUlvex::FindContext(nullptr, {&loose}), nullptr);
  EXPECT_EQ(CFxCmplUlvex::FindObjectSpace(nullptr, {&loose, edit}), nullptr);
}

TEST(ContextLookupOverControls, SiteFormsAreFoundThroughTheOwnersOfTheParentChain) {
  TSiteHostForm site(nullptr);
  auto* panel = new TWinControl(&site);
  panel->SetParent(&site);
  auto* edit = new TCustomEdit(&site);
  edit->SetParent(panel);
  EXPECT_TRUE(CFxCmplUlvex::IsControlOnSiteForm(edit));
  // The top control's owner is not asked: the site form itself is on no site form.
  EXPECT_FALSE(CFxCmplUlvex::IsControlOnSiteForm(&site));
  // A control owned elsewhere but placed on the site form's panel: the panel's owner counts.
  TForm plain(nullptr);
  auto* stranger = new TCustomEdit(&plain);
  stranger->SetParent(panel);
  EXPECT_TRUE(CFxCmplUlvex::IsControlOnSiteForm(stranger));
  // Without a parent the walk stops at once.
  auto* unplaced = new TCustomEdit(&site);
  EXPECT_FALSE(CFxCmplUlvex::IsControlOnSiteForm(unplaced));
  stranger->SetParent(nullptr);
}

}  // namespace cmpl_ulvex_controls_test

// The form of a dataset's message boxes, found through the controls: the form owning the
// dataset, a frame's form through its owner or its parent, a form that redirects its
// dialogs, the form owning the master data source; the data dataset's own event first;
// nothing while the controls' rule is not installed.
#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/base/CFxShowWindows.h"
#include "nx/nvcl/base/uDataSetParentForm.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/data/DB.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/base/lib/cmpl/DataDataSet.h"

#include <gtest/gtest.h>

namespace dataset_parent_form_test {

using nx_widgets::TCustomForm;
using nx_widgets::TForm;
using nx_widgets::TFrame;
using TDs = nx_test::TTestDataDataSet;

class TRedirectingForm : public TForm, public virtual INxRedirectParentForm {
 public:
  using TForm::TForm;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
    return TNxNoRefCountImplementation::QueryInterface<INxRedirectParentForm>(this, IID, Obj);
  }
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  TCustomForm* GetRedirectedForm(bool AValue) override {
    Asked = AValue;
    return Target;
  }
  TCustomForm* Target = nullptr;
  bool Asked = false;
};

class DataSetParentForm : public ::testing::Test {
 protected:
  void SetUp() override { nx_nvcl::InstallDataSetParentForm(); }
  void TearDown() override { nx_nvcl::UninstallDataSetParentForm(); }
};

TEST_F(DataSetParentForm, TheOwnersFormThenTheMasterSourcesForm) {
  TForm form(nullptr);
  auto* frame = new TFrame(&form);
  frame->SetParent(&form);
  auto* onForm = new TDs(&form);
  auto* onFrame = new TDs(frame);
  EXPECT_EQ(onForm->GetParentForm(), &form);
  EXPECT_EQ(onFrame->GetParentForm(), &form);
  // A frame owned by no form answers with the form it is placed on.
  TForm host(nullptr);
  TFrame loose(nullptr);
  loose.SetParent(&host);
  TDs onLoose(&loose);
  EXPECT_EQ(onLoose.GetParentForm(), &host);
  loose.SetParent(nullptr);
  EXPECT_EQ(onLoose.GetParentForm(), nullptr);
  // Without an owner: the form owning the master data source.
  auto* source = new TDataSource(&form);
  source->SetDataSet(onForm);
  TDs detail(nullptr);
  EXPECT_EQ(detail.GetParentForm(), nullptr);
  detail.SetMasterSource(source);
  EXPECT_EQ(detail.GetParentForm(), &form);
  // An owner that is neither form nor frame: also the master source's form.
  TComponent module(nullptr);
  auto* owned = new TDs(&module);
  owned->SetMasterSource(source);
  EXPECT_EQ(owned->GetParentForm(), &form);
  detail.SetMasterSource(nullptr);
  owned->SetMasterSource(nullptr);
}

TEST_F(DataSetParentForm, ARedirectingFormNamesTheRealParent) {
  TForm real(nullptr);
  TRedirectingForm redirecting(nullptr);
  redirecting.Target = &real;
  TDs ds(&redirecting);
  EXPECT_EQ(ds.GetParentForm(), &real);
  EXPECT_TRUE(redirecting.Asked);
  redirecting.Target = nullptr;
  EXPECT_EQ(ds.GetParentForm(), nullptr);
}

TEST_F(DataSetParentForm, TheDataDataSetsEventComesFirstAndTheRuleCanBeTakenAway) {
  TForm form(nullptr), other(nullptr);
  TDs ds(&form);
  EXPECT_EQ(ds.GetParentForm(), &form);
  ds.OnParentForm = [&] { return static_cast<TObject*>(&other); };
  EXPECT_EQ(ds.GetParentForm(), &other);
  // An assigned event is the answer, also when it gives none.
  ds.OnParentForm = [] { return static_cast<TObject*>(nullptr); };
  EXPECT_EQ(ds.GetParentForm(), nullptr);
  ds.OnParentForm = nullptr;
  nx_nvcl::UninstallDataSetParentForm();
  EXPECT_EQ(ds.GetParentForm(), nullptr);
  EXPECT_EQ(ComponentForm(&form), nullptr);
}

}  // namespace dataset_parent_form_test

// The object datasets' read-only switch over the real controls: edits, a memo, a combo box,
// a check box bound by their published DataField, a grid and a label among
// them, a group box and a page control walked through; the current object decides, no object
// makes every bound control read-only; blank and missing DataFields, nil controls, the walk's
// order and the page control that is never switched itself; the rule installed by the GUI
// extensions and taken away again; and the form as it looks afterwards.
#include "nx/nvcl/modal/uDataSetReadOnlyControls.h"

#include "base/lib/cmpl/uDataset.h"
#include "nx/nvcl/controls/uCtlFunc.h"
#include "nx/nvcl/buttons/uNCLCheckBox.h"
#include "nx/nvcl/edits/uNCLComboBox.h"
#include "nx/nvcl/edits/uNCLEdit.h"
#include "nx/nvcl/controls/uNCLForm.h"
#include "nx/nvcl/buttons/uNCLGroupBox.h"
#include "nx/nvcl/controls/uNCLLabel.h"
#include "nx/nvcl/edits/uNCLMemo.h"
#include "nx/nvcl/hosting/uNCLPageControl.h"
#include "nx/nvcl/grids/uNCLStringGrid.h"
#include "nx/zud/system/iZUDProperties.h"
#include "platform/classes/TypInfo.h"
#include "tests/base/lib/cmpl/ItemWorld.h"
#include "tests/nx/nvcl/NvclTestSupport.h"

#include <cstdlib>

namespace nvcl_test {
namespace uDataSetReadOnlyControlsTest {

using namespace nx_nvcl;
// The painted controls, not the headless ones of nx/ncl.
using nx_nvcl::TNxCheckBox;
using nx_nvcl::TNxComboBox;
using nx_nvcl::TNxEdit;
using nx_nvcl::TNxPageControl;
using nx_nvcl::TNxTabSheet;

class TReadOnlyObjectDataSet : public TNxObjectDataSet {
 public:
  using TNxObjectDataSet::TNxObjectDataSet;
};

// A page control that publishes a DataField of its own: the walk still never switches it.
class TDataFieldPageControl : public TNxPageControl {
 public:
  using TNxPageControl::TNxPageControl;
  String DataField() const { return fDataField; }
  void SetDataField(const String& AValue) { fDataField = AValue; }

 private:
  String fDataField;
};

void RegisterDataFieldPageControl() {
  static const bool done = [] {
    NxPublishClass<TDataFieldPageControl>(u"TDataFieldPageControl")
        .Str(
            u"DataField", [](TDataFieldPageControl& p) { return p.DataField(); },
            [](TDataFieldPageControl& p, const String& v) { p.SetDataField(v); });
    return true;
  }();
  (void)done;
}

// Read-only as the switch makes it: a check box is disabled, the others carry ReadOnly.
bool IsReadOnly(TControl* AControl) {
  if (dynamic_cast<TNxCheckBox*>(AControl)) return !AControl->Enabled();
  return ZUDProperty::GetOrdProp(AControl, u"ReadOnly") != 0;
}

// A form over an object dataset of two items: "alfa" refuses changes of NAME, "beta" of
// nothing. Bound: NAME in an edit, a combo box and (on the second page) an edit; QTY in a
// memo, a check box and (in the group box and on the first page) edits; a
// blank DataField in one edit; a grid and a label without bound fields of their own.
class DataSetReadOnlyControls : public NvclTest {
 protected:
  void SetUp() override {
    NvclTest::SetUp();
    RegisterDataFieldPageControl();
    InstallDataSetReadOnlyControls();
    fA = fWorld.Stored(u"0000000001", u"alfa", u"1");
    fA->ReadOnlyFields = {u"NAME"};
    fB = fWorld.Stored(u"0000000002", u"beta", u"2");
    fData->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(nx_test::kItemClass));
    auto space = fWorld.SpaceIntf();
    fData->SetOnGetObjectSpaceValue([space](TObject*) { return space; });
    fData->AddMoniker(nx_test::MonikerOf(fA));
    fData->AddMoniker(nx_test::MonikerOf(fB));
    fData->Open();
    fSource.SetDataSet(fData.get());
    BuildForm();
  }
  void TearDown() override {
    delete fForm;
    fSource.SetDataSet(nullptr);
    fData->Close();
    UninstallDataSetReadOnlyControls();
    NvclTest::TearDown();
  }

  template <class C>
  C* Bound(TWinControl* AParent, const String& AField, int ALeft, int ATop, int AWidth = 150, int AHeight = 22) {
    auto* c = new C(fForm);
    c->SetParent(AParent);
    c->SetBounds(ALeft, ATop, AWidth, AHeight);
    // A blank field name is bound to no data source (there is no such field to show).
    if (!Trim(AField).empty()) c->SetDataSource(&fSource);
    c->SetDataField(AField);
    return c;
  }

  void BuildForm() {
    fForm = new TNCLForm(nullptr);
    fForm->SetText(u"Položka");
    fForm->SetBounds(0, 0, 520, 330);
    fNameEdit = Bound<TNxEdit>(fForm, u"NAME", 8, 8);
    fBlankEdit = Bound<TNxEdit>(fForm, u"  ", 8, 36);
    fNameCombo = Bound<TNxComboBox>(fForm, u"NAME", 8, 64);
    fQtyMemo = Bound<TNxMemo>(fForm, u"QTY", 8, 92, 150, 44);
    fQtyCheck = Bound<TNxCheckBox>(fForm, u"QTY", 8, 142);
    fQtyCheck->SetText(u"Množstvo");
    fLabel = new TNCLLabel(fForm);
    fLabel->SetParent(fForm);
    fLabel->SetBounds(8, 236, 150, 16);
    fLabel->SetCaption(u"Bez väzby");
    fGrid = new TNxStringGrid(fForm);
    fGrid->SetParent(fForm);
    fGrid->SetBounds(8, 258, 150, 60);
    fGroup = new TNCLGroupBox(fForm);
    fGroup->SetParent(fForm);
    fGroup->SetBounds(170, 8, 330, 60);
    fGroup->SetText(u"Skupina");
    fGroupQtyEdit = Bound<TNxEdit>(fGroup, u"QTY", 10, 22);
    fPages = new TDataFieldPageControl(fForm);
    fPages->SetParent(fForm);
    fPages->SetBounds(170, 76, 330, 150);
    fPages->SetDataField(u"NAME");
    for (const char16_t* caption : {u"Prvá", u"Druhá"}) {
      auto* sheet = new TNxTabSheet(fForm);
      sheet->SetText(caption);
      sheet->SetPageControl(fPages);
    }
    fPages->SetActivePageIndex(0);
    fPageQtyEdit = Bound<TNxEdit>(fPages->GetPage(0), u"QTY", 10, 10);
    fPageNameEdit = Bound<TNxEdit>(fPages->GetPage(1), u"NAME", 10, 10);
  }

  nx_test::TItemWorld fWorld;
  TIntfPtr<nx_test::TTestBusinessObject> fA, fB;
  TOwnedPtr<TReadOnlyObjectDataSet> fData{NxCreate<TReadOnlyObjectDataSet>(nullptr)};
  TDataSource fSource{nullptr};
  TNCLForm* fForm = nullptr;
  TNxEdit *fNameEdit = nullptr, *fBlankEdit = nullptr, *fGroupQtyEdit = nullptr, *fPageQtyEdit = nullptr,
          *fPageNameEdit = nullptr;
  TNxComboBox* fNameCombo = nullptr;
  TNxMemo* fQtyMemo = nullptr;
  TNxCheckBox* fQtyCheck = nullptr;
  TNCLLabel* fLabel = nullptr;
  TNxStringGrid* fGrid = nullptr;
  TNCLGroupBox* fGroup = nullptr;
  TDataFieldPageControl* fPages = nullptr;
};

TEST_F(DataSetReadOnlyControls, TheCurrentObjectDecidesThroughTheWholeForm) {
  // "alfa": NAME may not change, QTY may.
  ASSERT_EQ(nx_test::Field(fData.get(), u"NAME"), u"alfa");
  fData->UpdateReadOnlyControlsStateRecursive(fForm);
  struct TRow {
    TControl* Control;
    bool ReadOnly;
  };
  const TRow alfa[] = {{fNameEdit, true},      {fPageNameEdit, true},  {fNameCombo, true},
                       {fQtyMemo, false},      {fQtyCheck, false},
                       {fGroupQtyEdit, false}, {fPageQtyEdit, false}, {fBlankEdit, false}};
  for (const TRow& row : alfa) EXPECT_EQ(IsReadOnly(row.Control), row.ReadOnly) << Narrow(row.Control->Name());
  // An edit goes the way of the read-only switch: grey and out of the tab order.
  EXPECT_EQ(fNameEdit->Color(), nx_graphics::cl3DLight);
  EXPECT_FALSE(fNameEdit->TabStop());
  EXPECT_EQ(fQtyMemo->Color(), nx_graphics::clWindow);
  EXPECT_TRUE(fQtyMemo->TabStop());
  // Controls without a bound field, the group box and the page control stay as they were.
  EXPECT_TRUE(fGrid->Enabled());
  EXPECT_TRUE(fGroup->Enabled());
  EXPECT_TRUE(fPages->Enabled());

  // "beta" refuses nothing: everything bound is open again.
  fData->Next();
  ASSERT_EQ(nx_test::Field(fData.get(), u"NAME"), u"beta");
  fData->UpdateReadOnlyControlsStateRecursive(fForm);
  for (const TRow& row : alfa) EXPECT_FALSE(IsReadOnly(row.Control)) << Narrow(row.Control->Name());
  EXPECT_EQ(fNameEdit->Color(), nx_graphics::clWindow);
  EXPECT_TRUE(fNameEdit->TabStop());
}

TEST_F(DataSetReadOnlyControls, WithoutACurrentObjectEveryBoundControlIsReadOnly) {
  // An empty dataset: even the blank DataField is switched, since there is no object to ask.
  TOwnedPtr<TReadOnlyObjectDataSet> empty(NxCreate<TReadOnlyObjectDataSet>(nullptr));
  empty->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(nx_test::kItemClass));
  auto space = fWorld.SpaceIntf();
  empty->SetOnGetObjectSpaceValue([space](TObject*) { return space; });
  empty->Open();
  ASSERT_EQ(empty->CurrentObject(), nullptr);
  empty->UpdateReadOnlyControlsStateRecursive(fForm);
  for (TControl* c : std::initializer_list<TControl*>{fNameEdit, fBlankEdit, fNameCombo, fQtyMemo, fQtyCheck,
                                                      fGroupQtyEdit, fPageQtyEdit, fPageNameEdit})
    EXPECT_TRUE(IsReadOnly(c)) << Narrow(c->Name());
  EXPECT_TRUE(fPages->Enabled());
  EXPECT_TRUE(fGrid->Enabled());
}

TEST_F(DataSetReadOnlyControls, SingleControlsArraysAndWhatIsLeftAlone) {
  // One control at a time, and several in one call; the rest stays untouched.
  fData->UpdateReadOnlyControlsState(fNameEdit);
  EXPECT_TRUE(IsReadOnly(fNameEdit));
  EXPECT_FALSE(IsReadOnly(fNameCombo));
  fData->UpdateReadOnlyControlsState(std::vector<TComponent*>{fNameCombo, fQtyMemo, fGrid, fLabel});
  EXPECT_TRUE(IsReadOnly(fNameCombo));
  EXPECT_FALSE(IsReadOnly(fQtyMemo));
  EXPECT_TRUE(fGrid->Enabled());
  // Not recursive: a group box without a DataField passes nothing on to its edit.
  fData->First();
  fB->ReadOnlyFields = {u"QTY"};
  fData->Next();
  fData->UpdateReadOnlyControlsState(fGroup);
  EXPECT_FALSE(IsReadOnly(fGroupQtyEdit));
  fData->UpdateReadOnlyControlsStateRecursive(fGroup);
  EXPECT_TRUE(IsReadOnly(fGroupQtyEdit));
  // A page control walked alone: its pages' controls are switched, never the page control.
  fData->UpdateReadOnlyControlsStateRecursive(fPages);
  EXPECT_TRUE(IsReadOnly(fPageQtyEdit));
  EXPECT_FALSE(IsReadOnly(fPageNameEdit));
  EXPECT_TRUE(fPages->Enabled());
}

TEST_F(DataSetReadOnlyControls, NilControlsAreProgrammingErrors) {
  EXPECT_THROW(fData->UpdateReadOnlyControlsState(static_cast<TComponent*>(nullptr)), EAssertionFailed);
  EXPECT_THROW(fData->UpdateReadOnlyControlsStateRecursive(nullptr), EAssertionFailed);
  // In an array too, after the controls before it were switched.
  EXPECT_THROW(fData->UpdateReadOnlyControlsState(std::vector<TComponent*>{fNameEdit, nullptr}), EAssertionFailed);
  EXPECT_TRUE(IsReadOnly(fNameEdit));
}

TEST_F(DataSetReadOnlyControls, WithoutTheControlsRuleNothingIsSwitched) {
  UninstallDataSetReadOnlyControls();
  fData->UpdateReadOnlyControlsStateRecursive(fForm);
  EXPECT_FALSE(IsReadOnly(fNameEdit));
  EXPECT_FALSE(IsReadOnly(fPageNameEdit));
  // Installed twice is installed once; taken away, the rule before it is back.
  InstallDataSetReadOnlyControls();
  InstallDataSetReadOnlyControls();
  fData->UpdateReadOnlyControlsStateRecursive(fForm);
  EXPECT_TRUE(IsReadOnly(fPageNameEdit));
  UninstallDataSetReadOnlyControls();
  const TNxReadOnlyControlsRule none = SetReadOnlyControlsRule(TNxReadOnlyControlsRule());
  EXPECT_EQ(none.Walk, nullptr);
  EXPECT_EQ(none.SetReadOnly, nullptr);
}

TEST_F(DataSetReadOnlyControls, TheFormShowsTheReadOnlyControlsGrey) {
  fData->UpdateReadOnlyControlsStateRecursive(fForm);
  nx_test::TTempFolder folder("ro_controls");
  const String picture = folder.PathOf("dataset_read_only_controls.png");
  RenderToPng(*fForm, picture);
  if (const char* keep = std::getenv("NX_KEEP_PICTURES"))
    RenderToPng(*fForm, Utf8ToString(std::string(keep) + "/dataset_read_only_controls.png"));
  EXPECT_TRUE(FileExists(picture));
}

}  // namespace uDataSetReadOnlyControlsTest
}  // namespace nvcl_test

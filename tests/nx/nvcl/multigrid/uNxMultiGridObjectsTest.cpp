// The multi-line grid over business objects: a column's read-only state asks the object that
// holds its field, also when the field name is a dotted path through link fields.
#include "base/lib/Core/objects/business/uBusObjExt.h"
#include "base/lib/cmpl/uDataset.h"
#include "tests/base/lib/cmpl/ItemWorld.h"
#include "tests/nx/nvcl/MultiGridTestSupport.h"

#include <map>

namespace multigrid_test {
namespace objects_test {

// A business object with objects behind its link fields (by field name); it finds the holder
// of a dotted field name by following them.
using TLinkedObject = nx_test::TTestFieldRollsBase<nx_test::TTestBusinessObject>;

class MultiGridObjectsTest : public MultiGridTest {
 protected:
  void SetUp() override {
    MultiGridTest::SetUp();
    // The item class shows fields of linked objects under their dotted names.
    std::vector<TNxBusinessFieldDescRecord>& descs = fWorld.Space->DummyOf(nx_test::kItemClass)->FieldDescs;
    for (const char16_t* f : kPaths) descs.push_back(nx_test::FieldDesc(f, dtString, 20));
    fItem = Linked(u"0000000001", {u"ID", u"NAME", u"QTY", u"FIRM", u"OWNER"});
    for (const char16_t* f : kPaths) fItem->FieldDescs.push_back(nx_test::FieldDesc(f, dtString, 20));
    fItem->SetNamedValue(u"NAME", u"alfa");
    fWorld.Store->Save(*fItem);
    fFirm = Linked(u"0000000002", {u"NAME", u"ADDRESS"});
    fAddress = Linked(u"0000000003", {u"CITY"});
    fItem->Linked[u"FIRM"] = fFirm;
    fItem->Linked[u"OWNER"] = nullptr;
    fFirm->Linked[u"ADDRESS"] = fAddress;
    fWorld.OpenObjects(*fData, std::vector{fItem});
    fSource.SetDataSet(fData.get());
    fGrid.SetDataSource(&fSource);
  }
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    fData->Close();
    MultiGridTest::TearDown();
  }
  // An object of the item class whose fields are those names.
  TIntfPtr<TLinkedObject> Linked(const String& AOID, std::initializer_list<const char16_t*> AFields) {
    TIntfPtr<TLinkedObject> o(NxCreate<TLinkedObject>(nx_test::kItemClass, AOID, fWorld.SpaceIntf()));
    for (const char16_t* f : AFields) o->FieldDescs.push_back(nx_test::FieldDesc(f, dtString, 20));
    o->Store = fWorld.Store.get();
    o->SetNamedValue(u"ID", AOID);
    return o;
  }

  static constexpr const char16_t* kPaths[] = {u"FIRM.NAME", u"FIRM.ADDRESS.CITY", u"FIRM.MISSING", u"OWNER.NAME",
                                               u"NOLINK.NAME"};
  nx_test::TItemWorld fWorld;
  TIntfPtr<TLinkedObject> fItem, fFirm, fAddress;
  TOwnedPtr<TNxObjectDataSet> fData{NxCreate<TNxObjectDataSet>(nullptr)};
};

TEST_F(MultiGridObjectsTest, TheObjectThatHoldsTheFieldDecidesTheReadOnlyState) {
  struct TCase {
    const char16_t* FieldName;
    std::vector<String> ItemRefuses, FirmRefuses, AddressRefuses;
    bool ReadOnly;
  };
  const TCase cases[] = {
      {u"NAME", {}, {}, {}, false},
      {u"NAME", {u"NAME"}, {}, {}, true},
      {u"FIRM.NAME", {u"NAME"}, {}, {}, false},  // the item's own field is not the firm's
      {u"FIRM.NAME", {}, {u"NAME"}, {}, true},
      {u"FIRM.ADDRESS.CITY", {}, {}, {u"CITY"}, true},
      {u"FIRM.ADDRESS.CITY", {}, {u"CITY"}, {}, false},
      {u"FIRM.MISSING", {}, {u"MISSING"}, {}, false},  // no such field: code 0
      {u"OWNER.NAME", {}, {}, {}, false},              // an empty link: no holder
      {u"NOLINK.NAME", {u"NAME"}, {}, {}, false},      // no such link
  };
  TNxMultiGridColumn* column = AddColumn(u"NAME", 0, 0, 0);
  Place(300, 120);
  for (const TCase& c : cases) {
    SCOPED_TRACE(Narrow(c.FieldName));
    fItem->ReadOnlyFields = c.ItemRefuses;
    fFirm->ReadOnlyFields = c.FirmRefuses;
    fAddress->ReadOnlyFields = c.AddressRefuses;
    column->SetFieldName(c.FieldName);
    fData->First();  // a data change: the column updates its read-only state
    EXPECT_EQ(column->ReadOnly(), c.ReadOnly);
  }
}

// The field information an object registers for one field: its decimal places.
class TPlacesInfo : public TInterfaced<TInterfacedObject, INxFieldInfo> {
 public:
  TPlacesInfo(String AName, Integer APlaces) : fName(std::move(AName)), fPlaces(APlaces) {}
  Integer GetCode() override { return 0; }
  String GetName() override { return fName; }
  String GetDisplayLabel() override { return fName; }
  Integer GetSize() override { return 0; }
  Integer GetPrecision() override { return fPlaces; }
  Integer GetDisplayPrecision() override { return fPlaces; }
  String GetDisplayFormat() override { return String(); }
  bool Validate() override { return true; }

 private:
  String fName;
  Integer fPlaces;
};

// An item object that answers for the field informations it holds.
class TPlacesObject : public TInterfaced<nx_test::TTestBusinessObject, INxFieldInfoExtension> {
 public:
  using TInterfaced::TInterfaced;
  void AddField(const TIntfPtr<INxFieldInfo>& AField) override { fInfo = AField; }
  TIntfPtr<INxFieldInfo> FindField(const String& AName) override {
    return fInfo && fInfo->GetName() == AName ? fInfo : nullptr;
  }
  TIntfPtr<INxFieldInfo> GetField(const String& AName) override { return FindField(AName); }

 private:
  TIntfPtr<INxFieldInfo> fInfo;
};

// Over business objects the decimal places of a floating-point column come from the field
// information the current object registers for the field; the grid's event still has the last
// word.
TEST_F(MultiGridTest, DecimalPlacesOfAnObjectColumnComeFromItsFieldInformation) {
  nx_test::TItemWorld world;
  world.Space->DummyOf(nx_test::kItemClass)->FieldDescs.push_back(nx_test::FieldDesc(u"PRICE", dtFloat));
  TIntfPtr<TPlacesObject> item(NxCreate<TPlacesObject>(nx_test::kItemClass, u"0000000001", world.SpaceIntf()));
  item->FieldDescs = world.Space->DummyOf(nx_test::kItemClass)->FieldDescs;
  item->Store = world.Store.get();
  item->SetNamedValue(u"ID", u"0000000001");
  item->SetNamedValue(u"PRICE", u"1");
  item->AddField(TIntfPtr<INxFieldInfo>(new TPlacesInfo(u"PRICE", 2)));
  TOwnedPtr<TNxObjectDataSet> data(NxCreate<TNxObjectDataSet>(nullptr));
  world.OpenObjects(*data, std::vector{item});
  ASSERT_TRUE(dynamic_cast<TFloatField*>(data->FieldByName(u"PRICE")));
  fSource.SetDataSet(data.get());
  fGrid.SetDataSource(&fSource);
  TNxMultiGridColumn* price = AddColumn(u"PRICE", 0, 0, 0);
  Place(300, 120);
  fGrid.SetFocus();
  fApp.ProcessMessages();
  nx_widgets::TUserInput::PressKey(VK_F1 + 1);  // F2: edit mode, the editor over the price
  fApp.ProcessMessages();
  ASSERT_EQ(fGrid.SelectedColumn(), price);
  ASSERT_TRUE(fGrid.InplaceEdit() && fGrid.InplaceEdit()->EditorVisible());
  TNxInplaceEdit& editor = *fGrid.InplaceEdit();
  EXPECT_EQ(editor.DecimalPlaces(), 2);
  const String d(1, FormatSettings().DecimalSeparator);
  editor.InitValue(u"1" + d + u"23");
  editor.SetSel(4, 4);
  nx_widgets::TUserInput::TypeText(u"4");  // a third decimal is refused
  fApp.ProcessMessages();
  EXPECT_EQ(editor.Text(), u"1" + d + u"23");
  fGrid.SetEditMode(false);
  fGrid.SetDataSource(nullptr);
  fSource.SetDataSet(nullptr);
  data->Close();
}

}  // namespace objects_test
}  // namespace multigrid_test

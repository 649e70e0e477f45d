// The multi-line grid over business objects: a column's read-only state asks the object that
// holds its field, also when the field name is a dotted path through link fields.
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

}  // namespace objects_test
}  // namespace multigrid_test

// The object dataset's own service container: the sorter's factory under its key, the
// sorter taken from it on first need, an exchanged factory serving only that dataset; the
// dataset unit's container of header links: each rows dataset takes its link from there,
// and the counted link goes with its last reference.
#include <gtest/gtest.h>

#include "base/lib/Core/frame/context/uSimpleIOC.h"
#include "base/lib/cmpl/uDataset.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/cmpl/ItemWorld.h"

namespace uObjectDataSetContainerTest {

using namespace nx_test;

class TContainerObjectDataSet : public TNxObjectDataSet {
 public:
  using TNxObjectDataSet::TNxObjectDataSet;
};

// A sorter that answers every field as sortable and counts the questions.
class TCountingSorter : public TInterfaced<TInterfacedObject, INRLSorter> {
 public:
  int Questions = 0;
  bool SortData(const TIntfPtr<INRLFieldsSortCrate>&) override { return false; }
  bool SortByField(const String&, TNRLDatasetSorting) override { return false; }
  bool CanSortField(const String&) override {
    ++Questions;
    return true;
  }
  Integer GetSortingItemsCount() override { return 0; }
  TIntfPtr<INRLFldSortProps> GetSortingItems(Integer) override { return nullptr; }
  void ActualizeSortingInfo() override {}
};

TOwnedPtr<TContainerObjectDataSet> NewDataSet(TItemWorld& AWorld) {
  TOwnedPtr<TContainerObjectDataSet> d(NxCreate<TContainerObjectDataSet>(nullptr));
  d->SetBusinessObjectCLSIDValue(ZUDGuid::Pack(kItemClass));
  auto space = AWorld.SpaceIntf();
  d->SetOnGetObjectSpaceValue([space](TObject*) { return space; });
  return d;
}

TEST(ObjectDataSetContainer, TheSorterComesFromTheDatasetsOwnContainer) {
  TItemWorld world;
  auto a = NewDataSet(world);
  auto b = NewDataSet(world);
  ASSERT_TRUE(a->IOC());
  EXPECT_NE(a->IOC().get(), b->IOC().get());
  EXPECT_EQ(String(TNxObjectDataSet::cSorterKey), u"{06BD537B-A35F-42E9-B667-88A8DA824F49}");
  // The registered factory makes a new sorter of the dataset's class on every request.
  const auto made = IntfCast<INRLSorter>(a->IOC()->New(TNxObjectDataSet::cSorterKey));
  EXPECT_NE(dynamic_cast<TNxObjectDataSet::TNxSorter*>(made.get()), nullptr);
  EXPECT_NE(IntfCast<INRLSorter>(a->IOC()->New(TNxObjectDataSet::cSorterKey)).get(), made.get());
  // The key is taken: a second registration is refused, the first one still serves.
  EXPECT_THROW(a->IOC()->RegisterType(TNxObjectDataSet::cSorterKey,
                                      TIOCFunc([]() -> TIntfPtr<IInterface> { return nullptr; })),
               ESimpleIOC_AlreadyRegistered);

  // Exchanged before the first need, the other factory makes the dataset's sorter; the other
  // dataset keeps its own.
  TIntfPtr<TCountingSorter> counting(NxCreate<TCountingSorter>());
  a->IOC()->Exchange(TNxObjectDataSet::cSorterKey, TIOCFunc([counting]() -> TIntfPtr<IInterface> {
                       return TIntfPtr<IInterface>(static_cast<INRLSorter*>(counting.get()));
                     }));
  EXPECT_TRUE(a->CanSortField(u"NOSUCHFIELD"));
  EXPECT_EQ(counting->Questions, 1);
  EXPECT_EQ(a->Sorter(), static_cast<INRLSorter*>(counting.get()));
  EXPECT_NE(dynamic_cast<TNxObjectDataSet::TNxSorter*>(b->Sorter()), nullptr);
  // Once made, the sorter stays: restoring the container changes nothing for it.
  a->IOC()->RestoreAll();
  a->CanSortField(u"NAME");
  EXPECT_EQ(counting->Questions, 2);
}

class TContainerRowsDataSet : public TNxNotPositionedRowsObjectDataSet {
 public:
  using TNxNotPositionedRowsObjectDataSet::TNxNotPositionedRowsObjectDataSet;
};

// A header link that tells when it goes.
class TNotedHeaderLink : public TNxHeaderDataLink {
 public:
  explicit TNotedHeaderLink(int& AGone) : fGone(AGone) {}
  ~TNotedHeaderLink() override { ++fGone; }

 private:
  int& fGone;
};

TEST(ObjectDataSetContainer, RowsDatasetsTakeTheirHeaderLinksFromTheUnitsContainer) {
  EXPECT_EQ(String(cNxHeaderDataLinkKey), u"{EC6FE47A-FDD1-48F8-B1E2-45D79F01D390}");
  const auto plain = IntfCast<INxHeaderDataLink>(HeaderDataLinkIOC()->New(cNxHeaderDataLinkKey));
  EXPECT_NE(dynamic_cast<TNxHeaderDataLink*>(plain.get()), nullptr);
  EXPECT_EQ(plain->GetDataSource(), nullptr);
  EXPECT_FALSE(plain->Active());

  int gone = 0;
  TNotedHeaderLink* made = nullptr;
  HeaderDataLinkIOC()->Exchange(cNxHeaderDataLinkKey, TIOCFunc([&gone, &made]() -> TIntfPtr<IInterface> {
                                  made = new TNotedHeaderLink(gone);
                                  return TIntfPtr<IInterface>(static_cast<INxHeaderDataLink*>(made));
                                }));
  TItemWorld world;
  {
    TOwnedPtr<TContainerRowsDataSet> rows(NxCreate<TContainerRowsDataSet>(nullptr));
    HeaderDataLinkIOC()->RestoreAll();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(rows->HeaderLink().get(), static_cast<INxHeaderDataLink*>(made));
    // The header's source goes through the link.
    auto header = NewDataSet(world);
    TDataSource source(nullptr);
    source.SetDataSet(header.get());
    rows->SetHeaderSource(&source);
    EXPECT_EQ(rows->HeaderSource(), &source);
    EXPECT_EQ(made->GetDataSource(), &source);
    rows->SetHeaderSource(nullptr);
    EXPECT_EQ(gone, 0);
  }
  // The dataset held the only reference.
  EXPECT_EQ(gone, 1);
  // Restored: the unit's own link again.
  TOwnedPtr<TContainerRowsDataSet> again(NxCreate<TContainerRowsDataSet>(nullptr));
  EXPECT_EQ(dynamic_cast<TNotedHeaderLink*>(again->HeaderLink().get()), nullptr);
}

}  // namespace uObjectDataSetContainerTest

/*
 * Drives the compact dynamic SQL dataset, its factory and the event dispatcher against in-memory
 * fakes. The fixture's factory obtains the dynamic SQL through a callback, and the dataset is
 * built on that factory, so a sort asked of the dataset's sorter ends as kinds, order numbers and
 * temporary names in the fake's order links, where the tests read it. Further tests check which
 * business keys the sorter accepts, how field values become input parameters, and how one message
 * travels through the listeners.
 */
#include "base/lib/cmpl/uDynamicSQLDataSetCompact.h"
#include "base/lib/cmpl/uDynamicSQLDataSetFactory.h"
#include "base/lib/cmpl/uDynamicSQLEventDispatcher.h"

#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/cmpl/RowsDataSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class TFakeOrder : public TInterfaced<TInterfacedObject, INxOrderLink> {
 public:
  explicit TFakeOrder(String AID) : fID(std::move(AID)) {}
  TNxOrderKind GetUsedKind() override { return fKind; }
  void SetUsedKind(TNxOrderKind Value) override { fKind = Value; }
  String GetID() override { return fID; }
  void SetOrder(Integer Value) override { fOrder = Value; }
  String GetTemporarySortFieldName() override { return fTemp; }
  void SetTemporarySortFieldName(const String& Value) override { fTemp = Value; }
  String fID;
  TNxOrderKind fKind = okNone;
  Integer fOrder = -1;
  String fTemp;
};

class TFakeDynSQL : public TInterfaced<TInterfacedObject, INxDynamicSQL> {
 public:
  // Notes the index it was asked for and hands out no action; fAskedAction starts at -99, so a
  // call with -1 can still be told from no call.
  TIntfPtr<INxPersistAction> GetSQLAction(Integer AIndex) override {
    fAskedAction = AIndex;
    return nullptr;
  }
  Integer IndexOfDataSet(TDataSet* ADataset) override { return ADataset == fKnown ? 2 : -1; }
  TNxCustomDataSet* DataSetByName(const String& AName) override { return AName == u"MAIN" ? fMain : nullptr; }
  bool GetSortedByObjectKey() override { return fSortedByKey; }
  void SetSortedbyObjectKey(bool Value) override { fSortedByKey = Value; }
  void SetSortObjectKeyName(const String& Value) override { fKeyName = Value; }
  bool SupportsObjectKeySorting() override { return fSupportsKeys; }
  bool GetPreferSortedByObjectKey() override { return fPrefer; }
  Integer GetOrderCount() override { return Integer(fOrders.size()); }
  // The index is not checked: callers have to stay between 0 and GetOrderCount() - 1.
  TIntfPtr<INxOrderLink> GetOrders(Integer AnIndex) override { return TIntfPtr<INxOrderLink>(fOrders[size_t(AnIndex)].get()); }
  TNxEventDispatcher* GetEventDispatcher() override { return &fDispatcher; }
  void FillSortCrate(TIntfPtr<INRLFieldsSortCrate>&) override {}

  std::vector<TIntfPtr<TFakeOrder>> fOrders;
  TDataSet* fKnown = nullptr;
  TNxCustomDataSet* fMain = nullptr;
  Integer fAskedAction = -99;
  bool fSortedByKey = false;
  bool fSupportsKeys = false;
  bool fPrefer = false;
  String fKeyName;
  TNxEventDispatcher fDispatcher;
};

class TFactory : public TNxDynamicSQLDataSetFactory {
 public:
  using TNxDynamicSQLDataSetFactory::TNxDynamicSQLDataSetFactory;
  TNxCustomDataSet* CreateDataset() override { return nullptr; }
};

class DynSqlCompact : public ::testing::Test {
 protected:
  // The links stand in the order Code, Name, Date, and the tests address them by these positions
  // 0, 1 and 2.
  DynSqlCompact() {
    for (const char16_t* id : {u"Code", u"Name", u"Date"}) fSql->fOrders.emplace_back(new TFakeOrder(id));
  }
  // The order of the items is the sorting priority: the first item becomes order 0.
  TIntfPtr<INRLFieldsSortCrate> Crate(std::initializer_list<std::pair<String, TNRLDatasetSorting>> AItems) {
    TIntfPtr<INRLFieldsSortCrate> crate(new TNRLFieldsSortCrate());
    for (const auto& [name, sorting] : AItems) crate->Add(name, sorting, String());
    return crate;
  }
  // These three members depend on their order: the factory's callback reads fSql and the dataset
  // holds a pointer to the factory. Destruction runs backwards, so the dataset goes first.
  TIntfPtr<TFakeDynSQL> fSql{new TFakeDynSQL()};
  TFactory fFactory{[this](TObject*) { return TIntfPtr<INxDynamicSQL>(fSql.get()); }};
  TOwnedPtr<TNxDynSQLCompactDataSet> fDataSet{NxCreate<TNxDynSQLCompactDataSet>(nullptr, &fFactory)};
};

TEST_F(DynSqlCompact, SortingSetsTheOrderLinks) {
  int afterSort = 0;
  fDataSet->SetOnAfterSort([&](TObject*) { ++afterSort; });
  // The left side is the dataset's field, the right side the link's ID. The ID is written in lower
  // case here and still has to find the link Code.
  fDataSet->Mappings()->Add(u"Kód=code");
  INRLSorter* sorter = fDataSet->Sorter();
  fSql->fPrefer = true;  // two fields go to the order links anyway
  EXPECT_TRUE(sorter->SortData(Crate({{u"Date", dssDescending}, {u"Kód", dssAscending}})));
  EXPECT_FALSE(fSql->fSortedByKey);
  EXPECT_EQ(fSql->fOrders[2]->fKind, okDescending);
  // Order numbers follow the crate, not the links: Date comes first and gets 0 though it is link
  // 2, while Kód gets 1 on link 0.
  EXPECT_EQ(fSql->fOrders[2]->fOrder, 0);
  EXPECT_EQ(fSql->fOrders[0]->fKind, okAscending);
  EXPECT_EQ(fSql->fOrders[0]->fOrder, 1);
  // The link remembers the dataset's own field name, which is how the sorting read back below can
  // say Kód instead of Code.
  EXPECT_EQ(fSql->fOrders[0]->fTemp, u"Kód");
  EXPECT_EQ(fSql->fOrders[1]->fKind, okNone);
  EXPECT_EQ(afterSort, 1);
  EXPECT_TRUE(sorter->CanSortField(u"name"));
  EXPECT_TRUE(sorter->CanSortField(u"Kód"));
  EXPECT_FALSE(sorter->CanSortField(u"Other"));
  // The sorting in force, from the links.
  sorter->ActualizeSortingInfo();
  ASSERT_EQ(sorter->GetSortingItemsCount(), 2);
  // Items are read back in the order of the links, so Kód (link 0) precedes Date (link 2) although
  // Date has the lower order number.
  EXPECT_EQ(sorter->GetSortingItems(0)->GetName(), u"Kód");
  EXPECT_EQ(sorter->GetSortingItems(1)->GetName(), u"Date");
  EXPECT_EQ(sorter->GetSortingItems(1)->GetSortingType(), dssDescending);
  // A field without a link answers False and leaves the links set before it.
  EXPECT_FALSE(sorter->SortData(Crate({{u"Name", dssAscending}, {u"Other", dssAscending}})));
  EXPECT_EQ(fSql->fOrders[1]->fKind, okAscending);
  // The refused sort has still cleared the previous one: Code is back to okNone and -1, and the
  // after-sort event did not fire again.
  EXPECT_EQ(fSql->fOrders[0]->fKind, okNone);
  EXPECT_EQ(fSql->fOrders[0]->fOrder, -1);
  EXPECT_EQ(afterSort, 1);
}

TEST_F(DynSqlCompact, MappedNamesMatchTheirLinkWhateverTheCaseOfAnyLetter) {
  fSql->fOrders.emplace_back(new TFakeOrder(u"Účet"));
  // Ú and č differ in case between the mapping and the link, so a comparison folding only ASCII
  // letters would miss this link.
  fDataSet->Mappings()->Add(u"Konto=úČET");
  INRLSorter* sorter = fDataSet->Sorter();
  EXPECT_TRUE(sorter->CanSortField(u"Konto"));
  EXPECT_TRUE(sorter->SortData(Crate({{u"Konto", dssDescending}})));
  // The added link follows the fixture's three, hence position 3.
  EXPECT_EQ(fSql->fOrders[3]->fKind, okDescending);
  EXPECT_EQ(fSql->fOrders[3]->fOrder, 0);
  EXPECT_EQ(fSql->fOrders[3]->fTemp, u"Konto");
}

TEST_F(DynSqlCompact, KeysAreAcceptedForFieldsOfMain) {
  nx_test::TRowsDataSet main;
  TNxDynamicSQLDatasetDesc desc;
  desc.NewField()->FieldName = u"Code";
  main.SetDataPointer(&desc);
  fSql->fMain = &main;
  auto* sorter = dynamic_cast<TNxDynSQLCompactDataSet::TNxSorter*>(fDataSet->Sorter());
  ASSERT_NE(sorter, nullptr);
  TNxBusinessKeyDescRecord key;
  key.SetName(u"Code");
  // Three conditions must hold together: the key carries kfForSearch, MAIN has a field of the
  // key's name, and there is a MAIN dataset. The steps below break them one at a time.
  EXPECT_FALSE(sorter->AcceptKey(key));
  key.Flags.Include(kfForSearch);
  EXPECT_TRUE(sorter->AcceptKey(key));
  key.SetName(u"Name");
  EXPECT_FALSE(sorter->AcceptKey(key));
  fSql->fMain = nullptr;
  key.SetName(u"Code");
  EXPECT_FALSE(sorter->AcceptKey(key));
}

TEST_F(DynSqlCompact, FactoryActionsAndInputParams) {
  EXPECT_EQ(fFactory.GetDynSQL().get(), static_cast<INxDynamicSQL*>(fSql.get()));
  TFactory none;
  EXPECT_EQ(none.GetDynSQL(), nullptr);
  // The fake now knows this dataset under index 2, and GetAction has to pass that index on to
  // GetSQLAction.
  fSql->fKnown = fDataSet.get();
  fFactory.GetAction(fDataSet.get());
  EXPECT_EQ(fSql->fAskedAction, 2);

  nx_test::TRowsDataSet rows;
  for (auto [name, type] : std::initializer_list<std::pair<const char16_t*, TFieldType>>{
           {u"S", ftString}, {u"I", ftInteger}, {u"F", ftFloat}, {u"D", ftDate}, {u"L", ftLargeint}, {u"B", ftBoolean}})
    rows.FieldDefs().Add(name, type, type == ftString ? 10 : 0);
  rows.Open();
  rows.Append();
  rows.FieldByName(u"S")->SetAsString(u"text");
  rows.FieldByName(u"I")->SetAsInteger(7);
  rows.FieldByName(u"F")->SetAsFloat(2.5);
  rows.FieldByName(u"D")->SetAsDateTime(45000);
  // The value needs more than 32 bits, so a conversion through Integer on the way to the parameter
  // would show.
  rows.FieldByName(u"L")->SetAsLargeInt(Int64(1) << 40);
  rows.Post();
  TOwnedPtr<TNxInputRowBuffer> input(NxCreate<TNxInputRowBuffer>());
  for (const char16_t* name : {u"S", u"I", u"F", u"D", u"L"})
    TNxDynamicSQLDataSetFactory::FieldDataToPsaInputParams(rows.FieldByName(name), String(u"p") + name, input.get());
  // A Boolean field has no parameter type to go to and is refused by an assertion.
  EXPECT_THROW(TNxDynamicSQLDataSetFactory::FieldDataToPsaInputParams(rows.FieldByName(u"B"), u"pB", input.get()),
               EAssertionFailed);
  EXPECT_EQ(input->GetStrData(u"pS"), u"text");
  EXPECT_EQ(input->GetIntData(u"pI"), 7);
  EXPECT_DOUBLE_EQ(input->GetFloatData(u"pF"), 2.5);
  EXPECT_DOUBLE_EQ(input->GetFloatData(u"pD"), 45000);
  EXPECT_EQ(input->GetInt64Data(u"pL"), Int64(1) << 40);
  rows.Close();
}

class TListener : public TObject, public INxMessageListener {
 public:
  // Raises the result after noting it, so the next listener's record shows whether both were given
  // the same message.
  void Dispatch(TMessage& AMessage) override {
    fSeen.push_back(AMessage.Result);
    AMessage.Result += 1;
  }
  std::vector<LRESULT> fSeen;
};

TEST(DynSqlEventDispatcher, OneCopyGoesToEveryListener) {
  TNxEventDispatcher d;
  TMessage m;
  m.Msg = 0x400;
  d.DispatchEvent(m);  // no listener: nothing happens
  TListener a, b;
  TObject plain;
  d.AddListener(&a);
  d.AddListener(&plain);
  d.AddListener(&b);
  d.AddListener(&a);
  // Four calls leave three entries: the second add of a is ignored, while plain is counted
  // although it cannot receive messages.
  EXPECT_EQ(d.ListenerCount(), 3);
  d.DispatchEvent(m);
  EXPECT_EQ(a.fSeen, (std::vector<LRESULT>{0}));
  // b sees the 1 left by a, so both share one copy; the caller's own message keeps 0.
  EXPECT_EQ(b.fSeen, (std::vector<LRESULT>{1}));
  EXPECT_EQ(m.Result, 0);
  d.RemoveListener(&a);
  d.DispatchEvent(m);
  EXPECT_EQ(a.fSeen.size(), 1u);
  // The second dispatch starts from a fresh copy, so with a gone b sees 0 again.
  EXPECT_EQ(b.fSeen, (std::vector<LRESULT>{1, 0}));
  TIntfPtr<TNxInterfacedObject> held = NxCreate<TNxInterfacedObject>();
  d.AddListener(static_cast<IInterface*>(static_cast<INxInstance*>(held.get())));
  // Removing a left two entries, and the object given as an interface makes the third.
  EXPECT_EQ(d.ListenerCount(), 3);
}

TEST_F(DynSqlCompact, TheDynamicSqlHandsOutItsDispatcher) {
  // A listener that a dataset's dynamic SQL lists through its dispatcher hears the
  // messages sent through the same dynamic SQL.
  TNxEventDispatcher* d = fDataSet->DynSQL()->GetEventDispatcher();
  ASSERT_EQ(d, &fSql->fDispatcher);
  TListener listener;
  d->AddListener(&listener);
  TMessage m;
  m.Msg = 0x401;
  // Sent through the factory, not through d, to show that both ways lead to the same dispatcher.
  fFactory.GetDynSQL()->GetEventDispatcher()->DispatchEvent(m);
  EXPECT_EQ(listener.fSeen, (std::vector<LRESULT>{0}));
}

}  // namespace

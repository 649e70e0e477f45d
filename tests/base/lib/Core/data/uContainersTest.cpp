#include "base/lib/Core/data/uContainers.h"

#include "nx/zud/iZUDGuid.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

namespace {

std::vector<Integer> ItemsOf(const INxIntegerListPtr& AList) {
  std::vector<Integer> r;
  for (Integer i = 0; i < AList->GetCount(); ++i) r.push_back(AList->GetItem(i));
  return r;
}

std::vector<String> ItemsOf(const INxStringListPtr& AList) {
  std::vector<String> r;
  for (Integer i = 0; i < AList->GetCount(); ++i) r.push_back(AList->GetItem(i));
  return r;
}

TEST(SerializableLists, SortedIntegerListDuplicates) {
  auto list = TNxIntegerList::New({5, 42, 1});
  list->SetSorted(true);
  EXPECT_EQ(ItemsOf(list), (std::vector<Integer>{1, 5, 42}));
  list->SetDuplicates(dupIgnore);
  EXPECT_EQ(list->Add(42), 2);
  EXPECT_EQ(list->GetCount(), 3);
  list->SetDuplicates(dupError);
  EXPECT_TRUE(nx_test::RaisesWith<ENxList>([&] { list->Add(42); }, "Zoznam už obsahuje hodnotu 0000002A"));
  EXPECT_TRUE(nx_test::RaisesWith<ENxList>([&] { list->Insert(3, 0); }, "Nie je možné vkladať do zoradeného zoznamu."));
  list->Clear();
  EXPECT_EQ(list->GetDuplicates(), dupAccept);
  auto unsorted = TNxIntegerList::New({42});
  unsorted->SetDuplicates(dupError);
  unsorted->Add(42);
  EXPECT_EQ(unsorted->GetCount(), 2);
}

TEST(SerializableLists, FindFirstAndLast) {
  auto list = TNxIntegerList::New({1, 2, 2, 3});
  list->SetSorted(true);
  Integer index = -5;
  EXPECT_TRUE(list->FindFirst(2, index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(list->FindLast(2, index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list->FindFirst(0, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list->FindLast(0, index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(list->IndexOf(3), 3);
  EXPECT_EQ(list->IndexOf(7), -1);
}

TEST(SerializableLists, StringTexts) {
  auto list = TNxStringList::New();
  list->Split(u",", u"a,,b ,");
  EXPECT_EQ(ItemsOf(list), (std::vector<String>{u"a", u"", u"b"}));
  list->Split(u",", u"  ");
  EXPECT_EQ(list->GetCount(), 0);
  auto items = TNxStringList::New({u"a", u" ", u"b"});
  EXPECT_EQ(items->Join(u", ", u"[", u"]"), u"[a], [b]");
  EXPECT_EQ(TNxStringList::New({u"a", u"b"})->GetTextStr(), u"a\r\nb");
  EXPECT_EQ(TNxIntegerList::New({1, -2})->Join(u"-", u"", u""), u"1--2");
  auto other = TNxStringList::New({u"B", u"c"});
  EXPECT_EQ(ItemsOf(TNxStringList::New({u"a", u"b"})->Complement(other)), (std::vector<String>{u"a"}));
  EXPECT_EQ(ItemsOf(TNxStringList::New({u"a", u"b"})->Intersection(other)), (std::vector<String>{u"b"}));
  EXPECT_EQ(ItemsOf(TNxStringList::New({u"a", u"b"})->Union(other)), (std::vector<String>{u"a", u"b", u"c"}));
}

TEST(SerializableLists, TreeFormsAndComparison) {
  auto tree = NewBinaryDataTree();
  TNxStringList::New({u"x", u"y"})->Save(tree);
  TNxIntegerList::New({7})->Save(tree);
  std::vector<String> seen;
  for (auto n = tree->GetFirstChild(); n; n = n->GetNext()) seen.push_back(n->GetName() + u"=" + n->GetAsString());
  EXPECT_EQ(seen, (std::vector<String>{u"Item=x", u"Item=y", u"Item=7"}));
  EXPECT_TRUE(TNxIntegerList::New({1, 2})->SameAs(TNxIntegerList::New({1, 2})));
  EXPECT_FALSE(TNxIntegerList::New({1, 2})->SameAs(TNxIntegerList::New({1, 3})));
  EXPECT_FALSE(TNxStringList::New({u"a"})->SameAs(TNxStringList::New({u"a"})));

  auto guids = TNxGUIDList::New();
  const TGUID g = ZUDGuid::CreateNew();
  guids->Add(g);
  EXPECT_EQ(guids->GetItem(0), g);
  EXPECT_EQ(guids->IndexOf(g), 0);
}

TEST(SerializableLists, PointerAndInterfaceContainersAreNotWrittenAsAddresses) {
  int a = 0;
  auto pointers = TNxPointerList::New();
  pointers->Add(&a);
  auto tree = NewBinaryDataTree();
  EXPECT_THROW(pointers->Save(tree), ENxList);
  EXPECT_NO_THROW(TNxPointerList::New()->Save(tree));
  auto intfs = TNxInterfaceList::New();
  intfs->Add(TIntfPtr<IInterface>(TNxInteger::New(1).get()));
  EXPECT_TRUE(nx_test::RaisesWith<ENxList>([&] { intfs->Save(tree); }, "Interface objekt nepodporuje serializáciu"));
  auto pmap = TNxPointerMap::New();
  pmap->Add(u"x", &a);
  EXPECT_THROW(Supports<INxSerializable>(pmap)->Save(tree), ENxList);
  auto cmap = TNxClassMap::New();
  cmap->Add(u"x", &TNxSerializableClass::Of<TNxInteger>());
  EXPECT_THROW(Supports<INxSerializable>(cmap)->Save(tree), ENxList);
  EXPECT_FALSE(tree->GetFirstChild());
}

TEST(SerializableLists, InterfaceListCountsReferences) {
  auto value = TNxInteger::New(1);
  TIntfPtr<IInterface> intf(value.get());
  auto* object = dynamic_cast<TInterfacedObject*>(value.get());
  const int32_t before = object->RefCount();
  {
    auto list = TNxInterfaceList::New();
    list->Add(intf);
    EXPECT_EQ(object->RefCount(), before + 1);
    list->SetItem(0, intf);
    EXPECT_EQ(object->RefCount(), before + 1);
    auto removed = list->Remove(0);
    EXPECT_EQ(object->RefCount(), before + 1);
    list->Add(intf);
  }
  EXPECT_EQ(object->RefCount(), before);
}

TEST(SerializableMaps, KeysValuesAndReferences) {
  auto map = TNxInterfaceMap::New();
  auto v1 = TNxInteger::New(1);
  auto v2 = TNxInteger::New(2);
  auto* object = dynamic_cast<TInterfacedObject*>(v1.get());
  const int32_t before = object->RefCount();
  map->Add(u"b", TIntfPtr<IInterface>(v1.get()));
  map->Add(u"B", TIntfPtr<IInterface>(v2.get()));  // present in another case: unchanged
  EXPECT_EQ(map->GetCount(), 1);
  EXPECT_EQ(Supports<INxInteger>(map->GetValue(u"b"))->GetValue(), 1);
  map->Add(u"a", TIntfPtr<IInterface>(v2.get()));
  EXPECT_EQ(ItemsOf(map->GetAllKeys()), (std::vector<String>{u"b", u"a"}));
  map->SetSorted(true);
  EXPECT_EQ(ItemsOf(map->GetAllKeys()), (std::vector<String>{u"a", u"b"}));
  EXPECT_FALSE(map->RemoveKey(u"zzz"));
  auto removed = map->RemoveKey(u"B");
  EXPECT_EQ(object->RefCount(), before + 1);
  removed = nullptr;
  EXPECT_EQ(object->RefCount(), before);
}

TEST(SerializableMaps, SerializableMapRoundTripsThroughTheMarshaller) {
  auto map = TNxSerializableMap::New();
  map->Add(u"x", TNxInteger::New(5));
  map->Add(u"y", TNxString::New(u"text"));
  map->Add(u"none", nullptr);
  auto tree = NewBinaryDataTree();
  NxMarshal()->Save(tree, u"m", Supports<INxSerializable>(map));
  auto loaded = Supports<INxSerializableMap>(NxMarshal()->Load(tree, u"m"));
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->GetCount(), 3);
  EXPECT_EQ(Supports<INxInteger>(loaded->GetValue(u"x"))->GetValue(), 5);
  EXPECT_EQ(Supports<INxString>(loaded->GetValue(u"Y"))->GetValue(), u"text");
  EXPECT_FALSE(loaded->GetValue(u"none"));
}

std::vector<String> ChildNames(const INxDataTreeNodePtr& ANode) {
  std::vector<String> names;
  for (auto c = ANode->GetFirstChild(); c; c = c->GetNext()) names.push_back(c->GetName());
  return names;
}

// Appends one entry to a map's node: the key as a Key child, or in the shape of earlier
// versions as an Item child holding Key and Value.
void AppendEntry(const INxDataTreeNodePtr& AMap, const String& AKey, const INxSerializablePtr& AValue, bool AsItem) {
  INxDataTreeNodePtr holder = AsItem ? AMap->AddChild(u"Item") : AMap;
  holder->AddChild(u"Key")->SetAsString(AKey);
  NxMarshal()->Save(holder->AddChild(u"Value"), u"Object", AValue);
}

TEST(SerializableMaps, EntriesAreAFlatRunOfKeyAndValueChildren) {
  // Stored maps: the flat run, and the Item shape earlier versions wrote, both load every entry.
  for (bool asItem : {false, true}) {
    SCOPED_TRACE(asItem ? "items" : "flat");
    auto stored = NewBinaryDataTree();
    NxMarshal()->Save(stored, u"m", Supports<INxSerializable>(TNxSerializableMap::New()));
    INxDataTreeNodePtr m = stored->GetChild(u"m");
    AppendEntry(m, u"a", TNxInteger::New(1), asItem);
    AppendEntry(m, u"b", TNxInteger::New(2), asItem);
    AppendEntry(m, u"c", nullptr, asItem);
    auto loaded = Supports<INxSerializableMap>(NxMarshal()->Load(stored, u"m"));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ItemsOf(loaded->GetAllKeys()), (std::vector<String>{u"a", u"b", u"c"}));
    auto b = Supports<INxInteger>(loaded->GetValue(u"b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetValue(), 2);
    EXPECT_FALSE(loaded->GetValue(u"c"));
  }

  auto map = TNxSerializableMap::New();
  map->Add(u"x", TNxInteger::New(5));
  map->Add(u"y", TNxString::New(u"text"));
  auto tree = NewBinaryDataTree();
  NxMarshal()->Save(tree, u"m", Supports<INxSerializable>(map));
  INxDataTreeNodePtr node = tree->GetChild(u"m");
  ASSERT_TRUE(node);
  ASSERT_EQ(ChildNames(node), (std::vector<String>{u"Key", u"Value", u"Key", u"Value"}));
  auto key = node->GetFirstChild();
  EXPECT_EQ(key->GetAsString(), u"x");
  EXPECT_EQ(Supports<INxInteger>(NxMarshal()->Load(key->GetNext(), u"Object"))->GetValue(), 5);
  EXPECT_EQ(key->GetNext()->GetNext()->GetAsString(), u"y");
}

TEST(SerializableMaps, EmptyPointerMapsLoadBack) {
  auto tree = NewBinaryDataTree();
  NxMarshal()->Save(tree, u"p", Supports<INxSerializable>(TNxPointerMap::New()));
  auto loaded = Supports<INxPointerMap>(NxMarshal()->Load(tree, u"p"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetCount(), 0);
}

TEST(BoxedValues, NewOrNilAndConversions) {
  EXPECT_FALSE(TNxInteger::NewOrNil(5, 5));
  EXPECT_EQ(TNxString::NewOrNil(u"a", u"A")->GetValue(), u"a");
  EXPECT_FALSE(TNxBoolean::NewOrNil(false, false));
  auto tree = NewBinaryDataTree();
  TNxInteger::New(42)->Save(tree);
  auto text = TNxString::New(u"");
  text->Load(tree);
  EXPECT_EQ(text->GetValue(), u"42");
  EXPECT_FALSE(TNxInteger::New(1)->SameAs(TNxInteger::New(1)));
  auto big = NxMarshal()->CloneObject(TNxInt64::New(0x123456789ALL));
  EXPECT_EQ(Supports<INxInt64>(big)->GetValue(), 0x123456789ALL);
  EXPECT_EQ(big->GetClassID(), u"Int64");
}

}  // namespace

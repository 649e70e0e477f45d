/*
 * Checks the reference-counted lists, the string-keyed maps and the boxed values, together with
 * the way they are written to data trees and read back. Fixed cases pin single rules, while the
 * random rounds run a list beside a plain std::vector model and compare the two as they go. Map
 * and value tests pass objects through NxMarshal() and look at the stored nodes. Reference counts
 * are read from the objects themselves to show who holds a value after each step. The random
 * generators have fixed seeds, so a failing round can be repeated.
 */
#include "base/lib/Core/data/uContainers.h"

#include "nx/zud/streams/iZUDGuid.h"
#include "tests/support/ExceptionMessage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <iterator>
#include <random>

namespace {

// Copies the list out through its public count and index access, so a comparison covers order and
// duplicates as well as content.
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
  // Turning sorting on also reorders the items already in the list.
  list->SetSorted(true);
  EXPECT_EQ(ItemsOf(list), (std::vector<Integer>{1, 5, 42}));
  list->SetDuplicates(dupIgnore);
  // Under dupIgnore an Add of a present value answers the index where that value stands, here 2 in
  // 1, 5, 42, and the count does not change.
  EXPECT_EQ(list->Add(42), 2);
  EXPECT_EQ(list->GetCount(), 3);
  list->SetDuplicates(dupError);
  // The message gives the value in hexadecimal with eight digits: 42 is 0000002A.
  EXPECT_TRUE(nx_test::RaisesWith<ENxList>([&] { list->Add(42); }, "Zoznam už obsahuje hodnotu 0000002A"));
  EXPECT_TRUE(nx_test::RaisesWith<ENxList>([&] { list->Insert(3, 0); }, "Nie je možné vkladať do zoradeného zoznamu."));
  list->Clear();
  // Clear resets the duplicates policy along with the items, so a list that is reused needs its
  // policy set again.
  EXPECT_EQ(list->GetDuplicates(), dupAccept);
  auto unsorted = TNxIntegerList::New({42});
  // The policy works only on a sorted list: here dupError is set and a second 42 is still
  // accepted.
  unsorted->SetDuplicates(dupError);
  unsorted->Add(42);
  EXPECT_EQ(unsorted->GetCount(), 2);
}

TEST(SerializableLists, FindFirstAndLast) {
  auto list = TNxIntegerList::New({1, 2, 2, 3});
  list->SetSorted(true);
  // An impossible start value, so the checks show that the searches set the index themselves.
  Integer index = -5;
  EXPECT_TRUE(list->FindFirst(2, index));
  EXPECT_EQ(index, 1);
  EXPECT_TRUE(list->FindLast(2, index));
  EXPECT_EQ(index, 2);
  // On a miss FindFirst gives the place where the value would be inserted, and FindLast gives the
  // place before it. For 0 in 1, 2, 2, 3 these are 0 and -1, so the index is no sign of success;
  // the result is.
  EXPECT_FALSE(list->FindFirst(0, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(list->FindLast(0, index));
  EXPECT_EQ(index, -1);
  EXPECT_EQ(list->IndexOf(3), 3);
  EXPECT_EQ(list->IndexOf(7), -1);
}

TEST(SerializableLists, StringTexts) {
  auto list = TNxStringList::New();
  // Pieces are trimmed, an empty piece in the middle is kept, and a separator at the very end
  // opens no further piece.
  list->Split(u",", u"a,,b ,");
  EXPECT_EQ(ItemsOf(list), (std::vector<String>{u"a", u"", u"b"}));
  // A blank text gives no piece at all, not one empty piece, and the items of the split before are
  // gone.
  list->Split(u",", u"  ");
  EXPECT_EQ(list->GetCount(), 0);
  auto items = TNxStringList::New({u"a", u" ", u"b"});
  // The prefix and suffix go round each item, and blank items are left out together with their
  // separator.
  EXPECT_EQ(items->Join(u", ", u"[", u"]"), u"[a], [b]");
  EXPECT_EQ(TNxStringList::New({u"a", u"b"})->GetTextStr(), u"a\r\nb");
  EXPECT_EQ(TNxIntegerList::New({1, -2})->Join(u"-", u"", u""), u"1--2");
  // "B" here and "b" in the other list count as equal. The results keep the spelling of the list
  // the method is called on, and Union appends only what that list lacks.
  auto other = TNxStringList::New({u"B", u"c"});
  EXPECT_EQ(ItemsOf(TNxStringList::New({u"a", u"b"})->Complement(other)), (std::vector<String>{u"a"}));
  EXPECT_EQ(ItemsOf(TNxStringList::New({u"a", u"b"})->Intersection(other)), (std::vector<String>{u"b"}));
  EXPECT_EQ(ItemsOf(TNxStringList::New({u"a", u"b"})->Union(other)), (std::vector<String>{u"a", u"b", u"c"}));
}

TEST(SerializableLists, TreeFormsAndComparison) {
  // Both lists write to the same tree: each Save appends its Item children after those already
  // there and replaces nothing.
  auto tree = NewBinaryDataTree();
  TNxStringList::New({u"x", u"y"})->Save(tree);
  TNxIntegerList::New({7})->Save(tree);
  std::vector<String> seen;
  for (auto n = tree->GetFirstChild(); n; n = n->GetNext()) seen.push_back(n->GetName() + u"=" + n->GetAsString());
  EXPECT_EQ(seen, (std::vector<String>{u"Item=x", u"Item=y", u"Item=7"}));
  EXPECT_TRUE(TNxIntegerList::New({1, 2})->SameAs(TNxIntegerList::New({1, 2})));
  EXPECT_FALSE(TNxIntegerList::New({1, 2})->SameAs(TNxIntegerList::New({1, 3})));
  // Unlike the integer lists above, two string lists with equal content are not the same for
  // SameAs.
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
  // The refusal concerns the entries, not the class: an empty pointer list has nothing to write
  // and saves without error.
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
  // Neither the refused saves nor the empty list left a node behind, so the error comes before
  // anything is written to the tree.
  EXPECT_FALSE(tree->GetFirstChild());
}

TEST(SerializableLists, InterfaceListCountsReferences) {
  auto value = TNxInteger::New(1);
  TIntfPtr<IInterface> intf(value.get());
  // The interface does not show its count, so the object behind it is reached by a cast. The
  // baseline is taken with value and intf already holding their references.
  auto* object = dynamic_cast<TInterfacedObject*>(value.get());
  const int32_t before = object->RefCount();
  {
    auto list = TNxInterfaceList::New();
    list->Add(intf);
    EXPECT_EQ(object->RefCount(), before + 1);
    // Storing the same object over itself takes a reference and drops one, so the sum stays as it
    // was.
    list->SetItem(0, intf);
    EXPECT_EQ(object->RefCount(), before + 1);
    // The list's reference passes to the result: the count stays one above the baseline until
    // removed lets go.
    auto removed = list->Remove(0);
    EXPECT_EQ(object->RefCount(), before + 1);
    // The object is now held twice more, by the list and by removed. Both go at the end of the
    // block, which must bring the count back to the baseline.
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
  // Without sorting the keys come in the order in which they were added; sorting is switched on
  // afterwards and reorders them.
  EXPECT_EQ(ItemsOf(map->GetAllKeys()), (std::vector<String>{u"b", u"a"}));
  map->SetSorted(true);
  EXPECT_EQ(ItemsOf(map->GetAllKeys()), (std::vector<String>{u"a", u"b"}));
  // Removing an absent key answers null and does not raise.
  EXPECT_FALSE(map->RemoveKey(u"zzz"));
  // The removed value is handed over, so its count falls only when this variable is cleared below.
  auto removed = map->RemoveKey(u"B");
  EXPECT_EQ(object->RefCount(), before + 1);
  removed = nullptr;
  EXPECT_EQ(object->RefCount(), before);
}

TEST(SerializableMaps, SerializableMapRoundTripsThroughTheMarshaller) {
  auto map = TNxSerializableMap::New();
  map->Add(u"x", TNxInteger::New(5));
  map->Add(u"y", TNxString::New(u"text"));
  // A null value is a proper entry: it is counted and keeps its key through saving and loading.
  map->Add(u"none", nullptr);
  auto tree = NewBinaryDataTree();
  NxMarshal()->Save(tree, u"m", Supports<INxSerializable>(map));
  auto loaded = Supports<INxSerializableMap>(NxMarshal()->Load(tree, u"m"));
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->GetCount(), 3);
  EXPECT_EQ(Supports<INxInteger>(loaded->GetValue(u"x"))->GetValue(), 5);
  // The key was stored as "y", so the loaded map also finds keys without regard to case.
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
  // In the flat form the holder is the map's node itself, so Key and Value land directly under it,
  // next to those of the other entries.
  INxDataTreeNodePtr holder = AsItem ? AMap->AddChild(u"Item") : AMap;
  holder->AddChild(u"Key")->SetAsString(AKey);
  // "Object" is the name under which the map's own values are stored, as the last checks of the
  // next test show; any other name would not match what loading looks for.
  NxMarshal()->Save(holder->AddChild(u"Value"), u"Object", AValue);
}

TEST(SerializableMaps, EntriesAreAFlatRunOfKeyAndValueChildren) {
  // Stored maps: the flat run, and the Item shape earlier versions wrote, both load every entry.
  for (bool asItem : {false, true}) {
    SCOPED_TRACE(asItem ? "items" : "flat");
    auto stored = NewBinaryDataTree();
    // Saving an empty map first produces a node the marshaller can load as a map. The entries are
    // then appended by hand, which makes the test independent of how the map writes them today.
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
  // Nothing but the order links a key to its value: each Value has to follow its Key directly, so
  // the nodes must not be regrouped.
  ASSERT_EQ(ChildNames(node), (std::vector<String>{u"Key", u"Value", u"Key", u"Value"}));
  auto key = node->GetFirstChild();
  EXPECT_EQ(key->GetAsString(), u"x");
  // A value is stored one level down, inside the Value node, and goes through the marshaller,
  // which restores its class.
  EXPECT_EQ(Supports<INxInteger>(NxMarshal()->Load(key->GetNext(), u"Object"))->GetValue(), 5);
  EXPECT_EQ(key->GetNext()->GetNext()->GetAsString(), u"y");
}

TEST(SerializableMaps, EmptyPointerMapsLoadBack) {
  auto tree = NewBinaryDataTree();
  // Works because the map is empty; with an entry the save would be refused, since addresses are
  // not written.
  NxMarshal()->Save(tree, u"p", Supports<INxSerializable>(TNxPointerMap::New()));
  auto loaded = Supports<INxPointerMap>(NxMarshal()->Load(tree, u"p"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->GetCount(), 0);
}

TEST(BoxedValues, NewOrNilAndConversions) {
  // The second argument is the default: a value equal to it gives null, and others are boxed. For
  // strings the comparison regards case, so "a" with the default "A" gives an object.
  EXPECT_FALSE(TNxInteger::NewOrNil(5, 5));
  EXPECT_EQ(TNxString::NewOrNil(u"a", u"A")->GetValue(), u"a");
  EXPECT_FALSE(TNxBoolean::NewOrNil(false, false));
  auto tree = NewBinaryDataTree();
  TNxInteger::New(42)->Save(tree);
  auto text = TNxString::New(u"");
  // The tree keeps the value and not the class that wrote it, so a string can load what an integer
  // saved, as decimal text.
  text->Load(tree);
  EXPECT_EQ(text->GetValue(), u"42");
  // Two boxes holding equal numbers are still not the same for SameAs.
  EXPECT_FALSE(TNxInteger::New(1)->SameAs(TNxInteger::New(1)));
  // A value beyond 32 bits, so a copy that went through a 32-bit integer would come out different.
  auto big = NxMarshal()->CloneObject(TNxInt64::New(0x123456789ALL));
  EXPECT_EQ(Supports<INxInt64>(big)->GetValue(), 0x123456789ALL);
  EXPECT_EQ(big->GetClassID(), u"Int64");
}

// Model of the lists' trimming: everything up to and including the space character is cut from
// both ends, control characters as well. For a blank text the first loop runs to the end and the
// second stops at once, which gives an empty result.
String RefTrim(const String& t) {
  size_t a = 0, b = t.size();
  while (a < b && t[a] <= u' ') ++a;
  while (b > a && t[b - 1] <= u' ') --b;
  return t.substr(a, b - a);
}

// Random texts split and lists joined against the two rules; the set operations of
// random lists against membership under the lists' case rule (no regard to case,
// letters outside ASCII included).
TEST(SerializableLists, RandomSplitJoinAndSetsAgainstTheRules) {
  std::mt19937 rng(5118);
  // Few characters, the separators among them, so that separators, blanks and equal letters meet
  // often. Both cases of one accented letter are included.
  const String chars = u"a, Á\u00E1;";
  const String seps[] = {u",", u";;", u" ,", u"a"};
  // Folds a to z and the one accented small letter found in chars. A further letter outside ASCII
  // added there has to be handled here too.
  auto upper = [](String t) {
    for (auto& c : t) c = c == u'\u00E1' ? u'\u00C1' : (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return t;
  };
  for (int round = 0; round < 3000; ++round) {
    String value;
    // The length is drawn once in the loop header; a draw in the condition would change the limit
    // on each pass.
    for (size_t k = 0, n = rng() % 12; k < n; ++k) value += chars[rng() % chars.size()];
    const String& sep = seps[rng() % std::size(seps)];
    std::vector<String> pieces;
    if (!RefTrim(value).empty()) {
      size_t pos = 0;
      // For "a,,b ," split by ",", the position goes 0, 2, 3, 6 and the pieces are "a", an empty
      // one and "b". At 6 the text is used up, so the ending separator adds nothing.
      do {
        size_t found = value.find(sep, pos);
        size_t end = found == String::npos ? value.size() : found;
        pieces.push_back(RefTrim(value.substr(pos, end - pos)));
        // Without a further separator the position moves past the end, which finishes the loop
        // after the last piece.
        pos = found == String::npos ? value.size() + 1 : found + sep.size();
      } while (pos < value.size());
    }
    auto list = TNxStringList::New();
    list->Split(sep, value);
    ASSERT_EQ(ItemsOf(list), pieces) << StringToUtf8(value) << " by " << StringToUtf8(sep);

    String joined;
    for (const auto& piece : pieces) {
      String t = RefTrim(piece);
      // Blank pieces are passed over before the separator is added, so no doubled separator can
      // appear in the result.
      if (t.empty()) continue;
      if (!joined.empty()) joined += u"; ";
      joined += u"<" + t + u">";
    }
    ASSERT_EQ(list->Join(u"; ", u"<", u">"), joined);

    auto other = TNxStringList::New();
    std::vector<String> theirs;
    for (size_t k = 0, n = rng() % 5; k < n; ++k) {
      String w = String(1, chars[rng() % chars.size()]);
      other->Add(w);
      theirs.push_back(w);
    }
    auto in = [&](const std::vector<String>& where, const String& w) {
      return std::any_of(where.begin(), where.end(), [&](const String& x) { return upper(x) == upper(w); });
    };
    // The union starts with all pieces, so duplicates within the list itself stay in it.
    std::vector<String> complement, intersection, unionOf = pieces;
    for (const auto& w : pieces) (in(theirs, w) ? intersection : complement).push_back(w);
    // Tested against the growing union, not the first list alone: if the other list holds both
    // cases of one letter, only the first to come is appended.
    for (const auto& w : theirs)
      if (!in(unionOf, w)) unionOf.push_back(w);
    ASSERT_EQ(ItemsOf(list->Complement(other)), complement);
    ASSERT_EQ(ItemsOf(list->Intersection(other)), intersection);
    ASSERT_EQ(ItemsOf(list->Union(other)), unionOf);
    // A null list counts as an empty one: nothing is taken away, and nothing is shared.
    ASSERT_EQ(ItemsOf(list->Complement(nullptr)), pieces);
    ASSERT_EQ(ItemsOf(list->Intersection(nullptr)), std::vector<String>());
    // Changes the list in place, so it has to come after the operations that need the original
    // items.
    list->MergeWith(other);
    ASSERT_EQ(ItemsOf(list), unionOf);
  }
}

// A separator that is empty cannot move the position: the split still ends.
TEST(SerializableLists, SplitByAnEmptySeparatorEnds) {
  auto list = TNxStringList::New();
  list->Split(u"", u" ab ");
  // The result is only bounded, not pinned; the point is that the call returns at all.
  EXPECT_LE(list->GetCount(), 3);
}

// Random sorted integer lists (values at the 32-bit extremes among them) against the
// add rule per duplicates policy, the first and last match of the searches and the
// decimal join.
TEST(SerializableLists, RandomSortedIntegerListsAgainstTheRules) {
  std::mt19937 rng(51181);
  // A small pool makes repeated values likely. The extremes are there because a comparison by
  // subtraction would overflow on them.
  const Integer pool[] = {INT32_MIN, -2, -1, 0, 1, 42, INT32_MAX};
  for (int round = 0; round < 2000; ++round) {
    auto list = TNxIntegerList::New();
    list->SetSorted(true);
    // The policy changes from round to round: rounds 0, 1 and 2 ignore, accept and refuse
    // duplicates, then it starts again.
    TDuplicates dup = std::array{dupIgnore, dupAccept, dupError}[round % 3];
    list->SetDuplicates(dup);
    std::vector<Integer> model;
    for (size_t k = 0, n = rng() % 12; k < n; ++k) {
      Integer v = pool[rng() % std::size(pool)];
      auto lower = std::lower_bound(model.begin(), model.end(), v);
      bool met = lower != model.end() && *lower == v;
      if (met && dup == dupError) {
        ASSERT_THROW(list->Add(v), ENxList);
        // A refused value must leave the list as it was. The comparison is skipped here, but the
        // next successful Add or the check at the end of the round makes up for it.
        continue;
      }
      Integer at = list->Add(v);
      if (met) {
        ASSERT_GE(at, 0);
        // Among several equal items the search may stop at whichever it meets, so only the value
        // at the index is checked, not the index itself.
        ASSERT_EQ(model[at], v);  // the index of an equal item
        // Equal integers cannot be told apart, so inserting at the reported index gives the same
        // sequence wherever in the run the list put its own.
        if (dup == dupAccept) model.insert(model.begin() + at, v);
      } else {
        ASSERT_EQ(at, Integer(lower - model.begin()));
        model.insert(lower, v);
      }
      ASSERT_EQ(ItemsOf(list), model);
    }
    for (Integer v : pool) {
      auto lower = std::lower_bound(model.begin(), model.end(), v);
      auto upper = std::upper_bound(model.begin(), model.end(), v);
      Integer index = -99;
      ASSERT_EQ(list->FindFirst(v, index), lower != upper);
      // Holds for a miss too. For 2 in a list of 1 and 42 both bounds are 1, so FindFirst gives 1
      // and FindLast gives 0, both with the result false.
      ASSERT_EQ(index, Integer(lower - model.begin()));
      index = -99;
      ASSERT_EQ(list->FindLast(v, index), lower != upper);
      ASSERT_EQ(index, Integer(upper - model.begin()) - 1);
      Integer found = list->IndexOf(v);
      if (lower == upper) {
        ASSERT_EQ(found, -1);
      } else {
        ASSERT_TRUE(found >= 0 && model[found] == v);
      }
    }
    String joined;
    for (size_t k = 0; k < model.size(); ++k) joined += (k ? u"|" : u"") + (u"(" + IntToStr(model[k]) + u")");
    ASSERT_EQ(list->Join(u"|", u"(", u")"), joined);
    // Refused because the list is sorted, whatever the index: some rounds leave the list empty,
    // and the same exception is still expected.
    ASSERT_THROW(list->Insert(1, 0), ENxList);
    ASSERT_THROW(list->SetItem(0, 1), ENxList);
    ASSERT_EQ(ItemsOf(list), model);
  }
}

}  // namespace

namespace {

// The cast result is used at once, so the value must not be null and has to be a
// TInterfacedObject.
int32_t RefsOf(const INxSerializablePtr& AValue) { return dynamic_cast<TInterfacedObject*>(AValue.get())->RefCount(); }

// The serialisable map holds one reference per stored value: an Add of a present key
// takes none and answers the count (the inner list's answer while unsorted), a replacement drops the old value's and
// takes the new one's, a removal hands its reference to the caller, and clearing or freeing the map drops them all.
// Keys match without regard to case beyond ASCII; indexes outside the entries are
// the string list's errors.
TEST(SerializableMaps, SerializableMapReferencesKeysAndIndexes) {
  INxSerializablePtr v1 = TNxInteger::New(1), v2 = TNxInteger::New(2), v3 = TNxInteger::New(3);
  // Baselines taken while only the three variables hold the values; the checks below add to them
  // what the map holds.
  const int32_t r1 = RefsOf(v1), r2 = RefsOf(v2), r3 = RefsOf(v3);
  {
    auto map = TNxSerializableMap::New();
    EXPECT_EQ(map->Add(u"Účet", v1), 0);
    EXPECT_EQ(RefsOf(v1), r1 + 1);
    EXPECT_EQ(map->Add(u"ÚČET", v2), 1);  // present: nothing taken, the count answered
    EXPECT_EQ(map->GetCount(), 1);
    EXPECT_EQ(RefsOf(v2), r2);
    EXPECT_EQ(map->IndexOfKey(u"účet"), 0);
    // Replaces the value under a key given in yet another case: the old value falls back to its
    // baseline and the new one gains a reference.
    map->SetValue(u"účET", v2);
    EXPECT_EQ(RefsOf(v1), r1);
    EXPECT_EQ(RefsOf(v2), r2 + 1);
    map->SetValue(u"b", v3);  // absent: added
    EXPECT_EQ(map->GetCount(), 2);
    EXPECT_EQ(RefsOf(v3), r3 + 1);
    map->SetItem(1, v1);
    EXPECT_EQ(RefsOf(v3), r3);
    EXPECT_EQ(RefsOf(v1), r1 + 1);
    {
      // Reading an entry gives a counted reference of its own, hence two above the baseline. The
      // block ends it before the removal is measured.
      INxSerializablePtr got = map->GetItem(1);
      EXPECT_EQ(got.get(), v1.get());
      EXPECT_EQ(RefsOf(v1), r1 + 2);
    }
    // The map gives up its reference to the caller, so the count stays one above the baseline
    // until removed is cleared.
    INxSerializablePtr removed = map->Remove(1);
    EXPECT_EQ(removed.get(), v1.get());
    EXPECT_EQ(RefsOf(v1), r1 + 1);
    removed = nullptr;
    EXPECT_EQ(RefsOf(v1), r1);
    EXPECT_FALSE(map->RemoveKey(u"b"));
    EXPECT_EQ(map->GetCount(), 1);

    // Each bad call is kept as a function, so one loop can run them and name the one that failed.
    // The calls capture by reference and have to run while the map is alive.
    const struct {
      const char* what;
      std::function<void()> call;
    } bad[] = {
        {"get past the end", [&] { map->GetItem(1); }},      {"get before the start", [&] { map->GetItem(-1); }},
        {"set past the end", [&] { map->SetItem(5, v3); }},  {"remove past the end", [&] { map->Remove(1); }},
        {"key past the end", [&] { map->GetKey(INT_MAX); }}, {"key before the start", [&] { map->GetKey(INT_MIN); }},
    };
    for (const auto& b : bad) EXPECT_THROW(b.call(), EStringListError) << b.what;
    EXPECT_EQ(map->GetCount(), 1);
    // The failed SetItem at index 5 was given v3, and this shows that it kept no reference to it.
    EXPECT_EQ(RefsOf(v3), r3);

    map->Add(u"c", v3);
    map->Clear();
    EXPECT_EQ(map->GetCount(), 0);
    EXPECT_EQ(RefsOf(v2), r2);
    EXPECT_EQ(RefsOf(v3), r3);
    // A cleared map can be used again. This entry is left inside so that the end of the block also
    // tests the release by the map itself.
    map->Add(u"d", v3);
    EXPECT_EQ(RefsOf(v3), r3 + 1);
  }
  EXPECT_EQ(RefsOf(v3), r3);

  // The pointer maps answer bad indexes the same way.
  auto pointers = TNxPointerMap::New();
  EXPECT_THROW(pointers->GetItem(0), EStringListError);
  EXPECT_THROW(pointers->Remove(-1), EStringListError);
  auto classes = TNxClassMap::New();
  EXPECT_THROW(classes->SetItem(0, nullptr), EStringListError);
}

// A sorted map keeps its keys in order as entries come and go; an interface map
// refuses to load entries.
TEST(SerializableMaps, SortedKeysAndInterfaceEntriesFromATree) {
  auto map = TNxPointerMap::New();
  int a = 0;
  for (const char16_t* k : {u"c", u"A", u"b"}) map->Add(k, &a);
  EXPECT_EQ(map->Add(u"C", nullptr), 3);  // present while unsorted: the count
  EXPECT_EQ(map->GetValue(u"c"), &a);
  map->SetSorted(true);
  EXPECT_EQ(map->Add(u"B", nullptr), 1);  // present while sorted: where it stands
  EXPECT_EQ(map->GetValue(u"b"), &a);
  // An absent key set on a sorted map goes to its place in the order, between "A" and "b", and not
  // to the end.
  map->SetValue(u"aa", &a);
  EXPECT_EQ(ItemsOf(map->GetAllKeys()), (std::vector<String>{u"A", u"aa", u"b", u"c"}));
  EXPECT_EQ(map->IndexOfKey(u"C"), 3);
  EXPECT_EQ(map->RemoveKey(u"AA"), &a);
  // The removal moves the later entries up: "b" stood at 2 behind "aa" and is now at 1.
  EXPECT_EQ(map->IndexOfKey(u"b"), 1);
  EXPECT_EQ(map->IndexOfKey(u"aa"), -1);

  auto tree = NewBinaryDataTree();
  // An empty interface map can still be saved, which gives a node to put an entry into by hand.
  // Loading then meets an entry that it has to refuse.
  NxMarshal()->Save(tree, u"m", Supports<INxSerializable>(TNxInterfaceMap::New()));
  INxDataTreeNodePtr m = tree->GetChild(u"m");
  ASSERT_TRUE(m);
  m->AddChild(u"Key")->SetAsString(u"k");
  m->AddChild(u"Value")->SetAsInteger(1);
  EXPECT_TRUE(nx_test::RaisesWith<ENxList>([&] { NxMarshal()->Load(tree, u"m"); },
                                           "Interface objekt nepodporuje deserializáciu"));
  auto intfs = TNxInterfaceMap::New();
  intfs->Add(u"k", TIntfPtr<IInterface>(TNxInteger::New(1).get()));
  EXPECT_TRUE(nx_test::RaisesWith<ENxList>([&] { Supports<INxSerializable>(intfs)->Save(NewBinaryDataTree()); },
                                           "Interface objekt nepodporuje serializáciu"));
}

// Every container class comes back from the marshaller by its class id; boxed values
// keep the ends of their ranges and clear to their empty values; NewOrNil answers none
// exactly for the default.
TEST(BoxedValues, ClassIdsRangesAndDefaults) {
  // Pairs of an object and the class id it must report. The pointer, class and interface
  // containers are empty, since with an entry their Save raises ENxList.
  const std::pair<INxSerializablePtr, const char16_t*> objects[] = {
      {Supports<INxSerializable>(TNxStringList::New()), u"StringList"},
      {Supports<INxSerializable>(TNxGUIDList::New()), u"GUIDList"},
      {Supports<INxSerializable>(TNxPointerList::New()), u"PointerList"},
      {Supports<INxSerializable>(TNxIntegerList::New()), u"IntegerList"},
      {Supports<INxSerializable>(TNxInterfaceList::New()), u"InterfaceList"},
      {Supports<INxSerializable>(TNxPointerMap::New()), u"PointerMap"},
      {Supports<INxSerializable>(TNxClassMap::New()), u"ClassMap"},
      {Supports<INxSerializable>(TNxInterfaceMap::New()), u"InterfaceMap"},
      {Supports<INxSerializable>(TNxSerializableMap::New()), u"SerializableMap"},
      {TNxInteger::New(INT_MIN), u"Integer"},
      {TNxInt64::New(LLONG_MIN), u"Int64"},
      {TNxBoolean::New(true), u"Boolean"},
      {TNxString::New(u"Ťava\u0000x"), u"String"},
  };
  for (const auto& [object, id] : objects) {
    ASSERT_TRUE(object) << StringToUtf8(id);
    EXPECT_EQ(object->GetClassID(), id);
    // Created from the id alone, which works only if the marshaller knows the class by exactly
    // this name; then the object is cloned as well.
    INxSerializablePtr made = NxMarshal()->CreateObject(id);
    ASSERT_TRUE(made) << StringToUtf8(id);
    EXPECT_EQ(made->GetClassID(), id);
    INxSerializablePtr copy = NxMarshal()->CloneObject(object);
    ASSERT_TRUE(copy) << StringToUtf8(id);
    EXPECT_EQ(copy->GetClassID(), id);
  }
  // The limits of the range along with 0 and -1, so a loss of the sign or a narrowing on the way
  // through the copy would show.
  for (Integer v : {INT_MIN, INT_MAX, 0, -1}) {
    auto copy = Supports<INxInteger>(NxMarshal()->CloneObject(TNxInteger::New(v)));
    EXPECT_EQ(copy->GetValue(), v);
  }
  for (Int64 v : {Int64(LLONG_MIN), Int64(LLONG_MAX), Int64(0)}) {
    auto copy = Supports<INxInt64>(NxMarshal()->CloneObject(TNxInt64::New(v)));
    EXPECT_EQ(copy->GetValue(), v);
  }
  auto text = Supports<INxString>(NxMarshal()->CloneObject(TNxString::New(u"Ťava")));
  EXPECT_EQ(text->GetValue(), u"Ťava");
  auto yes = Supports<INxBoolean>(NxMarshal()->CloneObject(TNxBoolean::New(true)));
  EXPECT_TRUE(yes->GetValue());

  auto i = TNxInteger::New(5);
  i->Clear();
  EXPECT_EQ(i->GetValue(), 0);
  auto b = TNxBoolean::New(true);
  b->Clear();
  EXPECT_FALSE(b->GetValue());
  auto s = TNxString::New(u"x");
  s->Clear();
  EXPECT_EQ(s->GetValue(), u"");
  auto l = TNxInt64::New(LLONG_MAX);
  l->Clear();
  EXPECT_EQ(l->GetValue(), 0);

  // Both values are tried against both defaults: null must mean equal to the default and not
  // false, so a false whose default is true is still boxed.
  EXPECT_FALSE(TNxBoolean::NewOrNil(true, true));
  ASSERT_TRUE(TNxBoolean::NewOrNil(true, false));
  EXPECT_TRUE(TNxBoolean::NewOrNil(true, false)->GetValue());
  ASSERT_TRUE(TNxBoolean::NewOrNil(false, true));
  EXPECT_FALSE(TNxBoolean::NewOrNil(false, true)->GetValue());
  EXPECT_FALSE(TNxString::NewOrNil(u"", u""));
  EXPECT_FALSE(TNxString::NewOrNil(u"Ťava", u"Ťava"));
  // An empty string is boxed as well when the default is something else, so a caller can tell it
  // from a value left at its default.
  ASSERT_TRUE(TNxString::NewOrNil(u"", u"x"));
  EXPECT_EQ(TNxString::NewOrNil(u"", u"x")->GetValue(), u"");
  ASSERT_TRUE(TNxInteger::NewOrNil(INT_MIN, INT_MAX));
  EXPECT_EQ(TNxInteger::NewOrNil(INT_MIN, INT_MAX)->GetValue(), INT_MIN);
  EXPECT_FALSE(TNxInteger::NewOrNil(0, 0));
}

}  // namespace

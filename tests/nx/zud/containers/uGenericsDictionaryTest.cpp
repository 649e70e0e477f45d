// The reference-counted dictionary, its case-insensitive variant and their factories.
#include <gtest/gtest.h>

#include "nx/zud/text/iGenericsSpecializedCollectionsFactory.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/containers/uGenericsDictionary.h"

#include <algorithm>
#include <map>
#include <random>

namespace {

// Has no members of its own; the tests read its RefCount, so a reference that a dictionary takes
// or drops shows up as a change of one.
class TDictionaryCounted : public TInterfacedObject {};

// Runs f and turns the two expected exception types into one text, class name first and message
// after it, so that one comparison checks both. A call that raises nothing gives "none"; another
// exception type passes through and fails the test.
template <class D>
String ErrorOf(D&& f) {
  try {
    f();
  } catch (const EListError& e) {
    return u"EListError: " + e.Message();
  } catch (const EArgumentOutOfRangeException& e) {
    return u"EArgumentOutOfRangeException: " + e.Message();
  }
  return u"none";
}

TEST(NxDictionary, EmptyDictionary) {
  auto d = CFxDictionaryFactory<String, Integer>::New();
  EXPECT_EQ(d->GetCount(), 0);
  EXPECT_FALSE(d->GetEnumerator()->MoveNext());
  EXPECT_EQ(d->GetKeys()->ToArray().size(), 0u);
  EXPECT_EQ(d->GetValues()->ToArray().size(), 0u);
  Integer n = 0;
  for (auto p : *d) n += p.Value;
  EXPECT_EQ(n, 0);
}

TEST(NxDictionary, OperationsAndErrors) {
  // A null comparer and a capacity of 0 are both accepted: string keys then compare exactly, and
  // the dictionary still takes new entries.
  auto d = CFxDictionaryFactory<String, Integer>::New(nullptr, 0);
  d->Add(u"a", 1);
  // The refused Add must leave the stored value alone, so the next line still reads 1 and not 2.
  EXPECT_EQ(ErrorOf([&] { d->Add(u"a", 2); }), u"EListError: Duplicates not allowed");
  EXPECT_EQ(d->GetItem(u"a"), 1);
  d->AddOrSetValue(u"a", 3);
  d->AddOrSetValue(u"b", 4);
  EXPECT_EQ(d->GetItem(u"a"), 3);
  EXPECT_EQ(ErrorOf([&] { d->GetItem(u"zz"); }), u"EListError: Item not found");
  // SetItem overwrites but does not insert. Unlike AddOrSetValue it raises for an absent key, and
  // the count below stays 2.
  EXPECT_EQ(ErrorOf([&] { d->SetItem(u"zz", 1); }), u"EListError: Item not found");
  EXPECT_EQ(d->GetCount(), 2);
  d->SetItem(u"b", 5);
  // Starts at 9 so that the 5, and later the 0, can only come from TryGetValue. A miss overwrites
  // the variable with the default value instead of leaving the old one in it.
  Integer v = 9;
  EXPECT_TRUE(d->TryGetValue(u"b", v));
  EXPECT_EQ(v, 5);
  EXPECT_FALSE(d->TryGetValue(u"A", v));  // keys are exact
  EXPECT_EQ(v, 0);
  EXPECT_TRUE(d->ContainsKey(u"a"));
  EXPECT_FALSE(d->ContainsKey(u"A"));
  EXPECT_TRUE(d->ContainsValue(5));
  EXPECT_FALSE(d->ContainsValue(4));
  // Extracting an absent key raises nothing: the pair carries the key that was asked for and a
  // default value, and the count does not move.
  auto missing = d->ExtractPair(u"zz");
  EXPECT_EQ(missing.Key, u"zz");
  EXPECT_EQ(missing.Value, 0);
  EXPECT_EQ(d->GetCount(), 2);
  d->Remove(u"zz");
  auto p = d->ExtractPair(u"a");
  EXPECT_EQ(p.Key, u"a");
  EXPECT_EQ(p.Value, 3);
  EXPECT_EQ(d->GetCount(), 1);
  d->Add(u"c", 6);
  // The order of enumeration is not part of the contract checked here, so the pairs go into an
  // ordered map, and the keys below are sorted before they are compared.
  std::map<String, Integer> seen;
  for (auto pair : *d) seen[pair.Key] = pair.Value;
  EXPECT_EQ(seen, (std::map<String, Integer>{{u"b", 5}, {u"c", 6}}));
  auto keys = d->GetKeys()->ToArray();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (TArray<String>{u"b", u"c"}));
  EXPECT_EQ(d->GetKeys(), d->GetKeys());  // one live view
  d->TrimExcess();
  d->Clear();
  EXPECT_EQ(d->GetCount(), 0);
  EXPECT_EQ(d->GetKeys()->Count(), 0);
}

TEST(NxDictionary, RangeForOverAFactoryResult) {
  auto make = [] {
    auto d = CFxDictionaryFactory<Integer, String>::New();
    d->Add(1, u"a");
    d->Add(2, u"b");
    return d;
  };
  std::map<Integer, String> seen;
  // The loop runs over the returned pointer itself. A range-for extends the life of that temporary
  // to the end of the loop, so the only reference to the dictionary survives; with *make() the
  // temporary could be gone before the first pass.
  for (auto p : make()) seen[p.Key] = p.Value;
  EXPECT_EQ(seen, (std::map<Integer, String>{{1, u"a"}, {2, u"b"}}));
}

TEST(NxDictionary, NegativeCapacityIsRefused) {
  EXPECT_EQ(ErrorOf([] { CFxDictionaryFactory<Integer, Integer>::New(nullptr, -1); }),
            u"EArgumentOutOfRangeException: Argument out of range");
}

TEST(NxDictionary, EnumeratorRefusesAChangedDictionary) {
  auto d = CFxDictionaryFactory<Integer, Integer>::New();
  for (Integer i = 0; i < 10; ++i) d->Add(i, i);
  auto e = d->GetEnumerator();
  // The first step has to succeed, so that the exception below can only come from the Add made
  // between the two steps.
  ASSERT_TRUE(e->MoveNext());
  d->Add(100, 1);
  EXPECT_THROW(e->MoveNext(), EInvalidOperation);
}

TEST(NxDictionary, GuidKeysAndObjectValuesAreNotOwned) {
  auto d = CFxDictionaryFactory<TGUID, TObject*>::New();
  auto* obj = new TObject;
  const TGUID g = TGUID::Parse("{159D94F0-E6BE-4CF6-8AB9-F72C57529DD9}");
  d->Add(g, obj);
  // The GUID is parsed anew, which shows that keys match by value.
  EXPECT_TRUE(d->ContainsKey(TGUID::Parse("{159D94F0-E6BE-4CF6-8AB9-F72C57529DD9}")));
  EXPECT_EQ(d->ExtractPair(g).Value, obj);
  // The pointer goes in again after the extraction so that Clear meets it as a stored value. If
  // the dictionary owned its values, the delete at the end would free the object a second time.
  d->Add(g, obj);
  d->Clear();
  d = nullptr;
  delete obj;  // still ours: the dictionary never freed it
}

TEST(NxDictionary, InterfaceValuesAreReleasedWhenTheyLeave) {
  TIntfPtr<TDictionaryCounted> a = new TDictionaryCounted;
  // Taken while only a holds the object, so the counts below are relative to it.
  const int base = a->RefCount();
  {
    auto d = CFxDictionaryFactory<Integer, TIntfPtr<IInterface>>::New();
    d->Add(1, a.get());
    d->Add(2, a.get());
    d->AddOrSetValue(3, a.get());
    // Three entries hold one reference apiece. Remove(1) drops one and writing null over entry 2
    // drops another, which leaves base + 1 for entry 3; the end of the block destroys the
    // dictionary and brings the count back to base.
    EXPECT_EQ(a->RefCount(), base + 3);
    d->Remove(1);
    d->AddOrSetValue(2, nullptr);
    EXPECT_EQ(a->RefCount(), base + 1);
    EXPECT_TRUE(d->ContainsValue(a.get()));
  }
  EXPECT_EQ(a->RefCount(), base);
}

TEST(NxDictionary, AnswersOneGuidForEveryInstantiation) {
  auto d1 = CFxDictionaryFactory<String, Integer>::New();
  auto d2 = CFxDictionaryFactory<TGUID, Integer>::New();
  EXPECT_TRUE((Supports<INxDictionary<String, Integer>>(d1)));
  EXPECT_TRUE((Supports<INxDictionary<TGUID, Integer>>(d2)));
  // The IID is the same whatever the key and value types are, so a query by GUID cannot tell two
  // instantiations apart; the caller has to know the types.
  EXPECT_EQ((INxDictionary<String, Integer>::IID), (INxDictionary<Integer, String>::IID));
  EXPECT_EQ((INxDictionary<String, Integer>::IID), TGUID::Parse("{159D94F0-E6BE-4CF6-8AB9-F72C57529DD9}"));
}

TEST(NxDictionary, CustomComparer) {
  // Equality and hash must agree: strings that compare equal need the same hash, or a lookup could
  // miss them. Here both use the length, so "ab", "xy" and "cd" are one key and the second Add
  // counts as a duplicate.
  auto byLength = TEqualityComparer<String>::Construct([](const String& a, const String& b) { return a.size() == b.size(); },
                                                       [](const String& s) { return Integer(s.size()); });
  auto d = CFxDictionaryFactory<String, Integer>::New(byLength, 4);
  d->Add(u"ab", 1);
  EXPECT_TRUE(d->ContainsKey(u"xy"));
  EXPECT_THROW(d->Add(u"cd", 2), EListError);
}

// The parameter trees index their children by name through this dictionary.
TEST(NxCaseInsensitiveDictionary, KeysIgnoreCase) {
  auto d = CFxSpecializedCollectionsFactory<String>::NewCaseInsensitiveDictionary();
  EXPECT_TRUE((Supports<INxDictionary<String, String>>(d)));
  d->Add(u"abc", u"x");
  EXPECT_TRUE(d->ContainsKey(u"ABC"));
  EXPECT_TRUE(d->ContainsKey(u"aBc"));
  String v;
  EXPECT_TRUE(d->TryGetValue(u"ABC", v));
  EXPECT_EQ(v, u"x");
  // The key is stored folded to upper case, not as it was given, so "abc" comes back as "ABC" from
  // the key view, from extraction and from enumeration.
  EXPECT_EQ(d->GetKeys()->ToArray(), (TArray<String>{u"ABC"}));
  EXPECT_EQ(ErrorOf([&] { d->Add(u"Abc", u"y"); }), u"EListError: Duplicates not allowed");
  EXPECT_EQ(d->GetItem(u"abC"), u"x");
  d->SetItem(u"ABc", u"z");
  EXPECT_EQ(d->GetItem(u"abc"), u"z");
  EXPECT_EQ(ErrorOf([&] { d->GetItem(u"q"); }), u"EListError: Item not found");
  EXPECT_EQ(ErrorOf([&] { d->SetItem(u"q", u"1"); }), u"EListError: Item not found");
  auto p = d->ExtractPair(u"abc");
  EXPECT_EQ(p.Key, u"ABC");
  EXPECT_EQ(p.Value, u"z");
  // An absent key is folded as well before it is handed back, so the caller does not get its own
  // spelling.
  auto missing = d->ExtractPair(u"zz");
  EXPECT_EQ(missing.Key, u"ZZ");
  EXPECT_EQ(missing.Value, u"");
  // Slovak letters fold by the locale's case mapping.
  d->AddOrSetValue(u"žltý kôň", u"1");
  // Both spellings fold to one key, so this call replaces "1" and the count stays 1.
  d->AddOrSetValue(u"ŽLTÝ KÔŇ", u"2");
  EXPECT_EQ(d->GetCount(), 1);
  EXPECT_EQ(d->GetItem(u"Žltý Kôň"), u"2");
  d->Remove(u"žLTÝ kôň");
  EXPECT_EQ(d->GetCount(), 0);
  d->AddOrSetValue(u"n1", u"v");
  for (auto pair : *d) EXPECT_EQ(pair.Key, u"N1");
}

TEST(NxCaseInsensitiveDictionary, InterfaceValuesByName) {
  TIntfPtr<TDictionaryCounted> child = new TDictionaryCounted;
  const int base = child->RefCount();
  {
    auto index = CFxSpecializedCollectionsFactory<TIntfPtr<IInterface>>::NewCaseInsensitiveDictionary();
    index->Add(u"Name", child.get());
    TIntfPtr<IInterface> found;
    EXPECT_TRUE(index->TryGetValue(u"NAME", found));
    EXPECT_TRUE(found == TIntfPtr<IInterface>(child.get()));
    // A failed lookup sets the variable to null, which also releases the reference the earlier hit
    // put there. Without that release the count could not return to base after the block.
    EXPECT_FALSE(index->TryGetValue(u"other", found));
    EXPECT_EQ(found, nullptr);
  }
  EXPECT_EQ(child->RefCount(), base);
}

// Random keyed operations on a plain and a case-insensitive dictionary, against a map
// kept by the rules: exact keys, or keys stored upper-cased by the locale (lone
// surrogates, characters beyond the BMP and letters without an upper case among them);
// the values, the errors, the extracted pairs and the stored keys.
TEST(NxCaseInsensitiveDictionary, OperationsAgainstReference) {
  const String pool[] = {u"a", u"A", u"\u017E", u"\u017D", u"\u00DF", u"\u01C5", u"\u0131", u"I", u"\u0130",
                         u"\U0001F600", String(1, char16_t(0xD800)), u"", u" ", u"\u00E1", u"\u00C1", u"ss"};
  const unsigned seed = 3107;
  // The fixed seed repeats the same sequence on each run, so the round named in the trace is
  // enough to reproduce a failure.
  std::mt19937 rnd(seed);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << ", round " << round);
    const bool folding = round % 2;
    auto d = folding ? CFxSpecializedCollectionsFactory<Integer>::NewCaseInsensitiveDictionary()
                     : CFxDictionaryFactory<String, Integer>::New();
    std::map<String, Integer> ref;
    // Gives the key as the dictionary is expected to store it. The dictionary receives the raw key
    // and the map the normalised one: "aA" and "AA" share an entry in the folding rounds and stay
    // apart in the plain ones.
    auto norm = [&](const String& k) { return folding ? ZUDString::AnsiUpperCase(k) : k; };
    for (int step = 0; step < 60; ++step) {
      String key;
      // Joins one or two pieces from the pool. The empty piece makes the empty key possible too.
      for (size_t n = 1 + rnd() % 2; n > 0; --n) key += pool[rnd() % std::size(pool)];
      const String k = norm(key);
      const Integer v = Integer(rnd() % 5);
      // Looked up before the operation, so present and at describe the state the call starts from.
      // The iterator must not be read after erase(k), so the extraction case compares the value
      // first and erases afterwards.
      const auto at = ref.find(k);
      const bool present = at != ref.end();
      const std::string shown = StringToUtf8(key);
      switch (rnd() % 8) {
        case 0:
          EXPECT_EQ(ErrorOf([&] { d->Add(key, v); }), present ? u"EListError: Duplicates not allowed" : u"none")
              << shown;
          // emplace leaves an existing entry as it is, which matches an Add refused as a
          // duplicate.
          ref.emplace(k, v);
          break;
        case 1: d->AddOrSetValue(key, v), ref[k] = v; break;
        case 2: d->Remove(key), ref.erase(k); break;
        case 3: {
          const auto pair = d->ExtractPair(key);
          EXPECT_EQ(pair.Key, k) << shown;
          EXPECT_EQ(pair.Value, present ? at->second : 0) << shown;
          ref.erase(k);
          break;
        }
        case 4: {
          // Values run from 0 to 4, so 77 would reveal a miss that leaves the variable untouched.
          Integer got = 77;
          EXPECT_EQ(d->TryGetValue(key, got), present) << shown;
          EXPECT_EQ(got, present ? at->second : 0) << shown;
          EXPECT_EQ(d->ContainsKey(key), present) << shown;
          break;
        }
        case 5: {
          Integer got = -1;
          EXPECT_EQ(ErrorOf([&] { got = d->GetItem(key); }), present ? u"none" : u"EListError: Item not found")
              << shown;
          if (present) EXPECT_EQ(got, at->second) << shown;
          break;
        }
        case 6:
          EXPECT_EQ(ErrorOf([&] { d->SetItem(key, v); }), present ? u"none" : u"EListError: Item not found")
              << shown;
          if (present) at->second = v;
          break;
        default:
          EXPECT_EQ(d->ContainsValue(v),
                    std::any_of(ref.begin(), ref.end(), [&](const auto& p) { return p.second == v; }));
      }
      // The count is compared besides the contents because a key enumerated twice would collapse
      // in the map below and go unnoticed. ASSERT stops at the first difference, since later steps
      // would start from diverged states.
      ASSERT_EQ(d->GetCount(), Integer(ref.size()));
      std::map<String, Integer> seen;
      for (auto p : *d) seen[p.Key] = p.Value;
      ASSERT_EQ(seen, ref);
    }
  }
}

}  // namespace

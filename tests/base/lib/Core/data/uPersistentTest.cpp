#include "base/lib/Core/data/uPersistent.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "base/lib/Core/data/uHierarchicalPersistent.h"
#include "nx/zud/uError.h"

#include "tests/base/lib/Core/PersistenceTestHelpers.h"

namespace {

using persistence_test::ErrorCodeOf;
using persistence_test::Hex;

// A small tree node with one integer value, for the streaming tests.
class TTestNode : public TNxHierarchicalPersistent {
 public:
  Integer Value = 0;
  std::vector<String>* LoadedLog = nullptr;
  void ReadData(TNxReader* Reader) override {
    Value = Reader->ReadInteger();
    ReadMembers(Reader);
  }
  void WriteData(TNxWriter* Writer) override {
    Writer->WriteInteger(Value);
    WriteMembers(Writer);
  }
  void Loaded() override;
  // Loads replace the whole content at once.
  const std::type_info* ContentExchangeClass() const override { return &typeid(TTestNode); }
  void ExchangeContent(TNxPersistent& AOther) override {
    TNxHierarchicalPersistent::ExchangeContent(AOther);
    std::swap(Value, static_cast<TTestNode&>(AOther).Value);
  }
  TTestNode* Node(Integer i) const { return static_cast<TTestNode*>(Member(i)); }
};

std::vector<String> gLoaded;
void TTestNode::Loaded() {
  TNxHierarchicalPersistent::Loaded();
  gLoaded.push_back(IntToStr(Value));
}

class TOtherNode : public TNxHierarchicalPersistent {};
class TUnregisteredNode : public TNxHierarchicalPersistent {};
// A persistent class outside the hierarchical family.
class TPlainPersistent : public TNxPersistent {};

const bool gRegistered = [] {
  RegisterPersistentClass(990001, PersistentClassOf<TTestNode>());
  RegisterPersistentClass(990002, PersistentClassOf<TOtherNode>());
  RegisterPersistentClass(990003, PersistentClassOf<TPlainPersistent>());
  return true;
}();

TBytes Written(const std::function<void(TNxWriter&)>& write) {
  TNRLMemoryStream s;
  {
    TNxWriter w(&s, 4096);
    write(w);
  }
  return s.ToBytes();
}



TEST(PersistentEncoding, IntegersTakeTheSmallestTag) {
  struct Case {
    Int64 value;
    bool as64;
    TBytes bytes;
  } cases[] = {
      {0, false, Hex({0x02, 0x00})},
      {127, false, Hex({0x02, 0x7F})},
      {128, false, Hex({0x03, 0x80, 0x00})},
      {-128, false, Hex({0x02, 0x80})},
      {-129, false, Hex({0x03, 0x7F, 0xFF})},
      {32767, false, Hex({0x03, 0xFF, 0x7F})},
      {32768, false, Hex({0x04, 0x00, 0x80, 0x00, 0x00})},
      {-40000, false, Hex({0x04, 0xC0, 0x63, 0xFF, 0xFF})},
      {5, true, Hex({0x02, 0x05})},
      {2147483647, true, Hex({0x04, 0xFF, 0xFF, 0xFF, 0x7F})},
      {2147483648LL, true, Hex({0x13, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00})},
      {-2147483649LL, true, Hex({0x13, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF})},
  };
  for (const auto& c : cases) {
    TBytes b = Written([&](TNxWriter& w) {
      if (c.as64)
        w.WriteInteger(static_cast<Int64>(c.value));
      else
        w.WriteInteger(static_cast<Integer>(c.value));
    });
    EXPECT_EQ(b, c.bytes) << c.value;
    TNRLMemoryStream s(b);
    TNxReader r(&s, 4096);
    EXPECT_EQ(r.ReadInt64(), c.value);
  }
}

TEST(PersistentEncoding, StringsChooseTheirForm) {
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteString(u""); }), Hex({0x12, 0, 0, 0, 0}));
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteString(u"abc"); }), Hex({0x06, 0x03, 0x61, 0x62, 0x63}));
  TBytes longAscii = Written([](TNxWriter& w) { w.WriteString(String(256, u'x')); });
  ASSERT_EQ(longAscii.size(), 5u + 256);
  EXPECT_EQ(TBytes(longAscii.begin(), longAscii.begin() + 5), Hex({0x0C, 0x00, 0x01, 0x00, 0x00}));
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteString(u"abá"); }),
            Hex({0x14, 0x04, 0, 0, 0, 0x61, 0x62, 0xC3, 0xA1}));
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteString(u"áé"); }), Hex({0x12, 0x02, 0, 0, 0, 0xE1, 0x00, 0xE9, 0x00}));
  // An unpaired surrogate cannot go through UTF-8 without loss: it is kept as UTF-16.
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteString(String(u"ab") + char16_t(0xD800)); })[0], vaWString);

  for (String text : {String(u""), String(u"abc"), String(256, u'x'), String(u"abá"), String(u"Kód partnera"),
                      String(u"áé"), String(u"a\U0001F600b"), String(u"ab") + char16_t(0xDC00)}) {
    TBytes b = Written([&](TNxWriter& w) { w.WriteString(text); });
    TNRLMemoryStream s(b);
    TNxReader r(&s, 4096);
    EXPECT_EQ(r.ReadString(), text);
  }
}

TEST(PersistentEncoding, SingleByteStringsReadInTheAnsiCodePage) {
  TNRLMemoryStream s(Hex({0x06, 0x02, 0x9A, 0xE1, 0x0C, 0x01, 0, 0, 0, 0x8E}));
  TNxReader r(&s, 4096);
  EXPECT_EQ(r.ReadString(), u"šá");
  EXPECT_EQ(r.ReadString(), u"Ž");
}

TEST(PersistentEncoding, FloatsAreExactExtendedValues) {
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteFloat(12.5); }),
            Hex({0x05, 0, 0, 0, 0, 0, 0, 0, 0xC8, 0x02, 0x40}));
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteFloat(-1.0); }),
            Hex({0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xBF}));
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteFloat(0.0); }), Hex({0x05, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           0.1,
                           -123456.789,
                           1e300,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           4.9406564584124654e-320,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity()};
  for (double v : values) {
    Byte ext[10];
    DoubleToExtended(v, ext);
    double back = ExtendedToDouble(ext);
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v)) << v;
  }
  Byte ext[10];
  DoubleToExtended(std::numeric_limits<double>::quiet_NaN(), ext);
  EXPECT_TRUE(std::isnan(ExtendedToDouble(ext)));
}

TEST(PersistentEncoding, ExtendedValuesRoundToTheNearestDouble) {
  // 1 + 2^-53 lies exactly between two doubles: ties go to the even one (1.0);
  // a hair above goes up.
  Byte tie[10] = {0x00, 0x04, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(ExtendedToDouble(tie), 1.0);
  Byte above[10] = {0x01, 0x04, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(ExtendedToDouble(above), std::nextafter(1.0, 2.0));
  // Too large for a double: infinity; too small: zero.
  Byte huge[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F};
  EXPECT_TRUE(std::isinf(ExtendedToDouble(huge)));
  Byte tiny[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00};
  EXPECT_EQ(ExtendedToDouble(tiny), 0.0);
}

TEST(PersistentEncoding, ReadFloatAcceptsEveryNumberTag) {
  TBytes b = Written([](TNxWriter& w) {
    w.WriteFloat(2.5);
    w.WriteInteger(static_cast<Int64>(5000000000LL));
    w.WriteInteger(-7);
  });
  TBytes dbl = Hex({0x15});
  double d = 0.25;
  for (int i = 0; i < 8; ++i) dbl.push_back(static_cast<Byte>(std::bit_cast<uint64_t>(d) >> (8 * i)));
  b.insert(b.end(), dbl.begin(), dbl.end());
  TNRLMemoryStream s(b);
  TNxReader r(&s, 4096);
  EXPECT_EQ(r.ReadFloat(), 2.5);
  EXPECT_EQ(r.ReadFloat(), 5000000000.0);
  EXPECT_EQ(r.ReadFloat(), -7.0);
  EXPECT_EQ(r.ReadFloat(), 0.25);
}

TEST(PersistentEncoding, WrongTagsAndShortStreamsFailAsReadErrors) {
  auto failsWith = [](TBytes bytes, const std::function<void(TNxReader&)>& read, const String& text) {
    TNRLMemoryStream s(bytes);
    TNxReader r(&s, 4096);
    try {
      read(r);
      ADD_FAILURE() << "no error";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), text);
    }
  };
  failsWith(Hex({0x13, 1, 0, 0, 0, 0, 0, 0, 0}), [](TNxReader& r) { r.ReadInteger(); }, SNxInvalidPropertyValue);
  failsWith(Hex({0x06, 0x01, 0x41}), [](TNxReader& r) { r.ReadInteger(); }, SNxInvalidPropertyValue);
  failsWith(Hex({0x02, 0x01}), [](TNxReader& r) { r.ReadString(); }, SNxInvalidPropertyValue);
  failsWith(Hex({0x02, 0x01}), [](TNxReader& r) { r.ReadBoolean(); }, SNxInvalidPropertyValue);
  failsWith(Hex({0x04, 0x01, 0x02}), [](TNxReader& r) { r.ReadInteger(); }, SNxStreamReadError);
  failsWith(Hex({}), [](TNxReader& r) { r.ReadValue(); }, SNxStreamReadError);
  // A length beyond the bytes left is refused before anything is allocated.
  failsWith(Hex({0x0C, 0xFF, 0xFF, 0xFF, 0x7F, 0x41}), [](TNxReader& r) { r.ReadString(); }, SNxStreamReadError);
  failsWith(Hex({0x12, 0x00, 0x00, 0x00, 0x80}), [](TNxReader& r) { r.ReadString(); }, SNxStreamReadError);
  failsWith(Hex({0x14, 0x03, 0x00, 0x00, 0x00, 0x41}), [](TNxReader& r) { r.ReadString(); }, SNxStreamReadError);
}

TEST(PersistentEncoding, ListChecksSkipTheWrongValue) {
  TNRLMemoryStream s(Written([](TNxWriter& w) {
    w.WriteListBegin();
    w.WriteString(u"abc");
    w.WriteBoolean(true);
    w.WriteListEnd();
  }));
  TNxReader r(&s, 4096);
  r.ReadListBegin();
  EXPECT_FALSE(r.EndOfList());
  EXPECT_THROW(r.ReadListEnd(), EReadError);  // steps over "abc"
  EXPECT_TRUE(r.ReadBoolean());
  EXPECT_TRUE(r.EndOfList());
  r.ReadListEnd();
}

TEST(PersistentEncoding, ReaderLeavesTheStreamAfterTheLastConsumedByte) {
  TNRLMemoryStream s(Written([](TNxWriter& w) {
    w.WriteInteger(300);
    w.WriteString(u"rest");
  }));
  {
    TNxReader r(&s, 4096);
    EXPECT_EQ(r.ReadInteger(), 300);
  }
  EXPECT_EQ(s.Position(), 3);
  // Small buffers refill across values.
  s.SetPosition(0);
  TNxReader r(&s, 2);
  EXPECT_EQ(r.ReadInteger(), 300);
  EXPECT_EQ(r.ReadString(), u"rest");
}

// ---------------------------------------------------------------------------

TTestNode* MakeTree() {
  auto* root = NxCreate<TTestNode>();
  root->Value = 1;
  auto* a = NxCreate<TTestNode>();
  a->Value = 2;
  auto* b = NxCreate<TTestNode>();
  b->Value = 3;
  auto* c = NxCreate<TTestNode>();
  c->Value = 4;
  root->Add(a);
  a->Add(b);
  root->Add(c);
  return root;
}

TEST(PersistentObjects, TreesRoundTripAndLoadedRunsOnceInPreOrderAfterTheWholeRead) {
  std::unique_ptr<TTestNode> root(MakeTree());
  TBytes bytes = root->SaveToBytes();
  // id 990001 as vaInt32, value, count, members...
  EXPECT_EQ(TBytes(bytes.begin(), bytes.begin() + 9), Hex({0x04, 0x31, 0x1b, 0x0f, 0x00, 0x02, 0x01, 0x02, 0x02}));

  gLoaded.clear();
  std::unique_ptr<TTestNode> copy(NxCreate<TTestNode>());
  copy->LoadFromBytes(bytes);
  EXPECT_EQ(gLoaded, (std::vector<String>{u"1", u"2", u"3", u"4"}));
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_EQ(copy->Node(0)->Value, 2);
  EXPECT_EQ(copy->Node(0)->Node(0)->Value, 3);
  EXPECT_EQ(copy->Node(0)->Owner(), copy.get());
  EXPECT_EQ(copy->Node(1)->Value, 4);
  EXPECT_FALSE(copy->State().Contains(TNxPersistentStateItem::Loading));
  EXPECT_EQ(copy->SaveToBytes(), bytes);
}

TEST(PersistentObjects, StreamPositionStandsAfterTheObject) {
  std::unique_ptr<TTestNode> a(MakeTree());
  std::unique_ptr<TTestNode> b(NxCreate<TTestNode>());
  b->Value = 77;
  TNRLMemoryStream s;
  a->SaveToStream(&s);
  Int64 end = s.Position();
  b->SaveToStream(&s);
  s.SetPosition(0);
  std::unique_ptr<TTestNode> r1(NxCreate<TTestNode>()), r2(NxCreate<TTestNode>());
  r1->LoadFromStream(&s);
  EXPECT_EQ(s.Position(), end);
  r2->LoadFromStream(&s);
  EXPECT_EQ(r2->Value, 77);
}

TEST(PersistentObjects, TooShortStreamsChangeNothing) {
  for (TBytes bytes : {Hex({}), Hex({0x02})}) {
    std::unique_ptr<TTestNode> n(NxCreate<TTestNode>());
    n->Value = 9;
    n->LoadFromBytes(bytes);
    EXPECT_EQ(n->Value, 9);
  }
}

TEST(PersistentObjects, ClassChecks) {
  std::unique_ptr<TOtherNode> other(NxCreate<TOtherNode>());
  TBytes otherBytes = other->SaveToBytes();
  std::unique_ptr<TTestNode> n(NxCreate<TTestNode>());
  try {
    n->LoadFromBytes(otherBytes);
    FAIL();
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), 1751);
    EXPECT_EQ(e.Message(), u"Nesprávny dátový stream. Očakávaná trieda: TTestNode, načítaná trieda: TOtherNode");
  }
  EXPECT_EQ(ErrorCodeOf([&] { n->LoadFromBytes(Hex({0x04, 0x01, 0x02, 0x03, 0x04, 0x00})); }), 1750);
  std::unique_ptr<TUnregisteredNode> u(NxCreate<TUnregisteredNode>());
  EXPECT_EQ(ErrorCodeOf([&] { u->SaveToBytes(); }), 1750);
  EXPECT_EQ(ErrorCodeOf([&] { n->Assign(other.get()); }), 1752);
  // A member stream whose class is not of the hierarchical family is an invalid cast.
  TBytes bad = Hex({0x04, 0x31, 0x1b, 0x0f, 0x00, 0x02, 0x05, 0x02, 0x01, 0x04, 0x33, 0x1b, 0x0f, 0x00});
  EXPECT_THROW(n->LoadFromBytes(bad), EInvalidCast);
}

TEST(PersistentObjects, ClassIdsAreUniqueAndLookedUpExactly) {
  EXPECT_THROW(RegisterPersistentClass(990001, PersistentClassOf<TUnregisteredNode>()), EAssertionFailed);
  EXPECT_EQ(GetPersistentClassID(PersistentClassOf<TTestNode>()), 990001);
  EXPECT_TRUE(FindPersistentClass(990002) == PersistentClassOf<TOtherNode>());
  EXPECT_EQ(ErrorCodeOf([] { GetPersistentClassID(PersistentClassOf<TUnregisteredNode>()); }), 1750);
  EXPECT_EQ(ErrorCodeOf([] { FindPersistentClass(424242); }), 1750);
}

TEST(PersistentObjects, FailedSavesHandOutNothingAndFailedLoadsKeepTheObject) {
  std::unique_ptr<TTestNode> root(MakeTree());
  root->Node(1)->Add(NxCreate<TUnregisteredNode>());
  TNRLMemoryStream target;
  EXPECT_EQ(ErrorCodeOf([&] { root->SaveToStream(&target); }), 1750);
  EXPECT_EQ(target.Size(), 0);

  std::unique_ptr<TTestNode> good(MakeTree());
  TBytes bytes = good->SaveToBytes();
  bytes.pop_back();
  std::unique_ptr<TTestNode> n(MakeTree());
  n->Value = 42;
  EXPECT_THROW(n->LoadFromBytes(bytes), EReadError);
  EXPECT_EQ(n->Value, 42);
  EXPECT_EQ(n->Count(), 2);
}

TEST(PersistentObjects, HostileCountsAndNestingFailCleanly) {
  // A member count of 2^31-1 with nothing behind it.
  TBytes hugeCount = Hex({0x04, 0x31, 0x1b, 0x0f, 0x00, 0x02, 0x01, 0x04, 0xFF, 0xFF, 0xFF, 0x7F});
  std::unique_ptr<TTestNode> n(NxCreate<TTestNode>());
  EXPECT_THROW(n->LoadFromBytes(hugeCount), EReadError);
  TBytes negative = Hex({0x04, 0x31, 0x1b, 0x0f, 0x00, 0x02, 0x01, 0x02, 0xFF});
  EXPECT_THROW(n->LoadFromBytes(negative), EReadError);
  // Nesting far deeper than any real tree.
  TBytes deep;
  for (int i = 0; i < 5000; ++i) {
    TBytes level = Hex({0x04, 0x31, 0x1b, 0x0f, 0x00, 0x02, 0x00, 0x02, 0x01});
    deep.insert(deep.end(), level.begin(), level.end());
  }
  EXPECT_THROW(n->LoadFromBytes(deep), EReadError);
  EXPECT_EQ(n->Count(), 0);
}

TEST(PersistentObjects, ObjectsOutsideTheExchangeFamilyAreReadInPlace) {
  // Classes that do not move their content are read straight into the object.
  std::unique_ptr<TPlainPersistent> p(NxCreate<TPlainPersistent>());
  TBytes bytes = p->SaveToBytes();
  EXPECT_EQ(bytes, Hex({0x04, 0x33, 0x1b, 0x0f, 0x00}));
  p->LoadFromBytes(bytes);
}

TEST(PersistentObjects, VariantsCarryTheStream) {
  std::unique_ptr<TTestNode> root(MakeTree());
  Variant v = root->SaveToVariant();
  ASSERT_TRUE(v.IsArray());
  EXPECT_EQ(v.ArrayLowBound(), 0);
  EXPECT_EQ(v.AsBytes(), root->SaveToBytes());
  std::unique_ptr<TTestNode> copy(NxCreate<TTestNode>());
  copy->LoadFromVariant(v);
  EXPECT_EQ(copy->Count(), 2);
  copy->LoadFromVariant(Variant(5));  // not an array: nothing
  EXPECT_EQ(copy->Count(), 2);

  TNxVariantStream vs;
  EXPECT_EQ(vs.ReadFromVariant(v), static_cast<Integer>(root->SaveToBytes().size()));
  EXPECT_EQ(vs.Position(), 0);
  Variant out;
  vs.WriteToVariant(out);
  EXPECT_EQ(out.AsBytes(), v.AsBytes());
  vs.Clear();
  vs.WriteToVariant(out);
  EXPECT_TRUE(out.IsEmpty());
}

TEST(PersistentObjects, VariantStreamFiles) {
  nx_test::TTempFolder temp("nx_persistent");
  String file = temp.PathOf("tree.bin");
  std::unique_ptr<TTestNode> root(MakeTree());
  TNxVariantStream out;
  out.WriteObject(root.get());
  out.SaveToFile(file);
  TNxVariantStream in;
  in.LoadFromFile(file);
  EXPECT_EQ(in.ToBytes(), root->SaveToBytes());
  in.SetPosition(0);
  std::unique_ptr<TTestNode> copy(NxCreate<TTestNode>());
  in.ReadObject(copy.get());
  EXPECT_EQ(copy->Count(), 2);
}

// ---------------------------------------------------------------------------

TEST(HierarchicalPersistent, OwnershipMovesAndFreeingLeavesTheOwner) {
  std::unique_ptr<TTestNode> a(NxCreate<TTestNode>()), b(NxCreate<TTestNode>());
  EXPECT_EQ(a->Count(), 0);
  auto* m = NxCreate<TTestNode>();
  EXPECT_EQ(a->Add(m), 0);
  EXPECT_EQ(b->Add(m), 0);
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(m->Owner(), b.get());
  b->Remove(m);
  EXPECT_EQ(b->Count(), 0);
  EXPECT_EQ(m->Owner(), nullptr);
  TObject::Free(m);
  EXPECT_EQ(b->Count(), 0);

  auto* x = NxCreate<TTestNode>();
  b->Add(x);
  b->Add(NxCreate<TTestNode>());
  TObject::Free(x);  // leaves its owner
  EXPECT_EQ(b->Count(), 1);
  b->Delete(1);
  b->Delete(-1);
  EXPECT_EQ(b->Count(), 1);
  b->Delete(0);
  EXPECT_EQ(b->Count(), 0);
}

TEST(HierarchicalPersistent, ClearMoveAndSortMembers) {
  std::unique_ptr<TTestNode> root(MakeTree());
  root->Add(NxCreate<TTestNode>());
  root->Node(2)->Value = 0;
  root->MoveMember(0, 2);
  EXPECT_EQ(root->Node(2)->Value, 2);
  EXPECT_THROW(root->MoveMember(0, 3), EAssertionFailed);
  struct TByValue : TInterfaced<TInterfacedObject, IComparer<TNxHierarchicalPersistent*>> {
    Integer Compare(TNxHierarchicalPersistent* const& L, TNxHierarchicalPersistent* const& R) override {
      return static_cast<TTestNode*>(L)->Value - static_cast<TTestNode*>(R)->Value;
    }
  };
  root->SortMembers(TIntfPtr<IComparer<TNxHierarchicalPersistent*>>(NxCreate<TByValue>()));
  EXPECT_EQ(root->Node(0)->Value, 0);
  EXPECT_EQ(root->Node(2)->Value, 4);
  root->ClearMembers();
  EXPECT_EQ(root->Count(), 0);
  root->Add(NxCreate<TTestNode>());
  EXPECT_EQ(root->Count(), 1);
}

// Adds, removes, moves and deletes between a handful of nodes, against a model of ordered
// member lists: a node is in at most one member list and its owner is the node whose list
// holds it; a node cannot become a member of itself or of a node below it.
TEST(HierarchicalPersistent, RandomMemberOperationsFollowOrderedLists) {
  constexpr unsigned kSeed = 5104;
  std::mt19937 rng(kSeed);
  std::map<TTestNode*, TTestNode*> owner;                // every live node, with its owner
  std::map<TTestNode*, std::vector<TTestNode*>> members;  // the model's member lists
  Integer nextId = 0;
  auto make = [&] {
    auto* n = NxCreate<TTestNode>();
    n->Value = nextId++;
    owner[n] = nullptr;
    members[n];
  };
  for (int i = 0; i < 8; ++i) make();
  auto pick = [&] {
    auto it = owner.begin();
    std::advance(it, rng() % owner.size());
    return it->first;
  };
  auto isAtOrAbove = [&](TTestNode* up, TTestNode* n) {
    for (; n; n = owner[n])
      if (n == up) return true;
    return false;
  };
  std::function<void(TTestNode*)> forget = [&](TTestNode* n) {
    for (TTestNode* m : members[n]) forget(m);
    owner.erase(n);
    members.erase(n);
  };
  auto detach = [&](TTestNode* m) {
    if (TTestNode* o = owner[m]) {
      auto& list = members[o];
      list.erase(std::find(list.begin(), list.end(), m));
      owner[m] = nullptr;
    }
  };
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(testing::Message() << "seed " << kSeed << " step " << step);
    TTestNode* p = pick();
    TTestNode* m = pick();
    switch (rng() % 5) {
      case 0:
      case 1:
        if (isAtOrAbove(m, p)) {
          EXPECT_THROW(p->Add(m), EAssertionFailed) << m->Value << " into " << p->Value;
        } else {
          detach(m);
          members[p].push_back(m);
          owner[m] = p;
          EXPECT_EQ(p->Add(m), Integer(members[p].size()) - 1);
        }
        break;
      case 2:
        if (owner[m] == p) detach(m);
        p->Remove(m);
        break;
      case 3:
        if (!members[p].empty()) {
          Integer from = Integer(rng() % members[p].size()), to = Integer(rng() % members[p].size());
          TTestNode* moved = members[p][size_t(from)];
          members[p].erase(members[p].begin() + from);
          members[p].insert(members[p].begin() + to, moved);
          p->MoveMember(from, to);
        }
        break;
      default: {
        Integer index = Integer(rng() % (members[p].size() + 2)) - 1;  // -1 and Count among them
        if (index >= 0 && index < Integer(members[p].size())) {
          TTestNode* gone = members[p][size_t(index)];
          detach(gone);
          forget(gone);
        }
        p->Delete(index);
        if (owner.size() < 4) make();
      }
    }
    for (const auto& [n, o] : owner) {
      ASSERT_EQ(n->Owner(), o) << "node " << n->Value;
      ASSERT_EQ(n->Count(), Integer(members[n].size())) << "node " << n->Value;
      for (Integer i = 0; i < n->Count(); ++i) ASSERT_EQ(n->Member(i), members[n][size_t(i)]);
    }
  }
  std::vector<TTestNode*> roots;
  for (const auto& [n, o] : owner)
    if (!o) roots.push_back(n);
  for (TTestNode* r : roots) TObject::Free(r);
}

TEST(HierarchicalPersistent, EmptyNodeWritesCountZero) {
  std::unique_ptr<TTestNode> n(NxCreate<TTestNode>());
  TBytes bytes = n->SaveToBytes();
  EXPECT_EQ(TBytes(bytes.end() - 2, bytes.end()), Hex({0x02, 0x00}));
  std::unique_ptr<TTestNode> r(MakeTree());
  r->LoadFromBytes(bytes);
  EXPECT_EQ(r->Count(), 0);
}

}  // namespace

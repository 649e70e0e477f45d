/*
 * Checks the tagged binary encoding of single values and the streaming, loading and ownership of
 * persistent object trees. The encoding tests pass a writer's output through Written, compare it
 * with literal bytes or with the second encoder in ref, and then feed the bytes back to a reader.
 * The object tests build small trees of TTestNode, save and load them through byte arrays,
 * streams, variants and files, and look at the result or at the error. They depend on class ids
 * registered during static initialisation and on the shared gLoaded list. Two randomised tests
 * hold the value encoding and the reads to models written out here, and a third does the same for
 * member lists.
 */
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
#include <array>
#include <climits>
#include <cstring>
#include <variant>
#include <vector>

#include "base/lib/Core/data/uHierarchicalPersistent.h"
#include "nx/zud/runtime/uError.h"

#include "tests/base/lib/Core/PersistenceTestHelpers.h"

namespace {

using persistence_test::ErrorCodeOf;
using persistence_test::Hex;

// A small tree node with one integer value, for the streaming tests.
class TTestNode : public TNxHierarchicalPersistent {
 public:
  Integer Value = 0;
  std::vector<String>* LoadedLog = nullptr;
  // Must take the values in the order WriteData puts them: Value first, then the member count and
  // the members. The class id stands before this data in the stream and is not handled here.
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
  // Value has to be swapped along with the base part, or a load that goes through this exchange
  // would bring new members but keep the old number. The cast is unchecked and relies on AOther
  // being a TTestNode, the class named by ContentExchangeClass.
  void ExchangeContent(TNxPersistent& AOther) override {
    TNxHierarchicalPersistent::ExchangeContent(AOther);
    std::swap(Value, static_cast<TTestNode&>(AOther).Value);
  }
  // The cast is unchecked, so the caller must know that member i really is a TTestNode; other node
  // classes can be added to the same list.
  TTestNode* Node(Integer i) const { return static_cast<TTestNode*>(Member(i)); }
};

// Collects the Value of a node, as text, when its Loaded runs. Loads in the whole test program
// append to it, so a test that compares it must clear it first.
std::vector<String> gLoaded;
void TTestNode::Loaded() {
  TNxHierarchicalPersistent::Loaded();
  gLoaded.push_back(IntToStr(Value));
}

class TOtherNode : public TNxHierarchicalPersistent {};
// Left out of the registration below on purpose: saving it, or asking for its id, has to end in
// error 1750.
class TUnregisteredNode : public TNxHierarchicalPersistent {};
// A persistent class outside the hierarchical family.
class TPlainPersistent : public TNxPersistent {};

// The initialiser runs the registrations once, before the tests need them. Running them again
// would throw, because an id that is already taken is refused. In streams the ids appear low byte
// first: 990001 is 0x000F1B31, hence the bytes 31 1B 0F 00 in the expectations.
const bool gRegistered = [] {
  RegisterPersistentClass(990001, PersistentClassOf<TTestNode>());
  RegisterPersistentClass(990002, PersistentClassOf<TOtherNode>());
  RegisterPersistentClass(990003, PersistentClassOf<TPlainPersistent>());
  return true;
}();

// Returns exactly the bytes that the given calls produce on a fresh memory stream.
TBytes Written(const std::function<void(TNxWriter&)>& write) {
  TNRLMemoryStream s;
  {
    // The writer lives in its own scope because nothing flushes it explicitly: bytes still in its
    // 4096-byte buffer reach the stream when it is destroyed, which must happen before ToBytes.
    TNxWriter w(&s, 4096);
    write(w);
  }
  return s.ToBytes();
}



TEST(PersistentEncoding, IntegersTakeTheSmallestTag) {
  // The flag as64 picks the WriteInteger overload. Both overloads shrink the value, so 5 passed as
  // Int64 still takes tag 0x02, while 2147483648, one past the signed 32-bit range, needs tag 0x13
  // with eight bytes. Payloads are little-endian two's complement: -40000 is 0xFFFF63C0 and is
  // stored as C0 63 FF FF.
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
    // ReadInt64 serves for both overloads because it takes the short tags as well as 0x13, which
    // ReadInteger refuses.
    EXPECT_EQ(r.ReadInt64(), c.value);
  }
}

TEST(PersistentEncoding, StringsChooseTheirForm) {
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteString(u""); }), Hex({0x12, 0, 0, 0, 0}));
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteString(u"abc"); }), Hex({0x06, 0x03, 0x61, 0x62, 0x63}));
  // 256 characters are one more than the single count byte of tag 0x06 can hold, so tag 0x0C with
  // a four-byte length takes over: 1 + 4 + 256 bytes in total.
  TBytes longAscii = Written([](TNxWriter& w) { w.WriteString(String(256, u'x')); });
  ASSERT_EQ(longAscii.size(), 5u + 256);
  EXPECT_EQ(TBytes(longAscii.begin(), longAscii.begin() + 5), Hex({0x0C, 0x00, 0x01, 0x00, 0x00}));
  // Three characters make four UTF-8 bytes, fewer than the six of UTF-16, so the UTF-8 form wins
  // and its count is in bytes.
  EXPECT_EQ(Written([](TNxWriter& w) { w.WriteString(u"abá"); }),
            Hex({0x14, 0x04, 0, 0, 0, 0x61, 0x62, 0xC3, 0xA1}));
  // Here UTF-8 would need four bytes and UTF-16 needs four as well; the tie goes to UTF-16, whose
  // count is in 16-bit units, not bytes.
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
  // Two strings follow each other, one with a one-byte and one with a four-byte length. Their
  // bytes lie above 0x7F and are not valid UTF-8, so the expected letters come out only through a
  // single-byte code page.
  TNRLMemoryStream s(Hex({0x06, 0x02, 0x9A, 0xE1, 0x0C, 0x01, 0, 0, 0, 0x8E}));
  TNxReader r(&s, 4096);
  EXPECT_EQ(r.ReadString(), u"šá");
  EXPECT_EQ(r.ReadString(), u"Ž");
}

TEST(PersistentEncoding, FloatsAreExactExtendedValues) {
  // The payload is the 64-bit significand, low byte first, and then the 16-bit sign and exponent.
  // 12.5 is 1.5625 * 2^3, so the exponent is 16383 + 3 = 0x4002 and the top significand byte is
  // 0xC8, with the leading 1 stored explicitly.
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
    // The bit patterns are compared because 0.0 == -0.0 holds, so a plain comparison would miss a
    // lost sign.
    EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v)) << v;
  }
  Byte ext[10];
  DoubleToExtended(std::numeric_limits<double>::quiet_NaN(), ext);
  // NaN is unequal to itself, so it is tested by kind and not by value.
  EXPECT_TRUE(std::isnan(ExtendedToDouble(ext)));
}

TEST(PersistentEncoding, ExtendedValuesRoundToTheNearestDouble) {
  // 1 + 2^-53 lies exactly between two doubles: ties go to the even one (1.0);
  // a hair above goes up.
  Byte tie[10] = {0x00, 0x04, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  // A double drops the low 11 bits of the 64-bit significand. Here those bits are 0x400, exactly
  // half of the 0x800 that the last kept bit is worth; in the next array they are 0x401.
  EXPECT_EQ(ExtendedToDouble(tie), 1.0);
  Byte above[10] = {0x01, 0x04, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
  EXPECT_EQ(ExtendedToDouble(above), std::nextafter(1.0, 2.0));
  // Too large for a double: infinity; too small: zero.
  Byte huge[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x7F};
  // The exponent field 0x7FFE stands for 2^16383, while doubles end just below 2^1024. The field
  // 0x0001 further down stands for 2^-16382, far under the smallest subnormal, 2^-1074.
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
  // WriteFloat uses tag 0x05, so a value in the eight-byte double form, tag 0x15, is put together
  // by hand, low byte first.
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
  // Expects an EReadError with exactly this message. An exception of another type is not caught
  // here and so fails the test as well.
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
  // The stored number is 1 and would fit, but ReadInteger decides by the tag: a 64-bit value is
  // refused whatever its size.
  failsWith(Hex({0x13, 1, 0, 0, 0, 0, 0, 0, 0}), [](TNxReader& r) { r.ReadInteger(); }, SNxInvalidPropertyValue);
  failsWith(Hex({0x06, 0x01, 0x41}), [](TNxReader& r) { r.ReadInteger(); }, SNxInvalidPropertyValue);
  failsWith(Hex({0x02, 0x01}), [](TNxReader& r) { r.ReadString(); }, SNxInvalidPropertyValue);
  failsWith(Hex({0x02, 0x01}), [](TNxReader& r) { r.ReadBoolean(); }, SNxInvalidPropertyValue);
  failsWith(Hex({0x04, 0x01, 0x02}), [](TNxReader& r) { r.ReadInteger(); }, SNxStreamReadError);
  failsWith(Hex({}), [](TNxReader& r) { r.ReadValue(); }, SNxStreamReadError);
  // A length beyond the bytes left is refused before anything is allocated.
  failsWith(Hex({0x0C, 0xFF, 0xFF, 0xFF, 0x7F, 0x41}), [](TNxReader& r) { r.ReadString(); }, SNxStreamReadError);
  // The count 0x80000000 is in 16-bit units, so the text would need 2^32 bytes. The size has to be
  // worked out in more than 32 bits; doubled in 32 bits it would wrap to 0 and look as if it
  // fitted.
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
  // Succeeds only if the failed check consumed the whole string, tag, length and characters, and
  // left the reader at the start of the next value.
  EXPECT_TRUE(r.ReadBoolean());
  // Looks at the end mark without consuming it, which is why ReadListEnd can still read it
  // afterwards.
  EXPECT_TRUE(r.EndOfList());
  r.ReadListEnd();
}

TEST(PersistentEncoding, ReaderLeavesTheStreamAfterTheLastConsumedByte) {
  TNRLMemoryStream s(Written([](TNxWriter& w) {
    w.WriteInteger(300);
    w.WriteString(u"rest");
  }));
  {
    // The 4096-byte buffer can take in the following string too. When the reader is destroyed, the
    // stream has to be set back to the end of what was consumed: position 3, the tag and two bytes
    // of 300.
    TNxReader r(&s, 4096);
    EXPECT_EQ(r.ReadInteger(), 300);
  }
  EXPECT_EQ(s.Position(), 3);
  // Small buffers refill across values.
  s.SetPosition(0);
  // A two-byte buffer is smaller than the three-byte integer, so even this first value spans a
  // refill.
  TNxReader r(&s, 2);
  EXPECT_EQ(r.ReadInteger(), 300);
  EXPECT_EQ(r.ReadString(), u"rest");
}

// ---------------------------------------------------------------------------

TTestNode* MakeTree() {
  // Builds root 1 with members 2 and 4, and 3 below 2, so the values count up in pre-order. Add
  // hands the nodes to their owners, which leaves the caller with just the root to free.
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
  // The order is root 1, its member 2, then 3 below it, then 4. Four entries for four nodes also
  // rule out a second call on the same node.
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
  // Marks the border between two objects written back to back. The first load must stop exactly
  // here, whatever it read ahead, or the second would start inside or beyond its own class id.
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
    // Streams of zero or one byte are treated as holding no object: the load returns without an
    // error. A longer stream that breaks off inside the data throws EReadError instead.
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
  // The bytes form the id 0x04030201, which is not registered. That gives 1750, whereas a
  // registered but different class gives 1751, and Assign between different classes gives 1752.
  EXPECT_EQ(ErrorCodeOf([&] { n->LoadFromBytes(Hex({0x04, 0x01, 0x02, 0x03, 0x04, 0x00})); }), 1750);
  std::unique_ptr<TUnregisteredNode> u(NxCreate<TUnregisteredNode>());
  EXPECT_EQ(ErrorCodeOf([&] { u->SaveToBytes(); }), 1750);
  EXPECT_EQ(ErrorCodeOf([&] { n->Assign(other.get()); }), 1752);
  // A member stream whose class is not of the hierarchical family is an invalid cast.
  TBytes bad = Hex({0x04, 0x31, 0x1b, 0x0f, 0x00, 0x02, 0x05, 0x02, 0x01, 0x04, 0x33, 0x1b, 0x0f, 0x00});
  EXPECT_THROW(n->LoadFromBytes(bad), EInvalidCast);
}

TEST(PersistentObjects, ClassIdsAreUniqueAndLookedUpExactly) {
  // The refused call must leave the first registration in place, which the next line confirms.
  EXPECT_THROW(RegisterPersistentClass(990001, PersistentClassOf<TUnregisteredNode>()), EAssertionFailed);
  EXPECT_EQ(GetPersistentClassID(PersistentClassOf<TTestNode>()), 990001);
  EXPECT_TRUE(FindPersistentClass(990002) == PersistentClassOf<TOtherNode>());
  EXPECT_EQ(ErrorCodeOf([] { GetPersistentClassID(PersistentClassOf<TUnregisteredNode>()); }), 1750);
  EXPECT_EQ(ErrorCodeOf([] { FindPersistentClass(424242); }), 1750);
}

TEST(PersistentObjects, FailedSavesHandOutNothingAndFailedLoadsKeepTheObject) {
  std::unique_ptr<TTestNode> root(MakeTree());
  // The unregistered node hangs below node 4 and is therefore the last one in pre-order. The save
  // fails after the other nodes have been handled, yet the target must not receive any of them.
  root->Node(1)->Add(NxCreate<TUnregisteredNode>());
  TNRLMemoryStream target;
  EXPECT_EQ(ErrorCodeOf([&] { root->SaveToStream(&target); }), 1750);
  EXPECT_EQ(target.Size(), 0);

  std::unique_ptr<TTestNode> good(MakeTree());
  TBytes bytes = good->SaveToBytes();
  // The last byte is the zero of node 4's member count, so the load fails on its very last value,
  // when the rest of the tree has already been read.
  bytes.pop_back();
  std::unique_ptr<TTestNode> n(MakeTree());
  n->Value = 42;
  EXPECT_THROW(n->LoadFromBytes(bytes), EReadError);
  // Value 42 is the telling check: the stream holds 1 for the root, while the count is 2 in both
  // trees.
  EXPECT_EQ(n->Value, 42);
  EXPECT_EQ(n->Count(), 2);
}

TEST(PersistentObjects, HostileCountsAndNestingFailCleanly) {
  // A member count of 2^31-1 with nothing behind it.
  TBytes hugeCount = Hex({0x04, 0x31, 0x1b, 0x0f, 0x00, 0x02, 0x01, 0x04, 0xFF, 0xFF, 0xFF, 0x7F});
  std::unique_ptr<TTestNode> n(NxCreate<TTestNode>());
  EXPECT_THROW(n->LoadFromBytes(hugeCount), EReadError);
  // The count is the one-byte integer 0xFF, which is -1.
  TBytes negative = Hex({0x04, 0x31, 0x1b, 0x0f, 0x00, 0x02, 0x01, 0x02, 0xFF});
  EXPECT_THROW(n->LoadFromBytes(negative), EReadError);
  // Nesting far deeper than any real tree.
  TBytes deep;
  for (int i = 0; i < 5000; ++i) {
    // Nine bytes a level: the class id, value 0 and a member count of 1, which opens the next
    // level. The last level promises a member that is not there.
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
  // The class adds no data of its own, so the stream is the tagged class id alone.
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
  // Returns the number of bytes taken over and leaves the position at the start, ready for
  // reading.
  EXPECT_EQ(vs.ReadFromVariant(v), static_cast<Integer>(root->SaveToBytes().size()));
  EXPECT_EQ(vs.Position(), 0);
  Variant out;
  vs.WriteToVariant(out);
  EXPECT_EQ(out.AsBytes(), v.AsBytes());
  vs.Clear();
  // With no bytes in the stream the variant becomes empty, replacing the array that out still
  // held.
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
  // Reading an object starts at the current position, so it is set to the start explicitly instead
  // of relying on where LoadFromFile left it.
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
  // Adding a node that already has an owner moves it: it leaves the list of a, so the two owners
  // cannot both free it.
  EXPECT_EQ(b->Add(m), 0);
  EXPECT_EQ(a->Count(), 0);
  EXPECT_EQ(m->Owner(), b.get());
  // Remove detaches without freeing. The node then belongs to the caller, who has to free it.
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
  // With one member the valid index is 0. Both 1 and -1 are ignored without an error.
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
  // The target is the index after the move: values 2, 4, 0 become 4, 0, 2. The last valid index is
  // therefore 2, and 3 is refused below.
  root->MoveMember(0, 2);
  EXPECT_EQ(root->Node(2)->Value, 2);
  EXPECT_THROW(root->MoveMember(0, 3), EAssertionFailed);
  struct TByValue : TInterfaced<TInterfacedObject, IComparer<TNxHierarchicalPersistent*>> {
    Integer Compare(TNxHierarchicalPersistent* const& L, TNxHierarchicalPersistent* const& R) override {
      // A negative result puts L first, which sorts ascending. The difference cannot overflow with
      // the small values used here.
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
    // The lookup alone creates the empty list, so the node has an entry in both maps from the
    // start.
    members[n];
  };
  for (int i = 0; i < 8; ++i) make();
  auto pick = [&] {
    auto it = owner.begin();
    std::advance(it, rng() % owner.size());
    return it->first;
  };
  auto isAtOrAbove = [&](TTestNode* up, TTestNode* n) {
    // Walks from n through its owners to the root. It starts with n itself, so a node counts as at
    // or above itself.
    for (; n; n = owner[n])
      if (n == up) return true;
    return false;
  };
  // Drops a node and everything below it from the model, as deleting the real node frees its
  // members too. The recursion erases other map entries during the loop, which is fine because
  // std::map keeps references to the remaining ones valid.
  std::function<void(TTestNode*)> forget = [&](TTestNode* n) {
    for (TTestNode* m : members[n]) forget(m);
    owner.erase(n);
    members.erase(n);
  };
  auto detach = [&](TTestNode* m) {
    // Does nothing for a node without an owner; otherwise the node stays in the model as a root.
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
          // Detaching first also covers a node that is already in p's list: it moves to the end.
          // With [m, x] the list becomes [x, m] and Add returns 1, not 2.
          detach(m);
          members[p].push_back(m);
          owner[m] = p;
          EXPECT_EQ(p->Add(m), Integer(members[p].size()) - 1);
        }
        break;
      case 2:
        // When m is not a member of p, Remove must change nothing, so the model is left alone as
        // well.
        if (owner[m] == p) detach(m);
        p->Remove(m);
        break;
      case 3:
        if (!members[p].empty()) {
          // Both indices are below the old size. After the erase, to may equal the new size, which
          // is still a valid insert position: moving 0 to 2 among three members appends.
          Integer from = Integer(rng() % members[p].size()), to = Integer(rng() % members[p].size());
          TTestNode* moved = members[p][size_t(from)];
          members[p].erase(members[p].begin() + from);
          members[p].insert(members[p].begin() + to, moved);
          p->MoveMember(from, to);
        }
        break;
      default: {
        // With three members the index runs from -1 to 3, so both out-of-range ends occur and must
        // be ignored by Delete.
        Integer index = Integer(rng() % (members[p].size() + 2)) - 1;  // -1 and Count among them
        if (index >= 0 && index < Integer(members[p].size())) {
          TTestNode* gone = members[p][size_t(index)];
          // The node leaves its owner's list before its subtree is forgotten; otherwise p's list
          // would keep a pointer to a node that Delete is about to free.
          detach(gone);
          forget(gone);
        }
        p->Delete(index);
        // Refills the pool after deletions. It cannot become empty in between, because p stands
        // above the deleted node and survives, so pick has something to choose from.
        if (owner.size() < 4) make();
      }
    }
    // Compares the complete state after a step, so an operation that disturbs an uninvolved node
    // shows up at once.
    for (const auto& [n, o] : owner) {
      ASSERT_EQ(n->Owner(), o) << "node " << n->Value;
      ASSERT_EQ(n->Count(), Integer(members[n].size())) << "node " << n->Value;
      for (Integer i = 0; i < n->Count(); ++i) ASSERT_EQ(n->Member(i), members[n][size_t(i)]);
    }
  }
  // Freeing a root frees what is below it, so the roots are gathered first; freeing the members as
  // well would release them twice.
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
  // The target starts with two members. The load replaces them and does not append to them.
  r->LoadFromBytes(bytes);
  EXPECT_EQ(r->Count(), 0);
}

// The value encoding written from its table: the smallest integer tag, tag 19 beyond
// 32 bits, the exact 80-bit extended float, and the string forms by their byte counts.
namespace ref {

// Appends the bytes as they lie in memory, so the numbers come out low byte first only on a
// little-endian host.
void Put(TBytes& out, const void* p, size_t n) {
  auto b = static_cast<const Byte*>(p);
  out.insert(out.end(), b, b + n);
}

void Int32(TBytes& out, int32_t v) {
  if (v >= -128 && v <= 127) {
    out.push_back(2), out.push_back(Byte(int8_t(v)));
  } else if (v >= -32768 && v <= 32767) {
    int16_t w = int16_t(v);
    out.push_back(3), Put(out, &w, 2);
  } else {
    out.push_back(4), Put(out, &v, 4);
  }
}

void Int64(TBytes& out, int64_t v) {
  // Values within 32 bits share the short tags, so 5 is written identically by both functions.
  if (v >= INT32_MIN && v <= INT32_MAX) return Int32(out, int32_t(v));
  out.push_back(19), Put(out, &v, 8);
}

void Float(TBytes& out, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  // Moves the sign from bit 63 of the double to bit 15 of the 16-bit exponent word.
  uint16_t sign = uint16_t((bits >> 48) & 0x8000);
  int exp = int((bits >> 52) & 0x7FF);
  uint64_t frac = bits & ((uint64_t(1) << 52) - 1);
  uint64_t significand = 0;
  uint16_t e = 0;
  if (exp == 0x7FF) {
    // Infinity and NaN take the highest exponent. The fraction is kept, shifted by 11, so NaN bits
    // carry over.
    e = 0x7FFF, significand = (uint64_t(1) << 63) | (frac << 11);
  } else if (exp == 0 && frac == 0) {
    e = 0;
  } else if (exp == 0) {  // subnormal: normalise
    // Shifts until the leading 1 reaches bit 52, where a normal double has its implied one, and
    // lowers the exponent to match. The smallest subnormal has fraction 1: 52 shifts give 1 - 1023
    // - 52 + 16383 = 15309, which stands for 2^-1074.
    int shift = 0;
    while (!(frac & (uint64_t(1) << 52))) frac <<= 1, ++shift;
    e = uint16_t(1 - 1023 - shift + 16383), significand = frac << 11;
  } else {
    // Exchanges the exponent bias 1023 for 16383 and writes out the leading 1 that a double leaves
    // implied. For -2.5 the field 1024 becomes 16384, and with the sign 0xC000.
    e = uint16_t(exp - 1023 + 16383), significand = (uint64_t(1) << 63) | (frac << 11);
  }
  e |= sign;
  out.push_back(5), Put(out, &significand, 8), Put(out, &e, 2);
}

void Str(TBytes& out, const String& t) {
  std::string u = StringToUtf8(t);
  uint32_t n = uint32_t(t.size());
  // This test has to come first, because it settles ties in favour of UTF-16. A text of length
  // zero meets it too, as 0 >= 0, and gets tag 18 with count 0.
  if (u.size() >= 2 * t.size()) {
    out.push_back(18), Put(out, &n, 4), Put(out, t.data(), 2 * t.size());
  } else if (std::any_of(u.begin(), u.end(), [](char c) { return Byte(c) >= 0x80; })) {
    uint32_t m = uint32_t(u.size());
    out.push_back(20), Put(out, &m, 4), Put(out, u.data(), u.size());
  } else if (u.size() <= 255) {
    out.push_back(6), out.push_back(Byte(u.size())), Put(out, u.data(), u.size());
  } else {
    uint32_t m = uint32_t(u.size());
    out.push_back(12), Put(out, &m, 4), Put(out, u.data(), u.size());
  }
}

}  // namespace ref

// Random and extreme integers, floats and texts: the writer's bytes equal the
// encoding's, and the reader gives every value back.
TEST(PersistentEncoding, RandomValuesAgainstTheEncodingTable) {
  std::mt19937_64 rng(5101);
  const int64_t ints[] = {INT64_MIN, INT64_MIN + 1, int64_t(INT32_MIN) - 1, INT32_MIN, -32769, -32768, -129, -128,
                          -1, 0, 127, 128, 32767, 32768, INT32_MAX, int64_t(INT32_MAX) + 1, INT64_MAX};
  const double floats[] = {0.0, -0.0, 1.0, -2.5, 5e-324, -5e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                           -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  const String texts[] = {u"", u"abc", String(255, u'a'), String(256, u'a'), u"ab\u00E1", u"\u00E1\u00E9",
                          u"\U0001F600", u"a\U0001F600", String(u"\0", 1), u"\u4E2D\u6587x", u"\u20AC"};
  // Half the picks are range borders. The others are shifted right by 0 to 63 bits, so that short
  // values turn up as well as full 64-bit ones.
  auto pick64 = [&] { return rng() % 2 ? ints[rng() % std::size(ints)] : int64_t(rng()) >> (rng() % 64); };
  for (int round = 0; round < 4000; ++round) {
    int32_t v32 = int32_t(rng() % 2 ? int32_t(ints[rng() % std::size(ints)]) : int32_t(rng() >> (rng() % 64)));
    int64_t v64 = pick64();
    double d;
    if (rng() % 3 == 0) {
      d = floats[rng() % std::size(floats)];
    } else {
      // Raw random bits also yield NaNs and subnormals, which picking a random number from a range
      // would hardly produce.
      uint64_t bits = rng();
      std::memcpy(&d, &bits, 8);
    }
    String t;
    if (rng() % 3 == 0) {
      t = texts[rng() % std::size(texts)];
    } else {
      for (size_t k = 0, n = rng() % 8; k < n; ++k) {
        // The pool includes a high and a low surrogate. Drawn next to each other in that order
        // they form a valid pair; otherwise they stand alone.
        const char16_t pool[] = {u'a', u'Z', u'\x7F', u'\x80', u'\u00FF', u'\u0800', u'\uFFFF', u'\xD83D', u'\xDE00'};
        t += pool[rng() % std::size(pool)];
      }
    }
    bool b = rng() % 2;
    TBytes expected;
    ref::Int32(expected, v32);
    ref::Int64(expected, v64);
    ref::Float(expected, d);
    bool loneSurrogate = false;
    for (size_t k = 0; k < t.size(); ++k) {
      bool high = t[k] >= 0xD800 && t[k] < 0xDC00, low = t[k] >= 0xDC00 && t[k] < 0xE000;
      // A high surrogate followed by a low one is a pair, and both are stepped over. What remains
      // is unpaired: a high one without its partner, or a low one that comes first.
      if (high && k + 1 < t.size() && t[k + 1] >= 0xDC00 && t[k + 1] < 0xE000) {
        ++k;
      } else if (high || low) {
        loneSurrogate = true;
      }
    }
    if (loneSurrogate) {  // no UTF-8 form: kept as UTF-16
      uint32_t n = uint32_t(t.size());
      // Str chooses by UTF-8 size, which means nothing for such a text, so the UTF-16 form is
      // written directly.
      expected.push_back(18), ref::Put(expected, &n, 4), ref::Put(expected, t.data(), 2 * t.size());
    } else {
      ref::Str(expected, t);
    }
    // A boolean has no payload; the tag itself is the value.
    expected.push_back(b ? 9 : 8);
    TBytes got = Written([&](TNxWriter& w) {
      w.WriteInteger(Integer(v32));
      w.WriteInteger(Int64(v64));
      w.WriteFloat(d);
      w.WriteString(t);
      w.WriteBoolean(b);
    });
    ASSERT_EQ(got, expected) << round;
    TNRLMemoryStream s(got);
    TNxReader r(&s, 4096);
    ASSERT_EQ(r.ReadInteger(), v32);
    ASSERT_EQ(r.ReadInt64(), v64);
    double back = r.ReadFloat();
    if (std::isnan(d)) {
      ASSERT_TRUE(std::isnan(back));
    } else {
      // Compares the bytes so that a lost sign of zero is noticed.
      ASSERT_EQ(std::memcmp(&back, &d, 8), 0) << d;
    }
    ASSERT_EQ(r.ReadString(), t);
    ASSERT_EQ(r.ReadBoolean(), b);
  }
}

// Random byte streams (every tag, short and hostile lengths) through each read: the
// value the table gives, "Invalid property value" for a tag the read does not take,
// "Stream read error" for a stream that ends inside the value.
TEST(PersistentEncoding, RandomByteStreamsThroughTheReads) {
  std::mt19937 rng(51011);
  enum { kInteger, kInt64, kFloat, kString, kBoolean, kReads };
  for (int round = 0; round < 20000; ++round) {
    TBytes bytes;
    // About one stream in fifty is empty. Two thirds of the tags are below 23, which covers the
    // ones the model knows; the rest may be any byte.
    if (rng() % 50) bytes.push_back(Byte(rng() % 3 ? rng() % 23 : rng()));
    Byte tag = bytes.empty() ? 0 : bytes[0];
    bool asciiOnly = tag == 6 || tag == 12;
    for (size_t k = 0, n = bytes.empty() ? 0 : rng() % 14; k < n; ++k) bytes.push_back(Byte(asciiOnly && k > 4 ? rng() % 0x80 : rng()));
    if ((tag == 12 || tag == 18 || tag == 20) && bytes.size() >= 5 && rng() % 2) {
      // Mixes lengths that may fit with extreme ones. 0x80000000 is chosen for sizes that wrap
      // when doubled in 32 bits.
      uint32_t n = rng() % 3 ? uint32_t(rng() % 10) : std::array<uint32_t, 4>{0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0x40000000}[rng() % 4];
      std::memcpy(&bytes[1], &n, 4);
    }
    if (tag == 6 && bytes.size() >= 2 && rng() % 2) bytes[1] = Byte(rng() % 12);
    // Bytes above 0x7F would depend on the code page. Keeping to ASCII lets the model widen them
    // one by one.
    if (tag == 6 || tag == 12)
      for (size_t k = tag == 6 ? 2 : 5; k < bytes.size(); ++k) bytes[k] &= 0x7F;
    if (tag == 5 && bytes.size() >= 11) {  // the integer bit of the significand set exactly for a non-zero exponent
      bool zeroExponent = bytes[9] == 0 && (bytes[10] & 0x7F) == 0;
      bytes[8] = zeroExponent ? Byte(bytes[8] & 0x7F) : Byte(bytes[8] | 0x80);
    }
    // Drawn independently of the tag, so reads that do not accept the tag are tried as well.
    int read = int(rng() % kReads);

    // What the table says.
    const String invalid = SNxInvalidPropertyValue, short_ = SNxStreamReadError;
    // Counts the bytes after the tag, the payload that need measures against.
    const size_t have = bytes.size() ? bytes.size() - 1 : 0;
    const Byte* p = bytes.empty() ? nullptr : bytes.data() + 1;
    // Reads n little-endian bytes as a signed number. One byte 0xFF gives 255 first; bit 7 is set,
    // so 256 is subtracted and the result is -1.
    auto le = [&](size_t n) {
      int64_t v = 0;
      std::memcpy(&v, p, n);
      if (n < 8 && (v >> (8 * n - 1)) & 1) v -= int64_t(1) << (8 * n);
      return v;
    };
    std::variant<String, int64_t, double, bool> want;
    String error;
    // Notes the short-stream error as a side effect when fewer than n bytes follow the tag, so
    // callers just skip setting want.
    auto need = [&](uint64_t n) { return have >= n ? true : (error = short_, false); };
    bool intTag = tag >= 2 && tag <= 4;
    size_t intSize = tag == 2 ? 1 : tag == 3 ? 2 : 4;
    if (bytes.empty()) {
      error = short_;
    } else if (read == kInteger || read == kInt64 || read == kFloat) {
      if (intTag) {
        if (need(intSize)) want = le(intSize);
      } else if (tag == 19 && read != kInteger) {
        if (need(8)) want = le(8);
      } else if (tag == 5 && read == kFloat) {
        if (need(10)) {
          // Copies the ten bytes straight into a long double, which relies on the platform's
          // 80-bit format. The conversion to double then does the rounding that the reader has to
          // match.
          long double x = 0;
          std::memcpy(&x, p, 10);
          want = double(x);
        }
      } else if (tag == 21 && read == kFloat) {
        if (need(8)) {
          double x;
          std::memcpy(&x, p, 8);
          want = x;
        }
      } else {
        error = invalid;
      }
    } else if (read == kString) {
      if (tag == 6) {
        // The first check guards the access to p[0] itself. For 06 05 41 two bytes follow the tag
        // but 1 + 5 are needed, so a short stream is expected.
        if (need(1) && need(1 + uint64_t(p[0]))) want = String(p + 1, p + 1 + p[0]);
      } else if (tag == 12 || tag == 18 || tag == 20) {
        if (need(4)) {
          // le extends the sign, so 0x80000000 comes back negative; the mask restores the unsigned
          // length. The 64-bit type keeps 2 * n from wrapping below.
          uint64_t n = uint32_t(le(4) & 0xFFFFFFFF);
          uint64_t size = tag == 18 ? 2 * n : n;
          if (need(4 + size)) {
            if (tag == 12) want = String(p + 4, p + 4 + n);
            if (tag == 18) {
              String w(n, u'\0');
              std::memcpy(w.data(), p + 4, size);
              want = w;
            }
            if (tag == 20) want = Utf8ToString(std::string(reinterpret_cast<const char*>(p + 4), n));
          }
        }
      } else {
        error = invalid;
      }
    } else {
      if (tag == 8 || tag == 9) {
        want = tag == 9;
      } else {
        error = invalid;
      }
    }

    TNRLMemoryStream s(bytes);
    TNxReader r(&s, 4096);
    try {
      switch (read) {
        case kInteger: {
          Integer v = r.ReadInteger();
          // A read that returns although the model predicted an error fails here, before want,
          // which was not set, is looked at.
          ASSERT_TRUE(error.empty()) << round;
          ASSERT_EQ(v, std::get<int64_t>(want)) << round;
          break;
        }
        case kInt64: {
          Int64 v = r.ReadInt64();
          ASSERT_TRUE(error.empty()) << round;
          ASSERT_EQ(v, std::get<int64_t>(want)) << round;
          break;
        }
        case kFloat: {
          double v = r.ReadFloat();
          ASSERT_TRUE(error.empty()) << round;
          // An integer tag left an int64_t in want, so it is converted before the comparison with
          // what ReadFloat returned.
          double w = std::holds_alternative<int64_t>(want) ? double(std::get<int64_t>(want)) : std::get<double>(want);
          if (std::isnan(w)) {
            ASSERT_TRUE(std::isnan(v)) << round;
          } else {
            ASSERT_EQ(v, w) << round;
          }
          break;
        }
        case kString: {
          String v = r.ReadString();
          ASSERT_TRUE(error.empty()) << round;
          if (tag == 20) break;  // arbitrary bytes: any decoding, no crash
          ASSERT_EQ(v, std::get<String>(want)) << round;
          break;
        }
        default: {
          bool v = r.ReadBoolean();
          ASSERT_TRUE(error.empty()) << round;
          ASSERT_EQ(v, std::get<bool>(want)) << round;
        }
      }
    } catch (const EReadError& e) {
      // If the model expected a value, error is empty and cannot match the message, so an
      // unexpected failure is caught here too.
      ASSERT_EQ(e.Message(), error) << round << " tag " << int(tag) << " read " << read;
    }
  }
}

}  // namespace

namespace {
// A byte array of another low bound loads, an array of other values loads nothing; the
// variant stream copies a whole stream in at its own position and out at the target's.
TEST(PersistentObjects, VariantArraysAndStreamCopies) {
  {  // a byte array with another low bound loads; a non-byte array fails cleanly or loads nothing
    std::unique_ptr<TTestNode> root(MakeTree());
    TBytes bytes = root->SaveToBytes();
    std::unique_ptr<TTestNode> copy(NxCreate<TTestNode>());
    copy->LoadFromVariant(Variant::FromBytes(bytes, 1));
    EXPECT_EQ(copy->Count(), 2);
    std::unique_ptr<TTestNode> other(NxCreate<TTestNode>());
    // Both outcomes are accepted, an exception or a quiet return. What counts is that the target
    // still has no members.
    try {
      other->LoadFromVariant(VarArrayOf({Variant(4), Variant(1)}));
    } catch (const Exception&) {
    }
    EXPECT_EQ(other->Count(), 0);
  }
  {  // the variant stream copies a whole stream in at its own position
    TNxVariantStream vs;
    TBytes six = Hex({1, 2, 3, 4, 5, 6});
    vs.WriteBuffer(six.data(), 6);
    vs.SetPosition(2);
    TNRLMemoryStream src(Hex({9, 8}));
    // The source already stands at its end, yet its bytes 9 and 8 still arrive: LoadFromStream
    // takes the whole source whatever its position. They overwrite positions 2 and 3, and the 5
    // and 6 behind them stay.
    src.SetPosition(2);
    vs.LoadFromStream(&src);
    EXPECT_EQ(vs.ToBytes(), Hex({1, 2, 9, 8, 5, 6}));
    TNRLMemoryStream dst(Hex({7}));
    dst.SetPosition(1);
    // Position 4 must not matter when saving: all six bytes go out, placed after the 7 where dst
    // stands.
    vs.SetPosition(4);
    vs.SaveToStream(&dst);
    EXPECT_EQ(dst.ToBytes(), Hex({7, 1, 2, 9, 8, 5, 6}));
  }
}
}  // namespace

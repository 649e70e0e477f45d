/*
 * Exercises the binary data tree through its public handles: building nodes and attributes,
 * converting values between kinds, navigating, deleting, and streaming. Two helpers carry much of
 * it: Saved turns a tree into bytes and Loaded builds a new tree from bytes, so round trips can be
 * checked by value and by comparing a second save with the first. The tests share no state, as
 * each makes its own trees. The later ones push at limits: damaged input, a very deep tree, and
 * numbers at the edges of their types.
 */
#include "base/lib/Core/data/uDataTree.h"

#include "nx/zud/streams/iZUDGuid.h"
#include "tests/base/lib/Core/PersistenceTestHelpers.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace {

using persistence_test::Hex;

// Cuts the buffer to the stream's Size, so that comparisons cover just the bytes written and not
// spare room behind them.
TBytes Saved(const INxDataTreeNodePtr& ANode) {
  TBytesStream stream;
  ANode->SaveToStream(&stream);
  TBytes bytes = stream.Bytes();
  bytes.resize(static_cast<size_t>(stream.Size()));
  return bytes;
}

// Errors raised by LoadFromStream pass straight through, which the broken-stream test relies on.
INxDataTreeNodePtr Loaded(const TBytes& ABytes) {
  auto tree = NewBinaryDataTree();
  TBytesStream stream(ABytes);
  tree->LoadFromStream(&stream);
  return tree;
}

TEST(BinaryDataTree, StreamLayoutIsByteExact) {
  // Even an empty tree writes its name, kind, value and two empty lists, each list being an opener
  // 1 followed by a closing 0.
  EXPECT_EQ(Saved(NewBinaryDataTree()), Hex({0x12, 0, 0, 0, 0, 2, 0, 2, 0, 1, 0, 1, 0}));

  auto root = NewBinaryDataTree();
  root->SetName(u"R");
  root->SetAsInteger(5);
  root->AddAttribute(u"a")->SetAsString(u"x");
  // Read in order: the name R, kind 0 with value 5, then the attribute list holding a, kind 4 and
  // x, closed by 0, and last an empty child list. Attributes come before children, and a change to
  // any of these bytes would make stored trees unreadable.
  EXPECT_EQ(Saved(root), Hex({6, 1, 'R', 2, 0, 2, 5, 1, 6, 1, 'a', 2, 4, 6, 1, 'x', 0, 1, 0}));
}

TEST(BinaryDataTree, EveryKindRoundTripsThroughTheStream) {
  const TGUID guid = ZUDGuid::ToGuid(u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
  auto root = NewBinaryDataTree();
  root->AddChild(u"i")->SetAsInteger(-7);
  // Needs more than 32 bits, so a value cut to Integer on the way would show up; the next one fits
  // easily but must still come back through the Int64 getter.
  root->AddChild(u"big")->SetAsInt64(0x123456789ALL);
  root->AddChild(u"small64")->SetAsInt64(3);
  root->AddChild(u"f")->SetAsFloat(2.5);
  root->AddChild(u"b")->SetAsBoolean(true);
  root->AddChild(u"s")->SetAsString(u"Žltý");
  root->AddChild(u"g")->SetAsGUID(guid);
  root->AddChild(u"d")->SetAsData({1, 2, 3});
  root->AddChild(u"empty")->SetAsData({});
  auto nested = root->AddChild(u"n");
  nested->AddChild(u"deep")->WriteStringAttribute(u"k", u"v");

  auto copy = Loaded(Saved(root));
  EXPECT_EQ(copy->GetChild(u"i")->GetAsInteger(), -7);
  EXPECT_EQ(copy->GetChild(u"big")->GetAsInt64(), 0x123456789ALL);
  EXPECT_EQ(copy->GetChild(u"small64")->GetAsInt64(), 3);
  EXPECT_EQ(copy->GetChild(u"f")->GetAsFloat(), 2.5);
  EXPECT_TRUE(copy->GetChild(u"b")->GetAsBoolean());
  EXPECT_EQ(copy->GetChild(u"s")->GetAsString(), u"Žltý");
  EXPECT_EQ(copy->GetChild(u"g")->GetAsGUID(), guid);
  EXPECT_EQ(copy->GetChild(u"d")->GetAsData(), Hex({1, 2, 3}));
  EXPECT_TRUE(copy->GetChild(u"empty")->GetAsData().empty());
  // Written as k and read as K: name lookup ignores case after loading too.
  EXPECT_EQ(copy->GetChild(u"n")->GetChild(u"deep")->ReadStringAttribute(u"K", u""), u"v");
  // Saving the copy again also catches a lost kind, which the getters could hide by converting.
  EXPECT_EQ(Saved(copy), Saved(root));
}

TEST(BinaryDataTree, ConversionsBetweenKinds) {
  auto node = NewBinaryDataTree();
  // Text that is not a number as a whole gives 0; the leading 12 is not used.
  node->SetAsString(u"12x");
  EXPECT_EQ(node->GetAsInteger(), 0);
  node->SetAsString(u"a");
  EXPECT_TRUE(node->GetAsBoolean());
  node->SetAsString(u"2.5");
  EXPECT_EQ(node->GetAsFloat(), 2.5);
  node->SetAsBoolean(true);
  EXPECT_EQ(node->GetAsInteger(), 1);
  // True turns into the text A, and the lower-case a above reads as true as well.
  EXPECT_EQ(node->GetAsString(), u"A");
  node->SetAsInteger(1);
  // The data form of an Integer is its four bytes, lowest first.
  EXPECT_EQ(node->GetAsData(), Hex({1, 0, 0, 0}));
  node->SetAsInt64(0x100000005LL);
  // 0x100000005 is 2^32 + 5; reading it as Integer keeps the low 32 bits, hence 5, while the text
  // shows the full number.
  EXPECT_EQ(node->GetAsInteger(), 5);
  EXPECT_EQ(node->GetAsString(), u"4294967301");
  node->SetAsFloat(-2.7);
  EXPECT_EQ(node->GetAsInteger(), -2);
  EXPECT_EQ(node->GetAsString(), u"-2.7");
  node->SetAsFloat(1e300);
  EXPECT_EQ(node->GetAsInteger(), 0);  // out of range: no undefined conversion
  // Data is read as UTF-16 text with the low byte first, so these four bytes are the two
  // characters of 42, which then parse as a number.
  node->SetAsData(Hex({'4', 0, '2', 0}));
  EXPECT_EQ(node->GetAsInteger(), 42);
  EXPECT_EQ(node->GetAsString(), u"42");
  const TGUID guid = ZUDGuid::CreateNew();
  node->SetAsGUID(guid);
  EXPECT_EQ(node->GetAsString().size(), 26u);
  EXPECT_TRUE(node->GetAsBoolean());
  node->SetAsString(ZUDGuid::Pack(guid));
  EXPECT_EQ(node->GetAsGUID(), guid);
  // An enum keeps one byte: 0x1FF becomes 0xFF.
  node->SetAsEnum(0x1FF);
  EXPECT_EQ(node->GetAsInteger(), 0xFF);
}

TEST(BinaryDataTree, NamedValuesAndDefaults) {
  auto node = NewBinaryDataTree();
  node->WriteInteger(u"x", 5, 0);
  EXPECT_EQ(node->ReadInteger(u"X", 9), 5);
  node->WriteInteger(u"x", 0, 0);  // equal to the default: the child goes
  EXPECT_FALSE(node->GetChild(u"x"));
  // The caller's default 9 comes back, not the 0 that was passed when writing.
  EXPECT_EQ(node->ReadInteger(u"x", 9), 9);
  node->WriteString(u"s", u"a", u"A");  // compared case-sensitively: stored
  EXPECT_EQ(node->ReadString(u"S", u""), u"a");
  node->WriteFloat(u"nan", std::nan(""), std::nan(""));  // NaNs always differ
  EXPECT_TRUE(std::isnan(node->ReadFloat(u"nan", 0)));
  // Empty data and a zero GUID count as defaults although none is passed, so no child is made.
  node->WriteData(u"d", {});
  EXPECT_FALSE(node->GetChild(u"d"));
  node->WriteGUID(u"g", TGUID{});
  EXPECT_FALSE(node->GetChild(u"g"));
  node->WriteEnum(u"e", 0x102);
  EXPECT_EQ(node->ReadEnum(u"e"), 2);

  node->WriteStringAttribute(u"ClassID", u"Foo", u"");
  node->WriteIntegerAttribute(u"n", 3, 0);
  EXPECT_EQ(node->ReadStringAttribute(u"classid", u""), u"Foo");
  EXPECT_EQ(node->ReadIntegerAttribute(u"N", 0), 3);
  // Attributes follow the same rule as children: writing the default removes the stored one.
  node->WriteIntegerAttribute(u"n", 0, 0);
  EXPECT_FALSE(node->GetAttribute(u"n"));
  EXPECT_EQ(node->ReadInt64Attribute(u"missing", 77), 77);
}

TEST(BinaryDataTree, NavigationAndSiblings) {
  auto root = NewBinaryDataTree();
  auto a = root->AddChild(u"a");
  // AddNode on a adds a sibling, not a child, so the root's children end up as a, b, c.
  auto b = a->AddNode(u"b");
  auto c = root->AddChild(u"c");
  EXPECT_EQ(root->GetFirstChild()->GetName(), u"a");
  EXPECT_EQ(root->GetLastChild()->GetName(), u"c");
  EXPECT_EQ(b->GetPrev()->GetName(), u"a");
  EXPECT_EQ(b->GetNext()->GetName(), u"c");
  EXPECT_EQ(b->GetFirst()->GetName(), u"a");
  EXPECT_EQ(b->GetLast()->GetName(), u"c");
  EXPECT_EQ(c->GetParent()->GetRoot()->GetName(), u"");
  EXPECT_FALSE(c->GetNext());
  // The root has no parent: no siblings to add, and it cannot be deleted.
  EXPECT_THROW(root->AddNode(u"x"), EAssertionFailed);
  EXPECT_THROW(root->Delete(), EAssertionFailed);
  // Without a parent the root is its own first sibling.
  EXPECT_EQ(root->GetFirst()->GetName(), root->GetName());
  auto attr = root->AddAttribute(u"p");
  // Add on an attribute appends to the owning node's list, making q the neighbour of p.
  attr->Add(u"q")->SetAsInteger(2);
  EXPECT_EQ(attr->GetLast()->GetName(), u"q");
  EXPECT_EQ(attr->GetNext()->GetAsInteger(), 2);
  EXPECT_THROW(root->GetPreviewString(), ENotImplemented);
  EXPECT_THROW(root->Assign(root), EAssertionFailed);
}

TEST(BinaryDataTree, LoadingAppendsAfterExistingChildren) {
  auto source = NewBinaryDataTree();
  source->AddChild(u"x");
  source->AddChild(u"y");
  auto target = NewBinaryDataTree();
  target->AddChild(u"a");
  target->AddChild(u"b");
  TBytesStream stream(Saved(source));
  target->LoadFromStream(&stream);
  std::vector<String> names;
  for (auto n = target->GetFirstChild(); n; n = n->GetNext()) names.push_back(n->GetName());
  EXPECT_EQ(names, (std::vector<String>{u"a", u"b", u"x", u"y"}));
}

TEST(BinaryDataTree, DeletedNodesAreNeverTouchedThroughOldHandles) {
  auto root = NewBinaryDataTree();
  auto child = root->AddChild(u"c");
  auto grandChild = child->AddChild(u"g");
  auto attr = child->AddAttribute(u"a");
  // A second handle to the same node. Deleting through it must also invalidate child, the node's
  // descendants and its attributes, since callers may still hold any of them.
  auto again = root->GetChild(u"c");
  again->Delete();
  EXPECT_FALSE(root->GetFirstChild());
  EXPECT_TRUE(nx_test::RaisesWithPart<EAssertionFailed>([&] { child->GetName(); }, "was deleted"));
  EXPECT_THROW(grandChild->SetAsInteger(1), EAssertionFailed);
  EXPECT_THROW(attr->GetAsString(), EAssertionFailed);
  // No attributes exist on the root yet; deleting them all is still allowed.
  root->DeleteAttributes();
  root->AddAttribute(u"x");
  auto x = root->GetAttribute(u"x");
  root->DeleteAttribute(u"X");
  EXPECT_THROW(x->SetAsInteger(1), EAssertionFailed);
  // The tree outlives the handle it was made with.
  INxDataTreeNodePtr kept = root->AddChild(u"k");
  root = nullptr;
  EXPECT_EQ(kept->GetParent()->GetFirstChild()->GetName(), u"k");
}

TEST(BinaryDataTree, BrokenStreamsRaise) {
  // Ends right after the kind, where the value should start.
  EXPECT_THROW(Loaded(Hex({0x12, 0, 0, 0, 0, 2, 0})), EReadError);
  EXPECT_THROW(Loaded(Hex({0x12, 0, 0, 0, 0, 2, 9, 2, 0, 1, 0, 1, 0})), EAssertionFailed);  // kind 9
  EXPECT_THROW(Loaded(Hex({0x12, 0, 0, 0, 0, 2, 0, 2, 0, 0})), EReadError);                 // a list opener expected
  // A data size the stream does not hold.
  EXPECT_THROW(Loaded(Hex({0x12, 0, 0, 0, 0, 2, 6, 4, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2})), EReadError);
}

TEST(BinaryDataTree, DeepTreesStreamWithoutRecursion) {
  auto root = NewBinaryDataTree();
  INxDataTreeNodePtr n = root;
  // Each node becomes the parent of the next, giving one level per step. Code that called itself
  // per level would need 50000 nested calls and could exhaust the stack.
  for (int i = 0; i < 50000; ++i) n = n->AddChild(u"n");
  n->SetAsInteger(42);
  n = nullptr;
  auto copy = Loaded(Saved(root));
  INxDataTreeNodePtr m = copy;
  int depth = 0;
  while (auto next = m->GetFirstChild()) {
    m = next;
    ++depth;
  }
  EXPECT_EQ(depth, 50000);
  EXPECT_EQ(m->GetAsInteger(), 42);
}

TEST(BinaryDataTree, FilesAndExtensions) {
  nx_test::TTempFolder folder;
  auto root = NewBinaryDataTree();
  root->SetTreeID(u"tree");
  root->WriteString(u"s", u"x", u"");
  const String file = folder.Path() + u"/tree.bin";
  root->SaveToFile(file);
  auto copy = NewBinaryDataTree();
  copy->LoadFromFile(file);
  EXPECT_EQ(copy->ReadString(u"s", u""), u"x");
  EXPECT_EQ(copy->GetTreeID(), u"");  // the id is not streamed
  // A child reports the id set on the root, so the id belongs to the whole tree.
  EXPECT_EQ(root->GetFirstChild()->GetTreeID(), u"tree");

  // A handle answers interfaces of the tree's extensions.
  auto other = NewBinaryDataTree();
  // The distinct name tells which object answers below: ext would mean the extension, s the child
  // itself.
  other->SetName(u"ext");
  root->AddExtension(TIntfPtr<IInterface>(other.get()));
  auto viaChild = Supports<INxDataTreeNode>(root->GetFirstChild());
  ASSERT_TRUE(viaChild);
  EXPECT_EQ(viaChild->GetName(), u"s");  // its own interface first
  root->RemoveExtension(TIntfPtr<IInterface>(other.get()));
}

}  // namespace

namespace {

// Values at the extremes of every kind, on a node and on an attribute, read back in every
// kind: each read is a value or an error of the framework, never a crash, and the tree
// goes through its stream and back to the same bytes.
// A Float read as Int64 is the number truncated toward zero wherever the truncated number
// is an Int64 at all; the value travels through the stream first, as a stored tree does.
TEST(BinaryDataTree, FloatsReadAsInt64TruncateTowardZeroOverTheWholeRange) {
  // A fixed seed gives the same values on each run, and the failure message prints it.
  constexpr unsigned kSeed = 5117;
  std::mt19937_64 rng(kSeed);
  const double two63 = 9223372036854775808.0;
  // Includes the largest double below 2^63, which is 2^63 - 1024, and -2^63, which is exactly
  // INT64_MIN. 2^63 itself is left out because no Int64 can hold it. At 1e18 doubles are 128
  // apart, so the added 0.5 rounds away.
  std::vector<double> values = {0.0, -0.0, 0.5, -0.5, 1.999, -1.999, 4503599627370497.0, 9.2e18, -9.2e18,
                                std::nextafter(two63, 0.0), -two63, std::nextafter(-two63, 0.0), 1e18 + 0.5};
  for (int i = 0; i < 4000; ++i) {
    // magnitudes spread over every power of two below 2^63, with a fraction where one fits
    int exponent = int(rng() % 63);
    // 4503599627370496 is 2^52, so the factor lies in [1, 2) and, with exponents 0 to 62, the
    // result stays below 2^63. Exponent 0 gives values such as 1.75, which must truncate to 1.
    double v = std::ldexp(1.0 + double(rng() % (uint64_t(1) << 52)) / 4503599627370496.0, exponent);
    values.push_back(rng() % 2 ? -v : v);
  }
  auto reference = [](double v) { return static_cast<Int64>(std::trunc(v)); };  // |v| < 2^63 here
  auto root = NewBinaryDataTree();
  // All children share one name; duplicates are kept in order, which lets the loop below pair them
  // with values by index.
  for (double v : values) root->AddChild(u"v")->SetAsFloat(v);
  auto loaded = Loaded(Saved(root));
  size_t i = 0;
  for (auto n = loaded->GetFirstChild(); n; n = n->GetNext(), ++i) {
    // Stops before values is indexed past its end; the check after the loop catches too few nodes.
    ASSERT_LT(i, values.size());
    EXPECT_EQ(n->GetAsInt64(), reference(values[i])) << "seed " << kSeed << " value " << values[i];
    // Compares equal for 0.0 and -0.0, so the sign of zero is not checked here.
    EXPECT_EQ(n->GetAsFloat(), values[i]);
  }
  EXPECT_EQ(i, values.size());
}

TEST(BinaryDataTree, ExtremeValuesReadInEveryKind) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<std::function<void(const INxDataTreeNodePtr&, const TIntfPtr<INxDataTreeAttribute>&)>> writes;
  // 2147483648.0 and -2147483649.0 lie one step outside Int32, and 9223372036854775808.0 one past
  // INT64_MAX.
  for (double d : {std::nan(""), inf, -inf, 1e300, -1e300, 2147483648.0, -2147483649.0, 9223372036854775808.0,
                   -9223372036854775808.0, 1e19, -0.0, std::numeric_limits<double>::denorm_min()})
    writes.push_back([d](const INxDataTreeNodePtr& n, const TIntfPtr<INxDataTreeAttribute>& a) {
      n->SetAsFloat(d);
      a->SetAsFloat(d);
    });
  // Widening to Int64 before the -1 and +1 avoids overflow in 32-bit arithmetic.
  for (Int64 v : {INT64_MIN, INT64_MAX, Int64(INT32_MIN) - 1, Int64(INT32_MAX) + 1})
    writes.push_back([v](const INxDataTreeNodePtr& n, const TIntfPtr<INxDataTreeAttribute>& a) {
      n->SetAsInt64(v);
      a->SetAsInt64(v);
    });
  // Twenty nines exceed Int64, the next text is one below INT64_MIN, and 1e400 is beyond a double.
  for (const char16_t* s : {u"99999999999999999999", u"-9223372036854775809", u"1e400", u"NaN", u"-INF", u"",
                            u"2147483648", u"\u00E1", u"0.5"})
    writes.push_back([s](const INxDataTreeNodePtr& n, const TIntfPtr<INxDataTreeAttribute>& a) {
      n->SetAsString(s);
      a->SetAsString(s);
    });
  // The odd sizes do not divide into two-byte characters, and 9 and 17 are one byte more than an
  // Int64 and a GUID take.
  for (size_t size : {size_t(0), size_t(1), size_t(3), size_t(9), size_t(17)})
    writes.push_back([size](const INxDataTreeNodePtr& n, const TIntfPtr<INxDataTreeAttribute>&) {
      n->SetAsData(TBytes(size, 0x39));
    });
  writes.push_back([](const INxDataTreeNodePtr& n, const TIntfPtr<INxDataTreeAttribute>&) { n->SetAsEnum(INT32_MIN); });
  writes.push_back([](const INxDataTreeNodePtr& n, const TIntfPtr<INxDataTreeAttribute>&) { n->SetAsEnum(INT32_MAX); });
  for (size_t w = 0; w < writes.size(); ++w) {
    SCOPED_TRACE(w);
    auto root = NewBinaryDataTree();
    INxDataTreeNodePtr n = root->AddChild(u"n");
    TIntfPtr<INxDataTreeAttribute> a = n->AddAttribute(u"a");
    // A refused write is accepted. If the node's setter raises, the attribute's is skipped, and
    // the tree must still read and stream in whatever state that leaves.
    try {
      writes[w](n, a);
    } catch (const Exception&) {
    }
    const std::function<void()> reads[] = {
        [&] { n->GetAsInteger(); }, [&] { n->GetAsInt64(); },  [&] { n->GetAsFloat(); }, [&] { n->GetAsBoolean(); },
        [&] { n->GetAsString(); },  [&] { n->GetAsData(); },   [&] { n->GetAsGUID(); },  [&] { n->GetAsEnum(); },
        [&] { a->GetAsInteger(); }, [&] { a->GetAsInt64(); },  [&] { a->GetAsFloat(); }, [&] { a->GetAsBoolean(); },
        [&] { a->GetAsString(); },  [&] { a->GetAsGUID(); },
    };
    for (const auto& read : reads) {
      // Swallows only the framework's Exception; any other exception type escapes and fails the
      // test.
      try {
        read();
      } catch (const Exception&) {
      }
    }
    const TBytes bytes = Saved(root);
    // Bytes are compared because NaN never equals itself, so a comparison by value would fail on a
    // correct copy.
    ASSERT_EQ(Saved(Loaded(bytes)), bytes);
  }
}

}  // namespace

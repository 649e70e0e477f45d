/*
 * Pins the behaviour of parameter trees: their byte form, the rows form for lists of records, the
 * typed values of each node class, lookup, copying, comparison, texts, hashing and variant
 * helpers. Small builders make the trees, and ErrorCodeOf turns a raised framework error into a
 * number that can be compared. The fixed byte strings guard stored data, so a change in them means
 * that existing blobs read differently. The random tests compare the library with short reference
 * versions of its rules written here, using fixed seeds so that a failing round can be repeated.
 */
#include "base/lib/Core/data/uParams.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <random>

#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "nx/zud/text/uVariantARC.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/text/Collation.h"

#include "tests/base/lib/Core/PersistenceTestHelpers.h"

namespace {

using persistence_test::ErrorCodeOf;
using persistence_test::Hex;

// Owning pointer for trees made in these tests. Nodes reached through Params or NewFromDataType
// are held as raw pointers, since they belong to the tree they are in.
template <class T>
using TOwn = TOwnedPtr<T>;

// An empty, unnamed parameter list, which is the starting point of most tests.
TOwn<TNxParameters> NewRoot() { return TOwn<TNxParameters>(NxCreate<TNxParameters>()); }


// Joins the parts in order, so that expected blobs can be written as one piece for each element.
TBytes Concat(std::initializer_list<TBytes> parts) {
  TBytes r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}


// The driver's four properties.
TOwn<TNxParameters> FourProperties() {
  // The order of creation matters, because the members are written in that order and compared with
  // a fixed blob. Limit is set as the float 12.5 and kept as a currency with four decimals.
  auto root = NewRoot();
  root->NewFromDataType(dtString, u"Path")->SetAsString(u"C:\\Data");
  root->NewFromDataType(dtInteger, u"Count")->SetAsInteger(300);
  root->NewFromDataType(dtBoolean, u"Visual")->SetAsBoolean(true);
  root->NewFromDataType(dtCurrency, u"Limit")->SetAsFloat(12.5);
  return root;
}

// Ten bytes for the root, then one piece for each property in the order FourProperties adds them:
// 10 + 20 + 15 + 14 + 20 = 79 bytes.
const TBytes kFourPropertiesBlob = Concat({
    Hex({0x02, 0x01, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x04}),
    Hex({0x02, 0x02, 0x06, 0x04, 0x50, 0x61, 0x74, 0x68, 0x00, 0x02, 0x00, 0x06, 0x07, 0x43, 0x3A, 0x5C, 0x44, 0x61,
         0x74, 0x61}),
    Hex({0x02, 0x04, 0x06, 0x05, 0x43, 0x6F, 0x75, 0x6E, 0x74, 0x00, 0x02, 0x00, 0x03, 0x2C, 0x01}),
    Hex({0x02, 0x03, 0x06, 0x06, 0x56, 0x69, 0x73, 0x75, 0x61, 0x6C, 0x00, 0x02, 0x00, 0x09}),
    Hex({0x02, 0x06, 0x06, 0x05, 0x4C, 0x69, 0x6D, 0x69, 0x74, 0x00, 0x02, 0x00, 0x48, 0xE8, 0x01, 0x00, 0x00, 0x00,
         0x00, 0x00}),
});

// ---------------------------------------------------------------------------
// The property blob

TEST(PropertyBlob, FourPropertiesAreTheKnownSeventyNineBytes) {
  ASSERT_EQ(kFourPropertiesBlob.size(), 79u);
  auto root = FourProperties();
  EXPECT_EQ(root->SaveToBytes(), kFourPropertiesBlob);

  auto loaded = NewRoot();
  loaded->LoadFromBytes(kFourPropertiesBlob);
  ASSERT_EQ(loaded->Count(), 4);
  // Found although the member is called Path, because lookup ignores the case of a to z.
  EXPECT_EQ(loaded->ParamAsString(u"path", u""), u"C:\\Data");
  EXPECT_EQ(loaded->ParamAsInteger(u"Count", 0), 300);
  EXPECT_TRUE(loaded->ParamAsBoolean(u"Visual", false));
  // Currency counts ten-thousandths, so 12.5 is held as 125000.
  EXPECT_EQ(loaded->ParamAsCurrency(u"Limit", Currency{}).Scaled, 125000);
  // Nodes made while loading must be tied to the list they were loaded into, just like nodes made
  // by hand.
  EXPECT_EQ(dynamic_cast<TNxCurrencyParameter*>(loaded->Params(3))->Owner(), loaded.get());
  EXPECT_EQ(loaded->SaveToBytes(), kFourPropertiesBlob);
}

TEST(PropertyBlob, EmptyRootAndTooShortBlobs) {
  auto root = NewRoot();
  EXPECT_EQ(root->SaveToBytes(), Hex({0x02, 0x01, 0x12, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00}));
  auto props = FourProperties();
  // A blob of zero or one byte is ignored without an error and the tree keeps its members. From
  // two bytes on, a short blob is an error, as the truncation test shows.
  props->LoadFromBytes(Hex({}));
  props->LoadFromBytes(Hex({0x02}));
  EXPECT_EQ(props->SaveToBytes(), kFourPropertiesBlob);
  // The blob of an empty root is complete and valid, so unlike the too short ones it replaces the
  // four members with none.
  props->LoadFromBytes(root->SaveToBytes());
  EXPECT_EQ(props->Count(), 0);
}

// Fixes the stored bytes of one value for each data type. Every case is saved, compared with its
// expected blob, loaded into a fresh node of the same class and saved again.
TEST(PropertyBlob, EveryDataTypeHasItsValueEncoding) {
  TGUID guid = ZUDGuid::ToGuid(u"{01020304-0506-0708-090A-0B0C0D0E0F10}");
  struct Case {
    TNxDataType type;
    // One-byte class id. Zero marks the type whose id does not fit in a byte; the loop then
    // expects the longer form of the id.
    Byte classId;
    std::function<void(TNxParameter*)> set;
    // Just the value; the loop puts class id, name, kind and member count in front. Some types
    // appear twice because the size of the value picks the form: the integer 100 takes two bytes,
    // while -40000 takes five.
    TBytes value;
  } cases[] = {
      {dtString, 2, [](TNxParameter* p) { p->SetAsString(u"ab"); }, Hex({0x06, 0x02, 0x61, 0x62})},
      {dtMemo, 30, [](TNxParameter* p) { p->SetAsString(u""); }, Hex({0x12, 0, 0, 0, 0})},
      {dtFmtMemo, 31, [](TNxParameter* p) { p->SetAsString(u"é"); }, Hex({0x12, 1, 0, 0, 0, 0xE9, 0x00})},
      {dtInteger, 4, [](TNxParameter* p) { p->SetAsInteger(100); }, Hex({0x02, 0x64})},
      {dtInteger, 4, [](TNxParameter* p) { p->SetAsInteger(-40000); }, Hex({0x04, 0xC0, 0x63, 0xFF, 0xFF})},
      {dtWord, 66, [](TNxParameter* p) { p->SetAsInteger(65535); }, Hex({0x04, 0xFF, 0xFF, 0x00, 0x00})},
      {dtSmallint, 67, [](TNxParameter* p) { p->SetAsInteger(-2); }, Hex({0x02, 0xFE})},
      {dtInt64, 0, [](TNxParameter* p) { p->SetAsInt64(5); }, Hex({0x02, 0x05})},
      {dtInt64, 0, [](TNxParameter* p) { p->SetAsInt64(1LL << 40); }, Hex({0x13, 0, 0, 0, 0, 0, 1, 0, 0})},
      {dtFloat, 5, [](TNxParameter* p) { p->SetAsFloat(12.5); }, Hex({0x05, 0, 0, 0, 0, 0, 0, 0, 0xC8, 0x02, 0x40})},
      {dtDateTime, 7, [](TNxParameter* p) { p->SetAsDateTime(2.5); }, Hex({0, 0, 0, 0, 0, 0, 0x04, 0x40})},
      {dtDate, 68, [](TNxParameter* p) { p->SetAsDateTime(1.0); }, Hex({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {dtTime, 69, [](TNxParameter* p) { p->SetAsDateTime(0.5); }, Hex({0, 0, 0, 0, 0, 0, 0xE0, 0x3F})},
      {dtCurrency, 6, [](TNxParameter* p) { p->SetAsFloat(-0.0001); }, Hex({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
      {dtBoolean, 3, [](TNxParameter* p) { p->SetAsBoolean(false); }, Hex({0x08})},
      {dtGuid, 26, [&](TNxParameter* p) { p->SetAsGuid(guid); },
       Hex({0x04, 0x03, 0x02, 0x01, 0x06, 0x05, 0x08, 0x07, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10})},
      {dtBytes, 28, [](TNxParameter* p) { p->SetAsBytes(Hex({0x0A, 0xFF})); }, Hex({0x02, 0x02, 0x0A, 0xFF})},
      {dtVarBytes, 29, [](TNxParameter* p) { p->SetAsBytes(Hex({})); }, Hex({0x02, 0x00})},
      {dtBlob, 29, [](TNxParameter* p) { p->SetAsBytes(Hex({1})); }, Hex({0x02, 0x01, 0x01})},
      {dtGraphic, 32, [](TNxParameter* p) { p->SetAsBytes(Hex({1})); }, Hex({0x02, 0x01, 0x01})},
      {dtTypedBinary, 33, [](TNxParameter* p) { p->SetAsBytes(Hex({1})); }, Hex({0x02, 0x01, 0x01})},
      {dtCursor, 34, [](TNxParameter* p) { p->SetAsBytes(Hex({1})); }, Hex({0x02, 0x01, 0x01})},
      {dtList, 1, [](TNxParameter*) {}, Hex({})},
  };
  for (const auto& c : cases) {
    TOwn<TNxParameter> p(TNxParameter::CreateFromDataType(c.type, u"N"));
    c.set(p.get());
    TBytes classId = c.classId ? Hex({0x02, c.classId}) : Hex({0x04, 0x1E, 0xF0, 0x00, 0x00});
    // The shared middle part for a node named N with no special kind and no members. The value
    // comes last.
    TBytes expected = Concat({classId, Hex({0x06, 0x01, 0x4E, 0x00, 0x02, 0x00}), c.value});
    TBytes bytes = p->SaveToBytes();
    EXPECT_EQ(bytes, expected) << StringToUtf8(DataTypeNames[c.type]);
    // CreateSame gives a node of the same class without relying on the data type. That matters for
    // dtBlob and dtVarBytes, which share class id 29.
    TOwn<TNxParameter> back(p->CreateSame());
    back->LoadFromBytes(bytes);
    EXPECT_TRUE(back->IsSame(p.get(), ckBasic)) << StringToUtf8(DataTypeNames[c.type]);
    EXPECT_EQ(back->SaveToBytes(), bytes) << StringToUtf8(DataTypeNames[c.type]);
  }
  // The plain node (id 61469) carries no value; a stored kind is kept.
  TOwn<TNxParameter> plain(NxCreate<TNxParameter>());
  // A kind other than the default shows that it is written even when the node has no value.
  plain->SetKind(pkResult);
  EXPECT_EQ(plain->SaveToBytes(), Hex({0x04, 0x1D, 0xF0, 0, 0, 0x12, 0, 0, 0, 0, 0x04, 0x02, 0x00}));
}

// The file and the variant are only carriers: both have to give back the same 79 bytes.
TEST(PropertyBlob, FilesAndVariantsCarryTheBlob) {
  nx_test::TTempFolder temp("nx_params_blob");
  String file = temp.PathOf("props.bin");
  FourProperties()->SaveToFile(file);
  auto root = NewRoot();
  root->LoadFromFile(file);
  EXPECT_EQ(root->SaveToBytes(), kFourPropertiesBlob);
  Variant v = root->SaveToVariant();
  auto copy = NewRoot();
  copy->LoadFromVariant(v);
  EXPECT_EQ(copy->SaveToBytes(), kFourPropertiesBlob);
}

TEST(PropertyBlob, NamesChooseTheirStringForm) {
  auto root = NewRoot();
  // 255 characters is the longest text whose length fits in one byte, so this name sits at the
  // edge of the short form.
  root->NewFromDataType(dtList, String(255, u'n'));
  root->NewFromDataType(dtList, u"Kód");
  root->NewFromDataType(dtList, u"čšž");
  TBytes b = root->SaveToBytes();
  TOwn<TNxParameters> back = NewRoot();
  back->LoadFromBytes(b);
  EXPECT_EQ(back->Params(0)->Name(), String(255, u'n'));
  EXPECT_EQ(back->Params(1)->Name(), u"Kód");
  EXPECT_EQ(back->Params(2)->Name(), u"čšž");
  // The root takes 10 bytes here and the class id of the first member 2, so the tag of its name is
  // at index 12.
  EXPECT_EQ(b[12], vaString);  // the first member's name follows its class id
}

// A name with a character outside ASCII goes as UTF-8 unless its UTF-8 form is at least
// twice as long as its UTF-16 form; the kind is one raw byte behind the name; in the rows
// form, names that differ in a letter outside a-z make rows of two structures.
TEST(PropertyBlob, NameFormsKindByteAndRowNamesOutsideAscii) {
  // Traced through the rule: é is 2 UTF-8 bytes for 1 UTF-16 unit, so it is twice as long and gets
  // 0x12; aé is 3 bytes for 2 units and gets 0x14. Two letters with a caron are 4 bytes for 2
  // units and get 0x12 again, and adding xy makes 6 for 4 and 0x14.
  struct Row {
    String name;
    Byte tag;
  } rows[] = {{u"\u00E9", 0x12}, {u"a\u00E9", 0x14}, {u"\u010C\u010Dxy", 0x14}, {u"\u010C\u010D", 0x12}, {u"a", 0x06}};
  for (const auto& r : rows) {
    auto n = NewRoot();
    n->SetName(r.name);
    // The name tag follows the two bytes of the class id.
    EXPECT_EQ(n->SaveToBytes()[2], r.tag) << StringToUtf8(r.name);
  }
  auto kind = NewRoot();
  kind->SetKind(pkResult);
  // Class id 2 bytes, empty name 5 bytes, so the kind is at index 7.
  EXPECT_EQ(kind->SaveToBytes()[7], 4);

  auto table = NewRoot();
  // The two column names differ only in the case of a letter outside ASCII. If the grouping folded
  // them, the second row would come back under the name of the first.
  table->NewFromDataType(dtList, u"")->NewFromDataType(dtString, u"\u010C")->SetAsString(u"a");
  table->NewFromDataType(dtList, u"")->NewFromDataType(dtString, u"\u010D")->SetAsString(u"b");
  TNRLMemoryStream s;
  table->SaveRowsToStream(&s);
  s.SetPosition(0);
  auto back = NewRoot();
  back->LoadRowsFromStream(&s);
  ASSERT_EQ(back->Count(), 2);
  EXPECT_EQ(back->Params(1)->Params(0)->Name(), u"\u010D");
  EXPECT_EQ(back->Params(1)->Params(0)->GetAsString(), u"b");
}

TEST(PropertyBlob, WrongBlobsFailWithTheirErrors) {
  auto root = NewRoot();
  TOwn<TNxStringParameter> s(NxCreate<TNxStringParameter>());
  // The blob is valid but belongs to a string node, which gives 1751. An id that no class has
  // gives 1750 on the next line.
  EXPECT_EQ(ErrorCodeOf([&] { root->LoadFromBytes(s->SaveToBytes()); }), 1751);
  EXPECT_EQ(ErrorCodeOf([&] { root->LoadFromBytes(Hex({0x02, 0x63, 0x12, 0, 0, 0, 0, 0, 0x02, 0x00})); }), 1750);
  // A 64-bit value in a 32-bit integer node is a wrong tag.
  TBytes int64InInteger = Hex({0x02, 0x04, 0x06, 0x01, 0x41, 0x00, 0x02, 0x00, 0x13, 0, 0, 0, 0, 0, 0, 0, 0});
  TOwn<TNxIntegerParameter> i(NxCreate<TNxIntegerParameter>());
  EXPECT_THROW(i->LoadFromBytes(int64InInteger), EReadError);
  // An object node has no class id: saving fails with 1750 and hands out nothing.
  auto props = FourProperties();
  props->NewFromDataType(dtObject, u"Obj");
  TNRLMemoryStream target;
  EXPECT_EQ(ErrorCodeOf([&] { props->SaveToStream(&target); }), 1750);
  // The first four members could have been written before the failing one was met, so an empty
  // stream shows that output is held back until the whole tree is encoded.
  EXPECT_EQ(target.Size(), 0);
}

// Feeds shortened and altered blobs to a filled tree. The load must either succeed with a usable
// tree or raise and leave the four old properties untouched.
TEST(PropertyBlob, EveryTruncationAndByteFlipFailsCleanlyAndKeepsTheTree) {
  auto nested = FourProperties();
  TNxParameter* sub = nested->NewFromDataType(dtList, u"Sub");
  sub->NewFromDataType(dtVarBytes, u"Raw")->SetAsBytes(Hex({1, 2, 3, 4, 5}));
  sub->NewFromDataType(dtFloat, u"F")->SetAsFloat(-3.25);
  // A new GUID on each run changes 16 bytes of the blob but not its length, so the truncation loop
  // covers the same lengths each time.
  sub->NewFromDataType(dtGuid, u"G")->SetAsGuid(ZUDGuid::CreateNew());
  sub->NewFromDataType(dtMemo, u"Memo")->SetAsString(u"Dlhý text s diakritikou");
  nested->NewFromDataType(dtInt64, u"Big")->SetAsInt64(-(1LL << 50));
  nested->NewFromDataType(dtDateTime, u"When")->SetAsDateTime(45000.25);
  const TBytes blob = nested->SaveToBytes();

  // Starts at 2 because blobs of zero or one byte are ignored and not refused.
  for (size_t len = 2; len < blob.size(); ++len) {
    auto root = FourProperties();
    TBytes prefix(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(len));
    EXPECT_THROW(root->LoadFromBytes(prefix), Exception) << len;
    EXPECT_EQ(root->SaveToBytes(), kFourPropertiesBlob) << len;
  }

  std::mt19937 rnd(20261212);
  for (int round = 0; round < 3000; ++round) {
    TBytes damaged = blob;
    int flips = 1 + static_cast<int>(rnd() % 3);
    // The mask runs from 1 to 255 and is never 0, so each xor really changes the byte it hits.
    for (int f = 0; f < flips; ++f) damaged[rnd() % damaged.size()] ^= static_cast<Byte>(1 + rnd() % 255);
    auto root = FourProperties();
    try {
      // Loading may succeed, as a changed letter in a name is still a valid blob. If SaveToBytes
      // were the call that raised, the tree would already have been replaced and the comparison in
      // the handler would report it.
      root->LoadFromBytes(damaged);
      root->SaveToBytes();  // whatever was read is a sound tree
    } catch (const Exception&) {
      EXPECT_EQ(root->SaveToBytes(), kFourPropertiesBlob);
    }
  }
}

// ---------------------------------------------------------------------------
// Rows form and the switch byte

TOwn<TNxParameters> Rows(std::initializer_list<char> shapes) {
  // Builds one row for each letter: A has the columns Name and Id, any other letter a single Flag.
  // The counter runs over all rows, so the fourth row of A, A, B, A is r4 with Id 4.
  auto rows = NewRoot();
  int n = 0;
  for (char shape : shapes) {
    TNxParameter* row = rows->NewFromDataType(dtList, u"R");
    ++n;
    if (shape == 'A') {
      row->NewFromDataType(dtString, u"Name")->SetAsString(u"r" + IntToStr(n));
      row->NewFromDataType(dtInteger, u"Id")->SetAsInteger(n);
    } else {
      row->NewFromDataType(dtBoolean, u"Flag")->SetAsBoolean(true);
    }
  }
  return rows;
}

TEST(ParameterRows, GroupsOfEquallyStructuredRows) {
  // The B row splits the A rows. Only neighbouring rows share a group, so the column header of A
  // is expected twice, once for rows 1 and 2 and once for row 4.
  auto rows = Rows({'A', 'A', 'B', 'A'});
  TNRLMemoryStream s;
  rows->SaveRowsToStream(&s);
  TBytes header = Hex({0x02, 0x02, 0x02, 0x02, 0x06, 0x04, 0x4E, 0x61, 0x6D, 0x65, 0x00, 0x02, 0x04, 0x06, 0x02, 0x49,
                       0x64, 0x00});
  TBytes expected = Concat({Hex({0x01}), header, Hex({0x09, 0x06, 0x02, 0x72, 0x31, 0x02, 0x01}),
                            Hex({0x09, 0x06, 0x02, 0x72, 0x32, 0x02, 0x02}), Hex({0x08}),
                            Hex({0x02, 0x01, 0x02, 0x03, 0x06, 0x04, 0x46, 0x6C, 0x61, 0x67, 0x00, 0x09, 0x09, 0x08}),
                            header, Hex({0x09, 0x06, 0x02, 0x72, 0x34, 0x02, 0x04, 0x08}), Hex({0x00})});
  EXPECT_EQ(s.ToBytes(), expected);

  auto back = NewRoot();
  // A member from before, which must be gone after loading: the count is 4, not 5.
  back->NewFromDataType(dtString, u"old");
  s.SetPosition(0);
  back->LoadRowsFromStream(&s);
  ASSERT_EQ(back->Count(), 4);
  EXPECT_EQ(back->Params(3)->ParamAsString(u"Name", u""), u"r4");
  EXPECT_EQ(back->Params(1)->ParamAsInteger(u"Id", 0), 2);
  EXPECT_TRUE(back->Params(2)->ParamAsBoolean(u"Flag", false));
  // The rows were named R, but the rows form does not carry row names.
  EXPECT_EQ(back->Params(0)->Name(), u"");
  EXPECT_TRUE(back->Params(0)->IsSame(rows->Params(0), ckBasic));
}

// Random row sets, values at the extremes of their types, through the switch byte and both
// forms: every row comes back with its values, under the names of its group's first row.
TEST(ParameterRows, RandomRowSetsComeBackWhole) {
  const std::vector<TNxDataType> types = {dtString, dtInteger, dtBoolean, dtFloat, dtCurrency,
                                          dtDateTime, dtInt64, dtGuid, dtVarBytes, dtMemo};
  // Id and ID count as the same column name when structures are compared, so such rows share a
  // group and the later one takes the spelling of the first. Names may also repeat within a row.
  const std::vector<String> names = {u"Id", u"ID", u"Name", u"x", u"\u00E1"};
  // Covers the empty text, a leading NUL, a surrogate without its partner, a character outside the
  // BMP and a text longer than 255 characters.
  const std::vector<String> texts = {String(), u"a", String(1, u'\0') + u"b", String(1, char16_t(0xDC00)),
                                     u"\U0001F600", String(300, u'z')};
  std::mt19937 random(5102);
  // Gives a node a random value from a short list for its type. The types drawn in this test all
  // have a case here.
  auto fill = [&](TNxParameter* p) {
    switch (p->DataType()) {
      case dtString:
      case dtMemo: p->SetAsString(texts[random() % texts.size()]); break;
      case dtInteger: p->SetAsInteger(std::vector<Integer>{INT_MIN, -1, 0, INT_MAX}[random() % 4]); break;
      case dtBoolean: p->SetAsBoolean(random() % 2); break;
      case dtFloat: p->SetAsFloat(std::vector<double>{-1e308, 0.1, 5e-324, 1e308}[random() % 4]); break;
      case dtCurrency: p->SetAsCurrency(Currency::FromScaled(std::vector<Int64>{INT64_MIN, -1, 0, INT64_MAX}[random() % 4])); break;
      case dtDateTime: p->SetAsDateTime(std::vector<double>{-693593.0, 0.0, 2958465.99999}[random() % 3]); break;
      case dtInt64: p->SetAsInt64(std::vector<Int64>{INT64_MIN, INT32_MIN - Int64(1), 0, INT64_MAX}[random() % 4]); break;
      case dtGuid: p->SetAsGuid(random() % 2 ? TGUID() : TGUID::Parse("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}")); break;
      case dtVarBytes: p->SetAsBytes(random() % 2 ? TBytes() : TBytes{0, 0xFF, 0x80}); break;
      default: break;
    }
  };
  for (int round = 0; round < 400; ++round) {
    auto rows = NewRoot();
    // A few structures, the rows drawn from them.
    std::vector<std::vector<std::pair<TNxDataType, String>>> shapes(1 + random() % 3);
    // Up to three structures of 0 to 3 columns. With so few to draw from, neighbouring rows often
    // share one, and rows without columns occur as well.
    for (auto& shape : shapes)
      for (int c = int(random() % 4); c > 0; --c)
        shape.emplace_back(types[random() % types.size()], names[random() % names.size()]);
    for (int r = int(random() % 6); r > 0; --r) {
      TNxParameter* row = rows->NewFromDataType(dtList, names[random() % names.size()]);
      for (const auto& [type, name] : shapes[random() % shapes.size()]) fill(row->NewFromDataType(type, name));
    }
    TNRLMemoryStream stream;
    rows->SaveToSuperStream(&stream);
    const TBytes bytes = stream.ToBytes();
    // The rule for the switch byte: the rows form needs at least two members and a first member
    // that has members of its own.
    const bool rowsForm = rows->Count() >= 2 && rows->Params(0)->Count() >= 1;
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(bytes[0], rowsForm ? 1 : 0) << round;
    stream.SetPosition(0);
    auto back = NewRoot();
    back->LoadFromSuperStream(&stream);
    ASSERT_EQ(back->Count(), rows->Count()) << round;
    // First row of the current group, found the way the writer groups: a row that does not match
    // the structure of pattern becomes the new one. With the integer columns Id, ID, Name in three
    // rows, the second comes back as Id and the third starts a new group.
    TNxParameter* pattern = nullptr;
    for (Integer r = 0; r < rows->Count(); ++r) {
      TNxParameter* row = rows->Params(r);
      TNxParameter* got = back->Params(r);
      // In object form each row keeps its own name and its columns theirs.
      if (!rowsForm) pattern = row;
      else if (!pattern || !row->AsList()->IsSameStructure(pattern->AsList(), false)) pattern = row;
      // Checked with ASSERT so that the loops below do not index into a row of another size.
      ASSERT_EQ(got->Name(), rowsForm ? String() : row->Name()) << round << " " << r;
      ASSERT_EQ(got->Count(), row->Count()) << round << " " << r;
      for (Integer c = 0; c < row->Count(); ++c) {
        ASSERT_EQ(got->Params(c)->DataType(), row->Params(c)->DataType()) << round << " " << r << " " << c;
        // Values are compared apart from names, since a column may come back under the spelling of
        // its group.
        ASSERT_TRUE(got->Params(c)->IsSameValue(row->Params(c), ckBasic)) << round << " " << r << " " << c;
        ASSERT_EQ(got->Params(c)->Name(), pattern->Params(c)->Name()) << round << " " << r << " " << c;
      }
    }
  }
}

TEST(ParameterRows, BrokenRowsStreamsFailAndKeepTheList) {
  auto rows = Rows({'A', 'B'});
  TNRLMemoryStream s;
  rows->SaveRowsToStream(&s);
  TBytes good = s.ToBytes();
  // Starts at 0, because an empty stream is an error here; only LoadFromSuperStream accepts one.
  for (size_t len = 0; len < good.size(); ++len) {
    auto target = Rows({'B'});
    TNRLMemoryStream part(TBytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(len)));
    EXPECT_THROW(target->LoadRowsFromStream(&part), Exception) << len;
    // The old single row is still there, so rows read before the error were not moved into the
    // list.
    EXPECT_EQ(target->Count(), 1);
  }
  TBytes noList = good;
  // Overwrites the leading tag. The rest of the stream is valid, so the error can only come from
  // this byte.
  noList[0] = vaNull;
  TNRLMemoryStream bad(noList);
  auto target = NewRoot();
  EXPECT_THROW(target->LoadRowsFromStream(&bad), EReadError);
}

// A plain raw node answers the list's data type; a row that holds one where the first row
// holds a list node starts a group of its own, so its bytes travel under its own class.
TEST(ParameterRows, RowsWithAnotherClassOfTheSameDataTypeStartTheirOwnGroup) {
  auto rows = NewRoot();
  rows->NewFromDataType(dtList, u"")->NewFromDataType(dtList, u"C");
  TNxParameter* raw = rows->NewFromDataType(dtList, u"")->New(PersistentClassOf<TNxRawParameter>(), u"C");
  raw->SetAsBytes(Hex({0x01, 0x02}));
  // Makes sure the test is about class and not data type: were the types different, the rows would
  // be split for that reason already.
  ASSERT_EQ(raw->DataType(), rows->Params(0)->Params(0)->DataType());
  TNRLMemoryStream s;
  rows->SaveToSuperStream(&s);
  s.SetPosition(0);
  auto back = NewRoot();
  back->LoadFromSuperStream(&s);
  ASSERT_EQ(back->Count(), 2);
  TNxParameter* column = back->Params(1)->Params(0);
  // A plain list node in this place would mean that the row had been read under the header of the
  // first group.
  EXPECT_NE(dynamic_cast<TNxRawParameter*>(column), nullptr);
  EXPECT_EQ(column->GetAsBytes(), Hex({0x01, 0x02}));
}

TEST(ParameterRows, SwitchByteChoosesTheForm) {
  struct Case {
    TOwn<TNxParameters> list;
    Byte form;
  };
  // Four lists around the rule: one row alone, two rows, no members, and two members that have no
  // members themselves. Only the second takes the rows form.
  std::vector<Case> cases;
  cases.push_back({Rows({'A'}), 0});
  cases.push_back({Rows({'A', 'B'}), 1});
  cases.push_back({NewRoot(), 0});
  auto flat = NewRoot();
  flat->NewFromDataType(dtString, u"a");
  flat->NewFromDataType(dtString, u"b");
  // The list is an owning pointer and cannot be copied, so it is moved into the case.
  cases.push_back({std::move(flat), 0});
  for (auto& c : cases) {
    TNRLMemoryStream s;
    c.list->SaveToSuperStream(&s);
    TBytes b = s.ToBytes();
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b[0], c.form);
    s.SetPosition(0);
    auto back = NewRoot();
    back->LoadFromSuperStream(&s);
    EXPECT_EQ(back->Count(), c.list->Count());
    for (Integer i = 0; i < back->Count(); ++i) EXPECT_TRUE(back->Params(i)->IsSameMembers(c.list->Params(i), ckBasic));
  }
  TNRLMemoryStream empty;
  auto keep = Rows({'A'});
  // An empty stream has not even a switch byte. It is taken as nothing stored, and the list keeps
  // its row.
  keep->LoadFromSuperStream(&empty);
  EXPECT_EQ(keep->Count(), 1);
}

// ---------------------------------------------------------------------------
// Typed values

TOwn<TNxParameter> Node(TNxDataType t, const std::function<void(TNxParameter*)>& set = nullptr) {
  // The fixed name P appears in the expected error messages and in the hash test, so changing it
  // breaks both.
  TOwn<TNxParameter> p(TNxParameter::CreateFromDataType(t, u"P"));
  if (set) set(p.get());
  return p;
}

TEST(ParameterValues, WhichClassServesWhichProperty) {
  // Reading each property: served (+) or NxError 9 (-), in the order Boolean,
  // Currency, DateTime, Float, Guid, Integer, Int64, String, Variant, Hex, Object,
  // Interface, Bytes.
  const std::vector<std::function<void(TNxParameter*)>> getters = {
      [](TNxParameter* p) { p->GetAsBoolean(); },  [](TNxParameter* p) { p->GetAsCurrency(); },
      [](TNxParameter* p) { p->GetAsDateTime(); }, [](TNxParameter* p) { p->GetAsFloat(); },
      [](TNxParameter* p) { p->GetAsGuid(); },     [](TNxParameter* p) { p->GetAsInteger(); },
      [](TNxParameter* p) { p->GetAsInt64(); },    [](TNxParameter* p) { p->GetAsString(); },
      [](TNxParameter* p) { p->GetAsVariant(); },  [](TNxParameter* p) { p->GetAsHex(); },
      [](TNxParameter* p) { p->GetAsObject(); },   [](TNxParameter* p) { p->GetAsInterface(); },
      [](TNxParameter* p) { p->GetAsBytes(); }};
  // Thirteen signs for each type, matched by index with the getters above. For a boolean, places
  // 0, 7 and 8 are set, so it can be read as Boolean, String and Variant and nothing else.
  const std::pair<TNxDataType, const char*> served[] = {
      {dtString, "+++++++++----"},   {dtMemo, "+++++++++----"},     {dtInteger, "-+++-++++----"},
      {dtWord, "-+++-++++----"},     {dtInt64, "--++-++++----"},    {dtFloat, "-+++-+-++----"},
      {dtDateTime, "--++-+-++----"}, {dtDate, "--++-+-++----"},     {dtCurrency, "-+-+-+-++----"},
      {dtBoolean, "+------++----"},  {dtGuid, "----+--++----"},     {dtVarBytes, "-------+++--+"},
      {dtBytes, "-------+++--+"},    {dtObject, "-------++-+--"},   {dtInterface, "-------+---+-"},
      {dtList, "-------------"}};
  for (const auto& [type, flags] : served) {
    auto p = Node(type);
    for (size_t i = 0; i < getters.size(); ++i) {
      Integer code = ErrorCodeOf([&] { getters[i](p.get()); });
      // ErrorCodeOf gives -1 when nothing was raised. The nodes hold their default value, so a
      // getter that is served must also cope with an empty value.
      EXPECT_EQ(code, flags[i] == '+' ? -1 : 9) << StringToUtf8(DataTypeNames[type]) << " property " << i;
    }
  }
}

// A text node reads as a number without raising: text that is not wholly a number gives 0, so 12a
// is 0 and not 12. Only the single letter a in either case is true; the full word is false.
TEST(ParameterValues, TextNodesReadNumbersLeniently) {
  TFormatSettings fs = ZUDFormatSettings::New();
  struct Case {
    String text;
    Integer i;
    double f;
    bool b;
  } cases[] = {{u"12", 12, 12, false}, {u"12a", 0, 0, false}, {u"", 0, 0, false}, {u"a", 0, 0, true},
               {u"A", 0, 0, true},   {u"Áno", 0, 0, false}};
  for (const auto& c : cases) {
    auto p = Node(dtString, [&](TNxParameter* n) { n->SetAsString(c.text); });
    EXPECT_EQ(p->GetAsInteger(), c.i) << StringToUtf8(c.text);
    EXPECT_EQ(p->GetAsInt64(), c.i) << StringToUtf8(c.text);
    EXPECT_EQ(p->GetAsFloat(), c.f) << StringToUtf8(c.text);
    EXPECT_EQ(p->GetAsBoolean(), c.b) << StringToUtf8(c.text);
    // Limited to the texts that read as 0, where the expected currency is 0 too.
    if (c.i == 0) {
      EXPECT_EQ(p->GetAsCurrency().Scaled, 0) << StringToUtf8(c.text);
    }
  }
  auto p = Node(dtString);
  p->SetAsFloat(1.5);
  // The float is stored as text in the framework's number format and read back with the same one.
  EXPECT_EQ(p->GetAsString(), FloatToStr(1.5, fs));
  EXPECT_EQ(p->GetAsFloat(), 1.5);
  // Date zero stands for no date and is stored as empty text.
  p->SetAsDateTime(0);
  EXPECT_EQ(p->GetAsString(), u"");
  p->SetAsDateTime(45000.5);
  // The date goes through text, so equality holds only within a small tolerance.
  EXPECT_NEAR(p->GetAsDateTime(), 45000.5, 1e-6);
  p->SetAsBoolean(true);
  EXPECT_EQ(p->GetAsString(), u"A");
  TGUID g = ZUDGuid::CreateNew();
  p->SetAsGuid(g);
  // A GUID is stored in its packed form of 26 characters. A text that is no such form, like the
  // one below, reads as the null GUID without an error.
  EXPECT_EQ(p->GetAsString().size(), 26u);
  EXPECT_TRUE(ZUDGuid::Compare(p->GetAsGuid(), g));
  p->SetAsString(u"short");
  EXPECT_TRUE(ZUDGuid::IsNull(p->GetAsGuid()));
  EXPECT_EQ(ErrorCodeOf([&] { p->SetAsInt64(1); }), 9);
  EXPECT_EQ(ErrorCodeOf([&] { p->GetAsBytes(); }), 9);
}

TEST(ParameterValues, IntegerNodes) {
  auto p = Node(dtInteger, [](TNxParameter* n) { n->SetAsInteger(12); });
  // 12 units are 120000 ten-thousandths.
  EXPECT_EQ(p->GetAsCurrency().Scaled, 120000);
  // 12.9999 loses its fraction and becomes 12, and the negative value becomes -12. Both go toward
  // zero, as does -7.9 below.
  p->SetAsCurrency(Currency::FromScaled(129999));
  EXPECT_EQ(p->GetAsInteger(), 12);
  p->SetAsCurrency(Currency::FromScaled(-129999));
  EXPECT_EQ(p->GetAsInteger(), -12);
  p->SetAsFloat(-7.9);
  EXPECT_EQ(p->GetAsInteger(), -7);
  EXPECT_EQ(p->GetAsString(), u"-7");
  // Empty text means 0, while text that is not a number raises and leaves the old value of 5.
  p->SetAsString(u"");
  EXPECT_EQ(p->GetAsInteger(), 0);
  p->SetAsInteger(5);
  EXPECT_THROW(p->SetAsString(u"12a"), EConvertError);
  EXPECT_EQ(p->GetAsInteger(), 5);

  auto* ip = static_cast<TNxIntegerParameter*>(p.get());
  // 2147483648 is one more than the largest 32-bit integer. Code 12200 means that the value does
  // not fit, as opposed to 9 for a property that the class does not serve.
  EXPECT_EQ(ErrorCodeOf([&] { p->SetAsInt64(2147483648LL); }), 12200);
  // Repeats the call to look at the message. The check above already proves that it raises, so
  // this block cannot pass by not raising.
  try {
    p->SetAsInt64(2147483648LL);
  } catch (const NxError& e) {
    EXPECT_EQ(e.Message(),
              u"Metóda TNxIntegerParameter.SetAsInt64:\r\nDo parametra \"P\" nie je možné zapísať hodnotu typu "
              u"\"Int64\", ktorá obsahuje väčšiu hodnotu, ako sa vojde do typu Integer (2147483648).");
  }
  // Only this setter lets the node hold more than 32 bits. From then on the 64-bit getters and the
  // text show the full value, until SetAsInteger ends that state further down.
  ip->SetAsFullInt64(2147483648LL);
  EXPECT_TRUE(ip->IsFullInt64());
  EXPECT_EQ(ip->GetAsFullInt64(), 2147483648LL);
  EXPECT_EQ(p->GetAsInt64(), 2147483648LL);
  EXPECT_EQ(p->GetAsString(), u"2147483648");
  // The 32-bit view cannot hold it: reading it and storing it are refused.
  EXPECT_EQ(ErrorCodeOf([&] { p->GetAsInteger(); }), 12200);
  EXPECT_EQ(ErrorCodeOf([&] { p->SaveToBytes(); }), 12200);
  EXPECT_EQ(p->GetAsVariant().AsInt64(), 2147483648LL);
  // Comparison must look at the full value: the clone is equal, and after SetAsInteger(0) it is
  // not.
  TOwn<TNxParameter> same(p->Clone());
  EXPECT_TRUE(p->IsSame(same.get(), ckBasic));
  same->SetAsInteger(0);
  EXPECT_FALSE(p->IsSame(same.get(), ckBasic));
  p->SetAsInteger(1);
  EXPECT_FALSE(ip->IsFullInt64());
  // Floats that do not fit are refused, not wrapped.
  EXPECT_EQ(ErrorCodeOf([&] { p->SetAsFloat(3e9); }), 12200);
  EXPECT_EQ(ErrorCodeOf([&] { p->SetAsFloat(std::nan("")); }), 12200);
  // 30000000000000 ten-thousandths are 3000000000 units, above the limit of 2147483647.
  EXPECT_EQ(ErrorCodeOf([&] { p->SetAsCurrency(Currency::FromScaled(30000000000000LL)); }), 12200);
  // The three refused writes left the value that was set before them.
  EXPECT_EQ(p->GetAsInteger(), 1);
  EXPECT_EQ(ErrorCodeOf([&] { p->GetAsBoolean(); }), 9);
}

TEST(ParameterValues, Int64Nodes) {
  // The node holds the value without trouble; only reading it as a 32-bit integer is refused.
  auto p = Node(dtInt64, [](TNxParameter* n) { n->SetAsInt64(2147483648LL); });
  EXPECT_EQ(ErrorCodeOf([&] { p->GetAsInteger(); }), 12200);
  try {
    p->GetAsInteger();
  } catch (const NxError& e) {
    EXPECT_EQ(e.Message(),
              u"Metóda TNxInt64Parameter.GetAsInteger:\r\nDáta v parametri \"P\" nie je možné čítať ako typ "
              u"\"Integer\", dáta sú typu \"Int64\" a obsahujú väčšiu hodnotu, ako sa vojde do typu Integer "
              u"(2147483648).");
  }
  EXPECT_EQ(p->GetAsString(), u"2147483648");
  p->SetAsString(u"-9000000000");
  EXPECT_EQ(p->GetAsInt64(), -9000000000LL);
  // Drops the fraction toward zero, so -2.9 gives -2.
  p->SetAsFloat(-2.9);
  EXPECT_EQ(p->GetAsInt64(), -2);
  // 1e19 lies above the largest 64-bit integer, about 9.22e18. The value of -2 survives the
  // refusal, as the last line shows.
  EXPECT_EQ(ErrorCodeOf([&] { p->SetAsFloat(1e19); }), 12200);
  EXPECT_EQ(ErrorCodeOf([&] { p->GetAsCurrency(); }), 9);
  EXPECT_EQ(p->GetAsVariant().AsInt64(), -2);
}

TEST(ParameterValues, FloatAndCurrencyNodes) {
  TFormatSettings fs = ZUDFormatSettings::New();
  auto f = Node(dtFloat, [](TNxParameter* n) { n->SetAsFloat(2.5); });
  EXPECT_EQ(f->GetAsString(), FloatToStr(2.5, fs));
  // The normalized text uses a point whatever the format settings say, which GetAsString does not
  // promise.
  EXPECT_EQ(f->GetAsNormalizedString(), u"2.5");
  EXPECT_EQ(f->GetAsInteger(), 2);
  EXPECT_EQ(f->GetAsCurrency().Scaled, 25000);
  f->SetAsNormalizedString(u"3.75");
  EXPECT_EQ(f->GetAsFloat(), 3.75);
  // Normalized input is lenient: blanks and nonsense both give 0. SetAsString is strict and raises
  // on text like 1x.
  f->SetAsNormalizedString(u"  ");
  EXPECT_EQ(f->GetAsFloat(), 0);
  f->SetAsNormalizedString(u"nonsense");
  EXPECT_EQ(f->GetAsFloat(), 0);
  EXPECT_THROW(f->SetAsString(u"1x"), EConvertError);
  f->SetAsFloat(std::numeric_limits<double>::infinity());
  EXPECT_EQ(f->GetAsString(), u"NotValidParameter");
  // Integer is served for floats but infinity does not fit, hence 12200. Int64 is not served at
  // all for this class, hence 9.
  EXPECT_EQ(ErrorCodeOf([&] { f->GetAsInteger(); }), 12200);
  EXPECT_EQ(ErrorCodeOf([&] { f->GetAsInt64(); }), 9);

  auto c = Node(dtCurrency, [](TNxParameter* n) { n->SetAsFloat(12.5); });
  EXPECT_EQ(c->GetAsInteger(), 12);
  EXPECT_EQ(c->GetAsFloat(), 12.5);
  EXPECT_EQ(c->GetAsNormalizedString(), u"12.5");
  // 0.00025 is 2.5 ten-thousandths and becomes 2, while 0.00035 is 3.5 and becomes 4. Halves go to
  // the even neighbour, so plain rounding up would fail the first check.
  c->SetAsFloat(0.00025);
  EXPECT_EQ(c->GetAsCurrency().Scaled, 2);
  c->SetAsFloat(0.00035);
  EXPECT_EQ(c->GetAsCurrency().Scaled, 4);
  c->SetAsInteger(-3);
  EXPECT_EQ(c->GetAsCurrency().Scaled, -30000);
  EXPECT_EQ(ErrorCodeOf([&] { c->SetAsFloat(1e30); }), 12200);
  EXPECT_EQ(ErrorCodeOf([&] { c->GetAsDateTime(); }), 9);
  EXPECT_EQ(ErrorCodeOf([&] { c->GetAsInt64(); }), 9);
}

TEST(ParameterValues, DateTimeBooleanGuidNodes) {
  auto d = Node(dtDateTime);
  // A date of zero shows as empty text.
  EXPECT_EQ(d->GetAsString(), u"");
  d->SetAsDateTime(45000.75);
  EXPECT_EQ(d->GetAsString(), DateTimeToStr(45000.75, ZUDFormatSettings::New()));
  // The integer form is the day number without the time of day.
  EXPECT_EQ(d->GetAsInteger(), 45000);
  EXPECT_EQ(d->GetAsNormalizedString(), u"45000.75");
  // Empty text is not accepted as a date, although the zero date is shown that way, and the old
  // value stays.
  EXPECT_THROW(d->SetAsString(u""), EConvertError);
  EXPECT_EQ(d->GetAsDateTime(), 45000.75);
  EXPECT_EQ(ErrorCodeOf([&] { d->GetAsCurrency(); }), 9);

  auto b = Node(dtBoolean);
  EXPECT_EQ(b->GetAsString(), u"N");
  // The text must be the single letter, in either case; a word that starts with it is false. From
  // a variant any number other than zero would do, here 7.
  b->SetAsString(u"a");
  EXPECT_TRUE(b->GetAsBoolean());
  b->SetAsString(u"Áno");
  EXPECT_FALSE(b->GetAsBoolean());
  b->SetAsVariant(Variant(7));
  EXPECT_TRUE(b->GetAsBoolean());
  EXPECT_EQ(ErrorCodeOf([&] { b->GetAsInteger(); }), 9);

  auto g = Node(dtGuid);
  TGUID v = ZUDGuid::CreateNew();
  // GUID nodes exchange text in the packed form, and so does their variant. Text that cannot be
  // unpacked gives the null GUID without an error.
  g->SetAsString(ZUDGuid::Pack(v));
  EXPECT_TRUE(ZUDGuid::Compare(g->GetAsGuid(), v));
  EXPECT_EQ(g->GetAsVariant().AsString(), ZUDGuid::Pack(v));
  g->SetAsString(u"x");
  EXPECT_TRUE(ZUDGuid::IsNull(g->GetAsGuid()));
}

TEST(ParameterValues, RawAndMemoNodes) {
  auto r = Node(dtVarBytes, [](TNxParameter* n) { n->SetAsBytes(Hex({0x0A, 0xFF})); });
  EXPECT_EQ(r->GetAsHex(), u"0AFF");
  EXPECT_EQ(r->GetAsNormalizedString(), u"0AFF");
  // Digits are taken in pairs, so 41 gives one byte and the single E at the end is dropped.
  r->SetAsHex(u"41E");
  EXPECT_EQ(r->GetAsBytes(), Hex({0x41}));
  r->SetAsString(u"šá");
  // Text set on a raw node is kept with one byte for each character, here 9A and E1, and not as
  // UTF-16.
  EXPECT_EQ(r->GetAsBytes(), Hex({0x9A, 0xE1}));
  EXPECT_EQ(r->GetAsString(), u"šá");
  Variant v = r->GetAsVariant();
  // Two bytes make an array with bounds 0 to 1.
  EXPECT_EQ(v.ArrayHighBound(), 1);
  // A variant that is no array empties the node. Setting the size afterwards therefore shows that
  // new bytes are filled with zero.
  r->SetAsVariant(Variant(3));
  EXPECT_EQ(r->DataSize(), 0);
  static_cast<TNxRawParameter*>(r.get())->SetDataSize(3);
  EXPECT_EQ(r->GetAsBytes(), Hex({0, 0, 0}));

  nx_test::TTempFolder temp("nx_params");
  String file = temp.PathOf("raw.bin");
  auto* raw = static_cast<TNxRawParameter*>(r.get());
  raw->SetAsBytes(Hex({1, 2, 3}));
  raw->SaveDataToFile(file);
  // Emptied first, so the bytes checked below can only have come from the file.
  raw->ClearData();
  raw->LoadDataFromFile(file);
  EXPECT_EQ(raw->GetAsBytes(), Hex({1, 2, 3}));
  auto m = Node(dtMemo, [](TNxParameter* n) { n->SetAsString(u"Ab"); });
  // The stream starts with six bytes of other content. After saving it holds just the 4 bytes of
  // the two UTF-16 characters, so the rest was cut off.
  TNRLMemoryStream s(Hex({9, 9, 9, 9, 9, 9}));
  static_cast<TNxCustomMemoParameter*>(m.get())->SaveDataToStream(&s);
  EXPECT_EQ(s.ToBytes(), Hex({0x41, 0, 0x62, 0}));
  // Three bytes hold one whole UTF-16 character; the odd last byte is ignored.
  TNRLMemoryStream odd(Hex({0x43, 0, 0x44}));
  static_cast<TNxCustomMemoParameter*>(m.get())->LoadDataFromStream(&odd);
  EXPECT_EQ(m->GetAsString(), u"C");
}

// An object node refers to its object without owning it, while an interface node takes part in
// reference counting through the interface pointer.
TEST(ParameterValues, ObjectAndInterfaceNodesHoldReferences) {
  auto o = Node(dtObject);
  EXPECT_EQ(o->GetAsString(), u"");
  // Lives in its own pointer during the whole test, because the nodes keep only a reference to it.
  TOwn<TNxParameters> target = NewRoot();
  o->SetAsObject(target.get());
  EXPECT_EQ(o->GetAsObject(), target.get());
  EXPECT_EQ(o->GetAsString(), u"TNxParameters");
  Variant v = o->GetAsVariant();
  EXPECT_TRUE(TARCData::IsARCData(v));
  auto o2 = Node(dtObject);
  o2->SetAsVariant(v);
  EXPECT_EQ(o2->GetAsObject(), target.get());
  v.Clear();  // the node's variant does not free the object
  EXPECT_EQ(target->Count(), 0);
  // A plain number must not be taken for an object reference. It is refused and the node keeps the
  // object it had.
  EXPECT_EQ(ErrorCodeOf([&] { o2->SetAsVariant(Variant(static_cast<int64_t>(0x1234))); }), 9);
  EXPECT_EQ(o2->GetAsObject(), target.get());
  EXPECT_TRUE(o->IsSame(o2.get(), ckBasic));
  EXPECT_EQ(ErrorCodeOf([&] { o->DataBytes(); }), 9);
  EXPECT_EQ(ErrorCodeOf([&] { o->SetAsString(u"x"); }), 9);
  // Assigning null clears the reference. Assigning between an object node and a string node is
  // refused in both directions with 1301.
  o2->Assign(nullptr);
  EXPECT_EQ(o2->GetAsObject(), nullptr);
  auto s = Node(dtString);
  EXPECT_EQ(ErrorCodeOf([&] { o2->Assign(s.get()); }), 1301);
  EXPECT_EQ(ErrorCodeOf([&] { s->Assign(o.get()); }), 1301);

  auto i = Node(dtInterface);
  TIntfPtr<IInterface> ref(NxCreate<TInterfacedObject>());
  i->SetAsInterface(ref);
  auto i2 = Node(dtInterface);
  i2->Assign(i.get());
  EXPECT_TRUE(i2->GetAsInterface() == ref);
  EXPECT_TRUE(i->IsSame(i2.get(), ckBasic));
  EXPECT_EQ(i->GetAsString(), u"");
}

TEST(ParameterValues, ListNodesServeNoValue) {
  auto l = NewRoot();
  EXPECT_EQ(l->DataSize(), 0);
  // Reading and writing a value are both refused, since a list has only members.
  for (auto f : std::vector<std::function<void()>>{[&] { l->GetAsString(); }, [&] { l->SetAsInteger(1); },
                                                   [&] { l->GetAsVariant(); }, [&] { l->GetAsNormalizedString(); }})
    EXPECT_EQ(ErrorCodeOf(f), 9);
  l->NewFromDataType(dtInteger, u"X")->SetAsInteger(3);
  EXPECT_EQ(l->ParamAsInteger(u"x", 7), 3);
  // The default is for a missing member only. Where the member exists but cannot give the asked
  // type, as on the next line, the error comes through instead of the default.
  EXPECT_EQ(l->ParamAsInteger(u"y", 7), 7);
  EXPECT_EQ(ErrorCodeOf([&] { l->ParamAsBoolean(u"x", true); }), 9);
  // No node class exists for these types, so creation itself fails.
  for (TNxDataType t : {dtUnknown, dtBCD, dtAutoInc})
    EXPECT_EQ(ErrorCodeOf([&] { TOwn<TNxParameter>(TNxParameter::CreateFromDataType(t, u"")); }), 1300);
}

// ---------------------------------------------------------------------------
// Lookup, copying, comparison and texts

TEST(ParameterLookup, NamesFoldOnlyAsciiLetters) {
  auto root = NewRoot();
  root->NewFromDataType(dtString, u"Path");
  root->NewFromDataType(dtString, u"ŠTÍT");
  EXPECT_EQ(root->IndexOfName(u"path"), 0);
  // The linear lookup folds a to z only, so letters with diacritics must match exactly.
  EXPECT_EQ(root->ParamByName(u"štít"), nullptr);
  EXPECT_TRUE(root->ParamExist(u"ŠTÍT"));
  EXPECT_EQ(root->IndexOf(nullptr), -1);
  auto other = Node(dtString);
  EXPECT_EQ(root->IndexOf(other.get()), -1);
  TNxParameter* found = nullptr;
  // The index behind FastFind folds these letters as well, so it finds a member that ParamByName
  // does not.
  EXPECT_TRUE(root->FastFind()->TryFind(u"štít", found));
  EXPECT_EQ(found, root->Params(1));
  EXPECT_FALSE(root->FastFind()->TryFind(u"nic", found));
  root->NewFromDataType(dtString, u"PATH");
  // With both Path and PATH present the index would have two members for one key, and building it
  // fails. IndexOfName has no such trouble and takes the first.
  EXPECT_THROW(root->FastFind(), Exception);
}

// Random trees against the lookup rules written out here: names fold only a–z, a caption
// follows the first "=", and the recursive search counts equal names in walking order,
// a deeper level's count not coming back.
namespace lookup_ref {

// Chosen to collide: pairs that differ in case inside and outside ASCII, the equals sign at the
// start, in the middle, at the end and doubled, the empty name, a NUL and a surrogate without its
// partner.
const std::vector<String> kNames = {u"a", u"A", u"\u00E1", u"\u00C1", u"a=b", u"A=", u"=x", u"b==c", u"",
                                    String(1, u'\0'), u"\U0001F600", String(1, char16_t(0xD800)), u"i", u"I"};

bool SameAscii(const String& x, const String& y) {
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i) {
    // Lowercase a to z moves down by 32 to its capital, and other characters stay as they are.
    auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; };
    if (fold(x[i]) != fold(y[i])) return false;
  }
  return true;
}

TNxParameter* FindRecursive(TNxParameter* ANode, const String& AName, Integer& AOrder) {
  for (Integer i = 0; i < ANode->Count(); ++i) {
    TNxParameter* m = ANode->Params(i);
    // Compares exactly, with case, unlike IndexOfName.
    if (m->Name() == AName) {
      if (AOrder == 0) return m;
      --AOrder;
    } else {
      // The deeper search gets a copy of the counter. With L holding an N and two more N beside L,
      // order 1 drops to 0 inside L, but the outer counter is still 1, so the second outer N is
      // returned. A member that itself matches is not searched further down.
      Integer order = AOrder;
      if (TNxParameter* found = FindRecursive(m, AName, order)) return found;
    }
  }
  return nullptr;
}

void Grow(TNxParameter* ANode, std::mt19937& ARandom, int ADepth) {
  // Stops the recursion. At depth 3 only string nodes are made, and the call below them returns
  // here at once.
  if (ADepth > 3) return;
  const int n = int(ARandom() % 4);
  for (int i = 0; i < n; ++i) {
    const String& name = kNames[ARandom() % kNames.size()];
    TNxParameter* m = ARandom() % 2 || ADepth > 2 ? ANode->NewFromDataType(dtString, name)
                                                 : ANode->NewFromDataType(dtList, name);
    if (m->DataType() == dtString) m->SetAsString(kNames[ARandom() % kNames.size()]);
    // String nodes get members too, which shows whether the search goes into nodes that are not
    // lists.
    Grow(m, ARandom, ADepth + 1);
  }
}

String TextOf(TNxParameter* ANode) {
  String r;
  for (Integer i = 0; i < ANode->Count(); ++i) {
    TNxParameter* m = ANode->Params(i);
    // Lists show their members in brackets and other nodes their value. Members below a string
    // node do not appear.
    r += m->DataType() == dtList ? m->Name() + u"=(" + TextOf(m) + u")" : m->Name() + u"=" + m->GetAsString() + u";";
  }
  return r;
}

}  // namespace lookup_ref

TEST(ParameterLookup, RandomTreesAgainstTheLookupRules) {
  using namespace lookup_ref;
  std::mt19937 random(5107);
  for (int round = 0; round < 1500; ++round) {
    auto root = NewRoot();
    Grow(root.get(), random, 0);
    ASSERT_EQ(root->Text(), TextOf(root.get())) << round;
    for (const String& name : kNames) {
      // The first match wins when several members have an equal name.
      Integer index = -1;
      for (Integer i = 0; i < root->Count() && index < 0; ++i)
        if (SameAscii(root->Params(i)->Name(), name)) index = i;
      ASSERT_EQ(root->IndexOfName(name), index) << round << " " << StringToUtf8(name);
      for (Integer order = 0; order < 3; ++order) {
        // The reference search counts this variable down, so it works on a copy and order stays
        // usable in the message.
        Integer left = order;
        ASSERT_EQ(root->FindParamRecursive(name, order), FindRecursive(root.get(), name, left))
            << round << " " << StringToUtf8(name) << " " << order;
      }
    }
  }
  // Name and caption around the first "=", read and written.
  for (const String& name : kNames) {
    // The new part may be empty or contain an equals sign itself; it is put in as it stands.
    for (const String& value : {String(u"v"), String(), String(u"x=y")}) {
      const size_t eq = name.find(u'=');
      TOwn<TNxParameter> p(NxCreate<TNxStringParameter>());
      p->SetName(name);
      EXPECT_EQ(p->ParamNameCap(), eq == String::npos ? name : name.substr(0, eq)) << StringToUtf8(name);
      EXPECT_EQ(p->Caption(), eq == String::npos ? name : name.substr(eq + 1)) << StringToUtf8(name);
      p->SetParamNameCap(value);
      EXPECT_EQ(p->Name(), eq == String::npos ? value : value + name.substr(eq)) << StringToUtf8(name);
      // SetParamNameCap has changed the name, so it is set again before the caption is tried.
      p->SetName(name);
      p->SetCaption(value);
      EXPECT_EQ(p->Name(), eq == String::npos ? name + u"=" + value : name.substr(0, eq + 1) + value)
          << StringToUtf8(name);
    }
  }
}

TEST(ParameterLookup, GetOrCreateFindsTheMemberOfItsType) {
  auto root = NewRoot();
  TNxParameter* a = root->GetOrCreateParam(dtInteger, u"A");
  EXPECT_EQ(root->GetOrCreateParam(dtInteger, u"a"), a);
  // Name and type must both match. A string called A does not satisfy a request for an integer of
  // that name, so a second member is made.
  EXPECT_NE(root->GetOrCreateParam(dtString, u"A"), a);
  TNxParameter* blob = root->GetOrCreateParam(dtBlob, u"B");
  // A node asked for as dtBlob answers dtVarBytes. The search has to allow for that, or the next
  // request would add another B each time.
  EXPECT_EQ(blob->DataType(), dtVarBytes);
  EXPECT_EQ(root->GetOrCreateParam(dtBlob, u"B"), blob);
  EXPECT_EQ(root->Count(), 3);
}

TEST(ParameterLookup, CaptionsAndRecursiveSearch) {
  auto p = Node(dtString);
  p->SetName(u"Kod=Kód partnera");
  EXPECT_EQ(p->ParamNameCap(), u"Kod");
  EXPECT_EQ(p->Caption(), u"Kód partnera");
  p->SetParamNameCap(u"Id");
  EXPECT_EQ(p->Name(), u"Id=Kód partnera");
  p->SetCaption(u"X");
  // Without an equals sign the whole name serves as the caption, but setting a caption appends one
  // instead of replacing the name: Plain becomes Plain=X.
  EXPECT_EQ(p->Name(), u"Id=X");
  p->SetName(u"Plain");
  EXPECT_EQ(p->Caption(), u"Plain");
  p->SetCaption(u"X");
  EXPECT_EQ(p->Name(), u"Plain=X");

  auto root = NewRoot();
  TNxParameter* l = root->NewFromDataType(dtList, u"L");
  TNxParameter* deep = l->NewFromDataType(dtString, u"N");
  root->NewFromDataType(dtString, u"N");
  TNxParameter* top2 = root->NewFromDataType(dtString, u"N");
  l->NewFromDataType(dtString, u"Cap=Caption");
  EXPECT_EQ(root->FindParamRecursive(u"N", 0), deep);
  // Counting inside L does not carry over: the second N at the top is order 1.
  EXPECT_EQ(root->FindParamRecursive(u"N", 1), top2);
  EXPECT_EQ(root->FindParamRecursive(u"N", 2), nullptr);
  // The recursive search distinguishes case, while the search by the part before the equals sign,
  // on the next line, does not.
  EXPECT_EQ(root->FindParamRecursive(u"n", 0), nullptr);
  EXPECT_EQ(l->ParamByNameCap(u"cap"), l->Params(1));
  // The enumerator visits the direct members only: three at the top, without those inside L.
  Integer seen = 0;
  auto e = root->GetEnumerator();
  while (e->MoveNext()) {
    EXPECT_EQ(e->Current(), root->Params(seen));
    ++seen;
  }
  EXPECT_EQ(seen, 3);
}

TEST(ParameterCopy, CloneCopiesEveryLevelIndependently) {
  auto root = FourProperties();
  TNxParameter* sub = root->NewFromDataType(dtList, u"Sub");
  sub->NewFromDataType(dtString, u"Inner")->SetAsString(u"x");
  sub->SetKind(pkOutput);
  TOwn<TNxParameters> copy(root->Clone());
  EXPECT_EQ(copy->SaveToBytes(), root->SaveToBytes());
  // A change two levels down in the copy must not show in the original, which a shared member
  // would cause.
  copy->ParamByName(u"Sub")->ParamByName(u"Inner")->SetAsString(u"changed");
  EXPECT_EQ(root->ParamByName(u"Sub")->ParamAsString(u"Inner", u""), u"x");
  EXPECT_EQ(copy->ParamByName(u"Sub")->Kind(), pkOutput);

  auto full = Node(dtInteger);
  // 2^40 does not fit in 32 bits, so a clone that copied just the 32-bit value would lose it.
  static_cast<TNxIntegerParameter*>(full.get())->SetAsFullInt64(1LL << 40);
  TOwn<TNxParameter> fullCopy(full->Clone());
  EXPECT_EQ(static_cast<TNxIntegerParameter*>(fullCopy.get())->GetAsFullInt64(), 1LL << 40);
}

TEST(ParameterCopy, AssignBetweenTypesConvertsThroughTheValue) {
  struct Case {
    TNxDataType from;
    std::function<void(TNxParameter*)> set;
    TNxDataType to;
    String expected;  // AsString of the target, or "!" when the assignment is refused
  } cases[] = {
      {dtString, [](TNxParameter* p) { p->SetAsString(u"12"); }, dtInteger, u"12"},
      {dtString, [](TNxParameter* p) { p->SetAsString(u"abc"); }, dtInteger, u"0"},
      {dtInteger, [](TNxParameter* p) { p->SetAsInteger(-5); }, dtString, u"-5"},
      {dtInteger, [](TNxParameter* p) { p->SetAsInteger(7); }, dtInt64, u"7"},
      {dtInt64, [](TNxParameter* p) { p->SetAsInt64(1LL << 40); }, dtInteger, u"!"},
      {dtBoolean, [](TNxParameter* p) { p->SetAsBoolean(true); }, dtString, u"A"},
      {dtBoolean, [](TNxParameter* p) { p->SetAsBoolean(true); }, dtInteger, u"!"},
      {dtCurrency, [](TNxParameter* p) { p->SetAsFloat(2.5); }, dtFloat, u"2.5"},
      {dtFloat, [](TNxParameter* p) { p->SetAsFloat(1e12); }, dtInteger, u"!"},
      {dtString, [](TNxParameter* p) { p->SetAsString(u"ab"); }, dtVarBytes, u"!"},
      {dtBytes, [](TNxParameter* p) { p->SetAsBytes(Hex({0x41})); }, dtVarBytes, u"A"},
      {dtString, [](TNxParameter* p) { p->SetAsString(u"x"); }, dtMemo, u"x"},
      {dtList, [](TNxParameter*) {}, dtString, u""},
  };
  // Runs each pair of types with a renamed source that also has a member, so name and members are
  // checked along with the value.
  for (const auto& c : cases) {
    auto src = Node(c.from, c.set);
    src->SetName(u"Src");
    src->NewFromDataType(dtString, u"M");
    auto dst = Node(c.to);
    // Fills the target first, so that an assignment that left the old value would be noticed. The
    // three types left out are not filled this way.
    if (c.to != dtVarBytes && c.to != dtInt64 && c.to != dtFloat) dst->SetAsString(u"1");
    if (c.expected == u"!") {
      EXPECT_THROW(dst->Assign(src.get()), NxError) << StringToUtf8(DataTypeNames[c.from]) << "->" << StringToUtf8(DataTypeNames[c.to]);
      continue;
    }
    dst->Assign(src.get());
    EXPECT_EQ(dst->DataType(), c.to);
    EXPECT_EQ(dst->Name(), u"Src");
    EXPECT_EQ(dst->Count(), 1);
    // The plain text of a float depends on the format settings, so the normalized form with a
    // point is compared.
    if (c.to == dtFloat)
      EXPECT_EQ(dst->GetAsNormalizedString(), c.expected);
    else
      EXPECT_EQ(dst->GetAsString(), c.expected) << StringToUtf8(DataTypeNames[c.from]) << "->" << StringToUtf8(DataTypeNames[c.to]);
  }
  auto dst = Node(dtString);
  dst->SetAsString(u"keep");
  dst->Assign(nullptr);
  EXPECT_EQ(dst->GetAsString(), u"");
}

TEST(ParameterCopy, ChangeValuesAndDeleteByName) {
  auto root = FourProperties();
  auto values = NewRoot();
  values->NewFromDataType(dtString, u"PATH")->SetAsString(u"D:\\");
  values->NewFromDataType(dtString, u"Count")->SetAsString(u"5");
  values->NewFromDataType(dtString, u"Unknown")->SetAsString(u"?");
  // Takes over members that match in both name and type. PATH matches Path, and the member takes
  // the new spelling along with the value; Count arrives as a string and leaves the integer at
  // 300; Unknown is not added.
  root->ChangeValues(values.get());
  EXPECT_EQ(root->ParamAsString(u"Path", u""), u"D:\\");
  EXPECT_EQ(root->Params(0)->Name(), u"PATH");
  EXPECT_EQ(root->ParamAsInteger(u"Count", 0), 300);
  EXPECT_TRUE(root->DeleteByName(u"visual"));
  // The second call finds nothing and says so without raising.
  EXPECT_FALSE(root->DeleteByName(u"visual"));
  EXPECT_EQ(root->Count(), 3);
}

TEST(ParameterCompare, FourKindsOfSameness) {
  auto a = FourProperties();
  auto b = FourProperties();
  EXPECT_TRUE(a->IsSame(b.get(), ckBasic));
  EXPECT_TRUE(IsSameParams(a.get(), b.get()));
  EXPECT_FALSE(IsSameParams(nullptr, b.get()));
  b->SetName(u"Other");
  // The name of the compared node itself does not count for the basic kind; only its members are
  // matched by name.
  EXPECT_TRUE(a->IsSame(b.get(), ckBasic));
  b->ParamByName(u"Count")->SetAsInteger(301);
  EXPECT_FALSE(a->IsSame(b.get(), ckBasic));
  // Structure ignores the value that was just changed, but renaming Count to count on the next
  // line breaks it, since names are compared with case.
  EXPECT_TRUE(a->IsSame(b.get(), ckStructure));
  b->ParamByName(u"Count")->SetName(u"count");
  EXPECT_FALSE(a->IsSame(b.get(), ckStructure));

  auto s1 = Node(dtString, [](TNxParameter* p) { p->SetAsString(u"Čaj"); });
  auto s2 = Node(dtString, [](TNxParameter* p) { p->SetAsString(u"čAJ"); });
  EXPECT_FALSE(s1->IsSame(s2.get(), ckBasic));
  // The ANSI kind ignores case for letters with diacritics too, which the name lookup does not.
  EXPECT_TRUE(s1->IsSame(s2.get(), ckAnsi));
  auto f = Node(dtFloat, [](TNxParameter* p) { p->SetAsFloat(2.5); });
  auto t = Node(dtString, [](TNxParameter* p) { p->SetAsString(u"2.5"); });
  // The normalized kind compares texts across types, so the float 2.5 equals the string 2.5. The
  // basic kind already fails on the type.
  EXPECT_TRUE(f->IsSame(t.get(), ckNormalized));
  EXPECT_FALSE(f->IsSame(t.get(), ckBasic));
  EXPECT_FALSE(f->IsSame(nullptr, ckBasic));

  auto r1 = Rows({'A', 'B'});
  auto r2 = Rows({'A', 'B'});
  EXPECT_TRUE(static_cast<TNxParameters*>(r1->Params(0))->IsSameStructure(static_cast<TNxParameters*>(r2->Params(0)), false));
  EXPECT_FALSE(static_cast<TNxParameters*>(r1->Params(0))->IsSameStructure(static_cast<TNxParameters*>(r2->Params(1)), true));
}

// The structure kind: a list node's own value always matches (whatever its name), while
// a leaf compares its name with case, integer nodes included; the caption split takes
// the first "="; the dump and the SQL literal of the types the common cases leave out.
TEST(ParameterCompare, StructureKindCaptionsDumpAndSqlOfTheOtherTypes) {
  auto l1 = NewRoot();
  l1->SetName(u"one");
  auto l2 = NewRoot();
  l2->SetName(u"two");
  EXPECT_TRUE(l1->IsSame(l2.get(), ckStructure));
  auto i1 = Node(dtInteger, [](TNxParameter* p) { p->SetAsInteger(1); });
  auto i2 = Node(dtInteger, [](TNxParameter* p) { p->SetAsInteger(2); });
  EXPECT_TRUE(i1->IsSame(i2.get(), ckStructure));
  i2->SetName(u"p");
  EXPECT_FALSE(i1->IsSame(i2.get(), ckStructure));
  auto f1 = Node(dtFloat, [](TNxParameter* p) { p->SetAsFloat(1); });
  auto f2 = Node(dtFloat, [](TNxParameter* p) { p->SetAsFloat(1); });
  f2->SetName(u"p");
  EXPECT_FALSE(f1->IsSame(f2.get(), ckStructure));
  // Same two nodes as above: their names differ, which matters to the structure kind but not to
  // the basic one.
  EXPECT_TRUE(f1->IsSame(f2.get(), ckBasic));

  // Each row gives a name, its two halves and the name after each setter. For a=b=c the halves are
  // a and b=c, so setting the name half to Z gives Z=b=c and the caption to Q gives a=Q.
  struct Cap {
    const char16_t* name;
    const char16_t* nameCap;
    const char16_t* caption;
    const char16_t* afterSetNameCap;
    const char16_t* afterSetCaption;
  } caps[] = {{u"=abc", u"", u"abc", u"Z=abc", u"=Q"},
              {u"abc=", u"abc", u"", u"Z=", u"abc=Q"},
              {u"a=b=c", u"a", u"b=c", u"Z=b=c", u"a=Q"}};
  for (const auto& c : caps) {
    auto p = Node(dtString);
    p->SetName(c.name);
    EXPECT_EQ(p->ParamNameCap(), c.nameCap) << StringToUtf8(c.name);
    EXPECT_EQ(p->Caption(), c.caption) << StringToUtf8(c.name);
    p->SetParamNameCap(u"Z");
    EXPECT_EQ(p->Name(), c.afterSetNameCap) << StringToUtf8(c.name);
    // The caption setter has to start from the original name and not from the one with Z.
    p->SetName(c.name);
    p->SetCaption(u"Q");
    EXPECT_EQ(p->Name(), c.afterSetCaption) << StringToUtf8(c.name);
  }

  auto d = NewRoot();
  d->NewFromDataType(dtWord, u"W")->SetAsInteger(4);
  d->NewFromDataType(dtMemo, u"M")->SetAsString(u"t");
  d->NewFromDataType(dtGraphic, u"G");
  d->NewFromDataType(dtSmallint, u"S")->SetAsInteger(-1);
  d->NewFromDataType(dtFloat, u"F")->SetAsFloat(1.5);
  d->NewFromDataType(dtInt64, u"I");
  d->NewFromDataType(dtBytes, u"B");
  d->NewFromDataType(dtList, u"L")->NewFromDataType(dtString, u"s")->SetAsString(u"v");
  // The dump is meant for reading and uses the decimal comma, while the SQL text below uses a
  // point. Nested members repeat the index of their parent in front of their own.
  EXPECT_EQ(d->ShowValues(),
            u"Name:  [dtLIST]  count = 8\r\n"
            u"  0: Name: W [dtWord]     - value: 4\r\n"
            u"  1: Name: M [blob/memo]  - value: t\r\n"
            u"  2: Name: G [dtGraphics]\r\n"
            u"  3: Name: S [dtSmallint] - value: -1\r\n"
            u"  4: Name: F [dtFloat]    - value: 1,5\r\n"
            u"  5: Name: I [other type]\r\n"
            u"  6: Name: B [dtBytes]\r\n"
            u"  7: Name: L [dtLIST]  count = 1\r\n"
            u"  7:   0: Name: s [dtString]   - value: v\r\n");
  // Types that have no SQL form give empty text and not an error.
  EXPECT_EQ(d->ParamByName(u"I")->GetAsSQLString(), u"");
  EXPECT_EQ(d->ParamByName(u"M")->GetAsSQLString(), u"");
  EXPECT_EQ(d->ParamByName(u"W")->GetAsSQLString(), u"4");
  EXPECT_EQ(Node(dtFloat, [](TNxParameter* p) { p->SetAsFloat(-0.5); })->GetAsSQLString(), u"-0.5");
}

// Random pairs of small trees against the four kinds of sameness written out here.
namespace same_ref {

// Reference rule for the value of one node. The order of the tests matters: the list case must
// come before the structure case, otherwise the names of two lists would be compared.
bool SameValue(TNxParameter* a, TNxParameter* b, TNxCompareKind k) {
  if (a->DataType() == dtString && k == ckAnsi) return AnsiSameText(a->GetAsString(), b->GetAsString());
  if (a->DataType() == dtFloat && k == ckNormalized) return a->GetAsNormalizedString() == b->GetAsNormalizedString();
  if (a->DataType() == dtList) return true;
  if (k == ckStructure) return a->Name() == b->Name();
  // What remains is compared byte by byte, so 0.0 and -0.0 are different although they are equal
  // as numbers.
  if (a->DataSize() != b->DataSize()) return false;
  std::vector<Byte> x(size_t(a->DataSize())), y(size_t(b->DataSize()));
  a->GetData(x.data(), a->DataSize());
  b->GetData(y.data(), b->DataSize());
  return x == y;
}

bool Same(TNxParameter* a, TNxParameter* b, TNxCompareKind k) {
  // A missing partner from ParamByName arrives here as null and counts as a difference.
  if (!b) return false;
  if (a->DataType() != b->DataType() && k != ckNormalized) return false;
  if (!SameValue(a, b, k)) return false;
  // Has to come before the loop, because the structure kind reads b by index and relies on equal
  // counts.
  if (a->Count() != b->Count()) return false;
  for (Integer i = 0; i < a->Count(); ++i) {
    TNxParameter* m = a->Params(i);
    // Structure pairs members by position, the other kinds by name. By name, two members of a may
    // meet the same member of b when names repeat.
    TNxParameter* partner = k == ckStructure ? b->Params(i) : b->ParamByName(m->Name());
    if (!Same(m, partner, k)) return false;
  }
  return true;
}

void Grow(TNxParameter* ANode, std::mt19937& ARandom, int ADepth) {
  const std::vector<String> names = {u"a", u"A", u"\u00E1", u"\u00C1"};
  const std::vector<String> texts = {u"a", u"A", u"\u00E1", u"\u00C1", u"1.5", u""};
  // Two values that are close but not equal, and two zeros that are equal as numbers but differ in
  // their bytes.
  const std::vector<double> floats = {1.5, 1.5000001, 0.0, -0.0};
  // Members are made at depths 0 and 1 only, with at most two on each node.
  const int n = ADepth > 1 ? 0 : int(ARandom() % 3);
  for (int i = 0; i < n; ++i) {
    const String name = names[ARandom() % names.size()];
    switch (ARandom() % 4) {
      case 0: ANode->NewFromDataType(dtString, name)->SetAsString(texts[ARandom() % texts.size()]); break;
      case 1: ANode->NewFromDataType(dtInteger, name)->SetAsInteger(Integer(ARandom() % 2)); break;
      case 2: ANode->NewFromDataType(dtFloat, name)->SetAsFloat(floats[ARandom() % floats.size()]); break;
      default: Grow(ANode->NewFromDataType(dtList, name), ARandom, ADepth + 1); break;
    }
  }
}

}  // namespace same_ref

TEST(ParameterCompare, RandomTreesAgainstTheFourKinds) {
  std::mt19937 random(51070);
  for (int round = 0; round < 3000; ++round) {
    auto a = NewRoot();
    auto b = NewRoot();
    same_ref::Grow(a.get(), random, 0);
    // Independent random trees are seldom equal, so about a third of the rounds start from a
    // clone. In half of those the first member may get extra members, which puts the difference
    // below the top level.
    if (random() % 3 == 0) {
      b = TOwn<TNxParameters>(a->Clone());
      if (b->Count() > 0 && random() % 2) same_ref::Grow(b->Params(0), random, 1);
    } else {
      same_ref::Grow(b.get(), random, 0);
    }
    // A value a node does not serve (a list's normalized text) raises on both sides alike.
    auto outcome = [](const std::function<bool()>& AAsk) {
      // Turns an answer or an error into one number: 1 and 0 for the answers, 2 for code 9 and 3
      // for other codes. Both sides can then be compared even where they raise.
      try {
        return AAsk() ? 1 : 0;
      } catch (const NxError& e) {
        return e.ErrorCode() == 9 ? 2 : 3;
      }
    };
    for (TNxCompareKind k : {ckBasic, ckAnsi, ckNormalized, ckStructure})
      ASSERT_EQ(outcome([&] { return a->IsSame(b.get(), k); }),
                outcome([&] { return same_ref::Same(a.get(), b.get(), k); }))
          << round << " " << int(k);
  }
}

TEST(ParameterTexts, TextTotalTextSqlAndDump) {
  auto root = NewRoot();
  root->NewFromDataType(dtString, u"A")->SetAsString(u"x");
  root->NewFromDataType(dtList, u"L")->NewFromDataType(dtString, u"B")->SetAsString(u"y");
  EXPECT_EQ(root->Text(), u"A=x;L=(B=y;)");
  // TotalText asks each member for its value, and a list member has none to give.
  EXPECT_EQ(ErrorCodeOf([&] { root->TotalText(); }), 9);
  auto flat = NewRoot();
  TNxParameter* a = flat->NewFromDataType(dtString, u"A");
  a->SetAsString(u"x");
  // A member below a string node. TotalText shows it in brackets after its parent.
  a->NewFromDataType(dtInteger, u"I")->SetAsInteger(2);
  EXPECT_EQ(flat->TotalText(), u"A=x;\r\n (I=2;\r\n)");

  // A quote inside the text is doubled, so the text stays one literal whatever it holds.
  for (const auto& c : std::vector<std::pair<String, String>>{
           {u"it's", u"'it''s'"},
           {u"x'; DROP TABLE t; --", u"'x''; DROP TABLE t; --'"},
           {u"''", u"''''''"},
           {u"", u"''"}}) {
    EXPECT_EQ(Node(dtString, [&](TNxParameter* p) { p->SetAsString(c.first); })->GetAsSQLString(), c.second)
        << StringToUtf8(c.first);
  }
  EXPECT_EQ(Node(dtBoolean)->GetAsSQLString(), u"'N'");
  EXPECT_EQ(Node(dtInteger, [](TNxParameter* p) { p->SetAsInteger(-4); })->GetAsSQLString(), u"-4");
  EXPECT_EQ(Node(dtCurrency, [](TNxParameter* p) { p->SetAsFloat(1.25); })->GetAsSQLString(), u"1.25");
  // A date goes into SQL as its day number.
  EXPECT_EQ(Node(dtDate, [](TNxParameter* p) { p->SetAsDateTime(45000); })->GetAsSQLString(), u"45000");
  EXPECT_EQ(Node(dtVarBytes)->GetAsSQLString(), u"");

  auto dump = NewRoot();
  dump->SetName(u"Root");
  dump->NewFromDataType(dtInteger, u"I")->SetAsInteger(3);
  dump->NewFromDataType(dtBoolean, u"B")->SetAsBoolean(true);
  EXPECT_EQ(dump->ShowValues(),
            u"Name: Root [dtLIST]  count = 2\r\n"
            u"  0: Name: I [dtInteger]  - value: 3\r\n"
            u"  1: Name: B [dtBoolean]  - value: True\r\n");
}

TEST(ParameterTexts, StringListHelpers) {
  TStringList lines;
  // Of the four lines two become parameters. The second one carries 1 and not 3, so a repeated
  // name gets the value of its first line.
  lines.SetText(u"a=1\r\n=2\r\nb\r\na=3");
  auto root = NewRoot();
  StringsToParams(&lines, root.get());
  ASSERT_EQ(root->Count(), 2);
  EXPECT_EQ(root->Params(0)->Name(), u"a");
  EXPECT_EQ(root->Params(1)->GetAsString(), u"1");
  TStringList values;
  // Must be gone afterwards: the target list is replaced, not extended.
  values.Add(u"old");
  ParamValuesToStrings(root.get(), &values);
  EXPECT_EQ(values.Text(), u"1\r\n1\r\n");
  EXPECT_THROW(ParamValuesToStrings(nullptr, &values), EAssertionFailed);
  EXPECT_THROW(StringsToParams(&lines, nullptr), EAssertionFailed);
}

TEST(ParameterHash, Lookup3AndTreeHash) {
  // Published test values of the lookup3 hash. Length 0 with start value 0 gives the initial
  // constant itself, and the last two differ only in the start value.
  EXPECT_EQ(NxHashLittle("", 0, 0), 0xdeadbeefu);
  EXPECT_EQ(NxHashLittle("Four score and seven years ago", 30, 0), 0x17770551u);
  EXPECT_EQ(NxHashLittle("Four score and seven years ago", 30, 1), 0xcd628161u);
  auto a = FourProperties();
  auto b = FourProperties();
  uint32_t ha = 0, hb = 0;
  a->UpdateHash(ha);
  b->UpdateHash(hb);
  EXPECT_EQ(ha, hb);
  b->ParamByName(u"Limit")->SetAsFloat(12.51);
  // UpdateHash continues from the value passed in, so the variable is set back to 0 to compare two
  // fresh hashes.
  hb = 0;
  b->UpdateHash(hb);
  EXPECT_NE(ha, hb);
  // Name, kind, then the 4 value bytes of an integer node.
  auto i = Node(dtInteger, [](TNxParameter* p) { p->SetAsInteger(1); });
  // Starts from 5 to show that the incoming value is used.
  uint32_t h = 5, expected = 5;
  i->UpdateHash(h);
  // The name goes in as UTF-16 in little-endian order, so P is two bytes. Each result is the start
  // value for the next part, which makes the order of the parts matter.
  expected = NxHashLittle("P\0", 2, expected);
  expected = NxHashLittle("\0", 1, expected);
  expected = NxHashLittle("\1\0\0\0", 4, expected);
  EXPECT_EQ(h, expected);
}

TEST(ParameterVariants, ArraysAndTexts) {
  EXPECT_TRUE(CFxVariant::DeleteFirstFromArray(Variant(1)).IsNull());
  // The first argument is no array, so its value of 5 is dropped and a new array holds only the
  // inserted text.
  Variant one = CFxVariant::InsertIntoArray(Variant(5), Variant(u"a"));
  EXPECT_EQ(one.ArrayLowBound(), 0);
  EXPECT_EQ(one.ArrayHighBound(), 0);
  Variant empty = CFxVariant::DeleteFirstFromArray(one);
  EXPECT_TRUE(empty.IsArray());
  // Removing the only element leaves an empty array with bounds 0 to -1, and not a null variant.
  EXPECT_EQ(empty.ArrayHighBound(), -1);
  // New elements go to the front: 2 and then 1 before a gives 1, 2, a.
  Variant three = CFxVariant::InsertIntoArray(CFxVariant::InsertIntoArray(one, Variant(2)), Variant(1));
  EXPECT_EQ(CFxVariant::VariantToString(three), u"[1,2,a]");
  EXPECT_EQ(CFxVariant::VariantToString(CFxVariant::DeleteFirstFromArray(three)), u"[2,a]");
  EXPECT_EQ(CFxVariant::VariantToString(Variant(7)), u"7");
  EXPECT_EQ(CFxVariant::VariantToString(CFxVariant::DeleteFirstFromArray(Variant::FromBytes(Hex({1, 2, 3})))), u"[2,3]");
}

TEST(ParameterVariants, StrToVarParsesByTheType) {
  // Still unassigned, so the type passed to StrToVar decides how the text is parsed and which type
  // the variant gets.
  Variant v;
  EXPECT_TRUE(CFxVariant::StrToVar(u"42", v, dtInteger));
  EXPECT_EQ(v.VarType(), varInteger);
  EXPECT_EQ(v.AsInteger(), 42);
  EXPECT_FALSE(CFxVariant::StrToVar(u"4x", v, dtInteger));
  EXPECT_TRUE(CFxVariant::StrToVar(u"true", v, dtBoolean));
  EXPECT_TRUE(v.AsBoolean());
  // The letter that string parameters take for true is not a boolean here.
  EXPECT_FALSE(CFxVariant::StrToVar(u"A", v, dtBoolean));
  Variant s;
  EXPECT_TRUE(CFxVariant::StrToVar(u"text", s, dtString));
  EXPECT_EQ(s.VarType(), varString);
  EXPECT_EQ(s.AsString(), u"text");
  Variant f;
  // The text is made with the framework's number format, because StrToVar parses floats with the
  // same one.
  EXPECT_TRUE(CFxVariant::StrToVar(FloatToStr(1.5, ZUDFormatSettings::New()), f, dtFloat));
  EXPECT_EQ(f.AsDouble(), 1.5);
  Variant w(70000);
  EXPECT_FALSE(CFxVariant::StrToVar(u"1", w, dtWord));  // the variant does not fit a word
  Variant u(String(u"x"));
  EXPECT_FALSE(CFxVariant::StrToVar(u"1", u, dtUnknown));  // wide strings take no text
  // With dtUnknown the type that the variant already has decides, so a 64-bit variant takes a
  // number beyond 32 bits.
  Variant i64(static_cast<int64_t>(1));
  EXPECT_TRUE(CFxVariant::StrToVar(u"-9000000000", i64, dtUnknown));
  EXPECT_EQ(i64.AsInt64(), -9000000000LL);
}

}  // namespace

// ---------------------------------------------------------------------------
// Every typed property of every node class, written with values at the extremes of their
// types and read back in every form: each answer is a value or an error of the framework,
// never a crash, and whatever a node holds afterwards goes through the blob and back to
// the same bytes.
TEST(ParameterValues, ExtremeValuesInEveryFormStayValuesOrErrors) {
  const TNxDataType types[] = {dtString, dtSmallint, dtInteger, dtWord,     dtBoolean, dtFloat,
                               dtCurrency, dtDate,   dtTime,    dtDateTime, dtBytes,   dtVarBytes,
                               dtMemo,   dtGuid,     dtInt64,   dtGraphic,  dtFmtMemo, dtTypedBinary};
  const double inf = std::numeric_limits<double>::infinity();
  // Beside infinities and NaN there are the first values outside the 32-bit and 64-bit ranges, and
  // day numbers just past the ends that the random row test uses.
  const double doubles[] = {std::nan(""), inf, -inf, 1e300, -1e300, std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(), -0.0, 2147483648.0, -2147483649.0,
                            9223372036854775808.0, -9223372036854775808.0, 4294967296.5, 1e15, 2958466.0,
                            -693594.0, 2958466.99999999};
  const Int64 int64s[] = {INT64_MIN, INT64_MAX, INT32_MIN, INT32_MAX, Int64(INT32_MAX) + 1, 0};
  // Numbers one step outside the 32-bit and 64-bit ranges, overflow, special number words, digits
  // from another script, impossible times and texts shaped like hex or GUIDs. Each is tried on all
  // types, whether it fits or not.
  const String texts[] = {u"", u"9223372036854775808", u"-9223372036854775809", u"2147483648", u"-2147483649",
                          u"1e400", u"NaN", u"INF", u"0x10", u" 12 ", u"\u0661\u0662", u"31.12.9999",
                          u"1.1.0001 25:61", String(400, u'9'), String(1, char16_t(0xD800)), u"0AFF", u"zz",
                          u"A", u"{00000000-0000-0000-0000-000000000000}", String(26, u'Z')};
  // The writers run after the loops that make them, so each captures its value by copy.
  std::vector<std::function<void(TNxParameter*)>> writes;
  for (double d : doubles) {
    writes.push_back([d](TNxParameter* n) { n->SetAsFloat(d); });
    writes.push_back([d](TNxParameter* n) { n->SetAsDateTime(d); });
    writes.push_back([d](TNxParameter* n) { n->SetAsVariant(Variant(d)); });
  }
  for (Int64 v : int64s) {
    writes.push_back([v](TNxParameter* n) { n->SetAsInt64(v); });
    // The cast cuts to 32 bits on purpose: INT32_MAX + 1 turns into INT32_MIN and INT64_MAX into
    // -1.
    writes.push_back([v](TNxParameter* n) { n->SetAsInteger(Integer(v)); });
    writes.push_back([v](TNxParameter* n) { n->SetAsCurrency(Currency::FromScaled(v)); });
    writes.push_back([v](TNxParameter* n) { n->SetAsVariant(Variant(v)); });
  }
  for (const String& s : texts) {
    writes.push_back([s](TNxParameter* n) { n->SetAsString(s); });
    writes.push_back([s](TNxParameter* n) { n->SetAsNormalizedString(s); });
    writes.push_back([s](TNxParameter* n) { n->SetAsHex(s); });
    writes.push_back([s](TNxParameter* n) { n->SetAsVariant(Variant(s)); });
  }
  writes.push_back([](TNxParameter* n) { n->SetAsVariant(Variant::Null()); });
  writes.push_back([](TNxParameter* n) { n->SetAsVariant(Variant()); });
  // Array elements outside the range of a byte, for nodes that take an array as raw data.
  writes.push_back([](TNxParameter* n) { n->SetAsVariant(VarArrayOf({Variant(300), Variant(-1)})); });
  // 70000 bytes exceed a length of 16 bits.
  writes.push_back([](TNxParameter* n) { n->SetAsBytes(TBytes(70000, 0xFF)); });
  const std::function<void(const TNxParameter*)> reads[] = {
      [](const TNxParameter* n) { n->GetAsBoolean(); },  [](const TNxParameter* n) { n->GetAsCurrency(); },
      [](const TNxParameter* n) { n->GetAsDateTime(); }, [](const TNxParameter* n) { n->GetAsFloat(); },
      [](const TNxParameter* n) { n->GetAsGuid(); },     [](const TNxParameter* n) { n->GetAsInteger(); },
      [](const TNxParameter* n) { n->GetAsInt64(); },    [](const TNxParameter* n) { n->GetAsString(); },
      [](const TNxParameter* n) { n->GetAsVariant(); },  [](const TNxParameter* n) { n->GetAsHex(); },
      [](const TNxParameter* n) { n->GetAsNormalizedString(); }, [](const TNxParameter* n) { n->GetAsBytes(); },
  };
  for (TNxDataType type : types) {
    for (size_t w = 0; w < writes.size(); ++w) {
      SCOPED_TRACE(testing::Message() << "type " << int(type) << " write " << w);
      // A new tree for each write, so that one value cannot influence the next.
      auto root = NewRoot();
      TNxParameter* n = root->NewFromDataType(type, u"P");
      // A refusal is fine here. Other kinds of exception are not caught and fail the test.
      try {
        writes[w](n);
      } catch (const Exception&) {
      }
      // Reads the node even when the write was refused, since it must still be in a usable state.
      for (const auto& read : reads) {
        try {
          read(n);
        } catch (const Exception&) {
        }
      }
      TBytes blob;
      try {
        blob = root->SaveToBytes();
      } catch (const Exception&) {
        continue;  // a value the blob cannot carry is refused as it is saved
      }
      auto back = NewRoot();
      // Not guarded: a blob that could be saved has to load without an error.
      back->LoadFromBytes(blob);
      ASSERT_EQ(back->SaveToBytes(), blob);
    }
  }
}

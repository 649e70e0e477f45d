// The row buffers' wire form compared with a small writer and reader of the item layout
// over many random structures and rows, and the reader fed cut and hostile streams.
#include "base/lib/Core/backend/commands/uRowBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/RowBufferTestSupport.h"

namespace {

using nx_row_buffer_test::Frame;
using nx_row_buffer_test::ReaderOver;
using nx_row_buffer_test::Record;

// One field's value in a row: null or its value of the field's kind.
struct TValue {
  // RandomValue sets this before it fills anything else. For a null the other members keep their
  // zero or empty defaults, and ExpectHolds compares none of them.
  bool fNull = true;
  Int64 fInt = 0;
  double fFloat = 0;
  String fText;
  TBytes fBytes;
};

// The test's own picture of a field, from which both the real structure and the expected items are
// made. Several tests fill it by position, as in {u"Q", dtInteger, 0, 5, 0} for name, kind, room,
// slot and offset, so the order of the members must stay as it is.
struct TWireField {
  String fName;
  TNxDataType fKind;
  Integer fChars = 0;  // strings: the room in characters
  Integer fSize = 0;   // the slot, flag included
  Integer fOffset = 0;
};

// These two kinds keep only a length in the record. Their data follow the record as items of their
// own, which is why ReferenceItems treats them apart.
bool IsBlobKind(TNxDataType AKind) { return AKind == dtVarBytes || AKind == dtMemo; }

// Adds the data area and one flag byte. A string has a 4-byte length and two bytes a character, so
// a room of 3 gives 4 + 6 + 1 = 11. A block field has a 4-byte length and an 8-byte reference,
// hence 4 + 8 + 1 = 13.
Integer SlotSize(const TWireField& AField) {
  switch (AField.fKind) {
    case dtString: return 2 * AField.fChars + 5;
    case dtInteger: return 5;
    case dtVarBytes:
    case dtMemo: return 13;
    default: return 9;  // dtInt64, dtFloat
  }
}

// Returns 0 to AMaxChars UTF-16 units, counted as units and not as visible characters. The pieces
// include NUL and lone surrogates, so a buffer that stops at a terminator or repairs the text on
// the way would fail the comparison.
String RandomText(std::mt19937& ARandom, Integer AMaxChars) {
  static const char16_t kPieces[] = {u'a', u'Z', u'0', u'\0', u'č', u'Ú', u'\xD800', u'\xDFFF', u'\xFFFF', u' '};
  String s;
  const Integer n = Integer(ARandom() % (AMaxChars + 1));
  while (Integer(s.size()) < n) {
    // The pair is taken only while two units are left, so the text ends at exactly n units and
    // still fits a slot with room for AMaxChars.
    if (Integer(s.size()) + 2 <= n && ARandom() % 5 == 0)
      s += u"\U0001F600";  // beyond the basic plane: two units
    else
      s += kPieces[ARandom() % std::size(kPieces)];
  }
  return s;
}

// About a third of the draws are limits of 32 and 64 bits, which purely random numbers would
// hardly ever hit. The rest put two 32-bit draws together to fill all 64 bits.
Int64 RandomInt64(std::mt19937& ARandom) {
  static const Int64 kEdges[] = {0, 1, -1, INT64_MIN, INT64_MAX, INT_MIN, INT_MAX};
  if (ARandom() % 3 == 0) return kEdges[ARandom() % std::size(kEdges)];
  return Int64((uint64_t(ARandom()) << 32) | ARandom());
}

// Draws a value that fits the field: texts keep to the slot's room and integers to 32 bits. About
// one value in four is null.
TValue RandomValue(std::mt19937& ARandom, const TWireField& AField) {
  TValue v;
  v.fNull = ARandom() % 4 == 0;
  if (v.fNull) return v;
  switch (AField.fKind) {
    case dtString: v.fText = RandomText(ARandom, AField.fChars); break;
    // Narrowed before it is stored, so fInt holds what a 32-bit slot can give back. INT64_MAX, for
    // example, is kept as -1, and the later comparison as Int64 still holds.
    case dtInteger: v.fInt = Integer(RandomInt64(ARandom)); break;
    case dtInt64: v.fInt = RandomInt64(ARandom); break;
    // Dividing by 7 gives mostly fractional numbers, yet never a NaN or an infinity, so the exact
    // comparison in ExpectHolds is valid.
    case dtFloat: v.fFloat = double(RandomInt64(ARandom)) / 7.0; break;
    // A memo is not bound by fChars, since its text lies outside the record; 40 is just the test's
    // limit.
    case dtMemo: v.fText = RandomText(ARandom, 40); break;
    default: {
      // The size may be 0. That is a value without bytes and not a null: the two differ in the
      // record's flag only.
      v.fBytes.resize(ARandom() % 40);
      for (Byte& b : v.fBytes) b = Byte(ARandom());
    }
  }
  return v;
}

// Stores one value through the setter of the field's kind, with Nothing for a null. The type
// inside the Maybe must match the kind, because SetIntDataN is called with Integer for one kind
// and with Int64 for the other.
void Put(TNxCustomRowBuffer& ABuffer, Integer AIndex, const TWireField& AField, const TValue& AValue) {
  switch (AField.fKind) {
    case dtString:
      ABuffer.SetStrDataN(AIndex, AValue.fNull ? Maybe::Nothing<String>() : Maybe::Just(AValue.fText));
      break;
    case dtInteger:
      ABuffer.SetIntDataN(AIndex, AValue.fNull ? Maybe::Nothing<Integer>() : Maybe::Just(Integer(AValue.fInt)));
      break;
    case dtInt64:
      ABuffer.SetIntDataN(AIndex, AValue.fNull ? Maybe::Nothing<Int64>() : Maybe::Just(AValue.fInt));
      break;
    case dtFloat:
      ABuffer.SetFloatDataN(AIndex, AValue.fNull ? Maybe::Nothing<double>() : Maybe::Just(AValue.fFloat));
      break;
    case dtMemo:
      ABuffer.SetMemoDataN(AIndex, AValue.fNull ? Maybe::Nothing<String>() : Maybe::Just(AValue.fText));
      break;
    default: ABuffer.SetBlobDataN(AIndex, AValue.fNull ? Maybe::Nothing<TBytes>() : Maybe::Just(AValue.fBytes));
  }
}

// The counterpart of Put. The null state is compared first, and the value only where one is
// expected, so a null passes whatever fValue holds. EXPECT is used rather than ASSERT, so one
// wrong field does not hide the others.
void ExpectHolds(TNxCustomRowBuffer& ABuffer, Integer AIndex, const TWireField& AField, const TValue& AValue,
                 const std::string& AWhere) {
  switch (AField.fKind) {
    case dtString: {
      const TMaybe<String> got = ABuffer.GetStrDataN(AIndex);
      EXPECT_EQ(got.GetIsNothing(), AValue.fNull) << AWhere;
      if (!AValue.fNull) EXPECT_EQ(got.fValue, AValue.fText) << AWhere;
      break;
    }
    // Both integer kinds are read through the 64-bit getter, which also checks that a negative
    // 32-bit value keeps its sign when widened.
    case dtInteger:
    case dtInt64: {
      const TMaybe<Int64> got = ABuffer.GetInt64DataN(AIndex);
      EXPECT_EQ(got.GetIsNothing(), AValue.fNull) << AWhere;
      if (!AValue.fNull) EXPECT_EQ(got.fValue, AValue.fInt) << AWhere;
      break;
    }
    case dtFloat: {
      const TMaybe<double> got = ABuffer.GetFloatDataN(AIndex);
      EXPECT_EQ(got.GetIsNothing(), AValue.fNull) << AWhere;
      if (!AValue.fNull) EXPECT_EQ(got.fValue, AValue.fFloat) << AWhere;
      break;
    }
    case dtMemo: {
      const TMaybe<String> got = ABuffer.GetMemoDataN(AIndex);
      EXPECT_EQ(got.GetIsNothing(), AValue.fNull) << AWhere;
      if (!AValue.fNull) EXPECT_EQ(got.fValue, AValue.fText) << AWhere;
      break;
    }
    default: {
      const TMaybe<TBytes> got = ABuffer.GetBlobDataN(AIndex);
      EXPECT_EQ(got.GetIsNothing(), AValue.fNull) << AWhere;
      if (!AValue.fNull) EXPECT_EQ(got.fValue, AValue.fBytes) << AWhere;
    }
  }
}

// A random structure of every plain kind; names outside ASCII, none an id name.
std::vector<TWireField> RandomFields(std::mt19937& ARandom) {
  static const TNxDataType kKinds[] = {dtString, dtInteger, dtInt64, dtFloat, dtVarBytes, dtMemo};
  // From 0 to 6 fields. The empty structure is a case of its own: a single row then ends after the
  // signature.
  std::vector<TWireField> fields(ARandom() % 7);
  Integer offset = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    TWireField& f = fields[i];
    // The index keeps the names distinct. Every second name also gets characters of two and four
    // UTF-8 bytes, so that a name's length in units differs from its length in bytes.
    f.fName = u"Pole" + IntToStr(Integer(i)) + (i % 2 ? u"čŽ\U0001F600" : u"");
    f.fKind = kKinds[ARandom() % std::size(kKinds)];
    // Drawn for every kind, though SlotSize uses it for strings only. A string may get a room of
    // 0, which makes a 5-byte slot that can hold just the empty text.
    f.fChars = Integer(ARandom() % 12);
    f.fSize = SlotSize(f);
    // Slots follow each other without gaps. A string with room for 3, an integer and an Int64 get
    // the offsets 0, 11 and 16, and the record ends at 25.
    f.fOffset = offset;
    offset += f.fSize;
  }
  return fields;
}

template <class T>
void Build(T& ABuffer, const std::vector<TWireField>& AFields) {
  // Makes the real structure from the test's fields. Offsets and slot sizes are not handed over:
  // the structure works them out itself, and the comparison with ReferenceItems shows whether they
  // agree with fOffset and fSize.
  TNxRowBufferStructure* s = ABuffer.Structure();
  s->BeginUpdate();
  for (const TWireField& f : AFields) {
    PNxRowBufferField field = s->AddNewField();
    field->Init(f.fName, f.fKind, f.fChars);
    // The slot size is known only after Init, so it is added here, once for each field. The sum
    // must equal the record size that ReferenceItems expects.
    s->IncRecordSize(field->fBufferSize);
  }
  s->EndUpdate();
}

// The record image of one row: each field's data area and its flag byte ("A" null, "N"
// a value); the 8 reference bytes of a block field are "??", as they carry nothing.
std::string RecordHex(const std::vector<TWireField>& AFields, const std::vector<TValue>& ARow) {
  std::string hex;
  // Dumps the memory as it lies, so numbers come out in the byte order of the machine. On a
  // little-endian one the 32-bit integer 258 gives "02010000".
  auto bytes = [&](const void* p, size_t n) {
    static const char kDigits[] = "0123456789ABCDEF";
    for (size_t i = 0; i < n; ++i) {
      const Byte b = static_cast<const Byte*>(p)[i];
      hex += kDigits[b >> 4];
      hex += kDigits[b & 15];
    }
  };
  auto zeros = [&](size_t n) { hex.append(2 * n, '0'); };
  for (size_t i = 0; i < AFields.size(); ++i) {
    const TWireField& f = AFields[i];
    const TValue& v = ARow[i];
    switch (f.fKind) {
      case dtString: {
        // The length counts bytes, not characters. The text "aZ" in a room of 3 gives 04000000,
        // then 61005A00, then two zero bytes and the flag, 11 bytes in all.
        const int32_t length = v.fNull ? 0 : int32_t(2 * v.fText.size());
        bytes(&length, 4);
        for (char16_t c : v.fNull ? String() : v.fText) bytes(&c, 2);
        // The unused room is expected as zeros, so a buffer must not leave remains of a longer
        // text there. For a null the whole room is zero.
        zeros(size_t(2 * f.fChars - length));
        break;
      }
      case dtInteger: {
        // A null is expected with zero data as well as its flag; the same holds for the other
        // kinds below.
        const int32_t x = v.fNull ? 0 : int32_t(v.fInt);
        bytes(&x, 4);
        break;
      }
      case dtInt64: {
        const int64_t x = v.fNull ? 0 : v.fInt;
        bytes(&x, 8);
        break;
      }
      case dtFloat: {
        const double x = v.fNull ? 0 : v.fFloat;
        bytes(&x, 8);
        break;
      }
      default: {
        // A memo counts two bytes for each UTF-16 unit, a byte block its plain size. An empty
        // block and a null both give 0 here and are told apart by the flag that follows.
        const int32_t length =
            v.fNull ? 0 : int32_t(f.fKind == dtMemo ? 2 * v.fText.size() : v.fBytes.size());
        bytes(&length, 4);
        hex.append(16, '?');
      }
    }
    hex += v.fNull ? "41" : "4E";
  }
  return hex;
}

// The expected content of one block. Memo units are written low byte first, so U+010D becomes
// "0D01"; byte blocks go out unchanged. It does not look at fNull, so the caller must handle
// nulls.
std::string BlockHex(const TWireField& AField, const TValue& AValue) {
  if (AField.fKind == dtMemo) {
    std::string hex;
    for (char16_t c : AValue.fText) hex += StringToUtf8(IntToHex(Byte(c & 0xFF), 2) + IntToHex(Byte(c >> 8), 2));
    return hex;
  }
  std::string hex;
  for (Byte b : AValue.fBytes) hex += StringToUtf8(IntToHex(b, 2));
  return hex;
}

// The items of one buffer as the wire form lays them out.
std::vector<std::string> ReferenceItems(Integer AVersion, bool AWithStructure, bool AMultiRow,
                                        const std::vector<TWireField>& AFields, const std::string& ASignature,
                                        const std::vector<std::vector<TValue>>& ARows) {
  // Each item is a line of text with its kind and value, in the same form that Record returns, so
  // that a difference can be read straight from the failure message.
  std::vector<std::string> items;
  auto integer = [&](Int64 n) { items.push_back("integer " + std::to_string(n)); };
  auto boolean = [&](bool b) { items.push_back(b ? "boolean true" : "boolean false"); };
  Integer recordSize = 0;
  bool hasBlobs = false;
  for (const TWireField& f : AFields) {
    recordSize += f.fSize;
    // Taken from the structure and not from the values: a row whose block fields are all null
    // still announces blocks and sends a length of 0 for each.
    hasBlobs = hasBlobs || IsBlobKind(f.fKind);
  }
  integer(AVersion);
  boolean(AWithStructure);
  if (AWithStructure) {
    integer(Integer(AFields.size()));
    for (const TWireField& f : AFields) {
      items.push_back("string " + StringToUtf8(f.fName));
      integer(f.fKind);
      integer(f.fSize);
      integer(f.fOffset);
      // Each field ends with one more integer, expected to be 0 for the fields these tests build.
      integer(0);
    }
    integer(recordSize);
  }
  // The signature goes out with and without the structure. The tests pass in the checksum of the
  // buffer itself, so what is checked is its place among the items and not how it is worked out.
  items.push_back("string " + ASignature);
  if (AMultiRow) integer(Integer(ARows.size()));
  // A single row without fields has no record, so nothing follows the signature.
  if (!AMultiRow && AFields.empty()) return items;
  for (const std::vector<TValue>& row : ARows) {
    // Only a single row states its record length. Rows of a multi-row buffer rely on the record
    // size of the structure.
    if (!AMultiRow) integer(recordSize);
    items.push_back("binary " + std::to_string(recordSize) + (recordSize ? " " + RecordHex(AFields, row) : ""));
    boolean(hasBlobs);
    if (!hasBlobs) continue;
    for (size_t i = 0; i < AFields.size(); ++i) {
      if (!IsBlobKind(AFields[i].fKind)) continue;
      // A null and an empty block look the same here: length 0 and no binary item after it.
      const std::string block = row[i].fNull ? std::string() : BlockHex(AFields[i], row[i]);
      // Two hex digits stand for one byte, so "0D01" has the length 2.
      integer(Integer(block.size() / 2));
      if (!block.empty()) items.push_back("binary " + std::to_string(block.size() / 2) + " " + block);
    }
  }
  return items;
}

// Equal items, where "?" in the expected item stands for any character.
bool SameItems(const std::vector<std::string>& AExpected, const std::vector<std::string>& AGot, std::string& AWhy) {
  for (size_t i = 0; i < std::max(AExpected.size(), AGot.size()); ++i) {
    const std::string e = i < AExpected.size() ? AExpected[i] : "<none>";
    const std::string g = i < AGot.size() ? AGot[i] : "<none>";
    bool same = e.size() == g.size();
    for (size_t k = 0; same && k < e.size(); ++k) same = e[k] == '?' || e[k] == g[k];
    if (!same) {
      AWhy = "item " + std::to_string(i) + ": expected " + e + ", got " + g;
      return false;
    }
  }
  return true;
}

// Single rows: every random buffer writes the reference items in both forms, and a fresh
// buffer reads back every value, null and block.
TEST(RowBufferWireReference, SingleRowsAgreeWithTheItemLayout) {
  // The seed is fixed, so the round number in a failure message is enough to meet the same
  // structure and values again.
  std::mt19937 random(20261216);
  for (int round = 0; round < 1500; ++round) {
    const std::vector<TWireField> fields = RandomFields(random);
    TOwnedPtr<TNxParamRowBuffer> buffer = NxCreateOwned<TNxParamRowBuffer>();
    Build(*buffer, fields);
    std::vector<TValue> row;
    for (size_t i = 0; i < fields.size(); ++i) {
      row.push_back(RandomValue(random, fields[i]));
      Put(*buffer, Integer(i), fields[i], row.back());
    }
    const std::string signature = StringToUtf8(buffer->Structure()->GetStructureCheckSum());
    std::string why;
    const std::string where = "round " + std::to_string(round);
    // NetSaveS is the form with the structure and NetSave the one without. Both are compared item
    // by item before any loading, so a fault in writing is not mistaken for one in reading.
    ASSERT_TRUE(SameItems(ReferenceItems(0, true, false, fields, signature, {row}),
                          Record([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSaveS(w); }), why))
        << where << " " << why;
    ASSERT_TRUE(SameItems(ReferenceItems(0, false, false, fields, signature, {row}),
                          Record([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSave(w); }), why))
        << where << " " << why;

    TOwnedPtr<TNxParamRowBuffer> loaded = NxCreateOwned<TNxParamRowBuffer>();
    // Loading starts from a buffer without fields, so names, kinds and offsets can come only from
    // the frame.
    loaded->NetLoad(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSaveS(w); })));
    ASSERT_EQ(loaded->Structure()->FieldCount(), Integer(fields.size())) << where;
    EXPECT_EQ(StringToUtf8(loaded->Structure()->GetStructureCheckSum()), signature) << where;
    for (size_t i = 0; i < fields.size(); ++i) {
      EXPECT_EQ(loaded->Structure()->Field(Integer(i)).fFieldName, fields[i].fName) << where;
      ExpectHolds(*loaded, Integer(i), fields[i], row[i], where);
    }
    // The step below changes field 0, which an empty structure does not have.
    if (fields.empty()) continue;
    // Later values travel without the structure.
    row[0] = RandomValue(random, fields[0]);
    Put(*buffer, 0, fields[0], row[0]);
    // This works only because the first load left the structure in the loaded buffer; the frame
    // itself brings just the signature and the row.
    loaded->NetLoad(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSave(w); })));
    ExpectHolds(*loaded, 0, fields[0], row[0], where + " without structure");
  }
}

// Many rows: the row count, then every row without its record length.
TEST(RowBufferWireReference, MultiRowsAgreeWithTheItemLayout) {
  std::mt19937 random(1216);
  for (int round = 0; round < 600; ++round) {
    std::vector<TWireField> fields = RandomFields(random);
    // The rows here need at least one field. The replacement is one integer with a slot of 5 bytes
    // at offset 0.
    if (fields.empty()) fields = {TWireField{u"Q", dtInteger, 0, 5, 0}};
    TOwnedPtr<TNxParamMultiRowsBuffer> buffer = NxCreateOwned<TNxParamMultiRowsBuffer>();
    Build(*buffer, fields);
    // From 0 to 5 rows. With none, the items end at a row count of 0.
    std::vector<std::vector<TValue>> rows(random() % 6);
    for (std::vector<TValue>& row : rows) {
      // Put has no row argument: it writes to the row that NewRow has just added, so a row must be
      // filled before the next one is added.
      buffer->NewRow();
      for (size_t i = 0; i < fields.size(); ++i) {
        row.push_back(RandomValue(random, fields[i]));
        Put(*buffer, Integer(i), fields[i], row.back());
      }
    }
    const std::string signature = StringToUtf8(buffer->Structure()->GetStructureCheckSum());
    const std::string where = "round " + std::to_string(round);
    std::string why;
    ASSERT_TRUE(SameItems(ReferenceItems(1, true, true, fields, signature, rows),
                          Record([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSaveS(w); }), why))
        << where << " " << why;
    TOwnedPtr<TNxParamMultiRowsBuffer> loaded = NxCreateOwned<TNxParamMultiRowsBuffer>();
    loaded->NetLoad(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSaveS(w); })));
    ASSERT_EQ(loaded->RowCount(), Integer(rows.size())) << where;
    EXPECT_EQ(loaded->AvailableRows(), Integer(rows.size())) << where;
    // The callback gets a buffer whose getters read the current row, and that row's index from 0,
    // which picks the expected values.
    loaded->Each([&](TNxCustomRowBuffer* b, Integer r) {
      for (size_t i = 0; i < fields.size(); ++i)
        ExpectHolds(*b, Integer(i), fields[i], rows[size_t(r)][i], where + " row " + std::to_string(r));
    });
    // A buffer loaded full still takes rows.
    loaded->NewRow();
    EXPECT_EQ(loaded->RowCount(), Integer(rows.size()) + 1) << where;
  }
}

// A frame cut anywhere is refused with an error and leaves a buffer that still writes
// and reads; the uncut frame loads.
TEST(RowBufferWireReference, EveryCutOfAFrameIsRefused) {
  std::mt19937 random(77);
  for (int round = 0; round < 16; ++round) {
    std::vector<TWireField> fields = RandomFields(random);
    if (fields.empty()) fields = {TWireField{u"Q", dtMemo, 0, 13, 0}};
    // Odd rounds use the multi-row class and even rounds the single-row one, eight of each.
    const bool multi = round % 2 == 1;
    TOwnedPtr<TNxCustomRowBuffer> source(multi ? static_cast<TNxCustomRowBuffer*>(NxCreate<TNxMultiRowsBuffer>())
                                               : NxCreate<TNxRowBuffer>());
    Build(*source, fields);
    // Two rows let a cut fall between rows as well as inside one.
    for (int r = 0; r < (multi ? 2 : 1); ++r) {
      if (multi) static_cast<TNxMultiRowsBuffer*>(source.get())->NewRow();
      for (size_t i = 0; i < fields.size(); ++i) {
        TValue v = RandomValue(random, fields[i]);
        Put(*source, Integer(i), fields[i], v);
      }
    }
    for (bool withStructure : {true, false}) {
      const TBytes frame = Frame([&](const TIntfPtr<INxTCPWriter>& w) {
        withStructure ? source->NetSaveS(w) : source->NetSave(w);
      });
      // Every proper, non-empty beginning of the frame is tried, each on a fresh target, so no
      // failed load can influence the next one.
      for (size_t cut = 1; cut < frame.size(); ++cut) {
        TOwnedPtr<TNxCustomRowBuffer> target(
            multi ? static_cast<TNxCustomRowBuffer*>(NxCreate<TNxMultiRowsBuffer>()) : NxCreate<TNxRowBuffer>());
        // A frame without the structure needs a target that already knows it. Without this load
        // the refusal could come from the missing structure instead of the cut.
        if (!withStructure) target->NetLoad(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { source->NetSaveS(w); })));
        const TBytes part(frame.begin(), frame.begin() + std::ptrdiff_t(cut));
        EXPECT_THROW(target->NetLoad(ReaderOver(part)), Exception) << "round " << round << " cut " << cut;
        // After the failed load the target must still be able to write itself, whether the cut
        // fell in the structure, in a record or in a block.
        EXPECT_NO_THROW(Frame([&](const TIntfPtr<INxTCPWriter>& w) { target->NetSaveS(w); }))
            << "round " << round << " cut " << cut;
      }
      // The control case: the same preparation with the whole frame must load, which shows that
      // the refusals above are due to the cut alone.
      TOwnedPtr<TNxCustomRowBuffer> target(
          multi ? static_cast<TNxCustomRowBuffer*>(NxCreate<TNxMultiRowsBuffer>()) : NxCreate<TNxRowBuffer>());
      if (!withStructure) target->NetLoad(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { source->NetSaveS(w); })));
      EXPECT_NO_THROW(target->NetLoad(ReaderOver(frame)));
    }
  }
}


// Each class writes its own wire version and refuses the others' with 12200; the buffers
// that travel only with their structure refuse to write without it.
TEST(RowBufferWireReference, VersionsOfEveryClass) {
  // fWithoutStructure tells whether NetSave is allowed for the class or has to end in an
  // assertion.
  struct TClass {
    const char* fName;
    std::function<TNxCustomRowBuffer*()> fMake;
    Integer fVersion;
    bool fWithoutStructure;
  };
  const std::vector<TClass> classes = {
      {"TNxRowBuffer", [] { return NxCreate<TNxRowBuffer>(); }, 0, true},
      {"TNxParamRowBuffer", [] { return NxCreate<TNxParamRowBuffer>(); }, 0, true},
      {"TNxInputRowBuffer", [] { return NxCreate<TNxInputRowBuffer>(); }, 0, false},
      {"TNxMultiRowsBuffer", [] { return NxCreate<TNxMultiRowsBuffer>(); }, 1, true},
      {"TNxParamMultiRowsBuffer", [] { return NxCreate<TNxParamMultiRowsBuffer>(); }, 1, true},
      {"TNxBatchRowsBuffer", [] { return NxCreate<TNxBatchRowsBuffer>(); }, 2, false},
  };
  for (const TClass& c : classes) {
    TOwnedPtr<TNxCustomRowBuffer> buffer(c.fMake());
    // The version is the first item, so it can be checked on a new buffer that has neither fields
    // nor rows.
    EXPECT_EQ(Record([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSaveS(w); }).front(),
              "integer " + std::to_string(c.fVersion))
        << c.fName;
    if (c.fWithoutStructure)
      EXPECT_EQ(Record([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSave(w); }).front(),
                "integer " + std::to_string(c.fVersion))
          << c.fName;
    else
      EXPECT_THROW(Record([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSave(w); }), EAssertionFailed) << c.fName;
    // The versions of the other classes, then a negative number and both limits of 32 bits.
    for (Integer other : {0, 1, 2, -1, INT_MIN, INT_MAX}) {
      if (other == c.fVersion) continue;
      // The items after the version describe a structure without fields, so the load has more than
      // a bare number to read and the version is what must stop it.
      const TBytes frame = Frame([&](const TIntfPtr<INxTCPWriter>& w) {
        w->WriteInteger(other);
        w->WriteBoolean(true);
        w->WriteInteger(0);
        w->WriteInteger(0);
        w->WriteString(u"");
        w->WriteInteger(0);
      });
      try {
        // One buffer takes all the wrong versions in turn, so a refusal must also leave it ready
        // to refuse the next.
        buffer->NetLoad(ReaderOver(frame));
        ADD_FAILURE() << c.fName << " took version " << other;
      } catch (const NxError& e) {
        EXPECT_EQ(e.ErrorCode(), 12200) << c.fName << " " << other;
        EXPECT_EQ(e.Message(), u"Cannot load data because of data version.") << c.fName;
      }
    }
  }
}

// A block length of 0 or less leaves the field without a block.
TEST(RowBufferWireReference, BlockLengthsOfZeroOrLessLeaveTheFieldWithoutABlock) {
  for (Integer length : {0, -1, -13, INT_MIN}) {
    // The record of one block field: 4 bytes of length, 8 of reference and the flag 'N'. The field
    // is thus not null, and only the block length sent after the record varies.
    const Byte record[13] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'N'};
    const TBytes frame = nx_row_buffer_test::OneBlockFieldFrame(record, length);
    TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
    ASSERT_NO_THROW(buffer->NetLoad(ReaderOver(frame))) << length;
    EXPECT_EQ(buffer->GetBlobData(0), TBytes()) << length;
    // Just the 13 bytes of the slot are counted, and a negative length takes nothing away from
    // them.
    EXPECT_EQ(buffer->GetDataSize(), 13) << length;
    // It travels on as a field without a block.
    TOwnedPtr<TNxRowBuffer> again = NxCreateOwned<TNxRowBuffer>();
    ASSERT_NO_THROW(again->NetLoad(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSaveS(w); }))));
    EXPECT_EQ(again->GetBlobData(0), TBytes()) << length;
  }
}

// Counts, sizes and lengths at the extremes of 32 bits: refused with an error, nothing
// read past the end.
TEST(RowBufferWireReference, CountsAndSizesAtTheExtremesAreRefused) {
  // Writes a structure of one integer field in the order ReferenceItems uses. With size 5, offset
  // 0 and record size 5 the numbers agree, so each case below can spoil a single one of them.
  auto header = [](const TIntfPtr<INxTCPWriter>& w, Integer AVersion, Integer ASize, Integer AOffset,
                   Integer ARecordSize) {
    w->WriteInteger(AVersion);
    w->WriteBoolean(true);
    w->WriteInteger(1);
    w->WriteString(u"Q");
    w->WriteInteger(dtInteger);
    w->WriteInteger(ASize);
    w->WriteInteger(AOffset);
    w->WriteInteger(0);
    w->WriteInteger(ARecordSize);
    w->WriteString(u"SIG");
  };
  const Byte record[5] = {1, 0, 0, 0, 'N'};
  using TWrite = std::function<void(const TIntfPtr<INxTCPWriter>&)>;
  struct TCase {
    const char* fName;
    bool fMulti;
    TWrite fWrite;
  };
  std::vector<TCase> cases;
  for (Integer n : {INT_MIN, -1, INT_MAX}) {
    // The frame ends right after the count, so a reader that trusted INT_MAX would find no field
    // to read.
    cases.push_back({"field count", false, [=](const TIntfPtr<INxTCPWriter>& w) {
                       w->WriteInteger(0);
                       w->WriteBoolean(true);
                       w->WriteInteger(n);
                     }});
    cases.push_back({"slot size", false, [=](const TIntfPtr<INxTCPWriter>& w) { header(w, 0, n, 0, 5); }});
    cases.push_back({"offset", false, [=](const TIntfPtr<INxTCPWriter>& w) { header(w, 0, 5, n, 5); }});
    cases.push_back({"record size", false, [=](const TIntfPtr<INxTCPWriter>& w) { header(w, 0, 5, 0, n); }});
    // The structure is sound here and a whole record follows; only the stated length disagrees
    // with it.
    cases.push_back({"record length", false, [=](const TIntfPtr<INxTCPWriter>& w) {
                       header(w, 0, 5, 0, 5);
                       w->WriteInteger(n);
                       w->WriteBinary(record, 5);
                       w->WriteBoolean(false);
                     }});
    // One row follows, whatever the count says. It has no record length, as this is the multi-row
    // form.
    cases.push_back({"row count", true, [=](const TIntfPtr<INxTCPWriter>& w) {
                       header(w, 1, 5, 0, 5);
                       w->WriteInteger(n);
                       w->WriteBinary(record, 5);
                       w->WriteBoolean(false);
                     }});
  }
  for (const TCase& c : cases) {
    // The class must fit the version in the frame, 0 or 1. Otherwise the load would fail on the
    // version and never reach the number under test.
    TOwnedPtr<TNxCustomRowBuffer> buffer(c.fMulti ? static_cast<TNxCustomRowBuffer*>(NxCreate<TNxMultiRowsBuffer>())
                                                  : NxCreate<TNxRowBuffer>());
    EXPECT_THROW(buffer->NetLoad(ReaderOver(Frame(c.fWrite))), Exception) << c.fName;
  }
}


// A single row with fields but no record cannot be written.
TEST(RowBufferWireReference, ASingleRowWithFieldsNeedsItsRecord) {
  TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
  Build(*buffer, {TWireField{u"Q", dtInteger, 0, 5, 0}});
  // Build makes the structure only; no record exists until a value is set. Both forms of writing
  // must then refuse, unlike a buffer without fields, which can be written with no record.
  ASSERT_TRUE(buffer->IsRowBufferNil());
  EXPECT_THROW(Record([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSaveS(w); }), EAssertionFailed);
  EXPECT_THROW(Record([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSave(w); }), EAssertionFailed);
}


// A batch keeps its strings in blocks: random texts, empty, NUL, lone surrogates and
// characters beyond the basic plane among them, come back as they went.
TEST(RowBufferWireReference, BatchRowsTravelWithTheirStrings) {
  std::mt19937 random(4401);
  for (int round = 0; round < 300; ++round) {
    TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
    params->NewFromDataType(dtString, u"NÁZOV");
    params->NewFromDataType(dtInteger, u"QTY");
    TOwnedPtr<TNxBatchRowsBuffer> buffer = NxCreateOwned<TNxBatchRowsBuffer>();
    std::vector<std::pair<String, Integer>> rows(1 + random() % 5);
    for (auto& [text, qty] : rows) {
      // One text in four may have up to 3000 units, the others up to 12, so short and long blocks
      // meet in the same batch.
      text = RandomText(random, random() % 4 ? 12 : 3000);
      qty = Integer(RandomInt64(random));
      params->Params(0)->SetAsString(text);
      params->Params(1)->SetAsInteger(qty);
      // One set of parameters serves all the rows, so each row has to take the values at this
      // call; the next turn overwrites them.
      buffer->NewRowFromParameters(params.get());
    }
    const TBytes frame = Frame([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSaveS(w); });
    TOwnedPtr<TNxBatchRowsBuffer> loaded = NxCreateOwned<TNxBatchRowsBuffer>();
    const std::string where = "round " + std::to_string(round);
    ASSERT_NO_THROW(loaded->NetLoad(ReaderOver(frame))) << where;
    ASSERT_EQ(loaded->RowCount(), Integer(rows.size())) << where;
    loaded->Each([&](TNxCustomRowBuffer* b, Integer r) {
      EXPECT_EQ(b->GetStrData(0), rows[size_t(r)].first) << where << " row " << r;
      EXPECT_EQ(b->GetIntData(1), rows[size_t(r)].second) << where << " row " << r;
    });
  }
}

}  // namespace

namespace {

// A record shorter or longer than the structure's record size: the fields that lie in the
// received bytes read their values, none is read past the end of a shorter record.
TEST(RowBufferWireReference, RecordLengthsOtherThanTheStructuresAreReadSafely) {
  // The record size is 10, two slots of 5. The lengths give no bytes, part of the first slot,
  // exactly the first, part of the second, the full record and 6 bytes too many.
  for (Integer length : {0, 3, 5, 7, 10, 16}) {
    std::vector<Byte> bytes(length);
    // The flags fall on bytes 4 and 9, the other bytes are their index plus 1. The first value is
    // therefore 01 02 03 04, or 0x04030201, and the second 06 07 08 09, or 0x09080706.
    for (Integer i = 0; i < length; ++i) bytes[i] = Byte(i == 4 || i == 9 ? 'N' : i + 1);
    const TBytes frame = nx_row_buffer_test::Frame([&](const TIntfPtr<INxTCPWriter>& w) {
      w->WriteInteger(0);
      w->WriteBoolean(true);
      w->WriteInteger(2);
      for (Integer f = 0; f < 2; ++f) {
        w->WriteString(f ? u"R" : u"Q");
        w->WriteInteger(dtInteger);
        w->WriteInteger(5);
        w->WriteInteger(5 * f);
        w->WriteInteger(0);
      }
      w->WriteInteger(10);
      w->WriteString(u"SIG");
      w->WriteInteger(length);
      w->WriteBinary(bytes.data(), length);
      w->WriteBoolean(false);
    });
    TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
    try {
      buffer->NetLoad(nx_row_buffer_test::ReaderOver(frame));
    } catch (const Exception&) {
      continue;  // refusing the row is as good as reading it safely
    }
    // A value is compared only if its whole slot, flag included, was received: 5 bytes for the
    // first field and 10 for the second.
    if (length >= 5) EXPECT_EQ(buffer->GetIntData(0), 0x04030201) << length;
    if (length >= 10) EXPECT_EQ(buffer->GetIntData(1), 0x09080706) << length;
    // Reads both fields at each length, also those lying partly or wholly outside the received
    // bytes. The result is not compared: a value, a null or an Exception will do.
    for (Integer f = 0; f < 2; ++f) {
      try {
        (void)buffer->GetIntDataN(f);
      } catch (const Exception&) {
      }
    }
  }
}

}  // namespace

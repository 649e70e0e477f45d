/*
 * Exercises row buffers that keep each record as a flat byte area described by a list of fields,
 * from slot sizes and typed access to growth, copying and the wire form. The tests build their own
 * buffers, so nothing is shared between them. The usual path is to add the fields first, then set
 * values, then read them back directly or after a trip over the wire. Record turns a save into a
 * readable list of items, while Frame gives its bytes and ReaderOver feeds them to NetLoad. Tests
 * of refusals first check the error and then often read the buffer again, because a refused call
 * must leave the earlier content in place.
 */
#include "base/lib/Core/backend/commands/uRowBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "base/lib/Core/shared/uGUIFunc.h"
#include "base/lib/Core/data/uParamValues.h"
#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/Locale.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/RowBufferTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using nx_backend_test::TRecordingWriter;
using nx_row_buffer_test::Frame;
using nx_row_buffer_test::ReaderOver;
using nx_row_buffer_test::Record;
using nx_test::RaisesWith;
using nx_test::RaisesWithPart;

// Adds a field through the structure, since the buffer itself has no call for it here. On a plain
// buffer this drops the current record, so fields have to be added before values are set; an input
// buffer refuses it unless UpdateHack is on.
template <class T>
void AddField(T& ABuffer, const String& AName, TNxDataType AKind, Integer ASize = 0) {
  TNxRowBufferStructure* s = ABuffer.Structure();
  // AddNewField asserts outside this bracket, and the signature is renewed only when EndUpdate
  // closes it. Each call of this helper therefore gives the structure a new signature.
  s->BeginUpdate();
  PNxRowBufferField f = s->AddNewField();
  f->Init(AName, AKind, ASize);
  // The record size is not derived from the fields; it has to be raised by hand. This must follow
  // Init, because Init is what works out fBufferSize from the kind, the name and the size.
  s->IncRecordSize(f->fBufferSize);
  s->EndUpdate();
}

// ID (string, room for 10 characters) and QTY (integer): the 30-byte record.
template <class T>
void MakeIdQty(T& ABuffer) {
  // A string slot is 4 bytes of length, 2 bytes per character and 1 flag byte, so ID takes 4 + 20
  // + 1 = 25 bytes. QTY takes 4 + 1 = 5 and starts at offset 25, which the wire tests below rely
  // on.
  AddField(ABuffer, u"ID", dtString, 10);
  AddField(ABuffer, u"QTY", dtInteger);
}

// Runs the call and returns the code of the NxError it raises, or 0 when it raises nothing.
// Exceptions that are not an NxError pass through to the test, so a failed assertion is not
// mistaken for a code.
int NxCodeOf(const std::function<void()>& ACall) {
  try {
    ACall();
  } catch (const NxError& e) {
    return e.ErrorCode();
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The GUI-side helpers

TEST(RowBufferHelpers, IdFieldNamesEndInUnderscoreIdOrAreObjId) {
  // The match ignores case and looks at the end of the name only: X_IDS fails although it contains
  // _ID, and plain ID fails for want of the underscore. OBJID has no underscore either and passes
  // as a whole name, which is why OBJIDX does not.
  const std::vector<std::pair<const char16_t*, bool>> cases = {
      {u"FIRM_ID", true}, {u"firm_id", true}, {u"_ID", true},  {u"ID", false},  {u"OBJID", true},
      {u"objId", true},   {u"NAME", false},   {u"X_IDS", false}, {u"", false}, {u"OBJIDX", false}};
  for (const auto& [name, expected] : cases) EXPECT_EQ(IsIdFieldName(name), expected) << StringToUtf8(name);
}

TEST(RowBufferHelpers, NumberTextGroupsOnlyWhenTheSettingsHaveASeparator) {
  // The calling thread's own settings decide, as for every number text of the GUI side.
  auto numberText = [](WideChar AThousand) {
    String text;
    // The format settings belong to a thread, so each case runs on a thread of its own and leaves
    // those of the test thread alone. The join comes before text is read, which makes the capture
    // by reference sound.
    std::thread([&] {
      TFormatSettings fs = SlovakLocaleFormatSettings();
      fs.ThousandSeparator = AThousand;
      fs.DecimalSeparator = u',';
      SetThreadLocaleFormatSettings(fs);
      text = FloatToNumberStr(1234567.891, 15, 2);
      RunThreadFinalizeProcs();
    }).join();
    return StringToUtf8(text);
  };
  EXPECT_EQ(numberText(u' '), "1 234 567,89");
  // A separator of 0 means no grouping at all, not a zero character between the groups. The two
  // decimals asked for round 1234567.891 to ,89 in both cases.
  EXPECT_EQ(numberText(0), "1234567,89");
}

// ---------------------------------------------------------------------------
// Fields and structures

TEST(RowBufferField, InitSizesTheSlotByKindAndName) {
  struct TCase {
    const char16_t* fName;
    TNxDataType fKind;
    Integer fSize;
    Integer fBufferSize;
  };
  // Strings take 4 + 2 * size + 1 bytes: NAME of 2 gives 9 and NAME of 0 gives 5. Id names get
  // room for at least 10 characters, so FIRM_ID of 2 still gives 25, while X_ID of 11 is above
  // that minimum and gives 27. Other kinds ignore the size: an integer is 4 + 1, the 8-byte kinds
  // are 8 + 1, and a blob or memo is a 4-byte length, an 8-byte reference and the flag, 13 in all.
  const std::vector<TCase> cases = {
      {u"FIRM_ID", dtString, 2, 25}, {u"NAME", dtString, 2, 9},    {u"OBJID", dtString, 10, 25},
      {u"X_ID", dtString, 11, 27},   {u"NAME", dtString, 0, 5},    {u"QTY", dtInteger, 99, 5},
      {u"PRICE", dtFloat, 0, 9},     {u"D", dtDate, 0, 9},         {u"T", dtTime, 0, 9},
      {u"DT", dtDateTime, 0, 9},     {u"BIG", dtInt64, 0, 9},      {u"RAW", dtVarBytes, 500, 13},
      {u"NOTE", dtMemo, 0, 13}};
  for (const TCase& c : cases) {
    TNxRowBufferField f;
    // An offset that Init has no reason to produce, so that a reset to 0 would show up in the
    // check below.
    f.fFieldOffset = 7;
    f.Init(c.fName, c.fKind, c.fSize);
    EXPECT_EQ(f.fBufferSize, c.fBufferSize) << StringToUtf8(c.fName);
    EXPECT_EQ(f.fFieldOffset, 7);  // left alone
  }
  TNxRowBufferField f;
  // Names longer than 30 characters are cut without an error, so two long names that differ only
  // after the 30th character would end up the same.
  f.Init(String(40, u'N'), dtInteger, 0);
  EXPECT_EQ(f.fFieldName, String(30, u'N'));
  // Not each TNxDataType has a slot form. A kind without one is refused with an assertion rather
  // than given a default size, and so is a negative string size.
  EXPECT_THROW(f.Init(u"C", dtCurrency, 0), EAssertionFailed);
  EXPECT_THROW(f.Init(u"S", dtString, -1), EAssertionFailed);
}

TEST(RowBufferField, DataSizeAndCharLength) {
  TNxRowBufferField s, i, b;
  s.Init(u"NAME", dtString, 7);
  i.Init(u"QTY", dtInteger, 0);
  b.Init(u"RAW", dtVarBytes, 0);
  // The data size is the slot without its length and flag bytes, so 7 characters give 14. For the
  // blob it is 0, because the slot holds only a length and a reference and the bytes lie in a
  // separate block.
  EXPECT_EQ(s.GetDataSize(), 14);
  EXPECT_EQ(s.GetCharLength(), 7);
  EXPECT_EQ(i.GetDataSize(), 4);
  EXPECT_EQ(b.GetDataSize(), 0);
  EXPECT_TRUE(RaisesWith<NxError>([&] { (void)i.GetCharLength(); },
                                  "Cannot return character length for not string data."));
  EXPECT_EQ(NxCodeOf([&] { (void)i.GetCharLength(); }), 12203);
  // A string slot can't be smaller than its 5 bytes of length and flag. With 2 the character
  // length would come out negative, so it is refused with a code of its own, apart from the one
  // for a field that is not a string.
  s.fBufferSize = 2;
  EXPECT_EQ(NxCodeOf([&] { (void)s.GetCharLength(); }), 12204);
}

// The signature stands for one state of the field list and is what NetLoad and AssignFrom compare
// to decide whether two structures agree. It must change with each completed change and stay the
// same between changes.
TEST(RowBufferStructure, SignatureIsRenewedAfterEachCompletedChangeOnly) {
  TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
  TNxRowBufferStructure* s = buffer->Structure();
  EXPECT_EQ(s->GetStructureCheckSum(), u"");
  s->BeginUpdate();
  s->AddNewField()->Init(u"ID", dtString, 10);
  EXPECT_EQ(s->GetStructureCheckSum(), u"");  // not completed yet
  s->EndUpdate();
  const String first = s->GetStructureCheckSum();
  EXPECT_EQ(first.size(), 26u);
  EXPECT_EQ(s->GetStructureCheckSum(), first);
  AddField(*buffer, u"QTY", dtInteger);
  EXPECT_NE(s->GetStructureCheckSum(), first);
  EXPECT_THROW(s->AddNewField(), EAssertionFailed);  // outside BeginUpdate/EndUpdate
}

TEST(RowBufferStructure, AssignFromTakesFieldsAndSignatureUnlessTheyAgree) {
  TOwnedPtr<TNxRowBuffer> a = NxCreateOwned<TNxRowBuffer>(), b = NxCreateOwned<TNxRowBuffer>();
  MakeIdQty(*a);
  // The signature is copied along with the fields. After this, a can send its rows to b without
  // the structure.
  b->Structure()->AssignFrom(a->Structure());
  EXPECT_EQ(b->Structure()->Text(), u"ID;QTY");
  EXPECT_EQ(b->Structure()->RecordSize(), 30);
  EXPECT_EQ(b->Structure()->GetStructureCheckSum(), a->Structure()->GetStructureCheckSum());
  // Equal signatures: nothing happens, even when the fields were changed behind them.
  b->Structure()->GetField(1)->fFieldName = u"LOCAL";
  b->Structure()->AssignFrom(a->Structure());
  EXPECT_EQ(b->Structure()->Text(), u"ID;LOCAL");
}

TEST(RowBufferStructure, LookupTextHashAndReplacements) {
  TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
  AddField(*buffer, u"ID", dtString, 10);
  // The hashed text is the field name followed by its kind as a number; 1 is also what the wire
  // form writes for dtString. A change in the numbering of TNxDataType would therefore change this
  // hash.
  EXPECT_EQ(buffer->Structure()->Hash(), u"DF32BE4B");  // CRC-32 of "ID1" in UTF-16LE, bytes low first
  AddField(*buffer, u"OBJID", dtString, 10);
  AddField(*buffer, u"", dtInteger);
  AddField(*buffer, u"QTY", dtInteger);
  // The lookup ignores case and gives the field's index, or -1 when no field has the name.
  EXPECT_EQ(buffer->Structure()->FindField(u"objid"), 1);
  EXPECT_EQ(buffer->Structure()->FindField(u"missing"), -1);
  // The field with the empty name is left out of the text, without a doubled semicolon, yet it
  // still takes index 2 in the structure.
  EXPECT_EQ(buffer->Structure()->Text(), u"ID;OBJID;QTY");
  EXPECT_FALSE(buffer->Structure()->HasReplacements());
  // The leading blanks matter: a replacement is recognized even when the name does not begin with
  // it at once.
  AddField(*buffer, u"  @{Macro}", dtInteger);
  EXPECT_TRUE(buffer->Structure()->HasReplacements());
}

// ---------------------------------------------------------------------------
// Typed access

TEST(RowBuffer, NewRecordIsZeroedAndNullFlagsFollowTheSetters) {
  TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
  MakeIdQty(*buffer);
  // Adding fields allocates nothing. The record comes into being with the first access, and a read
  // is enough: GetIntDataN below leaves the buffer with a zeroed record whose fields count as
  // values, not as nulls.
  EXPECT_TRUE(buffer->IsRowBufferNil());
  const TMaybe<Integer> first = buffer->GetIntDataN(1);
  EXPECT_TRUE(first.GetIsJust());
  EXPECT_EQ(first.fValue, 0);
  EXPECT_FALSE(buffer->IsRowBufferNil());
  // The first argument marks the value as absent, the second is carried all the same. The setter
  // stores both, so GetIntDataN reports nothing while GetIntData, which does not look at the flag,
  // still gives 42.
  buffer->SetIntDataN(1, TMaybe<Integer>(true, 42));
  EXPECT_TRUE(buffer->GetIntDataN(1).GetIsNothing());
  EXPECT_EQ(buffer->GetIntData(1), 42);
  // The plain setter also resets the null flag; without that the field would stay null after a
  // real value was written.
  buffer->SetIntData(1, 43);
  EXPECT_TRUE(buffer->GetIntDataN(1).GetIsJust());
  buffer->SetStrDataN(0, Maybe::Nothing<String>());
  EXPECT_TRUE(buffer->GetStrDataN(0).GetIsNothing());
  EXPECT_TRUE(buffer->GetDataAsStringN(0).GetIsNothing());
  buffer->SetStrData(0, u"0123456789");
  EXPECT_EQ(buffer->GetStrData(0), u"0123456789");
  // The slot has 20 bytes for characters and this text needs 22. The length is checked before the
  // first byte is written, so the old text is still whole afterwards.
  EXPECT_THROW(buffer->SetStrData(0, u"0123456789A"), EAssertionFailed);  // does not fit; nothing written
  EXPECT_EQ(buffer->GetStrData(0), u"0123456789");
}

TEST(RowBuffer, NumericConversionsAndTheirRefusals) {
  TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
  AddField(*buffer, u"BIG", dtInt64);
  AddField(*buffer, u"PRICE", dtFloat);
  AddField(*buffer, u"QTY", dtInteger);
  // The smallest Integer still fits, whereas 2147483648 is one above the largest. The Int64 field
  // keeps that value, and only the narrowing read refuses it.
  buffer->SetIntData(0, Int64(-2147483648LL));
  EXPECT_EQ(buffer->GetIntData(0), std::numeric_limits<Integer>::min());
  buffer->SetIntData(0, Int64(2147483648LL));
  EXPECT_EQ(buffer->GetInt64Data(0), 2147483648LL);
  EXPECT_TRUE(RaisesWith<NxError>([&] { (void)buffer->GetIntData(0); },
                                  "Metóda TNxCustomRowBuffer.GetIntData:\r\nDáta stĺpca \"BIG\" nie je možné čítať ako "
                                  "typ \"dtInteger\", dáta načítané z databázy sú typu \"dtInt64\" a obsahujú väčšiu "
                                  "hodnotu, ako sa vojde do typu Integer."));
  EXPECT_EQ(NxCodeOf([&] { (void)buffer->GetIntData(0); }), 12200);

  // Fractions are cut towards zero, not rounded, and the range check applies to the cut value:
  // 2147483647.9 becomes 2147483647 and passes, though as a float it is above the largest Integer.
  const std::vector<std::pair<double, Integer>> truncations = {{2.9, 2}, {-2.9, -2}, {2147483647.9, 2147483647}};
  for (const auto& [value, expected] : truncations) {
    buffer->SetFloatData(1, value);
    EXPECT_EQ(buffer->GetIntData(1), expected) << value;
    EXPECT_EQ(buffer->GetInt64Data(1), expected) << value;
  }
  // The first two values lie just outside the range on either side. NaN compares false with
  // everything, so a check written as "too small or too large" would let it through; it must be
  // refused as well.
  for (double tooLarge : {2147483648.0, -2147483649.0, std::nan("")}) {
    buffer->SetFloatData(1, tooLarge);
    EXPECT_EQ(NxCodeOf([&] { (void)buffer->GetIntData(1); }), 12200) << tooLarge;
  }
  // Reading as Int64 has its own limit, and 1e30 is beyond it. Without a check, the conversion of
  // such a float to an integer is undefined in C++.
  buffer->SetFloatData(1, 1e30);
  EXPECT_EQ(NxCodeOf([&] { (void)buffer->GetInt64Data(1); }), 12200);
  buffer->SetIntData(2, 7);
  EXPECT_EQ(buffer->GetFloatData(2), 7.0);
  EXPECT_EQ(buffer->GetInt64Data(2), 7);
}

TEST(RowBuffer, ReadingAFieldOfAnotherKindIsRefusedWithoutTouchingTheRecord) {
  TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
  // A name of one blank is as good as none: the message below shows the placeholder in its place.
  AddField(*buffer, u" ", dtString, 4);
  AddField(*buffer, u"RAW", dtVarBytes);
  AddField(*buffer, u"QTY", dtInteger);
  EXPECT_TRUE(RaisesWith<NxError>([&] { (void)buffer->GetFloatData(0); },
                                  "Metóda TNxCustomRowBuffer.GetFloatData:\r\nDáta stĺpca \"<neznámy názov>\" nie je "
                                  "možné čítať ako typ \"dtFloat\", dáta načítané z databázy sú typu \"dtString\"."));
  EXPECT_EQ(NxCodeOf([&] { (void)buffer->GetInt64Data(1); }), 12200);
  EXPECT_TRUE(RaisesWith<NxError>([&] { (void)buffer->GetDataAsString(1); },
                                  "Dáta typu BLOB nie je možné vrátiť ako text"));
  // Asking a blob for text has its own code, 12202, while a plain mismatch of kinds gives 12200.
  EXPECT_EQ(NxCodeOf([&] { (void)buffer->GetDataAsString(1); }), 12202);
  // Accessors whose bytes do not fit the field's kind are refused.
  const std::vector<std::function<void()>> misuses = {
      [&] { buffer->SetStrData(2, u"x"); },        [&] { (void)buffer->GetBlobData(0); },
      [&] { buffer->SetBlobData(2, TBytes{1}); }, [&] { buffer->SetIntData(0, 1); },
      [&] { buffer->SetFloatData(2, 1.5); },      [&] { buffer->SetMemoData(1, u"x"); },
      [&] { (void)buffer->GetIntData(3); }};
  // These misuses end in an assertion, not in an NxError with a code. The last one asks for field
  // 3 where the indexes run from 0 to 2. The read after the loop shows that none of the refused
  // writes reached QTY.
  for (size_t i = 0; i < misuses.size(); ++i) EXPECT_THROW(misuses[i](), EAssertionFailed) << i;
  EXPECT_EQ(buffer->GetIntData(2), 0);
}

TEST(RowBuffer, BooleansBlobsMemosAndTexts) {
  TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
  AddField(*buffer, u"FLAG", dtString, 4);
  AddField(*buffer, u"RAW", dtVarBytes);
  AddField(*buffer, u"NOTE", dtMemo);
  AddField(*buffer, u"QTY", dtInteger);
  AddField(*buffer, u"PRICE", dtFloat);
  // Only a single A in either case counts as true. AB begins with A and is still false, so the
  // whole text is compared and not just its first character.
  for (const auto& [text, expected] : std::vector<std::pair<const char16_t*, bool>>{
           {u"a", true}, {u"A", true}, {u"N", false}, {u"AB", false}, {u"", false}}) {
    buffer->SetStrData(0, text);
    EXPECT_EQ(buffer->GetBoolData(0), expected) << StringToUtf8(text);
  }
  buffer->SetBoolData(0, true);
  EXPECT_EQ(buffer->GetStrData(0), u"A");

  buffer->SetBlobData(1, TBytes{0xDE, 0xAD, 0x01});
  const Byte* own = nullptr;
  EXPECT_EQ(buffer->GetBlobData(1, own), 3);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own[0], 0xDE);
  TMemoryStream stream;
  // Old content longer than the blob is put in first. The 3 bytes must replace it, not overwrite
  // its start, or the stream would keep a size of 14. The position is left at the end, so a reader
  // has to rewind.
  stream.WriteBuffer("garbage-longer", 14);
  buffer->GetBlobData(1, &stream);
  EXPECT_EQ(stream.Size(), 3);
  EXPECT_EQ(stream.Position(), 3);
  buffer->SetMemoData(2, u"Poznámka");
  EXPECT_EQ(buffer->GetMemoData(2), u"Poznámka");
  EXPECT_EQ(buffer->GetStrData(2), u"Poznámka");
  // The 12 bytes are the slot's length and reference without its flag byte, and the 8 characters
  // of the memo take 16 more in the block.
  EXPECT_EQ(buffer->GetAllocatedSize(2), 12 + 16);
  buffer->SetIntData(3, -5);
  buffer->SetFloatData(4, 2.5);
  // The blocks count on top of the record: 3 bytes of RAW and 16 of NOTE. Their lengths and
  // references are already part of RecordSize.
  EXPECT_EQ(buffer->GetDataSize(), buffer->Structure()->RecordSize() + 3 + 16);
  // The text of a float follows the thread's format settings, so the expected string is put
  // together with the current separator instead of a fixed one.
  const String sep(1, FormatSettings().DecimalSeparator);
  EXPECT_EQ(buffer->Text(false), u"FLAG=A;RAW=DEAD01;NOTE=Poznámka;QTY=-5;PRICE=2" + sep + u"5;");
  EXPECT_EQ(buffer->Text(true), u"FLAG=A;\r\nRAW=DEAD01;\r\nNOTE=Poznámka;\r\nQTY=-5;\r\nPRICE=2" + sep + u"5;");
  // An empty memo keeps no block, which brings the size back to the bare 12 bytes of the slot.
  buffer->SetMemoData(2, u"");
  EXPECT_EQ(buffer->GetAllocatedSize(2), 12);
}

TEST(RowBuffer, AssignFromCopiesStructureRecordAndOwnBlocks) {
  TOwnedPtr<TNxRowBuffer> a = NxCreateOwned<TNxRowBuffer>(), b = NxCreateOwned<TNxRowBuffer>();
  AddField(*a, u"RAW", dtVarBytes);
  AddField(*a, u"QTY", dtInteger);
  a->SetBlobData(0, TBytes{1, 2, 3});
  a->SetIntData(1, 9);
  // The source's block is then replaced and the source freed before b is read. A copied reference
  // instead of copied bytes would show here as a wrong value or a read of freed memory.
  b->AssignFrom(a.get());
  a->SetBlobData(0, TBytes{7});
  a.reset();  // b's block is its own
  EXPECT_EQ(b->GetBlobData(0), (TBytes{1, 2, 3}));
  EXPECT_EQ(b->GetIntData(1), 9);
  TOwnedPtr<TNxRowBuffer> empty = NxCreateOwned<TNxRowBuffer>();
  // This buffer has a field but was never read or written, so it has no record yet. AssignFrom
  // refuses it instead of treating it as a record of zeros.
  AddField(*empty, u"QTY", dtInteger);
  EXPECT_THROW(b->AssignFrom(empty.get()), EAssertionFailed);  // no record to copy
}

TEST(RowBuffer, AllocatingWithoutFieldsFailsCheckStructure) {
  TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { buffer->AllocRowBuffer(10, true); }, "Check structure!"));
}

TEST(RowBuffer, ChangingTheStructureClearsPlainBuffersAndIsRefusedForInputBuffers) {
  TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
  AddField(*buffer, u"QTY", dtInteger);
  buffer->SetIntData(0, 5);
  AddField(*buffer, u"MORE", dtInteger);
  // The old record was laid out for one field and can't serve two, so it is dropped. The 5 stored
  // above is gone.
  EXPECT_TRUE(buffer->IsRowBufferNil());
  TOwnedPtr<TNxInputRowBuffer> input = NxCreateOwned<TNxInputRowBuffer>();
  input->NewIntData(u"QTY", 5);
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { AddField(*input, u"X", dtInteger); }, "Cannot change structure!"));
  // An input buffer refuses changes made through its structure, because its values have to outlive
  // each added field. While this flag is on, the change is allowed; it is turned off again so that
  // later changes are refused as before.
  input->Structure()->UpdateHack = true;
  AddField(*input, u"X", dtInteger);  // the server's way to append columns; values survive
  input->Structure()->UpdateHack = false;
  EXPECT_EQ(input->GetIntData(0), 5);
  EXPECT_EQ(input->GetIntData(1), 0);
}

// ---------------------------------------------------------------------------
// The wire form

TEST(RowBufferWire, SingleRowWithStructureIsTheDocumentedItemSequence) {
  TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
  MakeIdQty(*buffer);
  buffer->SetStrData(0, u"ABCDEFGHIJ");
  buffer->SetIntData(1, 0x01020304);
  const std::string signature = StringToUtf8(buffer->Structure()->GetStructureCheckSum());
  const std::string record =
      "14000000"                                  // byte length 20
      "410042004300440045004600470048004900" "4A00"  // ABCDEFGHIJ
      "4E"                                        // flag: a value
      "04030201" "4E";
  // In order: the version, the flag that the structure follows, the field count, then for each
  // field its name, kind, slot size, offset and one more integer, here 0. After them come the
  // record size, the signature, the length of the record, its bytes and the flag telling whether
  // blob blocks follow. A change in this order breaks the exchange with a peer that keeps the old
  // one.
  EXPECT_EQ(Record([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSaveS(w); }),
            (std::vector<std::string>{"integer 0",  "boolean true", "integer 2",  "string ID",  "integer 1",
                                      "integer 25", "integer 0",    "integer 0",  "string QTY", "integer 3",
                                      "integer 5",  "integer 25",   "integer 0",  "integer 30", "string " + signature,
                                      "integer 30", "binary 30 " + record, "boolean false"}));
  // Without the structure the flag is false and the signature comes straight after it. The
  // receiver has only that signature to tell whether the bytes fit its own fields.
  EXPECT_EQ(Record([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSave(w); }),
            (std::vector<std::string>{"integer 0", "boolean false", "string " + signature, "integer 30",
                                      "binary 30 " + record, "boolean false"}));
}

TEST(RowBufferWire, BufferWithoutFieldsHasNoBody) {
  TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
  // The field count, the record size and the empty signature are still written, but neither a
  // record nor the flag for blocks follows. The reader has to stop there too, and ends up without
  // a record.
  EXPECT_EQ(Record([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSaveS(w); }),
            (std::vector<std::string>{"integer 0", "boolean true", "integer 0", "integer 0", "string "}));
  TOwnedPtr<TNxRowBuffer> loaded = NxCreateOwned<TNxRowBuffer>();
  loaded->NetLoad(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { buffer->NetSaveS(w); })));
  EXPECT_EQ(loaded->Structure()->FieldCount(), 0);
  EXPECT_TRUE(loaded->IsRowBufferNil());
}

TEST(RowBufferWire, MultiRowBodyAndBlobBlocks) {
  TOwnedPtr<TNxMultiRowsBuffer> rows = NxCreateOwned<TNxMultiRowsBuffer>();
  AddField(*rows, u"QTY", dtInteger);
  for (Integer i = 1; i <= 3; ++i) {
    rows->NewRow();
    rows->SetIntData(0, i);
  }
  const std::string sig = "string " + StringToUtf8(rows->Structure()->GetStructureCheckSum());
  // Version 1 has a row count in place of the record length of the single-row form. Each row then
  // brings its bytes and its own flag for blocks.
  EXPECT_EQ(Record([&](const TIntfPtr<INxTCPWriter>& w) { rows->NetSave(w); }),
            (std::vector<std::string>{"integer 1", "boolean false", sig, "integer 3", "binary 5 010000004E",
                                      "boolean false", "binary 5 020000004E", "boolean false", "binary 5 030000004E",
                                      "boolean false"}));

  TOwnedPtr<TNxMultiRowsBuffer> blobs = NxCreateOwned<TNxMultiRowsBuffer>();
  AddField(*blobs, u"RAW", dtVarBytes);
  blobs->NewRow();
  blobs->SetBlobData(0, TBytes{1, 2, 3, 4, 5});
  blobs->NewRow();
  const std::vector<std::string> items = Record([&](const TIntfPtr<INxTCPWriter>& w) { blobs->NetSave(w); });
  // The reference bytes of the record go as zeros; a fresh row's flag byte is 0 (a value).
  EXPECT_EQ(std::vector<std::string>(items.begin() + 3, items.end()),
            (std::vector<std::string>{"integer 2", "binary 13 0500000000000000000000004E", "boolean true", "integer 5",
                                      "binary 5 0102030405", "binary 13 00000000000000000000000000", "boolean true",
                                      "integer 0"}));
}

TEST(RowBufferWire, RoundTripsKeepValuesNullsAndBlocks) {
  TOwnedPtr<TNxMultiRowsBuffer> rows = NxCreateOwned<TNxMultiRowsBuffer>();
  AddField(*rows, u"ID", dtString, 10);
  AddField(*rows, u"RAW", dtVarBytes);
  AddField(*rows, u"NOTE", dtMemo);
  AddField(*rows, u"BIG", dtInt64);
  for (Integer i = 0; i < 250; ++i) {
    rows->NewRow();
    rows->SetStrData(0, IntToStr(i));
    // The sizes run through 0, 1, 2 and 3 bytes, so empty blocks stand between full ones. A reader
    // that lost its place after an empty block would give wrong values from the next row on. The
    // memos mix nulls in with a period of 3 and the shifted numbers need more than 32 bits.
    rows->SetBlobData(1, TBytes(size_t(i % 4), Byte(i)));
    rows->SetMemoDataN(2, i % 3 ? Maybe::Just<String>(u"č" + IntToStr(i)) : Maybe::Nothing<String>());
    rows->SetIntData(3, Int64(i) << 33);
  }
  TOwnedPtr<TNxMultiRowsBuffer> loaded = NxCreateOwned<TNxMultiRowsBuffer>();
  const TBytes frame = Frame([&](const TIntfPtr<INxTCPWriter>& w) { rows->NetSaveS(w); });
  loaded->NetLoad(ReaderOver(frame));
  ASSERT_EQ(loaded->RowCount(), 250);
  EXPECT_EQ(loaded->AvailableRows(), 250);
  loaded->Each([&](TNxCustomRowBuffer* b, Integer i) {
    EXPECT_EQ(b->GetStrData(0), IntToStr(i));
    EXPECT_EQ(b->GetBlobData(1), TBytes(size_t(i % 4), Byte(i)));
    EXPECT_EQ(b->GetMemoDataN(2).GetIsNothing(), i % 3 == 0);
    EXPECT_EQ(b->GetInt64Data(3), Int64(i) << 33);
  });
  // The same structure travels later without itself.
  loaded->NewRow();  // a buffer loaded full still takes rows
  EXPECT_EQ(loaded->RowCount(), 251);
  // The record takes 25 + 13 + 13 + 9 = 60 bytes. The 4 before it is the length written with each
  // binary item, then come 1 byte for the flag and a 4-byte zero length for each of the two
  // blocks.
  EXPECT_EQ(Frame([&](const TIntfPtr<INxTCPWriter>& w) { loaded->NetSaveS(w); }).size(),
            frame.size() + 4 + 60 + 1 + 4 + 4);  // one more record, its flag and two empty blocks
  // This works without the structure because loaded took over the signature of rows with the first
  // load, and NewRow does not change it.
  rows->NetLoad(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { loaded->NetSave(w); })));
  EXPECT_EQ(rows->RowCount(), 251);
}

TEST(RowBufferWire, StructureAndVersionRefusals) {
  TOwnedPtr<TNxRowBuffer> writer = NxCreateOwned<TNxRowBuffer>(), reader = NxCreateOwned<TNxRowBuffer>();
  MakeIdQty(*writer);
  writer->SetIntData(1, 5);
  reader->NetLoad(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { writer->NetSaveS(w); })));
  writer->SetIntData(1, 6);
  // The first load gave the reader the structure and its signature, so now the record alone is
  // enough. This order is required: a reader that never received the structure would refuse it.
  reader->NetLoad(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { writer->NetSave(w); })));
  EXPECT_EQ(reader->GetIntData(1), 6);

  // The new field renews the writer's signature and drops its record, so the value has to be set
  // again before it is sent.
  AddField(*writer, u"MORE", dtInteger);
  writer->SetIntData(1, 7);
  const TBytes changed = Frame([&](const TIntfPtr<INxTCPWriter>& w) { writer->NetSave(w); });
  EXPECT_TRUE(RaisesWith<NxError>([&] { reader->NetLoad(ReaderOver(changed)); },
                                  "Cannot load data because structure is different."));
  EXPECT_EQ(NxCodeOf([&] { reader->NetLoad(ReaderOver(changed)); }), 12201);
  EXPECT_EQ(reader->GetIntData(1), 6);  // refused: unchanged

  TOwnedPtr<TNxBatchRowsBuffer> batch = NxCreateOwned<TNxBatchRowsBuffer>();
  AddField(*batch, u"NAME", dtString, 4);
  batch->NewRow();
  batch->SetStrData(0, u"x");
  // A batch buffer writes version 2. A single-row buffer takes version 0 and a multi-row buffer
  // version 1, so both refuse this frame, with a code apart from the one for a different
  // structure.
  const TBytes v2 = Frame([&](const TIntfPtr<INxTCPWriter>& w) { batch->NetSaveS(w); });
  TOwnedPtr<TNxMultiRowsBuffer> multi = NxCreateOwned<TNxMultiRowsBuffer>();
  AddField(*multi, u"QTY", dtInteger);
  multi->NewRow();
  multi->SetIntData(0, 3);
  EXPECT_TRUE(RaisesWith<NxError>([&] { multi->NetLoad(ReaderOver(v2)); }, "Cannot load data because of data version."));
  EXPECT_EQ(NxCodeOf([&] { multi->NetLoad(ReaderOver(v2)); }), 12200);
  EXPECT_EQ(multi->RowCount(), 1);
  EXPECT_EQ(multi->GetIntData(0), 3);
  EXPECT_EQ(NxCodeOf([&] { reader->NetLoad(ReaderOver(v2)); }), 12200);
}

// A load refused for its version or for a foreign structure happens before anything of
// the buffer is given up: a single row keeps its values and its blocks, a multi-row
// buffer all its rows with theirs.
TEST(RowBufferWire, ARefusedLoadKeepsTheRowsAndTheirBlocks) {
  auto makeRaw = [](auto& ABuffer) {
    AddField(ABuffer, u"RAW", dtVarBytes);
    AddField(ABuffer, u"QTY", dtInteger);
  };
  // Version 1 (a multi-row stream), version 2 (a batch stream) and version 0 of a
  // structure the receiver never got.
  TOwnedPtr<TNxMultiRowsBuffer> multiWriter = NxCreateOwned<TNxMultiRowsBuffer>();
  makeRaw(*multiWriter);
  multiWriter->NewRow();
  const TBytes version1 = Frame([&](const TIntfPtr<INxTCPWriter>& w) { multiWriter->NetSaveS(w); });
  // Saved without the structure, this frame can be told from a fitting one by its signature only.
  const TBytes foreignRows = Frame([&](const TIntfPtr<INxTCPWriter>& w) { multiWriter->NetSave(w); });
  TOwnedPtr<TNxBatchRowsBuffer> batchWriter = NxCreateOwned<TNxBatchRowsBuffer>();
  AddField(*batchWriter, u"RAW", dtVarBytes);
  batchWriter->NewRow();
  const TBytes version2 = Frame([&](const TIntfPtr<INxTCPWriter>& w) { batchWriter->NetSaveS(w); });
  TOwnedPtr<TNxRowBuffer> singleWriter = NxCreateOwned<TNxRowBuffer>();
  makeRaw(*singleWriter);
  singleWriter->SetIntData(1, 1);
  const TBytes version0 = Frame([&](const TIntfPtr<INxTCPWriter>& w) { singleWriter->NetSaveS(w); });
  const TBytes foreignRow = Frame([&](const TIntfPtr<INxTCPWriter>& w) { singleWriter->NetSave(w); });

  struct TCase {
    const char* fName;
    const TBytes* fFrame;
    int fCode;
  };
  for (const TCase& c : {TCase{"version 1", &version1, 12200}, TCase{"version 2", &version2, 12200},
                         TCase{"foreign structure", &foreignRow, 12201}}) {
    TOwnedPtr<TNxRowBuffer> single = NxCreateOwned<TNxRowBuffer>();
    // The receiver gets the very same fields as the writers, and still counts as foreign: a
    // signature belongs to one structure and its copies, not to the list of names and kinds. Only
    // AssignFrom or a load with the structure makes two buffers agree.
    makeRaw(*single);
    single->SetBlobData(0, TBytes{4, 2});
    single->SetIntData(1, 5);
    const String signature = single->Structure()->GetStructureCheckSum();
    EXPECT_EQ(NxCodeOf([&] { single->NetLoad(ReaderOver(*c.fFrame)); }), c.fCode) << c.fName;
    EXPECT_EQ(single->Structure()->GetStructureCheckSum(), signature) << c.fName;
    EXPECT_EQ(single->GetBlobData(0), (TBytes{4, 2})) << c.fName;
    EXPECT_EQ(single->GetIntData(1), 5) << c.fName;
  }
  for (const TCase& c : {TCase{"version 0", &version0, 12200}, TCase{"version 2", &version2, 12200},
                         TCase{"foreign structure", &foreignRows, 12201}}) {
    TOwnedPtr<TNxMultiRowsBuffer> rows = NxCreateOwned<TNxMultiRowsBuffer>();
    makeRaw(*rows);
    for (Byte i = 1; i <= 3; ++i) {
      rows->NewRow();
      // Row i holds i bytes of value i, so the blobs differ in both length and content. Each
      // counts rows from 0, hence the i + 1 in the checks below.
      rows->SetBlobData(0, TBytes(size_t(i), i));
      rows->SetIntData(1, i);
    }
    EXPECT_EQ(NxCodeOf([&] { rows->NetLoad(ReaderOver(*c.fFrame)); }), c.fCode) << c.fName;
    ASSERT_EQ(rows->RowCount(), 3) << c.fName;
    rows->Each([&](TNxCustomRowBuffer* b, Integer i) {
      EXPECT_EQ(b->GetBlobData(0), TBytes(size_t(i + 1), Byte(i + 1))) << c.fName << " row " << i;
      EXPECT_EQ(b->GetIntData(1), i + 1) << c.fName << " row " << i;
    });
  }
}

// Streams that lie about themselves are refused, and the buffer keeps what it held.
TEST(RowBufferWire, MalformedStreamsAreRefusedAndLeaveTheBufferAsItWas) {
  auto items = [](const std::function<void(INxTCPWriter*)>& AWrite) {
    return Frame([&](const TIntfPtr<INxTCPWriter>& w) { AWrite(w.get()); });
  };
  // Writes what NetSaveS writes up to and including the signature, with the kind, size and offset
  // of each field given by the case. The tuples are not checked, so they can describe layouts that
  // no buffer would produce.
  auto header = [](INxTCPWriter* w, Integer AVersion, const std::vector<std::tuple<Integer, Integer, Integer>>& AFields,
                   Integer ARecordSize) {
    w->WriteInteger(AVersion);
    w->WriteBoolean(true);
    w->WriteInteger(Integer(AFields.size()));
    for (const auto& [kind, size, offset] : AFields) {
      w->WriteString(u"F");
      w->WriteInteger(kind);
      w->WriteInteger(size);
      w->WriteInteger(offset);
      w->WriteInteger(0);
    }
    w->WriteInteger(ARecordSize);
    w->WriteString(u"SIG");
  };
  // Zero bytes for the records of the cases. They read as a length of 0, a null reference and a
  // flag of 0, so the fault of a case lies in what surrounds them.
  const Byte record13[13] = {};
  struct TCase {
    const char* fName;
    TBytes fFrame;
  };
  // Each frame carries a fault that can be told from the numbers alone. A string slot of 3 is
  // below its 5 bytes of length and flag. In the overlapping case the sizes add up to the stated
  // 10, but the second field starts at 2, inside the first, which covers 0 to 4. A field of kind
  // dtVarBytes requires the flag for blocks to be true. The lengths near 0x7FFFFFFF promise far
  // more bytes than the frame holds.
  const std::vector<TCase> cases = {
      {"unknown kind", items([&](INxTCPWriter* w) { header(w, 0, {{dtCurrency, 9, 0}}, 9); })},
      {"string slot too small", items([&](INxTCPWriter* w) { header(w, 0, {{dtString, 3, 0}}, 3); })},
      {"integer of 9 bytes", items([&](INxTCPWriter* w) { header(w, 0, {{dtInteger, 9, 0}}, 9); })},
      {"overlapping offsets",
       items([&](INxTCPWriter* w) { header(w, 0, {{dtInteger, 5, 0}, {dtInteger, 5, 2}}, 10); })},
      {"record size beyond the fields", items([&](INxTCPWriter* w) { header(w, 0, {{dtInteger, 5, 0}}, 500); })},
      {"negative field count",
       items([&](INxTCPWriter* w) {
         w->WriteInteger(0);
         w->WriteBoolean(true);
         w->WriteInteger(-1);
       })},
      {"record of another length",
       items([&](INxTCPWriter* w) {
         header(w, 0, {{dtInteger, 5, 0}}, 5);
         w->WriteInteger(4);
         w->WriteBinary(record13, 4);
         w->WriteBoolean(false);
       })},
      {"has-blobs flag that does not fit",
       items([&](INxTCPWriter* w) {
         header(w, 0, {{dtVarBytes, 13, 0}}, 13);
         w->WriteInteger(13);
         w->WriteBinary(record13, 13);
         w->WriteBoolean(false);
       })},
      {"block longer than the exchange",
       items([&](INxTCPWriter* w) {
         header(w, 0, {{dtVarBytes, 13, 0}}, 13);
         w->WriteInteger(13);
         w->WriteBinary(record13, 13);
         w->WriteBoolean(true);
         w->WriteInteger(0x7FFFFFF0);
       })},
      {"huge string field",
       items([&](INxTCPWriter* w) {
         header(w, 0, {{dtString, 0x7FFFFFF0, 0}}, 0x7FFFFFF0);
         w->WriteInteger(0x7FFFFFF0);
       })},
      {"truncated block",
       items([&](INxTCPWriter* w) {
         header(w, 0, {{dtVarBytes, 13, 0}}, 13);
         w->WriteInteger(13);
         w->WriteBinary(record13, 13);
         w->WriteBoolean(true);
         w->WriteInteger(3);
       })},
  };
  for (const TCase& c : cases) {
    TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
    AddField(*buffer, u"RAW", dtVarBytes);
    buffer->SetBlobData(0, TBytes{4, 2});
    const String signature = buffer->Structure()->GetStructureCheckSum();
    // The faults show at different depths: some in the field list, others only after the record
    // was read. In each case the old structure, signature and blob must survive, so a load may
    // replace them only once the stream has been read to its end. The base Exception is expected
    // since the kinds of error differ.
    EXPECT_THROW(buffer->NetLoad(ReaderOver(c.fFrame)), Exception) << c.fName;
    EXPECT_EQ(buffer->Structure()->Text(), u"RAW") << c.fName;
    EXPECT_EQ(buffer->Structure()->GetStructureCheckSum(), signature) << c.fName;
    EXPECT_EQ(buffer->GetBlobData(0), (TBytes{4, 2})) << c.fName;
  }
  const TBytes negativeRows = items([&](INxTCPWriter* w) {
    header(w, 1, {{dtInteger, 5, 0}}, 5);
    w->WriteInteger(-3);
  });
  // The frame promises 0x7FFFFFFF rows and brings one of 5 bytes. The count can't be believed
  // before memory is set aside for it: at 5 bytes a row it would ask for more than 10 GB.
  const TBytes tooManyRows = items([&](INxTCPWriter* w) {
    header(w, 1, {{dtInteger, 5, 0}}, 5);
    w->WriteInteger(0x7FFFFFFF);
    w->WriteBinary(record13, 5);
    w->WriteBoolean(false);
  });
  for (const TBytes& frame : {negativeRows, tooManyRows}) {
    TOwnedPtr<TNxMultiRowsBuffer> multi = NxCreateOwned<TNxMultiRowsBuffer>();
    AddField(*multi, u"QTY", dtInteger);
    multi->NewRow();
    multi->SetIntData(0, 8);
    EXPECT_THROW(multi->NetLoad(ReaderOver(frame)), ETCPError);
    EXPECT_EQ(multi->RowCount(), 1);
    EXPECT_EQ(multi->GetIntData(0), 8);
  }
}

// Writes every item into a wire writer of its own, one call at a time, so that the
// frame is the one that item-by-item writing gives.
class TItemByItemWriter : public TInterfaced<TInterfacedObject, INxTCPWriter> {
 public:
  // The callback drops what would be sent, as only the collected frame is of interest. The member
  // is public so that FrameItemByItem can fetch that frame afterwards.
  TIntfPtr<TNxWireWriter> fWire{new TNxWireWriter([](const TBytes&) {})};

  void BeginWrite() override { fWire->BeginWrite(); }
  void EndWrite() override { fWire->EndWrite(); }
  void Send() override { fWire->Send(); }
  void WriteInteger(Integer v) override { fWire->WriteInteger(v); }
  void WriteString(const String& v) override { fWire->WriteString(v); }
  void WriteFloat(double v) override { fWire->WriteFloat(v); }
  void WriteBinary(const void* p, Integer n) override { fWire->WriteBinary(p, n); }
  void WriteBoolean(bool v) override { fWire->WriteBoolean(v); }
  void WriteParameters(const TNxParameters* v) override { fWire->WriteParameters(v); }
  void WriteGuid(const TGUID& v) override { fWire->WriteGuid(v); }
  void WriteOleVariant(const OleVariant& v) override { fWire->WriteOleVariant(v); }
  void WriteInt64(int64_t v) override { fWire->WriteInt64(v); }
  void WriteBytes(const TBytes& v) override { fWire->WriteBytes(v); }
  void HandleException(const Exception& e) override { fWire->HandleException(e); }
  int64_t GetBytesSent() override { return fWire->GetBytesSent(); }
};

// Gives the bytes of a save in which the wire writer saw only single calls, to be compared with
// those of Frame. The interface pointer owns the writer; the raw pointer beside it is just the way
// to fWire and is valid only while w lives.
TBytes FrameItemByItem(const std::function<void(const TIntfPtr<INxTCPWriter>&)>& AWrite) {
  auto* writer = new TItemByItemWriter;
  TIntfPtr<INxTCPWriter> w(writer);
  AWrite(w);
  return writer->fWire->Frame();
}

// Reads every item from a wire reader of its own, one call at a time.
class TItemByItemReader : public TInterfaced<TInterfacedObject, INxTCPReader> {
 public:
  // Reading is begun here, so the object can be handed to NetLoad at once. It keeps a wire reader
  // of its own, and each item passes through one of the calls below.
  explicit TItemByItemReader(const TBytes& AFrame) : fWire(TNxWireReader::OverFrame(AFrame)) { fWire->BeginRead(); }
  TIntfPtr<TNxWireReader> fWire;

  void BeginRead() override { fWire->BeginRead(); }
  void EndRead() override { fWire->EndRead(); }
  void ReadException() override { fWire->ReadException(); }
  Integer ReadInteger() override { return fWire->ReadInteger(); }
  String ReadString() override { return fWire->ReadString(); }
  double ReadFloat() override { return fWire->ReadFloat(); }
  void ReadBinary(void* p, Integer n) override { fWire->ReadBinary(p, n); }
  bool ReadBoolean() override { return fWire->ReadBoolean(); }
  void ReadParameters(TNxParameters* v) override { fWire->ReadParameters(v); }
  TGUID ReadGuid() override { return fWire->ReadGuid(); }
  OleVariant ReadOleVariant() override { return fWire->ReadOleVariant(); }
  int64_t ReadInt64() override { return fWire->ReadInt64(); }
  void ReadEndTag() override { fWire->ReadEndTag(); }
  TBytes ReadBytes() override { return fWire->ReadBytes(); }
  int64_t GetBytesRecv() override { return fWire->GetBytesRecv(); }
  bool CanRead() override { return fWire->CanRead(); }
};

// The wire writer and reader take the rows of a multi-row buffer in one piece; the
// frame and the values must be those of item-by-item writing and reading.
TEST(RowBufferWire, ManyRowsTravelAsTheirItemsOneByOne) {
  TOwnedPtr<TNxMultiRowsBuffer> rows = NxCreateOwned<TNxMultiRowsBuffer>();
  AddField(*rows, u"ID", dtString, 10);
  AddField(*rows, u"QTY", dtInteger);
  AddField(*rows, u"PRICE", dtFloat);
  AddField(*rows, u"BIG", dtInt64);
  AddField(*rows, u"NAME", dtString, 3);
  for (Integer i = 0; i < 300; ++i) {
    rows->NewRow();
    rows->SetStrData(0, u"OBJ" + IntToStr(i));
    // The nulls fall on each 7th row here and on each 5th in NAME, so they meet only on each 35th
    // row and a flag read from the wrong field shows up. Multiples of 0.25 are exact as floats,
    // which allows the plain comparison below.
    rows->SetIntDataN(1, i % 7 ? Maybe::Just<Integer>(-i) : Maybe::Nothing<Integer>());
    rows->SetFloatData(2, i * 0.25);
    rows->SetIntData(3, Int64(i) << 40);
    rows->SetStrDataN(4, i % 5 ? Maybe::Just<String>(u"čo") : Maybe::Nothing<String>());
  }
  const auto saveS = [&](const TIntfPtr<INxTCPWriter>& w) { rows->NetSaveS(w); };
  const auto save = [&](const TIntfPtr<INxTCPWriter>& w) { rows->NetSave(w); };
  const TBytes frame = Frame(saveS);
  EXPECT_EQ(frame, FrameItemByItem(saveS));
  EXPECT_EQ(Frame(save), FrameItemByItem(save));
  // Saving walks through the rows. Afterwards the cursor stands at 300, the row count, whichever
  // way the rows were written.
  EXPECT_EQ(rows->CurrentRow(), 300);

  TOwnedPtr<TNxMultiRowsBuffer> inOnePiece = NxCreateOwned<TNxMultiRowsBuffer>();
  TOwnedPtr<TNxMultiRowsBuffer> itemByItem = NxCreateOwned<TNxMultiRowsBuffer>();
  inOnePiece->NetLoad(ReaderOver(frame));
  itemByItem->NetLoad(TIntfPtr<INxTCPReader>(new TItemByItemReader(frame)));
  ASSERT_EQ(inOnePiece->RowCount(), 300);
  ASSERT_EQ(itemByItem->RowCount(), 300);
  inOnePiece->Each([&](TNxCustomRowBuffer* b, Integer i) {
    EXPECT_EQ(b->GetStrData(0), u"OBJ" + IntToStr(i));
    EXPECT_EQ(b->GetIntDataN(1).GetIsNothing(), i % 7 == 0);
    EXPECT_EQ(b->GetFloatData(2), i * 0.25);
    EXPECT_EQ(b->GetInt64Data(3), Int64(i) << 40);
    EXPECT_EQ(b->GetStrDataN(4).GetIsNothing(), i % 5 == 0);
  });
  // Saving the loaded rows again must give the same bytes. That covers what the checks by value
  // leave out, such as the signature, the flag bytes and the unused room behind short strings.
  EXPECT_EQ(Frame([&](const TIntfPtr<INxTCPWriter>& w) { inOnePiece->NetSaveS(w); }), frame);
  EXPECT_EQ(Frame([&](const TIntfPtr<INxTCPWriter>& w) { itemByItem->NetSaveS(w); }), frame);

}

// A row that does not read as its items say is refused for what is wrong with it, the
// rows before it notwithstanding, and the buffer keeps what it held.
TEST(RowBufferWire, ABadRowAmongManyIsRefusedForItsFault) {
  TOwnedPtr<TNxMultiRowsBuffer> source = NxCreateOwned<TNxMultiRowsBuffer>();
  AddField(*source, u"QTY", dtInteger);
  source->NewRow();
  source->SetIntData(0, 1);
  const TBytes good = Frame([&](const TIntfPtr<INxTCPWriter>& w) { source->NetSaveS(w); });
  const Byte record[5] = {2, 0, 0, 0, 'N'};
  // Builds a frame of two rows out of the one-row frame: the good row stays first and the case
  // supplies the items of the second. That puts the fault behind a row that reads well.
  const auto withCount2 = [&](const std::function<void(TNxWireWriter*)>& ASecondRow) {
    // The good frame ends in its count (4 bytes) and its row (4 + 5 + 1 bytes).
    TIntfPtr<TNxWireWriter> w(new TNxWireWriter([](const TBytes&) {}));
    // The 14 bytes taken off are the count and the row. A count of 2 goes in, low byte first,
    // followed by the old row, which is the last 10 bytes of the good frame.
    TBytes frame(good.begin(), good.end() - 14);
    frame.insert(frame.end(), {2, 0, 0, 0});
    frame.insert(frame.end(), good.end() - 10, good.end());
    w->BeginWrite();
    ASecondRow(w.get());
    // The frame of this writer begins with one byte that is not part of its items. It is skipped,
    // because the good frame already has its own at the front.
    frame.insert(frame.end(), w->Frame().begin() + 1, w->Frame().end());
    return frame;
  };
  struct TCase {
    const char* fName;
    TBytes fFrame;
    std::string fReason;
  };
  // The flag of 2 is made with WriteInteger, whose first byte on the wire is the low one, 2, just
  // where the Boolean is expected. In the half record the length says 5 and only 4 bytes follow.
  // The reasons differ on purpose, since each must name its own fault and not merely that the load
  // failed.
  const std::vector<TCase> cases = {
      {"a record of another size", withCount2([&](TNxWireWriter* w) {
         w->WriteBinary(record, 4);
         w->WriteBoolean(false);
       }),
       "a binary block of another size"},
      {"a flag of 2", withCount2([&](TNxWireWriter* w) {
         w->WriteBinary(record, 5);
         w->WriteInteger(2);
       }),
       "a Boolean other than 0 or 1"},
      {"a has-blobs flag", withCount2([&](TNxWireWriter* w) {
         w->WriteBinary(record, 5);
         w->WriteBoolean(true);
       }),
       "a has-blobs flag that does not fit the structure"},
      {"no flag", withCount2([&](TNxWireWriter* w) { w->WriteBinary(record, 5); }), "ends before its items do"},
      {"half a record", withCount2([&](TNxWireWriter* w) {
         w->WriteInteger(5);
         w->WriteInteger(2);
       }),
       "ends before its items do"},
      {"a length only", withCount2([&](TNxWireWriter* w) { w->WriteInteger(5); }), "a block longer than the exchange"},
  };
  {
    // A control: with a well-formed second row the same construction loads. Without it, a slip in
    // withCount2 could make the cases below fail for a reason of its own.
    TOwnedPtr<TNxMultiRowsBuffer> check = NxCreateOwned<TNxMultiRowsBuffer>();
    check->NetLoad(ReaderOver(withCount2([&](TNxWireWriter* w) {
      w->WriteBinary(record, 5);
      w->WriteBoolean(false);
    })));
    ASSERT_EQ(check->RowCount(), 2);
    EXPECT_EQ(check->GetIntData(0), 2);  // the last row read is current
  }
  for (const TCase& c : cases) {
    TOwnedPtr<TNxMultiRowsBuffer> multi = NxCreateOwned<TNxMultiRowsBuffer>();
    AddField(*multi, u"QTY", dtInteger);
    multi->NewRow();
    multi->SetIntData(0, 8);
    EXPECT_TRUE(RaisesWithPart<ETCPError>([&] { multi->NetLoad(ReaderOver(c.fFrame)); }, c.fReason)) << c.fName;
    EXPECT_EQ(multi->RowCount(), 1) << c.fName;
    EXPECT_EQ(multi->GetIntData(0), 8) << c.fName;
  }
}

TEST(RowBufferWire, TheWritersReferenceBytesAreNeverUsed) {
  // The length is 0, while the 8 bytes of the reference hold a pattern that is not a usable
  // pointer. Should the reader take them over, both the read and the freeing below would touch
  // that address.
  const Byte record[13] = {0, 0, 0, 0, 0xEF, 0xBE, 0xAD, 0xDE, 0xEF, 0xBE, 0xAD, 0xDE, 'N'};
  const TBytes frame = nx_row_buffer_test::OneBlockFieldFrame(record, 0);
  {
    TOwnedPtr<TNxRowBuffer> buffer = NxCreateOwned<TNxRowBuffer>();
    buffer->NetLoad(ReaderOver(frame));
    EXPECT_EQ(buffer->Structure()->GetStructureCheckSum(), u"SIG");
    // Starts as a pointer that is not null, so the check below passes only if GetBlobData really
    // sets it for an empty blob.
    const Byte* own = reinterpret_cast<const Byte*>(1);
    EXPECT_EQ(buffer->GetBlobData(0, own), 0);
    EXPECT_EQ(own, nullptr);
  }  // freeing the buffer frees no foreign pointer
}

// ---------------------------------------------------------------------------
// Multi-row buffers

TEST(MultiRowsBuffer, CapacityGrowsByItselfUpToOneHundredThousandRows) {
  TOwnedPtr<TNxMultiRowsBuffer> rows = NxCreateOwned<TNxMultiRowsBuffer>();
  AddField(*rows, u"QTY", dtInteger);
  EXPECT_EQ(rows->AvailableRows(), 100);
  // Each pair is a number of rows and the capacity once that many were made. The first area holds
  // 100 rows and is doubled when full: row 101 brings 200 and row 51201 brings 102400. From there
  // on it grows by 100000 at a time, so row 102401 gives 202400 and not 204800.
  const std::vector<std::pair<Integer, Integer>> table = {
      {1, 100},        {100, 100},      {101, 200},      {201, 400},      {401, 800},
      {12801, 25600},  {51201, 102400}, {102400, 102400}, {102401, 202400}, {202401, 302400}};
  Integer made = 0;
  for (const auto& [count, capacity] : table) {
    while (made < count) {
      // The value stored is the index of the row, so the pass at the end can tell whether rows
      // kept their content and order through each move to a larger area.
      rows->NewRow();
      rows->SetIntData(0, made++);
    }
    EXPECT_EQ(rows->AvailableRows(), capacity) << count;
  }
  rows->Each([](TNxCustomRowBuffer* b, Integer i) {
    if (b->GetIntData(0) != i) FAIL() << "row " << i;
  });
}

TEST(MultiRowsBuffer, RowsCursorAndClearing) {
  TOwnedPtr<TNxMultiRowsBuffer> rows = NxCreateOwned<TNxMultiRowsBuffer>();
  AddField(*rows, u"RAW", dtVarBytes);
  EXPECT_THROW(rows->NextRow(), EAssertionFailed);
  for (Integer i = 0; i < 3; ++i) {
    rows->NewRow();
    rows->SetBlobData(0, TBytes{Byte(i)});
  }
  std::vector<Integer> seen;
  rows->Each([&](TNxCustomRowBuffer*, Integer i) { seen.push_back(i); });
  EXPECT_EQ(seen, (std::vector<Integer>{0, 1, 2}));
  // Each moves the buffer's own cursor. After the pass it stands at the row count, so a caller who
  // needs a certain row must go there again.
  EXPECT_EQ(rows->CurrentRow(), 3);
  // Only the rows go; the area for 100 rows stays and is used again. The blocks of the old rows
  // must go with them, or the new first row would show the blob of the old one.
  rows->ClearRowsData();
  rows->NewRow();
  EXPECT_EQ(rows->RowCount(), 1);
  EXPECT_EQ(rows->AvailableRows(), 100);
  EXPECT_EQ(rows->GetBlobData(0), TBytes{});  // the reused row starts empty
  // A guess brings a fresh area, which would lose existing rows, so it is allowed only on a buffer
  // without rows.
  EXPECT_THROW(rows->GuessRowsCount(10), EAssertionFailed);  // rows exist
  rows->Clear();
  // The guess takes the place of the starting 100. Growth then follows the same rule from the
  // smaller number, so the sixth row doubles 5 to 10.
  rows->GuessRowsCount(5);
  EXPECT_EQ(rows->AvailableRows(), 5);
  for (Integer i = 0; i < 5; ++i) rows->NewRow();
  EXPECT_EQ(rows->AvailableRows(), 5);
  rows->NewRow();
  EXPECT_EQ(rows->AvailableRows(), 10);
  // Moving past the area and writing is refused instead of writing outside it.
  for (Integer i = 0; i < 20; ++i) rows->NextRow();
  EXPECT_THROW(rows->SetBlobData(0, TBytes{1}), EAssertionFailed);
}

TEST(MultiRowsBuffer, AssignFromMultiAndSingleRowBuffers) {
  TOwnedPtr<TNxMultiRowsBuffer> source = NxCreateOwned<TNxMultiRowsBuffer>();
  AddField(*source, u"NOTE", dtMemo);
  for (const char16_t* text : {u"jeden", u"dva"}) {
    source->NewRow();
    source->SetMemoData(0, text);
  }
  TOwnedPtr<TNxParamMultiRowsBuffer> copy = NxCreateOwned<TNxParamMultiRowsBuffer>();
  // The rows are copied with their memo blocks, which is why the source can be freed before the
  // copy is read. Copying also leaves the source's cursor at 2, its row count.
  copy->AssignFrom(source.get());
  EXPECT_EQ(source->CurrentRow(), 2);
  source.reset();
  ASSERT_EQ(copy->RowCount(), 2);
  copy->FirstRow();
  EXPECT_EQ(copy->GetDataAsString(u"note"), u"jeden");

  TOwnedPtr<TNxRowBuffer> single = NxCreateOwned<TNxRowBuffer>();
  single->Structure()->AssignFrom(copy->Structure());
  single->SetMemoData(0, u"tri");
  // A single-row source fills just the current row, so a new row is made first. Without it the
  // assignment would overwrite the row the cursor stands on.
  copy->NewRow();
  copy->AssignFrom(single.get());
  single.reset();
  EXPECT_EQ(copy->GetMemoData(0), u"tri");
  // A buffer of the base class is neither a multi-row nor a single-row source, and the assignment
  // refuses it instead of copying nothing.
  TOwnedPtr<TNxCustomRowBuffer> other = NxCreateOwned<TNxCustomRowBuffer>();
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { copy->AssignFrom(other.get()); },
                                               "This assignment is not implemented"));
}

// ---------------------------------------------------------------------------
// Input buffers

TEST(InputRowBuffer, FieldsGrowOneAtATimeAndKeepTheirValues) {
  struct TCase {
    const char16_t* fName;
    const char16_t* fValue;
    Integer fSize;
  };
  // In an input buffer the value decides the size of a string slot: ABC needs 4 + 6 + 1 = 11
  // bytes. OBJID is an id name and gets the 25 bytes for 10 characters even with an empty value.
  // The next field has to start right behind the slot, so the same number is checked as its
  // offset.
  for (const TCase& c : {TCase{u"NAME", u"ABC", 11}, TCase{u"OBJID", u"", 25}}) {
    TOwnedPtr<TNxInputRowBuffer> input = NxCreateOwned<TNxInputRowBuffer>();
    EXPECT_EQ(input->NewStrData(c.fName, c.fValue), 0);
    EXPECT_EQ(input->DataSize(), 1024);
    EXPECT_EQ(input->NewIntData(u"QTY", 5), 1);
    EXPECT_EQ(input->Structure()->Field(0).fBufferSize, c.fSize);
    EXPECT_EQ(input->Structure()->Field(1).fFieldOffset, c.fSize);
    EXPECT_EQ(input->GetStrData(0), c.fValue);
    EXPECT_EQ(input->GetIntData(u"qty"), 5);
  }
  TOwnedPtr<TNxInputRowBuffer> input = NxCreateOwned<TNxInputRowBuffer>();
  input->NewStrData(u"A", String(400, u'x'));  // 805 bytes
  input->NewMemoData(u"M", u"memo");
  input->NewIntData(u"I", 1);
  // The slots add up to 805 + 13 + 5 + 677 = 1500, past the 1024 bytes of the first area. The new
  // area is twice that, 3000. The reads below show that the text and the memo written earlier came
  // through the move.
  input->NewStrData(u"B", String(336, u'y'));  // 1500 in all
  EXPECT_EQ(input->Structure()->RecordSize(), 1500);
  EXPECT_EQ(input->DataSize(), 3000);
  EXPECT_EQ(input->GetStrData(0), String(400, u'x'));
  EXPECT_EQ(input->GetMemoData(1), u"memo");
  EXPECT_EQ(input->GetStrData(3), String(336, u'y'));
  // Booleans have no kind of their own here and become a string field. A Nothing still creates the
  // field and returns its index, 4, so the fields after it keep their places.
  EXPECT_EQ(input->NewBoolDataN(u"FLAG", Maybe::Nothing<bool>()), 4);
  EXPECT_EQ(input->Structure()->Field(4).fDataType, dtString);
  EXPECT_TRUE(input->GetBoolDataN(4).GetIsNothing());
  const TGUID g = TGUID::Parse("{00112233-4455-6677-8899-AABBCCDDEEFF}");
  input->NewGuidData(u"CLASS", g);
  EXPECT_EQ(input->GetStrData(5).size(), 26u);
  // The structure of an input buffer changes with each new field, so it can't be sent without it.
  // NetSave is refused and only NetSaveS works.
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>(
      [&] { input->NetSave(TIntfPtr<INxTCPWriter>(new TRecordingWriter)); }, "NotSupported"));
}

TEST(InputRowBuffer, AssignCopiesFieldsValuesAndNullsAndTravelsWithItsStructure) {
  TOwnedPtr<TNxInputRowBuffer> source = NxCreateOwned<TNxInputRowBuffer>();
  source->NewStrData(u"NAME", u"Ján");
  source->NewIntDataN(u"QTY", Maybe::Nothing<Integer>());
  source->NewInt64Data(u"BIG", Int64(1) << 40);
  source->NewFloatData(u"AT", 45000.5, dtDateTime);
  source->NewBlobData(u"RAW", TBytes{9, 9});
  source->NewMemoData(u"NOTE", u"text");
  TOwnedPtr<TNxInputRowBuffer> copy = NxCreateOwned<TNxInputRowBuffer>();
  // Assign builds the fields anew from the values. The names compared next therefore agree, while
  // AT, added as dtDateTime, arrives as dtFloat.
  copy->Assign(source.get());
  EXPECT_EQ(copy->Structure()->Text(), source->Structure()->Text());
  EXPECT_EQ(copy->GetStrData(0), u"Ján");
  EXPECT_EQ(copy->GetInt64Data(2), Int64(1) << 40);
  EXPECT_EQ(copy->GetFloatData(3), 45000.5);
  EXPECT_EQ(copy->GetMemoData(5), u"text");
  EXPECT_EQ(copy->Structure()->Field(3).fDataType, dtFloat);
  EXPECT_TRUE(copy->GetIntDataN(1).GetIsNothing());
  EXPECT_EQ(copy->GetBlobData(4), (TBytes{9, 9}));
  TOwnedPtr<TNxInputRowBuffer> loaded = NxCreateOwned<TNxInputRowBuffer>();
  loaded->NewIntData(u"OLD", 1);
  // The structure in the stream replaces the one of the receiver, so OLD is gone. The field added
  // afterwards must not disturb the loaded values, which BIG is read for.
  loaded->NetLoad(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { source->NetSaveS(w); })));
  EXPECT_EQ(loaded->Structure()->Text(), u"NAME;QTY;BIG;AT;RAW;NOTE");
  EXPECT_EQ(loaded->GetStrData(u"NAME"), u"Ján");
  EXPECT_EQ(loaded->GetMemoData(5), u"text");
  loaded->NewIntData(u"AFTER", 2);  // still grows
  EXPECT_EQ(loaded->GetInt64Data(u"BIG"), Int64(1) << 40);
}

TEST(InputRowBuffer, NewFromParamsAndBackToParameters) {
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  params->NewFromDataType(dtString, u"NAME")->SetAsString(u"Peter");
  params->NewFromDataType(dtInteger, u"QTY")->SetAsInteger(3);
  params->NewFromDataType(dtDate, u"DAY")->SetAsDateTime(45000);
  params->NewFromDataType(dtVarBytes, u"RAW")->SetAsBytes(TBytes{1, 2});
  params->NewFromDataType(dtMemo, u"NOTE")->SetAsString(u"poznámka");
  params->NewFromDataType(dtInt64, u"BIG")->SetAsInt64(7);
  TOwnedPtr<TNxInputRowBuffer> input = NxCreateOwned<TNxInputRowBuffer>();
  input->NewFromParams(params.get());
  // A null list adds nothing and raises nothing, as the field names checked next confirm.
  input->NewFromParams(nullptr);
  EXPECT_EQ(input->Structure()->Text(), u"NAME;QTY;DAY;RAW;NOTE;BIG");
  // The date parameter becomes a dtFloat field. On the way back it is therefore read as a float;
  // the number is kept but not the fact that it was a date.
  EXPECT_EQ(input->Structure()->Field(2).fDataType, dtFloat);
  TOwnedPtr<TNxParameters> back = NxCreateOwned<TNxParameters>();
  input->CreateParameters(back.get());
  ASSERT_EQ(back->Count(), 6);
  EXPECT_EQ(back->Params(0)->GetAsString(), u"Peter");
  EXPECT_EQ(back->Params(1)->GetAsInteger(), 3);
  EXPECT_EQ(back->Params(2)->GetAsFloat(), 45000.0);
  EXPECT_EQ(back->Params(3)->GetAsBytes(), (TBytes{1, 2}));
  EXPECT_EQ(back->Params(4)->GetAsString(), u"poznámka");
  EXPECT_EQ(back->Params(5)->GetAsInt64(), 7);
}

// ---------------------------------------------------------------------------
// Batch buffers

TEST(BatchRowsBuffer, ColumnsFromParametersAndStringsInBlocks) {
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  params->NewFromDataType(dtString, u"NAME")->SetAsString(u"AB");
  params->NewFromDataType(dtDateTime, u"AT")->SetAsDateTime(45000.25);
  params->NewFromDataType(dtInteger, u"QTY")->SetAsInteger(1);
  TOwnedPtr<TNxBatchRowsBuffer> batch = NxCreateOwned<TNxBatchRowsBuffer>();
  batch->NewRowFromParameters(params.get());
  params->Params(0)->SetAsString(u"ABCD");
  batch->NewRowFromParameters(params.get());
  // A text of 1000 characters fits a structure made for AB because each string here lies in a
  // block and the slot is 13 bytes whatever the length. That is also why HasBlobs holds although
  // no parameter is a blob.
  params->Params(0)->SetAsString(String(1000, u'z'));
  batch->NewRowFromParameters(params.get());
  EXPECT_EQ(batch->Structure()->Field(0).fBufferSize, 13);
  EXPECT_EQ(batch->Structure()->Field(1).fDataType, dtFloat);
  EXPECT_TRUE(batch->Structure()->HasBlobs());
  EXPECT_EQ(batch->GetFloatData(1), 45000.25);
  EXPECT_EQ(batch->GetStrData(0), String(1000, u'z'));
  EXPECT_EQ(batch->RowCount(), 3);
  batch->FirstRow();
  EXPECT_EQ(batch->GetStrData(0), u"AB");

  TOwnedPtr<TNxBatchRowsBuffer> two = NxCreateOwned<TNxBatchRowsBuffer>();
  // The parameter still holds the 1000 characters, so the longest text is now in the first row. A
  // scan that kept the size of the last row, or began after the first, would miss it.
  two->NewRowFromParameters(params.get());
  params->Params(0)->SetAsString(u"AB");
  two->NewRowFromParameters(params.get());
  params->Params(0)->SetAsString(u"ABCD");
  two->NewRowFromParameters(params.get());
  two->UpdateMaxStrSize();
  // MaxStrSize counts bytes: 1000 characters give 2000. Fields that are not strings stay at 0.
  EXPECT_EQ(two->Structure()->Field(0).MaxStrSize, 2000);
  EXPECT_EQ(two->Structure()->Field(2).MaxStrSize, 0);

  TOwnedPtr<TNxBatchRowsBuffer> loaded = NxCreateOwned<TNxBatchRowsBuffer>();
  loaded->NetLoad(ReaderOver(Frame([&](const TIntfPtr<INxTCPWriter>& w) { batch->NetSaveS(w); })));
  loaded->FirstRow();
  loaded->NextRow();
  EXPECT_EQ(loaded->GetStrData(0), u"ABCD");
  // The sizes have to be worked out again from the rows at hand, and the loaded buffer comes to
  // the same 2000.
  loaded->UpdateMaxStrSize();
  EXPECT_EQ(loaded->Structure()->Field(0).MaxStrSize, 2000);

  TOwnedPtr<TNxParameters> wrong = NxCreateOwned<TNxParameters>();
  wrong->NewFromDataType(dtInteger, u"NAME")->SetAsInteger(1);
  // The name matches a field but the kind does not. The values have to come with the kinds from
  // which the columns were made.
  EXPECT_THROW(batch->FillFromParameters(wrong.get()), EAssertionFailed);
  // Like an input buffer, a batch buffer doesn't travel without its structure, and it can't be the
  // target of AssignFrom either.
  EXPECT_THROW(batch->NetSave(TIntfPtr<INxTCPWriter>(new TRecordingWriter)), EAssertionFailed);
  EXPECT_THROW(batch->AssignFrom(loaded.get()), EAssertionFailed);
}

TEST(BatchRowsBuffer, UpdateMaxStrSizeOfShortStrings) {
  TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
  params->NewFromDataType(dtString, u"CODE");
  TOwnedPtr<TNxBatchRowsBuffer> batch = NxCreateOwned<TNxBatchRowsBuffer>();
  for (const char16_t* s : {u"AB", u"ABCD", u"A"}) {
    params->Params(0)->SetAsString(s);
    batch->NewRowFromParameters(params.get());
  }
  batch->UpdateMaxStrSize();
  // The longest is ABCD in the middle row, 4 characters of 2 bytes. The scan leaves the cursor at
  // 3, the row count.
  EXPECT_EQ(batch->Structure()->Field(0).MaxStrSize, 8);
  EXPECT_EQ(batch->CurrentRow(), 3);
}

}  // namespace

namespace {

// Row-count guesses, the longest batch strings after the rows are emptied, batch slots of
// Booleans and id fields, and the input buffer's field forms.
TEST(MultiRowsBuffer, GuessesMaxSizesSlotsAndInputForms) {
  // GuessRowsCount: equal to the capacity with an area: nothing; else a fresh area.
  {
    TOwnedPtr<TNxMultiRowsBuffer> rows = NxCreateOwned<TNxMultiRowsBuffer>();
    AddField(*rows, u"QTY", dtInteger);
    EXPECT_THROW(rows->GuessRowsCount(0), EAssertionFailed);
    EXPECT_THROW(rows->GuessRowsCount(-5), EAssertionFailed);
    rows->GuessRowsCount(100);
    EXPECT_EQ(rows->AvailableRows(), 100);
    rows->GuessRowsCount(3);
    EXPECT_EQ(rows->AvailableRows(), 3);
    // Three rows of 5 bytes. The second guess of 3 equals the capacity and leaves the area as it
    // is, and the fourth row then doubles it to 6.
    EXPECT_EQ(rows->GetRowBufferSize(), 15);
    rows->GuessRowsCount(3);
    EXPECT_EQ(rows->GetRowBufferSize(), 15);
    for (int i = 0; i < 4; ++i) rows->NewRow();
    EXPECT_EQ(rows->AvailableRows(), 6);
    EXPECT_THROW(rows->GuessRowsCount(std::numeric_limits<Integer>::max()), EAssertionFailed);
  }
  // UpdateMaxStrSize starts every field at 0; ClearRowsData frees the string blocks.
  {
    TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
    params->NewFromDataType(dtString, u"CODE");
    params->NewFromDataType(dtBoolean, u"OK");
    params->NewFromDataType(dtString, u"FIRM_ID");
    TOwnedPtr<TNxBatchRowsBuffer> batch = NxCreateOwned<TNxBatchRowsBuffer>();
    params->Params(0)->SetAsString(u"ABCD");
    params->Params(1)->SetAsBoolean(true);
    params->Params(2)->SetAsString(u"X");
    batch->NewRowFromParameters(params.get());
    EXPECT_EQ(batch->Structure()->Field(1).fDataType, dtString);
    // A Boolean parameter is stored as its text in a slot of 4 + 24 + 1 bytes, so with room for 12
    // characters. Like the id field, with its 25 bytes, it stays inside the record and needs no
    // block, unlike CODE.
    EXPECT_EQ(batch->Structure()->Field(1).fBufferSize, 29);
    EXPECT_EQ(batch->Structure()->Field(2).fBufferSize, 25);
    EXPECT_EQ(batch->GetStrData(1), params->Params(1)->GetAsString());
    batch->UpdateMaxStrSize();
    EXPECT_EQ(batch->Structure()->Field(0).MaxStrSize, 8);
    batch->ClearRowsData();
    EXPECT_EQ(batch->CurrentRow(), 0);
    params->Params(0)->SetAsString(u"A");
    batch->NewRowFromParameters(params.get());
    batch->UpdateMaxStrSize();
    // The 8 from the earlier ABCD must not linger: the size is worked out from the rows present
    // now. Emptying the text further down brings it to 0 in the same way.
    EXPECT_EQ(batch->Structure()->Field(0).MaxStrSize, 2);
    batch->FirstRow();
    batch->SetStrData(0, u"");
    EXPECT_EQ(batch->GetStrData(0), u"");
    batch->UpdateMaxStrSize();
    EXPECT_EQ(batch->Structure()->Field(0).MaxStrSize, 0);
    // more parameters than fields is refused, not written past the row
    params->NewFromDataType(dtInteger, u"EXTRA")->SetAsInteger(1);
    // The cursor is put on the only row first, so that the refusal comes from the fourth
    // parameter, for which the three columns have no place.
    batch->FirstRow();
    EXPECT_THROW(batch->FillFromParameters(params.get()), EAssertionFailed);
  }
  // Input buffer: sizes by the carried string of a Nothing, Booleans as A/N, Clear.
  {
    TOwnedPtr<TNxInputRowBuffer> input = NxCreateOwned<TNxInputRowBuffer>();
    TMaybe<String> carried = Maybe::Nothing<String>();
    // The value is set behind a Nothing to show that the slot is sized by it all the same: 4 + 8 +
    // 1 = 13. The field nevertheless reads as null.
    carried.fValue = u"ABCD";
    EXPECT_EQ(input->NewStrDataN(u"S", carried), 0);
    EXPECT_EQ(input->Structure()->Field(0).fBufferSize, 13);
    EXPECT_TRUE(input->GetStrDataN(0).GetIsNothing());
    input->NewBoolData(u"T", true);
    input->NewBoolData(u"F", false);
    EXPECT_EQ(input->GetStrData(1), u"A");
    EXPECT_EQ(input->GetStrData(2), u"N");
    EXPECT_EQ(input->Structure()->Field(1).fBufferSize, 7);
    input->NewGuidDataN(u"G", Maybe::Nothing<TGUID>());
    // Room for 26 characters, 4 + 52 + 1, which is the length a GUID has as text in this buffer. A
    // Nothing reserves the same slot.
    EXPECT_EQ(input->Structure()->Field(3).fBufferSize, 57);
    EXPECT_TRUE(input->GetStrDataN(3).GetIsNothing());
    input->NewFloatData(u"D", 1.5, dtDate);
    // Given directly, the date kind stays with the field, while through NewFromParams a date or
    // time becomes dtFloat.
    EXPECT_EQ(input->Structure()->Field(4).fDataType, dtDate);
    // Clear drops the fields as well as the values, so the next field gets index 0 again and the
    // area starts over at 1024 bytes.
    input->Clear();
    EXPECT_EQ(input->Structure()->FieldCount(), 0);
    EXPECT_EQ(input->NewIntData(u"I", 7), 0);
    EXPECT_EQ(input->DataSize(), 1024);
    EXPECT_EQ(input->GetIntData(0), 7);

    TOwnedPtr<TNxParameters> params = NxCreateOwned<TNxParameters>();
    params->NewFromDataType(dtBoolean, u"B")->SetAsBoolean(true);
    params->NewFromDataType(dtTime, u"T")->SetAsDateTime(0.25);
    TOwnedPtr<TNxInputRowBuffer> fromParams = NxCreateOwned<TNxInputRowBuffer>();
    fromParams->NewFromParams(params.get());
    EXPECT_EQ(fromParams->Structure()->Field(0).fDataType, dtString);
    EXPECT_EQ(fromParams->GetStrData(0), params->Params(0)->GetAsString());
    EXPECT_EQ(fromParams->Structure()->Field(1).fDataType, dtFloat);
    EXPECT_EQ(fromParams->GetFloatData(1), 0.25);

    // AssignFrom of an input buffer: the structure and the values
    TOwnedPtr<TNxInputRowBuffer> other = NxCreateOwned<TNxInputRowBuffer>();
    other->NewIntData(u"OLD", 3);
    other->AssignFrom(fromParams.get());
    EXPECT_EQ(other->Structure()->Text(), u"B;T");
    EXPECT_EQ(other->GetFloatData(1), 0.25);
    // After AssignFrom the buffer must still take new fields: this one follows the two that were
    // taken over, and the value before it has to survive.
    other->NewIntData(u"NEXT", 9);
    EXPECT_EQ(other->GetIntData(2), 9);
    EXPECT_EQ(other->GetFloatData(1), 0.25);
  }
  // Multi-row: past the last row, reads are refused and never reach outside the area.
  {
    TOwnedPtr<TNxParamMultiRowsBuffer> rows = NxCreateOwned<TNxParamMultiRowsBuffer>();
    AddField(*rows, u"QTY", dtInteger);
    rows->NewRow();
    rows->SetIntData(0, 4);
    // The cursor passes the one row and also the end of the 100-row area. NextRow allows that, so
    // the check has to sit in the access itself.
    for (int i = 0; i < 150; ++i) rows->NextRow();
    EXPECT_ANY_THROW(rows->GetIntData(0));
    TOwnedPtr<TNxMultiRowsBuffer> empty = NxCreateOwned<TNxMultiRowsBuffer>();
    int calls = 0;
    empty->Each([&](TNxCustomRowBuffer*) { ++calls; });
    EXPECT_EQ(calls, 0);
    TOwnedPtr<TNxMultiRowsBuffer> copy = NxCreateOwned<TNxMultiRowsBuffer>();
    // Copying a buffer that has neither fields nor rows is allowed and gives an empty one, while a
    // single-row source without a record is refused.
    copy->AssignFrom(empty.get());
    EXPECT_EQ(copy->RowCount(), 0);
    // A single-row buffer without fields refuses this very call with "Check structure!"; the
    // multi-row buffer accepts it.
    copy->AllocRowBuffer(10, true);  // no fields needed
  }
}

}  // namespace

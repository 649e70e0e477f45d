/*
 * Stores rows as packed byte records and carries them over the backend exchange. A structure gives
 * each field its kind, slot size and offset; the accessors find the slot, move the raw value in or
 * out and keep a null flag in its last byte. Long values live in separately allocated blocks owned
 * by the record, so blocks must be freed while the fields that locate them still stand. Saving
 * writes a header, then each record with its blocks. Loading gathers everything in a temporary
 * area and replaces the old data only when all of it has arrived.
 */
#include "base/lib/Core/backend/commands/uRowBuffer.h"

#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "base/lib/Core/shared/uGUIFunc.h"
#include "base/lib/Core/data/uParamValues.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"

// The four placeholders are filled in the order method, column, requested kind, stored kind. The
// too-large message takes the same arguments in the same order, so a reworded text must keep that
// order.
const char16_t* const SNxRowBufferReadAs =
    u"Metóda %s:\r\nDáta stĺpca \"%s\" nie je možné čítať ako typ \"%s\", dáta načítané z databázy sú typu \"%s\".";
const char16_t* const SNxRowBufferTooLarge =
    u"Metóda %s:\r\nDáta stĺpca \"%s\" nie je možné čítať ako typ \"%s\", dáta načítané z databázy sú typu \"%s\" a "
    u"obsahujú väčšiu hodnotu, ako sa vojde do typu Integer.";
const char16_t* const SNxRowBufferUnknownName = u"<neznámy názov>";
const char16_t* const SNxRowBufferBlobAsText = u"Dáta typu BLOB nie je možné vrátiť ako text";
const char16_t* const SNxRowBufferDataVersion = u"Cannot load data because of data version.";
const char16_t* const SNxRowBufferStructureDiffers = u"Cannot load data because structure is different.";
const char16_t* const SNxRowBufferCharLength = u"Cannot return character length for not string data.";
const char16_t* const SNxRowBufferMinusLength = u"Problem with data - minus length beeing returned.";

namespace {

// Init cuts field names to this many code units, and FillFromParameters cuts a parameter's name
// the same way before comparing. Both must use one limit, or long names stop matching.
constexpr Integer cMaxFieldNameLength = 30;
// With the null flag a block slot has 13 bytes: length at 0 to 3, reference at 4 to 11, flag at
// 12. The reference takes 8 bytes whatever the pointer size of the process, so the layout does not
// depend on it.
constexpr Integer cBlockSlot = 12;  // 4-byte length + 8-byte reference
// Any byte other than 'A' reads as a value. The zero bytes of a freshly cleared record therefore
// mean zero or empty text, not null.
constexpr Byte cNullFlag = 'A';
constexpr Byte cValueFlag = 'N';

const TNxDataTypes cFloatKinds{dtFloat, dtDate, dtTime, dtDateTime};
const TNxDataTypes cRowBufferKinds{dtString, dtInteger, dtFloat,  dtDate,  dtTime,
                                   dtDateTime, dtVarBytes, dtMemo, dtInt64};

// Fields are packed without padding, so a double may start at offset 5. Copying through memcpy
// avoids the misaligned access and the aliasing violation that a pointer cast would bring.
template <class T>
T Peek(const Byte* AAt) {
  T v;
  std::memcpy(&v, AAt, sizeof v);
  return v;
}
template <class T>
void Poke(Byte* AAt, T AValue) {
  std::memcpy(AAt, &AValue, sizeof AValue);
}

bool IsNullSlot(const Byte* ASlot, const TNxRowBufferField& AField) { return ASlot[AField.fBufferSize - 1] == cNullFlag; }
void SetNullFlag(Byte* ASlot, const TNxRowBufferField& AField, bool ANull) {
  ASlot[AField.fBufferSize - 1] = ANull ? cNullFlag : cValueFlag;
}

Byte* BlockOf(const Byte* ASlot) { return reinterpret_cast<Byte*>(uintptr_t(Peek<uint64_t>(ASlot + 4))); }
Integer BlockLength(const Byte* ASlot) { return Peek<Integer>(ASlot); }
// Overwrites the reference without freeing what it pointed to, and leaves the null flag alone. The
// caller must have freed or handed over the old block first.
void PutBlock(Byte* ASlot, Byte* ABlock, Integer ALength) {
  Poke<Integer>(ASlot, ALength);
  Poke<uint64_t>(ASlot + 4, uint64_t(uintptr_t(ABlock)));
}
// Blocks come from malloc and are released with std::free, so the two must change together.
// Without AData the bytes stay uninitialised for the caller to fill, as in ReadRow. Callers ask
// for a positive size; for zero, malloc may return null, which would surface here as bad_alloc.
Byte* NewBlock(const void* AData, Integer ASize) {
  Byte* block = static_cast<Byte*>(std::malloc(size_t(ASize)));
  if (!block) throw std::bad_alloc();
  if (AData) std::memcpy(block, AData, size_t(ASize));
  return block;
}

// A kind beyond the name table is shown as its number, so building an error text cannot index past
// DataTypeNames.
String KindName(TNxDataType AKind) {
  return AKind < cNxDataTypeCount ? String(DataTypeNames[AKind]) : IntToStr(Integer(AKind));
}

// The assertion of a text longer than its string field.
[[noreturn, gnu::noinline]] void AssertTextFits(const String& AText, const TNxRowBufferField& AField) {
  ::AssertFailed(u"The text of " + IntToStr(int64_t(AText.size())) + u" characters does not fit the field \"" +
                     AField.fFieldName + u"\"",
                 __FILE__, __LINE__);
}

// NxError 12200: the field cannot be read as the requested kind.
[[noreturn, gnu::noinline]] void RaiseReadAsKind(const TNxRowBufferField& AField, const char16_t* AMethod,
                                                 TNxDataType ARequested) {
  // A blank column name would leave empty quotes in the message, so a placeholder name stands in
  // for it.
  const String name = Trim(AField.fFieldName).empty() ? String(SNxRowBufferUnknownName) : AField.fFieldName;
  throw NxError::CreateFmt(cNxErrRowBufferData, SNxRowBufferReadAs, esFatal,
                           {AMethod, name, KindName(ARequested), KindName(AField.fDataType)});
}

// Field AIndex of AStructure; an index outside the fields fails Field's assertion.
inline const TNxRowBufferField& CheckedField(const TNxRowBufferStructure& AStructure, Integer AIndex) {
  const TNxRowBufferFields& fields = AStructure.Fields();
  if (size_t(uint32_t(AIndex)) < fields.size() && AIndex >= 0) return fields[size_t(AIndex)];
  return AStructure.Field(AIndex);
}

// The kinds that some buffer keeps in blocks (a string only in the batch buffer): for
// every other kind the smallest slot does not depend on the buffer's blob kinds.
bool MayBeBlobKind(TNxDataType AKind) { return AKind == dtString || AKind == dtVarBytes || AKind == dtMemo; }

// The smallest slot the accessors of the kind may touch.
Integer MinSlot(TNxDataType AKind, TNxDataTypes ABlobKinds) {
  // One byte of each minimum is the null flag: 12 + 1 = 13 for a block slot, 4 + 1 = 5 for an
  // integer or for the length prefix of a string with no text, 8 + 1 = 9 for the 8-byte values.
  if (ABlobKinds.Contains(AKind)) return cBlockSlot + 1;
  switch (AKind) {
    case dtString:
    case dtInteger:
      return 5;
    default:
      return 9;
  }
}

// The offsets of the fields whose slot carries a block reference, within ALimit bytes.
TArray<Integer> BlockOffsets(const TNxRowBufferFields& AFields, TNxDataTypes ABlobKinds, NativeInt ALimit) {
  // A field whose slot is too short for a reference, or reaches past ALimit, is left out, so a
  // partial record can be walked without touching bytes behind it. The offsets come in field
  // order, on which SaveRowData relies.
  TArray<Integer> offsets;
  for (const TNxRowBufferField& f : AFields)
    if (ABlobKinds.Contains(f.fDataType) && f.fBufferSize > cBlockSlot && f.fFieldOffset >= 0 &&
        NativeInt(f.fFieldOffset) + f.fBufferSize <= ALimit)
      offsets.push_back(f.fFieldOffset);
  return offsets;
}

// Resetting the slot after the free makes a second pass over the same record harmless, since free
// accepts null.
void FreeBlocksAt(Byte* ARecord, const TArray<Integer>& AOffsets) {
  for (Integer off : AOffsets) {
    std::free(BlockOf(ARecord + off));
    PutBlock(ARecord + off, nullptr, 0);
  }
}

// Meant for a record whose bytes were just copied from another one. Its references still point to
// the source's blocks, and each is replaced by a copy; otherwise both records would free the same
// memory.
void CopyBlocksAt(Byte* ARecord, const TArray<Integer>& AOffsets) {
  for (Integer off : AOffsets) {
    Byte* slot = ARecord + off;
    const Integer length = BlockLength(slot);
    Byte* source = BlockOf(slot);
    // A zero or negative length is kept, so -1 stays -1. A length of 40 drops to 0 until the copy
    // exists, and stays 0 when there was no source block.
    PutBlock(slot, nullptr, length > 0 ? 0 : length);
    if (length > 0 && source) PutBlock(slot, NewBlock(source, length), length);
  }
}

// Names and MaxStrSize are not compared. Two structures match when the raw record bytes of one can
// be copied into the other.
bool SameLayout(const TNxRowBufferStructure& A, const TNxRowBufferStructure& B) {
  if (A.RecordSize() != B.RecordSize() || A.FieldCount() != B.FieldCount()) return false;
  for (Integer i = 0; i < A.FieldCount(); ++i) {
    const TNxRowBufferField& a = A.Field(i);
    const TNxRowBufferField& b = B.Field(i);
    if (a.fDataType != b.fDataType || a.fBufferSize != b.fBufferSize || a.fFieldOffset != b.fFieldOffset) return false;
  }
  return true;
}

[[noreturn]] void RaiseMalformed(const String& AWhat) {
  throw ETCPError(u"The row buffer in the backend exchange is malformed: " + AWhat + u".");
}

// The wire reader knows how many bytes remain: a block is refused before anything is
// allocated for it.
void RequireBytes(TNxWireReader* AWire, int64_t ACount) {
  // Other readers cannot tell what remains; AWire is then null and nothing is checked here. The
  // sign is tested first because a negative count would turn into a huge unsigned one.
  if (AWire && (ACount < 0 || uint64_t(ACount) > AWire->Remaining())) RaiseMalformed(u"a block longer than the exchange");
}

TNxWireReader* WireOf(const TIntfPtr<INxTCPReader>& AReader) { return dynamic_cast<TNxWireReader*>(AReader.get()); }

void RequireBytes(const TIntfPtr<INxTCPReader>& AReader, int64_t ACount) { RequireBytes(WireOf(AReader), ACount); }

// Checks that the fields describe a packed record of the buffer's kinds: known kinds,
// slot sizes of their kind, offsets one after another, and the record size their sum.
void CheckLayout(const TNxRowBufferFields& AFields, Integer ARecordSize, TNxDataTypes ABlobKinds) {
  // The running sum is 64-bit, so large slots cannot wrap it into a matching value. An integer, a
  // float and a 20-character string have slots of 5, 9 and 45 bytes, offsets 0, 5 and 14, and a
  // record size of 59.
  int64_t offset = 0;
  for (const TNxRowBufferField& f : AFields) {
    if (!cRowBufferKinds.Contains(f.fDataType)) RaiseMalformed(u"a field of an unknown kind");
    const Integer min = MinSlot(f.fDataType, ABlobKinds);
    const bool fixed = f.fDataType != dtString;
    // The other kinds must have exactly their slot size; a string may exceed its minimum, as its
    // capacity varies. The minimum for a string is 5 bytes, but 13 where the buffer keeps strings
    // in blocks.
    if (fixed ? f.fBufferSize != min : f.fBufferSize < min) RaiseMalformed(u"a field size that does not fit its kind");
    if (f.fFieldOffset != offset) RaiseMalformed(u"a field offset out of place");
    if (f.MaxStrSize < 0) RaiseMalformed(u"a negative string size");
    offset += f.fBufferSize;
  }
  if (offset != ARecordSize) RaiseMalformed(u"a record size other than the sum of its fields");
}

// Gives a zero-length binary item a valid address to point at.
const Byte cNoBytes = 0;

// A 4-byte count on the wire (little-endian).
void PutRowWireCount(Byte* AAt, Integer AValue) {
  // 300 is 0x12C and becomes the bytes 2C 01 00 00, whatever the byte order of the processor.
  const uint32_t v = uint32_t(AValue);
  for (int i = 0; i < 4; ++i) AAt[i] = Byte(v >> (8 * i));
}
Integer RowWireCount(const Byte* AAt) {
  return Integer(uint32_t(AAt[0]) | uint32_t(AAt[1]) << 8 | uint32_t(AAt[2]) << 16 | uint32_t(AAt[3]) << 24);
}

// Rows being read: the bytes and the block offsets; on failure its blocks are freed.
struct TLoadArea {
  TBytes fBytes;
  TArray<Integer> fBlockOffsets;
  Integer fRecordSize = 0;
  Integer fRowsWithBlocks = 0;  // rows whose references are ours (blocks or nil)

  // Only the rows counted in fRowsWithBlocks are walked. Later rows hold zeros or the writer's raw
  // reference bytes, which must not be freed.
  ~TLoadArea() {
    for (Integer r = 0; r < fRowsWithBlocks; ++r) FreeBlocksAt(fBytes.data() + NativeInt(r) * fRecordSize, fBlockOffsets);
  }
  // Called once the bytes have moved into the buffer: the blocks belong to the buffer from then
  // on, and the destructor must leave them alone.
  void Release() { fRowsWithBlocks = 0; }
};

}  // namespace

// ---------------------------------------------------------------------------
// The loading side of the wire form

struct TNxRowBufferLoad {
  // While an exchange is read, the new fields are collected here and the rows in a TLoadArea. A
  // failure midway therefore leaves the fields and rows of the buffer as they were.
  explicit TNxRowBufferLoad(TNxCustomRowBuffer& ABuffer) : fBuffer(ABuffer) {}

  TNxCustomRowBuffer& fBuffer;
  TNxWireReader* fWire = nullptr;  // the reader when it is the wire reader (it knows what remains)
  bool fWithStructure = false;
  TNxRowBufferFields fFields;
  Integer fRecordSize = 0;
  bool fHasBlobs = false;
  String fSignature;

  // Items 1 to 4: version, flag, structure block, signature.
  void ReadHeader(const TIntfPtr<INxTCPReader>& AReader) {
    fWire = WireOf(AReader);
    const Integer version = AReader->ReadInteger();
    // The multi-row constructor sets version 1 and the batch constructor 2, so a batch exchange
    // read into a plain multi-row buffer stops here, before any later item is interpreted.
    if (version != fBuffer.fLoadSaveVersion)
      throw NxError::Create(cNxErrRowBufferData, SNxRowBufferDataVersion, esFatal);
    fWithStructure = AReader->ReadBoolean();
    const TNxDataTypes blobKinds = fBuffer.GetBlobDataTypes();
    if (fWithStructure) {
      ReadStructureBlock(AReader, blobKinds, fFields, fRecordSize);
      fSignature = AReader->ReadString();
    } else {
      fSignature = AReader->ReadString();
      // Without a structure on the wire, the record can be cut into fields only by the receiver's
      // own one, so both sides must hold the same signature. Signatures are generated, not
      // computed from the fields, so equal fields built separately do not match.
      if (fSignature != fBuffer.fStructure->GetStructureCheckSum())
        throw NxError::Create(cNxErrRowBufferStructure, SNxRowBufferStructureDiffers, esFatal);
      fFields = fBuffer.fStructure->Fields();
      fRecordSize = fBuffer.fStructure->RecordSize();
    }
    fHasBlobs = false;
    // Each row carries its own has-blobs flag, which is checked against this value.
    for (const TNxRowBufferField& f : fFields) fHasBlobs = fHasBlobs || blobKinds.Contains(f.fDataType);
  }

  static void ReadStructureBlock(const TIntfPtr<INxTCPReader>& AReader, TNxDataTypes ABlobKinds,
                                 TNxRowBufferFields& AFields, Integer& ARecordSize) {
    // The fields are gathered one by one without reserving for the count, so a count beyond the
    // real data fails on a missing item and not on a large allocation. The output parameters are
    // set only after CheckLayout has accepted everything.
    const Integer count = AReader->ReadInteger();
    if (count < 0) RaiseMalformed(u"a negative field count");
    TNxRowBufferFields fields;
    for (Integer i = 0; i < count; ++i) {
      TNxRowBufferField f;
      f.fFieldName = AReader->ReadString();
      const Integer kind = AReader->ReadInteger();
      // Tested before the cast, so that no number outside the kinds becomes a TNxDataType.
      if (kind < 0 || kind >= cNxDataTypeCount) RaiseMalformed(u"a field of an unknown kind");
      f.fDataType = TNxDataType(kind);
      f.fBufferSize = AReader->ReadInteger();
      f.fFieldOffset = AReader->ReadInteger();
      f.MaxStrSize = AReader->ReadInteger();
      fields.push_back(std::move(f));
    }
    const Integer recordSize = AReader->ReadInteger();
    CheckLayout(fields, recordSize, ABlobKinds);
    AFields = std::move(fields);
    ARecordSize = recordSize;
  }

  // The items of a row up to its has-blobs flag taken straight from the wire reader's
  // frame, when they are all there as expected; false (nothing read) otherwise, and the
  // item-by-item reading finds what is wrong.
  bool TakeWholeRow(Byte* ARecord, bool AWithLength) {
    if (!fWire) return false;
    // The bytes are an optional record length (4), the count of the binary item (4), the record,
    // and the flag (1). A 59-byte record takes 68 bytes with the leading length and 64 without.
    const size_t lead = AWithLength ? 4 : 0;
    const size_t size = size_t(fRecordSize);
    const Byte* p = fWire->PeekBytes(lead + 4 + size + 1);
    if (!p || (AWithLength && RowWireCount(p) != fRecordSize) || RowWireCount(p + lead) != fRecordSize ||
        p[lead + 4 + size] != (fHasBlobs ? 1 : 0))
      return false;
    if (size > 0) std::memcpy(ARecord, p + lead + 4, size);
    fWire->Skip(lead + 4 + size + 1);
    return true;
  }

  // One row (items i to v) into row ARow of AArea, which has room for it.
  void ReadRow(const TIntfPtr<INxTCPReader>& AReader, TLoadArea& AArea, Integer ARow, bool AWithLength) {
    Byte* record = AArea.fBytes.data() + NativeInt(ARow) * fRecordSize;
    const bool whole = TakeWholeRow(record, AWithLength);
    if (!whole) {
      if (AWithLength && AReader->ReadInteger() != fRecordSize) RaiseMalformed(u"a record of another length");
      RequireBytes(fWire, fRecordSize);
      if (fRecordSize > 0) {
        try {
          AReader->ReadBinary(record, fRecordSize);
        } catch (...) {
          std::memset(record, 0, size_t(fRecordSize));
          throw;
        }
      } else {
        AReader->ReadBinary(const_cast<Byte*>(&cNoBytes), 0);
      }
    }
    // The references of the writer mean nothing here.
    for (Integer off : AArea.fBlockOffsets) PutBlock(record + off, nullptr, 0);
    // The row is counted only after its references have been set to nil. From here on a failure
    // frees just the blocks read for this row and the earlier ones, never an address that came
    // from the wire.
    AArea.fRowsWithBlocks = ARow + 1;
    if (!whole && AReader->ReadBoolean() != fHasBlobs)
      RaiseMalformed(u"a has-blobs flag that does not fit the structure");
    if (!fHasBlobs) return;
    for (Integer off : AArea.fBlockOffsets) {
      const Integer length = AReader->ReadInteger();
      // No bytes follow a zero or negative length. It is stored as it came, with a nil reference.
      if (length <= 0) {
        PutBlock(record + off, nullptr, length);
        continue;
      }
      RequireBytes(fWire, length);
      Byte* block = NewBlock(nullptr, length);
      // The block goes into the slot before it is filled, so that the area's destructor finds and
      // frees it if ReadBinary throws.
      PutBlock(record + off, block, length);
      AReader->ReadBinary(block, length);
    }
  }

  TLoadArea NewArea() const {
    TLoadArea area;
    area.fRecordSize = fRecordSize;
    area.fBlockOffsets = BlockOffsets(fFields, fBuffer.GetBlobDataTypes(), fRecordSize);
    return area;
  }

  // Takes the structure that was read (when it was read).
  void CommitStructure() {
    if (!fWithStructure) return;
    TNxRowBufferStructure& s = *fBuffer.fStructure;
    // The fields are replaced without BeginUpdate, so neither MayChange nor StructureChanging
    // runs. The caller must have freed the old record already, because the fields that located its
    // blocks end here. The signature from the wire is adopted, so a later exchange without the
    // structure is recognised.
    s.fFields = std::move(fFields);
    s.fRecordSize = fRecordSize;
    s.UpdateHasBlobs();
    s.SetStructureCheckSum(fSignature);
  }
};

// ---------------------------------------------------------------------------
// TNxRowBufferField

void TNxRowBufferField::Init(const String& AFieldName, TNxDataType ADataType, Integer ASize) {
  // ASize counts for dtString only; the other kinds have a fixed slot. fFieldOffset is left alone,
  // since it depends on the fields before this one and AddNewField sets it.
  Integer size = 0;
  switch (ADataType) {
    case dtString:
      // The largest size allowed, 1073741821, gives 2 * 1073741821 + 5 = 2147483647 bytes, the
      // last value an Integer slot size can hold.
      NX_ASSERT(ASize >= 0 && ASize <= (std::numeric_limits<Integer>::max() - 5) / 2,
                u"String field size out of range: " + IntToStr(ASize));
      // A string slot is a 4-byte length, two bytes a character and the flag, so size 20 gives 45
      // bytes. An id field declared with at most 10 characters gets 24 + 1 = 25 bytes, room for
      // 10, however small the declared size.
      size = (ASize <= 10 && IsIdFieldName(AFieldName)) ? 24 : 2 * ASize + 4;
      break;
    case dtInteger:
      size = 4;
      break;
    case dtFloat:
    case dtDate:
    case dtTime:
    case dtDateTime:
    case dtInt64:
      size = 8;
      break;
    case dtVarBytes:
    case dtMemo:
      size = cBlockSlot;
      break;
    default:
      ::AssertFailed(u"Unsupported row buffer data type " + KindName(ADataType), __FILE__, __LINE__);
  }
  fFieldName = AFieldName.substr(0, cMaxFieldNameLength);
  fDataType = ADataType;
  fBufferSize = size + 1;
}

// Gives the bytes of the value without the overhead: a 45-byte string slot loses its length prefix
// and flag and gives 40, an integer slot gives 4. dtVarBytes and dtMemo give 0 because their size
// varies from row to row; GetAllocatedSize counts their blocks.
Integer TNxRowBufferField::GetDataSize() const {
  switch (fDataType) {
    case dtString:
      return fBufferSize - 5;
    case dtInteger:
    case dtFloat:
    case dtInt64:
      return fBufferSize - 1;
    case dtVarBytes:
    case dtMemo:
      return 0;
    default:
      ::AssertFailed(u"Unsupported row buffer data type " + KindName(fDataType), __FILE__, __LINE__);
  }
}

// Turns the formula of Init around: a 45-byte slot gives (45 - 5) / 2 = 20. An id field declared
// shorter than 10 reports 10, since its slot was widened.
Integer TNxRowBufferField::GetCharLength() const {
  if (fDataType != dtString) throw NxError::Create(cNxErrRowBufferCharLength, SNxRowBufferCharLength, esSerious);
  const Integer length = (fBufferSize - 5) / 2;
  if (length < 0) throw NxError::Create(cNxErrRowBufferMinusLength, SNxRowBufferMinusLength, esSerious);
  return length;
}

// ---------------------------------------------------------------------------
// TNxRowBufferStructure

bool TNxRowBufferStructure::MayChange() const {
  return !fRowBufferOwner || fRowBufferOwner->CanModifyStructure() || UpdateHack;
}

TNxDataTypes TNxRowBufferStructure::BlobTypes() const {
  // The kinds kept in blocks differ between buffers, so the owner is asked each time. Without an
  // owner no kind counts as a blob, and UpdateHasBlobs sets the flag to false.
  return fRowBufferOwner ? fRowBufferOwner->GetBlobDataTypes() : TNxDataTypes{};
}

void TNxRowBufferStructure::BeginUpdate() {
  NX_ASSERT(MayChange(), u"Cannot change structure!");
  // Only the outermost call tells the owner, and it does so before any field changes: the base
  // StructureChanging then drops the record while the old fields can still find its blocks. Nested
  // pairs, such as Clear inside AssignFrom, do not notify again.
  if (fUpdateCounter == 0 && fRowBufferOwner) fRowBufferOwner->StructureChanging();
  ++fUpdateCounter;
}

void TNxRowBufferStructure::EndUpdate() {
  NX_ASSERT(MayChange(), u"Cannot change structure!");
  NX_ASSERT(fUpdateCounter > 0, u"EndUpdate without BeginUpdate");
  if (--fUpdateCounter == 0) {
    // The signature goes stale even if no field was changed in between; the next
    // GetStructureCheckSum makes a new one.
    fStructureChanged = true;
    UpdateHasBlobs();
  }
}

PNxRowBufferField TNxRowBufferStructure::AddNewField() {
  NX_ASSERT(fUpdateCounter > 0, u"A field is added only between BeginUpdate and EndUpdate");
  TNxRowBufferField f;
  // The new field starts right behind the last one: after a 45-byte slot at offset 14 it lands at
  // 59. The last field must therefore have its final fBufferSize before the next is added.
  if (!fFields.empty()) f.fFieldOffset = fFields.back().fFieldOffset + fFields.back().fBufferSize;
  fFields.push_back(std::move(f));
  // Points into the field array, so it is good only until the next field is added.
  return &fFields.back();
}

// Adds the slot of one appended field to the total. HasBlobs is not refreshed here, as it is in
// CalculateRecordSize; EndUpdate does that.
void TNxRowBufferStructure::IncRecordSize(Integer ASize) {
  const int64_t size = int64_t(fRecordSize) + ASize;
  NX_ASSERT(size >= 0 && size <= std::numeric_limits<Integer>::max(), u"Record size out of range");
  fRecordSize = Integer(size);
}

void TNxRowBufferStructure::CalculateRecordSize() {
  int64_t size = 0;
  for (const TNxRowBufferField& f : fFields) size += f.fBufferSize;
  NX_ASSERT(size >= 0 && size <= std::numeric_limits<Integer>::max(), u"Record size out of range");
  fRecordSize = Integer(size);
  UpdateHasBlobs();
}

void TNxRowBufferStructure::UpdateHasBlobs() {
  const TNxDataTypes blobs = BlobTypes();
  fHasBlobs = false;
  for (const TNxRowBufferField& f : fFields) fHasBlobs = fHasBlobs || blobs.Contains(f.fDataType);
}

void TNxRowBufferStructure::Clear() {
  // The update pair makes clearing subject to the owner's permission, and its EndUpdate marks the
  // signature stale, so the emptied structure gets a new one on the next request.
  BeginUpdate();
  fRecordSize = 0;
  fFields.clear();
  fStructureCheckSum.clear();
  EndUpdate();
}

// Case is ignored, and the first match wins when names repeat. IndexOf turns the -1 into an
// assertion.
Integer TNxRowBufferStructure::FindField(StringView AFieldName) const {
  for (size_t i = 0; i < fFields.size(); ++i)
    if (SameText(fFields[i].fFieldName, AFieldName)) return Integer(i);
  return -1;
}

// The field can be changed through this pointer outside an update pair, as UpdateMaxStrSize does
// with MaxStrSize. A kind, size or offset changed that way would refresh neither the signature nor
// HasBlobs.
PNxRowBufferField TNxRowBufferStructure::GetField(Integer AIndex) {
  NX_ASSERT(AIndex >= 0 && AIndex < FieldCount(), u"Row buffer field index out of range: " + IntToStr(AIndex));
  return &fFields[size_t(AIndex)];
}

const TNxRowBufferField& TNxRowBufferStructure::Field(Integer AIndex) const {
  NX_ASSERT(AIndex >= 0 && AIndex < FieldCount(), u"Row buffer field index out of range: " + IntToStr(AIndex));
  return fFields[size_t(AIndex)];
}

String TNxRowBufferStructure::Text() const {
  String text;
  for (const TNxRowBufferField& f : fFields) {
    if (text.empty())
      text = f.fFieldName;
    else if (!f.fFieldName.empty())
      text += u";" + f.fFieldName;
  }
  return text;
}

// A CRC-32 over names and kind numbers, fed as low byte then high byte so that it does not depend
// on the processor. Slot sizes and offsets are left out, so structures that differ only in a
// string length have the same hash.
String TNxRowBufferStructure::Hash() const {
  String text;
  for (const TNxRowBufferField& f : fFields) text += f.fFieldName + IntToStr(Integer(f.fDataType));
  TBytes bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(Byte(c & 0xFF));
    bytes.push_back(Byte(c >> 8));
  }
  const uLong crc = crc32(0L, bytes.empty() ? Z_NULL : bytes.data(), uInt(bytes.size()));
  String hash;
  // The lowest byte comes first: a CRC of 0x12345678 gives 78563412. With no fields zlib returns
  // 0, which gives eight zeros.
  for (int i = 0; i < 4; ++i) hash += IntToHex((crc >> (8 * i)) & 0xFF, 2);
  return hash;
}

bool TNxRowBufferStructure::HasReplacements() const {
  for (const TNxRowBufferField& f : fFields)
    if (Trim(f.fFieldName).starts_with(u"@{")) return true;
  return false;
}

void TNxRowBufferStructure::AssignFrom(TNxRowBufferStructure* AStructure) {
  NX_ASSERT(AStructure, u"AssignFrom without a structure");
  // Equal signatures mean that one structure was taken over from the other or both came from the
  // same exchange. There is nothing to copy then, and the owner's record is not disturbed.
  if (AStructure == this || GetStructureCheckSum() == AStructure->GetStructureCheckSum()) return;
  const TNxRowBufferFields fields = AStructure->fFields;
  const String signature = AStructure->GetStructureCheckSum();
  BeginUpdate();
  Clear();
  fFields = fields;
  CalculateRecordSize();
  EndUpdate();
  // Has to come after EndUpdate, which marks the signature stale. In the other order the next
  // request would replace it with a new GUID, and the two structures would no longer be recognised
  // as the same.
  SetStructureCheckSum(signature);
}

// ReadStructureBlock reads the items in this order. The signature is not part of the block;
// WriteHeader sends it afterwards.
void TNxRowBufferStructure::SaveStructure(const TIntfPtr<INxTCPWriter>& AWriter) const {
  AWriter->WriteInteger(FieldCount());
  for (const TNxRowBufferField& f : fFields) {
    AWriter->WriteString(f.fFieldName);
    AWriter->WriteInteger(Integer(f.fDataType));
    AWriter->WriteInteger(f.fBufferSize);
    AWriter->WriteInteger(f.fFieldOffset);
    AWriter->WriteInteger(f.MaxStrSize);
  }
  AWriter->WriteInteger(fRecordSize);
}

void TNxRowBufferStructure::LoadStructure(const TIntfPtr<INxTCPReader>& AReader) {
  TNxRowBufferFields fields;
  Integer recordSize = 0;
  // The block is read and checked into locals first, so a bad one changes neither this structure
  // nor the owner's record. The signature is not touched here.
  TNxRowBufferLoad::ReadStructureBlock(AReader, BlobTypes(), fields, recordSize);
  if (fRowBufferOwner) fRowBufferOwner->FreeRowBuffer();  // the record of the old fields goes with them
  fFields = std::move(fields);
  fRecordSize = recordSize;
  UpdateHasBlobs();
}

// The signature is a GUID made on the first request after a change and then kept, so several edits
// cost one GUID. It tells which structure this is, not what it contains.
String TNxRowBufferStructure::GetStructureCheckSum() {
  if (fStructureChanged) {
    fStructureCheckSum = ZUDGuid::Pack(ZUDGuid::CreateNew());
    fStructureChanged = false;
  }
  return fStructureCheckSum;
}

void TNxRowBufferStructure::SetStructureCheckSum(const String& AValue) {
  fStructureCheckSum = AValue;
  fStructureChanged = false;
}

// ---------------------------------------------------------------------------
// TNxCustomRowBuffer

TNxCustomRowBuffer::TNxCustomRowBuffer() : fStructure(new TNxRowBufferStructure(this)) {}

// Blocks are found through the fields, so the record must be freed before the structure is
// deleted. The derived parts are already gone here; a class whose area holds several rows has to
// free them in its own destructor.
TNxCustomRowBuffer::~TNxCustomRowBuffer() {
  TNxCustomRowBuffer::FreeRowBuffer();
  delete fStructure;
}

void TNxCustomRowBuffer::StructureChanging() { Clear(); }

void TNxCustomRowBuffer::FreeRowBuffer() {
  // Covers one record at the start of the area; the multi-row buffer has its own version that
  // walks all rows.
  if (fAllocated && fStructure->HasBlobs()) FreeRecordBlocks(fArea.data());
  TBytes().swap(fArea);
  fAllocated = false;
  fOldDataSize = 0;
}

// Works on raw bytes and knows nothing of blocks. With AClear the references are overwritten, so
// their blocks must have been freed before. Without it the old bytes stay and the added ones are
// zero, which a block slot reads as nil.
void TNxCustomRowBuffer::Resize(NativeInt ASize, bool AClear) {
  NX_ASSERT(ASize >= 0, u"Negative row buffer size");
  if (AClear)
    fArea.assign(size_t(ASize), 0);
  else
    fArea.resize(size_t(ASize), 0);
  fAllocated = true;
  fOldDataSize = ASize;
}

void TNxCustomRowBuffer::AllocRowBuffer(NativeInt ASize, bool AClear) {
  NX_ASSERT(fStructure->FieldCount() > 0, u"Check structure!");
  if (AClear && fAllocated && fStructure->HasBlobs()) FreeRecordBlocks(fArea.data() + CurrentRecordOffset());
  Resize(ASize, AClear);
}

NativeInt TNxCustomRowBuffer::GetRowBufferSize() const { return fStructure->RecordSize(); }

// Decides which kinds are stored by reference. Freeing, copying, saving and the layout checks all
// ask it, so an override changes the record format, as in the batch buffer.
TNxDataTypes TNxCustomRowBuffer::GetBlobDataTypes() const { return TNxDataTypes{dtVarBytes, dtMemo}; }

void TNxCustomRowBuffer::Clear() { FreeRowBuffer(); }

void TNxCustomRowBuffer::AssignFrom(TNxCustomRowBuffer* ARowBuffer) {
  NX_ASSERT(ARowBuffer, u"AssignFrom without a row buffer");
  if (ARowBuffer == this) return;
  NX_ASSERT(!ARowBuffer->IsRowBufferNil(), u"The source row buffer has no record");
  // With different blob kinds one side would take inline text for a reference, so the raw copy
  // below needs them equal.
  NX_ASSERT(ARowBuffer->GetBlobDataTypes() == GetBlobDataTypes(), u"The row buffers keep their blocks differently");
  fStructure->AssignFrom(ARowBuffer->fStructure);
  NX_ASSERT(SameLayout(*fStructure, *ARowBuffer->fStructure), u"The structures of the row buffers differ");
  const NativeInt size = fStructure->RecordSize();
  const NativeInt from = ARowBuffer->CurrentRecordOffset();
  NX_ASSERT(from + size <= NativeInt(ARowBuffer->fArea.size()), u"The source row lies outside its rows");
  // Frees this record's own blocks and zeroes the area. The raw copy then brings in the source's
  // references, so CopyBlocks must follow to give this record blocks of its own.
  AllocRowBuffer(size, true);
  Byte* record = EnsureRecord();
  std::memcpy(record, ARowBuffer->fArea.data() + from, size_t(size));
  CopyBlocks(record);
}

void TNxCustomRowBuffer::FreeRecordBlocks(Byte* ARecord) {
  // ARecord may lie near the end of a short area, so the limit is the smaller of a whole record
  // and the bytes left from ARecord on. Fields that reach past it are skipped.
  const NativeInt limit =
      std::min<NativeInt>(fStructure->RecordSize(), NativeInt(fArea.size()) - (ARecord - fArea.data()));
  FreeBlocksAt(ARecord, BlockOffsets(fStructure->Fields(), GetBlobDataTypes(), limit));
}

void TNxCustomRowBuffer::CopyBlocks(Byte* ARecord) {
  if (!fStructure->HasBlobs()) return;
  CopyBlocksAt(ARecord, BlockOffsets(fStructure->Fields(), GetBlobDataTypes(), fStructure->RecordSize()));
}

Byte* TNxCustomRowBuffer::AllocateRecord() {
  // The area comes into being on first use, zeroed and sized by the class's own GetRowBufferSize.
  if (!fAllocated) AllocRowBuffer(GetRowBufferSize(), true);
  const NativeInt offset = CurrentRecordOffset();
  const NativeInt end = offset + fStructure->RecordSize();
  // Growing keeps the bytes already there. The end computed before is then held against the new
  // size, so a row still outside the area is refused.
  if (end > NativeInt(fArea.size()) && RecordWithLength()) AllocRowBuffer(GetRowBufferSize(), false);
  NX_ASSERT(end <= NativeInt(fArea.size()), u"The current row lies outside the rows of the buffer");
  return fArea.data() + offset;
}

// The usual field: of one of AKinds, a slot above a block's (or of a kind never kept in
// a block) within the record, and the record in the area; nullptr for anything else,
// which the full checks then judge.
inline Byte* TNxCustomRowBuffer::UsualSlot(Integer AIndex, TNxDataTypes AKinds) {
  const TNxRowBufferFields& fields = fStructure->Fields();
  if (AIndex < 0 || size_t(AIndex) >= fields.size()) return nullptr;
  const TNxRowBufferField& f = fields[size_t(AIndex)];
  // A slot above 12 bytes is long enough for every kind, so the buffer's blob kinds need not be
  // asked. A 3-character string has 2 * 3 + 5 = 11 bytes and might be a blob, so it yields
  // nullptr; CheckedFieldSlot then accepts it, except in a buffer that keeps strings in blocks.
  if (!AKinds.Contains(f.fDataType) ||
      !(f.fBufferSize > cBlockSlot ||
        (!MayBeBlobKind(f.fDataType) && f.fBufferSize >= MinSlot(f.fDataType, TNxDataTypes{}))) ||
      f.fFieldOffset < 0 || NativeInt(f.fFieldOffset) + f.fBufferSize > fStructure->RecordSize())
    return nullptr;
  const NativeInt offset = CurrentRecordOffset();
  if (!fAllocated || offset + fStructure->RecordSize() > NativeInt(fArea.size())) return nullptr;
  return fArea.data() + offset + f.fFieldOffset;
}

Byte* TNxCustomRowBuffer::FieldSlot(Integer AIndex, TNxDataTypes AKinds, const char16_t* AMethod) {
  if (Byte* slot = UsualSlot(AIndex, AKinds)) return slot;
  return CheckedFieldSlot(AIndex, AKinds, AMethod);
}

Byte* TNxCustomRowBuffer::CheckedFieldSlot(Integer AIndex, TNxDataTypes AKinds, const char16_t* AMethod) {
  const TNxRowBufferField& f = CheckedField(*fStructure, AIndex);
  if (!AKinds.Contains(f.fDataType))
    ::AssertFailed(Format(u"%s: the field \"%s\" is of kind %s", {AMethod, f.fFieldName,
                                                                   KindName(f.fDataType)}),
                   __FILE__, __LINE__);
  // No kind needs a slot above a block's, so the blob kinds are asked only for smaller
  // slots of a kind that some buffer keeps in blocks.
  NX_ASSERT((f.fBufferSize > cBlockSlot ||
             f.fBufferSize >= (MayBeBlobKind(f.fDataType) ? MinSlot(f.fDataType, GetBlobDataTypes())
                                                          : MinSlot(f.fDataType, TNxDataTypes{}))) &&
                f.fFieldOffset >= 0 && NativeInt(f.fFieldOffset) + f.fBufferSize <= fStructure->RecordSize(),
            u"The field \"" + f.fFieldName + u"\" does not lie in the record");
  return EnsureRecord() + f.fFieldOffset;
}

Byte* TNxCustomRowBuffer::NumericSlot(Integer AIndex, TNxDataTypes AKinds, const char16_t* AMethod,
                                      TNxDataType ARequested) {
  if (Byte* slot = UsualSlot(AIndex, AKinds)) return slot;
  const TNxRowBufferField& f = CheckedField(*fStructure, AIndex);
  // A wrong kind in a numeric read raises an NxError naming the column and both kinds, where
  // FieldSlot would fail an assertion. A fitting kind whose slot looked unusual goes on to
  // FieldSlot for the placement checks.
  if (!AKinds.Contains(f.fDataType)) RaiseReadAsKind(f, AMethod, ARequested);
  return FieldSlot(AIndex, AKinds, u"numeric read");
}

void TNxCustomRowBuffer::RaiseTooLarge(Integer AIndex, const char16_t* AMethod, TNxDataType ARequested) {
  const TNxRowBufferField& f = CheckedField(*fStructure, AIndex);
  const String name = Trim(f.fFieldName).empty() ? String(SNxRowBufferUnknownName) : f.fFieldName;
  throw NxError::CreateFmt(cNxErrRowBufferData, SNxRowBufferTooLarge, esFatal,
                           {AMethod, name, KindName(ARequested), KindName(f.fDataType)});
}

TMaybe<Integer> TNxCustomRowBuffer::GetIntDataN(Integer AIndex) {
  constexpr const char16_t* method = u"TNxCustomRowBuffer.GetIntData";
  TNxDataTypes kinds = cFloatKinds;
  kinds.Include(dtInteger).Include(dtInt64);
  const Byte* slot = NumericSlot(AIndex, kinds, method, dtInteger);
  const TNxRowBufferField& f = CheckedField(*fStructure, AIndex);
  Integer value = 0;
  if (f.fDataType == dtInteger) {
    value = Peek<Integer>(slot);
  } else if (f.fDataType == dtInt64) {
    const Int64 v = Peek<Int64>(slot);
    // Refused instead of wrapped: cut to 32 bits, 2147483648 would turn negative.
    if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max())
      RaiseTooLarge(AIndex, method, dtInteger);
    value = Integer(v);
  } else {
    // The fraction is cut toward zero before the check, so 2147483647.9 passes as 2147483647 and
    // 2147483648.0 is refused. The range test is negated so that NaN, which fails both
    // comparisons, is refused as well.
    const double v = std::trunc(Peek<double>(slot));
    if (!(v >= -2147483648.0 && v <= 2147483647.0)) RaiseTooLarge(AIndex, method, dtInteger);
    value = Integer(v);
  }
  return TMaybe<Integer>(IsNullSlot(slot, f), value);
}

Integer TNxCustomRowBuffer::GetIntData(Integer AIndex) { return GetIntDataN(AIndex).fValue; }

void TNxCustomRowBuffer::SetIntData(Integer AIndex, Integer AValue) { SetIntDataN(AIndex, Maybe::Just(AValue)); }

void TNxCustomRowBuffer::SetIntDataN(Integer AIndex, const TMaybe<Integer>& AValue) {
  // Reading converts between the numeric kinds, writing does not: this overload takes dtInteger
  // fields only and the Int64 one dtInt64 only. The value is stored even when the field is marked
  // null.
  Byte* slot = FieldSlot(AIndex, TNxDataTypes{dtInteger}, u"SetIntData");
  Poke<Integer>(slot, AValue.fValue);
  SetNullFlag(slot, CheckedField(*fStructure, AIndex), AValue.GetIsNothing());
}

void TNxCustomRowBuffer::SetIntData(Integer AIndex, Int64 AValue) { SetIntDataN(AIndex, Maybe::Just(AValue)); }

void TNxCustomRowBuffer::SetIntDataN(Integer AIndex, const TMaybe<Int64>& AValue) {
  Byte* slot = FieldSlot(AIndex, TNxDataTypes{dtInt64}, u"SetIntData(Int64)");
  Poke<Int64>(slot, AValue.fValue);
  SetNullFlag(slot, CheckedField(*fStructure, AIndex), AValue.GetIsNothing());
}

TMaybe<Int64> TNxCustomRowBuffer::GetInt64DataN(Integer AIndex) {
  constexpr const char16_t* method = u"TNxCustomRowBuffer.GetInt64Data";
  TNxDataTypes kinds = cFloatKinds;
  kinds.Include(dtInteger).Include(dtInt64);
  const Byte* slot = NumericSlot(AIndex, kinds, method, dtInt64);
  const TNxRowBufferField& f = CheckedField(*fStructure, AIndex);
  Int64 value = 0;
  if (f.fDataType == dtInteger) {
    value = Peek<Integer>(slot);
  } else if (f.fDataType == dtInt64) {
    value = Peek<Int64>(slot);
  } else {
    const double v = std::trunc(Peek<double>(slot));
    // The upper bound is exclusive because the largest Int64, 9223372036854775807, has no exact
    // double; it would round up to 2 to the power 63, which no longer fits.
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) RaiseTooLarge(AIndex, method, dtInt64);
    value = Int64(v);
  }
  return TMaybe<Int64>(IsNullSlot(slot, f), value);
}

Int64 TNxCustomRowBuffer::GetInt64Data(Integer AIndex) { return GetInt64DataN(AIndex).fValue; }

TMaybe<double> TNxCustomRowBuffer::GetFloatDataN(Integer AIndex) {
  TNxDataTypes kinds = cFloatKinds;
  kinds.Include(dtInteger).Include(dtInt64);
  const Byte* slot = NumericSlot(AIndex, kinds, u"TNxCustomRowBuffer.GetFloatData", dtFloat);
  const TNxRowBufferField& f = CheckedField(*fStructure, AIndex);
  // An Int64 beyond 2 to the power 53 may lose its last digits in a double: 9007199254740993
  // becomes 9007199254740992.
  double value = 0;
  if (f.fDataType == dtInteger)
    value = Peek<Integer>(slot);
  else if (f.fDataType == dtInt64)
    value = double(Peek<Int64>(slot));
  else
    value = Peek<double>(slot);
  return TMaybe<double>(IsNullSlot(slot, f), value);
}

double TNxCustomRowBuffer::GetFloatData(Integer AIndex) { return GetFloatDataN(AIndex).fValue; }

void TNxCustomRowBuffer::SetFloatData(Integer AIndex, double AValue) { SetFloatDataN(AIndex, Maybe::Just(AValue)); }

void TNxCustomRowBuffer::SetFloatDataN(Integer AIndex, const TMaybe<double>& AValue) {
  Byte* slot = FieldSlot(AIndex, cFloatKinds, u"SetFloatData");
  Poke<double>(slot, AValue.fValue);
  SetNullFlag(slot, CheckedField(*fStructure, AIndex), AValue.GetIsNothing());
}

TMaybe<String> TNxCustomRowBuffer::GetStrDataN(Integer AIndex) {
  // Memo fields are handed to GetMemoDataN, which hands string fields back here. Each forwards
  // only the other's kind, so they cannot loop.
  if (CheckedField(*fStructure, AIndex).fDataType == dtMemo) return GetMemoDataN(AIndex);
  const Byte* slot = FieldSlot(AIndex, TNxDataTypes{dtString}, u"GetStrData");
  const TNxRowBufferField& f = CheckedField(*fStructure, AIndex);
  // The stored length may have come from the wire, so it is held to the slot's capacity: in a
  // 25-byte slot a length of 1000 is taken as 20 bytes, 10 characters. A negative length gives
  // empty text, and an odd one is rounded down to whole characters.
  const Integer length = std::min(Peek<Integer>(slot), f.fBufferSize - 5);
  String text(length > 0 ? size_t(length / 2) : 0, u'\0');
  if (!text.empty()) std::memcpy(text.data(), slot + 4, text.size() * 2);
  return TMaybe<String>(IsNullSlot(slot, f), std::move(text));
}

void TNxCustomRowBuffer::SetStrData(Integer AIndex, const String& AValue) { PutStrData(AIndex, AValue, false); }

void TNxCustomRowBuffer::SetStrDataN(Integer AIndex, const TMaybe<String>& AValue) {
  PutStrData(AIndex, AValue.fValue, AValue.GetIsNothing());
}

void TNxCustomRowBuffer::PutStrData(Integer AIndex, const String& AText, bool AIsNull) {
  Byte* slot = FieldSlot(AIndex, TNxDataTypes{dtString}, u"SetStrData");
  const TNxRowBufferField& f = CheckedField(*fStructure, AIndex);
  const size_t bytes = AText.size() * 2;
  // A text that does not fit fails and is not cut; a 45-byte slot takes 40 bytes, 20 characters.
  // Bytes of a longer earlier text stay behind the new one, and the length prefix keeps readers
  // away from them.
  if (bytes > size_t(f.fBufferSize - 5)) AssertTextFits(AText, f);
  Poke<Integer>(slot, Integer(bytes));
  if (bytes) std::memcpy(slot + 4, AText.data(), bytes);
  SetNullFlag(slot, f, AIsNull);
}

TMaybe<bool> TNxCustomRowBuffer::GetBoolDataN(Integer AIndex) {
  const TMaybe<String> text = GetStrDataN(AIndex);
  // Booleans are stored as text. Case is ignored, and any text other than A, empty text included,
  // is false.
  return TMaybe<bool>(text.GetIsNothing(), SameText(text.fValue, u"A"));
}

bool TNxCustomRowBuffer::GetBoolData(Integer AIndex) { return GetBoolDataN(AIndex).fValue; }

void TNxCustomRowBuffer::SetBoolData(Integer AIndex, bool AValue) { SetBoolDataN(AIndex, Maybe::Just(AValue)); }

void TNxCustomRowBuffer::SetBoolDataN(Integer AIndex, const TMaybe<bool>& AValue) {
  SetStrDataN(AIndex, TMaybe<String>(AValue.GetIsNothing(), AValue.fValue ? u"A" : u"N"));
}

void TNxCustomRowBuffer::SetBlock(Integer AIndex, TNxDataTypes AKinds, const void* AData, Integer ASize, bool ANull,
                                  const char16_t* AMethod) {
  NX_ASSERT(ASize >= 0, u"Negative block size");
  Byte* slot = FieldSlot(AIndex, AKinds, AMethod);
  // The new block is made before the old one is freed. If memory runs out the field keeps its
  // value, and AData may even point into the old block, as the pointer from GetBlobData does. Size
  // 0 stores a nil reference.
  Byte* block = ASize > 0 ? NewBlock(AData, ASize) : nullptr;
  std::free(BlockOf(slot));
  PutBlock(slot, block, ASize);
  SetNullFlag(slot, CheckedField(*fStructure, AIndex), ANull);
}

TMaybe<TBytes> TNxCustomRowBuffer::GetBlock(Integer AIndex, TNxDataTypes AKinds, const char16_t* AMethod) {
  const Byte* slot = FieldSlot(AIndex, AKinds, AMethod);
  const Integer length = BlockLength(slot);
  const Byte* block = BlockOf(slot);
  // The caller gets a copy. A missing block gives empty bytes, and the null flag is reported
  // beside them, so empty and null stay distinct.
  TBytes bytes;
  if (length > 0 && block) bytes.assign(block, block + length);
  return TMaybe<TBytes>(IsNullSlot(slot, CheckedField(*fStructure, AIndex)), std::move(bytes));
}

namespace {
void FillStream(TStream* AStream, const TBytes& ABytes) {
  NX_ASSERT(AStream, u"No stream");
  // Setting the size first drops what a longer stream held before. The position ends behind the
  // data, so whoever reads the stream next must rewind it, as GetParam does.
  AStream->SetSize(Int64(ABytes.size()));
  AStream->SetPosition(0);
  if (!ABytes.empty()) AStream->WriteBuffer(ABytes.data(), NativeInt(ABytes.size()));
}
TBytes WholeStreamBytes(TStream* AStream) {
  NX_ASSERT(AStream, u"No stream");
  const Int64 size = AStream->Size();
  // Block lengths are 32-bit, so the size is checked before the bytes are allocated. The whole
  // stream is read from its start, wherever it stood.
  NX_ASSERT(size >= 0 && size <= std::numeric_limits<Integer>::max(), u"Stream too large for a row buffer block");
  TBytes bytes(static_cast<size_t>(size));
  AStream->SetPosition(0);
  if (size > 0) AStream->ReadBuffer(bytes.data(), NativeInt(size));
  return bytes;
}
String TextOfBytes(const TBytes& ABytes) {
  // An odd last byte is dropped: 5 bytes give 2 characters.
  String text(ABytes.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), ABytes.data(), text.size() * 2);
  return text;
}
}  // namespace

void TNxCustomRowBuffer::GetBlobData(Integer AIndex, TStream* AStream) { FillStream(AStream, GetBlobData(AIndex)); }
TBytes TNxCustomRowBuffer::GetBlobData(Integer AIndex) { return GetBlobDataN(AIndex).fValue; }
TMaybe<TBytes> TNxCustomRowBuffer::GetBlobDataN(Integer AIndex) {
  return GetBlock(AIndex, TNxDataTypes{dtVarBytes}, u"GetBlobData");
}
// Hands out the buffer's own block without copying. The pointer is good only until the field is
// set again or the record is freed, and the caller must not free it. The null flag is not
// reported.
Integer TNxCustomRowBuffer::GetBlobData(Integer AIndex, const Byte*& AData) {
  const Byte* slot = FieldSlot(AIndex, TNxDataTypes{dtVarBytes}, u"GetBlobData");
  const Integer length = BlockLength(slot);
  AData = length > 0 ? BlockOf(slot) : nullptr;
  return length;
}
void TNxCustomRowBuffer::SetBlobData(Integer AIndex, TStream* AStream) { SetBlobData(AIndex, WholeStreamBytes(AStream)); }
void TNxCustomRowBuffer::SetBlobData(Integer AIndex, const void* AData, Integer ADataSize) {
  SetBlock(AIndex, TNxDataTypes{dtVarBytes}, AData, ADataSize, false, u"SetBlobData");
}
void TNxCustomRowBuffer::SetBlobData(Integer AIndex, const TBytes& AData) {
  SetBlobDataN(AIndex, Maybe::Just(AData));
}
void TNxCustomRowBuffer::SetBlobDataN(Integer AIndex, const TMaybe<TBytes>& AData) {
  NX_ASSERT(AData.fValue.size() <= size_t(std::numeric_limits<Integer>::max()), u"Block too large");
  SetBlock(AIndex, TNxDataTypes{dtVarBytes}, AData.fValue.data(), Integer(AData.fValue.size()), AData.GetIsNothing(),
           u"SetBlobData");
}

void TNxCustomRowBuffer::GetMemoData(Integer AIndex, TStream* AStream) {
  FillStream(AStream, GetBlock(AIndex, TNxDataTypes{dtMemo}, u"GetMemoData").fValue);
}
TMaybe<String> TNxCustomRowBuffer::GetMemoDataN(Integer AIndex) {
  if (CheckedField(*fStructure, AIndex).fDataType == dtString) return GetStrDataN(AIndex);
  const TMaybe<TBytes> bytes = GetBlock(AIndex, TNxDataTypes{dtMemo}, u"GetMemoData");
  return TMaybe<String>(bytes.GetIsNothing(), TextOfBytes(bytes.fValue));
}
void TNxCustomRowBuffer::SetMemoData(Integer AIndex, TStream* AStream) {
  const TBytes bytes = WholeStreamBytes(AStream);
  SetMemoData(AIndex, bytes.data(), Integer(bytes.size()));
}
void TNxCustomRowBuffer::SetMemoData(Integer AIndex, const void* AData, Integer ADataSize) {
  SetBlock(AIndex, TNxDataTypes{dtMemo}, AData, ADataSize, false, u"SetMemoData");
}
void TNxCustomRowBuffer::SetMemoData(Integer AIndex, const String& AValue) {
  SetMemoDataN(AIndex, Maybe::Just(AValue));
}
void TNxCustomRowBuffer::SetMemoDataN(Integer AIndex, const TMaybe<String>& AValue) {
  // Half the Integer range, because a character takes two bytes in the block and the byte count
  // must still fit an Integer.
  NX_ASSERT(AValue.fValue.size() <= size_t(std::numeric_limits<Integer>::max() / 2), u"Text too large");
  SetBlock(AIndex, TNxDataTypes{dtMemo}, AValue.fValue.data(), Integer(AValue.fValue.size() * 2),
           AValue.GetIsNothing(), u"SetMemoData");
}

TMaybe<String> TNxCustomRowBuffer::GetDataAsStringN(Integer AIndex) {
  const TNxRowBufferField& f = CheckedField(*fStructure, AIndex);
  switch (f.fDataType) {
    case dtString:
      return GetStrDataN(AIndex);
    case dtInteger: {
      const TMaybe<Integer> v = GetIntDataN(AIndex);
      return TMaybe<String>(v.GetIsNothing(), IntToStr(v.fValue));
    }
    case dtInt64: {
      const TMaybe<Int64> v = GetInt64DataN(AIndex);
      return TMaybe<String>(v.GetIsNothing(), IntToStr(v.fValue));
    }
    case dtFloat: {
      const TMaybe<double> v = GetFloatDataN(AIndex);
      return TMaybe<String>(v.GetIsNothing(), FloatToStr(v.fValue, FormatSettings()));
    }
    case dtMemo:
      return GetMemoDataN(AIndex);
    case dtVarBytes:
      throw NxError::Create(cNxErrRowBufferBlobAsText, SNxRowBufferBlobAsText, esSerious);
    default:
      ::AssertFailed(IntToStr(Integer(f.fDataType)), __FILE__, __LINE__);
  }
}

String TNxCustomRowBuffer::Text(bool AWithCRLF) {
  String text;
  for (Integer i = 0; i < fStructure->FieldCount(); ++i) {
    const TNxRowBufferField& f = fStructure->Field(i);
    String value;
    switch (f.fDataType) {
      case dtString:
        value = GetStrData(i);
        break;
      case dtInteger:
      case dtInt64:
        value = IntToStr(GetInt64Data(i));
        break;
      case dtFloat:
        value = FloatToStr(GetFloatData(i), FormatSettings());
        break;
      case dtVarBytes:
        for (Byte b : GetBlobData(i)) value += IntToHex(b, 2);
        break;
      case dtMemo:
        value = GetMemoData(i);
        break;
      default:
        ::AssertFailed(u"Unsupported row buffer data type " + KindName(f.fDataType), __FILE__, __LINE__);
    }
    // The break goes before each field but the first, so the text does not end with one.
    if (AWithCRLF && i > 0) text += u"\r\n";
    text += f.fFieldName + u"=" + value + u";";
  }
  return text;
}

NativeInt TNxCustomRowBuffer::GetDataSize() {
  NativeInt size = fStructure->RecordSize();
  // Adds the current row's blocks to the fixed size: a 72-byte record whose one memo holds 100
  // bytes gives 172. Without an area the fixed size is returned at once, so asking does not
  // allocate one.
  if (!fStructure->HasBlobs() || !fAllocated) return size;
  const Byte* record = EnsureRecord();
  for (Integer off : BlockOffsets(fStructure->Fields(), GetBlobDataTypes(), fStructure->RecordSize()))
    size += std::max(0, BlockLength(record + off));
  return size;
}

Integer TNxCustomRowBuffer::GetAllocatedSize(Integer AIndex) {
  const TNxRowBufferField& f = CheckedField(*fStructure, AIndex);
  // The null flag is left out but the length and reference of a block slot are counted: an integer
  // gives 4, a memo with a 100-byte block 12 + 100 = 112.
  Integer size = f.fBufferSize - 1;
  if (GetBlobDataTypes().Contains(f.fDataType))
    size += std::max(0, BlockLength(FieldSlot(AIndex, GetBlobDataTypes(), u"GetAllocatedSize")));
  return size;
}

// ReadHeader expects exactly this order. Without the structure the receiver must already hold the
// same signature, for example from an earlier exchange that carried the structure.
void TNxCustomRowBuffer::WriteHeader(const TIntfPtr<INxTCPWriter>& AWriter, bool AWithStructure) {
  AWriter->WriteInteger(fLoadSaveVersion);
  AWriter->WriteBoolean(AWithStructure);
  if (AWithStructure) fStructure->SaveStructure(AWriter);
  AWriter->WriteString(fStructure->GetStructureCheckSum());
}

void TNxCustomRowBuffer::SaveRowData(const TIntfPtr<INxTCPWriter>& AWriter, const Byte* ARecord) {
  const Integer size = fStructure->RecordSize();
  // The binary item carries its own count, so the size goes out twice in this form. The single-row
  // NetLoad reads it back by passing AWithLength as true, the multi-row one passes false.
  if (RecordWithLength()) AWriter->WriteInteger(size);
  const bool hasBlobs = fStructure->HasBlobs();
  if (!hasBlobs) {
    AWriter->WriteBinary(size > 0 ? ARecord : &cNoBytes, size);
    AWriter->WriteBoolean(false);
    return;
  }
  const TArray<Integer> offsets = BlockOffsets(fStructure->Fields(), GetBlobDataTypes(), size);
  // The references are this process's own: zeros go on the wire.
  TBytes image(ARecord, ARecord + size);
  for (Integer off : offsets) Poke<uint64_t>(image.data() + off + 4, 0);
  AWriter->WriteBinary(image.data(), size);
  AWriter->WriteBoolean(true);
  size_t next = 0;
  for (const TNxRowBufferField& f : fStructure->Fields()) {
    if (!GetBlobDataTypes().Contains(f.fDataType)) continue;
    Integer length = 0;
    const Byte* block = nullptr;
    // The offsets list the blob fields with a usable slot in field order, so next advances in step
    // with this loop. A blob field missing from the list still sends a length, 0, so that one goes
    // out for each blob field.
    if (next < offsets.size() && offsets[next] == f.fFieldOffset) {
      length = BlockLength(ARecord + f.fFieldOffset);
      block = BlockOf(ARecord + f.fFieldOffset);
      ++next;
    }
    // A length without a block would promise bytes that cannot be sent, so it becomes 0. A
    // negative length goes out as it is, and the reader expects no bytes after it.
    if (length > 0 && !block) length = 0;
    AWriter->WriteInteger(length);
    if (length > 0) AWriter->WriteBinary(block, length);
  }
}

void TNxCustomRowBuffer::NetSave(const TIntfPtr<INxTCPWriter>& AWriter) {
  WriteHeader(AWriter, false);
  // Without fields there is no record to send; NetLoad stops after the header in the same case.
  if (fStructure->FieldCount() == 0) return;
  NX_ASSERT(fAllocated, u"The row buffer has no record to write");
  SaveRowData(AWriter, EnsureRecord());
}

void TNxCustomRowBuffer::NetSaveS(const TIntfPtr<INxTCPWriter>& AWriter) {
  WriteHeader(AWriter, true);
  if (fStructure->FieldCount() == 0) return;
  NX_ASSERT(fAllocated, u"The row buffer has no record to write");
  SaveRowData(AWriter, EnsureRecord());
}

void TNxCustomRowBuffer::NetLoad(const TIntfPtr<INxTCPReader>& AReader) {
  TNxRowBufferLoad load(*this);
  load.ReadHeader(AReader);
  TLoadArea area = load.NewArea();
  if (!load.fFields.empty()) {
    // Refuses a record longer than the rest of the exchange before the area for it is allocated.
    RequireBytes(AReader, load.fRecordSize);
    area.fBytes.assign(size_t(load.fRecordSize), 0);
    load.ReadRow(AReader, area, 0, true);
  }
  // Everything was read: the old record goes (with the blocks of the old fields), the
  // new one comes.
  FreeRowBuffer();
  load.CommitStructure();
  // With no fields the buffer is left without a record, as FreeRowBuffer made it.
  if (!fStructure->Fields().empty()) {
    fArea = std::move(area.fBytes);
    fAllocated = true;
    fOldDataSize = NativeInt(fArea.size());
  }
  area.Release();
}

// ---------------------------------------------------------------------------
// By-name buffers

template <class TBase>
Integer TNxByNameRowBuffer<TBase>::IndexOf(StringView AName) const {
  NX_ASSERT(this->fStructure, u"The row buffer has no structure");
  const Integer index = this->fStructure->FindField(AName);
  // A missing name fails here, so callers can use the returned index without testing it for -1.
  NX_ASSERT(index >= 0, u"Field \"" + String(AName) + u"\" not found in the row buffer");
  return index;
}

template <class TBase>
void TNxByNameRowBuffer<TBase>::CreateParameters(TNxParameters* AParams) {
  NX_ASSERT(AParams, u"CreateParameters without parameters");
  CFxBufferFunc::CreateParametersFromRowBuffer(this, AParams);
}

// The template bodies are in this source, so the bases in use are instantiated here. Another base
// needs its own line, or its users will not link.
template class TNxByNameRowBuffer<TNxRowBuffer>;
template class TNxByNameRowBuffer<TNxMultiRowsBuffer>;

void TNxParamRowBuffer::GetParamData(Integer AIndex, TNxParameter* AParam) {
  CFxBufferFunc::GetParam(this, AIndex, AParam);
}

// ---------------------------------------------------------------------------
// TNxMultiRowsBuffer

TNxMultiRowsBuffer::TNxMultiRowsBuffer() {
  fLoadSaveVersion = 1;
  fMultiRow = true;
}

// The rows must be freed here, because the base destructor runs the base FreeRowBuffer, which
// frees the blocks of one record only. After this call fAllocated is false and the base finds
// nothing left to free.
TNxMultiRowsBuffer::~TNxMultiRowsBuffer() { TNxMultiRowsBuffer::FreeRowBuffer(); }

void TNxMultiRowsBuffer::FreeAllBlocks() {
  const Integer size = fStructure->RecordSize();
  if (!fAllocated || !fStructure->HasBlobs() || size == 0) return;
  const TArray<Integer> offsets = BlockOffsets(fStructure->Fields(), GetBlobDataTypes(), size);
  // Rows are counted from the area and not from fRowCount, so spare rows behind the last one are
  // covered too. Where those were cleared the references are nil, and freeing them does nothing.
  const NativeInt rows = NativeInt(fArea.size()) / size;
  for (NativeInt r = 0; r < rows; ++r) FreeBlocksAt(fArea.data() + r * size, offsets);
}

void TNxMultiRowsBuffer::FreeRowBuffer() {
  // Blocks first, while the area still holds the references to them. fRowCount is not reset here;
  // Clear and NetLoad set it afterwards.
  FreeAllBlocks();
  TBytes().swap(fArea);
  fAllocated = false;
  fOldDataSize = 0;
  fCurrentRow = 0;
}

void TNxMultiRowsBuffer::AllocRowBuffer(NativeInt ASize, bool AClear) {
  // With AClear the rows are dropped: their blocks are freed and fRowCount becomes 0. Without it
  // the rows stay, but the cursor still returns to the first one.
  if (AClear && fAllocated) ClearRowsData();
  Resize(ASize, AClear);
  fCurrentRow = 0;
}

NativeInt TNxMultiRowsBuffer::GetRowBufferSize() const {
  return NativeInt(fAvailableRows) * fStructure->RecordSize();
}

void TNxMultiRowsBuffer::Clear() {
  FreeRowBuffer();
  fRowCount = 0;
  fAvailableRows = cInitialRows;
}

// Keeps the area for reuse with the old values still in it; only the blocks are freed. NewRow
// zeroes each row as it hands it out.
void TNxMultiRowsBuffer::ClearRowsData() {
  if (fAllocated) {
    FreeAllBlocks();
    fCurrentRow = 0;
  }
  fRowCount = 0;
}

void TNxMultiRowsBuffer::GuessRowsCount(Integer ACount) {
  NX_ASSERT(ACount > 0, u"GuessRowsCount needs a positive count");
  NX_ASSERT(fRowCount == 0, u"GuessRowsCount on a buffer with rows");
  // The size of an area is a 32-bit number: a guess beyond it is refused before anything
  // changes, instead of asking the allocator for the impossible.
  NX_ASSERT(NativeInt(ACount) * fStructure->RecordSize() <= std::numeric_limits<Integer>::max(),
            u"GuessRowsCount: the rows do not fit in one area");
  // There are no rows at this point, so an allocated area of the wanted size can be used as it is.
  if (ACount == fAvailableRows && fAllocated) return;
  ClearRowsData();
  fAvailableRows = ACount;
  AllocRowBuffer(GetRowBufferSize(), true);
}

void TNxMultiRowsBuffer::NewRow() {
  if (fAvailableRows == 0) fAvailableRows = cInitialRows;  // a buffer loaded with no rows
  if (!fAllocated) AllocRowBuffer(GetRowBufferSize(), true);
  if (fRowCount >= fAvailableRows) {
    // The room doubles until cMaxGrowth caps the step: 40 rows become 80 while the cap is at least
    // 40. The sum is 64-bit so that the check below can see an overflow.
    const int64_t rows = int64_t(fAvailableRows) + std::min(fAvailableRows, cMaxGrowth);
    NX_ASSERT(rows <= std::numeric_limits<Integer>::max(), u"Too many rows");
    fAvailableRows = Integer(rows);
  }
  // The area may lag behind fAvailableRows after growth or after a load with no rows. Growing can
  // move the records, so row pointers taken before are no longer good; the blocks themselves stay
  // where they are.
  if (NativeInt(fArea.size()) < GetRowBufferSize()) {
    fArea.resize(size_t(GetRowBufferSize()), 0);
    fOldDataSize = GetRowBufferSize();
  }
  fCurrentRow = fRowCount;
  const Integer size = fStructure->RecordSize();
  Byte* row = fArea.data() + NativeInt(fCurrentRow) * size;
  // A spare row may still hold blocks or values from earlier use. The blocks must be freed before
  // the bytes are zeroed, or their references would be lost.
  if (fStructure->HasBlobs()) FreeRecordBlocks(row);
  if (size > 0) std::memset(row, 0, size_t(size));
  ++fRowCount;
}

void TNxMultiRowsBuffer::FirstRow() { fCurrentRow = 0; }

void TNxMultiRowsBuffer::NextRow() {
  NX_ASSERT(fAllocated, u"NextRow on a buffer without rows");
  // The cursor may step past the last row without complaint; the limit only keeps the Integer from
  // overflowing.
  if (fCurrentRow < std::numeric_limits<Integer>::max()) ++fCurrentRow;
}

void TNxMultiRowsBuffer::Each(const TProcRef<TNxCustomRowBuffer*, Integer>& AProc) {
  FirstRow();
  // The count is read anew on each pass, so rows added by the callback are visited too. The cursor
  // is set again each time, so the callback may move it. Afterwards it stands behind the last row.
  for (Integer i = 0; i < fRowCount; ++i) {
    fCurrentRow = i;
    AProc(this, i);
  }
  fCurrentRow = fRowCount;
}

void TNxMultiRowsBuffer::Each(const TProcRef<TNxCustomRowBuffer*>& AProc) {
  FirstRow();
  for (Integer i = 0; i < fRowCount; ++i) {
    fCurrentRow = i;
    AProc(this);
  }
  fCurrentRow = fRowCount;
}

void TNxMultiRowsBuffer::AssignFrom(TNxCustomRowBuffer* ARowBuffer) {
  NX_ASSERT(ARowBuffer, u"AssignFrom without a row buffer");
  if (ARowBuffer == this) return;
  NX_ASSERT(ARowBuffer->GetBlobDataTypes() == GetBlobDataTypes(), u"The row buffers keep their blocks differently");
  // A multi-row source replaces everything here, the structure and the rows with copies of their
  // blocks. A single-row source, in the branch below, overwrites the current row only and must
  // have the same layout.
  if (auto* source = dynamic_cast<TNxMultiRowsBuffer*>(ARowBuffer)) {
    Clear();
    fStructure->Clear();
    fStructure->AssignFrom(source->fStructure);
    const Integer size = fStructure->RecordSize();
    source->FirstRow();
    for (Integer r = 0; r < source->fRowCount; ++r) {
      NewRow();
      if (size > 0) {
        // Worked out again for each row, because NewRow may have moved the area.
        Byte* row = fArea.data() + NativeInt(fCurrentRow) * size;
        std::memcpy(row, source->fArea.data() + NativeInt(r) * size, size_t(size));
        CopyBlocks(row);
      }
    }
    // The source is changed too: its cursor ends behind its last row, as after Each.
    source->fCurrentRow = source->fRowCount;
  } else if (dynamic_cast<TNxRowBuffer*>(ARowBuffer)) {
    NX_ASSERT(!ARowBuffer->IsRowBufferNil(), u"The source row buffer has no record");
    NX_ASSERT(SameLayout(*fStructure, *ARowBuffer->fStructure), u"The structures of the row buffers differ");
    Byte* row = EnsureRecord();
    // The row's own blocks must go before the copy writes over their references.
    if (fStructure->HasBlobs()) FreeRecordBlocks(row);
    std::memcpy(row, ARowBuffer->fArea.data(), size_t(fStructure->RecordSize()));
    CopyBlocks(row);
  } else {
    ::AssertFailed(u"This assignment is not implemented", __FILE__, __LINE__);
  }
}

void TNxMultiRowsBuffer::SaveBody(const TIntfPtr<INxTCPWriter>& AWriter) {
  AWriter->WriteInteger(fRowCount);
  // Rows without blocks go into the wire writer's frame in one piece, each as its items
  // are written one by one: the record's length, the record, the has-blobs flag.
  auto* wire = dynamic_cast<TNxWireWriter*>(AWriter.get());
  const Integer size = fStructure->RecordSize();
  if (wire && fRowCount > 0 && fAllocated && !fStructure->HasBlobs() &&
      NativeInt(fRowCount) * size <= NativeInt(fArea.size())) {
    // Each row takes 4 + size + 1 bytes, 64 for a 59-byte record, which is what TakeWholeRow looks
    // for without a leading length. The count and the flag are laid down by hand, so a change to
    // the wire form of WriteBinary or WriteBoolean must be repeated here.
    const size_t step = size_t(size) + 5;
    Byte* out = wire->Extend(size_t(fRowCount) * step);
    const Byte* row = fArea.data();
    for (Integer r = 0; r < fRowCount; ++r, out += step, row += size) {
      PutRowWireCount(out, size);
      if (size > 0) std::memcpy(out + 4, row, size_t(size));
      out[4 + size] = 0;
    }
    // Leaves the cursor behind the last row, the same as the row-by-row path.
    fCurrentRow = fRowCount;
    return;
  }
  for (Integer r = 0; r < fRowCount; ++r) {
    fCurrentRow = r;
    SaveRowData(AWriter, EnsureRecord());
  }
  fCurrentRow = fRowCount;
}

void TNxMultiRowsBuffer::NetSave(const TIntfPtr<INxTCPWriter>& AWriter) {
  WriteHeader(AWriter, false);
  SaveBody(AWriter);
}

void TNxMultiRowsBuffer::NetSaveS(const TIntfPtr<INxTCPWriter>& AWriter) {
  WriteHeader(AWriter, true);
  SaveBody(AWriter);
}

void TNxMultiRowsBuffer::NetLoad(const TIntfPtr<INxTCPReader>& AReader) {
  TNxRowBufferLoad load(*this);
  load.ReadHeader(AReader);
  const Integer count = AReader->ReadInteger();
  if (count < 0) RaiseMalformed(u"a negative row count");
  TLoadArea area = load.NewArea();
  // Rows are added as they arrive, so a count larger than what follows runs out of
  // bytes instead of reserving room for it; room is reserved only for the rows whose
  // bytes the wire reader still holds.
  if (load.fWire && load.fRecordSize > 0)
    area.fBytes.resize(size_t(std::min<int64_t>(count, int64_t(load.fWire->Remaining() / size_t(load.fRecordSize)))) *
                       size_t(load.fRecordSize));
  // With a count of 1000000, a 100-byte record and 50000 bytes left, room was made for 500 rows,
  // and ReadRow runs out of bytes before they are used up. With another reader the area grows by
  // one record on each pass.
  for (Integer r = 0; r < count; ++r) {
    const size_t end = size_t(NativeInt(r + 1) * load.fRecordSize);
    if (area.fBytes.size() < end) area.fBytes.resize(end, 0);
    load.ReadRow(AReader, area, r, false);
  }
  area.fBytes.shrink_to_fit();
  FreeRowBuffer();
  load.CommitStructure();
  fArea = std::move(area.fBytes);
  fAllocated = true;
  fOldDataSize = NativeInt(fArea.size());
  // A load without rows leaves no room at all; NewRow then starts again from cInitialRows.
  fAvailableRows = count;
  fRowCount = count;
  // The cursor stands on the last row, as it does after NewRow. Reading from the start needs
  // FirstRow first.
  fCurrentRow = count > 0 ? count - 1 : 0;
  area.Release();
}

// ---------------------------------------------------------------------------
// TNxInputRowBuffer

void TNxInputRowBuffer::AllocRowBuffer(NativeInt ASize, bool AClear) {
  (void)AClear;  // the values stay: the area only grows
  // Fields are appended one at a time, and growing to twice the need saves reallocations: with 100
  // bytes held and a record of 105 the area becomes 210. Earlier fields keep their offsets and
  // values. The spare bytes are zero, which SetBlock depends on, since it frees the reference it
  // finds in a new slot.
  const NativeInt have = NativeInt(fArea.size());
  if (have >= ASize && fAllocated) return;
  if (have == 0)
    Resize(std::max<NativeInt>(ASize, cMinDataSize), true);
  else
    Resize(2 * ASize, false);
}

void TNxInputRowBuffer::Clear() {
  TNxCustomRowBuffer::Clear();
  // Raised only around the change of the structure and lowered again on the failing way out as
  // well, so that an exception does not leave the flag set.
  fCanModifyStructure = true;
  try {
    fStructure->Clear();
  } catch (...) {
    fCanModifyStructure = false;
    throw;
  }
  fCanModifyStructure = false;
}

void TNxInputRowBuffer::AssignFrom(TNxCustomRowBuffer* ARowBuffer) {
  NX_ASSERT(ARowBuffer, u"AssignFrom without a row buffer");
  if (ARowBuffer == this) return;
  // The blocks of the old record go while the old fields still describe it.
  Clear();
  // Clear has lowered the flag on its way out, so it is raised again for copying the structure.
  fCanModifyStructure = true;
  try {
    TNxParamRowBuffer::AssignFrom(ARowBuffer);
  } catch (...) {
    fCanModifyStructure = false;
    throw;
  }
  fCanModifyStructure = false;
}

void TNxInputRowBuffer::NetSave(const TIntfPtr<INxTCPWriter>& AWriter) {
  (void)AWriter;
  ::AssertFailed(u"NotSupported", __FILE__, __LINE__);
}

Integer TNxInputRowBuffer::AppendField(const String& AName, TNxDataType AKind, Integer ASize) {
  TNxRowBufferField field;
  // Init works on a local field, so an unsupported kind or size fails before the structure is
  // touched.
  field.Init(AName, AKind, ASize);
  fCanModifyStructure = true;
  try {
    fStructure->BeginUpdate();
    PNxRowBufferField f = fStructure->AddNewField();
    // Copied member by member, because AddNewField has already set the offset and assigning the
    // whole field would overwrite it.
    f->fFieldName = field.fFieldName;
    f->fDataType = field.fDataType;
    f->fBufferSize = field.fBufferSize;
    fStructure->IncRecordSize(f->fBufferSize);
    fStructure->EndUpdate();
    // This class ignores the clear argument: the values of the earlier fields stay, and the area
    // grows only if the longer record needs it.
    AllocRowBuffer(fStructure->RecordSize(), true);
  } catch (...) {
    fCanModifyStructure = false;
    throw;
  }
  fCanModifyStructure = false;
  return fStructure->FieldCount() - 1;
}

Integer TNxInputRowBuffer::NewIntData(const String& AParamName, Integer AValue) {
  return NewIntDataN(AParamName, Maybe::Just(AValue));
}
Integer TNxInputRowBuffer::NewInt64Data(const String& AParamName, Int64 AValue) {
  return NewInt64DataN(AParamName, Maybe::Just(AValue));
}
Integer TNxInputRowBuffer::NewIntDataN(const String& AParamName, const TMaybe<Integer>& AValue) {
  const Integer index = AppendField(AParamName, dtInteger, 0);
  SetIntDataN(index, AValue);
  return index;
}
Integer TNxInputRowBuffer::NewInt64DataN(const String& AParamName, const TMaybe<Int64>& AValue) {
  const Integer index = AppendField(AParamName, dtInt64, 0);
  SetIntDataN(index, AValue);
  return index;
}
Integer TNxInputRowBuffer::NewStrData(const String& AParamName, const String& AValue) {
  return NewStrDataN(AParamName, Maybe::Just(AValue));
}
Integer TNxInputRowBuffer::NewStrDataN(const String& AParamName, const TMaybe<String>& AValue) {
  // The slot is made for this text: "abc" gets 2 * 3 + 5 = 11 bytes, or 25 under an id name, and a
  // longer text set later than the slot can hold fails. The limit keeps 2 * size + 5 within an
  // Integer.
  NX_ASSERT(AValue.fValue.size() <= size_t(std::numeric_limits<Integer>::max() / 2 - 5), u"Text too large");
  const Integer index = AppendField(AParamName, dtString, Integer(AValue.fValue.size()));
  SetStrDataN(index, AValue);
  return index;
}
Integer TNxInputRowBuffer::NewFloatData(const String& AParamName, double AValue, TNxDataType ADataType) {
  return NewFloatDataN(AParamName, Maybe::Just(AValue), ADataType);
}
Integer TNxInputRowBuffer::NewFloatDataN(const String& AParamName, const TMaybe<double>& AValue,
                                         TNxDataType ADataType) {
  NX_ASSERT(cFloatKinds.Contains(ADataType), u"NewFloatData with a kind that is not a float kind");
  const Integer index = AppendField(AParamName, ADataType, 0);
  SetFloatDataN(index, AValue);
  return index;
}
Integer TNxInputRowBuffer::NewBoolData(const String& AParamName, bool AValue) {
  return NewBoolDataN(AParamName, Maybe::Just(AValue));
}
Integer TNxInputRowBuffer::NewBoolDataN(const String& AParamName, const TMaybe<bool>& AValue) {
  // One character is enough for the A or N that SetBoolDataN writes.
  const Integer index = AppendField(AParamName, dtString, 1);
  SetBoolDataN(index, AValue);
  return index;
}
Integer TNxInputRowBuffer::NewGuidData(const String& AParamName, const TGUID& AValue) {
  return NewGuidDataN(AParamName, Maybe::Just(AValue));
}
Integer TNxInputRowBuffer::NewGuidDataN(const String& AParamName, const TMaybe<TGUID>& AValue) {
  // The GUID is stored as its packed text, not as 16 bytes, and reads back as a string. A null one
  // still stores the packed value under the null flag.
  const Integer index = AppendField(AParamName, dtString, ZUDGuid::cPackedLength);
  SetStrDataN(index, TMaybe<String>(AValue.GetIsNothing(), ZUDGuid::Pack(AValue.fValue)));
  return index;
}
Integer TNxInputRowBuffer::NewBlobData(const String& AParamName, TStream* AStream) {
  return NewBlobDataN(AParamName, Maybe::Just(WholeStreamBytes(AStream)));
}
Integer TNxInputRowBuffer::NewBlobData(const String& AParamName, const TBytes& AValue) {
  return NewBlobDataN(AParamName, Maybe::Just(AValue));
}
Integer TNxInputRowBuffer::NewBlobDataN(const String& AParamName, const TMaybe<TBytes>& AValue) {
  const Integer index = AppendField(AParamName, dtVarBytes, 0);
  SetBlobDataN(index, AValue);
  return index;
}
Integer TNxInputRowBuffer::NewMemoData(const String& AParamName, TStream* AStream) {
  const Integer index = AppendField(AParamName, dtMemo, 0);
  SetMemoData(index, AStream);
  return index;
}
Integer TNxInputRowBuffer::NewMemoData(const String& AParamName, const String& AValue) {
  return NewMemoDataN(AParamName, Maybe::Just(AValue));
}
Integer TNxInputRowBuffer::NewMemoDataN(const String& AParamName, const TMaybe<String>& AValue) {
  const Integer index = AppendField(AParamName, dtMemo, 0);
  SetMemoDataN(index, AValue);
  return index;
}

Integer TNxInputRowBuffer::NewFromParam(const TNxParameter* AParam) {
  NX_ASSERT(AParam, u"NewFromParam without a parameter");
  switch (AParam->DataType()) {
    case dtString:
    case dtBoolean:
      // A boolean parameter is stored as whatever text GetAsString gives, in a slot sized to that
      // text.
      return NewStrData(AParam->Name(), AParam->GetAsString());
    case dtInteger:
      return NewIntData(AParam->Name(), AParam->GetAsInteger());
    case dtFloat:
    case dtDate:
    case dtTime:
    case dtDateTime:
      // Date and time parameters are stored as dtFloat too: the number is kept, but the field no
      // longer tells that it was a date.
      return NewFloatData(AParam->Name(), AParam->GetAsFloat(), dtFloat);
    case dtVarBytes:
      NX_ASSERT(dynamic_cast<const TNxRawParameter*>(AParam), u"A dtVarBytes parameter that is not raw");
      return NewBlobData(AParam->Name(), AParam->GetAsBytes());
    case dtMemo:
      NX_ASSERT(dynamic_cast<const TNxCustomMemoParameter*>(AParam), u"A dtMemo parameter that is not a memo");
      return NewMemoData(AParam->Name(), AParam->GetAsString());
    case dtInt64:
      return NewInt64Data(AParam->Name(), AParam->GetAsInt64());
    default:
      ::AssertFailed(u"Unsupported parameter data type " + KindName(AParam->DataType()), __FILE__, __LINE__);
  }
}

void TNxInputRowBuffer::NewFromParams(const TNxParameters* AParams) {
  // Null parameters are accepted and add nothing.
  if (!AParams) return;
  for (Integer i = 0; i < AParams->Count(); ++i) NewFromParam(AParams->Params(i));
}

void TNxInputRowBuffer::Assign(TNxInputRowBuffer* ASource) {
  NX_ASSERT(ASource, u"Assign without a source");
  if (ASource == this) return;
  Clear();
  // The fields are rebuilt through the New methods and not copied as raw bytes. String slots are
  // thus sized to the present texts, blocks are copied, and date kinds arrive as dtFloat. Null
  // flags are carried over with the values.
  for (Integer i = 0; i < ASource->fStructure->FieldCount(); ++i) {
    const TNxRowBufferField& f = ASource->fStructure->Field(i);
    switch (f.fDataType) {
      case dtString:
        NewStrDataN(f.fFieldName, ASource->GetStrDataN(i));
        break;
      case dtInteger:
        NewIntDataN(f.fFieldName, ASource->GetIntDataN(i));
        break;
      case dtInt64:
        NewInt64DataN(f.fFieldName, ASource->GetInt64DataN(i));
        break;
      case dtFloat:
      case dtDate:
      case dtTime:
      case dtDateTime:
        NewFloatDataN(f.fFieldName, ASource->GetFloatDataN(i), dtFloat);
        break;
      case dtVarBytes:
        NewBlobDataN(f.fFieldName, ASource->GetBlobDataN(i));
        break;
      case dtMemo:
        NewMemoDataN(f.fFieldName, ASource->GetMemoDataN(i));
        break;
      default:
        ::AssertFailed(u"Unsupported row buffer data type " + KindName(f.fDataType), __FILE__, __LINE__);
    }
  }
}

// ---------------------------------------------------------------------------
// TNxBatchRowsBuffer

TNxBatchRowsBuffer::TNxBatchRowsBuffer() { fLoadSaveVersion = 2; }

// Strings are kept in blocks here, so texts of different lengths fit one column without changing
// the record size. A string slot then needs 13 bytes, and the string accessors below work on
// blocks to match.
TNxDataTypes TNxBatchRowsBuffer::GetBlobDataTypes() const { return TNxDataTypes{dtString, dtVarBytes, dtMemo}; }

void TNxBatchRowsBuffer::AssignFrom(TNxCustomRowBuffer* ARowBuffer) {
  (void)ARowBuffer;
  ::AssertFailed(u"NotSupported", __FILE__, __LINE__);
}

void TNxBatchRowsBuffer::NetSave(const TIntfPtr<INxTCPWriter>& AWriter) {
  (void)AWriter;
  ::AssertFailed(u"NotSupported", __FILE__, __LINE__);
}

TMaybe<String> TNxBatchRowsBuffer::GetStrDataN(Integer AIndex) {
  if (CheckedField(*fStructure, AIndex).fDataType == dtMemo) return GetMemoDataN(AIndex);
  const TMaybe<TBytes> bytes = GetBlock(AIndex, TNxDataTypes{dtString}, u"GetStrData");
  return TMaybe<String>(bytes.GetIsNothing(), TextOfBytes(bytes.fValue));
}

// Goes through SetStrDataN, so the text lands in a block. The base PutStrData would write the
// characters over the reference.
void TNxBatchRowsBuffer::SetStrData(Integer AIndex, const String& AValue) {
  SetStrDataN(AIndex, Maybe::Just(AValue));
}

void TNxBatchRowsBuffer::SetStrDataN(Integer AIndex, const TMaybe<String>& AValue) {
  NX_ASSERT(AValue.fValue.size() <= size_t(std::numeric_limits<Integer>::max() / 2), u"Text too large");
  SetBlock(AIndex, TNxDataTypes{dtString}, AValue.fValue.data(), Integer(AValue.fValue.size() * 2),
           AValue.GetIsNothing(), u"SetStrData");
}

namespace {
// The field kind and Init size of a batch column for a parameter's data type.
bool BatchColumnOf(TNxDataType AParamType, TNxDataType& AKind, Integer& ASize) {
  switch (AParamType) {
    case dtString:
      // Size 4 makes a slot of 2 * 4 + 5 = 13 bytes, exactly the length, the reference and the
      // flag. It does not limit the text, which lives in its block. Init uses the size for
      // dtString only and ignores it for the other kinds.
      AKind = dtString, ASize = 4;
      return true;
    case dtInteger:
      AKind = dtInteger, ASize = 4;
      return true;
    case dtBoolean:
      // Gives 2 * 12 + 5 = 29 bytes, of which the block uses the first 12 and the null flag the
      // last one.
      AKind = dtString, ASize = 12;
      return true;
    case dtFloat:
    case dtDate:
    case dtTime:
    case dtDateTime:
      AKind = dtFloat, ASize = 8;
      return true;
    case dtVarBytes:
      AKind = dtVarBytes, ASize = 12;
      return true;
    case dtMemo:
      AKind = dtMemo, ASize = 12;
      return true;
    case dtInt64:
      AKind = dtInt64, ASize = 8;
      return true;
    default:
      return false;
  }
}
}  // namespace

void TNxBatchRowsBuffer::CreateStructure(const TNxParameters* AParams) {
  NX_ASSERT(AParams, u"CreateStructure without parameters");
  // The columns are all worked out before the structure is opened, so an unsupported parameter
  // leaves the batch as it was.
  TNxRowBufferFields fields;
  for (Integer i = 0; i < AParams->Count(); ++i) {
    const TNxParameter* p = AParams->Params(i);
    TNxDataType kind = dtUnknown;
    Integer size = 0;
    if (!BatchColumnOf(p->DataType(), kind, size))
      ::AssertFailed(u"Unsupported parameter data type " + KindName(p->DataType()), __FILE__, __LINE__);
    TNxRowBufferField f;
    f.Init(p->Name(), kind, size);
    fields.push_back(std::move(f));
  }
  // The outer pair makes clearing and refilling a single update, so the owner is notified once.
  fStructure->BeginUpdate();
  fStructure->Clear();
  for (const TNxRowBufferField& field : fields) {
    PNxRowBufferField f = fStructure->AddNewField();  // at the next offset
    f->fFieldName = field.fFieldName;
    f->fDataType = field.fDataType;
    f->fBufferSize = field.fBufferSize;
  }
  fStructure->CalculateRecordSize();
  fStructure->EndUpdate();
}

void TNxBatchRowsBuffer::FillFromParameters(const TNxParameters* AParams) {
  NX_ASSERT(AParams, u"FillFromParameters without parameters");
  for (Integer i = 0; i < AParams->Count(); ++i) {
    const TNxParameter* p = AParams->Params(i);
    // Fewer parameters than columns are accepted; the columns left over keep the zeros that NewRow
    // put there.
    NX_ASSERT(i < fStructure->FieldCount(), u"More parameters than batch columns");
    const TNxRowBufferField& f = fStructure->Field(i);
    NX_ASSERT(SameText(f.fFieldName, StringView(p->Name()).substr(0, cMaxFieldNameLength)),
              u"The parameter \"" + p->Name() + u"\" does not match the batch column \"" + f.fFieldName + u"\"");
    TNxDataType kind = dtUnknown;
    Integer size = 0;
    // The kind is mapped the same way as when the column was made, so a date fits a dtFloat column
    // and a boolean a dtString one.
    NX_ASSERT(BatchColumnOf(p->DataType(), kind, size) && kind == f.fDataType,
              u"The parameter \"" + p->Name() + u"\" does not fit the kind of its batch column");
    switch (f.fDataType) {
      case dtString:
        SetStrData(i, p->GetAsString());
        break;
      case dtInteger:
        SetIntData(i, p->GetAsInteger());
        break;
      case dtFloat:
        SetFloatData(i, p->GetAsFloat());
        break;
      case dtVarBytes:
        SetBlobData(i, p->GetAsBytes());
        break;
      case dtMemo:
        SetMemoData(i, p->GetAsString());
        break;
      case dtInt64:
        SetIntData(i, Int64(p->GetAsInt64()));
        break;
      default:
        ::AssertFailed(u"Unsupported row buffer data type " + KindName(f.fDataType), __FILE__, __LINE__);
    }
  }
}

void TNxBatchRowsBuffer::NewRowFromParameters(const TNxParameters* AParams) {
  // Only the first row defines the columns. Later rows must bring matching parameters in the same
  // order, or FillFromParameters fails after the row was added.
  if (fStructure->FieldCount() == 0 && fRowCount == 0) CreateStructure(AParams);
  NewRow();
  FillFromParameters(AParams);
}

void TNxBatchRowsBuffer::UpdateMaxStrSize() {
  // Starting from zero makes the result describe the present rows only, not rows that were dropped
  // since the last call.
  for (Integer i = 0; i < fStructure->FieldCount(); ++i) fStructure->GetField(i)->MaxStrSize = 0;
  if (!fStructure->HasBlobs() || !fAllocated) return;
  const Integer size = fStructure->RecordSize();
  for (Integer r = 0; r < fRowCount; ++r) {
    fCurrentRow = r;
    const Byte* row = EnsureRecord();
    for (Integer i = 0; i < fStructure->FieldCount(); ++i) {
      PNxRowBufferField f = fStructure->GetField(i);
      if (f->fDataType != dtString || f->fBufferSize <= cBlockSlot || f->fFieldOffset + f->fBufferSize > size) continue;
      // The length is in bytes, not characters: a longest text "abc" gives 6. A slot without a
      // block has a length of 0 or less and cannot raise the maximum.
      f->MaxStrSize = std::max(f->MaxStrSize, BlockLength(row + f->fFieldOffset));
    }
  }
  fCurrentRow = fRowCount;
}

// ---------------------------------------------------------------------------
// CFxBufferFunc

void CFxBufferFunc::GetParam(TNxCustomRowBuffer* ARowBuffer, Integer AIndex, TNxParameter* AParam) {
  NX_ASSERT(ARowBuffer, u"GetParam without a row buffer");
  NX_ASSERT(AParam, u"GetParam without a parameter");
  // The parameter's kind picks the accessor, not the field's. The numeric accessors convert, so a
  // dtInteger field can fill a dtFloat parameter, while a number too large for the target raises
  // an error.
  switch (AParam->DataType()) {
    case dtString:
      AParam->SetAsString(ARowBuffer->GetStrData(AIndex));
      break;
    case dtInteger:
      AParam->SetAsInteger(ARowBuffer->GetIntData(AIndex));
      break;
    case dtFloat:
      AParam->SetAsFloat(ARowBuffer->GetFloatData(AIndex));
      break;
    case dtDate:
    case dtTime:
    case dtDateTime:
      AParam->SetAsDateTime(ARowBuffer->GetFloatData(AIndex));
      break;
    case dtVarBytes: {
      auto* raw = dynamic_cast<TNxRawParameter*>(AParam);
      NX_ASSERT(raw, u"A dtVarBytes parameter that is not raw");
      TMemoryStream stream;
      ARowBuffer->GetBlobData(AIndex, &stream);
      // Filling the stream left it at its end, so it is rewound before the parameter loads from
      // it.
      stream.SetPosition(0);
      raw->LoadDataFromStream(&stream);
      break;
    }
    case dtMemo: {
      auto* memo = dynamic_cast<TNxCustomMemoParameter*>(AParam);
      NX_ASSERT(memo, u"A dtMemo parameter that is not a memo");
      TMemoryStream stream;
      ARowBuffer->GetMemoData(AIndex, &stream);
      stream.SetPosition(0);
      memo->LoadDataFromStream(&stream);
      break;
    }
    case dtInt64:
      AParam->SetAsInt64(ARowBuffer->GetInt64Data(AIndex));
      break;
    default:
      ::AssertFailed(u"Unsupported parameter data type " + KindName(AParam->DataType()), __FILE__, __LINE__);
  }
}

void CFxBufferFunc::CreateParametersFromRowBuffer(TNxCustomRowBuffer* ARowBuffer, TNxParameters* AParams) {
  NX_ASSERT(ARowBuffer, u"CreateParametersFromRowBuffer without a row buffer");
  NX_ASSERT(AParams, u"CreateParametersFromRowBuffer without parameters");
  AParams->Clear();
  for (Integer i = 0; i < ARowBuffer->Structure()->FieldCount(); ++i) {
    const TNxRowBufferField& f = ARowBuffer->Structure()->Field(i);
    // The parameter is asked for with the field's kind, and GetParam then goes by the kind the
    // parameter reports. A value added by NewBoolData is a dtString field, so it is requested as a
    // string and not as a boolean.
    GetParam(ARowBuffer, i, AParams->NewFromDataType(f.fDataType, f.fFieldName));
  }
}

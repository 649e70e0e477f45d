/*
 * Keeps the rows of a dataset in memory and serves them to TDataSet through record buffers. A
 * buffer holds the row data, then the calculated fields, five bookmark bytes and one blob pointer
 * per blob field; OpenCursor checks the row size and builds the slot positions, then InternalOpen
 * derives the buffer offsets. Reading moves FRecordPos and copies the row there into a buffer
 * stamped with its identity; posting copies the buffer back into a row. Variants are deep-copied
 * between the two, while blobs are shared by reference count and copied on write. Sorting reorders
 * a list of row pointers, so bookmarks, which hold identities and not positions, still find their
 * rows.
 */
#include "adopted/nal/mt/MtMemDS.h"

#include "adopted/nal/mt/mtDBUtils.h"
#include "nx/zud/runtime/iPerformance.h"
#include "nx/zud/text/iZUDStrings.h"
#include "nx/zud/text/iZUDTypeCast.h"
#include "platform/text/Collation.h"
#include "platform/os/DialogServices.h"
#include "platform/runtime/Format.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

// Four bytes of identity, then one of flag, which is why the flag is addressed as FBookmarkOfs +
// 4.
constexpr Integer cBookmarkInfoSize = 5;  // identity and flag
// The slot holds a pointer to a heap Variant, not the value, so the width must not fall below
// sizeof(Variant*).
constexpr Integer cVariantWidth = 24;

const char16_t* const SMtInvalidFieldSize = u"Field '%s' has an invalid size %d";

// Null stands for a blob field without a value, so row and buffer copies can pass their pointers
// untested.
void BlobAddRef(TMtBlob* ABlob) {
  if (ABlob) ++ABlob->Refs;
}

// Frees the blob with its last reference. A pointer kept in a row, a buffer or a stream owns one
// reference, so whoever overwrites such a pointer has to release the old one exactly once.
void BlobRelease(TMtBlob* ABlob) {
  if (ABlob && --ABlob->Refs == 0) delete ABlob;
}

// Slots are packed without alignment, hence memcpy and not a cast: behind an integer slot of 1 + 4
// bytes the variant's flag stands at 5 and its pointer at 6.
Variant* VariantAt(const Byte* AData, Integer AFlagPos) {
  Variant* v = nullptr;
  std::memcpy(&v, AData + AFlagPos + 1, sizeof v);
  return v;
}

// Neither frees the old Variant nor touches the flag byte; the caller must have deleted the old
// value or know that the bytes are a copy owned elsewhere, as in CopyRowData.
void SetVariantAt(Byte* AData, Integer AFlagPos, Variant* AValue) {
  std::memcpy(AData + AFlagPos + 1, &AValue, sizeof AValue);
}

template <class T>
T ReadAs(const Byte* P) {
  T v;
  std::memcpy(&v, P, sizeof v);
  return v;
}

// A NaN is neither greater nor less than another value, so with floats it gives 0 against any of
// them.
template <class T>
Integer Compare3(T A, T B) {
  return A > B ? 1 : (A < B ? -1 : 0);
}

// The zero-terminated texts of a value slot, read at most to the slot's end.
String AnsiText(const Byte* P, Integer AWidth) {
  const char* c = reinterpret_cast<const char*>(P);
  // The bound keeps a text that fills its slot without a terminator from running into the next
  // field, and the max keeps a negative width from turning into a huge size_t.
  std::string s(c, strnlen(c, static_cast<size_t>(std::max(AWidth, 0))));
  return ZUDTypeCast::PAnsiCharToString(s.c_str());
}

// AWidth counts bytes: a wide string of size 10 has a slot of 22 bytes, thus at most 11 characters
// with the terminator.
String WideText(const Byte* P, Integer AWidth) {
  Integer AMaxChars = AWidth / 2;
  String s;
  for (Integer i = 0; i < AMaxChars; ++i) {
    char16_t c = ReadAs<char16_t>(P + 2 * i);
    if (c == 0) break;
    s.push_back(c);
  }
  return s;
}

// A row of a sort on one integer field: its value and identity as unsigned numbers that
// order like the signed ones, and its position before the sort.
struct TIntSortEntry {
  uint64_t Key;
  uint32_t Id;
  // Lets a sorted entry find its record in the old list, so the sort moves 16 bytes a row and
  // leaves the rows alone.
  uint32_t Row;
};

// Puts the items in ascending order of the number that kDigits bytes make, the byte
// ADigit(item, 0) the lowest, by a least-significant-digit radix sort: the counts of the
// bytes that may vary (bit d of AMayVary for byte d; a byte left out must be the same in
// every item) are taken in one pass, and a byte that is the same in every item is
// skipped. Each pass keeps the order of the one before, so equal numbers keep their order.
template <int kDigits, class T, class TDigit>
void RadixSortByBytes(std::vector<T>& AItems, TDigit ADigit, uint32_t AMayVary = (uint32_t(1) << kDigits) - 1) {
  // The mask of bytes has 32 bits, and the default argument shifts by kDigits, which the language
  // leaves undefined at 32.
  static_assert(kDigits > 0 && kDigits < 32);
  const size_t count = AItems.size();
  if (count < 2) return;
  std::array<int, kDigits> digits{};
  size_t used = 0;
  for (int d = 0; d < kDigits; ++d)
    if ((AMayVary >> d) & 1) digits[used++] = d;
  if (used == 0) return;
  // Counts taken once stay right for all passes, because a pass only reorders the items.
  std::vector<std::array<uint32_t, 256>> counts(used);
  for (auto& c : counts) c.fill(0);
  for (const T& e : AItems)
    for (size_t k = 0; k < used; ++k) ++counts[k][ADigit(e, digits[k])];
  std::vector<T> other(count);
  std::vector<T>* from = &AItems;
  std::vector<T>* to = &other;
  for (size_t k = 0; k < used; ++k) {
    const int d = digits[k];
    std::array<uint32_t, 256>& c = counts[k];
    // Any item serves for this test, so it does not matter that AItems may hold the order of an
    // earlier pass.
    if (c[ADigit(AItems.front(), d)] == count) continue;  // one value of this byte for all
    uint32_t at = 0;
    // Turns the counts into start places: counts 3, 0, 2 for the bytes 0, 1, 2 become 0, 3, 3, so
    // the first item with byte 2 goes to place 3.
    for (uint32_t& n : c) {
      const uint32_t here = n;
      n = at;
      at += here;
    }
    // Reading forward while the start place advances is what keeps items with an equal byte in
    // their order; the later passes rely on it.
    for (const T& e : *from) (*to)[c[ADigit(e, d)]++] = e;
    std::swap(from, to);
  }
  // After an odd number of passes the result lies in the second vector.
  if (from != &AItems) AItems.swap(*from);
}

// The bytes of a number that differ somewhere among the numbers whose bits ADiffer has
// (the bits in which some number differs from the first), as a mask of byte numbers.
uint32_t BytesThatDiffer(uint64_t ADiffer, int ABytes) {
  // For example 0x00010200 gives the mask 6, as only bytes 1 and 2 have a bit set.
  uint32_t mask = 0;
  for (int d = 0; d < ABytes; ++d)
    if ((ADiffer >> (8 * d)) & 0xFF) mask |= uint32_t(1) << d;
  return mask;
}

// The entries of a sort on one integer field, gathered in one walk over the rows: the
// bits in which some key and some identity differ from the first entry's, and whether
// the identities ascend as the entries were added (a table in creation order).
struct TIntSortEntries {
  // Entries must come in through Add: one pushed directly would be missing from the masks below,
  // and Sort could skip a byte in which it differs.
  std::vector<TIntSortEntry> Items;
  uint64_t KeysDiffer = 0;
  uint32_t IdsDiffer = 0;
  bool InIdOrder = true;

  // Called once a row: kept inline in the walk.
  [[gnu::always_inline]] void Add(const TIntSortEntry& AEntry) {
    if (!Items.empty()) {
      // Comparing with the first entry is enough: when two entries differ in a bit, at least one
      // of them differs from the first in that bit.
      const TIntSortEntry& first = Items.front();
      KeysDiffer |= AEntry.Key ^ first.Key;
      IdsDiffer |= AEntry.Id ^ first.Id;
      if (AEntry.Id < Items.back().Id) InIdOrder = false;
    }
    Items.push_back(AEntry);
  }

  // (Key, Id) in ascending order: 4 bytes of the identity, then 8 of the value. Entries
  // that already stand in identity order keep it through the passes over the value alone.
  void Sort() {
    // Keys from a small range need few passes; values from 0 to 1000 differ in two bytes, so two
    // passes replace eight.
    const uint32_t keyBytes = BytesThatDiffer(KeysDiffer, 8);
    if (InIdOrder) {
      RadixSortByBytes<8>(
          Items, [](const TIntSortEntry& e, int d) -> unsigned { return unsigned(e.Key >> (8 * d)) & 0xFF; }, keyBytes);
      return;
    }
    RadixSortByBytes<12>(
        Items,
        [](const TIntSortEntry& e, int d) -> unsigned {
          // Digits 0 to 3 are the identity and 4 to 11 the key, so the key passes run last and
          // decide, while the identity orders equal keys. The mask below shifts the key bytes by 4
          // to match this numbering.
          return d < 4 ? (e.Id >> (8 * d)) & 0xFF : unsigned(e.Key >> (8 * (d - 4))) & 0xFF;
        },
        BytesThatDiffer(IdsDiffer, 4) | (keyBytes << 4));
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// TMemoryRecord

namespace {

// Every row carries the pool it came from (null: the heap) in a word before it.
using TRowHeader = nx_detail::TNodePool*;
// Holds only for rows made by TMemoryRecord's operator new, which returns the address one header
// past the start of the block.
TRowHeader* HeaderOf(void* ARow) { return static_cast<TRowHeader*>(ARow) - 1; }

// Rounds up to a multiple of eight, 13 to 16 for example, so that a request can be compared with a
// pool's node size.
size_t PoolSize(size_t ASize) { return (ASize + 7) & ~size_t(7); }

// A block of ASize bytes from APool while the pool serves that size, else from the heap
// (AFromPool tells which).
void* TakeBlock(nx_detail::TNodePool* APool, size_t ASize, bool& AFromPool) {
  // A pool whose node size is 0 accepts any request; otherwise the rounded size must match. A row
  // of another size therefore falls back to the heap instead of failing.
  AFromPool = APool && (APool->NodeSize() == 0 || APool->NodeSize() == PoolSize(ASize));
  return AFromPool ? APool->Take(ASize) : ::operator new(ASize);
}

}  // namespace

// A heap row gets the header too, with null in it, so that operator delete can treat both kinds
// alike.
void* TMemoryRecord::operator new(size_t ASize) { return operator new(ASize, nullptr); }

// The header names the pool only when the block really came from it, because operator delete
// decides by the header alone where the memory goes.
void* TMemoryRecord::operator new(size_t ASize, nx_detail::TNodePool* APool) {
  bool pooled;
  auto* header = static_cast<TRowHeader*>(TakeBlock(APool, sizeof(TRowHeader) + ASize, pooled));
  *header = pooled ? APool : nullptr;
  return header + 1;
}

// Runs after the destructor, but the header lies before the object and is still readable. Null has
// to leave first, since stepping back from it would give a wild address.
void TMemoryRecord::operator delete(void* APtr) {
  if (!APtr) return;
  TRowHeader* header = HeaderOf(APtr);
  if (*header)
    (*header)->Give(header);
  else
    ::operator delete(header);
}

// The language calls this form when a constructor throws during new with a pool; the header still
// tells where the block belongs.
void TMemoryRecord::operator delete(void* APtr, nx_detail::TNodePool*) { operator delete(APtr); }

// With AUpdateParent the row joins the end of the table's list and gets an identity; without it
// the row is only sized for the table.
TMemoryRecord::TMemoryRecord(TMtMemoryData* AMemoryData, bool AUpdateParent) {
  SetMemoryData(AMemoryData, AUpdateParent, -1);
}

// Index -1 means a search through the list. Code that knows the row's position calls
// DropMemoryData before the delete, and then this finds no table and does nothing.
TMemoryRecord::~TMemoryRecord() { SetMemoryData(nullptr, false, -1); }

// A linear search, so its cost grows with the table. The result is -1 for a detached row and for
// one that is not in the table's list.
Integer TMemoryRecord::Index() const {
  if (!FMemoryData) return -1;
  const auto& list = FMemoryData->FRecords;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<Integer>(it - list.begin());
}

// AValue is the position after the move: in A B C D, giving A the index 2 makes B C A D. A value
// out of range goes to the nearer end, and a row outside the list stays outside.
void TMemoryRecord::SetIndex(Integer AValue) {
  Integer current = Index();
  if (current < 0 || current == AValue) return;
  auto& list = FMemoryData->FRecords;
  AValue = std::clamp<Integer>(AValue, 0, static_cast<Integer>(list.size()) - 1);
  list.erase(list.begin() + current);
  list.insert(list.begin() + AValue, this);
}

// AIndex is a hint that saves the search. It is checked against the list, so a wrong one costs
// time but removes no other row.
void TMemoryRecord::DropMemoryData(Integer AIndex) {
  if (!FMemoryData) return;
  auto& list = FMemoryData->FRecords;
  if (AIndex >= 0 && AIndex < static_cast<Integer>(list.size()) && list[static_cast<size_t>(AIndex)] == this) {
    list.erase(list.begin() + AIndex);
  } else {
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
  }
  // FRowsInPools has to match the listed rows exactly, because ClearRecords compares it with the
  // list's size to decide whether rows need freeing one by one.
  if (FInPools) {
    --FMemoryData->FRowsInPools;
    FInPools = false;
  }
  // Comes before FMemoryData is cleared, as only the table knows where the variant slots lie.
  ReleaseValues();
  FMemoryData = nullptr;
}

// Variants go first, while FData still holds their pointers. The list is not touched, so
// ClearRecords can call this after emptying it.
void TMemoryRecord::ReleaseValues() {
  if (FData && FMemoryData) FMemoryData->ReleaseVariants(FData.get());
  for (TMtBlob* b : FBlobs) BlobRelease(b);
  FBlobs.clear();
  FData.reset();
}

// Attaching to a new table gives the row zeroed values; what it held before is freed. The same
// table again is no change and keeps the values.
void TMemoryRecord::SetMemoryData(TMtMemoryData* AValue, bool AUpdateParent, Integer AIndex) {
  if (FMemoryData == AValue) return;
  if (FMemoryData) DropMemoryData(AIndex);
  if (!AValue) return;
  if (AUpdateParent) {
    AValue->FRecords.push_back(this);
    // The counter starts over only when the table has no rows left, so listed rows have distinct
    // identities.
    FID = ++AValue->FLastID;
  }
  FMemoryData = AValue;
  // One null entry per blob field, so that a field's Offset can index the list from the start.
  FBlobs.assign(static_cast<size_t>(AValue->BlobFieldCount()), nullptr);
  // An open table knows its row size (the buffers copy that many bytes into the row).
  const size_t size = static_cast<size_t>(
      AValue->FActive ? std::max(AValue->FRecordSize, 1)
                      : std::clamp<Int64>(AValue->CalcRecordSize(), 1, TMtMemoryData::cMaxRecordSize));
  // A row in the table's list is freed before its pools go (ClearRecords); a row only
  // sized for the table takes its values from the heap.
  nx_detail::TNodePool* pool = AUpdateParent ? AValue->FValuePool.get() : nullptr;
  bool pooled;
  Byte* data = static_cast<Byte*>(TakeBlock(pool, size, pooled));
  // Zero flags mean that no field has a value, and zero variant slots read as null pointers;
  // without this the release code would delete whatever bytes stood there.
  std::memset(data, 0, size);
  // The deleter remembers the pool, or null for the heap, since TakeBlock may have fallen back to
  // the heap although a pool was given.
  FData = std::unique_ptr<Byte[], TDataRelease>(data, TDataRelease{pooled ? pool : nullptr});
}

// ---------------------------------------------------------------------------
// TMtMemoryData: layout

TMtMemoryData::TMtMemoryData(TComponent* AOwner) : TDataSet(AOwner) {}

void TMtMemoryData::BeforeDestruction() {
  TDataSet::BeforeDestruction();
  // The list only borrows its field pointers, so clearing it frees no field.
  FIndexList.clear();
  ClearRecords();
}

TMtMemoryData::~TMtMemoryData() {
  // Normally empty already (BeforeDestruction); a table deleted directly frees its rows here.
  while (!FRecords.empty()) {
    // Taking the last row gives DropMemoryData its exact index, so the list is neither searched
    // nor shifted.
    TMemoryRecord* r = FRecords.back();
    r->DropMemoryData(static_cast<Integer>(FRecords.size()) - 1);
    delete r;
  }
}

namespace {

// The value width of a stored type, counted in 64 bits: a size near the integers' end
// gives a width beyond them. False for blob and unsupported types.
bool StoredWidth(TFieldType AType, Int64 ASize, Int64& AWidth) {
  // The widths leave out the flag byte that stands before each value. Texts include a terminator:
  // a string of size 10 takes 11 bytes, a wide one 22.
  switch (AType) {
    case ftString:
    case ftFixedChar: AWidth = ASize + 1; return true;
    case ftSmallint:
    case ftWord:
    case ftBoolean: AWidth = 2; return true;
    case ftInteger:
    case ftDate:
    case ftTime:
    case ftAutoInc: AWidth = 4; return true;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint: AWidth = 8; return true;
    case ftBCD: AWidth = 34; return true;
    case ftBytes: AWidth = ASize; return true;
    case ftVarBytes: AWidth = ASize + 2; return true;
    case ftWideString: AWidth = (ASize + 1) * 2; return true;
    // Stored, but without value bytes: such a field takes just its flag byte in the row.
    case ftADT: AWidth = 0; return true;
    case ftVariant: AWidth = cVariantWidth; return true;
    case ftGuid: AWidth = 39; return true;
    default: AWidth = 0; return false;
  }
}

}  // namespace

// A width outside the 32-bit range is held at the limit instead of wrapping. Whether the type has
// a slot is told by the result and not by AWidth, because 0 is a real width as well.
bool TMtMemoryData::StoredValueWidth(TFieldType AType, Integer ASize, Integer& AWidth) {
  Int64 width = 0;
  const bool stored = StoredWidth(AType, ASize, width);
  AWidth = static_cast<Integer>(std::clamp<Int64>(width, std::numeric_limits<Integer>::min(),
                                                  std::numeric_limits<Integer>::max()));
  return stored;
}

// Supported types either have a slot in the row or are blobs, whose bytes live in TMtBlob objects.
// The size passed is 0 because only the yes or no counts here.
bool TMtMemoryData::IsSupportedFieldType(TFieldType AType) {
  Integer width;
  if (StoredValueWidth(AType, 0, width)) return true;
  switch (AType) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo: return true;
    default: return false;
  }
}

// Summed in 64 bits so that huge sizes reach the check in OpenCursor unwrapped. An integer, a
// float and a string of 10 take 5 + 9 + 12 = 26 bytes, flags included.
Int64 TMtMemoryData::CalcRecordSize() const {
  Int64 size = 0;
  TFieldDefs& defs = const_cast<TMtMemoryData*>(this)->FieldDefs();
  for (Integer i = 0; i < defs.Count(); ++i) {
    Int64 width;
    if (StoredWidth(defs.Items(i)->DataType(), defs.Items(i)->Size(), width)) size += 1 + width;
  }
  return size;
}

// Places the slots in the order of the definitions: an integer, a float and a string of 10 get the
// positions 0, 5 and 14. A definition without a slot gets the position of the one after it and is
// told apart by its width of -1.
void TMtMemoryData::BuildOffsets() {
  TFieldDefs& defs = FieldDefs();
  FOffsets.assign(static_cast<size_t>(defs.Count()), 0);
  FValueWidths.assign(static_cast<size_t>(defs.Count()), -1);
  FVariantPos.clear();
  Integer pos = 0;
  for (Integer i = 0; i < defs.Count(); ++i) {
    FOffsets[static_cast<size_t>(i)] = static_cast<Word>(pos);
    Integer width;
    if (StoredValueWidth(defs.Items(i)->DataType(), defs.Items(i)->Size(), width)) {
      FValueWidths[static_cast<size_t>(i)] = width;
      // Kept apart so that copying and freeing a row visit just the variant slots; an empty list
      // is also a condition for dropping pooled rows whole in ClearRecords.
      if (defs.Items(i)->DataType() == ftVariant) FVariantPos.push_back(pos);
      pos += 1 + width;
    }
  }
}

// Gives the position of the flag byte, the value starting one behind it. The result is -1 for a
// field without a slot, such as a blob, or one whose number is not positive.
Integer TMtMemoryData::ValuePos(const TField* AField) const {
  // Binding gives a data field the number of the definition of its name.
  Integer i = AField->FieldNo() - 1;
  if (i < 0 || i >= static_cast<Integer>(FValueWidths.size()) || FValueWidths[static_cast<size_t>(i)] < 0) return -1;
  return FOffsets[static_cast<size_t>(i)];
}

// The pointers follow the five bookmark bytes directly, at whatever alignment that gives, so they
// are read and written with memcpy.
Integer TMtMemoryData::ComputeBlobOffset() {
  FBlobOfs = FBookmarkOfs + cBookmarkInfoSize;
  return FBlobOfs;
}

// Saves regrowing the list during a load. The number of rows stays the same, and a smaller value
// does not shrink the list.
void TMtMemoryData::SetCapacity(Integer AValue) {
  if (AValue > 0) FRecords.reserve(static_cast<size_t>(AValue));
}

// Null for a position outside the list, such as the -1 of a cursor before the first row, so
// callers test the result instead of the range.
TMemoryRecord* TMtMemoryData::Records(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= static_cast<Integer>(FRecords.size())) return nullptr;
  return FRecords[static_cast<size_t>(AIndex)];
}

// ---------------------------------------------------------------------------
// Opening and closing

void TMtMemoryData::OpenCursor(bool AInfoQuery) {
  if (!AInfoQuery) {
    // Existing field objects take precedence: the old definitions go, so that they can be built
    // anew from the fields below.
    if (FieldCount() > 0) FieldDefs().Clear();
    if (FieldDefs().Count() == 0)
      for (TField* f : Fields())
        if (f->FieldKind() == fkData && !IsSupportedFieldType(f->DataType()))
          DatabaseErrorFmt(DBConsts::SUnknownFieldType, {f->DisplayName()}, this);
    InitFieldDefsFromFields();
    // A size below zero is no size for a type whose width follows its size: the width
    // would move the slots after it back over the ones before it.
    for (Integer i = 0; i < FieldDefs().Count(); ++i) {
      const TFieldDef* def = FieldDefs().Items(i);
      Integer width = 0, unsized = 0;
      if (def->Size() < 0 && StoredValueWidth(def->DataType(), def->Size(), width) &&
          StoredValueWidth(def->DataType(), 0, unsized) && width != unsized) {
        const TField* f = FindField(def->Name());
        DatabaseErrorFmt(SMtInvalidFieldSize, {f ? f->DisplayName() : def->Name(), def->Size()}, this);
      }
    }
    // Checked before any position is built or row allocated, so a row too wide stops the opening
    // while nothing depends on its layout yet.
    const Int64 size = CalcRecordSize();
    if (size > cMaxRecordSize)
      throw EMtMemDSRecordSizeOverflow(Format(
          u"Bola prekročená veľkosť pamäte pre riadok datasetu (max. možná veľkosť %0:d, aktuálna veľkosť %1:d).",
          {cMaxRecordSize, size}));
    BuildOffsets();
  }
  FActive = true;
  TDataSet::OpenCursor(AInfoQuery);
}

// The order counts: the fields are bound before the sizes that depend on them are asked for, and
// each offset builds on the one before. With 26 bytes of row data and 9 of calculated fields, the
// bookmark starts at 35 and the blob pointers at 40; two pointers of 8 bytes make a buffer of 56.
void TMtMemoryData::InternalOpen() {
  SetupBookmarkSize();
  if (DefaultFields()) CreateFields();
  BindFields(true);
  FRecordSize = static_cast<Integer>(CalcRecordSize());  // at most cMaxRecordSize (OpenCursor)
  FBookmarkOfs = FRecordSize + CalcFieldsSize();
  ComputeBlobOffset();
  FRecBufSize = FBlobOfs + BlobFieldCount() * static_cast<Integer>(sizeof(TMtBlob*));
  InternalFirst();
}

// The rows go first, while the layout that finds their variants still holds. The sort fields are
// forgotten because fields created for the opening are destroyed here, which would leave their
// pointers dangling.
void TMtMemoryData::InternalClose() {
  ClearRecords();
  FAutoInc = 1;
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  FIndexList.clear();
  FActive = false;
}

void TMtMemoryData::SetActive(bool AValue) {
  if (AValue || !Active()) {
    TDataSet::SetActive(AValue);
    return;
  }
  // Closing drops a pending insert or edit without the cancel processing and its events.
  if (!Destroying()) DoBeforeClose();
  // The state changes before the cursor closes, so whatever runs during the closing no longer sees
  // an edit or insert in progress.
  SetState(dsInactive);
  CloseCursor();
  if (!Destroying()) DoAfterClose();
}

void TMtMemoryData::InternalHandleException() { ApplicationHandleException(this); }

void TMtMemoryData::InternalInitFieldDefs() {
  if (!OnGetFieldFormatDecimalPlaces) return;
  for (TField* f : Fields()) {
    auto* ff = dynamic_cast<TFloatField*>(f);
    // A display format that is already set wins, and fields other than floats are passed over.
    if (!ff || !ff->DisplayFormat.empty()) continue;
    Byte places = 0, mandatory = 0;
    if (!OnGetFieldFormatDecimalPlaces(this, f, places, mandatory)) continue;
    NX_ASSERT(places >= mandatory, u"ADecimalPlaces < AMandatoryDecimalPlaces");
    // A count of zero or less gives an empty text, as when the decimal places use up the whole
    // display width.
    auto repeat = [](char16_t c, Integer n) { return n > 0 ? String(static_cast<size_t>(n), c) : String(); };
    // With a display width of 10 and 2 places this is seven '#' followed by "0,"; the comma asks
    // for thousand separators.
    String format = repeat(u'#', f->DisplayWidth() - places - 1) + u"0,";
    if (places > 0)
      format += u"." + repeat(u'0', mandatory) + repeat(u'#', std::max<Integer>(places - mandatory, 9));
    ff->DisplayFormat = format;
  }
}

// ---------------------------------------------------------------------------
// Rows

void TMtMemoryData::ClearRecords() {
  // No destructor runs on this path, so a counted row that owned anything on the heap would leak
  // it; AddRecord counts with that in mind.
  if (FRowsInPools == FRecords.size() && FVariantPos.empty()) {
    // Every row is only blocks of the two pools: they go back whole with the pools below.
    FRecords.clear();  // keeps the capacity
  } else {
    // The rows leave the list at once and are freed in address order: after a sort the
    // list order is scattered over the heap, and walking it would miss the caches.
    std::vector<TMemoryRecord*> rows(FRecords.begin(), FRecords.end());
    FRecords.clear();
    RadixSortByBytes<sizeof(TMemoryRecord*)>(rows, [](TMemoryRecord* r, int d) -> unsigned {
      return unsigned(reinterpret_cast<uintptr_t>(r) >> (8 * d)) & 0xFF;
    });
    for (TMemoryRecord* r : rows) {
      // The row is detached by hand, values first, so that its destructor finds no table and does
      // not search the list.
      r->ReleaseValues();
      r->FMemoryData = nullptr;
      delete r;
    }
  }
  FRowsInPools = 0;
  // No row is out any more: the pools' memory goes back with them.
  FRecordPool = std::make_unique<nx_detail::TNodePool>();
  FValuePool = std::make_unique<nx_detail::TNodePool>();
  // No row holds an identity any more, so the numbers may start over; -1 puts the cursor before
  // the first row.
  FLastID = cNoRowID;
  FRecordPos = -1;
}

// A pending edit is settled before its row disappears, and the buffers are cleared after the rows
// so that they do not go on showing them. A closed table is left as it is.
void TMtMemoryData::EmptyTable() {
  if (!Active()) return;
  CheckBrowseMode();
  ClearRecords();
  ClearBuffers();
  DataEvent(deDataSetChange, 0);
}

// The constructor lists and numbers the row. It counts as pooled only when both of its blocks came
// from the table's present pools and it has no blob entries and no variant slots, that is, when
// nothing in it needs a destructor.
TMemoryRecord* TMtMemoryData::AddRecord() {
  TMemoryRecord* r = new (FRecordPool.get()) TMemoryRecord(this);
  if (*HeaderOf(r) == FRecordPool.get() && r->FData.get_deleter().Pool == FValuePool.get() &&
      r->FBlobs.capacity() == 0 && FVariantPos.empty()) {
    r->FInPools = true;
    ++FRowsInPools;
  }
  return r;
}

// The row is made at the end and then moved, so it has the newest identity even when it stands
// first.
TMemoryRecord* TMtMemoryData::InsertRecordAt(Integer AIndex) {
  TMemoryRecord* r = AddRecord();
  r->SetIndex(AIndex);
  return r;
}

// After the byte copy both sides would hold the same Variant pointers and both would delete them,
// so each is replaced by a copy of its own. ADest and ASource must be different rows, because the
// first step frees what ADest holds.
void TMtMemoryData::CopyRowData(Byte* ADest, const Byte* ASource) const {
  ReleaseVariants(ADest);
  std::memcpy(ADest, ASource, static_cast<size_t>(FRecordSize));
  for (Integer pos : FVariantPos)
    if (Variant* v = VariantAt(ASource, pos)) SetVariantAt(ADest, pos, new Variant(*v));
}

// Setting the slot to null makes a second call harmless. The flag byte keeps its value, so callers
// overwrite or drop the bytes afterwards.
void TMtMemoryData::ReleaseVariantSlots(Byte* AData) const {
  for (Integer pos : FVariantPos) {
    delete VariantAt(AData, pos);
    SetVariantAt(AData, pos, nullptr);
  }
}

// ABlobIndex is the field's Offset among the blob fields. The pointer is borrowed: whoever keeps
// it must add a reference.
TMtBlob* TMtMemoryData::BufferBlob(TRecordBuffer ABuffer, Integer ABlobIndex) const {
  TMtBlob* b = nullptr;
  std::memcpy(&b, ABuffer + FBlobOfs + ABlobIndex * static_cast<Integer>(sizeof b), sizeof b);
  return b;
}

// Takes over the caller's reference to AValue and gives up the one the buffer held, so a caller
// that shares a blob adds a reference first.
void TMtMemoryData::SetBufferBlob(TRecordBuffer ABuffer, Integer ABlobIndex, TMtBlob* AValue) const {
  TMtBlob* old = BufferBlob(ABuffer, ABlobIndex);
  std::memcpy(ABuffer + FBlobOfs + ABlobIndex * static_cast<Integer>(sizeof AValue), &AValue, sizeof AValue);
  BlobRelease(old);
}

// Leaves null pointers behind, so a buffer may be initialised again or freed later without a
// double release.
void TMtMemoryData::ReleaseBufferBlobs(TRecordBuffer ABuffer) const {
  for (Integer i = 0; i < BlobFieldCount(); ++i) SetBufferBlob(ABuffer, i, nullptr);
}

// The reference to AValue is used up in every outcome, stored or released, so the caller must not
// release it again, not even when this throws.
void TMtMemoryData::SetBlobData(TRecordBuffer ABuffer, Integer ABlobIndex, TMtBlob* AValue) {
  if (ABuffer != ActiveBuffer()) {
    BlobRelease(AValue);
    return;
  }
  if (State() == dsFilter) {
    BlobRelease(AValue);
    DatabaseError(DBConsts::SNotEditing, this);
  }
  SetBufferBlob(ABuffer, ABlobIndex, AValue);
}

// The calculated fields come last because they are worked out from the values just loaded. The
// variants are copied, the blobs only shared.
void TMtMemoryData::LoadBufferFromRecord(TMemoryRecord* ARecord, TRecordBuffer ABuffer) {
  CopyRowData(ABuffer, ARecord->FData.get());
  StampBufferBookmark(ARecord, ABuffer);
  for (Integer i = 0; i < BlobFieldCount() && i < static_cast<Integer>(ARecord->FBlobs.size()); ++i) {
    TMtBlob* b = ARecord->FBlobs[static_cast<size_t>(i)];
    // The buffer needs a reference of its own beside the row's, as either may drop the blob first.
    BlobAddRef(b);
    SetBufferBlob(ABuffer, i, b);
  }
  GetCalcFields(ABuffer);
}

void TMtMemoryData::StoreBufferAt(TRecordBuffer ABuffer, Integer AIndex) {
  if (TMemoryRecord* r = Records(AIndex)) StoreBuffer(ABuffer, r);
}

// The counterpart of LoadBufferFromRecord, without the bookmark and the calculated fields. A blob
// the edit did not touch is the same object on both sides: it gains one reference, loses one and
// ends with the count it had.
void TMtMemoryData::StoreBuffer(TRecordBuffer ABuffer, TMemoryRecord* ARecord) {
  if (State() == dsFilter) DatabaseError(DBConsts::SNotEditing, this);
  CopyRowData(ARecord->FData.get(), ABuffer);
  for (Integer i = 0; i < BlobFieldCount() && i < static_cast<Integer>(ARecord->FBlobs.size()); ++i) {
    TMtBlob* b = BufferBlob(ABuffer, i);
    BlobAddRef(b);
    BlobRelease(ARecord->FBlobs[static_cast<size_t>(i)]);
    ARecord->FBlobs[static_cast<size_t>(i)] = b;
  }
}

// All autoinc data fields of the row get the same number, and the counter moves on once per row,
// not once per field. A value already in the buffer is overwritten.
void TMtMemoryData::AssignAutoIncValues(TRecordBuffer ABuffer) {
  bool any = false;
  for (TField* f : Fields()) {
    if (f->FieldKind() != fkData || f->DataType() != ftAutoInc) continue;
    Integer pos = ValuePos(f);
    if (pos < 0) continue;
    ABuffer[pos] = 1;
    std::memcpy(ABuffer + pos + 1, &FAutoInc, sizeof FAutoInc);
    any = true;
  }
  if (any) ++FAutoInc;
}

// ---------------------------------------------------------------------------
// Record buffers

TRecordBuffer TMtMemoryData::AllocRecordBuffer() {
  // The empty parentheses zero the bytes, so variant and blob pointers start as null and the
  // buffer can be released at any time. At least one byte is allocated.
  return new Byte[static_cast<size_t>(std::max(FRecBufSize, 1))]();
}

// What the buffer owns must go before its bytes do. The caller's pointer becomes null, so a second
// call does nothing.
void TMtMemoryData::FreeRecordBuffer(TRecordBuffer& ABuffer) {
  if (!ABuffer) return;
  ReleaseBufferBlobs(ABuffer);
  ReleaseVariants(ABuffer);
  delete[] ABuffer;
  ABuffer = nullptr;
}

// The owned values are released before the wipe, which would otherwise lose the variant pointers.
// The wipe may stop at FBlobOfs because the blob pointers behind it are null already.
void TMtMemoryData::InternalInitRecord(TRecordBuffer ABuffer) {
  ReleaseVariants(ABuffer);
  ReleaseBufferBlobs(ABuffer);
  std::memset(ABuffer, 0, static_cast<size_t>(FBlobOfs));
}

void TMtMemoryData::InitRecord(TRecordBuffer ABuffer) {
  TDataSet::InitRecord(ABuffer);
  MarkBufferInserted(ABuffer);
}

// cNoRowID tells that no stored row stands behind the buffer; BookmarkValid refuses it.
void TMtMemoryData::MarkBufferInserted(TRecordBuffer ABuffer) {
  Integer id = cNoRowID;
  std::memcpy(ABuffer + FBookmarkOfs, &id, sizeof id);
  ABuffer[FBookmarkOfs + 4] = bfInserted;
}

// Ties the buffer to its row by identity, so the link outlasts sorting, inserting and deleting of
// other rows.
void TMtMemoryData::StampBufferBookmark(TMemoryRecord* ARecord, TRecordBuffer ABuffer) {
  Integer id = ARecord->FID;
  std::memcpy(ABuffer + FBookmarkOfs, &id, sizeof id);
  ABuffer[FBookmarkOfs + 4] = bfCurrent;
}

// Calculated values lie between the row data and the bookmark bytes, so neither of these is
// touched.
void TMtMemoryData::ClearCalcFields(TRecordBuffer ABuffer) {
  std::memset(ABuffer + FRecordSize, 0, static_cast<size_t>(CalcFieldsSize()));
}

void TMtMemoryData::GetBookmarkData(TRecordBuffer ABuffer, TBookmark& AData) {
  AData.resize(4);
  std::memcpy(AData.data(), ABuffer + FBookmarkOfs, 4);
}

// A bookmark of less than 4 bytes counts as none. The flag byte has its own setter and stays as it
// is.
void TMtMemoryData::SetBookmarkData(TRecordBuffer ABuffer, const TBookmark& AData) {
  Integer id = cNoRowID;
  if (AData.size() >= 4) std::memcpy(&id, AData.data(), 4);
  std::memcpy(ABuffer + FBookmarkOfs, &id, sizeof id);
}

TBookmarkFlag TMtMemoryData::GetBookmarkFlag(TRecordBuffer ABuffer) {
  return static_cast<TBookmarkFlag>(ABuffer[FBookmarkOfs + 4]);
}

void TMtMemoryData::SetBookmarkFlag(TRecordBuffer ABuffer, TBookmarkFlag AValue) {
  ABuffer[FBookmarkOfs + 4] = AValue;
}

// ---------------------------------------------------------------------------
// Bookmarks and navigation

bool TMtMemoryData::BookmarkValid(const TBookmark& ABookmark) {
  // Tests only whether the identity can have been given out. That of a deleted row still passes,
  // and InternalGotoBookmark then finds no row and leaves the cursor where it is.
  if (ABookmark.size() != 4 || !FActive) return false;
  Integer id = ReadAs<Integer>(ABookmark.data());
  return id != cNoRowID && id <= FLastID;
}

// Orders by identity, that is by creation and not by present position. A missing bookmark comes
// before a present one.
Integer TMtMemoryData::CompareBookmarks(const TBookmark& ABookmark1, const TBookmark& ABookmark2) {
  bool has1 = ABookmark1.size() >= 4, has2 = ABookmark2.size() >= 4;
  if (!has1 && !has2) return 0;
  if (!has2) return 1;
  if (!has1) return -1;
  return Compare3(ReadAs<Integer>(ABookmark1.data()), ReadAs<Integer>(ABookmark2.data()));
}

// Tests the row at FRecordPos, so callers move the cursor first. The row goes into the temporary
// buffer, and the state dsFilter makes ResolveActiveBuffer send the handler's field reads there.
bool TMtMemoryData::RecordFilter() {
  if (!OnFilterRecord()) return true;
  if (FRecordPos < 0 || FRecordPos >= static_cast<Integer>(FRecords.size())) return false;
  TDataSetState saved = State();
  // Also stands when the handler throws before setting it: the exception is reported and the row
  // accepted.
  bool accept = true;
  SetTempState(dsFilter);
  try {
    LoadBufferFromRecord(FRecords[static_cast<size_t>(FRecordPos)], TempBuffer());
    OnFilterRecord()(this, accept);
  } catch (...) {
    ApplicationHandleException(this);
  }
  // Must also happen after a handler's exception, or later field reads would still go to the
  // temporary buffer.
  SetTempState(saved);
  return accept;
}

// The buffer is filled only for grOK. On the way forward the cursor ends on the last row at the
// latest, on the way back at -1, before the first.
TGetResult TMtMemoryData::GetRecord(TRecordBuffer ABuffer, TGetMode AGetMode, bool ADoCheck) {
  const Integer count = static_cast<Integer>(FRecords.size());
  const bool filtered = Filtered();
  TGetResult result = grOK;
  switch (AGetMode) {
    case gmCurrent:
      if (FRecordPos < 0 || FRecordPos >= count || (filtered && !RecordFilter())) result = grError;
      break;
    case gmNext:
      // Covers the empty table too: with no rows and the cursor at -1, the test is -1 >= -1.
      if (FRecordPos >= count - 1) {
        result = grEOF;
      } else {
        bool accepted;
        do {
          ++FRecordPos;
          accepted = !filtered || RecordFilter();
        } while (!accepted && FRecordPos < count - 1);
        if (!accepted) {
          result = grEOF;
          // All remaining rows were refused; with the cursor on the last one the next gmNext ends
          // at once.
          FRecordPos = count - 1;
        }
      }
      break;
    case gmPrior:
      if (FRecordPos <= 0) {
        result = grBOF;
        // From -1 a following gmNext starts with row 0.
        FRecordPos = -1;
      } else {
        bool accepted;
        do {
          --FRecordPos;
          accepted = !filtered || RecordFilter();
        } while (!accepted && FRecordPos > 0);
        if (!accepted) {
          result = grBOF;
          FRecordPos = -1;
        }
      }
      break;
  }
  if (result == grOK)
    LoadBufferFromRecord(FRecords[static_cast<size_t>(FRecordPos)], ABuffer);
  else if (result == grError && ADoCheck)
    DatabaseError(DBConsts::SNoDataFound, this);
  return result;
}

void TMtMemoryData::InternalGotoBookmark(const TBookmark& ABookmark) {
  if (ABookmark.size() < 4) return;
  Integer id = ReadAs<Integer>(ABookmark.data());
  // Record ids are unique, so the search may start where the bookmark most likely points: at
  // the current record and on from it in both directions. A walk over bookmarks in the table's
  // order (a copy of the selected rows, the resync after each move) then finds each record in
  // a step or two instead of scanning the table from its start.
  const Integer count = static_cast<Integer>(FRecords.size());
  // A cursor before the first row starts at 0. The loop then tries pairs outwards: from 5 it looks
  // at 5 and 4, then 6 and 3, until both sides have left the list.
  const Integer start = std::clamp<Integer>(FRecordPos, 0, std::max<Integer>(count - 1, 0));
  for (Integer d = 0; d < count; ++d) {
    const Integer after = start + d, before = start - d - 1;
    if (after >= count && before < 0) break;
    Integer found = -1;
    if (after < count && FRecords[after]->FID == id)
      found = after;
    else if (before >= 0 && FRecords[before]->FID == id)
      found = before;
    if (found < 0) continue;
    Integer previous = FRecordPos;
    FRecordPos = found;
    // RecordFilter looks at the cursor's row, so the cursor has to move before the test and goes
    // back when the row is refused.
    if (Filtered() && !RecordFilter()) FRecordPos = previous;
    return;
  }
}

void TMtMemoryData::InternalSetToRecord(TRecordBuffer ABuffer) {
  TBookmark bookmark;
  GetBookmarkData(ABuffer, bookmark);
  InternalGotoBookmark(bookmark);
}

// Counts from 1 over all rows, including those the filter hides. A cursor before the first row
// gives 1, or 0 when the table is empty.
Integer TMtMemoryData::GetRecNo() {
  CheckActive();
  UpdateCursorPos();
  if (FRecordPos == -1 && !FRecords.empty()) return 1;
  return FRecordPos + 1;
}

// A number outside the table is ignored without any event. Once DoBeforeScroll has run,
// DoAfterScroll follows even when Resync throws, so handlers see the pair.
void TMtMemoryData::SetRecNoValue(Integer AValue) {
  if (AValue < 1 || AValue > static_cast<Integer>(FRecords.size())) return;
  DoBeforeScroll();
  FRecordPos = AValue - 1;
  try {
    Resync(0);
  } catch (...) {
    DoAfterScroll();
    throw;
  }
  DoAfterScroll();
}

// On an open table a pending edit is settled before the filter changes, and the cursor goes to the
// first row because the current one may no longer pass.
void TMtMemoryData::SetFilteredValue(bool AValue) {
  if (!Active()) {
    TDataSet::SetFilteredValue(AValue);
    return;
  }
  CheckBrowseMode();
  if (Filtered() == AValue) return;
  TDataSet::SetFilteredValue(AValue);
  First();
}

void TMtMemoryData::SetOnFilterRecordValue(const TFilterRecordEvent& AValue) {
  if (!Active()) {
    TDataSet::SetOnFilterRecordValue(AValue);
    return;
  }
  CheckBrowseMode();
  TDataSet::SetOnFilterRecordValue(AValue);
  // A new handler changes which rows show only while the filter is on.
  if (Filtered()) First();
}

// A row still being inserted has no stored data, so the flag has to be bfCurrent. UpdateCursorPos
// then brings FRecordPos to the row the active buffer shows. The variants in the copied bytes
// still belong to the row, so ABuffer must not be released as their owner.
bool TMtMemoryData::GetCurrentRecord(TRecordBuffer ABuffer) {
  if (!Active() || IsEmpty() || GetBookmarkFlag(TDataSet::ActiveBuffer()) != bfCurrent) return false;
  UpdateCursorPos();
  TMemoryRecord* r = Records(FRecordPos);
  if (!r) return false;
  // The row data only; a variant slot is copied as the reference the row owns.
  std::memcpy(ABuffer, r->FData.get(), static_cast<size_t>(FRecordSize));
  return true;
}

// ---------------------------------------------------------------------------
// Field values

bool TMtMemoryData::ResolveActiveBuffer(TRecordBuffer& ABuffer) {
  // The state decides which buffer a field works on. An empty table in browse state and any state
  // not listed give null, and callers then treat the field as without a buffer.
  ABuffer = nullptr;
  switch (State()) {
    case dsBrowse:
      if (!IsEmpty()) ABuffer = TDataSet::ActiveBuffer();
      break;
    case dsEdit:
    case dsInsert: ABuffer = TDataSet::ActiveBuffer(); break;
    case dsCalcFields: ABuffer = CalcBuffer(); break;
    case dsFilter: ABuffer = TempBuffer(); break;
    default: break;
  }
  return ABuffer != nullptr;
}

// The result tells whether the field has a value; a null ABuffer asks only that. Fields with a
// positive number read from the row data or the blob pointers, the others from the calculated
// area.
bool TMtMemoryData::GetFieldData(TField* AField, void* ABuffer) {
  TRecordBuffer rec;
  if (!ResolveActiveBuffer(rec)) return false;
  if (AField->FieldNo() > 0) {
    // A blob holds a value when its bytes are not empty (the blob lives beside the row data).
    if (AField->IsBlob()) {
      TMtBlob* b = AField->Offset() < BlobFieldCount() ? BufferBlob(rec, AField->Offset()) : nullptr;
      return b && !b->Bytes.empty();
    }
    Integer pos = ValuePos(AField);
    if (pos < 0 || rec[pos] == 0) return false;
    if (ABuffer) {
      if (AField->DataType() == ftVariant) {
        Variant* v = VariantAt(rec, pos);
        // Placement new expects raw memory in ABuffer and leaves the caller a Variant to destroy;
        // assigning would first read an object that is not there.
        new (ABuffer) Variant(v ? *v : Variant());
      } else {
        std::memcpy(ABuffer, rec + pos + 1, NativeBytes(AField));
      }
    }
    return true;
  }
  switch (State()) {
    case dsBrowse:
    case dsEdit:
    case dsInsert:
    case dsCalcFields: {
      // A calculated field has the same form as a slot, a flag byte and then the value, but its
      // Offset counts from the end of the row data.
      const Byte* p = rec + FRecordSize + AField->Offset();
      if (p[0] == 0) return false;
      if (ABuffer) std::memcpy(ABuffer, p + 1, static_cast<size_t>(AField->DataSize()));
      return true;
    }
    default: return false;
  }
}

// The bytes of a stored value that pass between the row and its field's buffer: the slot's
// width, or the field's own value where that is smaller (a decimal field's value is a double,
// its slot wider).
size_t TMtMemoryData::NativeBytes(TField* AField) const {
  // A decimal field with a slot of 34 bytes and a value of 8 passes 8. The lower bound turns the
  // -1 of a field without a slot into 0 and not into a huge size_t.
  const Integer width = FValueWidths[static_cast<size_t>(AField->FieldNo() - 1)];
  return static_cast<size_t>(std::max<Integer>(0, std::min(width, AField->DataSize())));
}

// A null ABuffer clears the field. Only the buffer changes here; the row gets the value when
// StoreBuffer runs at the post.
void TMtMemoryData::SetFieldData(TField* AField, const void* ABuffer) {
  const TDataSetState s = State();
  switch (s) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc: break;
    default: DatabaseError(DBConsts::SNotEditing, this);
  }
  TRecordBuffer rec;
  if (!ResolveActiveBuffer(rec)) return;
  if (AField->FieldNo() <= 0) {
    Byte* p = rec + FRecordSize + AField->Offset();
    p[0] = ABuffer ? 1 : 0;
    if (ABuffer) std::memcpy(p + 1, ABuffer, static_cast<size_t>(AField->DataSize()));
  } else {
    if (s == dsCalcFields || s == dsFilter) DatabaseError(DBConsts::SNotEditing, this);
    if (AField->ReadOnly() && s != dsSetKey && s != dsFilter)
      DatabaseErrorFmt(DBConsts::SFieldReadOnly, {AField->DisplayName()}, this);
    // Validation comes before any byte of the value changes, so a refusal by exception leaves the
    // old value in the buffer.
    AField->Validate(ABuffer);
    // Clearing a blob field (its value lives beside the row data) empties the buffer's blob.
    if (AField->IsBlob() && !ABuffer && AField->Offset() < BlobFieldCount()) SetBlobData(rec, AField->Offset(), nullptr);
    Integer pos = AField->FieldKind() == fkInternalCalc ? -1 : ValuePos(AField);
    if (pos >= 0) {
      if (AField->DataType() == ftVariant) {
        // The copy is made before the old Variant is deleted, in case ABuffer points at that very
        // object.
        Variant value = ABuffer ? *static_cast<const Variant*>(ABuffer) : Variant();
        delete VariantAt(rec, pos);
        SetVariantAt(rec, pos, nullptr);
        rec[pos] = 0;
        // Null and empty variants both count as no value: the flag stays 0 and no object is kept.
        if (!value.IsNull() && !value.IsEmpty()) {
          rec[pos] = 1;
          SetVariantAt(rec, pos, new Variant(std::move(value)));
        }
      } else {
        const size_t width = static_cast<size_t>(FValueWidths[static_cast<size_t>(AField->FieldNo() - 1)]);
        const size_t native = ABuffer ? NativeBytes(AField) : 0;
        rec[pos] = ABuffer ? 1 : 0;
        if (native) std::memcpy(rec + pos + 1, ABuffer, native);
        // Clears the rest of the slot, or all of it for a null value, so that nothing of a longer
        // former value remains. A decimal field copies 8 bytes and clears the other 26.
        std::memset(rec + pos + 1 + native, 0, width - native);
      }
    }
  }
  if (s != dsCalcFields && s != dsFilter && s != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<NativeInt>(AField));
}

// ---------------------------------------------------------------------------
// Adding, posting, deleting

void TMtMemoryData::InternalAddRecord(TRecordBuffer ABuffer, bool AAppend) {
  TMemoryRecord* r;
  if (AAppend) {
    r = AddRecord();
    FRecordPos = static_cast<Integer>(FRecords.size()) - 1;
  } else {
    // An inserted row takes the place of the current one, which moves down by one; with the cursor
    // before the first row it goes to the top.
    Integer pos = std::max(FRecordPos, 0);
    r = InsertRecordAt(pos);
    FRecordPos = pos;
  }
  // The numbers go into the buffer first, because StoreBuffer copies the row from there.
  AssignAutoIncValues(ABuffer);
  StoreBuffer(ABuffer, r);
}

void TMtMemoryData::InternalPost() {
  TRecordBuffer buffer = TDataSet::ActiveBuffer();
  if (State() == dsEdit) {
    StoreBufferAt(buffer, FRecordPos);
    return;
  }
  // Numbers are given at the post and not when the insert begins, so a cancelled insert uses none
  // up.
  if (State() == dsInsert) AssignAutoIncValues(buffer);
  // A cursor past the last row means appending. In an empty table the cursor at -1 takes the other
  // branch and inserts at 0.
  if (FRecordPos >= static_cast<Integer>(FRecords.size())) {
    StoreBuffer(buffer, AddRecord());
    FRecordPos = static_cast<Integer>(FRecords.size()) - 1;
  } else {
    Integer pos = std::max(FRecordPos, 0);
    StoreBuffer(buffer, InsertRecordAt(pos));
    FRecordPos = pos;
  }
}

// The row after the deleted one slides to the cursor's position and becomes current; when the last
// row goes, the cursor steps back to the new last one. Under a filter it walks back until a row
// passes and ends at -1 when none does.
void TMtMemoryData::InternalDelete() {
  if (TMemoryRecord* r = Records(FRecordPos)) {
    // Detaching by position spares the destructor a search through the list.
    r->DropMemoryData(FRecordPos);
    delete r;
  }
  if (FRecordPos >= static_cast<Integer>(FRecords.size())) --FRecordPos;
  while (Filtered() && FRecordPos >= 0 && !RecordFilter()) --FRecordPos;
  if (FRecords.empty()) FLastID = cNoRowID;
}

// Takes back a change of the blob in the active buffer: during an edit the row's stored blob is
// shared again, in other states, such as an insert, the buffer is left without one.
void TMtMemoryData::CloseBlob(TField* AField) {
  TRecordBuffer buffer = TDataSet::ActiveBuffer();
  if (!buffer || AField->Offset() >= BlobFieldCount()) return;
  TMemoryRecord* r = State() == dsEdit ? Records(FRecordPos) : nullptr;
  TMtBlob* b = r ? r->FBlobs[static_cast<size_t>(AField->Offset())] : nullptr;
  BlobAddRef(b);
  SetBufferBlob(buffer, AField->Offset(), b);
}

std::unique_ptr<TStream> TMtMemoryData::CreateBlobStream(TField* AField, TBlobStreamMode AMode) {
  return std::make_unique<TMemBlobStream>(AField, AMode);
}

// ---------------------------------------------------------------------------
// Sorting

bool TMtMemoryData::IsSortableField(const String& AFieldName) const {
  // Blobs have no slot and calculated fields are not stored in the rows, so neither can be sorted
  // on.
  TField* f = FindField(AFieldName);
  Integer width;
  return f && f->FieldKind() == fkData && StoredValueWidth(f->DataType(), f->Size(), width);
}

String TMtMemoryData::GetIndexField(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= IndexFieldCount()) throw EListError(Format(u"List index out of bounds (%d)", {AIndex}));
  return FIndexList[static_cast<size_t>(AIndex)]->FieldName();
}

bool TMtMemoryData::GetIsIndexField(TField* AField) const {
  return std::find(FIndexList.begin(), FIndexList.end(), AField) != FIndexList.end();
}

void TMtMemoryData::SortOnFields(const String& AFieldNames, bool ACaseInsensitive, bool ADescending) {
  String names = AFieldNames;
  bool caseInsensitive = ACaseInsensitive, descending = ADescending;
  BeforeSortOnFields(names, caseInsensitive, descending);
  FIndexList.clear();
  size_t pos = 0;
  // The <= lets the last name be read, which no semicolon ends. Empty parts are skipped, so
  // "A;;B;" gives A and B, and an empty text gives no field, which sorts by identity alone.
  while (pos <= names.size()) {
    size_t end = names.find(u';', pos);
    if (end == String::npos) end = names.size();
    String name = Trim(StringView(names).substr(pos, end - pos));
    pos = end + 1;
    if (name.empty()) continue;
    TField* f = FieldByName(name);
    if (!IsSortableField(f->FieldName()))
      DatabaseErrorFmt(u"Field '%s' is not sortable due to its FieldKind and DataType", {f->DisplayName()}, this);
    FIndexList.push_back(f);
  }
  FCaseInsensitiveSort = caseInsensitive;
  FDescendingSort = descending;
  try {
    SortRecords();
  } catch (...) {
    // A sort that failed leaves no sort fields behind, so GetIsIndexField does not report an order
    // the rows may not have.
    FIndexList.clear();
    throw;
  }
}

// The user stays on the same row although its position changes, because the bookmark holds the
// identity.
void TMtMemoryData::SortRecords() {
  if (!Active() || FRecords.empty()) return;
  // Resynchronising the buffers would drop a pending change: post or cancel it first.
  CheckBrowseMode();
  TBookmark bookmark = GetBookmark();
  try {
    SortRecordList();
    Resync(0);
  } catch (...) {
    if (BookmarkValid(bookmark)) GotoBookmark(bookmark);
    throw;
  }
  if (BookmarkValid(bookmark)) GotoBookmark(bookmark);
}

namespace {

// How a sort field's values compare once taken out of the rows.
enum class TSortKeyKind { kNone, kInteger, kFloat, kText };

// Follows the stored form: ftDate and ftTime are 32-bit integers and sort as such, while
// ftDateTime is a double.
TSortKeyKind SortKeyKindOf(TFieldType AType) {
  switch (AType) {
    case ftSmallint:
    case ftInteger:
    case ftDate:
    case ftTime:
    case ftAutoInc:
    case ftWord:
    case ftLargeint:
    case ftBoolean: return TSortKeyKind::kInteger;
    case ftFloat:
    case ftCurrency:
    case ftDateTime: return TSortKeyKind::kFloat;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftGuid: return TSortKeyKind::kText;
    // Types such as ftBCD and ftBytes have a slot but no order of values here: rows with a value
    // stand apart from those without, and later fields or the identity decide the rest.
    default: return TSortKeyKind::kNone;
  }
}

// The stored type decides how to widen: two bytes FF FF are -1 as ftSmallint and 65535 as ftWord.
// Any nonzero boolean becomes 1, so that differing forms of true compare as equal.
Int64 IntegerKeyOf(TFieldType AType, const Byte* AValue) {
  switch (AType) {
    case ftSmallint: return ReadAs<int16_t>(AValue);
    case ftWord: return ReadAs<uint16_t>(AValue);
    case ftLargeint: return ReadAs<int64_t>(AValue);
    case ftBoolean: return ReadAs<uint16_t>(AValue) != 0 ? 1 : 0;
    default: return ReadAs<int32_t>(AValue);
  }
}

// One sort field's values of every row, read once: the flag byte, and the value as an
// integer, a float or a collation sort key. A text column whose collator is missing
// compares the row values themselves.
struct TSortColumn {
  TField* Field = nullptr;
  TFieldType Type = ftUnknown;
  Integer Pos = -1;  // flag-byte position in the row data
  Integer Width = 0;
  TSortKeyKind Kind = TSortKeyKind::kNone;
  bool RawTexts = false;
  std::vector<Byte> Flags;
  // Only the vector that fits Kind is sized, indexed by the row's position before the sort.
  // Entries of rows without a value stay at their default and are not compared, as the flags are
  // tested first.
  std::vector<Int64> Ints;
  std::vector<double> Floats;
  std::vector<std::string> Keys;
};

// A row in the sort: the first field's value inline, the rest through Row.
struct TSortEntry {
  // A copy of the first field's number lets a comparison that it decides finish without reading
  // the columns.
  Int64 Int = 0;
  double Float = 0;
  TMemoryRecord* Record = nullptr;
  uint32_t Row = 0;
  Integer Id = 0;
  Byte Flag = 0;
};

}  // namespace

// The rows are sorted on values read once per row (integers, floats, collation sort
// keys), in the order CompareMemoryRecords gives; since identities are unique that
// order is total, so the result is the same whatever the algorithm.
void TMtMemoryData::SortRecordList() {
  const size_t count = FRecords.size();
  std::vector<TSortColumn> columns;
  for (TField* f : FIndexList) {
    Integer pos = ValuePos(f);
    if (pos < 0) continue;
    TSortColumn c;
    c.Field = f;
    c.Type = f->DataType();
    c.Pos = pos;
    c.Width = FValueWidths[static_cast<size_t>(f->FieldNo() - 1)];
    c.Kind = SortKeyKindOf(c.Type);
    columns.push_back(std::move(c));
  }
  // The radix sort covers just this case; more fields or other kinds of value need comparisons.
  if (columns.size() == 1 && columns.front().Kind == TSortKeyKind::kInteger) {
    SortOnIntegerField(columns.front().Type, columns.front().Pos);
    return;
  }
  for (TSortColumn& c : columns) {
    c.Flags.resize(count);
    if (c.Kind == TSortKeyKind::kInteger) c.Ints.resize(count);
    if (c.Kind == TSortKeyKind::kFloat) c.Floats.resize(count);
    if (c.Kind == TSortKeyKind::kText) c.Keys.resize(count);
    // Guid texts ignore case whatever the sort's setting, as they do in CompareFieldValues.
    const bool ignoreCase = c.Type == ftGuid || FCaseInsensitiveSort;
    // One text without a key ends the loop, since keys and raw texts cannot be mixed in one order.
    // The flags not yet read are filled in by the loop below.
    for (size_t i = 0; i < count && !c.RawTexts; ++i) {
      const Byte* d = FRecords[i]->FData.get() + c.Pos;
      c.Flags[i] = d[0] ? 1 : 0;
      if (!d[0]) continue;
      switch (c.Kind) {
        case TSortKeyKind::kInteger: c.Ints[i] = IntegerKeyOf(c.Type, d + 1); break;
        case TSortKeyKind::kFloat: c.Floats[i] = ReadAs<double>(d + 1); break;
        case TSortKeyKind::kText: {
          String text = c.Type == ftWideString ? WideText(d + 1, c.Width) : AnsiText(d + 1, c.Width);
          if (!CollationSortKey(text, ignoreCase, true, c.Keys[i])) c.RawTexts = true;
          break;
        }
        case TSortKeyKind::kNone: break;
      }
    }
    if (c.RawTexts) {
      for (size_t i = 0; i < count; ++i) c.Flags[i] = FRecords[i]->FData.get()[c.Pos] ? 1 : 0;
      c.Keys.clear();
    }
  }
  std::vector<TSortEntry> entries(count);
  for (size_t i = 0; i < count; ++i) {
    TSortEntry& e = entries[i];
    e.Record = FRecords[i];
    e.Row = static_cast<uint32_t>(i);
    e.Id = e.Record->FID;
    if (!columns.empty()) {
      const TSortColumn& c = columns.front();
      e.Flag = c.Flags[i];
      if (c.Kind == TSortKeyKind::kInteger) e.Int = c.Ints[i];
      if (c.Kind == TSortKeyKind::kFloat) e.Float = c.Floats[i];
    }
  }
  auto compareValues = [&](const TSortColumn& c, const TSortEntry& a, const TSortEntry& b) -> Integer {
    switch (c.Kind) {
      case TSortKeyKind::kInteger: return Compare3(c.Ints[a.Row], c.Ints[b.Row]);
      case TSortKeyKind::kFloat: return Compare3(c.Floats[a.Row], c.Floats[b.Row]);
      case TSortKeyKind::kText:
        if (c.RawTexts)
          return CompareFieldValues(c.Type, c.Width, a.Record->FData.get() + c.Pos + 1,
                                    b.Record->FData.get() + c.Pos + 1);
        // compare promises only the sign of its result, so it is brought to -1, 0 or 1.
        return Compare3(c.Keys[a.Row].compare(c.Keys[b.Row]), 0);
      case TSortKeyKind::kNone: return 0;
    }
    return 0;
  };
  const bool descending = FDescendingSort;
  auto less = [&](const TSortEntry& a, const TSortEntry& b) -> bool {
    for (size_t k = 0; k < columns.size(); ++k) {
      const TSortColumn& c = columns[k];
      Integer r;
      const Byte fa = k == 0 ? a.Flag : c.Flags[a.Row];
      const Byte fb = k == 0 ? b.Flag : c.Flags[b.Row];
      if (fa && fb) {
        if (k == 0 && c.Kind == TSortKeyKind::kInteger)
          r = Compare3(a.Int, b.Int);
        else if (k == 0 && c.Kind == TSortKeyKind::kFloat)
          r = Compare3(a.Float, b.Float);
        else
          r = compareValues(c, a, b);
      } else {
        // A row without a value counts as lower than one with a value; two without are equal, and
        // the next field decides.
        r = fa ? 1 : (fb ? -1 : 0);
      }
      if (r != 0) return descending ? r > 0 : r < 0;
    }
    // The identity follows the direction too, so a descending sort is the exact reverse of the
    // ascending one.
    return descending ? a.Id > b.Id : a.Id < b.Id;
  };
  // A merge sort stays within the array even for values that order badly (NaN).
  std::stable_sort(entries.begin(), entries.end(), less);
  for (size_t i = 0; i < count; ++i) FRecords[i] = entries[i].Record;
}

// One integer sort field: the order CompareMemoryRecords gives is rows without a value
// first, then by value, equal ones (and those without a value) by identity; descending
// is that order reversed. The rows are put in it by a radix sort of small entries, made
// in one walk over the rows.
void TMtMemoryData::SortOnIntegerField(TFieldType AType, Integer APos) {
  const size_t count = FRecords.size();
  // Flipping the sign bit makes unsigned order match signed order: -1 becomes 0x7FFFFFFFFFFFFFFF
  // and 0 becomes 0x8000000000000000, so -1 still comes first.
  constexpr uint64_t kKeySign = uint64_t(1) << 63;
  constexpr uint32_t kIdSign = uint32_t(1) << 31;
  TIntSortEntries values, nulls;
  values.Items.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const TMemoryRecord* r = FRecords[i];
    const Byte* d = r->FData.get() + APos;
    const uint32_t id = uint32_t(r->FID) ^ kIdSign;
    // Rows without a value go into a set of their own with one key for all, so only their
    // identities order them.
    if (d[0])
      values.Add({uint64_t(IntegerKeyOf(AType, d + 1)) ^ kKeySign, id, static_cast<uint32_t>(i)});
    else
      nulls.Add({0, id, static_cast<uint32_t>(i)});
  }
  values.Sort();
  nulls.Sort();
  // FRecords is overwritten from its start while entries still refer to old positions, so the old
  // order has to be kept aside.
  const std::vector<TMemoryRecord*> old(FRecords.begin(), FRecords.end());
  size_t at = 0;
  auto put = [&](const TIntSortEntry& e) { FRecords[at++] = old[e.Row]; };
  // Both sets are walked backwards and in the opposite order: the values 3 and 1 and a row without
  // one give 3, 1, none here and none, 1, 3 ascending.
  if (FDescendingSort) {
    std::for_each(values.Items.rbegin(), values.Items.rend(), put);
    std::for_each(nulls.Items.rbegin(), nulls.Items.rend(), put);
  } else {
    std::for_each(nulls.Items.begin(), nulls.Items.end(), put);
    std::for_each(values.Items.begin(), values.Items.end(), put);
  }
}

// Expects both values to be present and the pointers to stand behind the flag bytes. The rules per
// type have to agree with IntegerKeyOf and SortKeyKindOf, or a sort on raw texts and one on keys
// would differ; types not listed compare as equal.
Integer TMtMemoryData::CompareFieldValues(TFieldType AType, Integer AWidth, const Byte* AValue1,
                                          const Byte* AValue2) const {
  switch (AType) {
    case ftString:
    case ftFixedChar:
    case ftWideString: {
      String s1, s2;
      if (AType == ftWideString) {
        s1 = WideText(AValue1, AWidth);
        s2 = WideText(AValue2, AWidth);
      } else {
        s1 = AnsiText(AValue1, AWidth);
        s2 = AnsiText(AValue2, AWidth);
      }
      return FCaseInsensitiveSort ? ZUDString::CompareTextWithStringSort(s1, s2, true)
                                  : ZUDString::CompareStrWithStringSort(s1, s2, true);
    }
    case ftGuid: return ZUDString::CompareTextWithStringSort(AnsiText(AValue1, AWidth), AnsiText(AValue2, AWidth), true);
    case ftSmallint: return Compare3(ReadAs<int16_t>(AValue1), ReadAs<int16_t>(AValue2));
    case ftInteger:
    case ftDate:
    case ftTime:
    case ftAutoInc: return Compare3(ReadAs<int32_t>(AValue1), ReadAs<int32_t>(AValue2));
    case ftWord: return Compare3(ReadAs<uint16_t>(AValue1), ReadAs<uint16_t>(AValue2));
    case ftLargeint: return Compare3(ReadAs<int64_t>(AValue1), ReadAs<int64_t>(AValue2));
    case ftBoolean: return Compare3(ReadAs<uint16_t>(AValue1) != 0, ReadAs<uint16_t>(AValue2) != 0);
    case ftFloat:
    case ftCurrency:
    case ftDateTime: return Compare3(ReadAs<double>(AValue1), ReadAs<double>(AValue2));
    default: return 0;
  }
}

// States for two rows the order that SortRecordList and SortOnIntegerField build for the whole
// table, so a change of rule belongs in all three. Zero comes out only for equal identities, that
// is for a row compared with itself.
Integer TMtMemoryData::CompareMemoryRecords(TMemoryRecord* AItem1, TMemoryRecord* AItem2) {
  const Byte* d1 = AItem1->FData.get();
  const Byte* d2 = AItem2->FData.get();
  for (TField* f : FIndexList) {
    Integer pos = ValuePos(f);
    if (pos < 0) continue;
    Integer r;
    if (d1[pos] && d2[pos])
      r = CompareFieldValues(f->DataType(), FValueWidths[static_cast<size_t>(f->FieldNo() - 1)], d1 + pos + 1,
                             d2 + pos + 1);
    else
      r = d1[pos] ? 1 : (d2[pos] ? -1 : 0);
    if (FDescendingSort) r = -r;
    if (r != 0) return r;
  }
  Integer r = Compare3(AItem1->FID, AItem2->FID);
  return FDescendingSort ? -r : r;
}

// ---------------------------------------------------------------------------
// Locating, loading, saving, copying

bool TMtMemoryData::Locate(const String& AKeyFields, const Variant& AKeyValues, bool APartialKey,
                           bool ACaseInsensitive) {
  DoBeforeScroll();
  bool found = LocateThroughRecords(this, AKeyFields, AKeyValues, APartialKey, ACaseInsensitive);
  if (found) {
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
  }
  return found;
}

// Appends rows of ASource and returns their number. lmCopy first closes this table and takes over
// the source's structure, which drops the rows it had; another mode adds to them. A positive
// ARecordCount loads at most that many, beginning at the source's current row, otherwise all rows
// are loaded from the first.
Integer TMtMemoryData::LoadFromDataSet(TDataSet* ASource, Integer ARecordCount, TLoadMode AMode, bool AShowWaitWin,
                                       bool AShowInteruptDlg) {
  if (!ASource || ASource == this) return 0;
  // A source opened only for the load is closed again in finish.
  const bool sourceActive = ASource->Active();
  Integer count = 0;
  bool waitStarted = false;
  ASource->DisableControls();
  DisableControls();
  auto finish = [&](bool AFailed) {
    // A row the failure left half filled is not posted by the move to the first row.
    if (AFailed && State() == dsInsert) Cancel();
    if (Active()) First();
    EnableControls();
    if (waitStarted) WaitWinStop(100);
    if (!sourceActive) ASource->Close();
    ASource->EnableControls();
  };
  try {
    // A filter could hide rows while they are being added; it stays off after the load.
    SetFiltered(false);
    ASource->Open();
    ASource->CheckBrowseMode();
    if (AMode == lmCopy) {
      Close();
      CopyStructure(ASource);
    }
    // Appended rows do not keep to the former order, so the table no longer counts as sorted.
    FIndexList.clear();
    if (!Active()) Open();
    CheckBrowseMode();
    Integer limit = INT_MAX;
    if (ARecordCount > 0)
      limit = ARecordCount;
    else
      ASource->First();
    BeforeLoadRecords();
    Cardinal start = 0;
    if (AShowWaitWin) {
      WaitWinStart(u"Nahrávam", u"Nahrávajú sa dáta", 0);
      waitStarted = true;
      start = CFxPerformance::GetTickCount();
    }
    bool answered = false;
    while (!ASource->Eof()) {
      Append();
      CopyRecordValues(ASource, this, true);
      Post();
      ++count;
      if (AShowWaitWin && count % 500 == 0) {
        // Reached only at every 500th row, so the question may come later than ten seconds. A yes
        // is remembered and a no ends the load, so it is put at most once. The unsigned difference
        // stays right when the tick counter wraps.
        if (AShowInteruptDlg && !answered && static_cast<Cardinal>(CFxPerformance::GetTickCount() - start) > 10000) {
          if (DialogServices()->ShowMessageBox(
                  u"Potvrdenie", Format(u"Nahrávanie prebieha dlhšie ako %d sekúnd, chcete pokračovať?", {10}),
                  mdConfirm, mdbYesNo, 2) == mrYes) {
            answered = true;
          } else {
            DialogServices()->ShowMessageBox(u"Potvrdenie", u"Z dôvodu prerušenia nebude zobrazený obsah úplný",
                                             mdInformation, mdbOk, 1);
            // Leaves by the failure path below: the rows posted so far stay in the table, and the
            // exception goes on to the caller.
            throw EAbort(u"Operation aborted");
          }
        }
        WaitWinSetText(Format(u"Nahraných %d záznamov", {count}));
      }
      // Tested before Next, so a limited load leaves a source that was already open on the last
      // row copied.
      if (count >= limit) break;
      ASource->Next();
    }
  } catch (...) {
    // A second failure while ending the load is reported and held back, so that the caller gets
    // the first one.
    try {
      finish(true);
    } catch (...) {
      ReportUnraisedFailure(u"Ending a load of an in-memory table", std::current_exception());
    }
    throw;
  }
  finish(false);
  return count;
}

// Appends to ADest and returns the number of rows. A positive ARecordCount starts at the current
// row, otherwise the copy starts at the first; the walk uses First and Next, so an active filter
// limits what is saved. ADest stays open even when it was opened here.
Integer TMtMemoryData::SaveToDataSet(TDataSet* ADest, Integer ARecordCount) {
  if (!ADest || ADest == this) return 0;
  CheckBrowseMode();
  UpdateCursorPos();
  Integer count = 0;
  ADest->DisableControls();
  DisableControls();
  auto finish = [&] {
    if (ADest->Active()) ADest->First();
    EnableControls();
    ADest->EnableControls();
  };
  try {
    if (ADest->Active())
      ADest->CheckBrowseMode();
    else
      ADest->Open();
    Integer limit = INT_MAX;
    if (ARecordCount <= 0)
      First();
    else
      limit = ARecordCount;
    while (!Eof()) {
      ADest->Append();
      CopyRecordValues(this, ADest, true);
      ADest->Post();
      ++count;
      if (count >= limit) break;
      Next();
    }
  } catch (...) {
    try {
      // The row in progress is dropped first, so that the move to the first row in finish does not
      // post it half filled.
      if (ADest->State() == dsInsert) ADest->Cancel();
      finish();
    } catch (...) {
      ReportUnraisedFailure(u"Ending a save of an in-memory table", std::current_exception());
    }
    throw;
  }
  finish();
  return count;
}

// The table must be closed. A null source just leaves it without fields, and definitions of
// unsupported types are left out, so the copy may have fewer fields than the source.
void TMtMemoryData::CopyStructure(TDataSet* ASource) {
  CheckInactive();
  DestroyFields();
  if (!ASource) return;
  ASource->FieldDefs().Update();
  TFieldDefs& source = ASource->FieldDefs();
  TFieldDefs& defs = FieldDefs();
  defs.Clear();
  for (Integer i = 0; i < source.Count(); ++i) {
    TFieldDef* d = source.Items(i);
    if (IsSupportedFieldType(d->DataType())) defs.Add(d->Name(), d->DataType(), d->Size(), d->Required());
  }
  CreateFields();
}

// ---------------------------------------------------------------------------
// TMemBlobStream

TMemBlobStream::TMemBlobStream(TField* AField, TBlobStreamMode AMode) : FField(AField), FMode(AMode) {
  FDataSet = dynamic_cast<TMtMemoryData*>(AField->DataSet());
  if (!FDataSet) throw EInvalidCast(u"Invalid class typecast");
  // Without a buffer the stream stays unopened: its size is 0, and Read and Write transfer
  // nothing.
  if (!FDataSet->ResolveActiveBuffer(FBuffer)) return;
  // FCached tells whether the stream works on the active buffer's blob. Otherwise it reads the
  // stored row's blob, and Write and Truncate refuse to change it.
  if (!AField->Modified() && AMode != bmRead) {
    if (AField->ReadOnly()) DatabaseErrorFmt(DBConsts::SFieldReadOnly, {AField->DisplayName()}, FDataSet);
    if (!(FDataSet->State() == dsEdit || FDataSet->State() == dsInsert))
      DatabaseError(DBConsts::SNotEditing, FDataSet);
    FCached = true;
  } else {
    FCached = FBuffer == FDataSet->TDataSet::ActiveBuffer();
  }
  if (!FCached) {
    // The stored row: the one at the cursor, the first before it, the last after it.
    const auto& rows = FDataSet->FRecords;
    Integer pos = FDataSet->FRecordPos;
    if (!rows.empty()) {
      if (pos < 0) pos = 0;
      if (pos >= static_cast<Integer>(rows.size())) pos = static_cast<Integer>(rows.size()) - 1;
      const TMemoryRecord* r = rows[static_cast<size_t>(pos)];
      if (FField->Offset() < static_cast<Integer>(r->FBlobs.size())) {
        FRowBlob = r->FBlobs[static_cast<size_t>(FField->Offset())];
        // A reference of its own keeps the bytes alive when the row gets another blob or is
        // deleted while the stream is still open.
        BlobAddRef(FRowBlob);
      }
    }
  }
  // Has to be set before Truncate, which does nothing on an unopened stream.
  FOpened = true;
  if (AMode == bmWrite) Truncate();
}

// The change is announced once, when the stream ends, and not at each Write. An exception from the
// event is handled here because none may leave a destructor.
TMemBlobStream::~TMemBlobStream() {
  BlobRelease(FRowBlob);
  if (FOpened && FModified) FField->SetModified(true);
  if (!FModified) return;
  try {
    FDataSet->DataEvent(deFieldChange, reinterpret_cast<NativeInt>(FField));
  } catch (...) {
    ApplicationHandleException(this);
  }
}

// Looked up anew at each call, since a Write or Truncate may have replaced the buffer's blob.
const TMtBlob* TMemBlobStream::CurrentBlob() const {
  if (!FOpened) return nullptr;
  if (!FCached) return FRowBlob;
  if (FField->Offset() >= FDataSet->BlobFieldCount()) return nullptr;
  return FDataSet->BufferBlob(FBuffer, FField->Offset());
}

Int64 TMemBlobStream::Size() {
  const TMtBlob* b = CurrentBlob();
  return b ? static_cast<Int64>(b->Bytes.size()) : 0;
}

Integer TMemBlobStream::Read(void* ABuffer, Integer ACount) {
  if (!FOpened || FPosition < 0 || ACount <= 0) return 0;
  const TMtBlob* b = CurrentBlob();
  Int64 size = b ? static_cast<Int64>(b->Bytes.size()) : 0;
  // Limits the count to what is left: at position 8 of 10 bytes a request for 5 gives 2. At or
  // past the end, or without a blob, the result is not positive and the next line leaves before b
  // is used.
  Int64 n = std::min<Int64>(ACount, size - FPosition);
  if (n <= 0) return 0;
  std::memcpy(ABuffer, b->Bytes.data() + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return static_cast<Integer>(n);
}

Integer TMemBlobStream::Write(const void* ABuffer, Integer ACount) {
  if (!FOpened || !FCached || FMode == bmRead || FPosition < 0 || ACount < 0) return 0;
  // A blob ends within what a stream count can tell (the largest 32-bit value).
  if (FPosition > INT32_MAX - ACount) return 0;
  TMtBlob* old = const_cast<TMtBlob*>(CurrentBlob());
  TMtBlob* b = old;
  if (!old || old->Refs > 1) {
    // The buffer's own copy: a value shared with the row is never changed in place.
    b = new TMtBlob;
    if (old) b->Bytes = old->Bytes;
  }
  // Writing past the end fills the gap with zeros: 4 bytes at position 10 of an empty blob make it
  // 14 long.
  if (static_cast<Int64>(b->Bytes.size()) < FPosition + ACount) b->Bytes.resize(static_cast<size_t>(FPosition + ACount));
  if (ACount > 0) std::memcpy(b->Bytes.data() + FPosition, ABuffer, static_cast<size_t>(ACount));
  // Hands the reference of the new blob to the buffer, which then gives up its share of the old
  // one. A blob changed in place is in the buffer already.
  if (b != old) FDataSet->SetBlobData(FBuffer, FField->Offset(), b);
  FPosition += ACount;
  FModified = true;
  return ACount;
}

// A position below zero or past the end is accepted here; Read and Write turn a negative one away.
// An overflow stops at the limit in the direction of AOffset.
Int64 TMemBlobStream::Seek(Int64 AOffset, TSeekOrigin AOrigin) {
  // Positions are not clamped to the blob, only kept within 64 bits.
  auto from = [AOffset](Int64 ABase) {
    Int64 r;
    return __builtin_add_overflow(ABase, AOffset, &r) ? (AOffset > 0 ? INT64_MAX : INT64_MIN) : r;
  };
  switch (AOrigin) {
    case soBeginning: FPosition = AOffset; break;
    case soCurrent: FPosition = from(FPosition); break;
    case soEnd: FPosition = from(Size()); break;
  }
  return FPosition;
}

// Drops the whole blob whatever the position, which stays where it is. The stored row keeps its
// own reference, so cancelling the edit loses nothing.
void TMemBlobStream::Truncate() {
  if (!FOpened || !FCached || FMode == bmRead) return;
  FDataSet->SetBlobData(FBuffer, FField->Offset(), nullptr);
  FModified = true;
}

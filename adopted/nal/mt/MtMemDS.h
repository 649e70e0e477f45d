// TMtMemoryData: a dataset that keeps all its rows in memory, with no database behind
// it. Rows are TMemoryRecord objects in one array of references, in table order; each
// holds a row data block and its blobs beside it.
//
// Row data: per field definition of a stored type, in definition order, one flag byte
// (0 = NULL) and the value in the field layer's native form (platform/data/DB.h), of the
// width StoredValueWidth gives; the whole block is at most 65535 bytes. A variant slot
// (24 bytes) holds a reference to a Variant the row or buffer owns.
//
// Record buffer: row data, the calculated-fields area (flag byte and value per
// calculated or lookup field), the bookmark information (4-byte row identity, 1-byte
// bookmark flag) and one blob reference per blob field. A buffer shares blob values
// with the row it was loaded from; a write through a blob stream replaces the buffer's
// value, so the row keeps its own until the record is posted.
//
// Bookmarks are row identities: -2147483647 upwards in order of creation, restarting
// after the table was emptied, closed or lost its last row. Sorting (SortOnFields)
// orders the rows totally: the sort fields, NULL before any value, then the identity;
// descending reverses the whole order.
#pragma once

#include "adopted/nal/mt/iNALDataSet.h"
#include "platform/data/DB.h"
#include "platform/data/DBFields.h"
#include "platform/classes/Dictionaries.h"

#include <climits>
#include <functional>
#include <memory>
#include <vector>

class TMtMemoryData;

// A blob value; shared by a row and the buffers loaded from it, never changed once shared.
struct TMtBlob {
  Integer Refs = 1;
  TBytes Bytes;
};

// One row of a TMtMemoryData.
class TMemoryRecord : public TObject {
 public:
  // Attaches the row to AMemoryData as its last row with the next identity.
  explicit TMemoryRecord(TMtMemoryData* AMemoryData) : TMemoryRecord(AMemoryData, true) {}
  // With AUpdateParent false the row is only sized for AMemoryData, not added to it.
  TMemoryRecord(TMtMemoryData* AMemoryData, bool AUpdateParent);
  // Leaves the table.
  ~TMemoryRecord() override;
  TMemoryRecord(const TMemoryRecord&) = delete;
  TMemoryRecord& operator=(const TMemoryRecord&) = delete;

  // The rows a table adds come from its pool (new (pool) TMemoryRecord(...)); a row made
  // with a plain new comes from the heap. Each knows where it goes back to.
  static void* operator new(size_t ASize);
  static void* operator new(size_t ASize, nx_detail::TNodePool* APool);
  static void operator delete(void* APtr);
  static void operator delete(void* APtr, nx_detail::TNodePool* APool);

  TMtMemoryData* MemoryData() const { return FMemoryData; }
  const Byte* Data() const { return FData.get(); }
  Integer ID() const { return FID; }
  void SetID(Integer AValue) { FID = AValue; }
  // The position in the table's row list, -1 when detached.
  Integer Index() const;
  // Moves the row to AValue (nothing when detached or already there).
  virtual void SetIndex(Integer AValue);
  // Leaves the table, knowing the row's position there.
  void DropMemoryData(Integer AIndex);

 private:
  friend class TMtMemoryData;
  friend class TMemBlobStream;
  void SetMemoryData(TMtMemoryData* AValue, bool AUpdateParent, Integer AIndex);
  void ReleaseValues();

  TMtMemoryData* FMemoryData = nullptr;
  // Where a row's values go back to: the pool of its table's value blocks, or the heap.
  struct TDataRelease {
    nx_detail::TNodePool* Pool;  // null: the heap (a default row value-initialises it)
    void operator()(Byte* AData) const {
      if (Pool)
        Pool->Give(AData);
      else
        ::operator delete(AData);
    }
  };

  Integer FID = 0;
  // The row and its values are blocks of its table's pools and it holds nothing else
  // (no variant, no blob slot): clearing the table needs nothing of it.
  bool FInPools = false;
  std::unique_ptr<Byte[], TDataRelease> FData;
  std::vector<TMtBlob*> FBlobs;  // per blob index; nullptr = empty
};

class TMtMemoryData : public TDataSet {
 public:
  enum TLoadMode { lmCopy, lmAppend };
  static constexpr Integer cNoRowID = INT_MIN;
  static constexpr Integer cMaxRecordSize = 65535;

  using TMtGetFieldFormatDecimalPlacesEvent =
      std::function<bool(TObject* Sender, TField* AActField, Byte& ADecimalPlaces, Byte& AMandatoryDecimalPlaces)>;
  using TMtGetFieldPrecisionEvent = std::function<bool(TObject* Sender, TField* AActField, Byte& APrecision)>;

  explicit TMtMemoryData(TComponent* AOwner = nullptr);
  void BeforeDestruction() override;
  ~TMtMemoryData() override;

  // The value width of a stored type (see the top); false for blob and unsupported types.
  static bool StoredValueWidth(TFieldType AType, Integer ASize, Integer& AWidth);
  // Stored and blob types.
  static bool IsSupportedFieldType(TFieldType AType);

  // Removes every row; on an open table after checking browse mode, telling the links.
  void EmptyTable();
  Integer Capacity() const { return static_cast<Integer>(FRecords.capacity()); }
  void SetCapacity(Integer AValue);
  TRecordBuffer ActiveBuffer() const { return TDataSet::ActiveBuffer(); }
  Integer RecordSize() const { return FRecordSize; }
  Integer BookmarkOfs() const { return FBookmarkOfs; }
  Integer BlobOfs() const { return FBlobOfs; }
  Integer RecBufSize() const { return FRecBufSize; }
  // The flag-byte position of each field definition.
  const std::vector<Word>& Offsets() const { return FOffsets; }
  // The row at a position of the row list (nullptr outside).
  TMemoryRecord* Records(Integer AIndex) const;
  Integer LastID() const { return FLastID; }
  Integer NextAutoInc() const { return FAutoInc; }

  bool BookmarkValid(const TBookmark& ABookmark) override;
  Integer CompareBookmarks(const TBookmark& ABookmark1, const TBookmark& ABookmark2) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* AField, TBlobStreamMode AMode) override;
  bool GetFieldData(TField* AField, void* ABuffer) override;
  void SetFieldData(TField* AField, const void* ABuffer) override;
  bool GetCurrentRecord(TRecordBuffer ABuffer) override;
  bool IsSequenced() override { return !Filtered(); }
  bool Locate(const String& AKeyFields, const Variant& AKeyValues, bool APartialKey = false,
              bool ACaseInsensitive = false) override;
  void SetActive(bool AValue) override;

  // Sorting, locating, loading and copying.
  virtual void SortOnFields(const String& AFieldNames, bool ACaseInsensitive, bool ADescending);
  bool IsSortableField(const String& AFieldName) const;
  String GetIndexField(Integer AIndex) const;
  Integer IndexFieldCount() const { return static_cast<Integer>(FIndexList.size()); }
  bool GetIsIndexField(TField* AField) const;
  bool CaseInsensitiveSort() const { return FCaseInsensitiveSort; }
  bool DescendingSort() const { return FDescendingSort; }
  Integer LoadFromDataSet(TDataSet* ASource, Integer ARecordCount, TLoadMode AMode, bool AShowWaitWin,
                          bool AShowInteruptDlg);
  Integer SaveToDataSet(TDataSet* ADest, Integer ARecordCount);
  void CopyStructure(TDataSet* ASource);

  TMtGetFieldFormatDecimalPlacesEvent OnGetFieldFormatDecimalPlaces;
  // Kept for consumers; the table never raises it.
  TMtGetFieldPrecisionEvent OnGetFieldPrecision;

 protected:
  friend class TMemoryRecord;
  friend class TMemBlobStream;

  // The platform's cursor protocol.
  // The bytes of a stored value that pass between a row's slot and its field's buffer.
  size_t NativeBytes(TField* AField) const;
  void ClearCalcFields(TRecordBuffer ABuffer) override;
  void CloseBlob(TField* AField) override;
  Integer GetRecordCount() override { return static_cast<Integer>(FRecords.size()); }
  Integer GetRecNo() override;
  void InitRecord(TRecordBuffer ABuffer) override;
  void OpenCursor(bool AInfoQuery) override;
  void SetFilteredValue(bool AValue) override;
  void SetOnFilterRecordValue(const TFilterRecordEvent& AValue) override;
  void SetRecNoValue(Integer AValue) override;
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& ABuffer) override;
  void GetBookmarkData(TRecordBuffer ABuffer, TBookmark& AData) override;
  Word GetRecordSize() override { return static_cast<Word>(FRecordSize); }
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer ABuffer) override;
  void InternalAddRecord(TRecordBuffer ABuffer, bool AAppend) override;
  void InternalDelete() override;
  void InternalFirst() override { FRecordPos = -1; }
  void InternalGotoBookmark(const TBookmark& ABookmark) override;
  void InternalInitRecord(TRecordBuffer ABuffer) override;
  void InternalLast() override { FRecordPos = static_cast<Integer>(FRecords.size()); }
  void InternalPost() override;
  void InternalSetToRecord(TRecordBuffer ABuffer) override;
  void SetBookmarkData(TRecordBuffer ABuffer, const TBookmark& AData) override;
  void SetBookmarkFlag(TRecordBuffer ABuffer, TBookmarkFlag AValue) override;
  TGetResult GetRecord(TRecordBuffer ABuffer, TGetMode AGetMode, bool ADoCheck) override;
  void InternalClose() override;
  void InternalHandleException() override;
  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  bool IsCursorOpen() override { return FActive; }

  // The table's own steps.
  virtual Integer ComputeBlobOffset();
  virtual void MarkBufferInserted(TRecordBuffer ABuffer);
  virtual void SetupBookmarkSize() { SetBookmarkSize(4); }
  // The buffer field access works on in the current state; false when there is none.
  virtual bool ResolveActiveBuffer(TRecordBuffer& ABuffer);
  virtual void StampBufferBookmark(TMemoryRecord* ARecord, TRecordBuffer ABuffer);
  virtual void StoreBufferAt(TRecordBuffer ABuffer, Integer AIndex);
  virtual void StoreBuffer(TRecordBuffer ABuffer, TMemoryRecord* ARecord);
  virtual void AssignAutoIncValues(TRecordBuffer ABuffer);
  virtual Integer CompareMemoryRecords(TMemoryRecord* AItem1, TMemoryRecord* AItem2);
  virtual void BeforeSortOnFields(String& AFieldNames, bool& ACaseInsensitive, bool& ADescending) {}
  virtual void BeforeLoadRecords() {}

  // The row list shared with the adapters.
  std::vector<TMemoryRecord*>& RecordList() { return FRecords; }
  Integer RecordPos() const { return FRecordPos; }
  // Whether the row at the cursor passes OnFilterRecord (true without a handler).
  bool RecordFilter();

 private:
  // The row size of the field definitions, in 64 bits (it is checked against the limit).
  Int64 CalcRecordSize() const;
  void BuildOffsets();
  // The flag-byte position of a data field's value, -1 when it has none.
  Integer ValuePos(const TField* AField) const;
  void ClearRecords();
  void LoadBufferFromRecord(TMemoryRecord* ARecord, TRecordBuffer ABuffer);
  // Row data: copying (variants duplicated) and releasing the variants it owns.
  void CopyRowData(Byte* ADest, const Byte* ASource) const;
  void ReleaseVariants(Byte* AData) const {
    if (!FVariantPos.empty()) ReleaseVariantSlots(AData);  // none without variant fields
  }
  void ReleaseVariantSlots(Byte* AData) const;
  TMtBlob* BufferBlob(TRecordBuffer ABuffer, Integer ABlobIndex) const;
  // The slot takes AValue (a counted reference handed over); the old value is released.
  void SetBufferBlob(TRecordBuffer ABuffer, Integer ABlobIndex, TMtBlob* AValue) const;
  void ReleaseBufferBlobs(TRecordBuffer ABuffer) const;
  // Replaces the active buffer's blob (only that buffer; refused while filtering).
  void SetBlobData(TRecordBuffer ABuffer, Integer ABlobIndex, TMtBlob* AValue);
  TMemoryRecord* AddRecord();
  TMemoryRecord* InsertRecordAt(Integer AIndex);
  void SortRecords();
  void SortRecordList();
  // The sort on one integer field of type AType, its flag byte at APos of the row data.
  void SortOnIntegerField(TFieldType AType, Integer APos);
  Integer CompareFieldValues(TFieldType AType, Integer AWidth, const Byte* AValue1, const Byte* AValue2) const;

  Integer FRecordPos = -1;
  Integer FRecordSize = 0;
  Integer FBookmarkOfs = 0;
  Integer FBlobOfs = 0;
  Integer FRecBufSize = 0;
  std::vector<Word> FOffsets;
  std::vector<Integer> FValueWidths;    // per definition; -1 when not stored
  std::vector<Integer> FVariantPos;     // flag-byte positions of the variant slots
  Integer FLastID = cNoRowID;
  Integer FAutoInc = 1;
  bool FActive = false;
  // The rows and their value blocks come from these pools (one size each), so adding a
  // row takes no heap call; clearing the rows gives their memory back with new pools.
  std::unique_ptr<nx_detail::TNodePool> FRecordPool = std::make_unique<nx_detail::TNodePool>();
  std::unique_ptr<nx_detail::TNodePool> FValuePool = std::make_unique<nx_detail::TNodePool>();
  std::vector<TMemoryRecord*> FRecords;
  size_t FRowsInPools = 0;  // rows of FRecords marked FInPools
  std::vector<TField*> FIndexList;
  bool FCaseInsensitiveSort = false;
  bool FDescendingSort = false;
};

// Reads and writes one blob field of the active record of a TMtMemoryData.
class TMemBlobStream : public TStream {
 public:
  // "Field '%s' cannot be modified" for a writing stream on a read-only field; "Dataset
  // not in edit or insert mode" for one outside edit and insert.
  TMemBlobStream(TField* AField, TBlobStreamMode AMode);
  // Marks the field modified and tells the dataset when the blob was written.
  ~TMemBlobStream() override;
  Integer Read(void* ABuffer, Integer ACount) override;
  Integer Write(const void* ABuffer, Integer ACount) override;
  Int64 Seek(Int64 AOffset, TSeekOrigin AOrigin) override;
  Int64 Size() override;
  void Truncate();

 private:
  const TMtBlob* CurrentBlob() const;

  TField* FField;
  TMtMemoryData* FDataSet;
  TRecordBuffer FBuffer = nullptr;
  TBlobStreamMode FMode;
  bool FOpened = false;
  bool FModified = false;
  Int64 FPosition = 0;
  bool FCached = false;
  TMtBlob* FRowBlob = nullptr;  // the stored row's blob when not cached (counted)
};

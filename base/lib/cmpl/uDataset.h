// The common base of the framework's datasets over data collections and business
// objects (TNxCustomDataSet): the layout of the record buffer, field values in a record
// buffer for the platform's field objects, the blob cache and its stream
// (TNxBlobStream), the record filter, the master link, the row of the current record as
// a parameter list and the conversions between field values and parameters. A
// descendant supplies the rows through the platform's cursor operations and calls
// InitRecordLayout in its open and close steps.
//
// Record buffer (FRecBufSize bytes, zero-filled when allocated), areas without gaps:
//   data          0               FRecordSize   every data field that is no blob, at
//                                               fOffsets[index], its data size, no flags
//   calculated    FRecordSize     calc size     per calculated/lookup field at its
//                                               platform offset: presence byte, value
//   blob cache    FBlobCacheOfs   8 x blobs     one stream reference per blob field
//   record info   FRecInfoOfs     16            bytes 0-7 unused, byte 8 bookmark flag
//   bookmark      FBookmarkOfs    bookmark size
// The data area holds at most 65535 bytes.
#pragma once

#include "base/lib/Core/objects/rows/iDataSet.h"
#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "base/lib/Core/frame/context/iSimpleIOC.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "base/lib/Core/objects/business/uCmplUlvex.h"
#include "base/lib/Core/objects/business/uBuckets.h"
#include "base/lib/Core/model/uBusinessFieldDesc.h"
#include "base/lib/Core/objects/rows/uBusinessObjectCache.h"
#include "base/lib/Core/objects/rows/uDataCollection.h"
#include "base/lib/Core/objects/rows/uDataCollectionNavigator.h"
#include "base/lib/Core/objects/rows/uMonikerStandaloneData.h"
#include "base/lib/Core/frame/logs/iLogLevels.h"
#include "base/lib/Core/objects/rows/uNRLDataSetSort.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/runtime/iProfiler.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/data/DB.h"
#include "platform/data/DBFields.h"
#include "platform/runtime/OwnedPtr.h"

#include <functional>
#include <memory>
#include <vector>

// The dataset error with a numeric code.
class ENxDatabaseError : public EDatabaseError {
 public:
  ENxDatabaseError(const String& AMessage, Integer AErrorCode) : EDatabaseError(AMessage), fErrorCode(AErrorCode) {}
  Integer ErrorCode() const { return fErrorCode; }

 private:
  Integer fErrorCode;
};

// The framework's texts of this unit.
namespace NxDataSetConsts {
extern const char16_t* const SMaxRowSizeExceeded;   // the row-size message (four lines)
extern const char16_t* const SFieldToParamError;    // "Chyba pri prevode poľa do parametrov"
extern const char16_t* const SUnsupportedFtString;  // "Unsuported data type ftString."
extern const char16_t* const SUnknownGetFieldDataState;
}  // namespace NxDataSetConsts

// The common base of the framework's datasets over data collections and business
// objects. Its life is its owner's business, not the references' (the interface
// references do not count). It adds a business-object load cache the dataset may own
// while it is open (cleared at closing when LoadCache is set), closing without
// cancelling a pending edit, a resynchronisation that waits while a row is edited and
// reports the last failed carrying of a business-object value by its own text, and the
// current row for the expression evaluator.
class TNxCommonDataSet : public TDataSet,
                         public INxDataSetToEvaluator,
                         public INxHeldObject,
                         public INxInstance,
                         public INxDataSetLoadCache {
 public:
  using TDataSet::SetModifiedFlag;
  explicit TNxCommonDataSet(TComponent* AOwner = nullptr);
  ~TNxCommonDataSet() override;

  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }

  bool LoadCache() const { return fLoadCache; }
  void SetLoadCache(bool AValue) { fLoadCache = AValue; }
  // The dataset's own load cache, made (and prepared) at the first call; never nil.
  TIntfPtr<INxBusinessObjectLoadCache> ExternalLoadCache();
  const String& FieldValueFromBusinessObjectToDatasetLastErrorText() const {
    return fFieldValueFromBusinessObjectToDatasetLastErrorText;
  }

  // Opening as the platform does; closing sets the state inactive without cancelling
  // a pending edit, insert or key (no cancel events run).
  void SetActive(bool AValue) override;
  // Nothing while a row is edited or inserted; a database error of the platform's
  // resynchronisation becomes an NxError with the text of the last failed carrying of
  // a business-object value, when there is one.
  void Resync(TResyncMode AMode) override;
  virtual bool GetBOF() { return Bof(); }
  virtual bool GetEOF() { return Eof(); }

  // INxDataSetToEvaluator
  TFieldToEvaluatorData GetFieldToEvaluatorData(const String& FieldName) override;
  // Empty for an unknown field, else the protected display text.
  String GetFieldDisplayText(const String& FieldName) override;
  // INxHeldObject: the holder keeps the dataset's own interface.
  void Hold() override;
  void Unhold() override;
  // INxInstance
  TObject* GetInstance() override { return this; }
  // INxDataSetLoadCache
  bool GetLoadCache() override { return fLoadCache; }
  TIntfPtr<INxBusinessObjectLoadCache> GetExternalLoadCache() override { return ExternalLoadCache(); }

 protected:
  // Clears the load cache's objects when LoadCache is set and a cache exists;
  // descendants extend the step and call this one.
  void InternalClose() override;
  // Called once, when the load cache has just been made.
  virtual void PrepareExternalLoadCache() {}

  TNxInterfaceHolder* fHolder = nullptr;
  bool fLoadCache = false;
  TIntfPtr<INxBusinessObjectLoadCache> fExternalLoadCache;
  String fFieldValueFromBusinessObjectToDatasetLastErrorText;
};

// A new parameter for the field type, named AName; nil for dtUnknown.
TNxParameter* CreateFieldParameter(TFieldType AFieldType, const String& AName);
// A new parameter (owned by the caller) holding the field's current value; nil for a
// type without a parameter type.
TNxParameter* FieldToParameter(TField* AField);
// A field value in native form (ABuffer, the field's data size; blobs are read through
// the field) into AParam, and back. Nothing for a nil parameter or buffer.
void FieldDataToParameter(TNxParameter* AParam, TField* AField, const void* ABuffer);
void ParameterToFieldData(TNxParameter* AParam, TField* AField, void* ABuffer);
// Posts a dataset in dsEdit, dsInsert or dsSetKey; nothing in any other state.
// AParentForm and AReserved are not used; ANoSoftValidate is for the data datasets.
void PostDataSetIfInEditModes(TDataSet* ADataSet, TObject* AParentForm, TObject* AReserved, bool ANoSoftValidate);

class TNxCustomDataSet;

// The form a component lies on, as the control library tells it (a form, a frame's form);
// nil for any other component. The datasets sit below the controls: until the control
// library installs its rule no component has a form. SetComponentFormFunc returns the
// rule it replaces.
using TNxComponentFormFunc = TObject* (*)(TComponent* AComponent);
TNxComponentFormFunc SetComponentFormFunc(TNxComponentFormFunc AFunc);
TObject* ComponentForm(TComponent* AComponent);

// What the read-only switch of bound controls (TNxCustomObjectDataSet's
// UpdateReadOnlyControlsState) needs of the controls. The datasets sit below the control
// library, which installs the rule (nx/nvcl/modal/uDataSetReadOnlyControls); until then every
// control counts as one without children and switching one does nothing.
enum class TNxReadOnlyControlKind { rckOther, rckWindowed, rckPageControl };
struct TNxReadOnlyControlsRule {
  // The kind of AControl; for a page control AChildren gets its pages in order, for
  // another windowed control its child controls in order.
  TNxReadOnlyControlKind (*Walk)(TComponent* AControl, std::vector<TComponent*>& AChildren) = nullptr;
  // Switches the control to read-only or back as its kind wants it.
  void (*SetReadOnly)(TComponent* AControl, bool AReadOnly) = nullptr;
};
// Installs ARule; answers the rule it replaces.
TNxReadOnlyControlsRule SetReadOnlyControlsRule(const TNxReadOnlyControlsRule& ARule);

// The link of a detail dataset to its master data source.
class TNxMasterDataLink : public TDataLink {
 public:
  explicit TNxMasterDataLink(TNxCustomDataSet* ADataSet);
  // Clears AParams, then adds one parameter per master field named in the detail's
  // MasterFields (separated by ";", ",", blank, CR, LF) while the master is active.
  void GetMasterValues(TNxParameters* AParams);
  // The master values seen last.
  TNxParameters* MasterValues() const { return fMasterFields.get(); }

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void RecordChanged(TField* AField) override;

 private:
  TNxCustomDataSet* fDataSet;
  TOwnedPtr<TNxParameters> fMasterFields;
};

class TNxCustomDataSet : public TNxCommonDataSet, public INxProfilerProperty {
 public:
  static constexpr Integer cMaxRecordSize = 65535;
  static constexpr Integer cRecInfoSize = 16;
  static constexpr Integer cBlobSlotSize = 8;

  explicit TNxCustomDataSet(TComponent* AOwner = nullptr);
  ~TNxCustomDataSet() override;

  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
  // INxProfilerProperty: the root context's data-set profiler, fetched on first use.
  TIntfPtr<INxProfiler> GetProfiler() override;
  void SetProfiler(const TIntfPtr<INxProfiler>& Value) override { fProfiler = Value; }

  // Raises ENxDatabaseError; the message is prefixed "%s: " with the component's name
  // when AComponent is given and named.
  [[noreturn]] static void RaiseDatabaseError(const String& AMsg, const TComponent* AComponent = nullptr,
                                              Integer AErrorCode = 0);

  TDataSource* MasterSource() const { return fMasterLink->DataSource(); }
  // "Circular datalinks are not allowed" when the dataset is already linked to AValue.
  virtual void SetMasterSource(TDataSource* AValue);
  const String& MasterFields() const { return fMasterFields; }
  // Only while inactive.
  void SetMasterFields(const String& AValue);
  TNxMasterDataLink* MasterLink() const { return fMasterLink.get(); }
  // The form that owns the dataset's message boxes: the form of its owner, else of the
  // owner of its master data source; nil when neither lies on one.
  virtual TObject* GetParentForm();
  TObject* DataPointer() const { return fDataPointer; }
  void SetDataPointer(TObject* AValue) { fDataPointer = AValue; }
  TNxParameters* DataParams() const { return fDataParams.get(); }
  // Copies AValue's values and members.
  virtual void SetDataParams(TNxParameters* AValue);
  bool DirectFieldReading() const { return fDirectFieldReading; }
  void SetDirectFieldReading(bool AValue) { fDirectFieldReading = AValue; }
  // The current record as a parameter list, one member per data field.
  TNxParameters* Row() { return GetRow(); }

  bool GetFieldData(TField* AField, void* ABuffer) override;
  void SetFieldData(TField* AField, const void* ABuffer) override;
  std::unique_ptr<TStream> CreateBlobStream(TField* AField, TBlobStreamMode AMode) override;

  // The layout, as the descendants and the blob stream see it.
  Word RecordSize() const { return FRecordSize; }
  Word BookmarkOfs() const { return FBookmarkOfs; }
  Word RecInfoOfs() const { return FRecInfoOfs; }
  Word BlobCacheOfs() const { return FBlobCacheOfs; }
  Word RecBufSize() const { return FRecBufSize; }
  // The data-area offset of the field at each field-list index (empty while closed).
  const std::vector<Integer>& Offsets() const { return fOffsets; }

  // The buffer fields are read from and written to in the current state; false when
  // there is none.
  virtual bool GetActiveRecBuf(TRecordBuffer& ARecBuf);
  // Runs after a data field was written in dsEdit, dsInsert or dsSetKey (and after a
  // blob stream wrote); empty here.
  virtual void AfterSetFieldData(TField* AField, TRecordBuffer ARecBuf) {}
  // The blob-cache stream of a blob field in a record buffer, made empty when missing;
  // the buffer owns it.
  TStream* GetBlobCacheStream(TField* AField, TRecordBuffer ARecBuf);
  void FreeBlobCache(TRecordBuffer ARecBuf);
  // The record buffer and a row of parameters, member by field name; blobs only with
  // AWithBlobs, and only through raw and memo parameters. With AWithChangeFields the
  // fields whose value changes run Change (a nested call keeps the outer setting).
  void BufferToRow(TNxParameters* ARow, TRecordBuffer ARecBuf, bool AWithBlobs);
  void RowToBuffer(TNxParameters* ARow, TRecordBuffer ARecBuf, bool AWithBlobs, bool AWithChangeFields);
  TRecordBuffer GetActiveBuffer() const { return ActiveBuffer(); }
  TRecordBuffer GetCalcBuffer() const { return CalcBuffer(); }
  // The filter handler's answer for the current record (true without filter or
  // handler); exceptions pass.
  bool IsAcceptedByFilter();
  void ProfilerEnter(const String& AMethod);
  void ProfilerExit(const String& AMethod);
  // Writes to the "DataSet" log while it is active: llLeave "%0:s(%1:s).%2:s", any
  // other level "%0:s(%1:s).%2:s %3:s " with class name, component name, method, text.
  void WriteDataSetLog(TNxFineLogLevel ALevel, const String& AMethod, const String& AText);

 protected:
  // The getter of Row.
  virtual TNxParameters* GetRow() = 0;
  // Runs FilterRecord's handler in dsFilter on ARecBuf; a failing handler is reported
  // through the application's exception handling and the record counts as Accept was.
  virtual bool FilterRecord(TRecordBuffer ARecBuf);
  // Before a data field is read from FieldBuf (descendants reading directly); asserts
  // field and buffer.
  virtual void BeforeGetFieldData(TField* AField, Byte* AFieldBuf);
  // FBookmarkOfs and FRecBufSize from FRecInfoOfs and the bookmark size.
  virtual void CalcRecordLayout();
  // The change test of a calculated field against the copy ClearCalcFields kept.
  virtual bool CalcFieldChanged(TField* AField, const void* ANewValue);

  // Builds the layout (after the fields are bound) or drops it.
  void InitRecordLayout(bool AOpen);

  TDataSource* GetDataSource() override { return fMasterLink->DataSource(); }
  void InternalRefresh() override;
  Word GetRecordSize() override { return FRecordSize; }
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& ABuffer) override;
  void InitRecord(TRecordBuffer ABuffer) override;
  void InternalInitRecord(TRecordBuffer ABuffer) override;
  void ClearCalcFields(TRecordBuffer ABuffer) override;
  void CloseBlob(TField* AField) override {}
  void GetBookmarkData(TRecordBuffer ABuffer, TBookmark& AData) override;
  void SetBookmarkData(TRecordBuffer ABuffer, const TBookmark& AData) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer ABuffer) override;
  void SetBookmarkFlag(TRecordBuffer ABuffer, TBookmarkFlag AValue) override;
  void InternalSetToRecord(TRecordBuffer ABuffer) override;
  void InternalAddRecord(TRecordBuffer ABuffer, bool AAppend) override {}
  void InternalHandleException() override;

  Word FRecordSize = 0;
  Word FBookmarkOfs = 0;
  Word FRecInfoOfs = 0;
  Word FBlobCacheOfs = 0;
  Word FRecBufSize = 0;
  std::vector<Integer> fOffsets;
  TRecordBuffer fFilterBuffer = nullptr;

 private:
  friend class TNxBlobStream;
  void AddToRecordSize(Integer ASize);
  TStream* BlobAt(TRecordBuffer ARecBuf, Integer ABlobIndex) const;
  void SetBlobAt(TRecordBuffer ARecBuf, Integer ABlobIndex, TStream* AStream) const;

  std::unique_ptr<TNxMasterDataLink> fMasterLink;
  String fMasterFields;
  TObject* fDataPointer = nullptr;
  TOwnedPtr<TNxParameters> fDataParams;
  bool fDirectFieldReading = false;
  TBytes fOldCalcFieldsBuffer;
  Integer fRecursionCnt = 0;
  bool fWithChangeFields = false;
  TIntfPtr<INxProfiler> fProfiler;
};

// The stream of a blob field of a TNxCustomDataSet over the blob cache of the active
// record buffer.
class TNxBlobStream : public TStream {
 public:
  // "Cannot access field '%s' in a filter" over a record being filtered; bmWrite
  // starts empty.
  TNxBlobStream(TBlobField* AField, TBlobStreamMode AMode);
  // A modified blob marks the field modified and tells the dataset; failures there go
  // to the application's exception handling.
  ~TNxBlobStream() override;
  Integer Read(void* ABuffer, Integer ACount) override;
  Integer Write(const void* ABuffer, Integer ACount) override;
  Int64 Seek(Int64 AOffset, TSeekOrigin AOrigin) override;
  void Truncate();
  bool Opened() const { return FOpened; }
  bool Modified() const { return FModified; }

 private:
  TStream* CacheStream();

  TBlobField* FField;
  TNxCustomDataSet* FDataSet;
  TRecordBuffer FBuffer = nullptr;
  TBlobStreamMode FMode;
  Integer FFieldNo;
  bool FOpened = false;
  bool FModified = false;
  Int64 FPosition = 0;
};

// ---------------------------------------------------------------------------
// The data dataset: the records of a data collection

class TNxDataDataSet;

// The kinds of change a cached update records (bit n = ordinal n).
enum TNxDataUpdateOperation : Byte { uoNew = 0, uoUpdate, uoDelete };
using TNxDataUpdateOperations = TSet<TNxDataUpdateOperation>;

// The behaviour switches of a data dataset (bit n = ordinal n).
enum TNxDataDataSetOption : Byte {
  doNoDelete = 0,
  doNoSave,
  doNoRefresh,
  doNoUpdate,
  doAutoSelectOnPost,
  doNoValidate,
  doNoValidateDelete,
  doNoSoftValidate,
  doNoSoftDelete
};
using TNxDataDataSetOptions = TSet<TNxDataDataSetOption>;

using TNxDataDataSetValidateEvent = std::function<void(TNxDataDataSet* ADataSet, const String& AMsg, bool& APerform)>;
using TNxDataDataSetFakeFieldsEvent = std::function<void(TNxDataDataSet* ADataSet, TNxParameters* AFakeFields)>;
using TNxDataDatasetFocusControlEvent =
    std::function<void(TObject* ASender, const String& AFieldName, bool& AFocused)>;
using TNxDataDatasetBeforeFocusControlEvent = TNxDataDatasetFocusControlEvent;
using TNxDataDataSetCorrectFieldEvent = std::function<void(TObject* ASender, TField* AField)>;
// Supplies the form that owns the dataset's message boxes.
using TNxDataDataParentFormEvent = std::function<TObject*()>;

// The monikers of business objects, in order.
using INxListOfMonikers = INxList<TIntfPtr<INxBusinessMoniker>>;

namespace NxDataSetConsts {
extern const char16_t* const SCannotSaveRecord;       // "Záznam nie je možné uložiť."
extern const char16_t* const SCannotSaveUnspecified;  // "Objekt nespĺňa podmienky pre uloženie. ..."
extern const char16_t* const SSaveAnyway;             // "Chcete záznam napriek tomu uložiť?"
extern const char16_t* const SDeleteAnyway;           // "Chcete záznam napriek tomu zmazať?"
extern const char16_t* const SCannotDeleteRecord;     // "Záznam nie je možné zmazať."
extern const char16_t* const SWarningCaption;         // "Upozornenie"
extern const char16_t* const SValueChangeNotAllowed;  // "Zmena hodnoty niektorých položiek nie je povolená."
extern const char16_t* const SNotAllowedInDesignMode; // "Not allowed in design mode."
extern const char16_t* const SNoRecords;              // "No Records"
extern const char16_t* const SBookmarkNotFound;       // "Bookmark not found"
}  // namespace NxDataSetConsts

// The pending cached updates of one data dataset: one bucket per changed item.
class TNxDataUpdateCollection : public TNxBasicCollection {
 public:
  explicit TNxDataUpdateCollection(TNxDataDataSet* ADataSet) : fDataSet(ADataSet) {}
  TNxDataDataSet* DataSet() const { return fDataSet; }
  // The first bucket of the item; nil when it has none.
  class TNxDataUpdateBucket* FindBucket(TNxDataItem* AItem) const;

 private:
  TNxDataDataSet* fDataSet;
};

// The changes recorded for one item since the last apply or cancel.
class TNxDataUpdateBucket : public TNxBucket {
 public:
  explicit TNxDataUpdateBucket(TNxDataItem* AItem) : TNxBucket(AItem) {}
  // A new update bucket over the item of AData.
  TNxBucket* Create(const TNxBucketData& AData) const override;
  TNxDataUpdateOperations State() const { return fState; }
  void SetState(TNxDataUpdateOperations AValue) { fState = AValue; }
  // The bucket's item; the bucket's conversion error for another value kind.
  TNxDataItem* DataItem() const;
  TNxDataDataSet* DataSet() const;
  // Writes the change through the dataset (a deletion wins over the rest), then
  // leaves the update collection, which frees the bucket. A failure keeps the bucket.
  void Apply();
  // Undoes the change (a new item goes, a deletion returns the item, an edit is
  // refreshed), then leaves the update collection. A failure keeps the bucket.
  void Cancel();

 private:
  TNxDataUpdateOperations fState;
};

// The dataset over one data collection. Descendants supply the collection, new items
// and the field descriptions; the cursor is a navigator over the collection, the
// bookmark 8 bytes naming an item, and one record's values travel between item and
// record buffer through the row.
class TNxDataDataSet : public TNxCustomDataSet,
                       public INxOwnGetInvalidBookmaks,
                       public INxDatasetEvents,
                       public INxValidationCharObject {
 public:
  static constexpr Integer cDataBookmarkSize = 8;

  explicit TNxDataDataSet(TComponent* AOwner = nullptr);
  // Builds the collection and navigator through the descendant's factories.
  void AfterConstruction() override;
  ~TNxDataDataSet() override;

  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

  // --- collection and cursor
  TIntfPtr<INxCustomDataCollection> Collection() const { return fCollection; }
  TIntfPtr<INxDataCollectionNavigator> Navigator() const { return fNavigator; }
  TNxDataUpdateCollection* Updates() const { return fUpdates.get(); }
  TIntfPtr<INxCustomDataCollection> Deleted() const { return fDeleted; }
  // The item of the active record; nil without a bookmark.
  TNxDataItem* DataBookmark();
  void SetDataBookmark(TNxDataItem* AItem);
  // The navigator's current item; nil while inactive or inserting, for an empty
  // collection and while a new record's calculated fields are computed.
  TNxDataItem* CurrentItem();
  // The item whose bookmark the active record buffer holds; nil when none.
  TNxDataItem* ActiveItem();
  Integer CompareBookmarks(const TBookmark& ABookmark1, const TBookmark& ABookmark2) override;
  bool BookmarkValid(const TBookmark& ABookmark) override;
  bool GetFieldData(TField* AField, void* ABuffer) override;
  bool GetActiveRecBuf(TRecordBuffer& ARecBuf) override;
  bool IsSequenced() override;
  // OnParentForm's answer when the event is assigned, else the base's.
  TObject* GetParentForm() override;

  // --- properties
  bool CachedUpdates() const { return fCachedUpdates; }
  void SetCachedUpdates(bool AValue);
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool AValue);
  TNxDataDataSetOptions Options() const { return fOptions; }
  void SetOptions(TNxDataDataSetOptions AValue) { fOptions = AValue; }
  bool InteractiveErrorMessages() const { return fInteractiveErrorMessages; }
  void SetInteractiveErrorMessages(bool AValue) { fInteractiveErrorMessages = AValue; }
  const String& GroupFieldName() const { return fGroupFieldName; }
  void SetGroupFieldName(const String& AValue);
  const String& SelectFieldName() const { return fSelectFieldName; }
  void SetSelectFieldName(const String& AValue);
  TNxParameters* FakeFields() const { return fFakeFields.get(); }

  // --- field definitions
  void CreateDefaultFields();
  void PerfectFields();
  // The display text of a duration field (seconds as hours:minutes:seconds).
  void DurationFieldGetText(TField* Sender, String& Text, bool DisplayText);

  // --- editing
  void AddEvent(const TIntfPtr<INxDataSetNotifyEventHandler>& AEvent) override;
  void RemoveEvent(const TIntfPtr<INxDataSetNotifyEventHandler>& AEvent) override;
  void ApplyUpdates();
  void CancelUpdates();
  // Stores and validates the record being edited or inserted without posting it:
  // false when the validation was refused.
  virtual bool ValidateNow();
  virtual void AppendWithCarry() { Append(); }
  void AppendRecordWithoutData();
  void InsertRecordWithoutData();
  bool FocusControl(const String& AFieldName);
  void AssignLinks(TNxDataDataSet* ASource);
  void AddLinkedDataSet(TNxDataDataSet* ADataSet);
  void RemoveLinkedDataSet(TNxDataDataSet* ADataSet);
  void NotifyLinkedDataSets(Integer AKind);
  const std::vector<TNxDataDataSet*>& LinkedDataSets() const { return fLinkedDatasetList; }

  // --- keys, seeking, locating, grouping
  TIntfPtr<INxKeysDefinition> KeysDefinition() { return GetKeysDefinition(); }
  void SetKeysDefinitionValue(const TIntfPtr<INxKeysDefinition>& AValue) { SetKeysDefinition(AValue); }
  String KeyTitle() const { return fCollection->GetKeyTitle(); }
  void SetKeyTitle(const String& AValue) { fCollection->SetKeyTitle(AValue); }
  bool CheckBeforeSort() const { return fCollection->GetCheckBeforeSort(); }
  void SetCheckBeforeSort(bool AValue) { fCollection->SetCheckBeforeSort(AValue); }
  bool Grouped() const { return fCollection->GetGrouped(); }
  void SetGrouped(bool AValue);
  String GroupKeyName() const { return fCollection->GetGroupKeyName(); }
  void SetGroupKeyName(const String& AValue);
  virtual void BeginGroupUpdate();
  virtual void EndGroupUpdate();
  void SortedSoftly() { fCollection->SortedSoftly(); }
  bool Seek(const String& AKey, TNxSeekFlags AFlags);
  virtual bool SeekID(const String& AId);
  void OpenWithSeek(const String& AId, bool ADoResync);
  bool Locate(const String& AKeyFields, const Variant& AKeyValues, bool APartialKey = false,
              bool ACaseInsensitive = false) override;
  void FindInSort(const String& ASortValue);
  virtual TIntfPtr<INxList<TBytes>> SortBookmarkList(const TBookmarkList& ABookmarks);
  TIntfPtr<INxHashSet<TBytes>> GetInvalidBookmarks(const TBookmarkList& ABookmarks) override;
  bool IsValidChar(const String& AFieldName, char16_t Key) override;
  virtual void FillAllIDToParam(TNxParameter* AParam) { fCollection->FillAllIDToParam(AParam); }
  TIntfPtr<INxListOfMonikers> GetAllMonikers() { return DoGetAllMonikers(); }
  void SetChanged(const String& AId) { fNavigator->SetChanged(AId); }

  // --- events
  TNotifyEvent OnChangeOrder;
  TNxDataDataSetValidateEvent OnValidate, OnValidateDelete, OnItemValidateCannotDeleteMessage;
  TNxDataDataSetFakeFieldsEvent OnGetFakeFields, OnSetFakeFields;
  TNxDataDatasetFocusControlEvent OnFocusControl;
  TNxDataDatasetBeforeFocusControlEvent OnBeforeFocusControl;
  TNxDataDataSetCorrectFieldEvent OnCorrectField;
  TDataSetNotifyEvent OnSoftValidateAbort;
  TNxDataDataParentFormEvent OnParentForm;

  // --- item operations (the update store calls them too)
  virtual void RefreshItem(TNxDataItem* AItem);
  virtual void SaveItem(TNxDataItem* AItem);
  virtual void DeleteItem(TNxDataItem* AItem) { DoDeleteItem(AItem); }
  virtual void DiscardItem(TNxDataItem* AItem) { (void)AItem; }

 protected:
  // --- the descendants' part
  virtual TNxBusinessFieldDescArray GetFieldDescriptions(TStrings* AFieldNames) = 0;
  virtual void InitRow(TStrings* AFieldNames, TNxParameters* ARow) = 0;
  virtual TNxDataItem* NewItem() = 0;
  virtual TIntfPtr<INxCustomDataCollection> CreateCollection() = 0;
  virtual TIntfPtr<INxDataCollectionNavigator> CreateNavigator();
  // Puts a new item into the collection: after the last one with AAppend, else before
  // the navigator's current index.
  virtual void AddNewItem(TNxDataItem* AItem, bool AAppend) = 0;

  virtual String GetSoftValidateQuestion();
  virtual void LoadRowFromItem(TNxDataItem* AItem, TRecordBuffer ABuffer);
  virtual void StoreRowToItem(TNxDataItem* AItem, TRecordBuffer ABuffer);
  virtual void ValidateItem(TNxDataItem* AItem);
  virtual void ValidateDeleteItem(TNxDataItem* AItem);
  virtual void DoDeleteItem(TNxDataItem* AItem);
  virtual void PostItem(TNxDataItem* AItem, TNxDataUpdateOperation AOperation);
  virtual void OpenData() {}
  virtual void CloseData() {}
  virtual TIntfPtr<INxKeysDefinition> GetKeysDefinition() { return fCollection->GetKeysDefinition(); }
  virtual void SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& AValue);
  virtual String GetItemTitle(TNxDataItem* AItem);
  virtual void LoadFakeFields(TRecordBuffer ABuffer);
  virtual void StoreFakeFields(TRecordBuffer ABuffer, TField* AField);
  [[noreturn]] virtual void SoftValidateAbort();
  virtual void LinkedDataSetNotify(TNxDataDataSet* ASender, Integer AKind) {
    (void)ASender;
    (void)AKind;
  }
  virtual void UpdateRecNo(TGetResult AResult, bool ADoCheck, Integer& ARecNo);
  virtual void FillRecordBookmark(TRecordBuffer ABuffer);
  virtual void InitBookmarkSize() { SetBookmarkSize(cDataBookmarkSize); }
  virtual TBytes ItemToBookmark(TNxDataItem* AItem);
  virtual TIntfPtr<INxListOfMonikers> DoGetAllMonikers();
  void RecordCachedUpdate(TNxDataItem* AItem, TNxDataUpdateOperation AOperation);

  // --- the platform's cursor operations
  TNxParameters* GetRow() override { return fRow.get(); }
  void BeforeGetFieldData(TField* AField, Byte* AFieldBuf) override;
  void InternalOpen() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  bool IsCursorOpen() override { return fIsOpen; }
  TGetResult GetRecord(TRecordBuffer ABuffer, TGetMode AGetMode, bool ADoCheck) override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalGotoBookmark(const TBookmark& ABookmark) override;
  Integer GetRecordCount() override { return fCollection->RecordCount(); }
  Integer GetRecNo() override;
  void SetRecNoValue(Integer AValue) override;
  bool GetCanModify() override { return TNxCustomDataSet::GetCanModify() && !fReadOnly; }
  void InternalAddRecord(TRecordBuffer ABuffer, bool AAppend) override;
  void InternalPost() override;
  void InternalDelete() override;
  void DoOnCalcFields() override;

  void DoBeforeOpen() override;
  void DoAfterOpen() override;
  void DoBeforeClose() override;
  void DoAfterClose() override;
  void DoBeforeInsert() override;
  void DoAfterInsert() override;
  void DoBeforeEdit() override;
  void DoAfterEdit() override;
  void DoBeforePost() override;
  void DoAfterPost() override;
  void DoBeforeCancel() override;
  void DoAfterCancel() override;
  void DoBeforeDelete() override;
  void DoAfterDelete() override;
  void DoBeforeScroll() override;
  void DoAfterScroll() override;

  Integer fRecNo = -1;
  // True while the calculated fields of a record just inserted are computed.
  bool AfterInsertCalcFields() const { return fAfterInsertCalcFields; }
  // Copies into AParams the row (or fake-field) parameters of the writable data fields.
  void CollectFieldParams(TNxParameters* AParams, TField* AField, bool AFromFake);
  void SetAfterInsertCalcFields(bool AValue) { fAfterInsertCalcFields = AValue; }

 private:
  void FireNotifyEvent(TNxDataSetNotifyEventType AType);
  void SetNavigatorBookmark(TNxDataItem* AItem);
  // Drops a trial item of an insert that did not reach the collection for good.
  void DropTrialItem(TNxDataItem* AItem, bool AWasEOF);
  bool LocateRecordMatches(const std::vector<TField*>& AFields, const Variant& AKeyValues, bool APartialKey,
                           bool ACaseInsensitive);
  // The question box of the dataset: true when answered Yes.
  bool AskQuestion(const String& ACaption, const String& AText);
  void ShowWarning(const String& ACaption, const String& AText);
  void ResyncIfOpen();

  bool fIsOpen = false;
  TOwnedPtr<TNxParameters> fRow;
  TIntfPtr<INxCustomDataCollection> fCollection;
  TIntfPtr<INxDataCollectionNavigator> fNavigator;
  bool fCachedUpdates = false;
  std::unique_ptr<TNxDataUpdateCollection> fUpdates;
  TIntfPtr<INxCustomDataCollection> fDeleted;
  bool fReadOnly = false;
  String fGroupFieldName;
  String fSelectFieldName;
  TNxDataDataSetOptions fOptions;
  TOwnedPtr<TNxParameters> fFakeFields;
  TRecordBuffer fFakeFieldsBuffer = nullptr;
  std::vector<TNxDataDataSet*> fLinkedDatasetList;
  bool fAppendRecordWithoutData = false;
  bool fAppendWithoutDataAppends = false;
  bool fAfterInsertCalcFields = false;
  bool fInteractiveErrorMessages = true;
  String fIDForOpen;
  TIntfPtr<TNxDataSetNotifyEventHandlers> fEventHandlers;
};

// ---------------------------------------------------------------------------
// Object datasets: the rows are business objects behind monikers

class TNxCustomObjectDataSet;
class TNxRowBufferStructure;

using TNxCustomDataSetEvent = std::function<void(TNxCustomObjectDataSet* ADataSet)>;
using TNxObjectDataSetInsertEvent = std::function<TIntfPtr<INxBusinessObject>(TNxCustomObjectDataSet* ADataSet)>;
using TNxObjectDataSetObjectEvent =
    std::function<void(TNxCustomObjectDataSet* ADataSet, const TIntfPtr<INxBusinessObject>& AObject)>;
using TNxObjectDataSetBeforePrefillEvent = TNxObjectDataSetObjectEvent;
using TNxObjectDataSetFinalPrefillObjectEvent = TNxObjectDataSetObjectEvent;
using TNxObjectDataSetDeleteEvent = TNxObjectDataSetObjectEvent;
using TNxFilterRowEvent = std::function<void(const TIntfPtr<INxBusinessMoniker>& ARow, bool& AAccept)>;

namespace NxDataSetConsts {
extern const char16_t* const SObjectSpaceNotAssigned;   // "ObjectSpace is not Assigned."
extern const char16_t* const SInsertNotSupported;       // "DataSet doesn't support inserting data."
extern const char16_t* const SProtectedValue;           // "Nemáte oprávnenie k hodnote chránenej položky ..."
extern const char16_t* const SForcedUpdateRefused;      // "Zmena hodnoty "%s" nie je povolená ..."
extern const char16_t* const SRecordChangedByOther;     // "Editovaný záznam bol zmenený iným užívateľom ..."
extern const char16_t* const SRecordNotFoundRefresh;    // "Záznam nenájdený. ..."
extern const char16_t* const SRefreshFailed;            // "Dáta nebolo možné občerstviť. ...\r\n%s"
extern const char16_t* const SRecordReloaded;           // "\r\nPrípadné vami vykonané zmeny ..."
extern const char16_t* const SSaveMessageTail;          // "%s\r\n\r\nHlásenie získané v priebehu ukladania:\r\n%s"
extern const char16_t* const SErrorCaption;             // "Chyba"
extern const char16_t* const SInformationCaption;       // "Informačný oznam"
extern const char16_t* const SContinueQuestion;         // "Pokračovať?"
extern const char16_t* const SNotAssignedHeaderDataSet; // "NotAssignedHeaderDataSet"
extern const char16_t* const SSortSeveralFields;        // "Nie je možné triediť prostredníctvom viacerých ..."
}  // namespace NxDataSetConsts

// The NxError codes of these datasets.
constexpr Integer cNxErrObjectGone = 3301;
constexpr Integer cNxErrValidationFailed = 1520;
constexpr Integer cNxErrObjectNotFound = 1107;
constexpr Integer cNxErrNotAssignedHeaderDataSet = 7400;

// What an object dataset tells about its class.
class INxCustomObjectDataSet : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{B96BAF8E-218E-487A-B2E0-F2AAF9E14DFA}");
  virtual TGUID GetBusinessObjectCLSIDAsGUID() = 0;
  virtual String GetPackedBusinessObjectCLSID() = 0;
};

// Hashes of what an object dataset shows: the active record buffer and the current
// object's field values (CRC-32), for callers that tell whether something changed.
class INxDatasetHashOfCurrentObject : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{729D6ADB-90BF-47B3-8983-5FDFD70693F0}");
  virtual uint32_t HashOfCurrentObject() = 0;
};

class INxDatasetHashOfActiveBuffer : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A1E72D03-5EF5-4CBF-9F0D-CBFB136CF65C}");
  virtual uint32_t HashOfActiveBuffer() = 0;
};

class INxMonikerDataCollection : public virtual INxCustomDataCollection {
 public:
  NX_INTERFACE_GUID("{345EECCF-BA05-4101-9070-C1DD2B6E25C9}");
  // A new row of the moniker, appended; its index.
  virtual Integer AddMoniker(const TIntfPtr<INxBusinessMoniker>& AMoniker) = 0;
};

// The collection of an object dataset: rows of monikers.
class TNxMonikerDataCollection : public TInterfaced<TNxDataCollection, INxMonikerDataCollection, INxDisposable> {
 public:
  using TInterfaced::TInterfaced;
  TNxMonikerStandaloneData* GetMonikerItem(Integer AIndex) {
    return static_cast<TNxMonikerStandaloneData*>(GetItem(AIndex));
  }
  Integer AddMoniker(const TIntfPtr<INxBusinessMoniker>& AMoniker) override;
  void Dispose() override { Clear(); }

 protected:
  TNxDataItem* CreateDataItem() override { return NxCreate<TNxMonikerStandaloneData>(); }
};

// The data dataset whose rows are business objects: the object space, the class, new
// objects with their prefill, refresh before edit and delete, recovery after a failed
// save, data protection of fields and immediate transfer of changed fields.
class TNxCustomObjectDataSet : public TNxDataDataSet,
                               public INxCustomObjectDataSet,
                               public INxDatasetFields,
                               public INxObjectSpaceKeeper,
                               public INxDatasetDataProtection,
                               public INxDatasetHashOfCurrentObject,
                               public INxDatasetHashOfActiveBuffer,
                               public INxContextualObject {
 public:
  // The event properties NxAssignDataset takes over, in order (OnOpen is not one).
  static const std::vector<String>& AssignedEventNames();

  explicit TNxCustomObjectDataSet(TComponent* AOwner = nullptr);
  ~TNxCustomObjectDataSet() override;
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;

  // --- objects
  TIntfPtr<INxBusinessObject> CurrentObject();
  String CurrentObjectOID();
  TIntfPtr<INxBusinessObject> ActiveObject();
  const TIntfPtr<INxBusinessObject>& NewObject() const { return fNewObject; }
  TIntfPtr<INxObjectSpace> ObjectSpace() { return GetObjectSpaceFromOwner(); }
  bool RefreshCurrentItemMode() const { return fRefreshCurrentItemMode; }
  // The class id, packed; kept from the first read that finds a class, until the class id
  // is set again.
  String BusinessObjectCLSID();
  void SetBusinessObjectCLSIDValue(const String& AValue) { SetBusinessObjectCLSID(AValue); }
  TGUID GetBusinessObjectCLSIDAsGUID() override { return GetBusinessObjectCLSID(); }
  String GetPackedBusinessObjectCLSID() override { return BusinessObjectCLSID(); }
  // INxDatasetFields
  bool HasUnicodeData(const String&) override { return true; }

  // --- properties
  TStrings* Mappings() const { return fMappings.get(); }
  void SetMappings(TStrings* AValue) {
    if (AValue) fMappings->Assign(*AValue);
  }
  bool ForcedFieldUpdates = false;
  bool ForcedRefresh = false;
  bool RefreshBeforeEdit = false;
  bool RefreshBeforeDelete = true;
  TNxFieldsSource FieldsSource = fsFixed;
  bool AutomaticRecover = true;
  bool InteractiveMode = true;
  TNxCustomDataSetEvent OnOpen, OnClose;
  TNxObjectDataSetInsertEvent OnInsertObject;
  TNxObjectDataSetBeforePrefillEvent OnBeforePrefillObject;
  TNxObjectDataSetFinalPrefillObjectEvent OnFinalPrefillObject;
  TNxObjectDataSetDeleteEvent OnDeleteObject;
  TNxObjectDataSetDeleteEvent OnValidateHide;
  TNotifyEvent OnAfterUpdateFields;
  const TNxOnGetObjectSpaceEvent& OnGetObjectSpace() const { return fOnGetObjectSpace; }
  void SetOnGetObjectSpaceValue(const TNxOnGetObjectSpaceEvent& AValue) { SetOnGetObjectSpace(AValue); }

  // --- operations
  // Loads the current object into the active record and fires OnAfterUpdateFields.
  void UpdateFields(bool AWithoutChilds, bool AWithChangeFields);
  void AppendWithCarry() override;
  void RefreshLinkedDataSets() { NotifyLinkedDataSets(1); }
  // Deletes the current record with OnValidateHide in place of the delete validation.
  void Hide();
  String BookmarkToID(const TBookmark& ABookmark) { return DoBookmarkToID(ABookmark); }
  bool RefreshAndRestoreLastSelectedItem();
  // Takes over the fields, settings and events of another object dataset.
  void NxAssignDataset(TNxCustomObjectDataSet* ASource);
  // Bound controls follow the current object: a control with a published "DataField" is
  // read-only without a current object, else exactly when the object refuses to update
  // that field (a blank DataField leaves the control alone; one without the property too).
  void UpdateReadOnlyControlsState(TComponent* AControl);
  void UpdateReadOnlyControlsState(const std::vector<TComponent*>& AControls);
  // The same through a control's children, depth first, the control last; a page control
  // is walked through its pages and never switched itself.
  void UpdateReadOnlyControlsStateRecursive(TComponent* AControl);
  // INxDatasetDataProtection: the field of AObjectLinkField when that is not blank, else
  // of AFieldName; a field (or no field) is accessible without an active object.
  bool Accessible(const String& AFieldName, const String& AObjectLinkField) override;
  bool AccessibleByField(TField* AField) override;
  // CRC-32 of the active record buffer, and of the current object's field values.
  uint32_t HashOfActiveBuffer() override;
  uint32_t HashOfCurrentObject() override;
  // INxObjectSpaceKeeper
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return ObjectSpace(); }
  // INxContextualObject: a context made from the object space's caches; nil without an
  // object space or when it offers no cache.
  TIntfPtr<INxContext> GetContext() override;
  // Writes a changed blob of the current record into the current object.
  void WriteBlobToObject(TField* AField);
  // KeyNames of descendants that have them; nil here.
  virtual TStrings* KeyNamesProperty() { return nullptr; }
  // Whether the class id is a published property of the dataset (NxAssignDataset takes
  // the source's class id then); false here.
  virtual bool PublishesBusinessObjectCLSID() const { return false; }

  bool GetFieldData(TField* AField, void* ABuffer) override;
  void SetFieldData(TField* AField, const void* ABuffer) override;

  // --- the class's virtual steps
  virtual void SetBusinessObjectCLSID(const String& AValue);
  virtual TIntfPtr<INxBusinessObject> DoInsertObject();
  virtual TIntfPtr<INxObjectSpace> GetObjectSpaceFromOwner();
  virtual void SetOnGetObjectSpace(const TNxOnGetObjectSpaceEvent& AValue) { fOnGetObjectSpace = AValue; }
  virtual TIntfPtr<INxKeysDefinition> CreateKeysDefinition();
  virtual String DoBookmarkToID(const TBookmark& ABookmark);
  virtual void AssignSortFrom(TNxDataDataSet* ASource);
  virtual void AssignGroupingFrom(TNxDataDataSet* ASource);
  virtual void DoLastSelectedItemNotFound() {}
  virtual TIntfPtr<INxBusinessObject> CreateBusinessObject();
  virtual TGUID GetBusinessObjectCLSID() = 0;
  virtual void RefreshCurrentItem();
  virtual void SetSelected(TNxDataItem* AItem, bool ARefresh);
  virtual void SetSelected(const String& AId, bool ARefresh);
  virtual void SetSelected(const TIntfPtr<INxHashSet<String>>& AIds, bool ARefresh);
  virtual void DataChanged(const String& AId);
  virtual void RefreshDataItem(const String& AId);
  virtual TIntfPtr<INxBusinessMoniker> GetMonikerById(const String& AId);
  // Sets or copies one event property of AssignedEventNames from ASource; false when
  // this dataset has no such property.
  virtual bool AssignEventProperty(const String& AName, TNxCustomObjectDataSet* ASource);

  void SaveItem(TNxDataItem* AItem) override;
  void DeleteItem(TNxDataItem* AItem) override;

 protected:
  // "ObjectSpace is not Assigned." without one.
  TIntfPtr<INxObjectSpace> CheckObjectSpace();
  TIntfPtr<INxBusinessObject> ObjectOfItem(TNxDataItem* AItem);
  // Fills the row from the object (data protection applied) and writes it into the
  // active record buffer.
  void LoadObjectIntoRow(const TIntfPtr<INxBusinessObject>& AObject);

  TNxBusinessFieldDescArray GetFieldDescriptions(TStrings* AFieldNames) override;
  void InitRow(TStrings* AFieldNames, TNxParameters* ARow) override;
  // Appends with AAppend, at the end or into an empty collection; else inserts at the
  // navigator's current index.
  void AddNewItem(TNxDataItem* AItem, bool AAppend) override;
  // The inherited field definitions; the float fields then take the display formats
  // of the class's field informations.
  void InternalInitFieldDefs() override;
  // The load cache loads from the dataset's object space.
  void PrepareExternalLoadCache() override;
  void AfterSetFieldData(TField* AField, TRecordBuffer ARecBuf) override;
  void OpenData() override;
  void CloseData() override;
  [[noreturn]] void SoftValidateAbort() override;
  void DoAfterCancel() override;
  void DoAfterPost() override;
  void DoBeforeDelete() override;
  void DoBeforeEdit() override;
  void DoOnCalcFields() override;
  void DoOnNewRecord() override;
  void InternalCancel() override;
  void InternalDelete() override;

  TIntfPtr<INxBusinessObject> fNewObject;
  TIntfPtr<INxBusinessObject> fCarriedObject;
  bool fDoNotNotifyChilds = false;
  bool fTemporaryDelete = false;
  // The setters of the class id call it: the packed form is made anew at the next read.
  void ForgetPackedBusinessObjectCLSID() { fPackedBusinessObjectCLSID.clear(); }

 private:
  friend class TNxCustomDatasetKeysSorter;
  void RefreshBeforeStep(bool AInform);

  TNxOnGetObjectSpaceEvent fOnGetObjectSpace;
  bool fRefreshCurrentItemMode = false;
  std::unique_ptr<TStringList> fMappings;
  TRecordBuffer fActiveBufferFromInsert = nullptr;
  String fPackedBusinessObjectCLSID;
};

// The object dataset over monikers the caller gives, one at a time or a whole
// collection; it sorts by the keys of the class.
class TNxObjectDataSet : public TNxCustomObjectDataSet, public INRLDataSetSort {
 public:
  class TNxSorter;

  explicit TNxObjectDataSet(TComponent* AOwner = nullptr);
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override;
  // The key of the sorter's factory in the dataset's own service container.
  static constexpr const char16_t* cSorterKey = u"{06BD537B-A35F-42E9-B667-88A8DA824F49}";
  // The dataset's own service container: it holds the sorter's factory, which a caller may
  // exchange before the sorter is first needed.
  const TIntfPtr<INxSimpleIOC>& IOC() const { return fIOC; }

  TIntfPtr<INxMonikerDataCollection> MonikerCollection() const { return Supports<INxMonikerDataCollection>(Collection()); }
  TGUID GetBusinessObjectCLSID() override { return fBusinessObjectCLSID; }
  // Only while inactive; drops the keys definition.
  void SetBusinessObjectCLSID(const String& AValue) override;
  bool PublishesBusinessObjectCLSID() const override { return true; }
  Integer AddMoniker(const TIntfPtr<INxBusinessMoniker>& AMoniker);
  // Replaces the rows by new monikers of the collection's rows that are not (marked)
  // deleted and that OnFilterRowEvent accepts.
  void FillFromCollectionMoniker(const TIntfPtr<INxBusinessMonikerCollection>& ACollMoniker);
  TNxFilterRowEvent OnFilterRowEvent;
  bool AssignEventProperty(const String& AName, TNxCustomObjectDataSet* ASource) override;

  // INRLDataSetSort
  bool SortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) override;
  bool SortByField(const String& AFieldName, TNRLDatasetSorting ASortingType) override;
  bool CanSortField(const String& AFieldName) override;
  Integer GetSortingItemsCount() override;
  TIntfPtr<INRLFldSortProps> GetSortingItems(Integer AIndex) override;
  TNotifyEvent GetOnAfterSort() override { return fOnAfterSort; }
  void SetOnAfterSort(const TNotifyEvent& AValue) override { fOnAfterSort = AValue; }
  INRLSorter* Sorter();

 protected:
  TIntfPtr<INxKeysDefinition> GetKeysDefinition() override;
  // Also hands the definition to the monikers of the rows, whose keys follow it.
  void SetKeysDefinition(const TIntfPtr<INxKeysDefinition>& AValue) override;
  TNxDataItem* NewItem() override;
  TIntfPtr<INxCustomDataCollection> CreateCollection() override;
  virtual TIntfPtr<INRLSorter> CreateSorter();

  TIntfPtr<INRLSorter> fSorter;
  TNotifyEvent fOnAfterSort;

 private:
  TIntfPtr<INxSimpleIOC> fIOC;
  TGUID fBusinessObjectCLSID;
};

// ---------------------------------------------------------------------------
// The rows dataset under a header dataset

class TNxNotPositionedRowsObjectDataSet;

// The link of a rows dataset to its header's data source, as the rows dataset holds it.
class INxHeaderDataLink : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{DC5A49AC-0045-4903-A930-728BF583E60A}");
  virtual TDataSource* GetDataSource() = 0;
  virtual void SetDataSource(TDataSource* AValue) = 0;
  virtual bool Active() = 0;
  virtual TDataSet* GetDataSet() = 0;
  virtual void SetRowsDataSet(TNxNotPositionedRowsObjectDataSet* AValue) = 0;
};

// The key under which the dataset unit's service container (HeaderDataLinkIOC) makes the
// header links of the rows datasets.
inline constexpr const char16_t* cNxHeaderDataLinkKey = u"{EC6FE47A-FDD1-48F8-B1E2-45D79F01D390}";
// The dataset unit's container; made on first use, released at exit.
const TIntfPtr<INxSimpleIOC>& HeaderDataLinkIOC();

// The link between the header's data source and a rows dataset; counted through
// INxHeaderDataLink, it frees itself with its last reference.
class TNxHeaderDataLink : public TDataLink, public virtual INxHeaderDataLink {
 public:
  TNxHeaderDataLink() = default;
  HRESULT QueryInterface(const TGUID& AIID, void** AObj) override {
    return TNxRefCountImplementation::QueryInterface<INxHeaderDataLink>(this, AIID, AObj);
  }
  int32_t _AddRef() override { return TNxRefCountImplementation::AddRef(fRefCount); }
  int32_t _Release() override { return TNxRefCountImplementation::Release(this, fRefCount); }
  // INxHeaderDataLink: the link's own data source, state and dataset.
  TDataSource* GetDataSource() override { return TDataLink::DataSource(); }
  void SetDataSource(TDataSource* AValue) override { TDataLink::SetDataSource(AValue); }
  bool Active() override { return TDataLink::Active(); }
  TDataSet* GetDataSet() override { return TDataLink::DataSet(); }
  void SetRowsDataSet(TNxNotPositionedRowsObjectDataSet* AValue) override { fRowsDataSet = AValue; }

 protected:
  void ActiveChanged() override;

 private:
  TNxNotPositionedRowsObjectDataSet* fRowsDataSet = nullptr;
  std::atomic<int32_t> fRefCount{0};
};

using TNxGetRowsCollectionEvent =
    std::function<TIntfPtr<INxBusinessMonikerCollection>(const TIntfPtr<INxBusinessObject>& AHeader)>;
using TNxLinkedDatasetNotificationEvent = std::function<void(TNxDataDataSet* ASender, Integer ACode)>;

// The rows of the header dataset's current object: filled from the header's row
// collection, new rows made inside it, deleted rows only marked for deletion; the
// header goes into edit mode with a row and posts or cancels the row with itself.
class TNxNotPositionedRowsObjectDataSet : public TNxObjectDataSet {
 public:
  class TNxSorter;

  explicit TNxNotPositionedRowsObjectDataSet(TComponent* AOwner = nullptr);
  // Leaves the header dataset (it no longer notifies a freed rows dataset).
  void BeforeDestruction() override;
  ~TNxNotPositionedRowsObjectDataSet() override;

  TDataSource* HeaderSource() const { return fHeaderLink->GetDataSource(); }
  const TIntfPtr<INxHeaderDataLink>& HeaderLink() const { return fHeaderLink; }
  void SetHeaderSource(TDataSource* AValue);
  TNxCustomObjectDataSet* HeaderDataSet() const { return fHeaderDataSet; }
  bool UpdateHeaderDatasetFields() const { return fUpdateHeaderDatasetFields; }
  void SetUpdateHeaderDatasetFields(bool AValue);
  bool HideDeletedDependentRows = false;
  TNxGetRowsCollectionEvent OnGetRowsCollection;
  TDataSetNotifyEvent HeaderDatasetBeforeSet, HeaderDatasetAfterSet;
  TNxLinkedDatasetNotificationEvent OnLinkedDatasetNotificationEvent;
  void RowsFocusControl(Integer ACollectionIndex, const String& AFieldName);

  virtual TIntfPtr<INxBusinessMonikerCollection> GetRowsCollection();
  // The header-changed step: takes over the link's dataset while the link is active.
  void HeaderChanged();

  // INRLDataSetSort without the profiler and the class-id test.
  bool SortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) override { return Sorter()->SortData(ADataCrate); }

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;
  void DoAfterDelete() override;
  void DoAfterOpen() override;
  void DoAfterPost() override;
  void DoBeforeCancel() override;
  void DoBeforeEdit() override;
  void DoBeforeInsert() override;
  void InternalDelete() override;
  TIntfPtr<INxBusinessObject> DoInsertObject() override;
  String GetSoftValidateQuestion() override;
  void DoDeleteItem(TNxDataItem* AItem) override;
  void OpenData() override;
  void LinkedDataSetNotify(TNxDataDataSet* ASender, Integer AKind) override;
  TIntfPtr<INRLSorter> CreateSorter() override;

 private:
  void SetHeaderDataSet(TDataSet* ADataSet);
  void PutHeaderIntoEdit();
  void RefreshHeaderFields();
  void HeaderBeforePost(TDataSet* ADataSet);
  void HeaderBeforeCancel(TDataSet* ADataSet);

  TIntfPtr<INxHeaderDataLink> fHeaderLink;
  TNxCustomObjectDataSet* fHeaderDataSet = nullptr;
  bool fUpdateHeaderDatasetFields = true;
  TIntfPtr<INxDataSetNotifyEventHandler> fHandlerOnBeforePost;
  TIntfPtr<INxDataSetNotifyEventHandler> fHandlerOnBeforeCancel;
};

// ---------------------------------------------------------------------------
// Key sorters

// Sorts an object dataset by one key of its class: a field is translated into a key
// by expression, name, the dataset's Mappings or the legacy name match, and the
// collection is switched to that key's order.
class TNxCustomDatasetKeysSorter : public TNRLCustomFieldListDataSetSorter {
 public:
  explicit TNxCustomDatasetKeysSorter(TNxCustomObjectDataSet* ADataSet)
      : TNRLCustomFieldListDataSetSorter(ADataSet), fDataSet(ADataSet) {}

  TIntfPtr<INxKeysStructure> GetKeysStructure();
  TIntfPtr<INxIntegerStrings> GetKeyNames();
  TIntfPtr<INxIntegerStrings> GetKeyExpressions();
  Integer KeyIndexOfField(const String& AFieldName);
  String KeyNameOfIndex(Integer AIndex);
  String GetKeyNameOfField(const String& AFieldName);
  bool HasKeyForField(const String& AFieldName) { return KeyIndexOfField(AFieldName) != -1; }
  String MapFieldName(const String& AFieldName);
  void AfterOrderChanged();
  virtual TIntfPtr<INRLFieldsSortCrate> GetCurrentSortCrate();

 protected:
  bool DoSortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) override;
  bool DoCanSortField(const String& AFieldName) override;
  void DoActualizeSortingInfo() override { RefreshSortingItems(GetCurrentSortCrate()); }
  TStrings* GetFieldList() override { return fDataSet->Mappings(); }
  virtual bool AcceptKey(const TNxBusinessKeyDescRecord& AKey) = 0;
  virtual bool TryAddKey(const String& AKeyName, bool ADescending, Integer& AIndex) { return false; }

  TNxCustomObjectDataSet* fDataSet;

 private:
  void BuildKeyLists();
  TIntfPtr<INxIntegerStrings> fKeyNames;
  TIntfPtr<INxIntegerStrings> fKeyExpressions;
};

class TNxObjectDataSet::TNxSorter : public TNxCustomDatasetKeysSorter {
 public:
  using TNxCustomDatasetKeysSorter::TNxCustomDatasetKeysSorter;

 protected:
  bool AcceptKey(const TNxBusinessKeyDescRecord& AKey) override { return !AKey.Flags.Contains(kfInternal); }
};

class TNxNotPositionedRowsObjectDataSet::TNxSorter : public TNxObjectDataSet::TNxSorter {
 public:
  using TNxObjectDataSet::TNxSorter::TNxSorter;

 protected:
  void AfterSortData() override;
};

// Helpers for any dataset.
class CFxDataset {
 public:
  CFxDataset() = delete;
  // Insert on an empty dataset that is not editing, else Append.
  static void Append(TDataSet* ADataset);
  static bool CanChangeDataset(TDataSet* ADataSet);
  static void PostIfInEditModes(TDataSet* ADataSet);
  // The field definitions of a row-buffer structure.
  static void FillDatasetDefs(TNxRowBufferStructure* AStructure, TNxCustomDataSet* ADataSet);
};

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

#include "base/lib/Core/iDataSet.h"
#include "base/lib/Core/iLogLevels.h"
#include "base/lib/Core/uParams.h"
#include "nx/zud/iProfiler.h"
#include "platform/DB.h"
#include "platform/DBFields.h"
#include "platform/OwnedPtr.h"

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

// The datasets' common ancestor in the business-object layer: the modified flag
// reachable from outside and the text of the last failed load of an item.
class TNxCommonDataSet : public TDataSet {
 public:
  using TDataSet::TDataSet;
  using TDataSet::SetModifiedFlag;
  const String& FieldValueFromBusinessObjectToDatasetLastErrorText() const {
    return fFieldValueFromBusinessObjectToDatasetLastErrorText;
  }

 protected:
  String fFieldValueFromBusinessObjectToDatasetLastErrorText;
};

// The parameter data type of a field type (dtUnknown: no parameter is made).
TNxDataType FieldTypeToNxDataType(TFieldType AFieldType);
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

  // IInterface: the dataset's life is its owner's business, not the references'.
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

// The dataset base the framework's data-aware code is written against: field types
// and field definitions, the field base class, the dataset with its ring of record
// buffers, cursor, bookmarks, editing cycle, events and calculated/lookup fields, and
// the data source and data link through which controls and detail datasets follow a
// dataset. The field classes are platform/data/DBFields.
//
// A descendant supplies the row source through the protected cursor operations
// (AllocRecordBuffer ... InternalPost, GetFieldData/SetFieldData). Values cross
// between fields and the dataset in their native forms:
//   ftString, ftFixedChar, ftGuid: Size + 1 single-byte characters (windows-1250), zero-terminated;
//   ftWideString: Size + 1 UTF-16 units, zero-terminated; ftSmallint, ftWord: 16 bits;
//   ftBoolean: 16 bits (0 false, else true); ftInteger, ftAutoInc: 32 bits;
//   ftLargeint: 64 bits; ftFloat, ftCurrency: a double; ftDate: the 32-bit day number
//   counted from 1 January 0001 as day 1 (2024-12-31 is 739251); ftTime: 32-bit
//   milliseconds since midnight; ftDateTime: a double, day number x 86400000 + ms;
//   ftBytes: Size bytes; ftVarBytes: a 16-bit length and Size bytes; ftVariant: one
//   Variant (copied with the Variant's own copy); blob types live beside the record.
// The order of the events of open, insert, edit, post, cancel, delete, close and the
// moves is in platform/data/README.md ("Dataset events").
#pragma once

#include "platform/classes/Classes.h"
#include "platform/runtime/DateUtils.h"
#include "platform/classes/Streams.h"
#include "platform/runtime/SysUtils.h"
#include "platform/classes/Variants.h"

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TDataLink;
class TField;
class TFields;
class TFieldDefs;
class TObjectField;

// ---------------------------------------------------------------------------
// Errors

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// Raises EDatabaseError with Message, prefixed "%s: " with the component's name when
// AComponent is given and named.
[[noreturn]] void DatabaseError(const String& Message, const TComponent* AComponent = nullptr);
[[noreturn]] void DatabaseErrorFmt(const String& Message, TVarRecs Args, const TComponent* AComponent = nullptr);

// The platform's database texts.
namespace DBConsts {
inline constexpr const char16_t* SNotEditing = u"Dataset not in edit or insert mode";
inline constexpr const char16_t* SDataSetOpen = u"Cannot perform this operation on an open dataset";
inline constexpr const char16_t* SDataSetClosed = u"Cannot perform this operation on a closed dataset";
inline constexpr const char16_t* SDataSetEmpty = u"Cannot perform this operation on an empty dataset";
inline constexpr const char16_t* SDataSetReadOnly = u"Cannot modify a read-only dataset";
inline constexpr const char16_t* SFieldNotFound = u"Field '%s' not found";
inline constexpr const char16_t* SFieldReadOnly = u"Field '%s' cannot be modified";
inline constexpr const char16_t* SFieldCannotBeRead = u"Field '%s' cannot be read";
inline constexpr const char16_t* SFieldRequired = u"Field '%s' must have a value";
inline constexpr const char16_t* SFieldAccessError = u"Cannot access field '%s' as type %s";
inline constexpr const char16_t* SFieldRangeError =
    u"%s is not a valid value for field '%s'. The allowed range is %s to %s";
inline constexpr const char16_t* SFieldTypeMismatch = u"Type mismatch for field '%s', expecting: %s actual: %s";
inline constexpr const char16_t* SInvalidIntegerValue = u"'%s' is not a valid integer value for field '%s'";
inline constexpr const char16_t* SInvalidFloatValue = u"'%s' is not a valid floating point value for field '%s'";
inline constexpr const char16_t* SInvalidBoolValue = u"'%s' is not a valid boolean value for field '%s'";
inline constexpr const char16_t* SFieldOutOfRange = u"Value of field '%s' is out of range";
inline constexpr const char16_t* SUnknownFieldType = u"Field '%s' is of an unknown type";
inline constexpr const char16_t* SDuplicateFieldName = u"Duplicate field name '%s'";
inline constexpr const char16_t* SFieldNameMissing = u"Field name missing";
inline constexpr const char16_t* SDataSetMissing = u"Field '%s' has no dataset";
inline constexpr const char16_t* SCircularDataLink = u"Circular datalinks are not allowed";
inline constexpr const char16_t* SFieldIndexError = u"Field index out of range";
inline constexpr const char16_t* SCircularParentField = u"Field '%s' cannot be a part of itself";
inline constexpr const char16_t* SRecordNotFound = u"Record not found";
inline constexpr const char16_t* SNoDataFound = u"No data found";
inline constexpr const char16_t* SLookupInfoError = u"Lookup information for field '%s' is incomplete";
inline constexpr const char16_t* SFilterFieldAccess = u"Cannot access field '%s' in a filter";
}  // namespace DBConsts

// ---------------------------------------------------------------------------
// Types

enum TFieldType : Byte {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftOraBlob,
  ftOraClob,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,
  ftTimeStamp,
  ftFMTBcd,
  ftFixedWideChar,
  ftWideMemo,
  ftOraTimeStamp,
  ftOraInterval,
  ftLongWord,
  ftShortint,
  ftByte,
  ftExtended,
  ftConnection,
  ftParams,
  ftStream,
  ftTimeStampOffset,
  ftObject,
  ftSingle
};
// The type's name as the platform spells it ("String", "Integer", ...).
String FieldTypeName(TFieldType AType);
// True for the blob types (ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
// ftTypedBinary, ftOraBlob, ftOraClob, ftWideMemo).
bool IsBlobFieldType(TFieldType AType);

enum TFieldKind : Byte { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

enum TDataSetState : Byte {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening
};
inline bool IsEditMode(TDataSetState S) { return S == dsEdit || S == dsInsert || S == dsSetKey; }

enum TDataEvent : Byte {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl,
  deParentScroll,
  deConnectChange,
  deReconcileError,
  deDisabledStateChange
};

enum TGetMode : Byte { gmCurrent, gmNext, gmPrior };
enum TGetResult : Byte { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag : Byte { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TBlobStreamMode : Byte { bmRead, bmWrite, bmReadWrite };
enum TDataAction : Byte { daFail, daAbort, daRetry };
enum TResyncModeItem : Byte { rmExact = 1, rmCenter = 2 };
using TResyncMode = Byte;  // a set of TResyncModeItem bits

using TRecordBuffer = Byte*;
using TBookmark = TBytes;  // empty = no bookmark

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, String& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const String& Text)>;
using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;


// The native date-time forms as time stamps (DateDelta and MSecsPerDay: platform/runtime/DateUtils).
struct TTimeStamp {
  Integer Time = 0;  // milliseconds since midnight
  Integer Date = 0;  // day number, 1 January 0001 = 1
};
// A date-time as time stamp and back (the time stamp's fraction is the positive time of
// day also before 1899-12-30).
TTimeStamp DateTimeToTimeStamp(TDateTime AValue);
TDateTime TimeStampToDateTime(const TTimeStamp& AValue);
// The native value of a date, time or date-time field as time stamp: ftDate's day
// number, ftTime's milliseconds on 30 December 1899, ftDateTime's milliseconds (0.0 and
// values beyond the calendar give day 0). A time below 0 reads as 0 and a day below 1 as
// day 1, so a zero-filled value reads as 1 January 0001, 00:00.
TTimeStamp NativeToTimeStamp(TFieldType AType, const void* ANative);
// The time stamp in the native form of AType (4 bytes for ftDate and ftTime, 8 for ftDateTime).
void TimeStampToNative(TFieldType AType, const TTimeStamp& AValue, void* ANative);

// ---------------------------------------------------------------------------
// Field definitions

class TFieldDef {
 public:
  TFieldDef(TFieldDefs* AOwner, const String& AName, TFieldType ADataType, Integer ASize, bool ARequired,
            Integer AFieldNo);
  const String& Name() const { return fName; }
  TFieldType DataType() const { return fDataType; }
  Integer Size() const { return fSize; }
  bool Required() const { return fRequired; }
  Integer FieldNo() const { return fFieldNo; }
  Integer Index() const;
  void SetSize(Integer AValue) { fSize = AValue; }
  void SetRequired(bool AValue) { fRequired = AValue; }
  // A new field object of the type's default class (platform/data/DBFields), joined to
  // ADataSet, which owns it; "Field '%s' is of an unknown type" when the type has none.
  TField* CreateField(TDataSet* ADataSet);

 private:
  TFieldDefs* fOwner;
  String fName;
  TFieldType fDataType;
  Integer fSize;
  bool fRequired;
  Integer fFieldNo;
};

class TFieldDefs {
 public:
  explicit TFieldDefs(TDataSet* ADataSet) : fDataSet(ADataSet) {}
  // Adds a definition; FieldNo is its position + 1. A duplicate name raises
  // "Duplicate field name '%s'", an empty one "Field name missing".
  TFieldDef* Add(const String& AName, TFieldType ADataType, Integer ASize = 0, bool ARequired = false);
  void Clear() { fItems.clear(); }
  Integer Count() const { return static_cast<Integer>(fItems.size()); }
  TFieldDef* Items(Integer AIndex) const { return fItems.at(static_cast<size_t>(AIndex)).get(); }
  TFieldDef* Find(const String& AName) const;  // by name, ignoring case; nullptr when absent
  Integer IndexOf(const String& AName) const;
  void Assign(const TFieldDefs& ASource);
  // Brings the definitions up to date through the dataset's InternalInitFieldDefs.
  void Update();
  bool Updated() const { return fUpdated; }
  void SetUpdated(bool AValue) { fUpdated = AValue; }
  TDataSet* DataSet() const { return fDataSet; }

 private:
  TDataSet* fDataSet;
  std::vector<std::unique_ptr<TFieldDef>> fItems;
  bool fUpdated = false;
};

// ---------------------------------------------------------------------------
// Fields

class TField : public TComponent {
 public:
  explicit TField(TComponent* AOwner = nullptr);
  // Leaves the dataset's field list.
  ~TField() override;

  // Joins the field to ADataSet's field list (nullptr: leaves it). The dataset must be
  // closed; the dataset's list owns the field from then on.
  void SetDataSet(TDataSet* ADataSet);
  TDataSet* DataSet() const { return fDataSet; }

  const String& FieldName() const { return fFieldName; }
  void SetFieldName(const String& AValue);
  // The name qualified by the parent fields ("Address.City"); the field name for a field
  // without a parent. Datasets find their fields by this name.
  String FullName() const;
  // The object or array field this field is a part of (nullptr: a field of its own).
  TObjectField* ParentField() const { return fParentField; }
  // Whether the field lies under AField (its parent, the parent's parent, ...).
  bool IsPartOf(const TField* AField) const;
  // Makes the field a child of AValue (nullptr: of none); the dataset must be closed and the
  // full name must stay unique in it ("Duplicate field name '%s'").
  void SetParentField(TObjectField* AValue);
  // The label if set, else the field name.
  String DisplayName() const { return fDisplayLabel.empty() ? fFieldName : fDisplayLabel; }
  const String& DisplayLabel() const { return fDisplayLabel; }
  void SetDisplayLabel(const String& AValue) { fDisplayLabel = AValue; }
  TFieldType DataType() const { return fDataType; }
  TFieldKind FieldKind() const { return fFieldKind; }
  void SetFieldKind(TFieldKind AValue);
  bool Calculated() const { return fFieldKind == fkCalculated; }
  bool Lookup() const { return fFieldKind == fkLookup; }
  Integer FieldNo() const { return fFieldNo; }
  Integer Index() const;
  // Moves the field to AValue in its dataset's field list (kept within the list); an open
  // dataset tells its data sources that the layout changed. Values stay where they are.
  void SetIndex(Integer AValue);
  // Position of the value in the dataset's calculated-fields area (calculated and lookup
  // fields) or the blob index (blob fields); set when the fields are bound.
  Integer Offset() const { return fOffset; }
  Integer Size() const { return fSize; }
  void SetSize(Integer AValue);
  // Bytes of the native value (see the top of this header); 0 for blobs.
  virtual Integer GetDataSize() const;
  Integer DataSize() const { return GetDataSize(); }
  virtual bool IsBlob() const { return false; }
  // Whether a user may type AChar into the field's text: any character, except where the
  // field's kind limits them (numbers take digits, signs and, with a fraction, the decimal
  // separator and the exponent).
  virtual bool IsValidChar(WideChar AChar) const {
    (void)AChar;
    return true;
  }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool AValue) { fReadOnly = AValue; }
  bool Required() const { return fRequired; }
  void SetRequired(bool AValue) { fRequired = AValue; }
  bool Visible() const { return fVisible; }
  void SetVisible(bool AValue) { fVisible = AValue; }
  TAlignment Alignment() const { return fAlignment; }
  void SetAlignment(TAlignment AValue) { fAlignment = AValue; }
  Integer DisplayWidth() const { return fDisplayWidth > 0 ? fDisplayWidth : GetDefaultWidth(); }
  void SetDisplayWidth(Integer AValue) { fDisplayWidth = AValue; }
  // The mask a data-aware edit bound to the field takes (the edit's mask syntax); the field
  // itself does not check its values against it.
  const String& EditMask() const { return fEditMask; }
  void SetEditMask(const String& AValue) { fEditMask = AValue; }
  // Set while a blob was changed through a stream since the record was loaded.
  bool Modified() const { return fModified; }
  void SetModified(bool AValue) { fModified = AValue; }

  // Lookup fields: the dataset searched, the key fields of this dataset (names separated
  // by ";"), the matching key fields of the lookup dataset and the field read from it.
  TDataSet* LookupDataSet() const { return fLookupDataSet; }
  void SetLookupDataSet(TDataSet* AValue) { fLookupDataSet = AValue; }
  String KeyFields, LookupKeyFields, LookupResultField;

  TFieldNotifyEvent OnChange;
  TFieldNotifyEvent OnValidate;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;

  // The value in native form: true when the field holds a value (Buffer may be nullptr
  // to ask only that). During OnValidate the value being validated is read.
  bool GetData(void* ABuffer);
  // Writes the native value (nullptr: no value) through the dataset.
  void SetData(const void* ABuffer);
  bool IsNull() { return GetIsNull(); }
  void Clear() { SetData(nullptr); }
  // Runs OnValidate with ABuffer as the field's value.
  void Validate(const void* ABuffer);
  // Fires OnChange.
  void Change();
  // Ends the blob buffering of the record (see TDataSet::FreeFieldBuffers).
  virtual void FreeBuffers() {}
  // Sets the field's value from the lookup dataset (lookup fields).
  void CalcLookupValue();
  void FocusControl();

  String AsString() { return GetAsString(); }
  void SetAsString(const String& AValue) { SetAsStringValue(AValue); }
  Integer AsInteger() { return GetAsInteger(); }
  void SetAsInteger(Integer AValue) { SetAsIntegerValue(AValue); }
  Int64 AsLargeInt() { return GetAsLargeInt(); }
  void SetAsLargeInt(Int64 AValue) { SetAsLargeIntValue(AValue); }
  double AsFloat() { return GetAsFloat(); }
  void SetAsFloat(double AValue) { SetAsFloatValue(AValue); }
  double AsCurrency() { return GetAsCurrency(); }
  void SetAsCurrency(double AValue) { SetAsCurrencyValue(AValue); }
  TDateTime AsDateTime() { return GetAsDateTime(); }
  void SetAsDateTime(TDateTime AValue) { SetAsDateTimeValue(AValue); }
  bool AsBoolean() { return GetAsBoolean(); }
  void SetAsBoolean(bool AValue) { SetAsBooleanValue(AValue); }
  TBytes AsBytes() { return GetAsBytes(); }
  void SetAsBytes(const TBytes& AValue) { SetAsBytesValue(AValue); }
  // Null when the field holds no value.
  Variant AsVariant();
  void SetAsVariant(const Variant& AValue);
  Variant Value() { return AsVariant(); }
  void SetValue(const Variant& AValue) { SetAsVariant(AValue); }
  // Display text (DisplayText) and edit text (Text), through OnGetText when assigned.
  String DisplayText();
  String Text();
  void SetText(const String& AValue);

 protected:
  friend class TDataSet;
  friend class TFields;
  friend class TFieldDef;
  friend class TObjectField;
  friend TField* CreateDefaultField(TFieldType AType);
  void SetDataType(TFieldType AValue) { fDataType = AValue; }
  // Hands a blob changed through a stream back to the dataset.
  void CloseBlobOfDataSet();
  virtual Integer GetDefaultWidth() const { return 10; }
  virtual bool GetIsNull() { return !GetData(nullptr); }
  // Per class conversions; the base raises "Cannot access field '%s' as type %s".
  virtual String GetAsString();
  virtual void SetAsStringValue(const String& AValue);
  virtual Integer GetAsInteger();
  virtual void SetAsIntegerValue(Integer AValue);
  virtual Int64 GetAsLargeInt() { return GetAsInteger(); }
  virtual void SetAsLargeIntValue(Int64 AValue);
  virtual double GetAsFloat();
  virtual void SetAsFloatValue(double AValue);
  virtual double GetAsCurrency() { return GetAsFloat(); }
  virtual void SetAsCurrencyValue(double AValue) { SetAsFloatValue(AValue); }
  virtual TDateTime GetAsDateTime();
  virtual void SetAsDateTimeValue(TDateTime AValue);
  virtual bool GetAsBoolean();
  virtual void SetAsBooleanValue(bool AValue);
  virtual TBytes GetAsBytes();
  virtual void SetAsBytesValue(const TBytes& AValue);
  virtual Variant GetAsVariant();
  // Called with a value that is neither Null nor Empty.
  virtual void SetVarValue(const Variant& AValue);
  virtual void GetText(String& AText, bool ADisplayText) { AText = GetAsString(); }
  [[noreturn]] void AccessError(const String& ATypeName);
  virtual void Bind(bool ABinding) {}

  TDataSet* fDataSet = nullptr;
  TObjectField* fParentField = nullptr;
  String fFieldName;
  String fDisplayLabel;
  TFieldType fDataType = ftUnknown;
  TFieldKind fFieldKind = fkData;
  Integer fFieldNo = 0;
  Integer fOffset = 0;
  Integer fSize = 0;
  Integer fDisplayWidth = 0;
  TAlignment fAlignment = taLeftJustify;
  String fEditMask;
  bool fReadOnly = false;
  bool fRequired = false;
  bool fVisible = true;
  bool fModified = false;
  TDataSet* fLookupDataSet = nullptr;
  // While OnValidate runs: the value being validated.
  const void* fValidateBuffer = nullptr;
  bool fValidating = false;
};

// The field list of a dataset; it owns its fields.
class TFields {
 public:
  explicit TFields(TDataSet* ADataSet) : fDataSet(ADataSet) {}
  ~TFields() { Clear(); }
  Integer Count() const { return static_cast<Integer>(fList.size()); }
  TField* Fields(Integer AIndex) const;  // "Field index out of range" for a bad index
  TField* operator[](Integer AIndex) const { return Fields(AIndex); }
  TField* FindField(const String& AName) const;
  TField* FieldByName(const String& AName) const;
  Integer IndexOf(const TField* AField) const;
  // Moves AField to AIndex, kept within the list; an object field takes the fields under it
  // along, and one moved over an object field to the right goes past the fields under that.
  void Move(TField* AField, Integer AIndex);
  void Add(TField* AField);
  void Remove(TField* AField);
  // Frees every field, last first.
  void Clear();
  auto begin() const { return fList.begin(); }
  auto end() const { return fList.end(); }

 private:
  TDataSet* fDataSet;
  // The field at AIndex and the fields under it that follow it at once.
  Integer RunLength(Integer AIndex) const;

  std::vector<TField*> fList;
};

// A new field of the default class of AType (nullptr when the type has none);
// platform/data/DBFields.
TField* CreateDefaultField(TFieldType AType);

// ---------------------------------------------------------------------------
// The dataset

class TDataSet : public TComponent {
 public:
  explicit TDataSet(TComponent* AOwner = nullptr);
  // Free a dataset with TObject::Free (or through its owner): BeforeDestruction closes
  // it while the descendant's cursor operations still run, without close events.
  void BeforeDestruction() override;
  ~TDataSet() override;
  bool Destroying() const { return fDestroying; }

  // Opening and closing
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  bool Active() const { return fState != dsInactive && fState != dsOpening; }
  virtual void SetActive(bool AValue);
  TDataSetState State() const { return fState; }
  void CheckActive() const;
  void CheckInactive() const;
  void CheckBrowseMode();
  void Refresh();

  // Navigation
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  Integer MoveBy(Integer ADistance);
  bool Bof() const { return fBOF; }
  bool Eof() const { return fEOF; }
  bool IsEmpty() const { return fActiveRecord >= fRecordCount; }
  virtual Integer RecordCount() { return GetRecordCount(); }
  Integer RecNo() { return GetRecNo(); }
  void SetRecNo(Integer AValue) { SetRecNoValue(AValue); }
  virtual bool IsSequenced() { return true; }

  // Bookmarks
  bool BookmarkAvailable();
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& ABookmark);
  TBookmark Bookmark() { return GetBookmark(); }
  void SetBookmark(const TBookmark& AValue) { GotoBookmark(AValue); }
  virtual bool BookmarkValid(const TBookmark& ABookmark) { return false; }
  virtual Integer CompareBookmarks(const TBookmark& ABookmark1, const TBookmark& ABookmark2) { return 0; }
  Integer BookmarkSize() const { return fBookmarkSize; }

  // Editing
  void Insert();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Insert or Append, set the fields from AValues by position (Null leaves a field
  // empty, Empty skips it), post.
  void InsertRecord(const std::vector<Variant>& AValues);
  void AppendRecord(const std::vector<Variant>& AValues);
  void UpdateRecord();
  bool Modified() const { return fModified; }
  bool CanModify() { return GetCanModify(); }

  // Fields
  TFields& Fields() { return fFields; }
  Integer FieldCount() const { return fFields.Count(); }
  TFieldDefs& FieldDefs() { return fFieldDefs; }
  TField* FindField(const String& AName) const { return fFields.FindField(AName); }
  TField* FieldByName(const String& AName) const;
  // The fields named in AFieldNames (separated by ";"), in order; an unknown name raises.
  void GetFieldList(std::vector<TField*>& AList, const String& AFieldNames) const;
  // Field values by names; several names give an array of variants.
  Variant FieldValues(const String& AFieldNames);
  bool DefaultFields() const { return fDefaultFields; }
  // Whether the controls show object and array fields as trees of their child fields; set
  // while the dataset is closed.
  bool ObjectView() const { return fObjectView; }
  void SetObjectView(bool AValue);
  Integer CalcFieldsSize() const { return fCalcFieldsSize; }
  Integer BlobFieldCount() const { return fBlobFieldCount; }
  bool AutoCalcFields() const { return fAutoCalcFields; }
  void SetAutoCalcFields(bool AValue) { fAutoCalcFields = AValue; }
  virtual std::unique_ptr<TStream> CreateBlobStream(TField* AField, TBlobStreamMode AMode) { return nullptr; }
  virtual bool GetFieldData(TField* AField, void* ABuffer) = 0;
  virtual void SetFieldData(TField* AField, const void* ABuffer) = 0;
  virtual bool GetCurrentRecord(TRecordBuffer ABuffer) { return false; }

  // Search. The base answers false and Variant(false).
  virtual bool Locate(const String& AKeyFields, const Variant& AKeyValues, bool APartialKey = false,
                      bool ACaseInsensitive = false) {
    return false;
  }
  virtual Variant Lookup(const String& AKeyFields, const Variant& AKeyValues, const String& AResultFields) {
    return Variant(false);
  }

  // Filter
  bool Filtered() const { return fFiltered; }
  void SetFiltered(bool AValue) { SetFilteredValue(AValue); }
  const TFilterRecordEvent& OnFilterRecord() const { return fOnFilterRecord; }
  void SetOnFilterRecord(const TFilterRecordEvent& AValue) { SetOnFilterRecordValue(AValue); }

  // Controls and data sources
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return fDisableCount != 0; }
  TDataSource* DataSource() { return GetDataSource(); }
  // True when ADataSource's chain of master datasets leads back to this dataset.
  bool IsLinkedTo(TDataSource* ADataSource);
  // Tells the data sources (and so the data links) about Event.
  virtual void DataEvent(TDataEvent AEvent, NativeInt AInfo);

  // The buffer ring, as the descendants and the data links see it.
  TRecordBuffer ActiveBuffer() const { return fBuffers.empty() ? nullptr : fBuffers[fActiveRecord]; }
  TRecordBuffer CalcBuffer() const { return fCalcBuffer; }
  // The buffer after the last record buffer, where records are fetched and filtered.
  TRecordBuffer TempBuffer() const { return fBuffers.empty() ? nullptr : fBuffers[fRecordCount]; }
  Integer BufferCount() const { return fBufferCount; }
  Integer BufferedRecordCount() const { return fRecordCount; }
  Integer ActiveRecord() const { return fActiveRecord; }
  Integer CurrentRecord() const { return fCurrentRecord; }
  TRecordBuffer Buffers(Integer AIndex) const { return fBuffers.at(static_cast<size_t>(AIndex)); }

  // Events
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit, AfterEdit,
      BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll, AfterScroll,
      BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;

 protected:
  friend class TField;
  friend class TFields;
  friend class TFieldDefs;
  friend class TFieldDef;
  friend class TDataSource;
  friend class TDataLink;

  // The cursor protocol of the descendants.
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& ABuffer) = 0;
  virtual TGetResult GetRecord(TRecordBuffer ABuffer, TGetMode AGetMode, bool ADoCheck) = 0;
  virtual Word GetRecordSize() { return 0; }
  virtual void GetBookmarkData(TRecordBuffer ABuffer, TBookmark& AData) = 0;
  virtual void SetBookmarkData(TRecordBuffer ABuffer, const TBookmark& AData) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer ABuffer) = 0;
  virtual void SetBookmarkFlag(TRecordBuffer ABuffer, TBookmarkFlag AValue) = 0;
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalGotoBookmark(const TBookmark& ABookmark) = 0;
  virtual void InternalSetToRecord(TRecordBuffer ABuffer) = 0;
  virtual void InternalInitRecord(TRecordBuffer ABuffer) = 0;
  virtual void InternalAddRecord(TRecordBuffer ABuffer, bool AAppend) = 0;
  virtual void InternalDelete() = 0;
  // The base checks the Required fields.
  virtual void InternalPost();
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalHandleException() {}
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalCancel() {}
  virtual void InternalRefresh() {}

  virtual void InitRecord(TRecordBuffer ABuffer);
  virtual void ClearCalcFields(TRecordBuffer ABuffer) {}
  virtual void CloseBlob(TField* AField) {}
  virtual Integer GetRecordCount() { return -1; }
  virtual Integer GetRecNo() { return -1; }
  virtual void SetRecNoValue(Integer AValue) {}
  virtual bool GetCanModify() { return true; }
  virtual TDataSource* GetDataSource() { return nullptr; }
  virtual void SetFilteredValue(bool AValue) { fFiltered = AValue; }
  virtual void SetOnFilterRecordValue(const TFilterRecordEvent& AValue) { fOnFilterRecord = AValue; }

  // Opening and closing steps (descendants may override; see the event table).
  virtual void OpenCursor(bool AInfoQuery);
  virtual void OpenCursorComplete();
  virtual void CloseCursor();
  void DoInternalOpen();
  void SetState(TDataSetState AValue);
  // Sets the state without telling the data sources (temporary states).
  void SetTempState(TDataSetState AValue) { fState = AValue; }
  void SetModifiedFlag(bool AValue) { fModified = AValue; }

  // Field lifecycle
  virtual void CreateFields();
  void DestroyFields();
  virtual void BindFields(bool ABinding);
  // Builds field definitions from the field objects (data and internal-calculated ones).
  void InitFieldDefsFromFields();
  void SetBookmarkSize(Integer AValue) { fBookmarkSize = AValue; }
  void SetDefaultFields(bool AValue) { fDefaultFields = AValue; }

  // Calculated fields: computes them into ABuffer in dsCalcFields.
  void GetCalcFields(TRecordBuffer ABuffer);
  virtual void CalculateFields(TRecordBuffer ABuffer);
  void RefreshCalcFields();

  // The buffer ring
  virtual void Resync(TResyncMode AMode);
  void UpdateCursorPos();
  void CursorPosChanged() { fCurrentRecord = -1; }
  void ClearBuffers();
  void ActivateBuffers();
  bool GetNextRecord();
  bool GetPriorRecord();
  Integer GetNextRecords();
  Integer GetPriorRecords();
  void SetCurrentRecord(Integer AIndex);
  void SetBufferCount(Integer AValue);
  void UpdateBufferCount();
  void FreeFieldBuffers();
  void CheckRequiredFields();
  void CheckCanModify();

  // Events
  virtual void DoBeforeOpen() { Fire(BeforeOpen); }
  virtual void DoAfterOpen() { Fire(AfterOpen); }
  virtual void DoBeforeClose() { Fire(BeforeClose); }
  virtual void DoAfterClose() { Fire(AfterClose); }
  virtual void DoBeforeInsert() { Fire(BeforeInsert); }
  virtual void DoAfterInsert() { Fire(AfterInsert); }
  virtual void DoBeforeEdit() { Fire(BeforeEdit); }
  virtual void DoAfterEdit() { Fire(AfterEdit); }
  virtual void DoBeforePost() { Fire(BeforePost); }
  virtual void DoAfterPost() { Fire(AfterPost); }
  virtual void DoBeforeCancel() { Fire(BeforeCancel); }
  virtual void DoAfterCancel() { Fire(AfterCancel); }
  virtual void DoBeforeDelete() { Fire(BeforeDelete); }
  virtual void DoAfterDelete() { Fire(AfterDelete); }
  virtual void DoBeforeScroll() { Fire(BeforeScroll); }
  virtual void DoAfterScroll() { Fire(AfterScroll); }
  virtual void DoBeforeRefresh() { Fire(BeforeRefresh); }
  virtual void DoAfterRefresh() { Fire(AfterRefresh); }
  virtual void DoOnCalcFields() { Fire(OnCalcFields); }
  virtual void DoOnNewRecord() { Fire(OnNewRecord); }

 private:
  void Fire(const TDataSetNotifyEvent& AEvent) {
    if (AEvent) AEvent(this);
  }
  void BeginInsertAppend();
  void EndInsertAppend();
  void MoveBuffer(Integer ACurIndex, Integer ANewIndex);
  void SetBufListSize(Integer AValue);
  void UpdateCalcFields();
  void CheckOperation(void (TDataSet::*AOperation)(), const TDataSetErrorEvent& AErrorEvent);
  void DoInternalPost() { InternalPost(); }
  void DoInternalEdit() { InternalEdit(); }
  void DoInternalDelete() { InternalDelete(); }
  void SetFieldValues(const std::vector<Variant>& AValues);
  void AddDataSource(TDataSource* ADataSource);
  void RemoveDataSource(TDataSource* ADataSource);
  [[gnu::noinline]] void NotifyDataSources(TDataEvent AEvent, NativeInt AInfo);

  TDataSetState fState = dsInactive;
  TDataSetState fDisableState = dsInactive;
  TDataEvent fEnableEvent = deDataSetChange;
  Integer fDisableCount = 0;
  TFields fFields;
  TFieldDefs fFieldDefs;
  std::vector<TDataSource*> fDataSources;
  std::vector<TRecordBuffer> fBuffers;  // fBufferCount record buffers and the temporary one
  Integer fBufferCount = 0;
  Integer fRecordCount = 0;
  Integer fActiveRecord = 0;
  Integer fCurrentRecord = -1;
  TRecordBuffer fCalcBuffer = nullptr;
  Integer fCalcFieldsSize = 0;
  Integer fBlobFieldCount = 0;
  Integer fBookmarkSize = 0;
  bool fBOF = true;
  bool fEOF = true;
  bool fModified = false;
  bool fFiltered = false;
  bool fAutoCalcFields = true;
  bool fDefaultFields = false;
  bool fObjectView = false;
  bool fInternalOpenComplete = false;
  bool fInternalCalcFields = false;
  bool fDestroying = false;
  TFilterRecordEvent fOnFilterRecord;
};

// ---------------------------------------------------------------------------
// Data source and data link

class TDataSource : public TComponent {
 public:
  explicit TDataSource(TComponent* AOwner = nullptr);
  ~TDataSource() override;
  TDataSet* DataSet() const { return fDataSet; }
  // "Circular datalinks are not allowed" when ADataSet is linked to this source.
  void SetDataSet(TDataSet* ADataSet);
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool AValue);
  bool AutoEdit() const { return fAutoEdit; }
  void SetAutoEdit(bool AValue) { fAutoEdit = AValue; }
  TDataSetState State() const { return fState; }
  // Puts the dataset into edit mode when AutoEdit is set and it browses.
  void Edit();
  bool IsLinkedTo(TDataSet* ADataSet) const;

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

 protected:
  void Notification(TComponent* AComponent, TOperation AOperation) override;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent AEvent, NativeInt AInfo);
  void NotifyState();
  void SetStateValue(TDataSetState AValue);
  void NotifyLinks(TDataEvent AEvent, NativeInt AInfo);
  void AddDataLink(TDataLink* ALink);
  void RemoveDataLink(TDataLink* ALink);

  TDataSet* fDataSet = nullptr;
  std::vector<TDataLink*> fDataLinks;
  bool fEnabled = true;
  bool fAutoEdit = true;
  TDataSetState fState = dsInactive;
};

class TDataLink : public TObject {
 public:
  TDataLink() = default;
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;
  ~TDataLink() override;

  TDataSource* DataSource() const { return fDataSource; }
  void SetDataSource(TDataSource* AValue);
  // Set by a container that replicates its controls over the rows of a data source (a
  // control grid): the link's data source is the container's, not the control's.
  bool DataSourceFixed() const { return fDataSourceFixed; }
  void SetDataSourceFixed(bool AValue) { fDataSourceFixed = AValue; }
  TDataSet* DataSet() const { return fDataSource ? fDataSource->DataSet() : nullptr; }
  bool Active() const { return fActive; }
  bool Editing() const { return fEditing; }
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool AValue);
  // The records this link shows (a grid's rows); the dataset keeps at least as many buffers.
  Integer BufferCount() const { return fBufferCount; }
  void SetBufferCount(Integer AValue);
  // The active record within this link's window of buffers.
  Integer ActiveRecord() const;
  void SetActiveRecord(Integer AValue);
  Integer RecordCount() const;
  // Puts the dataset into edit mode through the data source; true when editing.
  bool Edit();
  // Asks the link to write its pending value (UpdateData) without hearing it back.
  void UpdateRecord();
  // True when the dataset is at its end (no dataset: true).
  bool Eof() const;

 protected:
  friend class TDataSource;
  friend class TDataSet;
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(Integer ADistance) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void FocusControl(TField** AField) {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* AField) {}
  virtual void UpdateData() {}

 private:
  void DataEvent(TDataEvent AEvent, NativeInt AInfo);
  void UpdateState();
  void UpdateRange();
  void SetActive(bool AValue);
  void SetEditing(bool AValue);

  TDataSource* fDataSource = nullptr;
  Integer fFirstRecord = 0;
  Integer fBufferCount = 1;
  bool fActive = false;
  bool fEditing = false;
  bool fReadOnly = false;
  bool fDataSourceFixed = false;
  bool fUpdating = false;
};

// Row buffers: typed rows in one contiguous byte area, described by a structure, and
// their form on the backend wire.
//
// A structure (TNxRowBufferStructure) is the ordered list of fields (name, kind, bytes,
// offset). A row is the packed record of the fields one after another, without gaps or
// alignment; each field's slot ends in its null flag byte ("A" null, anything else a
// value). Kinds and slot sizes:
//   dtString          4-byte byte length + UTF-16LE characters inline, 2n + 5 bytes
//                     (at least 25 for an id field, see IsIdFieldName)
//   dtInteger         4 bytes, 5 with the flag
//   dtFloat, dtDate, dtTime, dtDateTime, dtInt64   8 bytes, 9 with the flag
//   dtVarBytes, dtMemo  4-byte length + an 8-byte reference to a block the buffer owns
// The batch buffer also keeps its strings in blocks, so that its rows have one size.
//
// The single-row buffers (TNxRowBuffer, TNxParamRowBuffer, TNxInputRowBuffer) hold one
// record, the multi-row buffers (TNxMultiRowsBuffer, TNxParamMultiRowsBuffer,
// TNxBatchRowsBuffer) many rows of one structure in one area with a current row. Every
// typed accessor works on the current record and checks that the field exists, that the
// accessor fits the field's kind and that the slot lies inside the allocated area.
//
// The wire form (NetSaveS with the structure, NetSave with only its signature, NetLoad
// reading either) is described in base/lib/Core/backend/README.md ("Backend wire").
// NetLoad takes the stream as hostile: counts, sizes, offsets and lengths are checked
// against the structure and the bytes left, and a refused load leaves the buffer as it
// was.
#pragma once

#include "base/lib/Core/data/uParams.h"
#include "nx/zud/runtime/Core.Types.h"
#include "nx/zud/runtime/iNxTCPWriter.h"
#include "platform/runtime/Sets.h"
#include "platform/classes/Streams.h"

using TNxDataTypes = TSet<TNxDataType>;

// Error codes of the row buffers (NxError).
constexpr Integer cNxErrRowBufferData = 12200;       // type mismatch, value too large, data version
constexpr Integer cNxErrRowBufferStructure = 12201;  // loaded data of another structure
constexpr Integer cNxErrRowBufferBlobAsText = 12202;
constexpr Integer cNxErrRowBufferCharLength = 12203;
constexpr Integer cNxErrRowBufferMinusLength = 12204;

extern const char16_t* const SNxRowBufferReadAs;       // method, field, requested kind, field kind
extern const char16_t* const SNxRowBufferTooLarge;     // the same, the value does not fit
extern const char16_t* const SNxRowBufferUnknownName;  // "<neznámy názov>"
extern const char16_t* const SNxRowBufferBlobAsText;
extern const char16_t* const SNxRowBufferDataVersion;
extern const char16_t* const SNxRowBufferStructureDiffers;
extern const char16_t* const SNxRowBufferCharLength;
extern const char16_t* const SNxRowBufferMinusLength;

class TNxCustomRowBuffer;
class TNxRawParameter;

// One field of a structure.
struct TNxRowBufferField {
  String fFieldName;       // at most 30 characters
  Integer fBufferSize = 0;  // bytes of the slot including the null flag
  TNxDataType fDataType = dtUnknown;
  Integer fFieldOffset = 0;
  Integer MaxStrSize = 0;  // batch buffers: the longest stored string in bytes

  // Name (cut to 30 characters), kind and slot size by kind; ASize counts characters
  // of a string and is ignored by the other kinds. Assertion for another kind or a
  // negative string capacity. The offset and MaxStrSize stay.
  void Init(const String& AFieldName, TNxDataType ADataType, Integer ASize);
  // The value bytes of the slot: strings without length and flag, numbers without the
  // flag, 0 for blobs.
  Integer GetDataSize() const;
  // The characters a string field holds; NxError 12203 for another kind.
  Integer GetCharLength() const;
};
using TNxRowBufferFields = TArray<TNxRowBufferField>;
using PNxRowBufferField = TNxRowBufferField*;

class TNxRowBufferStructure : public TObject {
 public:
  explicit TNxRowBufferStructure(TNxCustomRowBuffer* AOwner) : fRowBufferOwner(AOwner) {}

  // Bracket every change of the field list: the outermost BeginUpdate lets the owner
  // drop its data (StructureChanging), the outermost EndUpdate marks the signature for
  // renewal. Both assert "Cannot change structure!" when the owner forbids changes and
  // UpdateHack is off.
  void BeginUpdate();
  void EndUpdate();
  // Appends a zeroed field at the next offset (inside BeginUpdate/EndUpdate); the
  // caller fills it with Init and adds its size with IncRecordSize.
  PNxRowBufferField AddNewField();
  void IncRecordSize(Integer ASize);
  void CalculateRecordSize();
  void UpdateHasBlobs();
  void Clear();
  // First field of the name, ignoring the case of A to Z; -1 when absent.
  Integer FindField(StringView AFieldName) const;
  // Asserts that the index lies within the fields.
  PNxRowBufferField GetField(Integer AIndex);
  const TNxRowBufferField& Field(Integer AIndex) const;
  const TNxRowBufferFields& Fields() const { return fFields; }
  Integer FieldCount() const { return Integer(fFields.size()); }
  Integer RecordSize() const { return fRecordSize; }
  bool HasBlobs() const { return fHasBlobs; }
  // The field names joined by ";".
  String Text() const;
  // CRC-32 of the names each followed by the kind code, as 8 hexadecimal digits of the
  // value's little-endian bytes.
  String Hash() const;
  // Some field name, trimmed, begins with "@{".
  bool HasReplacements() const;
  // Takes the fields and the signature of AStructure; nothing when the signatures agree.
  void AssignFrom(TNxRowBufferStructure* AStructure);
  void SaveStructure(const TIntfPtr<INxTCPWriter>& AWriter) const;
  // Reads a structure block and takes it (checked as NetLoad checks it: ETCPError for a
  // block that does not describe a packed record of the owner's kinds).
  void LoadStructure(const TIntfPtr<INxTCPReader>& AReader);
  // The signature: a new random packed GUID after each completed change, "" before the
  // first one.
  String GetStructureCheckSum();
  void SetStructureCheckSum(const String& AValue);

  bool UpdateHack = false;

 private:
  friend class TNxCustomRowBuffer;
  friend struct TNxRowBufferLoad;
  bool MayChange() const;
  TNxDataTypes BlobTypes() const;

  TNxRowBufferFields fFields;
  TNxCustomRowBuffer* fRowBufferOwner;
  Integer fRecordSize = 0;
  bool fStructureChanged = false;
  String fStructureCheckSum;
  bool fHasBlobs = false;
  Integer fUpdateCounter = 0;
};

// The single-row buffer and the base of every row buffer.
class TNxCustomRowBuffer : public TObject {
 public:
  TNxCustomRowBuffer();
  TNxCustomRowBuffer(const TNxCustomRowBuffer&) = delete;
  TNxCustomRowBuffer& operator=(const TNxCustomRowBuffer&) = delete;
  ~TNxCustomRowBuffer() override;

  TNxRowBufferStructure* Structure() const { return fStructure; }
  Integer LoadSaveVersion() const { return fLoadSaveVersion; }

  // Called by the structure's outermost BeginUpdate; clears the data.
  virtual void StructureChanging();
  // Frees the blocks and the area.
  virtual void FreeRowBuffer();
  // (Re)allocates the area to ASize bytes: AClear zeroes all of it (freeing the blocks
  // first), otherwise the contents stay and only the new part is zeroed. The single-row
  // form asserts "Check structure!" without fields.
  virtual void AllocRowBuffer(NativeInt ASize, bool AClear);
  virtual NativeInt GetRowBufferSize() const;
  virtual TNxDataTypes GetBlobDataTypes() const;
  virtual bool CanModifyStructure() const { return true; }
  virtual void Clear();
  // Copies the structure, the record and the blocks of ARowBuffer (whose record must
  // exist).
  virtual void AssignFrom(TNxCustomRowBuffer* ARowBuffer);
  virtual void NetSave(const TIntfPtr<INxTCPWriter>& AWriter);
  virtual void NetSaveS(const TIntfPtr<INxTCPWriter>& AWriter);
  virtual void NetLoad(const TIntfPtr<INxTCPReader>& AReader);
  virtual TMaybe<String> GetStrDataN(Integer AIndex);
  virtual void SetStrData(Integer AIndex, const String& AValue);
  virtual void SetStrDataN(Integer AIndex, const TMaybe<String>& AValue);

  String GetStrData(Integer AIndex) { return GetStrDataN(AIndex).fValue; }

  Integer GetIntData(Integer AIndex);
  TMaybe<Integer> GetIntDataN(Integer AIndex);
  void SetIntData(Integer AIndex, Integer AValue);
  void SetIntDataN(Integer AIndex, const TMaybe<Integer>& AValue);
  void SetIntData(Integer AIndex, Int64 AValue);
  void SetIntDataN(Integer AIndex, const TMaybe<Int64>& AValue);
  Int64 GetInt64Data(Integer AIndex);
  TMaybe<Int64> GetInt64DataN(Integer AIndex);
  double GetFloatData(Integer AIndex);
  TMaybe<double> GetFloatDataN(Integer AIndex);
  void SetFloatData(Integer AIndex, double AValue);
  void SetFloatDataN(Integer AIndex, const TMaybe<double>& AValue);
  bool GetBoolData(Integer AIndex);
  TMaybe<bool> GetBoolDataN(Integer AIndex);
  void SetBoolData(Integer AIndex, bool AValue);
  void SetBoolDataN(Integer AIndex, const TMaybe<bool>& AValue);

  // dtVarBytes. The stream forms resize the stream to the block, fill it from 0 and
  // leave it after the block; the pointer form hands out the buffer's own block (nil
  // for none), valid until the field changes.
  void GetBlobData(Integer AIndex, TStream* AStream);
  TBytes GetBlobData(Integer AIndex);
  TMaybe<TBytes> GetBlobDataN(Integer AIndex);
  Integer GetBlobData(Integer AIndex, const Byte*& AData);
  void SetBlobData(Integer AIndex, TStream* AStream);
  void SetBlobData(Integer AIndex, const void* AData, Integer ADataSize);
  void SetBlobData(Integer AIndex, const TBytes& AData);
  void SetBlobDataN(Integer AIndex, const TMaybe<TBytes>& AData);

  // dtMemo (the block holds UTF-16LE text); GetMemoData also reads a string field.
  void GetMemoData(Integer AIndex, TStream* AStream);
  String GetMemoData(Integer AIndex) { return GetMemoDataN(AIndex).fValue; }
  TMaybe<String> GetMemoDataN(Integer AIndex);
  void SetMemoData(Integer AIndex, TStream* AStream);
  void SetMemoData(Integer AIndex, const void* AData, Integer ADataSize);
  void SetMemoData(Integer AIndex, const String& AValue);
  void SetMemoDataN(Integer AIndex, const TMaybe<String>& AValue);

  // The value as text (decimal numbers, FloatToStr, the memo's text); NxError 12202
  // for dtVarBytes, an assertion for the date and time kinds.
  String GetDataAsString(Integer AIndex) { return GetDataAsStringN(AIndex).fValue; }
  TMaybe<String> GetDataAsStringN(Integer AIndex);
  // "name=value;" per field, "\r\n" between the entries with AWithCRLF.
  String Text(bool AWithCRLF);
  // The record size plus the lengths of the blocks.
  NativeInt GetDataSize();
  Integer GetAllocatedSize(Integer AIndex);
  bool IsRowBufferNil() const { return !fAllocated; }

 protected:
  // Where the current record starts in the area (a single-row buffer stays at row 0).
  NativeInt CurrentRecordOffset() const { return NativeInt(fCurrentRow) * fStructure->RecordSize(); }
  // The single-row form writes the record length before the record.
  bool RecordWithLength() const { return !fMultiRow; }
  // The plain string write that SetStrData and SetStrDataN of this class share.
  void PutStrData(Integer AIndex, const String& AText, bool AIsNull);

  // The slot of field AIndex in the current record, after checking the index, that the
  // field's kind is in AKinds (AMethod names the accessor in the assertion) and that
  // the slot lies inside the area; allocates the record on first use.
  Byte* FieldSlot(Integer AIndex, TNxDataTypes AKinds, const char16_t* AMethod);
  // The slot of a field that passes every check at a glance, nullptr otherwise.
  Byte* UsualSlot(Integer AIndex, TNxDataTypes AKinds);
  // FieldSlot's checks in full, raising what they find (the path of an unusual field).
  [[gnu::noinline]] Byte* CheckedFieldSlot(Integer AIndex, TNxDataTypes AKinds, const char16_t* AMethod);
  // The same for the numeric getters: a kind outside AKinds raises NxError 12200.
  Byte* NumericSlot(Integer AIndex, TNxDataTypes AKinds, const char16_t* AMethod, TNxDataType ARequested);
  [[noreturn]] void RaiseTooLarge(Integer AIndex, const char16_t* AMethod, TNxDataType ARequested);
  Byte* EnsureRecord() {
    const NativeInt offset = CurrentRecordOffset();
    if (fAllocated && offset + fStructure->RecordSize() <= NativeInt(fArea.size())) return fArea.data() + offset;
    return AllocateRecord();
  }
  // EnsureRecord when the record is not in the area yet: allocates it or asserts.
  Byte* AllocateRecord();
  void FreeRecordBlocks(Byte* ARecord);
  void CopyBlocks(Byte* ARecord);
  // Block access of a field slot.
  void SetBlock(Integer AIndex, TNxDataTypes AKinds, const void* AData, Integer ASize, bool ANull, const char16_t* AMethod);
  TMaybe<TBytes> GetBlock(Integer AIndex, TNxDataTypes AKinds, const char16_t* AMethod);
  // Writes the row at ARecord (items i to v of the wire form).
  void SaveRowData(const TIntfPtr<INxTCPWriter>& AWriter, const Byte* ARecord);
  void WriteHeader(const TIntfPtr<INxTCPWriter>& AWriter, bool AWithStructure);
  void Resize(NativeInt ASize, bool AClear);

  TNxRowBufferStructure* fStructure;
  TBytes fArea;
  bool fAllocated = false;
  bool fMultiRow = false;    // many rows in the area, the current one at fCurrentRow
  Integer fCurrentRow = 0;  // always 0 in a single-row buffer
  Integer fLoadSaveVersion = 0;
  NativeInt fOldDataSize = 0;

  friend class TNxMultiRowsBuffer;
  friend struct TNxRowBufferLoad;
};

// The buffer of loaded entity rows.
class TNxRowBuffer : public TNxCustomRowBuffer {};

// The by-name getters on the current record and the conversion into parameters, for the
// by-name single-row and multi-row buffers. A name is looked up ignoring the case of A to
// Z; an unknown name fails an assertion.
template <class TBase>
class TNxByNameRowBuffer : public TBase {
 public:
  using TBase::GetBoolData;
  using TBase::GetBoolDataN;
  using TBase::GetDataAsString;
  using TBase::GetDataAsStringN;
  using TBase::GetFloatData;
  using TBase::GetFloatDataN;
  using TBase::GetInt64Data;
  using TBase::GetInt64DataN;
  using TBase::GetIntData;
  using TBase::GetIntDataN;
  using TBase::GetStrData;
  using TBase::GetStrDataN;

  String GetStrData(StringView AName) { return GetStrData(IndexOf(AName)); }
  TMaybe<String> GetStrDataN(StringView AName) { return GetStrDataN(IndexOf(AName)); }
  Integer GetIntData(StringView AName) { return GetIntData(IndexOf(AName)); }
  TMaybe<Integer> GetIntDataN(StringView AName) { return GetIntDataN(IndexOf(AName)); }
  Int64 GetInt64Data(StringView AName) { return GetInt64Data(IndexOf(AName)); }
  TMaybe<Int64> GetInt64DataN(StringView AName) { return GetInt64DataN(IndexOf(AName)); }
  double GetFloatData(StringView AName) { return GetFloatData(IndexOf(AName)); }
  TMaybe<double> GetFloatDataN(StringView AName) { return GetFloatDataN(IndexOf(AName)); }
  bool GetBoolData(StringView AName) { return GetBoolData(IndexOf(AName)); }
  TMaybe<bool> GetBoolDataN(StringView AName) { return GetBoolDataN(IndexOf(AName)); }
  String GetDataAsString(StringView AName) { return GetDataAsString(IndexOf(AName)); }
  TMaybe<String> GetDataAsStringN(StringView AName) { return GetDataAsStringN(IndexOf(AName)); }
  // The current record as parameters (AParams is cleared first).
  void CreateParameters(TNxParameters* AParams);

 private:
  Integer IndexOf(StringView AName) const;
};

// Many rows of one structure in one area; the typed accessors act on the current row.
// The capacity starts at 100 rows and grows by the smaller of itself and 100,000.
class TNxMultiRowsBuffer : public TNxCustomRowBuffer {
 public:
  static constexpr Integer cInitialRows = 100;
  static constexpr Integer cMaxGrowth = 100000;

  TNxMultiRowsBuffer();
  ~TNxMultiRowsBuffer() override;

  void FreeRowBuffer() override;
  void AllocRowBuffer(NativeInt ASize, bool AClear) override;
  NativeInt GetRowBufferSize() const override;
  void Clear() override;
  // From a single-row buffer of the same structure: its record and blocks over the
  // current row. From a multi-row buffer: its structure and all its rows.
  void AssignFrom(TNxCustomRowBuffer* ARowBuffer) override;
  void NetSave(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void NetSaveS(const TIntfPtr<INxTCPWriter>& AWriter) override;
  void NetLoad(const TIntfPtr<INxTCPReader>& AReader) override;

  // Frees the blocks of every row, row count 0, the first row current; the area stays.
  void ClearRowsData();
  void GuessRowsCount(Integer ACount);
  void NewRow();
  void FirstRow();
  void NextRow();
  void Each(const TProcRef<TNxCustomRowBuffer*, Integer>& AProc);
  void Each(const TProcRef<TNxCustomRowBuffer*>& AProc);
  Integer RowCount() const { return fRowCount; }
  Integer AvailableRows() const { return fAvailableRows; }
  Integer CurrentRow() const { return fCurrentRow; }

 protected:
  void SaveBody(const TIntfPtr<INxTCPWriter>& AWriter);
  void FreeAllBlocks();

  Integer fRowCount = 0;
  Integer fAvailableRows = cInitialRows;

  friend struct TNxRowBufferLoad;
};

class TNxParamMultiRowsBuffer : public TNxByNameRowBuffer<TNxMultiRowsBuffer> {};

// The single-row buffer with by-name getters.
class TNxParamRowBuffer : public TNxByNameRowBuffer<TNxRowBuffer> {
 public:
  void GetParamData(Integer AIndex, TNxParameter* AParam);
};

// A single row whose structure grows one named field at a time; each New... appends a
// field sized for its value and returns its index. The area is at least 1024 bytes and
// grows to twice the needed size. Travels only with its structure.
class TNxInputRowBuffer : public TNxParamRowBuffer {
 public:
  static constexpr Integer cMinDataSize = 1024;

  void StructureChanging() override {}
  void AllocRowBuffer(NativeInt ASize, bool AClear) override;
  bool CanModifyStructure() const override { return fCanModifyStructure; }
  void Clear() override;
  void AssignFrom(TNxCustomRowBuffer* ARowBuffer) override;
  void NetSave(const TIntfPtr<INxTCPWriter>& AWriter) override;

  virtual Integer NewIntData(const String& AParamName, Integer AValue);
  virtual Integer NewInt64Data(const String& AParamName, Int64 AValue);
  virtual Integer NewIntDataN(const String& AParamName, const TMaybe<Integer>& AValue);
  virtual Integer NewInt64DataN(const String& AParamName, const TMaybe<Int64>& AValue);

  Integer NewStrData(const String& AParamName, const String& AValue);
  Integer NewStrDataN(const String& AParamName, const TMaybe<String>& AValue);
  Integer NewFloatData(const String& AParamName, double AValue, TNxDataType ADataType = dtFloat);
  Integer NewFloatDataN(const String& AParamName, const TMaybe<double>& AValue, TNxDataType ADataType = dtFloat);
  Integer NewBoolData(const String& AParamName, bool AValue);
  Integer NewBoolDataN(const String& AParamName, const TMaybe<bool>& AValue);
  Integer NewGuidData(const String& AParamName, const TGUID& AValue);
  Integer NewGuidDataN(const String& AParamName, const TMaybe<TGUID>& AValue);
  Integer NewBlobData(const String& AParamName, TStream* AStream);
  Integer NewBlobData(const String& AParamName, const TBytes& AValue);
  Integer NewBlobDataN(const String& AParamName, const TMaybe<TBytes>& AValue);
  Integer NewMemoData(const String& AParamName, TStream* AStream);
  Integer NewMemoData(const String& AParamName, const String& AValue);
  Integer NewMemoDataN(const String& AParamName, const TMaybe<String>& AValue);
  Integer NewFromParam(const TNxParameter* AParam);
  void NewFromParams(const TNxParameters* AParams);
  void Assign(TNxInputRowBuffer* ASource);

  NativeInt DataSize() const { return NativeInt(fArea.size()); }

 private:
  // Appends the field and allocates room for it; returns its index.
  Integer AppendField(const String& AName, TNxDataType AKind, Integer ASize);

  bool fCanModifyStructure = false;
};

// A multi-row buffer whose strings lie in blocks, so all rows have one size; built from
// parameter lists. Travels only with its structure.
class TNxBatchRowsBuffer : public TNxMultiRowsBuffer {
 public:
  TNxBatchRowsBuffer();
  // The string blocks are freed while the batch's blob kinds still apply.
  ~TNxBatchRowsBuffer() override { TNxMultiRowsBuffer::FreeRowBuffer(); }

  TNxDataTypes GetBlobDataTypes() const override;
  void AssignFrom(TNxCustomRowBuffer* ARowBuffer) override;
  void NetSave(const TIntfPtr<INxTCPWriter>& AWriter) override;
  TMaybe<String> GetStrDataN(Integer AIndex) override;
  void SetStrData(Integer AIndex, const String& AValue) override;
  void SetStrDataN(Integer AIndex, const TMaybe<String>& AValue) override;
  using TNxCustomRowBuffer::GetStrData;

  // One field per parameter (strings and Booleans as string blocks, the date kinds as
  // dtFloat).
  void CreateStructure(const TNxParameters* AParams);
  // Writes the parameters into the current row; names and kinds must match the fields.
  void FillFromParameters(const TNxParameters* AParams);
  void NewRowFromParameters(const TNxParameters* AParams);
  // MaxStrSize of each string field := its longest stored string in bytes.
  void UpdateMaxStrSize();
};

// Row buffer to parameters.
class CFxBufferFunc {
 public:
  CFxBufferFunc() = delete;
  // Fills AParam from field AIndex by the parameter's data type (plain getters; the
  // null flag is not carried over).
  static void GetParam(TNxCustomRowBuffer* ARowBuffer, Integer AIndex, TNxParameter* AParam);
  // Clears AParams and adds one parameter per field.
  static void CreateParametersFromRowBuffer(TNxCustomRowBuffer* ARowBuffer, TNxParameters* AParams);
};

// An array-backed dataset over the platform's dataset base, for the tests: rows in a
// vector, each with a NULL flag and the native value per data field, variants and
// blobs beside them. Record buffers are TRec objects, opaque to the base.
#pragma once

#include "platform/data/DB.h"
#include "platform/data/DBFields.h"

#include <cstring>
#include <new>

namespace nx_test {

// Rows are copied into a record buffer by GetRecord, edited there and written back by Store, so a
// cancelled edit leaves fRows untouched. Field access goes through ActiveRec, which picks the
// buffer from the dataset state; code that reads fields from another buffer must therefore switch
// the state first.
class TArrayDataSet : public TDataSet {
 public:
  using TDataSet::ActiveBuffer;
  using TDataSet::CalcBuffer;
  using TDataSet::TDataSet;
  using TDataSet::TempBuffer;

  struct TRow {
    Integer Id = 0;
    // A flag byte of 0 means NULL. Where a field's flag lies is given by fOffsets, indexed by
    // FieldNo - 1.
    TBytes Data;                // per data field: flag byte, value
    std::vector<Variant> Vars;  // per field number: ftVariant values
    std::vector<TBytes> Blobs;  // per blob index
  };
  struct TRec {
    TRow Row;
    // Calculated fields use the same flag and value layout, but are placed by the field's own
    // Offset().
    TBytes Calc;
    TBookmarkFlag Flag = bfCurrent;
  };
  static TRec* Rec(TRecordBuffer ABuffer) { return reinterpret_cast<TRec*>(ABuffer); }

  // Rows put in before opening are sized by InternalOpen; rows put in later must already have the
  // full layout. Ids must be distinct, because lookups stop at the first match, and Store hands
  // out ids from 1 upwards.
  std::vector<TRow>& Rows() { return fRows; }
  // The buffer being filtered (the one GetRecord fills).
  TRecordBuffer FilterBuffer() const { return fFilterBuffer; }
  bool ReadOnlyDataSet = false;

  bool BookmarkValid(const TBookmark& ABookmark) override { return IndexOfId(IdOf(ABookmark)) >= 0; }
  // An empty bookmark sorts before a filled one. The sign follows the row ids, not the current
  // positions.
  Integer CompareBookmarks(const TBookmark& A, const TBookmark& B) override {
    if (A.empty() || B.empty()) return A.empty() && B.empty() ? 0 : (A.empty() ? -1 : 1);
    Integer a = IdOf(A), b = IdOf(B);
    return a < b ? -1 : (a > b ? 1 : 0);
  }

  // Returns false for NULL, which includes having no active record. A null ABuffer asks just
  // whether there is a value. For a blob only that question is answered here; its bytes go through
  // CreateBlobStream.
  bool GetFieldData(TField* AField, void* ABuffer) override {
    TRec* rec = ActiveRec();
    if (!rec) return false;
    if (AField->FieldNo() <= 0) {
      if (rec->Calc.empty() || !rec->Calc[static_cast<size_t>(AField->Offset())]) return false;
      if (ABuffer) CopyOut(AField, rec->Calc.data() + AField->Offset() + 1, ABuffer, nullptr);
      return true;
    }
    if (AField->IsBlob()) return !rec->Row.Blobs[static_cast<size_t>(AField->Offset())].empty();
    size_t ofs = fOffsets.at(static_cast<size_t>(AField->FieldNo() - 1));
    if (!rec->Row.Data[ofs]) return false;
    if (ABuffer)
      CopyOut(AField, rec->Row.Data.data() + ofs + 1, ABuffer,
              &rec->Row.Vars[static_cast<size_t>(AField->FieldNo() - 1)]);
    return true;
  }

  void SetFieldData(TField* AField, const void* ABuffer) override {
    TDataSetState s = State();
    if (!(IsEditMode(s) || s == dsCalcFields || s == dsFilter || s == dsNewValue))
      DatabaseError(DBConsts::SNotEditing, this);
    TRec* rec = ActiveRec();
    if (!rec) return;
    // Fields without a positive FieldNo live in the Calc area and skip the read-only check and
    // Validate.
    if (AField->FieldNo() <= 0) {
      Byte* p = rec->Calc.data() + AField->Offset();
      p[0] = ABuffer ? 1 : 0;
      if (ABuffer) std::memcpy(p + 1, ABuffer, static_cast<size_t>(AField->DataSize()));
    } else {
      // Handlers that calculate or filter may not write stored fields. This check, the read-only
      // check and Validate all come before the first write, so a refusal leaves the old value in
      // place.
      if (s == dsCalcFields || s == dsFilter) DatabaseError(DBConsts::SNotEditing, this);
      if (AField->ReadOnly()) DatabaseErrorFmt(DBConsts::SFieldReadOnly, {AField->DisplayName()}, this);
      AField->Validate(ABuffer);
      size_t ofs = fOffsets.at(static_cast<size_t>(AField->FieldNo() - 1));
      Byte* p = rec->Row.Data.data() + ofs;
      if (AField->DataType() == ftVariant) {
        Variant& slot = rec->Row.Vars[static_cast<size_t>(AField->FieldNo() - 1)];
        slot = ABuffer ? *static_cast<const Variant*>(ABuffer) : Variant();
        // A Null or Empty variant is stored as NULL even though a buffer was passed.
        p[0] = slot.IsNull() || slot.IsEmpty() ? 0 : 1;
      } else {
        p[0] = ABuffer ? 1 : 0;
        if (ABuffer)
          std::memcpy(p + 1, ABuffer, static_cast<size_t>(AField->DataSize()));
        else
          std::memset(p + 1, 0, static_cast<size_t>(AField->DataSize()));
      }
    }
    // Calculating and filtering are not edits, so they send no event. Otherwise it goes out after
    // the write, so a handler already reads the new value.
    if (s != dsCalcFields && s != dsFilter && s != dsNewValue)
      DataEvent(deFieldChange, reinterpret_cast<NativeInt>(AField));
  }

  std::unique_ptr<TStream> CreateBlobStream(TField* AField, TBlobStreamMode AMode) override;

  // One key field; the rows are read in the temporary buffer, the cursor stays.
  Variant Lookup(const String& AKeyFields, const Variant& AKeyValues, const String& AResultFields) override {
    TField* key = FieldByName(AKeyFields);
    TField* result = FieldByName(AResultFields);
    TDataSetState saved = State();
    TRecordBuffer saveFilter = fFilterBuffer;
    Variant found = Variant::Null();
    // In dsFilter state ActiveRec returns fFilterBuffer, so key and result read each row copied
    // into the temporary buffer.
    SetTempState(dsFilter);
    fFilterBuffer = TempBuffer();
    for (const TRow& row : fRows) {
      Rec(fFilterBuffer)->Row = row;
      Variant k = key->AsVariant();
      // Values are compared as text, so the number 5 matches the string 5. NULL never matches, not
      // even NULL.
      if (!k.IsNull() && !AKeyValues.IsNull() && k.AsString() == AKeyValues.AsString()) {
        found = result->AsVariant();
        break;
      }
    }
    // Lookup can be called while a calculation or filter is running, so both the state and the
    // filter buffer go back to what they were.
    SetTempState(saved);
    fFilterBuffer = saveFilter;
    return found;
  }

  // Maps the state to the record that field access means. Callers must handle null, which stands
  // for an empty dataset in browse state or a state without a buffer here; an insert has a buffer
  // even when there are no rows.
  TRec* ActiveRec() {
    switch (State()) {
      case dsBrowse: return IsEmpty() ? nullptr : Rec(ActiveBuffer());
      case dsEdit:
      case dsInsert: return Rec(ActiveBuffer());
      case dsCalcFields: return Rec(CalcBuffer());
      case dsFilter: return Rec(fFilterBuffer);
      default: return nullptr;
    }
  }

 protected:
  // The buffer is a real C++ object with vectors inside, so it must be released by
  // FreeRecordBuffer and never copied as raw bytes.
  TRecordBuffer AllocRecordBuffer() override { return reinterpret_cast<TRecordBuffer>(new TRec); }
  void FreeRecordBuffer(TRecordBuffer& ABuffer) override {
    delete Rec(ABuffer);
    ABuffer = nullptr;
  }
  void GetBookmarkData(TRecordBuffer ABuffer, TBookmark& AData) override {
    AData.resize(4);
    std::memcpy(AData.data(), &Rec(ABuffer)->Row.Id, 4);
  }
  void SetBookmarkData(TRecordBuffer ABuffer, const TBookmark& AData) override { Rec(ABuffer)->Row.Id = IdOf(AData); }
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer ABuffer) override { return Rec(ABuffer)->Flag; }
  void SetBookmarkFlag(TRecordBuffer ABuffer, TBookmarkFlag AValue) override { Rec(ABuffer)->Flag = AValue; }

  void InternalInitFieldDefs() override { InitFieldDefsFromFields(); }
  // The order matters: the definitions come first, default fields are created from them, and
  // binding must precede the layout, which reads FieldNo and Offset. Rows can be sized only when
  // the record size is known.
  void InternalOpen() override {
    InternalInitFieldDefs();
    if (DefaultFields()) CreateFields();
    BindFields(true);
    fOffsets.assign(static_cast<size_t>(FieldDefs().Count()), 0);
    // Fields of 4 and 8 data bytes get offsets 0 and 5 and a record size of 14, one flag byte each
    // included. Blobs take no space here.
    fRecordSize = 0;
    for (TField* f : Fields())
      if (f->FieldNo() > 0 && !f->IsBlob()) {
        fOffsets[static_cast<size_t>(f->FieldNo() - 1)] = fRecordSize;
        fRecordSize += 1 + static_cast<size_t>(f->DataSize());
      }
    for (TRow& r : fRows) Fit(r);
    SetBookmarkSize(4);
    fOpen = true;
    InternalFirst();
  }
  // Destroys only fields that InternalOpen created. The rows stay, so opening again shows the same
  // data.
  void InternalClose() override {
    fOpen = false;
    BindFields(false);
    if (DefaultFields()) DestroyFields();
  }
  bool IsCursorOpen() override { return fOpen; }
  // The cursor rests before the first row, so that the next gmNext lands on row 0; InternalLast
  // mirrors this for gmPrior.
  void InternalFirst() override { fPos = -1; }
  void InternalLast() override { fPos = static_cast<Integer>(fRows.size()); }
  void InternalGotoBookmark(const TBookmark& ABookmark) override {
    Integer i = IndexOfId(IdOf(ABookmark));
    if (i < 0) DatabaseError(DBConsts::SRecordNotFound, this);
    fPos = i;
  }
  // Unlike a bookmark jump, an unknown id is no error and leaves the cursor where it is, as for a
  // new record that is not stored yet.
  void InternalSetToRecord(TRecordBuffer ABuffer) override {
    Integer i = IndexOfId(Rec(ABuffer)->Row.Id);
    if (i >= 0) fPos = i;
  }
  // A fresh row has id 0 and zeroed flags, so all its fields start as NULL.
  void InternalInitRecord(TRecordBuffer ABuffer) override {
    TRec* r = Rec(ABuffer);
    r->Row = TRow();
    Fit(r->Row);
  }
  void ClearCalcFields(TRecordBuffer ABuffer) override {
    Rec(ABuffer)->Calc.assign(static_cast<size_t>(CalcFieldsSize()), 0);
  }
  void CloseBlob(TField* AField) override {
    // Cancelling an edit gives the buffer its row's blob back.
    TRec* r = Rec(ActiveBuffer());
    size_t i = static_cast<size_t>(AField->Offset());
    // Outside an edit there is no stored row behind the buffer, so the blob is emptied.
    if (State() == dsEdit && fPos >= 0 && fPos < static_cast<Integer>(fRows.size()))
      r->Row.Blobs[i] = fRows[static_cast<size_t>(fPos)].Blobs[i];
    else
      r->Row.Blobs[i].clear();
  }

  // Moves the cursor first, then copies the row. With 3 rows and fPos 2, gmNext sets fPos to 3 and
  // returns grEOF; a following gmPrior returns to 2. Rows the filter rejects are skipped by
  // looping on in the same direction.
  TGetResult GetRecord(TRecordBuffer ABuffer, TGetMode AGetMode, bool ADoCheck) override {
    Integer count = static_cast<Integer>(fRows.size());
    for (;;) {
      TGetResult r = grOK;
      if (AGetMode == gmNext) {
        if (fPos >= count - 1)
          fPos = count, r = grEOF;
        else
          ++fPos;
      } else if (AGetMode == gmPrior) {
        if (fPos <= 0)
          fPos = -1, r = grBOF;
        else
          --fPos;
      } else if (fPos < 0 || fPos >= count) {
        r = grError;
      }
      if (r != grOK) {
        if (r == grError && ADoCheck) DatabaseError(DBConsts::SNoDataFound, this);
        return r;
      }
      TRec* rec = Rec(ABuffer);
      rec->Row = fRows[static_cast<size_t>(fPos)];
      rec->Flag = bfCurrent;
      // Calculated fields are filled before filtering, so that the filter handler can read them.
      GetCalcFields(ABuffer);
      if (Accepted(ABuffer)) return grOK;
      // gmCurrent does not move, so trying again would meet the same rejected row forever.
      if (AGetMode == gmCurrent) {
        if (ADoCheck) DatabaseError(DBConsts::SNoDataFound, this);
        return grError;
      }
    }
  }

  void InternalAddRecord(TRecordBuffer ABuffer, bool AAppend) override {
    if (AAppend) fPos = static_cast<Integer>(fRows.size());
    // A cursor before the first row means inserting at the front.
    if (fPos < 0) fPos = 0;
    Store(ABuffer, true);
  }
  void InternalPost() override {
    // The base goes first, so if it raises, no row has changed.
    TDataSet::InternalPost();
    if (State() == dsEdit) {
      Store(ActiveBuffer(), false);
      return;
    }
    if (fPos < 0) fPos = 0;
    Store(ActiveBuffer(), true);
  }
  void InternalDelete() override {
    fRows.erase(fRows.begin() + fPos);
    // The next row slides into the freed position, so the cursor moves only when the last row
    // went: from 2 to 1 with three rows, or to -1 when none is left.
    if (fPos >= static_cast<Integer>(fRows.size())) --fPos;
  }
  Integer GetRecordCount() override { return static_cast<Integer>(fRows.size()); }
  Integer GetRecNo() override {
    CheckActive();
    // The cursor may have run ahead of the active record while buffers were filled, so it is
    // brought back before counting. Numbers start at 1; an empty dataset with its cursor at -1
    // gives 0.
    UpdateCursorPos();
    if (fPos == -1 && !fRows.empty()) return 1;
    return fPos + 1;
  }
  void SetRecNoValue(Integer AValue) override {
    if (AValue < 1 || AValue > static_cast<Integer>(fRows.size())) return;
    // A pending edit must be finished before fPos changes, because Store writes to the row at
    // fPos. Resync then refills the buffers around the new position.
    CheckBrowseMode();
    DoBeforeScroll();
    fPos = AValue - 1;
    Resync(0);
    DoAfterScroll();
  }
  bool GetCanModify() override { return !ReadOnlyDataSet; }

 private:
  friend class TArrayBlobStream;
  // Bookmarks carry the row id, so they survive insertions and deletions of other rows. A bookmark
  // that is not 4 bytes long gives 0, an id Store never assigns.
  static Integer IdOf(const TBookmark& B) {
    Integer id = 0;
    if (B.size() == 4) std::memcpy(&id, B.data(), 4);
    return id;
  }
  Integer IndexOfId(Integer AId) const {
    for (size_t i = 0; i < fRows.size(); ++i)
      if (fRows[i].Id == AId) return static_cast<Integer>(i);
    return -1;
  }
  // Existing contents are kept and added bytes are 0, so fields a row had no data for read as
  // NULL.
  void Fit(TRow& R) {
    R.Data.resize(fRecordSize, 0);
    R.Vars.resize(static_cast<size_t>(FieldDefs().Count()));
    R.Blobs.resize(static_cast<size_t>(BlobFieldCount()));
  }
  static void CopyOut(TField* AField, const Byte* ASource, void* ADest, const Variant* AVar) {
    // A Variant cannot be copied as bytes. It is constructed in place, so ADest must be raw
    // storage, and whoever supplied it must destroy the Variant.
    if (AField->DataType() == ftVariant && AVar)
      new (ADest) Variant(*AVar);
    else
      std::memcpy(ADest, ASource, static_cast<size_t>(AField->DataSize()));
  }
  bool Accepted(TRecordBuffer ABuffer) {
    if (!Filtered() || !OnFilterRecord()) return true;
    TDataSetState saved = State();
    SetTempState(dsFilter);
    fFilterBuffer = ABuffer;
    // A handler that leaves the argument alone keeps the row.
    bool accept = true;
    try {
      OnFilterRecord()(this, accept);
    } catch (...) {
      // The state is restored before the exception goes on, or later field access would still read
      // the filter buffer.
      SetTempState(saved);
      throw;
    }
    SetTempState(saved);
    return accept;
  }
  // Writes the buffer's row at fPos. A new row gets a fresh id, and later rows move down:
  // appending to 3 rows inserts at 3 and leaves fPos at 3. An edited row keeps its id, so
  // bookmarks to it stay valid.
  void Store(TRecordBuffer ABuffer, bool ANew) {
    TRow row = Rec(ABuffer)->Row;
    if (ANew) {
      row.Id = ++fLastId;
      fRows.insert(fRows.begin() + std::min<size_t>(static_cast<size_t>(fPos), fRows.size()), row);
      fPos = std::min(fPos, static_cast<Integer>(fRows.size()) - 1);
    } else {
      fRows[static_cast<size_t>(fPos)] = row;
    }
  }

  std::vector<TRow> fRows;
  std::vector<size_t> fOffsets;
  size_t fRecordSize = 0;
  // Index into fRows; -1 is before the first row and the row count is after the last.
  Integer fPos = -1;
  Integer fLastId = 0;
  bool fOpen = false;
  TRecordBuffer fFilterBuffer = nullptr;
};

// A stream over the blob of the active record buffer.
class TArrayBlobStream : public TStream {
 public:
  TArrayBlobStream(TArrayDataSet* ADataSet, TField* AField, TBlobStreamMode AMode)
      : fDataSet(ADataSet), fField(AField), fMode(AMode) {
    TArrayDataSet::TRec* rec = ADataSet->ActiveRec();
    // Access is checked before the blob is touched, so a refused stream changes nothing.
    if (AMode != bmRead) {
      if (AField->ReadOnly()) DatabaseErrorFmt(DBConsts::SFieldReadOnly, {AField->DisplayName()}, ADataSet);
      if (!IsEditMode(ADataSet->State())) DatabaseError(DBConsts::SNotEditing, ADataSet);
    }
    // This points into the record buffer and owns nothing, so the stream must be gone before the
    // buffer is refilled or freed.
    if (rec) fBytes = &rec->Row.Blobs[static_cast<size_t>(AField->Offset())];
    // bmWrite empties the blob at once and counts as a change even if nothing is written, which
    // leaves the field NULL. bmReadWrite keeps the contents.
    if (AMode == bmWrite && fBytes) {
      fBytes->clear();
      fModified = true;
    }
  }
  // The change is announced once, when the stream is destroyed, so handlers see the finished blob.
  // Dataset and field must still exist then.
  ~TArrayBlobStream() override {
    if (!fModified) return;
    fField->SetModified(true);
    try {
      fDataSet->DataEvent(deFieldChange, reinterpret_cast<NativeInt>(fField));
    } catch (...) {
      // A change handler's failure cannot leave a destructor; the tests do not raise there.
    }
  }
  Integer Read(void* ABuffer, Integer ACount) override {
    if (!fBytes || fPos >= static_cast<Int64>(fBytes->size())) return 0;
    // Reads are cut at the end: with 5 bytes and fPos 3, asking for 10 gives 2.
    Integer n = static_cast<Integer>(std::min<Int64>(ACount, static_cast<Int64>(fBytes->size()) - fPos));
    std::memcpy(ABuffer, fBytes->data() + fPos, static_cast<size_t>(n));
    fPos += n;
    return n;
  }
  Integer Write(const void* ABuffer, Integer ACount) override {
    if (!fBytes || fMode == bmRead) return 0;
    // Overwrites in place and grows only when needed. After a seek past the end the gap is zero: 3
    // bytes, fPos 5 and 2 more written give 7, with bytes 3 and 4 zero.
    if (fBytes->size() < static_cast<size_t>(fPos + ACount)) fBytes->resize(static_cast<size_t>(fPos + ACount));
    std::memcpy(fBytes->data() + fPos, ABuffer, static_cast<size_t>(ACount));
    fPos += ACount;
    fModified = true;
    return ACount;
  }
  Int64 Seek(Int64 AOffset, TSeekOrigin AOrigin) override {
    Int64 size = fBytes ? static_cast<Int64>(fBytes->size()) : 0;
    // The position is not limited to the size. From the end, -2 on 10 bytes gives 8.
    fPos = AOrigin == soBeginning ? AOffset : (AOrigin == soCurrent ? fPos + AOffset : size + AOffset);
    return fPos;
  }

 private:
  TArrayDataSet* fDataSet;
  TField* fField;
  TBlobStreamMode fMode;
  TBytes* fBytes = nullptr;
  Int64 fPos = 0;
  bool fModified = false;
};

inline std::unique_ptr<TStream> TArrayDataSet::CreateBlobStream(TField* AField, TBlobStreamMode AMode) {
  return std::make_unique<TArrayBlobStream>(this, AField, AMode);
}

}  // namespace nx_test

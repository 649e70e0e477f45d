// A small descendant of the framework's dataset base for the tests: rows are copies of
// the data area and blob bytes in a vector; the bookmark is a 4-byte row id. It counts
// the hooks the base calls and offers the protected parts the tests look into.
#pragma once

#include "base/lib/cmpl/uDataset.h"

#include <cstring>

namespace nx_test {

class TRowsDataSet : public TNxCustomDataSet {
 public:
  using TNxCustomDataSet::ActiveBuffer;
  using TNxCustomDataSet::CalcBuffer;
  using TNxCustomDataSet::ClearCalcFields;
  using TNxCustomDataSet::FilterRecord;
  using TNxCustomDataSet::SetTempState;
  using TNxCustomDataSet::TNxCustomDataSet;
  using TNxCustomDataSet::fFilterBuffer;
  using TNxCustomDataSet::fFieldValueFromBusinessObjectToDatasetLastErrorText;

  // Bookmarks carry the Id and not the index, so they still find their row after inserts and
  // deletes have shifted the vector. Blobs has one entry per blob field in the order of Fields(),
  // empty blobs included; InternalPost and GetRecord both rely on that order.
  struct TStoredRow {
    Integer Id = 0;
    TBytes Data;
    std::vector<TBytes> Blobs;
  };
  std::vector<TStoredRow> Rows;
  Integer AfterSetFieldDataCount = 0;
  Integer OpenCount = 0;

  void AfterSetFieldData(TField* AField, TRecordBuffer ARecBuf) override { ++AfterSetFieldDataCount; }
  bool BookmarkValid(const TBookmark& B) override { return IndexOf(IdOf(B)) >= 0; }

 protected:
  // Builds a new parameter set on each call, so a pointer from an earlier call is dead after the
  // next one. Values are filled in only when there is an active buffer and the dataset is not
  // empty; otherwise the parameters come back without row values.
  TNxParameters* GetRow() override {
    fRow.reset(NxCreate<TNxParameters>());
    for (TField* f : Fields())
      if (f->FieldNo() > 0)
        if (TNxParameter* p = CreateFieldParameter(f->DataType(), f->FieldName())) fRow->Add(p);
    if (ActiveBuffer() && !IsEmpty()) BufferToRow(fRow.get(), ActiveBuffer(), true);
    return fRow.get();
  }
  void InternalInitFieldDefs() override { InitFieldDefsFromFields(); }
  void InternalOpen() override {
    ++OpenCount;
    InternalInitFieldDefs();
    // The fields are made from the definitions initialised just above, and must exist before they
    // are bound. The bookmark size, 4 bytes for the Integer row id, is set before the record
    // layout is made.
    if (DefaultFields()) CreateFields();
    BindFields(true);
    SetBookmarkSize(4);
    InitRecordLayout(true);
    fOpen = true;
    // Before the first row, so the first gmNext step lands on index 0.
    fPos = -1;
  }
  // Takes down what InternalOpen set up but leaves Rows alone, so a reopened dataset shows the
  // same rows.
  void InternalClose() override {
    TNxCustomDataSet::InternalClose();
    fOpen = false;
    InitRecordLayout(false);
    BindFields(false);
    if (DefaultFields()) DestroyFields();
  }
  bool IsCursorOpen() override { return fOpen; }
  void InternalFirst() override { fPos = -1; }
  // One past the last row, so the first gmPrior step lands on the last one.
  void InternalLast() override { fPos = static_cast<Integer>(Rows.size()); }
  void InternalGotoBookmark(const TBookmark& B) override {
    Integer i = IndexOf(IdOf(B));
    if (i < 0) DatabaseError(DBConsts::SRecordNotFound, this);
    fPos = i;
  }
  void InternalDelete() override {
    Rows.erase(Rows.begin() + fPos);
    // After the last row is erased the position steps back: with three rows and fPos 2, two rows
    // remain and fPos becomes 1. Deleting the only row gives -1.
    if (fPos >= static_cast<Integer>(Rows.size())) --fPos;
  }
  void InternalPost() override {
    TNxCustomDataSet::InternalPost();
    TStoredRow row;
    TRecordBuffer b = ActiveBuffer();
    row.Data.assign(b, b + RecordSize());
    for (TField* f : Fields())
      if (f->IsBlob()) {
        TStream* s = GetBlobCacheStream(f, b);
        TBytes bytes(static_cast<size_t>(s->Size()));
        // Reading starts at the stream's current position, so it is rewound first.
        s->SetPosition(0);
        if (!bytes.empty()) s->ReadBuffer(bytes.data(), static_cast<NativeInt>(bytes.size()));
        row.Blobs.push_back(bytes);
      }
    if (State() == dsEdit) {
      // An edited row keeps its Id, so bookmarks taken before the edit stay valid.
      row.Id = Rows[static_cast<size_t>(fPos)].Id;
      Rows[static_cast<size_t>(fPos)] = row;
    } else {
      row.Id = ++fLastId;
      // The position may be -1 or past the end here; it is clamped to 0..size, the range insert
      // accepts. A position on a row puts the new row before it.
      if (fPos < 0) fPos = 0;
      if (fPos > static_cast<Integer>(Rows.size())) fPos = static_cast<Integer>(Rows.size());
      Rows.insert(Rows.begin() + fPos, row);
    }
  }
  TGetResult GetRecord(TRecordBuffer ABuffer, TGetMode AGetMode, bool ADoCheck) override {
    const Integer count = static_cast<Integer>(Rows.size());
    // A row the filter refuses sends the loop one step further in the same direction. gmCurrent
    // cannot move, so there a refused row is an error.
    for (;;) {
      if (AGetMode == gmNext) {
        if (fPos >= count - 1) return fPos = count, grEOF;
        ++fPos;
      } else if (AGetMode == gmPrior) {
        if (fPos <= 0) return fPos = -1, grBOF;
        --fPos;
      } else if (fPos < 0 || fPos >= count) {
        return grError;
      }
      const TStoredRow& row = Rows[static_cast<size_t>(fPos)];
      // The buffer may still hold another row, so its blob cache is freed before the bytes are
      // zeroed.
      FreeBlobCache(ABuffer);
      std::memset(ABuffer, 0, RecBufSize());
      if (!row.Data.empty()) std::memcpy(ABuffer, row.Data.data(), std::min<size_t>(row.Data.size(), RecordSize()));
      size_t blob = 0;
      for (TField* f : Fields())
        if (f->IsBlob() && blob < row.Blobs.size()) {
          // The index advances for an empty blob too, or later blobs would land in the wrong
          // fields.
          const TBytes& bytes = row.Blobs[blob++];
          if (!bytes.empty()) GetBlobCacheStream(f, ABuffer)->WriteBuffer(bytes.data(), static_cast<NativeInt>(bytes.size()));
        }
      SetBookmarkData(ABuffer, TBookmark(reinterpret_cast<const Byte*>(&row.Id), reinterpret_cast<const Byte*>(&row.Id) + 4));
      SetBookmarkFlag(ABuffer, bfCurrent);
      // Calculated fields are filled before the filter runs, so a filter can use them.
      GetCalcFields(ABuffer);
      if (FilterRecord(ABuffer)) return grOK;
      if (AGetMode == gmCurrent) return grError;
    }
  }
  Integer GetRecordCount() override { return static_cast<Integer>(Rows.size()); }

 private:
  static Integer IdOf(const TBookmark& B) {
    Integer id = 0;
    // A bookmark of another size gives id 0, which no posted row has, since ids start at 1.
    if (B.size() == 4) std::memcpy(&id, B.data(), 4);
    return id;
  }
  Integer IndexOf(Integer AId) const {
    for (size_t i = 0; i < Rows.size(); ++i)
      if (Rows[i].Id == AId) return static_cast<Integer>(i);
    return -1;
  }

  TOwnedPtr<TNxParameters> fRow;
  Integer fPos = -1;
  Integer fLastId = 0;
  bool fOpen = false;
};

}  // namespace nx_test

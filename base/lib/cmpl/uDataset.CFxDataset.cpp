/*
 * Small helpers over datasets: starting a new record, posting a pending one, and turning a row
 * buffer's structure into the field definitions of a dataset. PostIfInEditModes relies on
 * CanChangeDataset, so a null dataset or one in browse state passes through it untouched. No state
 * is kept between calls.
 */
#include "base/lib/cmpl/uDataset.Internals.h"

#include "base/lib/Core/backend/commands/uRowBuffer.h"

// ---------------------------------------------------------------------------
// CFxDataset

void CFxDataset::Append(TDataSet* ADataset) {
  if (!ADataset) AssertFailed(u"Assertion failure", __FILE__, __LINE__);
  const TDataSetState state = ADataset->State();
  // An empty dataset with nothing pending takes Insert; one with records, or in an edit, insert or
  // key state, takes Append. So 0 records in dsBrowse insert, 0 records in dsInsert append.
  if (ADataset->RecordCount() == 0 && state != dsEdit && state != dsInsert && state != dsSetKey)
    ADataset->Insert();
  else
    ADataset->Append();
}

bool CFxDataset::CanChangeDataset(TDataSet* ADataSet) {
  if (!ADataSet) return false;
  const TDataSetState state = ADataSet->State();
  return state == dsEdit || state == dsInsert || state == dsSetKey;
}

void CFxDataset::PostIfInEditModes(TDataSet* ADataSet) {
  if (CanChangeDataset(ADataSet)) ADataSet->Post();
}

void CFxDataset::FillDatasetDefs(TNxRowBufferStructure* AStructure, TNxCustomDataSet* ADataSet) {
  ADataSet->FieldDefs().Clear();
  for (Integer i = 0; i < AStructure->FieldCount(); ++i) {
    const TNxRowBufferField& f = AStructure->Field(i);
    TFieldType type;
    switch (f.fDataType) {
      case dtString: type = ftWideString; break;
      case dtSmallint: type = ftSmallint; break;
      case dtInteger: type = ftInteger; break;
      case dtWord: type = ftWord; break;
      case dtBoolean: type = ftBoolean; break;
      case dtFloat: type = ftFloat; break;
      case dtCurrency: type = ftCurrency; break;
      case dtBCD: type = ftBCD; break;
      case dtDate: type = ftDate; break;
      case dtTime: type = ftTime; break;
      case dtDateTime: type = ftDateTime; break;
      case dtBytes:
      case dtVarBytes:
      case dtBlob: type = ftBlob; break;
      case dtAutoInc: type = ftAutoInc; break;
      case dtMemo: type = ftWideMemo; break;
      case dtGraphic: type = ftGraphic; break;
      case dtFmtMemo: type = ftFmtMemo; break;
      case dtTypedBinary: type = ftTypedBinary; break;
      case dtCursor: type = ftCursor; break;
      case dtInt64: type = ftLargeint; break;
      default: type = ftUnknown; break;
    }
    // A name containing $DATE, in whatever letter case, overrides the mapped type: a dtFloat field
    // DOC$DATE becomes ftDateTime. This must precede the size switch, which then gives it 0.
    if (UpperCase(f.fFieldName).find(u"$DATE") != String::npos) type = ftDateTime;
    Integer size = 0;
    switch (type) {
      case ftUnknown: case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat: case ftCurrency:
      case ftBCD: case ftDate: case ftTime: case ftDateTime: case ftAutoInc: case ftLargeint: size = 0; break;
      // A string is sized in characters; blobs, memos and the other types left over take their
      // data size.
      default: size = f.fDataType == dtString ? f.GetCharLength() : f.GetDataSize(); break;
    }
    ADataSet->FieldDefs().Add(f.fFieldName, type, size, true);
  }
}

/*
 * Searches and copies records of a TDataSet through its public interface, keeping no state between
 * calls. A search turns the key names into fields, then tests record after record: RecordMatches
 * pairs each field with its key and FieldMatches compares them, text by a collating comparison and
 * other types by VarEquals. The dataset's own cursor is the search position, so a hit leaves it on
 * the matching record. Copying values is separate and needs the destination already in an editing
 * state.
 */
#include "adopted/nal/mt/mtDBUtils.h"

#include "nx/zud/text/iZUDStrings.h"
#include "platform/text/Collation.h"

namespace {

bool IsNumberLike(TVarType AType) {
  switch (AType) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varUInt64: return true;
    default: return false;
  }
}

// The platform's variant equality as the search needs it: Null equals only Null,
// numbers (dates and truth values included) compare as numbers, anything else as text.
bool VarEquals(const Variant& A, const Variant& B) {
  // Null and Empty count as the same missing value. This must come before the conversions, which
  // would otherwise compare a missing value as a number or text.
  if (A.IsNull() || B.IsNull() || A.IsEmpty() || B.IsEmpty())
    return (A.IsNull() || A.IsEmpty()) && (B.IsNull() || B.IsEmpty());
  try {
    if (IsNumberLike(A.VarType()) && IsNumberLike(B.VarType())) return A.AsDouble() == B.AsDouble();
    // With a number on one side only, the other side is converted: the text "12" matches 12, while
    // a text that does not convert raises and ends as no match below.
    if (IsNumberLike(A.VarType()) || IsNumberLike(B.VarType())) return A.AsDouble() == B.AsDouble();
    return A.AsString() == B.AsString();
  } catch (const Exception&) {
    return false;  // values that cannot be compared do not match
  }
}

String KeyText(const Variant& AKey) { return AKey.IsNull() || AKey.IsEmpty() ? String() : AKey.AsString(); }

bool FieldMatches(TField* AField, const Variant& AKey, bool APartialKey, bool ACaseInsensitive) {
  switch (AField->DataType()) {
    case ftString:
    case ftWideString: {
      String value = AField->AsString();
      String key = KeyText(AKey);
      // Only a longer value is cut: for the key "Nov", "Novak" becomes "Nov" and matches, while
      // "No" stays short and fails. An empty key cuts every value to nothing, so it matches them
      // all.
      if (APartialKey && value.size() > key.size()) value.resize(key.size());
      if (AField->DataType() == ftString)
        return ACaseInsensitive ? AnsiCompareText(value, key) == 0 : AnsiCompareStr(value, key) == 0;
      return (ACaseInsensitive ? ZUDString::CompareTextWithStringSort(value, key, true)
                               : ZUDString::CompareStrWithStringSort(value, key, true)) == 0;
    }
    default: return VarEquals(AField->AsVariant(), AKey);
  }
}

bool RecordMatches(const std::vector<TField*>& AFields, const Variant& AKeyValues, bool APartialKey,
                   bool ACaseInsensitive) {
  // A single field takes the key value whole; it is not unpacked even when it is an array.
  if (AFields.size() == 1) return FieldMatches(AFields[0], AKeyValues, APartialKey, ACaseInsensitive);
  for (size_t i = 0; i < AFields.size(); ++i) {
    Variant key;
    const TVarData& d = AKeyValues.Data();
    // An array shorter than the field list leaves the remaining keys unassigned, so they match
    // like Null instead of reading past the end.
    if (AKeyValues.IsArray() && d.VArray && d.VArray->Items && i < d.VArray->Items->size())
      key = (*d.VArray->Items)[i];
    if (!FieldMatches(AFields[i], key, APartialKey, ACaseInsensitive)) return false;
  }
  return true;
}

}  // namespace

void CollectKeyFields(TDataSet* ADataSet, std::vector<TField*>* AList, const String& AFieldNames) {
  std::vector<TField*> fields;
  // The names are resolved into a local list first, so an unknown name raises before AList has
  // changed.
  ADataSet->GetFieldList(fields, AFieldNames);
  if (AList) AList->insert(AList->end(), fields.begin(), fields.end());
}

bool LocateThroughRecords(TDataSet* ADataSet, const String& AKeyFields, const Variant& AKeyValues, bool APartialKey,
                          bool ACaseInsensitive) {
  ADataSet->CheckBrowseMode();
  if (ADataSet->Bof() && ADataSet->Eof()) return false;
  std::vector<TField*> fields;
  CollectKeyFields(ADataSet, &fields, AKeyFields);
  // A match here leaves the cursor alone, even if an earlier record matches too.
  if (RecordMatches(fields, AKeyValues, APartialKey, ACaseInsensitive)) return true;
  ADataSet->DisableControls();
  bool found = false;
  TBookmark saved;
  try {
    saved = ADataSet->GetBookmark();
    ADataSet->First();
    while (!ADataSet->Eof()) {
      if (RecordMatches(fields, AKeyValues, APartialKey, ACaseInsensitive)) {
        found = true;
        break;
      }
      ADataSet->Next();
    }
  } catch (...) {
    // Going back may fail as well; that must skip neither EnableControls nor the rethrow of the
    // first error.
    try {
      if (!saved.empty() && ADataSet->BookmarkValid(saved)) ADataSet->GotoBookmark(saved);
    } catch (...) {
      // The search's own failure is the one passed on.
    }
    ADataSet->EnableControls();
    throw;
  }
  try {
    if (!found && !saved.empty() && ADataSet->BookmarkValid(saved)) ADataSet->GotoBookmark(saved);
  } catch (...) {
    ADataSet->EnableControls();
    throw;
  }
  ADataSet->EnableControls();
  return found;
}

void CopyRecordValues(TDataSet* ASource, TDataSet* ADest, bool AByName) {
  if (!IsEditMode(ADest->State())) DatabaseError(DBConsts::SNotEditing, ADest);
  if (AByName) {
    for (TField* f : ASource->Fields())
      if (TField* d = ADest->FindField(f->FieldName())) d->SetAsVariant(f->AsVariant());
    return;
  }
  // Pairs are made by definition index, whatever the names: with 5 source and 3 destination
  // definitions, the first 3 are copied. A definition without a field is skipped and does not
  // shift the later pairs.
  Integer n = std::min(ASource->FieldDefs().Count(), ADest->FieldDefs().Count());
  for (Integer i = 0; i < n; ++i) {
    TField* s = ASource->FindField(ASource->FieldDefs().Items(i)->Name());
    TField* d = ADest->FindField(ADest->FieldDefs().Items(i)->Name());
    if (s && d) d->SetAsVariant(s->AsVariant());
  }
}

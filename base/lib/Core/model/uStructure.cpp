/*
 * Keeps the fields and keys of one business class as ordered lists of shared descriptor records,
 * with maps from code and upper-cased name to list position. A registered field is copied, checked
 * and completed by PrepareField, then listed by AddFieldIndex; a copied field takes the same path
 * with the unique-code check switched off. Clone lists the records that pass a filter in another
 * structure without copying them, and the manager's variant caches such clones until its fields
 * change. The maps hold positions, not pointers, so a removal has to bring them back in step with
 * the list.
 */
#include "base/lib/Core/model/uStructure.h"

#include "base/lib/Core/shared/uCoreFunc.h"
#include "nx/zud/numbers/iFormatSettings.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"

#include <bit>
#include <cstring>

const char16_t* const SNxDuplicateKey = u"Duplicitný kľúč %s";
const char16_t* const SNxDuplicateFieldCode = u"Duplicitný kód položky %s";
const char16_t* const SNxLinkFieldWithoutClass = u"Pre položku typu odkaz chýba identifikácia triedy %s";
const char16_t* const SNxFixedFieldUserPrefix =
    u"Názov fixnej položky nesmie začínať užívateľským prefixom. Chyba nastala pri položke %s.";
const char16_t* const SNxDuplicateFieldName = u"Duplicitný názov položky %s";
const char16_t* const SNxInvalidKeyName =
    u"Kľúč %s nemá platný názov. Názov musí začínať písmenom alebo podtržítkom a môže obsahovať alfanumerické znaky "
    u"bez diakritiky a podtržítko.";
const char16_t* const SNxInvalidKeyStructure =
    u"Kľúč %s je invalidný. Pokiaľ neobsahuje flag kfNoSQLFragment, musí byť SQL a Map položky obe vyplnené, v "
    u"opačnom prípade musia byť obe prázdne.";

namespace {

String NameArg(const String& AName) { return u"Name=" + AName; }
String CodeArg(Integer ACode) { return u"Code=" + IntToStr(ACode); }

template <class E = NxError>
[[noreturn]] void RaiseStructureError(Integer ACode, const char16_t* AText, const String& AArg) {
  throw NxError::CreateFmt<E>(ACode, AText, esFatal, {AArg});
}

[[noreturn]] void RaiseStructureIndex() { throw EArgumentOutOfRangeException(u"Argument out of range"); }

// The object behind a view of ours; nil for a foreign implementation.
TNxStructure* StructureOf(IInterface* AView) {
  const auto instance = Supports<INxInstance>(AView);
  return instance ? dynamic_cast<TNxStructure*>(instance->GetInstance()) : nullptr;
}

// The filter takes the field: it has every included kind, lacks at least one excluded
// kind and lies in the code range.
bool FilterTakes(const TNxStructureCloneRecord& F, const TNxBusinessFieldDescRecord& D) {
  const uint32_t kinds = D.Kind.Bits();
  const uint32_t included = F.IncludedKinds.Bits();
  const uint32_t excluded = F.ExcludedKinds.Bits();
  // Every included kind must be present: with included bits 3 and kinds 1 the intersection is 1,
  // so the field is refused. An empty set asks for nothing.
  if (included != 0 && (kinds & included) != included) return false;
  // Only the whole excluded set refuses a field: with excluded bits 3, kinds 1 passes and kinds 7
  // does not.
  if (excluded != 0 && (kinds & excluded) == excluded) return false;
  // Two zero bounds mean no code range. Otherwise the upper bound is exclusive: 100 to 200 takes
  // codes 100 and 199 but not 200.
  if (F.FldCodes.FromCode == 0 && F.FldCodes.ToCode == 0) return true;
  return F.FldCodes.FromCode <= D.Code && D.Code < F.FldCodes.ToCode;
}

// Compares the same four values that FilterHash reads. A further criterion in FilterTakes would
// have to be added here as well, or a cached clone would be returned for a different filter.
bool SameFilter(const TNxStructureCloneRecord& A, const TNxStructureCloneRecord& B) {
  return A.IncludedKinds == B.IncludedKinds && A.ExcludedKinds == B.ExcludedKinds &&
         A.FldCodes.FromCode == B.FldCodes.FromCode && A.FldCodes.ToCode == B.FldCodes.ToCode;
}

}  // namespace

// ---------------------------------------------------------------------------
// TNxStructure

TNxStructure::TNxStructure() : fSettings(ZUDFormatSettings::New()) {}

// The flags are reset with the lists, so codes are checked and indexed again even if copied fields
// had switched that off. FieldsChanged is not called from here, so a subclass that depends on it
// has to override Clear too.
void TNxStructure::Clear() {
  fFieldDescriptors.clear();
  fExtraFieldCount = 0;
  fFieldCodes.clear();
  fFieldNames.clear();
  fKeyDescriptors.clear();
  fKeyNames.clear();
  fCloned = false;
  fHasUniqueCodes = true;
  fHasHistoryField = false;
}

void TNxStructure::CheckFieldName(const TNxBusinessFieldDescRecord& ADesc) {
  if (!IsFixedFieldCode(ADesc.Code)) return;
  // A name shorter than two characters gives a shorter view, which matches none of the prefixes.
  const StringView prefix = StringView(ADesc.Name).substr(0, 2);
  if (prefix == u"U_" || prefix == u"S_" || prefix == u"Y_" || prefix == u"X_")
    RaiseStructureError(cNxErrFixedFieldUserPrefix, SNxFixedFieldUserPrefix, NameArg(ADesc.Name));
}

// Checks the field and fills in what follows from its type. D is changed in place, so it must be a
// private copy and never a record that a clone already shares. The checks throw before
// AddFieldIndex runs, so a refused field leaves lists and maps as they were. The data type of a
// link is settled first, because alignment and valid characters are derived from it further down.
void TNxStructure::PrepareField(TNxBusinessFieldDescRecord& D) {
  CheckFieldName(D);
  // The check lapses once fHasUniqueCodes is cleared; from then on several fields may carry one
  // code.
  if (fHasUniqueCodes && fFieldCodes.count(D.Code))
    RaiseStructureError(cNxErrDuplicateFieldCode, SNxDuplicateFieldCode, CodeArg(D.Code));
  // Names stay unique even among copied fields, and case does not count: "Name" and "NAME"
  // collide.
  if (fFieldNames.count(CFxString::Upper(D.Name)))
    RaiseStructureError(cNxErrDuplicateFieldName, SNxDuplicateFieldName, NameArg(D.Name));
  // An unset size of -1 survives only for strings; the branches below may still replace the 1.
  if (D.DataType != dtString && D.Size == -1) D.Size = 1;
  if (D.Kind.Contains(fkObjectLink) || D.Kind.Contains(fkObjectCollection)) {
    if (ZUDGuid::IsNull(D.CLSID))
      RaiseStructureError(cNxErrLinkFieldWithoutClass, SNxLinkFieldWithoutClass, CodeArg(D.Code));
    // A link holds a ten-character object id.
    D.DataType = dtString;
    D.Size = 10;
    D.DisplayWidth = 10;
  } else {
    // Only links and collections keep a class id; one given with any other kind is dropped.
    D.CLSID = TGUID();
    switch (D.DataType) {
      case dtBoolean:
        D.Size = 1;
        D.DisplayWidth = 1;
        break;
      case dtDate:
      case dtTime:
      case dtDateTime:
        // The width follows the length of the date pattern: "dd.mm.yyyy" gives 10. Times and
        // date-times get the same width.
        D.Size = static_cast<Integer>(fSettings.ShortDateFormat.size());
        D.DisplayWidth = D.Size;
        break;
      case dtBlob:
      case dtMemo:
        D.Size = 0;
        D.DisplayWidth = 0;
        break;
      default:
        break;
    }
  }
  if (D.DisplayFormat() == cNxDefaultDisplayFormat) D.InitDefaultDisplayFormat(fSettings);
  if (D.Alignment == faDefault) {
    switch (D.DataType) {
      case dtSmallint:
      case dtInteger:
      case dtWord:
      case dtFloat:
      case dtCurrency:
      case dtBCD:
        D.Alignment = faRightJustify;
        break;
      default:
        D.Alignment = faLeftJustify;
    }
  }
  // A pattern supplied with the field is kept; only an empty one is replaced by the default of the
  // data type.
  if (D.ValidChars.empty()) {
    switch (D.DataType) {
      case dtString:
      case dtBoolean:
        D.ValidChars = u".";
        break;
      case dtSmallint:
      case dtWord:
        D.ValidChars = u"[0-9]";
        break;
      case dtInteger:
        D.ValidChars = u"[0-9+-]";
        break;
      case dtFloat:
      case dtCurrency:
      case dtBCD:
        // Read as a regular-expression class, "+-." is a range that covers plus, comma, minus and
        // full stop.
        D.ValidChars = u"[0-9+-.,]";
        break;
      case dtDate:
      case dtTime:
      case dtDateTime:
        D.ValidChars = u"[0-9/.]";
        break;
      default:
        D.ValidChars = u"[\\w\\W]";
    }
  }
}

// Lists the record itself, without a copy or a check, so the caller must have prepared it. The
// position is taken before push_back and is therefore that of the new entry. emplace leaves an
// existing entry alone: if FillClone passes two fields with one code, the code finds the first.
void TNxStructure::AddFieldIndex(const TFieldRef& D) {
  const auto index = static_cast<Integer>(fFieldDescriptors.size());
  fFieldDescriptors.push_back(D);
  if (fHasUniqueCodes) fFieldCodes.emplace(D->Code, index);
  fFieldNames.emplace(CFxString::Upper(D->Name), index);
  if (D->Kind.Contains(fkHistory)) fHasHistoryField = true;
  if (IsUserFieldCode(D->Code)) ++fExtraFieldCount;
}

void TNxStructure::RegisterField(const TNxBusinessFieldDescRecord* ADesc) {
  NX_ASSERT(ADesc, u"Assertion failure");
  auto copy = std::make_shared<TNxBusinessFieldDescRecord>(*ADesc);
  // Runs on the copy, so the caller's record stays as it was.
  PrepareField(*copy);
  AddFieldIndex(copy);
  FieldsChanged();
}

// Removes one field and repairs everything derived from the list: the extra-field count, the
// positions in both maps and the history flag. An unknown code changes nothing, and FieldsChanged
// is then not called.
void TNxStructure::UnregisterField(Integer ACode) {
  // Codes that are no longer indexed (after a copied field) are looked for in the list:
  // the first field of the code goes.
  Integer index = -1;
  if (const auto it = fFieldCodes.find(ACode); it != fFieldCodes.end()) {
    index = it->second;
  } else {
    for (size_t i = 0; i < fFieldDescriptors.size() && index < 0; ++i)
      if (fFieldDescriptors[i]->Code == ACode) index = static_cast<Integer>(i);
  }
  if (index < 0) return;
  // Must come before the erase, while the index still leads to the field being removed.
  if (IsUserFieldCode(fFieldDescriptors[size_t(index)]->Code)) --fExtraFieldCount;
  fFieldDescriptors.erase(fFieldDescriptors.begin() + index);
  // The codes index keeps the fields it knew (all of them while codes are unique).
  std::unordered_map<Integer, Integer> codes;
  // Fields behind the removed one move down by one: after removing position 1, an entry for
  // position 2 becomes 1 and one for position 0 stays.
  for (const auto& [code, i] : fFieldCodes)
    if (i != index) codes.emplace(code, i > index ? i - 1 : i);
  fFieldCodes = std::move(codes);
  fFieldNames.clear();
  // Another field may also be of the history kind, so the flag is worked out again from the fields
  // that remain.
  fHasHistoryField = false;
  for (size_t i = 0; i < fFieldDescriptors.size(); ++i) {
    fFieldNames.emplace(CFxString::Upper(fFieldDescriptors[i]->Name), static_cast<Integer>(i));
    if (fFieldDescriptors[i]->Kind.Contains(fkHistory)) fHasHistoryField = true;
  }
  FieldsChanged();
}

// Compares upper-cased names, as the key map does, and raises NxHiddenError where the field checks
// raise NxError.
void TNxStructure::CheckKeyName(const TNxBusinessKeyDescRecord& K) {
  if (fKeyNames.count(CFxString::Upper(K.Name())))
    RaiseStructureError<NxHiddenError>(cNxErrDuplicateKey, SNxDuplicateKey, NameArg(K.Name()));
}

// A key without kfNoSQLFragment needs a name that is valid in SQL. A key with the flag may have
// any name here, but its Map and SQL must both be empty.
void TNxStructure::CheckKey(const TNxBusinessKeyDescRecord& K) {
  if (!K.Flags.Contains(kfNoSQLFragment)) {
    if (!CFxStructure::ValidateNameForSQL(K.Name())) throw ENxInvalidKeyName(Format(SNxInvalidKeyName, {K.Name()}));
  } else if (!K.Map.Empty() || !K.SQL().empty()) {
    throw ENxInvalidKeyStructure(Format(SNxInvalidKeyStructure, {K.Name()}));
  }
}

void TNxStructure::AddKeyIndex(const TKeyRef& K) {
  fKeyNames.emplace(CFxString::Upper(K->Name()), static_cast<Integer>(fKeyDescriptors.size()));
  fKeyDescriptors.push_back(K);
}

void TNxStructure::RegisterKey(const TNxBusinessKeyDescRecord* ADesc) {
  NX_ASSERT(ADesc, u"Assertion failure");
  // Both checks come before the copy is listed, so a refused key leaves the structure unchanged.
  CheckKeyName(*ADesc);
  CheckKey(*ADesc);
  AddKeyIndex(std::make_shared<TNxBusinessKeyDescRecord>(*ADesc));
}

// Returns false only for a name that is already taken. An invalid name or structure still throws,
// through RegisterKey.
bool TNxStructure::TryRegisterKey(const TNxBusinessKeyDescRecord* ADesc) {
  NX_ASSERT(ADesc, u"Assertion failure");
  if (fKeyNames.count(CFxString::Upper(ADesc->Name()))) return false;
  RegisterKey(ADesc);
  return true;
}

// Removing a key shifts the positions of those behind it, so the whole map is built again. When a
// name occurs twice, emplace keeps the first position.
void TNxStructure::RebuildKeyNames() {
  fKeyNames.clear();
  for (size_t i = 0; i < fKeyDescriptors.size(); ++i)
    fKeyNames.emplace(CFxString::Upper(fKeyDescriptors[i]->Name()), static_cast<Integer>(i));
}

void TNxStructure::UnregisterKey(const String& AKeyName) {
  const auto it = fKeyNames.find(CFxString::Upper(AKeyName));
  if (it == fKeyNames.end()) return;
  fKeyDescriptors.erase(fKeyDescriptors.begin() + it->second);
  RebuildKeyNames();
}

// --- field view

PNxBusinessFieldDescRecord TNxStructure::GetFieldDesc(Integer Indx) {
  if (Indx < 0 || Indx >= GetFieldCount()) RaiseStructureIndex();
  // The pointer is not owning: it is valid only while some structure still lists the record. A
  // change made through it is seen by every clone that shares the record.
  return fFieldDescriptors[size_t(Indx)].get();
}

void TNxStructure::FillFieldNames(TStrings* AList, bool AAdditive) {
  NX_ASSERT(AList, u"Assertion failure");
  if (!AAdditive) AList->Clear();
  for (const auto& d : fFieldDescriptors) AList->Add(d->Name);
}

bool TNxStructure::FindCode(const String& AName, Integer& ACode) {
  PNxBusinessFieldDescRecord desc = nullptr;
  if (!FindDescByName(AName, desc)) return false;
  ACode = desc->Code;
  return true;
}

bool TNxStructure::FindDescByName(const String& AName, PNxBusinessFieldDescRecord& ADesc) {
  const auto it = fFieldNames.find(CFxString::Upper(AName));
  if (it == fFieldNames.end()) return false;
  ADesc = fFieldDescriptors[size_t(it->second)].get();
  return true;
}

// Searches the map only. A field added by AddClonedField is not in it, because codes are no longer
// indexed by then; such fields are reached by name or position.
bool TNxStructure::FindDesc(Integer ACode, PNxBusinessFieldDescRecord& ADesc) {
  const auto it = fFieldCodes.find(ACode);
  if (it == fFieldCodes.end()) return false;
  ADesc = fFieldDescriptors[size_t(it->second)].get();
  return true;
}

bool TNxStructure::HasField(Integer ACode) { return fFieldCodes.count(ACode) != 0; }

// Returns copies of the records, so changes to the array do not reach the structure.
TNxBusinessFieldDescArray TNxStructure::CreateArray() {
  TNxBusinessFieldDescArray result;
  result.reserve(fFieldDescriptors.size());
  for (const auto& d : fFieldDescriptors) result.push_back(*d);
  return result;
}

// --- key view

PNxBusinessKeyDescRecord TNxStructure::GetKeyDesc(Integer Indx) {
  if (Indx < 0 || Indx >= GetKeyCount()) RaiseStructureIndex();
  return fKeyDescriptors[size_t(Indx)].get();
}

void TNxStructure::FillKeyNames(TStrings* AList, bool AAdditive) {
  NX_ASSERT(AList, u"Assertion failure");
  if (!AAdditive) AList->Clear();
  for (const auto& k : fKeyDescriptors) AList->Add(k->Name());
}

bool TNxStructure::FindDesc(const String& AName, PNxBusinessKeyDescRecord& ADesc) {
  Integer index;
  if (!IndexOfName(AName, index)) return false;
  ADesc = fKeyDescriptors[size_t(index)].get();
  return true;
}

// AIndex is left untouched when the name is unknown, so callers must test the result first.
bool TNxStructure::IndexOfName(const String& AName, Integer& AIndex) {
  const auto it = fKeyNames.find(CFxString::Upper(AName));
  if (it == fKeyNames.end()) return false;
  AIndex = it->second;
  return true;
}

TIntfPtr<INxKeysStructure> TNxStructure::Clone() { AssertFailed(u"Assertion failure", __FILE__, __LINE__); }

// --- clones

Cardinal TNxStructure::FilterHash(const TNxStructureCloneRecord& AFilter) {
  uint32_t words[4] = {AFilter.IncludedKinds.Bits(), AFilter.ExcludedKinds.Bits(),
                       static_cast<uint32_t>(AFilter.FldCodes.FromCode), static_cast<uint32_t>(AFilter.FldCodes.ToCode)};
  uint8_t bytes[16];
  // The bytes are taken by shifting, so the hash does not depend on the byte order of the machine.
  for (size_t w = 0; w < 4; ++w)
    for (size_t b = 0; b < 4; ++b) bytes[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));  // little-endian
  uint32_t h = 0;
  // A byte is rotated two bits further for each byte after it. With FromCode 1 and the other words
  // 0, byte 8 sets h to 1 and the seven remaining steps move it 14 bits, giving 16384.
  for (uint8_t b : bytes) h = std::rotl(h, 2) ^ b;
  return h;
}

TIntfPtr<INxFieldsStructure> TNxStructure::DoCreateClone(const TNxStructureCloneRecord& AFilter, String& AKey,
                                                         bool& AIsNew) {
  AIsNew = true;
  // The clone receives the class id as text and no reference to this structure. It is still empty;
  // Clone fills it.
  return TIntfPtr<INxFieldsStructure>(static_cast<INxFieldsStructure*>(NxCreate<TNxClonedStructure>(GetClsid())));
}

// Calls AddFieldIndex directly: the records were prepared when they entered this structure, and
// PrepareField would alter shared ones. Keys are not passed on, so a clone has none.
void TNxStructure::FillClone(TNxStructure& AClone, const TNxStructureCloneRecord& AFilter) {
  for (const auto& d : fFieldDescriptors)
    if (FilterTakes(AFilter, *d)) AClone.AddFieldIndex(d);
}

// DoCreateClone either makes an empty clone or returns a cached one, and only a new one is filled.
// DoAfterClone comes last, so a clone enters the manager's cache only after it was filled
// completely.
TIntfPtr<INxFieldsStructure> TNxStructure::Clone(const TNxStructureCloneRecord* AFilter) {
  NX_ASSERT(AFilter, u"Assertion failure");
  String key;
  // Must start as false: the cached path of TNxManagerStructure::DoCreateClone returns without
  // setting it.
  bool isNew = false;
  TIntfPtr<INxFieldsStructure> clone = DoCreateClone(*AFilter, key, isNew);
  if (isNew) {
    TNxStructure* target = StructureOf(clone.get());
    NX_ASSERT(target, u"Assertion failure");
    FillClone(*target, *AFilter);
  }
  DoAfterClone(clone, key, isNew);
  return clone;
}

// Adds a private copy, under ANewName if one is given, and returns its position. The name must
// still be free, otherwise PrepareField throws.
Integer TNxStructure::AddClonedField(const TNxBusinessFieldDescRecord* ADesc, const String& ANewName) {
  NX_ASSERT(ADesc, u"Assertion failure");
  // Cleared before PrepareField, which would otherwise refuse a code that is already present. It
  // stays cleared until Clear, so fields registered later are not indexed by code either.
  fHasUniqueCodes = false;
  fCloned = true;
  auto copy = std::make_shared<TNxBusinessFieldDescRecord>(*ADesc);
  if (!ANewName.empty()) copy->Name = ANewName;
  PrepareField(*copy);
  AddFieldIndex(copy);
  FieldsChanged();
  return GetFieldCount() - 1;
}

void TNxStructure::AddClonedFields(const TNxBusinessFieldDescArray& AArray) {
  // Fields are added one by one: if one is refused, those before it remain.
  for (const auto& d : AArray) AddClonedField(&d, String());
}

void TNxStructure::AddFieldsFrom(const TIntfPtr<INxFieldsStructure>& AStructure) {
  NX_ASSERT(AStructure, u"Assertion failure");
  // The source is read through its interface, so it may be a foreign implementation;
  // AddClonedField copies each record.
  const Integer count = AStructure->GetCount();
  for (Integer i = 0; i < count; ++i) AddClonedField(AStructure->GetDesc(i), String());
}

bool TNxStructure::AddFieldFrom(const TIntfPtr<INxFieldsStructure>& AStructure, const String& AName,
                                const String& ANewName) {
  NX_ASSERT(AStructure, u"Assertion failure");
  PNxBusinessFieldDescRecord desc = nullptr;
  if (!AStructure->FindDescByName(AName, desc)) return false;
  AddClonedField(desc, ANewName);
  return true;
}

Integer TNxStructure::AddClonedKey(const TNxBusinessKeyDescRecord* ADesc) {
  NX_ASSERT(ADesc, u"Assertion failure");
  fHasUniqueCodes = false;
  fCloned = true;
  CheckKeyName(*ADesc);
  AddKeyIndex(std::make_shared<TNxBusinessKeyDescRecord>(*ADesc));
  return GetKeyCount() - 1;
}

bool TNxStructure::AddKeyFrom(const TIntfPtr<INxKeysStructure>& AStructure, const String& AName) {
  NX_ASSERT(AStructure, u"Assertion failure");
  PNxBusinessKeyDescRecord desc = nullptr;
  if (!AStructure->FindDesc(AName, desc)) return false;
  AddClonedKey(desc);
  return true;
}

// Shares the key records of one of our structures and copies those of a foreign one. No name check
// is made: a repeated name is listed again, while the name map keeps pointing to the first key.
void TNxStructure::AddKeysFrom(const TIntfPtr<INxKeysStructure>& AStructure) {
  NX_ASSERT(AStructure, u"Assertion failure");
  if (TNxStructure* source = StructureOf(AStructure.get())) {
    // Copies the references, not the records. Without it, adding a structure's keys to itself
    // would grow the vector under the loop.
    const auto keys = source->fKeyDescriptors;  // the source may be this structure
    for (const auto& k : keys) AddKeyIndex(k);
    return;
  }
  // The records of a foreign structure cannot be shared: they are copied.
  const Integer count = AStructure->GetCount();
  for (Integer i = 0; i < count; ++i) AddKeyIndex(std::make_shared<TNxBusinessKeyDescRecord>(*AStructure->GetDesc(i)));
}

// ---------------------------------------------------------------------------
// TNxManagerStructure

void TNxManagerStructure::Clear() {
  // The base Clear does not call FieldsChanged, so the cached clones have to be released
  // separately.
  TNxStructure::Clear();
  ReleaseClones();
}

void TNxManagerStructure::ReleaseClones() { fFldsClonedStructures.clear(); }

void TNxManagerStructure::DoAfterClone(const TIntfPtr<INxFieldsStructure>& AClone, const String& AKey, bool AIsNew) {
  // fLastFilter was set by DoCreateClone in the same Clone call. A clone taken from the cache is
  // not entered again.
  if (AIsNew) fFldsClonedStructures.push_back({AKey, fLastFilter, AClone});
}

TIntfPtr<INxFieldsStructure> TNxManagerStructure::DoCreateClone(const TNxStructureCloneRecord& AFilter, String& AKey,
                                                                bool& AIsNew) {
  // The key is the decimal text of the hash, for example "16384".
  AKey = IntToStr(static_cast<Int64>(FilterHash(AFilter)));
  // A cached clone serves only its own filter: simple filters share hashes (the kinds
  // fkPersistent and fkHistory hash as the empty filter).
  for (const auto& cached : fFldsClonedStructures)
    if (cached.Key == AKey && SameFilter(cached.Filter, AFilter)) return cached.Clone;
  // Kept for DoAfterClone, which receives the key but not the filter.
  fLastFilter = AFilter;
  return TNxStructure::DoCreateClone(AFilter, AKey, AIsNew);
}

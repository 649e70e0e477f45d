#include "base/lib/Core/model/uNxIndex.h"

#include "platform/os/Ticks.h"

namespace {

// Progress is measured at every this many entries until a run is found slow.
constexpr Integer kIterateCheckEvery = 5000;
constexpr UInt64 kIterateSlowMs = 500;

}  // namespace

Integer TNxIndex::TNxStore::TNxStoreComparer::Compare(NativeInt AIndex1, NativeInt AIndex2) {
  const Int64 a = fStore->GetDataValue(Integer(AIndex1));
  const Int64 b = fStore->GetDataValue(Integer(AIndex2));
  return a == b ? 0 : (a < b ? -1 : 1);
}

TIntfPtr<INxKeyStringsDataComparer> TNxIndex::TNxStore::GetDataComparer() { return new TNxStoreComparer(this); }

TNxIndex::TNxIndex(bool ACaseSensitive) : fStrIndex(TNxStore::New()) {
  fStrIndex->SetDuplicates(dupAccept);
  fStrIndex->SetCaseSensitive(ACaseSensitive);
  fStrIndex->SetKeyDataType(ktString);
}

bool TNxIndex::AllowDuplicates() const { return fStrIndex->GetDuplicates() == dupAccept; }

void TNxIndex::SetAllowDuplicates(bool AValue) {
  NX_ASSERT(fBuilding == 0, u"The duplicates of an index cannot change while it is built");
  fStrIndex->SetDuplicates(AValue ? dupAccept : dupError);
}

void TNxIndex::SetKeyDataType(TNxKeyDataType AValue) {
  NX_ASSERT(fBuilding == 0 && !fBuilded, u"The key data type of a built index cannot change");
  // The key list has no comparison of its own for these two: currency keys compare as
  // numbers (whole, like every numeric key), keys of no type as texts.
  const TNxKeyDataType compareAs = AValue == ktCurrency ? ktFloat : (AValue == ktUnknown ? ktString : AValue);
  fStrIndex->SetKeyDataType(compareAs);
  fKeyDataType = AValue;
}

void TNxIndex::BeginBuild() {
  NX_ASSERT(!fBuilded, u"The index is built already");
  if (fBuilding == 0) DoBeginBuild();
  ++fBuilding;
}

void TNxIndex::EndBuild() {
  NX_ASSERT(!fBuilded, u"The index is built already");
  NX_ASSERT(fBuilding > 0, u"No build of the index is open");
  // The outermost build counts as ended only once DoEndBuild is through: one that fails
  // there leaves the build open (with the duplicates it switched on), for Clear to end.
  if (fBuilding == 1) {
    DoEndBuild();
    fBuilded = true;
  }
  --fBuilding;
}

void TNxIndex::DoBeginBuild() {
  fStrIndex->SetSorted(false);
  fAllowDuplicates = AllowDuplicates();
  if (!fAllowDuplicates) fStrIndex->SetDuplicates(dupAccept);
}

void TNxIndex::DoEndBuild() {
  RestoreDuplicates();
  fStrIndex->SetSorted(true);
}

void TNxIndex::RestoreDuplicates() {
  if (AllowDuplicates() != fAllowDuplicates) fStrIndex->SetDuplicates(fAllowDuplicates ? dupAccept : dupError);
}

void TNxIndex::AddKey(const String& AKey, NativeInt ADataRef) { fStrIndex->AddData(AKey, ADataRef); }

bool TNxIndex::DeleteKey(const String& AKey, NativeInt ADataRef) {
  Integer index;
  if (!fStrIndex->Find(AKey, index)) return false;
  const auto equal = [&](Integer i) { return fStrIndex->KeyCompare(fStrIndex->GetString(i), AKey) == 0; };
  if (!AllowDuplicates()) {
    // Equal keys that a build let in (it accepts them) are told apart by the reference;
    // without a match the key's entry goes, whatever its reference.
    Integer first = index;
    while (first > 0 && equal(first - 1)) --first;
    for (Integer i = first; i < fStrIndex->GetCount() && equal(i); ++i)
      if (fStrIndex->GetDataValue(i) == ADataRef) {
        index = i;
        break;
      }
    fStrIndex->Delete(index);
    return true;
  }
  for (Integer i = index; i < fStrIndex->GetCount() && equal(i); ++i) {
    if (fStrIndex->GetDataValue(i) == ADataRef) {
      fStrIndex->Delete(i);
      return true;
    }
  }
  return false;
}

bool TNxIndex::ChangeKey(const String& AKey, NativeInt ADataRef, const String& ANewKey) {
  if (!DeleteKey(AKey, ADataRef)) return false;
  try {
    AddKey(ANewKey, ADataRef);
  } catch (...) {
    // A new key the index refuses (a duplicate) leaves the pair as it was.
    PutBack(AKey, ADataRef);
    throw;
  }
  return true;
}

void TNxIndex::UndoChangeKey(const String& ANewKey, NativeInt ADataRef, const String& AOldKey) {
  if (DeleteKey(ANewKey, ADataRef)) PutBack(AOldKey, ADataRef);
}

void TNxIndex::PutBack(const String& AKey, NativeInt ADataRef) {
  // The pair was there before: it goes back also beside equal keys that a build let in.
  const TDuplicates duplicates = fStrIndex->GetDuplicates();
  fStrIndex->SetDuplicates(dupAccept);
  fStrIndex->AddData(AKey, ADataRef);
  fStrIndex->SetDuplicates(duplicates);
}

void TNxIndex::Clear() {
  fStrIndex->Clear();
  // A build that failed part-way is ended: its duplicates setting comes back.
  if (fBuilding > 0) {
    fBuilding = 0;
    RestoreDuplicates();
  }
  fBuilded = false;
  fPosition.Reset();
}

bool TNxIndex::NotFound(String* AKey, NativeInt& ADataRef) {
  if (AKey) AKey->clear();
  ADataRef = -1;
  return false;
}

bool TNxIndex::Entry(Integer AIndex, String& AKey, NativeInt& ADataRef) {
  fPosition.SetPosition(AIndex);
  AKey = fStrIndex->GetString(AIndex);
  ADataRef = fStrIndex->GetDataValue(AIndex);
  return true;
}

bool TNxIndex::SeekKey(const String& AKey, NativeInt& ADataRef) {
  NX_ASSERT(fBuilded, u"The index is not built");
  Integer index;
  if (!fStrIndex->Find(AKey, index)) return NotFound(nullptr, ADataRef);
  String key;
  return Entry(index, key, ADataRef);
}

bool TNxIndex::SeekKeyEx(const String& AKey, String& AFindedKey, NativeInt& ADataRef, TNxSeekFlags AFlags) {
  NX_ASSERT(fBuilded, u"The index is not built");
  Integer index;
  if (!fStrIndex->FindEx(AKey, index, AFlags)) return NotFound(&AFindedKey, ADataRef);
  return Entry(index, AFindedKey, ADataRef);
}

bool TNxIndex::SeekNextKey(const String& AKey, String& AFindedKey, NativeInt& ADataRef, TNxSeekFlags AFlags) {
  NX_ASSERT(fPosition.Position() >= 0, u"The index has no current position");
  if (AFlags.Contains(sfApprox)) return NextKey(AFindedKey, ADataRef);
  if (!NextKey(AFindedKey, ADataRef)) return false;
  const TNxKeyDataType type = KeyDataType();
  const bool partial = AFlags.Contains(sfPartial) && type != ktInteger && type != ktFloat && type != ktCurrency &&
                       type != ktDateTime;
  const String found = partial ? AFindedKey.substr(0, AKey.size()) : AFindedKey;
  if (fStrIndex->KeyCompare(found, AKey) != 0) return NotFound(&AFindedKey, ADataRef);
  return true;
}

bool TNxIndex::FirstKey(String& AKey, NativeInt& ADataRef) {
  fPosition.Reset();
  if (fStrIndex->GetCount() == 0) return NotFound(&AKey, ADataRef);
  return Entry(0, AKey, ADataRef);
}

bool TNxIndex::LastKey(String& AKey, NativeInt& ADataRef) {
  fPosition.Reset();
  if (fStrIndex->GetCount() == 0) return NotFound(&AKey, ADataRef);
  return Entry(fStrIndex->GetCount() - 1, AKey, ADataRef);
}

bool TNxIndex::NextKey(String& AKey, NativeInt& ADataRef) {
  NX_ASSERT(fPosition.Position() >= 0, u"The index has no current position");
  if (fPosition.Position() >= fStrIndex->GetCount() - 1) return NotFound(&AKey, ADataRef);
  return Entry(fPosition.Position() + 1, AKey, ADataRef);
}

bool TNxIndex::PrevKey(String& AKey, NativeInt& ADataRef) {
  NX_ASSERT(fPosition.Position() >= 0, u"The index has no current position");
  // A position left beyond the entries by deletes steps back onto the last one.
  const Integer at = std::min(fPosition.Position(), fStrIndex->GetCount());
  if (at <= 0) return NotFound(&AKey, ADataRef);
  return Entry(at - 1, AKey, ADataRef);
}

void TNxIndex::Iterate(const TNxIndexIterateProc& AProc, bool ADescending, const void* AData) {
  const UInt64 start = GetTickCount64();
  Integer step = 1;
  bool measuring = true;
  const Integer count = fStrIndex->GetCount();
  for (Integer n = 1; n <= count; ++n) {
    const Integer i = ADescending ? count - n : n - 1;
    String key = fStrIndex->GetString(i);
    NativeInt ref = fStrIndex->GetDataValue(i);
    if (measuring && n % kIterateCheckEvery == 0 && GetTickCount64() - start > kIterateSlowMs) {
      measuring = false;
      step = n;
    }
    AProc(key, ref, AData, !measuring && n % step == 0 ? n : -1);
  }
}

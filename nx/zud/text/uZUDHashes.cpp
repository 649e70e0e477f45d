/*
 * Gives an unsorted string list quick lookup by text through a chained hash table kept beside it.
 * The table's nodes hold only list indices and the text is read back from the list, so both must
 * change in step. Methods that edit single entries fetch the table through AccessHash before
 * touching the strings, correct its indices and leave the storage to the base class. A sorted list
 * has no table and relies on the base class alone.
 */
#include "nx/zud/text/uZUDHashes.h"

#include "nx/zud/text/iZUDStrings.h"

namespace {
constexpr Integer kInitialBuckets = 37;
const char16_t* const kAssertion = u"Assertion failure";
}  // namespace

// ---------------------------------------------------------------------------
// TNxSLHash

TNxSLHash::TNxSLHash(const TStringList* AStringList, Integer ASize, bool ACaseSensitive)
    : fStringList(AStringList), fCaseSensitive(ACaseSensitive) {
  NX_ASSERT(AStringList != nullptr, kAssertion);
  SetBucketSize(ASize);
}

TNxSLHash::~TNxSLHash() { FreeRegistrations(); }

void TNxSLHash::FreeRegistrations() {
  for (PNxSLHashItem& head : fBuckets) {
    while (head) {
      PNxSLHashItem next = head->Next;
      delete head;
      head = next;
    }
  }
}

// Rotates the hash left by two bits and XORs in each character. Case-sensitive "AB" gives 0x41,
// then 0x104 ^ 0x42 = 0x146 (326), which is bucket 30 of 37.
Cardinal TNxSLHash::HashOf(StringView S) const {
  String upper;
  if (!fCaseSensitive) {
    upper = ZUDString::AnsiUpperCase(S);
    S = upper;
  }
  Cardinal h = 0;
  for (char16_t c : S) h = ((h << 2) | (h >> 30)) ^ c;
  return h;
}

bool TNxSLHash::SameKey(const String& A, const String& B) const {
  if (fCaseSensitive) return A == B;
  return A.size() == B.size() && ZUDString::AnsiUpperCase(A) == ZUDString::AnsiUpperCase(B);
}

// Returns the link that points to the matching node, so Remove can unhook it without a second
// walk; on a miss it is the null link ending the chain. An AIndex of -1 accepts any index.
PNxSLHashItem* TNxSLHash::FindLink(const String& S, Integer AIndex) const {
  PNxSLHashItem* link = &fBuckets[HashOf(S) % fBuckets.size()];
  while (*link) {
    PNxSLHashItem item = *link;
    NX_ASSERT(item->Index < fStringList->GetCount(), kAssertion);
    if ((AIndex == -1 || AIndex == item->Index) && SameKey(fStringList->Get(item->Index), S)) return link;
    link = &item->Next;
  }
  return link;
}

void TNxSLHash::Add(Integer AIndex) {
  PNxSLHashItem& head = fBuckets[HashOf(fStringList->Get(AIndex)) % fBuckets.size()];
  head = new TNxSLHashItem{AIndex, head};
}

void TNxSLHash::Remove(Integer AIndex) {
  NX_ASSERT(AIndex < fStringList->GetCount(), kAssertion);
  PNxSLHashItem* link = FindLink(fStringList->Get(AIndex), AIndex);
  if (PNxSLHashItem item = *link) {
    *link = item->Next;
    delete item;
  }
}

void TNxSLHash::Modify(Integer AOldIndex, Integer ANewIndex) {
  NX_ASSERT(AOldIndex < fStringList->GetCount(), kAssertion);
  PNxSLHashItem item = *FindLink(fStringList->Get(AOldIndex), AOldIndex);
  NX_ASSERT(item != nullptr, kAssertion);
  // The node can stay in its bucket because its string is unchanged; only the position moves.
  item->Index = ANewIndex;
}

void TNxSLHash::Exchange(Integer AIndex1, Integer AIndex2) {
  NX_ASSERT(AIndex1 < fStringList->GetCount(), kAssertion);
  NX_ASSERT(AIndex2 < fStringList->GetCount(), kAssertion);
  PNxSLHashItem item1 = *FindLink(fStringList->Get(AIndex1), AIndex1);
  NX_ASSERT(item1 != nullptr, kAssertion);
  PNxSLHashItem item2 = *FindLink(fStringList->Get(AIndex2), AIndex2);
  NX_ASSERT(item2 != nullptr, kAssertion);
  std::swap(item1->Index, item2->Index);
}

Integer TNxSLHash::IndexOf(const String& Key) const {
  // Among duplicates the node nearest the chain's head wins, not the lowest index: after adding
  // "a" at 0 and again at 1, the result is 1.
  PNxSLHashItem item = *FindLink(Key, -1);
  return item ? item->Index : -1;
}

void TNxSLHash::Clear() { FreeRegistrations(); }

void TNxSLHash::ResetHash() {
  Clear();
  for (Integer i = 0; i < fStringList->GetCount(); ++i) Add(i);
}

void TNxSLHash::Grow() {
  Integer n = fStringList->GetCount();
  if (n <= 100) SetBucketSize(37);
  else if (n <= 1000) SetBucketSize(151);
  else if (n <= 10000) SetBucketSize(1031);
  else SetBucketSize(2017);
}

void TNxSLHash::SetBucketSize(Integer Value) {
  NX_ASSERT(Value > 0, kAssertion);
  if (Value == BucketSize()) return;
  FreeRegistrations();
  fBuckets.assign(static_cast<size_t>(Value), nullptr);
  ResetHash();
}

void TNxSLHash::SetCaseSensitive(bool Value) {
  if (Value == fCaseSensitive) return;
  fCaseSensitive = Value;
  // Case folding changes the hash values, so every string has to be registered again.
  ResetHash();
}

Integer TNxSLHash::RegistrationCount() const {
  Integer n = 0;
  for (PNxSLHashItem item : fBuckets)
    for (; item; item = item->Next) ++n;
  return n;
}

// ---------------------------------------------------------------------------
// TNRLHashedStringList

TNRLHashedStringList::~TNRLHashedStringList() { fHash.reset(); }

// Building the table registers the strings present at that moment, so call this before changing
// the list; otherwise InsertItem would register its new string twice.
TNxSLHash* TNRLHashedStringList::AccessHash() const {
  if (Sorted()) {
    fHash.reset();
    return nullptr;
  }
  if (!fHash) fHash = std::make_unique<TNxSLHash>(this, kInitialBuckets, CaseSensitive());
  else fHash->SetCaseSensitive(CaseSensitive());
  return fHash.get();
}

Integer TNRLHashedStringList::AddObject(const String& S, TObject* AObject) {
  TNxSLHash* hash = AccessHash();
  if (!hash) return TNRLStringList::AddObject(S, AObject);
  if (hash->IndexOf(S) >= 0) {
    if (Duplicates() == dupIgnore) return GetCount();
    if (Duplicates() == dupError) throw EStringListError(u"String list does not allow duplicates");
  }
  Integer index = GetCount();
  InsertItem(index, S, AObject);
  return index;
}

void TNRLHashedStringList::InsertItem(Integer Index, const String& S, TObject* AObject) {
  // Indices are shifted while the strings still stand at their old places, since Modify finds a
  // node through its string. Going upwards keeps the index equal to GetCount() until last, where
  // no later lookup can trip the range assertion in FindLink.
  TNxSLHash* hash = AccessHash();
  if (hash)
    for (Integer i = Index; i < GetCount(); ++i) hash->Modify(i, i + 1);
  TNRLStringList::InsertItem(Index, S, AObject);
  if (hash) {
    // Add reads the string from the list, so it must follow the insertion.
    hash->Add(Index);
    hash->Grow();
  }
}

void TNRLHashedStringList::Delete(Integer Index) {
  CheckIndex(Index);
  if (TNxSLHash* hash = AccessHash()) {
    // The node is found through its string, so it goes before the base class deletes the entry.
    hash->Remove(Index);
    for (Integer i = Index + 1; i < GetCount(); ++i) hash->Modify(i, i - 1);
  }
  TNRLStringList::Delete(Index);
}

void TNRLHashedStringList::Put(Integer Index, const String& S) {
  TNxSLHash* hash = AccessHash();
  if (!hash) return TNRLStringList::Put(Index, S);
  CheckIndex(Index);
  hash->Remove(Index);
  try {
    TNRLStringList::Put(Index, S);
  } catch (...) {
    // A failed Put must not leave the entry unregistered, or later lookups would miss it.
    hash->Add(Index);
    throw;
  }
  hash->Add(Index);
}

void TNRLHashedStringList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  if (TNxSLHash* hash = AccessHash()) hash->Exchange(Index1, Index2);
  TNRLStringList::Exchange(Index1, Index2);
}

Integer TNRLHashedStringList::IndexOf(const String& S) const {
  if (TNxSLHash* hash = AccessHash()) return hash->IndexOf(S);
  return TNRLStringList::IndexOf(S);
}

void TNRLHashedStringList::Clear() {
  if (TNxSLHash* hash = AccessHash()) hash->Clear();
  TNRLStringList::Clear();
}

void TNRLHashedStringList::CustomSort(const TStringListSortCompare& Compare) {
  // Sorting moves strings without telling the table, so it is dropped and rebuilt on next use.
  fHash.reset();
  TNRLStringList::CustomSort(Compare);
}

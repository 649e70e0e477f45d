/*
 * Builds and hashes the identity of profiled calls, and keeps the statistics entries in a list
 * that is searched by hash, viewed by thread and sorted by column. Add stores an entry once in
 * fMethods and files its position under the hash text and in two groups, one for all threads and
 * one for its own thread. GetCount, GetItem and the sort work through the group that fSelectKeys
 * points to, while saving and FindByHash use the whole list. Loading creates blank entries through
 * the owner, so it needs an owner with the export interface.
 */
#include "nx/profilere/uProfilerMethods.h"

#include "nx/zud/streams/NRLCRC32.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/IntfCast.h"

#include <bit>

#include <algorithm>

// Thread 12, area "db", class "TQuery" and method "Open" give "12dbTQueryOpen".
String ProfilerIdentityKey(Cardinal AThreadID, const String& AArea, const String& AClass, const String& AMethod) {
  String key = UIntToStr(AThreadID);
  key.reserve(key.size() + AArea.size() + AClass.size() + AMethod.size());
  key += AArea;
  key += AClass;
  key += AMethod;
  return key;
}

Cardinal ProfilerKeyHash(const String& AKey) {
  // String holds UTF-16 code units in the machine's order, which is little-endian here.
  static_assert(std::endian::native == std::endian::little);
  // The length is in bytes, two for each UTF-16 unit: a key of 14 units is hashed as 28 bytes.
  return CRC32Hash(AKey.data(), Integer(AKey.size() * 2), 0);
}

// ---------------------------------------------------------------------------
// TNxProfilerMathodCallData

TIntfPtr<INxProfilerMathodCallData> TNxProfilerMathodCallData::New(const String& AArea, const String& AClass,
                                                                   const String& AMethod, Cardinal AThreadID) {
  return ProfilerIntf<INxProfilerMathodCallData>(NxCreate<TNxProfilerMathodCallData>(AArea, AClass, AMethod, AThreadID));
}

// Coarser groupings leave parts blank so that different calls share a key. For thread 12, area
// "db", class "TQuery" and method "Open" the three keys are "12dbTQueryOpen", "12dbOpen" and
// "12db".
Cardinal TNxProfilerMathodCallData::GetHash(TNxOutputGroupBy AGroupBy) {
  switch (AGroupBy) {
    case ogbAreaClassMethod:
      return ProfilerKeyHash(ProfilerIdentityKey(fThreadID, fArea, fClass, fMethod));
    case ogbAreaMethod:
      return ProfilerKeyHash(ProfilerIdentityKey(fThreadID, fArea, String(), fMethod));
    case ogbArea:
      return ProfilerKeyHash(ProfilerIdentityKey(fThreadID, fArea, String(), String()));
  }
  AssertFailed(IntToStr(Integer(AGroupBy)), __FILE__, __LINE__);
}

void TNxProfilerMathodCallData::SaveToStream(TStream* AStream) {
  CFxProfilerFunc::WriteByte(AStream, cCallDataVersion);
  CFxProfilerFunc::WriteUTF8(AStream, fArea);
  CFxProfilerFunc::WriteUTF8(AStream, fClass);
  CFxProfilerFunc::WriteUTF8(AStream, fMethod);
  // The cast keeps the bits: id 4294967295 is written as -1, and LoadFromStream turns it back into
  // 4294967295.
  CFxProfilerFunc::WriteInt32(AStream, Integer(fThreadID));
}

void TNxProfilerMathodCallData::LoadFromStream(TStream* AStream) {
  const Byte version = CFxProfilerFunc::ReadByte(AStream);
  CFxProfilerFunc::CheckDataVersion(version, cCallDataVersion);
  fArea = CFxProfilerFunc::ReadUTF8(AStream);
  fClass = CFxProfilerFunc::ReadUTF8(AStream);
  fMethod = CFxProfilerFunc::ReadUTF8(AStream);
  if (version >= 2) fThreadID = Cardinal(CFxProfilerFunc::ReadInt32(AStream));
}

// ---------------------------------------------------------------------------
// TNxMethodsCollection

namespace {

const char16_t* const cAllThreadKey = u"All thread";

// Compares rather than subtracts, because a difference of unsigned thread ids would wrap and one
// of Int64 times might not fit the Integer result.
template <class T>
Integer CompareNumbers(T ALeft, T ARight) {
  return ALeft < ARight ? -1 : (ALeft > ARight ? 1 : 0);
}

}  // namespace

TIntfPtr<INxMethodsList> TNxMethodsCollection::New(const TIntfPtr<INxProfilerOutput>& AOwner,
                                                   bool ACanDisposeMethods) {
  return ProfilerIntf<INxMethodsList>(NxCreate<TNxMethodsCollection>(AOwner, ACanDisposeMethods));
}

TNxMethodsCollection::TNxMethodsCollection(const TIntfPtr<INxProfilerOutput>& AOwner, bool ACanDisposeMethods)
    : fHashList(CFxCollectionsFactory<Integer>::NewStrings()), fCanDisposeMethods(ACanDisposeMethods) {
  fHashList->SetSorted(true);
  fHashList->SetDuplicates(dupError);
  EnsureGroup(cAllThreadKey);
  // Position 0 is the group of all threads, and it stays there because the "Thread_" names sort
  // after it.
  fSelectKeys = 0;
  fOwner = Supports<INxProfilerOutputExport>(AOwner);
}

TNxMethodsCollection::~TNxMethodsCollection() {
  try {
    Dispose();
  } catch (...) {
    // A destructor cannot pass the failure of an entry's clean-up on.
  }
}

// Finds the group by binary search, or inserts it in its sorted place. Names compare as text, so
// "Thread_10" comes before "Thread_9". The reference points into fKeys and holds only until the
// next group is inserted.
TNxMethodsCollection::TGroup& TNxMethodsCollection::EnsureGroup(const String& AName) {
  auto at = std::lower_bound(fKeys.begin(), fKeys.end(), AName,
                             [](const TGroup& g, const String& n) { return CompareText(g.Name, n) < 0; });
  if (at != fKeys.end() && CompareText(at->Name, AName) == 0) return *at;
  const Integer index = Integer(at - fKeys.begin());
  // A group inserted before the selected one moves the selection with it.
  if (fSelectKeys >= index) ++fSelectKeys;
  return *fKeys.insert(at, TGroup{AName, {}});
}

void TNxMethodsCollection::Add(const TIntfPtr<INxMethodStatistics>& AItem) {
  NX_ASSERT(AItem, SProfilerAssertion);
  const Integer item = Integer(fMethods.size());
  fMethods.push_back(AItem);
  fHashList->AddData(UIntToStr(AItem->GetHash()), item);
  // New numbers go to the end of their groups whatever the current sort; they take their sorted
  // place at the next Sort of that group.
  EnsureGroup(cAllThreadKey).Items.push_back(item);
  const Integer thread = Integer(AItem->GetHashedData()->GetThreadID());
  EnsureGroup(Format(u"Thread_%d", {thread})).Items.push_back(item);
}

// The data value stored beside the hash text is the position in fMethods. An unknown hash gives
// null, which callers use to tell whether an entry must still be made.
TIntfPtr<INxMethodStatistics> TNxMethodsCollection::FindByHash(Cardinal AHash) {
  Integer at = fHashList ? fHashList->IndexOf(UIntToStr(AHash)) : -1;
  if (at < 0) return nullptr;
  return fMethods[size_t(fHashList->GetDataValue(at))];
}

// Dispose sets fSelectKeys to -1, so a disposed list reads as empty and GetItem raises for every
// index.
Integer TNxMethodsCollection::GetCount() {
  if (fSelectKeys < 0 || fSelectKeys >= Integer(fKeys.size())) return 0;
  return Integer(fKeys[size_t(fSelectKeys)].Items.size());
}

TIntfPtr<INxMethodStatistics> TNxMethodsCollection::GetItem(Integer AIndex) {
  if (AIndex < 0 || AIndex >= GetCount()) nx_generics::RaiseOutOfRange();
  return fMethods[size_t(fKeys[size_t(fSelectKeys)].Items[size_t(AIndex)])];
}

// Choosing the current field again flips the order, while another field starts ascending. SetSort
// sets both outright.
void TNxMethodsCollection::SortBy(TNxSortField ASortField) {
  if (ASortField == fSortField) {
    fSortOrder = fSortOrder == soAscending ? soDescending : soAscending;
  } else {
    fSortField = ASortField;
    fSortOrder = soAscending;
  }
  Sort();
}

void TNxMethodsCollection::SetSort(TNxMethodsSort ASort) {
  fSortField = ASort.SortField;
  fSortOrder = ASort.SortOrder;
  Sort();
}

void TNxMethodsCollection::SetSelectKeys(Integer AIndex) {
  if (AIndex < 0 || AIndex >= Integer(fKeys.size())) nx_generics::RaiseOutOfRange();
  fSelectKeys = AIndex;
  // Sort touches one group at a time, so the newly selected one may still be in arrival order or
  // in an older sort.
  Sort();
}

// The data value of each name is the index SetSelectKeys takes. It goes stale when a new thread's
// group is inserted before it.
TIntfPtr<INxStrings<Integer>> TNxMethodsCollection::GetKeys() {
  TIntfPtr<INxStrings<Integer>> keys = CFxCollectionsFactory<Integer>::NewStrings();
  for (size_t i = 0; i < fKeys.size(); ++i) keys->AddData(fKeys[i].Name, Integer(i));
  return keys;
}

// Only the selected group is reordered; the entries never move, so item numbers stay
// valid in the hash index and in every group. (The window shows its hourglass around
// this; the list itself has no screen.)
void TNxMethodsCollection::Sort() {
  if (fSortField == sfUnknown || fSelectKeys < 0 || fSelectKeys >= Integer(fKeys.size())) return;
  std::vector<Integer>& items = fKeys[size_t(fSelectKeys)].Items;
  // Equal entries keep their previous relative order, so an earlier sort by another column
  // survives as the tie-break.
  std::stable_sort(items.begin(), items.end(), [this](Integer l, Integer r) { return Compare(l, r) < 0; });
}

// Number columns pass the right entry first, so ascending puts the largest on top: with times 5 on
// the left and 9 on the right, CompareNumbers(9, 5) gives 1 and the 5 goes below.
Integer TNxMethodsCollection::Compare(Integer ALeft, Integer ARight) {
  INxMethodStatistics* l = fMethods[size_t(ALeft)].get();
  INxMethodStatistics* r = fMethods[size_t(ARight)].get();
  Integer result = 0;
  switch (fSortField) {
    case sfUnknown:
      return 0;
    case sfMethod:
      result = CompareText(l->GetDisplayMethod(), r->GetDisplayMethod());
      // Reduced to -1, 0 or 1, so the negation for descending order cannot overflow.
      result = CompareNumbers(result, 0);
      break;
    case sfWithChildren:
      result = CompareNumbers(r->GetSpendTime(), l->GetSpendTime());
      break;
    case sfWithoutChildren:
      result = CompareNumbers(r->GetSpendTimeWithoutChildren(), l->GetSpendTimeWithoutChildren());
      break;
    case sfNumberOfCalls:
      result = CompareNumbers(r->GetNumberOfCalls(), l->GetNumberOfCalls());
      break;
    case sfMinCall:
      result = CompareNumbers(r->GetMinCall(), l->GetMinCall());
      break;
    case sfMaxCall:
      result = CompareNumbers(r->GetMaxCall(), l->GetMaxCall());
      break;
    case sfAvgCall:
      result = CompareNumbers(CompareText(r->GetAvgCallText(), l->GetAvgCallText()), 0);
      break;
    case sfThread:
      result = CompareNumbers(r->GetHashedData()->GetThreadID(), l->GetHashedData()->GetThreadID());
      break;
  }
  return fSortOrder == soDescending ? -result : result;
}

void TNxMethodsCollection::SaveToStream(TStream* AStream) {
  CFxProfilerFunc::WriteByte(AStream, cMethodsListVersion);
  CFxProfilerFunc::WriteInt32(AStream, Integer(fMethods.size()));
  for (const auto& m : fMethods) IntfCast<INxProfilerStream>(m)->SaveToStream(AStream);
}

// Appends to whatever the list already holds; a count of zero or less reads no entries.
void TNxMethodsCollection::LoadFromStream(TStream* AStream) {
  CFxProfilerFunc::CheckDataVersion(CFxProfilerFunc::ReadByte(AStream), cMethodsListVersion);
  const Integer count = CFxProfilerFunc::ReadInt32(AStream);
  // Each entry takes bytes of the stream, so a crafted count ends at the stream's end.
  TIntfPtr<INxProfilerOutputExportStatistics> owner = IntfCast<INxProfilerOutputExportStatistics>(fOwner);
  for (Integer i = 0; i < count; ++i) {
    TIntfPtr<INxMethodStatistics> item =
        owner->NewMethodStatistics(TNxProfilerMathodCallData::New(String(), String(), String(), 0), ogbAreaClassMethod);
    try {
      IntfCast<INxProfilerStream>(item)->LoadFromStream(AStream);
    } catch (...) {
      // The entry is not in the list yet, so the list's own Dispose would not reach it.
      if (auto d = Supports<INxDisposable>(item)) d->Dispose();
      throw;
    }
    // Added only once loaded, because Add files the entry by the hash and thread id it has at that
    // moment.
    Add(item);
  }
}

void TNxMethodsCollection::Dispose() {
  if (fCanDisposeMethods)
    for (const auto& m : fMethods)
      if (auto d = Supports<INxDisposable>(m)) d->Dispose();
  fSelectKeys = -1;
  fMethods.clear();
  fKeys.clear();
  if (fHashList) fHashList->Clear();
  fOwner = nullptr;
}

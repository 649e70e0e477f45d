/*
 * Serves a data item's identity and keys from one moniker that the item holds itself. Storing a
 * different moniker runs DataChanged, which tells the collection that both keys may differ; the
 * keys are not cached here but read from the moniker at each request. The collection's settings
 * decide what is read: its order picks the main key, its grouping the group key. The bookmark
 * helpers keep no state and work on the list they are given.
 */
#include "base/lib/Core/objects/rows/uMonikerStandaloneData.h"

#include "base/lib/Core/model/uBusinessKeys.h"
#include "platform/runtime/IntfCast.h"

TNxMonikerStandaloneData::TNxMonikerStandaloneData(const TIntfPtr<INxBusinessMoniker>& AMoniker) {
  SetMoniker(AMoniker);
}

void TNxMonikerStandaloneData::SetMoniker(const TIntfPtr<INxBusinessMoniker>& AValue) {
  // Setting the moniker already held notifies nobody, and that includes a null given to a new
  // item.
  if (AValue == fMoniker) return;
  fMoniker = AValue;
  DataChanged();
}

String TNxMonikerStandaloneData::GetMonikerOID() { return HostGiven(fMoniker)->GetOID(); }

TIntfPtr<INxMonikerKeysFacet> TNxMonikerStandaloneData::KeyHolder() {
  return IntfCast<INxMonikerKeysFacet>(HostGiven(fMoniker));
}

String TNxMonikerStandaloneData::GetKey() {
  if (!Collection()) return String();
  const Integer order = Collection()->GetOrder();
  // Order 0 or below means the OID; higher orders count from one, so order 1 reads additional key
  // 0.
  return order <= 0 ? GetMonikerOID() : GetAdditionalKey(order - 1);
}

String TNxMonikerStandaloneData::GetGroupKey() {
  if (!Collection() || !Collection()->GetGrouped()) return String();
  return GetAdditionalKeyByName(GetGroupKeyName());
}

String TNxMonikerStandaloneData::GetAdditionalKey(Integer AIndex) { return KeyHolder()->GetKeyValue(AIndex); }

String TNxMonikerStandaloneData::GetAdditionalKeyByName(const String& AName) {
  const TIntfPtr<INxMonikerKeysFacet> holder = KeyHolder();
  const TIntfPtr<INxKeysDefinition> definition = holder->GetKeysDefinition();
  // Without a definition the position is -1, which is still passed to GetKeyValue; the lookup by
  // expression stops before that call.
  const Integer position = definition ? definition->GetKeyDescriptions()->IndexOfName(AName) : -1;
  return holder->GetKeyValue(position);
}

String TNxMonikerStandaloneData::GetAdditionalKeyByExpression(const String& AExpression) {
  const TIntfPtr<INxMonikerKeysFacet> holder = Supports<INxMonikerKeysFacet>(fMoniker);
  if (!holder) return String();
  const TIntfPtr<INxKeysDefinition> definition = holder->GetKeysDefinition();
  const Integer position = definition ? definition->GetKeyDescriptions()->IndexOfExpression(AExpression) : -1;
  return position < 0 ? String() : holder->GetKeyValue(position);
}

void TNxMonikerStandaloneData::DataChanged() {
  NotifyCollection(deChangeKey);
  NotifyCollection(deChangeGroupKey);
}

// ---------------------------------------------------------------------------
// TBookmarkListHelper

void TBookmarkListHelper::SelectBookmark(TBookmarkList& AList, const TBookmark& ABookmark) {
  if (!ABookmark.empty() && !AList.Find(ABookmark)) AList.Add(ABookmark);
}

void TBookmarkListHelper::UnselectBookmark(TBookmarkList& AList, const TBookmark& ABookmark) {
  if (!ABookmark.empty() && AList.Find(ABookmark)) AList.Remove(ABookmark);
}

void TBookmarkListHelper::ToggleBookmark(TBookmarkList& AList, const TBookmark& ABookmark) {
  if (ABookmark.empty()) return;
  if (AList.Find(ABookmark))
    AList.Remove(ABookmark);
  else
    AList.Add(ABookmark);
}

void TBookmarkListHelper::AddBookmarks(TBookmarkList& AList, const TBookmarkList& ASource) {
  // Adding a list to itself would also change it while the loop walks over it.
  if (&AList == &ASource) return;  // every bookmark is held already
  for (const TBookmark& bookmark : ASource) AList.Add(bookmark);
}

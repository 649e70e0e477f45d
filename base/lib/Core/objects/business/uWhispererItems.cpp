/*
 * Keeps suggestion entries and steps a cursor over them. First has to run once the entries are in,
 * because the end flag is worked out only there and in Next; Add leaves it alone.
 */
#include "base/lib/Core/objects/business/uWhispererItems.h"

#include "nx/zud/streams/iZUDGuid.h"

TNxWhispererItem::TNxWhispererItem(const String& AID, const String& AHaderCaption)
    : fIdentification(ZUDGuid::CreateNewPacked()), fID(AID), fHaderCaption(AHaderCaption) {}

TNxWhispererItemAutoComplete* TNxWhispererItemAutoComplete::CreateError(const String& /*ACaption*/,
                                                                        const String& AHaderCaption) {
  auto* result = NxCreate<TNxWhispererItemAutoComplete>(u"0000000000", String(), AHaderCaption);
  result->SetIsError(true);
  return result;
}

void TNxWhispererItems::First() {
  fActualItem = 0;
  fEof = Count() <= 0;
}

bool TNxWhispererItems::Next() {
  // With two entries and the cursor on 0, 1 >= 2 is false and the cursor moves to 1. The following
  // call sets fEof but leaves the cursor there, so GetItem still returns the last entry.
  fEof = fActualItem + 1 >= Count();
  if (fActualItem >= Count() - 1) return false;
  ++fActualItem;
  return true;
}

TIntfPtr<INxWhispererItem> TNxWhispererItems::GetItem() {
  if (fActualItem < 0 || fActualItem >= Count()) return nullptr;
  return fItems[static_cast<size_t>(fActualItem)];
}

TIntfPtr<INxWhispererItem> TNxWhispererItems::FindItem(const String& AItemID) {
  for (const TIntfPtr<INxWhispererItem>& item : fItems)
    if (item && item->GetIdentification() == AItemID) return item;
  return nullptr;
}

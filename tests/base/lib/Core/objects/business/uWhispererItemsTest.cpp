/*
 * Exercises a list of whisperer entries that carries its own cursor, and the entries themselves.
 * First starts a walk, Next steps on and returns false when no entry follows, Eof tells that the
 * walk has run out, and GetItem reads the current entry. A loop has to begin with First, because
 * Eof is still false on a new list even when it is empty. Lookup works on an entry's
 * identification, which is a different string from its ID.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/objects/business/uWhispererItems.h"

namespace {

TIntfPtr<INxWhispererItem> Item(const String& AID, const String& ACaption) {
  return TIntfPtr<INxWhispererItem>(NxCreate<TNxWhispererItemAutoComplete>(AID, ACaption, u"Firmy"));
}

TEST(WhispererItems, AnEmptyListIsAtItsEnd) {
  TIntfPtr<TNxWhispererItems> list(NxCreate<TNxWhispererItems>());
  EXPECT_FALSE(list->Eof());
  list->First();
  EXPECT_TRUE(list->Eof());
  EXPECT_EQ(list->GetItem(), nullptr);
  EXPECT_FALSE(list->Next());
  EXPECT_EQ(list->GetActuallySearched(), u"");
  EXPECT_FALSE(list->GetUseActuallySearched());
}

TEST(WhispererItems, TheCursorVisitsEveryEntryOnce) {
  TIntfPtr<TNxWhispererItems> list(NxCreate<TNxWhispererItems>());
  TIntfPtr<INxWhispererItem> a = Item(u"A000000001", u"Alfa"), b = Item(u"B000000001", u"Beta");
  list->Add(a);
  list->Add(b);
  list->First();
  EXPECT_FALSE(list->Eof());
  EXPECT_EQ(list->GetItem(), a);
  EXPECT_TRUE(list->Next());
  EXPECT_FALSE(list->Eof());
  EXPECT_EQ(list->GetItem(), b);
  EXPECT_FALSE(list->Next());
  EXPECT_TRUE(list->Eof());
  // The Next that fails leaves the cursor on the last entry, so a loop must stop on Eof and not
  // wait for a null item.
  EXPECT_EQ(list->GetItem(), b);

  std::vector<String> seen;
  for (list->First(); !list->Eof(); list->Next()) seen.push_back(list->GetItem()->GetCaption());
  EXPECT_EQ(seen, (std::vector<String>{u"Alfa", u"Beta"}));
}

TEST(WhispererItems, FindItemGoesByIdentificationOnly) {
  TIntfPtr<TNxWhispererItems> list(NxCreate<TNxWhispererItems>());
  TIntfPtr<INxWhispererItem> a = Item(u"A000000001", u"Alfa"), b = Item(u"B000000001", u"Beta");
  list->Add(a);
  list->Add(b);
  EXPECT_EQ(a->GetIdentification().size(), 26u);
  EXPECT_NE(a->GetIdentification(), b->GetIdentification());
  EXPECT_EQ(list->FindItem(b->GetIdentification()), b);
  // The plain ID of a held entry finds nothing, as only the 26-character identification is
  // compared.
  EXPECT_EQ(list->FindItem(u"B000000001"), nullptr);
}

TEST(WhispererItems, EntriesAndErrorEntries) {
  TIntfPtr<INxWhispererItem> a = Item(u"A000000001", u"Alfa");
  EXPECT_EQ(a->GetID(), u"A000000001");
  EXPECT_EQ(a->GetHaderCaption(), u"Firmy");
  EXPECT_FALSE(a->GetIsError());
  EXPECT_FALSE(a->GetHasSecondaryRow());
  EXPECT_EQ(a->GetSecondaryRow(), u"");
  EXPECT_EQ(a->GetClassIdentification(), u"TNxWhispererItemAutoComplete");
  TIntfPtr<INxWhispererItem> e(TNxWhispererItemAutoComplete::CreateError(u"Chyba", u"Firmy"));
  EXPECT_EQ(e->GetID(), u"0000000000");
  EXPECT_TRUE(e->GetIsError());
  EXPECT_EQ(e->GetCaption(), u"");
  EXPECT_EQ(e->GetHaderCaption(), u"Firmy");
}

}  // namespace

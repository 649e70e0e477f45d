/*
 * Checks two sides of dataset sorting: how a field name is matched against a requested order name,
 * and what a sorter remembers after a sort. The matching is a static call, so a table of name
 * pairs covers it without a sorter. The remembering is driven through a test subclass whose
 * overrides supply the field list, count calls and return a settable answer. Its state carries
 * over from step to step, so the order of the checks matters.
 */
#include <gtest/gtest.h>

#include "base/lib/Core/objects/rows/uNRLDataSetSort.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/Texts.h"

namespace {

// Matching is directional: DisplayName as the field accepts DocNumber as the order, but the
// swapped pair fails.
TEST(SorterLegacy, CompareFieldTable) {
  struct Case {
    const char16_t* field;
    const char16_t* order;
    bool match;
  };
  const Case cases[] = {
      {u"Name", u"NAME", true},                               // equal, any case
      {u"Firm_ID", u"FIRM", true},                            // trailing _ID
      {u"Issued$DATE", u"issued", true},                      // trailing $DATE
      {u"$Amount$DATE", u"Amount", false},  // no second $ once $DATE is gone
      {u"$Amount$Sum$DATE", u"amount", true},  // $DATE goes first, then the text between the two $
      {u"$Sum$Total", u"Sum", true},                          // text between the two $
      {u"DisplayName", u"DocNumber", true},                   // the document number shows as the name
      {u"DisplayName", u"DocumentNumber", true},
      {u"DocNumber", u"DisplayName", false},
      {u"Firm_ID.Name", u"Firm", true},                       // before _ID.Name
      {u"Firm_ID.Name", u"Firm_ID", true},                    // up to its _ID
      {u"firm_id.name", u"Firm", false},                      // the inner searches keep case
      {u"Firm_ID.Address_ID.City", u"FirmAddress_ID.City", true},  // first _ID. removed
      {u"FirmID.City", u"FirmCity", true},                    // first ID. removed
      {u"ValidDATETIME", u"validdatetime", true},
      {u"ValidDATETIME", u"Valid", true},                     // trailing DATETIME
      {u"Firm.City", u"FIRM_CITY", true},                     // dots as underscores
      {u"A.B.C", u"X_B_C", true},                             // the tail after the first part
      {u"A.B.C", u"X_B_CDATETIME", true},
      {u"A.B", u"X_B", false},                                // one dot only: no tail rule
      {u"   ", u"   ", false},                                // blanks match nothing
      {u"Name", u"", false},
      {u"", u"Name", false},
      {u"Name", u"Number", false},
  };
  // EXPECT_EQ does not stop the loop, so one run reports each failing row, with both names printed
  // to identify it.
  for (const Case& c : cases)
    EXPECT_EQ(CNRLSorterLegacy::CompareField(c.field, c.order), c.match)
        << StringToUtf8(c.field) << " / " << StringToUtf8(c.order);
}

class TTestSorter : public TNRLCustomFieldListDataSetSorter {
 public:
  // One mapping only, so Firm tests a translated name and Amount an unmapped one.
  TTestSorter() : TNRLCustomFieldListDataSetSorter(nullptr) { fList.Add(u"Firm=Firm_ID.Name"); }
  bool fAnswer = true;
  Integer fSorts = 0;
  Integer fActualized = 0;
  String fLastNames;

 protected:
  TStrings* GetFieldList() override { return &fList; }
  // Captures the translated names during the call, and its result decides whether SortData records
  // the crate.
  bool DoSortData(const TIntfPtr<INRLFieldsSortCrate>& ADataCrate) override {
    ++fSorts;
    fLastNames = GetSortFieldNames(ADataCrate);
    return fAnswer;
  }
  void DoActualizeSortingInfo() override { ++fActualized; }

 private:
  TStringList fList;
};

TEST(DataSetSorter, SortDataRecordsCopiesOfTheCrateOnSuccessOnly) {
  TTestSorter* sorter = NxCreate<TTestSorter>();
  TIntfPtr<INRLSorter> holder(sorter);
  EXPECT_EQ(nx_test::MessageOf<ENRLDataSetSorterException>([&] { sorter->SortData(nullptr); }),
            u"Neboli odovzdané informácie potrebné na zotriedenie datasetu.");
  TIntfPtr<INRLFieldsSortCrate> crate(NxCreate<TNRLFieldsSortCrate>());
  // An empty crate returns false before DoSortData is reached, so the counter stays at 0; a null
  // one throws instead.
  EXPECT_FALSE(sorter->SortData(crate));
  EXPECT_EQ(sorter->fSorts, 0);

  crate->Add(u"Firm", dssDescending, u"Firma");
  crate->Add(u"Amount", dssAscending, u"");
  EXPECT_TRUE(sorter->SortData(crate));
  // Firm is translated through the list, Amount passes unchanged, and a semicolon follows each
  // name, the last included.
  EXPECT_EQ(sorter->fLastNames, u"Firm_ID.Name;Amount;");
  ASSERT_EQ(sorter->GetSortingItemsCount(), 2);
  TIntfPtr<INRLFldSortProps> first = sorter->GetSortingItems(0);
  // The recorded item keeps the requested name; translation affects only the names used for
  // sorting.
  EXPECT_EQ(first->GetName(), u"Firm");
  EXPECT_EQ(first->GetSortingType(), dssDescending);
  EXPECT_EQ(first->GetTitle(), u"Firma");
  EXPECT_NE(first.get(), crate->GetItems(0).get());  // a copy, not the caller's item

  // A refused sort must leave the two earlier items in place.
  sorter->fAnswer = false;
  EXPECT_FALSE(sorter->SortByField(u"Amount", dssDescending));
  EXPECT_EQ(sorter->GetSortingItemsCount(), 2);
  EXPECT_EQ(sorter->GetSortingItems(0)->GetName(), u"Firm");

  sorter->fAnswer = true;
  EXPECT_TRUE(sorter->SortByField(u"Amount", dssDescending));
  // Success replaces the record instead of appending to it: two items become one, so index 1 is
  // now out of range.
  ASSERT_EQ(sorter->GetSortingItemsCount(), 1);
  EXPECT_EQ(sorter->GetSortingItems(0)->GetTitle(), u"");
  EXPECT_THROW(sorter->GetSortingItems(1), EListError);

  EXPECT_TRUE(sorter->CanSortField(u"Firm"));
  // Amount has no mapping, so it is reported as not sortable, although translation returns it
  // unchanged and SortByField accepted it above.
  EXPECT_FALSE(sorter->CanSortField(u"Amount"));
  EXPECT_EQ(sorter->TranslateSortField(u"Amount"), u"Amount");
  sorter->ActualizeSortingInfo();
  EXPECT_EQ(sorter->fActualized, 1);
}

}  // namespace

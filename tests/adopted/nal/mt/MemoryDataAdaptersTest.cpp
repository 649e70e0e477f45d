/*
 * Checks TNxMemoryDataset, the in-memory dataset, through its own methods and through the move,
 * sort and evaluator interfaces it hands out via Supports. An interface works on the same table as
 * the object, so a sort or move made through one is checked by reading the other. Small tables are
 * built first, then an operation is run and the rows are compared as text with Column. Column
 * walks the cursor to the end of the table, so the current record is checked before it and set
 * again after it. The last tests cover loading from another dataset and opens that fail.
 */
#include <gtest/gtest.h>

#include "adopted/nal/mt/uNxMemoryData.h"
#include "tests/adopted/nal/mt/MemTableFixture.h"
#include "tests/platform/ArrayDataSet.h"
#include "tests/support/ExceptionMessage.h"

using namespace nx_test;

namespace {

using TTexts = std::vector<std::string>;

// Returns an open table whose N runs from 1 to ACount, with S and M left null. The cursor stays on
// the row posted last, so callers that care about the position set it first. With ACount 0 the
// table is open and empty.
TOwnedPtr<TNxMemoryDataset> Numbers(int ACount) {
  auto t = NewTable<TNxMemoryDataset>({{u"N", ftInteger}, {u"S", ftWideString, 10}, {u"M", ftMemo}});
  for (int i = 1; i <= ACount; ++i) {
    t->Append();
    t->FieldByName(u"N")->SetAsInteger(i);
    t->Post();
  }
  return t;
}

// ---------------------------------------------------------------------------
// Moving rows

TEST(NALMemoryDatasetMove, MoveDownExchangesWithTheNextRowWhichKeepsItsBookmark) {
  auto t = Numbers(5);
  t->SetRecNo(2);
  TBookmark moved = t->GetBookmark();
  // The interface pointer is declared after the table, so it is released before the table is
  // destroyed.
  TIntfPtr<INxMoveRecord> mover = Supports<INxMoveRecord>(static_cast<IInterface*>(t.get()));
  ASSERT_TRUE(mover);
  mover->MoveDown();
  // Record 2 changed places with record 3, and the cursor went along: it stands at 3 and still
  // reads the value 2.
  EXPECT_EQ(t->RecNo(), 3);
  EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 2);
  EXPECT_EQ(Column(t.get(), u"N"), (TTexts{"1", "3", "2", "4", "5"}));
  // The bookmark was taken at position 2 but leads to position 3, because it marks the row and not
  // the place. The jump is also needed because Column left the cursor at the end, and MoveUp acts
  // on the current row.
  t->GotoBookmark(moved);
  EXPECT_EQ(t->RecNo(), 3);
  t->MoveUp();
  EXPECT_EQ(t->RecNo(), 2);
  EXPECT_EQ(Column(t.get(), u"N"), (TTexts{"1", "2", "3", "4", "5"}));
}

// The first row has nothing above it and the last nothing below it, so both calls must leave the
// order as it was, without an exception.
TEST(NALMemoryDatasetMove, NothingMovesAtTheEndsOrWhileEditing) {
  auto t = Numbers(3);
  t->First();
  t->MoveUp();
  t->Last();
  t->MoveDown();
  EXPECT_EQ(Column(t.get(), u"N"), (TTexts{"1", "2", "3"}));
  t->First();
  t->Edit();
  t->MoveDown();
  // The refused move neither posts nor cancels the pending edit; the row is still being edited.
  EXPECT_EQ(t->State(), dsEdit);
  t->Cancel();
  EXPECT_EQ(Column(t.get(), u"N"), (TTexts{"1", "2", "3"}));
  // On an empty table there is no current row, and the two calls only have to return without
  // raising.
  auto empty = Numbers(0);
  empty->MoveDown();
  empty->MoveUp();
}

// ---------------------------------------------------------------------------
// Sorting through the interface

TEST(NALMemoryDatasetSort, TheInterfaceMapsNamesSortsWithoutCaseAndRaisesTheEvents) {
  auto t = NewTable<TNxMemoryDataset>({{u"NAME", ftWideString, 10}, {u"N", ftInteger}});
  for (const char16_t* s : {u"b", u"A", u"a"}) t->AppendRecord({Variant(String(s)), Variant(1)});
  TStringList mappings;
  // The left side is the name callers use, the right side the field of the table it stands for.
  mappings.Add(u"Column=NAME");
  t->SetMappings(mappings);
  std::vector<std::string> events;
  // Both handlers write to one list, which shows their order as well as their senders: this event
  // comes from the sorter object, the later one from the dataset itself.
  t->OnDatasetSorted = [&](TObject* ASender) {
    events.push_back(ASender == static_cast<TObject*>(t->Sorter() ? dynamic_cast<TObject*>(t->Sorter()) : nullptr)
                         ? "sorted(sorter)"
                         : "sorted(?)");
  };
  t->OnAfterSort = [&](TObject* ASender) { events.push_back(ASender == t.get() ? "after(dataset)" : "after(?)"); };
  TIntfPtr<INRLDataSetSort> sort = Supports<INRLDataSetSort>(static_cast<IInterface*>(t.get()));
  ASSERT_TRUE(sort);
  EXPECT_TRUE(sort->CanSortField(u"Column"));
  // N has no mapping, so a name that is not mapped is looked up as a field name.
  EXPECT_TRUE(sort->CanSortField(u"N"));
  EXPECT_FALSE(sort->CanSortField(u"Nothing"));
  EXPECT_TRUE(sort->SortByField(u"Column", dssAscending));
  EXPECT_EQ(Column(t.get(), u"NAME"), (TTexts{"A", "a", "b"}));
  EXPECT_EQ(events, (TTexts{"sorted(sorter)", "after(dataset)"}));
  ASSERT_EQ(sort->GetSortingItemsCount(), 1);
  EXPECT_EQ(sort->GetSortingItems(0)->GetName(), u"Column");  // the name as the caller gave it
  // The table is sorted on the mapped field, so its index names NAME where the sorting item above
  // still says Column.
  EXPECT_EQ(t->IndexFields(), u"NAME;");

  TIntfPtr<INRLFieldsSortCrate> crate(NxCreate<TNRLFieldsSortCrate>());
  // N is 1 in all three rows and decides nothing, which leaves the order to NAME. That field was
  // added as ascending, yet b comes first.
  crate->Add(u"N", dssDescending, u"");
  crate->Add(u"NAME", dssAscending, u"");
  EXPECT_TRUE(sort->SortData(crate));
  EXPECT_TRUE(t->DescendingSort());
  EXPECT_EQ(Column(t.get(), u"NAME"), (TTexts{"b", "a", "A"}));  // every field takes the first item's direction
  EXPECT_EQ(t->IndexFields(), u"N;NAME;");

  // A name that is no sortable field: the table's error, no events, the items stay.
  events.clear();
  EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { sort->SortByField(u"Nothing", dssAscending); },
                                         "Field 'Nothing' not found"));
  EXPECT_TRUE(events.empty());
  // The two items are N and NAME from the crate sorted before the failure.
  EXPECT_EQ(sort->GetSortingItemsCount(), 2);
  EXPECT_THROW(sort->SortData(nullptr), ENRLDataSetSorterException);
}

TEST(NALMemoryDatasetSort, DirectSortsAndOpeningRefreshTheSortingItems) {
  auto t = Numbers(3);
  std::vector<std::string> seen;
  // The arguments come by reference, and the sort uses what the handler leaves in them: the rows
  // come out as 3, 2, 1, and the sorting item records the descending direction too.
  t->OnBeforeSort = [&](TObject*, String& AFields, bool& ACaseSensitive, bool& ADescending) {
    seen.push_back(StringToUtf8(AFields) + (ACaseSensitive ? " ci" : " cs"));
    ADescending = true;  // a handler may change what is sorted
  };
  t->SortOnFields(u"N", true, false);
  EXPECT_EQ(seen, (TTexts{"N ci"}));
  EXPECT_EQ(Column(t.get(), u"N"), (TTexts{"3", "2", "1"}));
  // The sort was made directly on the dataset, yet the interface reports it as a sorting item.
  TIntfPtr<INRLDataSetSort> sort = Supports<INRLDataSetSort>(static_cast<IInterface*>(t.get()));
  ASSERT_EQ(sort->GetSortingItemsCount(), 1);
  EXPECT_EQ(sort->GetSortingItems(0)->GetSortingType(), dssDescending);
  t->Close();
  // Closing keeps the sorting items; it is the next opening that empties them.
  EXPECT_EQ(sort->GetSortingItemsCount(), 1);
  t->Open();
  EXPECT_EQ(sort->GetSortingItemsCount(), 0);
  // M exists in the table, but as a memo field it cannot be sorted on.
  EXPECT_FALSE(sort->CanSortField(u"M"));
}

// The file-selection dialog's dataset: FileName and Description, both of size 100, sorted
// by clicking a column's title both ways.
TEST(NxMemoryDatasetFiles, TheFileListSortsByAClickedColumnBothWays) {
  TOwnedPtr<TNxMemoryDataset> files(NxCreate<TNxMemoryDataset>(nullptr));
  // No field definitions are added here: the field objects are attached before Open, and the table
  // opens with them.
  for (const char16_t* name : {u"FileName", u"Description"}) {
    TField* f = new TWideStringField;
    f->SetFieldName(name);
    f->SetSize(100);
    f->SetDataSet(files.get());
  }
  files->Open();
  struct TFile {
    const char16_t* Name;
    const char16_t* Description;
  };
  // The rows are added in the order 3, 1, 2, so neither direction matches the order of entry.
  for (const TFile& f : std::vector<TFile>{{u"vypis_0003.gpc", u"Výpis č. 3"},
                                           {u"Vypis_0001.gpc", u"Čiastočný výpis"},
                                           {u"vypis_0002.gpc", u"Denný výpis"}})
    files->AppendRecord({Variant(String(f.Name)), Variant(String(f.Description))});
  TIntfPtr<INRLDataSetSort> grid = Supports<INRLDataSetSort>(static_cast<IInterface*>(files.get()));
  ASSERT_TRUE(grid->CanSortField(u"FileName"));
  grid->SortByField(u"FileName", dssAscending);
  EXPECT_EQ(Column(files.get(), u"FileName"), (TTexts{"Vypis_0001.gpc", "vypis_0002.gpc", "vypis_0003.gpc"}));
  grid->SortByField(u"FileName", dssDescending);
  EXPECT_EQ(Column(files.get(), u"FileName"), (TTexts{"vypis_0003.gpc", "vypis_0002.gpc", "Vypis_0001.gpc"}));
  grid->SortByField(u"Description", dssAscending);
  // Č has a higher character code than D and V, so comparing codes would put it last. Its place
  // before D shows that the texts are compared by language rules.
  EXPECT_EQ(Column(files.get(), u"Description"), (TTexts{"Čiastočný výpis", "Denný výpis", "Výpis č. 3"}));
  grid->SortByField(u"Description", dssDescending);
  EXPECT_EQ(Column(files.get(), u"Description"), (TTexts{"Výpis č. 3", "Denný výpis", "Čiastočný výpis"}));
}

// ---------------------------------------------------------------------------
// The rest of the adapters

TEST(NxMemoryDataset, QuestionsWithoutHandlersAndTheEvaluatorsView) {
  auto t = Numbers(1);
  // With no handler assigned the dataset answers by itself; once there is one, its answer counts.
  EXPECT_TRUE(t->HasUnicodeData(u"S"));
  t->OnGetHasUnicodeData = [](TObject*, const String& AName, bool& AIsUnicode) { AIsUnicode = AName != u"N"; };
  EXPECT_FALSE(t->HasUnicodeData(u"N"));
  EXPECT_EQ(t->GetCLSIDForField(u"N"), u"");
  // The handler sets the result only for N; for other names it leaves the text as it was passed
  // in.
  t->OnGetCLSIDForField = [](TObject*, const String& AName, String& ACLSID) {
    if (AName == u"N") ACLSID = u"CLSID";
  };
  EXPECT_EQ(t->GetCLSIDForField(u"N"), u"CLSID");

  t->First();
  TIntfPtr<INxDataSetToEvaluator> eval = Supports<INxDataSetToEvaluator>(static_cast<IInterface*>(t.get()));
  ASSERT_TRUE(eval);
  TFieldToEvaluatorData n = eval->GetFieldToEvaluatorData(u"N");
  EXPECT_EQ(n.DataType, ftInteger);
  // The evaluator reads the current row, which is why the cursor was put on the first one, where N
  // is 1.
  EXPECT_EQ(n.DataInt, 1);
  // An unknown name raises nothing here: the data comes back as ftUnknown, and the display text
  // below is empty.
  EXPECT_EQ(eval->GetFieldToEvaluatorData(u"NONE").DataType, ftUnknown);
  // M was never filled, but the type is reported for a null field as well.
  EXPECT_EQ(eval->GetFieldToEvaluatorData(u"M").DataType, ftMemo);
  EXPECT_EQ(eval->GetFieldDisplayText(u"N"), u"1");
  EXPECT_EQ(eval->GetFieldDisplayText(u"NONE"), u"");
}

TEST(NxMemoryDataset, LoadingClearsRequiredFlagsOnlyWhenAsked) {
  TOwnedPtr<TArrayDataSet> source(NxCreate<TArrayDataSet>(nullptr));
  // The last argument makes A a required field in the source, which gives the load a flag to keep
  // or to clear.
  source->FieldDefs().Add(u"A", ftInteger, 0, true);
  source->Open();
  source->AppendRecord({Variant(1)});
  for (bool disable : {false, true}) {
    // Each pass loads into a new table, so the flag left by the first load cannot affect the
    // second.
    TOwnedPtr<TNxMemoryDataset> t(NxCreate<TNxMemoryDataset>(nullptr));
    t->SetDisableRequiredFields(disable);
    t->LoadFromDataSet(source.get(), 0, TMtMemoryData::lmCopy, false, false);
    EXPECT_EQ(t->FieldByName(u"A")->Required(), !disable);
  }
}

TEST(NxMemoryDataset, TheRowSizeOverflowIsExplainedToTheUser) {
  // The table is made closed, so that the Open inside MessageOf is the call that fails. The single
  // field of 70000 bytes is enough to exceed the row size.
  auto t = NewTable<TNxMemoryDataset>({{u"B", ftBytes, 70000}}, false);
  String text = MessageOf<ENxDataSetException>([&] { t->Open(); });
  EXPECT_EQ(text,
            u"Bola prekročená max. veľkosť alokovanej pamäti pre riadok datasetu.\r\n"
            u"K tejto situácii môže dôjsť, pokiaľ select dopyt vracia viac stĺpcov s text. výrazmi.\r\n"
            u"Pokiaľ bola použitá konštrukcia pre vrátenie všetkých stĺpcov (select * from ...), je vhodné vrátiť "
            u"len stĺpce, ktoré sú skutočne potrebné.\r\n"
            u"Pokiaľ sa vracajú len stĺpce, ktoré sú potrebné, pretypujte stĺpce pomocou CAST funkcie na text. typ s "
            u"určenou dĺžkou.");
  EXPECT_FALSE(t->Active());
}

// A failure other than the row size: the open is tried once more, from where a table that
// never opened starts, and its own failure stands; the field the table cannot make is not
// dropped to let the second try succeed.
TEST(NxMemoryDataset, AnOpenThatFailsIsTriedAfreshAndStaysClosed) {
  for (TFieldType type : {ftUnknown, ftCursor, ftADT}) {
    auto t = NewTable<TNxMemoryDataset>({{u"A", ftInteger}, {u"B", type}}, false);
    // The type number is added to each message because the three passes share the same lines, and
    // a failure would not show which type caused it.
    EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { t->Open(); }, "Field 'B' is of an unknown type")) << int(type);
    EXPECT_FALSE(t->Active()) << int(type);
    EXPECT_EQ(t->FieldDefs().Count(), 2) << int(type);
    // A alone could have been made, so a count of 0 shows that neither try leaves fields behind.
    EXPECT_EQ(t->FieldCount(), 0) << int(type);
  }
  // Once the definition is mended the same dataset opens with both fields.
  auto t = NewTable<TNxMemoryDataset>({{u"A", ftInteger}, {u"B", ftUnknown}}, false);
  EXPECT_THROW(t->Open(), EDatabaseError);
  t->FieldDefs().Clear();
  t->FieldDefs().Add(u"A", ftInteger);
  t->FieldDefs().Add(u"B", ftWideString, 5);
  t->Open();
  // Exactly two fields also means that the failed open above added none of its own.
  EXPECT_EQ(t->FieldCount(), 2);
}

// Moving up exchanges with the row before and keeps the moved row current; nothing moves
// while a row is inserted. The mappings are a copy of the lines given; a crate of several
// names sorts on each mapped name in order, and the sorting items keep the names given.
TEST(NALMemoryDatasetSort, MoveUpWhileBrowsingOnlyAndCratesOfSeveralMappedNames) {
  auto t = Numbers(5);
  t->SetRecNo(3);
  t->MoveUp();
  EXPECT_EQ(t->RecNo(), 2);
  EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 3);
  EXPECT_EQ(Column(t.get(), u"N"), (TTexts{"1", "3", "2", "4", "5"}));
  // Column left the cursor at the end, so a row in the middle is chosen again; there both moves
  // would have a neighbour to exchange with.
  t->SetRecNo(2);
  t->Insert();
  t->MoveUp();
  t->MoveDown();
  // Neither move ended the insert, so Cancel can still drop the new row and the five old ones
  // remain.
  EXPECT_EQ(t->State(), dsInsert);
  t->Cancel();
  EXPECT_EQ(Column(t.get(), u"N"), (TTexts{"1", "3", "2", "4", "5"}));

  auto named = NewTable<TNxMemoryDataset>({{u"NAME", ftWideString, 10}, {u"N", ftInteger}});
  for (const auto& [name, n] : std::vector<std::pair<const char16_t*, int>>{{u"b", 1}, {u"a", 2}, {u"a", 1}})
    named->AppendRecord({Variant(String(name)), Variant(n)});
  TStringList mappings;
  mappings.Add(u"Column=NAME");
  named->SetMappings(mappings);
  mappings.Clear();
  TIntfPtr<INRLDataSetSort> sort = Supports<INRLDataSetSort>(static_cast<IInterface*>(named.get()));
  EXPECT_TRUE(sort->CanSortField(u"Column"));
  TIntfPtr<INRLFieldsSortCrate> crate(NxCreate<TNRLFieldsSortCrate>());
  crate->Add(u"Column", dssAscending, u"");
  crate->Add(u"N", dssDescending, u"");
  EXPECT_TRUE(sort->SortData(crate));
  EXPECT_EQ(named->IndexFields(), u"NAME;N;");
  EXPECT_FALSE(named->DescendingSort());
  // Both rows named a come first, with N 1 and 2, then b with 1. The descending direction given
  // for N has no effect, as the first item is ascending; otherwise the result would be 2, 1, 1.
  EXPECT_EQ(Column(named.get(), u"N"), (TTexts{"1", "2", "1"}));
  ASSERT_EQ(sort->GetSortingItemsCount(), 2);
  EXPECT_EQ(sort->GetSortingItems(0)->GetName(), u"Column");
  EXPECT_EQ(sort->GetSortingItems(1)->GetName(), u"N");
}

}  // namespace

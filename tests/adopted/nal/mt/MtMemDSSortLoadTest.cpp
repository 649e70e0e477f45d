/*
 * Drives the in-memory table TMtMemoryData through sorting, locating, loading, saving, and copying
 * of records and structure. A test usually builds a table with NewTable, fills it, makes a call
 * and compares a column read by Column with a list of texts, so row order and displayed values are
 * checked together. Row numbers count from 1. The load tests draw their rows from Source. Where
 * time has to pass, TSlowSource moves a pinned clock as its source scrolls, while
 * TRecordingDialogs records the dialogs and supplies the answers queued beforehand.
 */
#include <gtest/gtest.h>

#include "adopted/nal/mt/MtMemDS.h"
#include "adopted/nal/mt/mtDBUtils.h"
#include "tests/PinnedClock.h"
#include "tests/adopted/nal/mt/MemTableFixture.h"
#include "tests/platform/ArrayDataSet.h"
#include "tests/support/ExceptionMessage.h"

#include <random>

using namespace nx_test;

namespace {

using TTexts = std::vector<std::string>;

// Goes through String so that the Variant is made from a text and not from the bare pointer.
Variant V(const char16_t* AText) { return Variant(String(AText)); }

// ---------------------------------------------------------------------------
// Sorting

TEST(MtMemoryDataSort, TiesKeepCreationOrderAndDescendingReversesEverything) {
  auto t = NewTable({{u"S", ftWideString, 10}});
  AppendValues(t.get(), u"S", {V(u"b"), V(u"A"), V(u"a")});
  // Without regard to case, A (made second) and a (made third) are equal, so creation order puts A
  // first.
  t->SortOnFields(u"S", true, false);
  EXPECT_EQ(Column(t.get(), u"S"), (TTexts{"A", "a", "b"}));
  // Descending turns the tie-break round as well: a now stands before A, which a stable sort on
  // the key alone would not give.
  t->SortOnFields(u"S", true, true);
  EXPECT_EQ(Column(t.get(), u"S"), (TTexts{"b", "a", "A"}));
  // An empty field list leaves only creation order to sort by, which undoes the sorts above.
  t->SortOnFields(u"", false, false);
  EXPECT_EQ(Column(t.get(), u"S"), (TTexts{"b", "A", "a"}));
  t->SortOnFields(u"", false, true);
  EXPECT_EQ(Column(t.get(), u"S"), (TTexts{"a", "A", "b"}));
}

TEST(MtMemoryDataSort, OrderPerFieldTypeWithNullsFirstAscendingAndLastDescending) {
  struct TCase {
    TFieldType Type;
    Integer Size;
    std::vector<Variant> Values;
    TTexts Ascending;
  };
  // The expected texts are what the fields display, hence the decimal comma. Word 65535 has to
  // come after 2, so it may not be compared as a signed 16-bit -1, and 1099511627776 (2 to the
  // 40th) does not fit in 32 bits.
  const std::vector<TCase> cases = {
      {ftInteger, 0, {Variant(5), Variant::Null(), Variant(-3), Variant(12)}, {"<null>", "-3", "5", "12"}},
      {ftSmallint, 0, {Variant(-2), Variant(7), Variant::Null()}, {"<null>", "-2", "7"}},
      {ftWord, 0, {Variant(65535), Variant(2)}, {"2", "65535"}},
      {ftLargeint, 0, {Variant(int64_t(1) << 40), Variant(int64_t(-1))}, {"-1", "1099511627776"}},
      {ftFloat, 0, {Variant(2.5), Variant::Null(), Variant(-0.5)}, {"<null>", "-0,5", "2,5"}},
      {ftBoolean, 0, {Variant(true), Variant(false), Variant::Null()}, {"<null>", "False", "True"}},
      {ftString, 10, {V(u"beta"), V(u"Alfa"), Variant::Null()}, {"<null>", "Alfa", "beta"}},
      // Slovak letters: č after c, ch after h, š after s, á with a.
      {ftWideString,
       10,
       {V(u"ch"), V(u"d"), V(u"č"), V(u"c"), V(u"h"), V(u"i"), V(u"š"), V(u"s")},
       {"c", "č", "d", "h", "ch", "i", "s", "š"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(FieldTypeName(c.Type)));
    auto t = NewTable({{u"F", c.Type, c.Size}});
    AppendValues(t.get(), u"F", c.Values);
    t->SortOnFields(u"F", false, false);
    EXPECT_EQ(Column(t.get(), u"F"), c.Ascending);
    t->SortOnFields(u"F", false, true);
    // The ascending list read backwards is the whole expectation, so the rows without a value end
    // up last.
    TTexts descending(c.Ascending.rbegin(), c.Ascending.rend());
    EXPECT_EQ(Column(t.get(), u"F"), descending);
  }
}

// Equal keys keep the order the rows were made in, rows without a value among them;
// descending reverses that order entirely (one integer field sorts by its own road).
TEST(MtMemoryDataSort, EqualIntegerKeysAndNullsKeepCreationOrder) {
  for (TFieldType type : {ftInteger, ftLargeint, ftSmallint}) {
    SCOPED_TRACE(StringToUtf8(FieldTypeName(type)));
    auto t = NewTable({{u"K", type}, {u"N", ftWideString, 5}});
    const std::vector<std::pair<Variant, const char16_t*>> rows = {
        {Variant(3), u"a"}, {Variant::Null(), u"b"}, {Variant(-1), u"c"}, {Variant(3), u"d"}, {Variant::Null(), u"e"},
        {Variant(-1), u"f"}, {Variant(0), u"g"}, {Variant(3), u"h"}, {Variant::Null(), u"i"}, {Variant(-7), u"j"}};
    for (const auto& [k, n] : rows) {
      t->Append();
      t->FieldByName(u"K")->SetAsVariant(k);
      t->FieldByName(u"N")->SetAsString(n);
      t->Post();
    }
    // The rows without a value b, e, i come first, then -7 (j), -1 (c, f), 0 (g) and 3 (a, d, h),
    // each group in creation order.
    const TTexts ascending = {"b", "e", "i", "j", "c", "f", "g", "a", "d", "h"};
    t->SortOnFields(u"K", false, false);
    EXPECT_EQ(Column(t.get(), u"N"), ascending);
    t->SortOnFields(u"K", false, true);
    EXPECT_EQ(Column(t.get(), u"N"), TTexts(ascending.rbegin(), ascending.rend()));
    // The same order whichever order the rows stand in before the sort.
    t->SortOnFields(u"N", false, true);
    // The sort by N descending left the rows standing from j to a. A sort that kept merely the
    // present order of equal keys would now begin i, e, b; the expected b, e, i needs the creation
    // order itself.
    t->SortOnFields(u"K", false, false);
    EXPECT_EQ(Column(t.get(), u"N"), ascending);
  }
}

TEST(MtMemoryDataSort, SeveralFieldsTakePrecedenceInOrder) {
  auto t = NewTable({{u"A", ftInteger}, {u"B", ftWideString, 5}});
  for (auto [a, b] : std::vector<std::pair<int, const char16_t*>>{{2, u"x"}, {1, u"z"}, {2, u"a"}, {1, u"y"}}) {
    t->Append();
    t->FieldByName(u"A")->SetAsInteger(a);
    t->FieldByName(u"B")->SetAsString(b);
    t->Post();
  }
  // A decides first and B orders the rows within one A: the rows with 1 give y, z and those with 2
  // give a, x. Sorting by B alone would give a, x, y, z.
  t->SortOnFields(u"A;B", false, false);
  EXPECT_EQ(Column(t.get(), u"B"), (TTexts{"y", "z", "a", "x"}));
  // The fields of the last sort stay readable as index fields, numbered from 0, so B as the second
  // one has number 1.
  EXPECT_EQ(t->IndexFieldCount(), 2);
  EXPECT_EQ(t->GetIndexField(1), u"B");
  EXPECT_TRUE(t->GetIsIndexField(t->FieldByName(u"A")));
}

TEST(MtMemoryDataSort, AMemoFieldIsNotSortableAndNothingMoves) {
  auto t = NewTable({{u"A", ftInteger}, {u"M", ftMemo}});
  AppendValues(t.get(), u"A", {Variant(2), Variant(1)});
  // Asking about a memo or an unknown name just answers false; the errors come from SortOnFields,
  // with a different message for each of the two cases.
  EXPECT_FALSE(t->IsSortableField(u"M"));
  EXPECT_FALSE(t->IsSortableField(u"NONE"));
  EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { t->SortOnFields(u"A;M", false, false); },
                                         "Field 'M' is not sortable due to its FieldKind and DataType"));
  EXPECT_EQ(Column(t.get(), u"A"), (TTexts{"2", "1"}));
  // Fields are taken from left to right, so A is already registered when M raises. After the
  // failed call the table lists A as an index field although its rows still stand as 2, 1.
  EXPECT_EQ(t->IndexFieldCount(), 1);
  EXPECT_TRUE(t->GetIsIndexField(t->FieldByName(u"A")));
  EXPECT_FALSE(t->GetIsIndexField(t->FieldByName(u"M")));
  EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { t->SortOnFields(u"X", false, false); }, "Field 'X' not found"));
}

TEST(MtMemoryDataSort, TheCurrentRowStaysCurrent) {
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(3), Variant(1), Variant(2)});
  t->First();  // on 3
  int afterScroll = 0;
  t->AfterScroll = [&](TDataSet*) { ++afterScroll; };
  t->SortOnFields(u"N", false, false);
  EXPECT_EQ(t->FieldByName(u"N")->AsInteger(), 3);
  // The cursor follows the row and not the position: the row with 3 was first and is third after
  // the sort.
  EXPECT_EQ(t->RecNo(), 3);
  // At least one scroll event is required; how many the sort fires is left open.
  EXPECT_GE(afterScroll, 1);
}

TEST(MtMemoryDataSort, APendingChangeIsPostedBeforeTheRowsMove) {
  auto t = NewTable({{u"N", ftInteger}});
  AppendValues(t.get(), u"N", {Variant(3), Variant(1)});
  t->First();
  t->Edit();
  t->FieldByName(u"N")->SetAsInteger(0);
  // The sort has to store the 0 before it compares. Sorting on the old 3 and posting afterwards
  // would leave the column as 1, 0.
  t->SortOnFields(u"N", false, false);
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(Column(t.get(), u"N"), (TTexts{"0", "1"}));
}

// ---------------------------------------------------------------------------
// Locating

TEST(MtMemoryDataLocate, PartialKeysAndCase) {
  auto t = NewTable({{u"S", ftWideString, 20}, {u"A", ftString, 20}});
  t->Append();
  t->FieldByName(u"S")->SetAsString(u"Prvý");
  t->FieldByName(u"A")->SetAsString(u"Prvy");
  t->Post();
  t->Append();
  t->FieldByName(u"S")->SetAsString(u"Výpis 2024");
  t->FieldByName(u"A")->SetAsString(u"Vypis 2024");
  t->Post();
  struct TCase {
    const char16_t* Field;
    const char16_t* Key;
    bool Partial, CaseInsensitive, Found;
  };
  // S is a wide and A a one-byte text field, and both must obey the options alike. A partial key
  // has to match the start of the value, so výpis finds Výpis 2024 only when case is ignored, and
  // without the partial option not even then.
  for (const TCase& c : std::vector<TCase>{{u"S", u"výpis", true, true, true},
                                           {u"S", u"výpis", true, false, false},
                                           {u"S", u"výpis", false, true, false},
                                           {u"S", u"Výpis 2024", false, false, true},
                                           {u"A", u"vypis", true, true, true},
                                           {u"A", u"vypis", true, false, false}}) {
    SCOPED_TRACE(StringToUtf8(c.Key));
    // Starting on row 1, which no key matches, makes a hit (row 2) and a miss (cursor stays on 1)
    // tell apart by RecNo.
    t->First();
    EXPECT_EQ(t->Locate(c.Field, Variant(String(c.Key)), c.Partial, c.CaseInsensitive), c.Found);
    EXPECT_EQ(t->RecNo(), c.Found ? 2 : 1);
  }
}

TEST(MtMemoryDataLocate, TheCurrentMatchStaysAndAnEmptyTableFindsNothing) {
  auto t = NewTable({{u"N", ftInteger}});
  // Locate on a table without rows must answer false instead of raising.
  EXPECT_FALSE(t->Locate(u"N", Variant(1)));
  AppendValues(t.get(), u"N", {Variant(1), Variant(2), Variant(1)});
  t->Last();
  int afterScroll = 0;
  t->AfterScroll = [&](TDataSet*) { ++afterScroll; };
  // Rows 1 and 3 both hold 1. The current row is tried before the search from the top, so the
  // cursor stays on 3 and does not jump to 1.
  EXPECT_TRUE(t->Locate(u"N", Variant(1)));
  EXPECT_EQ(t->RecNo(), 3);
  // A hit fires AfterScroll once even though the cursor did not move.
  EXPECT_EQ(afterScroll, 1);
  afterScroll = 0;
  EXPECT_FALSE(t->Locate(u"N", Variant(7)));
  EXPECT_EQ(t->RecNo(), 3);
}

TEST(MtMemoryDataLocate, SeveralKeyFieldsTakeTheElementsOfTheKeyArray) {
  auto t = NewTable({{u"A", ftInteger}, {u"B", ftWideString, 5}, {u"C", ftFloat}});
  for (int i = 1; i <= 3; ++i) {
    t->Append();
    t->FieldByName(u"A")->SetAsInteger(i);
    t->FieldByName(u"B")->SetAsString(u"x" + IntToStr(i));
    t->FieldByName(u"C")->SetAsFloat(i * 1.5);
    t->Post();
  }
  t->First();
  // Key elements pair with the field names by position; row 2 holds 2, x2 and 2 * 1.5 = 3.0.
  EXPECT_TRUE(t->Locate(u"A;B;C", VarArrayOf({Variant(2), V(u"x2"), Variant(3.0)})));
  EXPECT_EQ(t->RecNo(), 2);
  // Every element has to match in the same row: x3 exists in row 3, but 2 and 3.0 belong to row 2,
  // so nothing is found and the cursor stays.
  EXPECT_FALSE(t->Locate(u"A;B;C", VarArrayOf({Variant(2), V(u"x3"), Variant(3.0)})));
  EXPECT_EQ(t->RecNo(), 2);
}


// Randomised: Locate over rows of texts (one- and two-byte), numbers, dates and NULLs
// with every option, against a search written from the rules: the current row first,
// then the first matching row, else the cursor stays.
TEST(MtMemoryDataLocate, RandomSearchesFindTheRowTheRulesName) {
  // The constant seed gives the same generator sequence on every run, so a failing round can be
  // reached again by its number in the trace.
  std::mt19937 random(424242);
  // Gives 0 to n - 1; n must be at least 1.
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  // Chosen to collide: the texts differ by case, by a hyphen or by a tail, so ab is a partial
  // match for abc and ab c but not for a-b.
  const std::vector<String> texts = {u"ab", u"Ab", u"AB", u"abc", u"a-b", u"b", u"", u"ab c", u"x y"};
  auto t = NewTable({{u"W", ftWideString, 10}, {u"S", ftString, 10}, {u"I", ftInteger}, {u"F", ftFloat}, {u"D", ftDate}});
  struct TRow {
    Variant w, s, i, f, d;
  };
  std::vector<TRow> rows;
  // AKind is the field's position in the table. The ranges are tiny, for example -1 to 2 for
  // integers, so that a random key often meets an equal row; one value in six is NULL.
  auto value = [&](int AKind) -> Variant {
    if (pick(6) == 0) return Variant::Null();
    switch (AKind) {
      case 0:
      case 1: return Variant(texts[size_t(pick(int(texts.size())))]);
      case 2: return Variant(pick(4) - 1);
      case 3: return Variant(pick(4) * 0.5);
      default: return Variant(TDateTime(45000 + pick(3)));
    }
  };
  for (int r = 0; r < 30; ++r) {
    // Braces evaluate their elements from left to right, which keeps the random draws in a fixed
    // order.
    TRow row{value(0), value(1), value(2), value(3), value(4)};
    rows.push_back(row);
    t->Append();
    // This order must be that of the fields in NewTable, since the values are stored by field
    // position. NULLs are left unset.
    const Variant* v[] = {&row.w, &row.s, &row.i, &row.f, &row.d};
    for (int k = 0; k < 5; ++k)
      if (!v[k]->IsNull()) t->Fields()[k]->SetAsVariant(*v[k]);
    t->Post();
  }
  const char16_t* names[] = {u"W", u"S", u"I", u"F", u"D"};
  // Folds the letters A to Z only, which is enough because the texts above contain no others.
  auto lower = [](String s) {
    for (char16_t& c : s)
      if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return s;
  };
  // One field against one key, by the rules of its type.
  auto matches = [&](int AField, const Variant& AValue, const Variant& AKey, bool APartial, bool ACase) {
    if (AField <= 1) {
      // For texts NULL and the empty string count as the same, on the row's side and on the key's.
      String text = AValue.IsNull() ? String() : AValue.AsString();
      const String key = AKey.IsNull() ? String() : AKey.AsString();
      // A partial match compares the text cut to the key's length: ab c against ab becomes ab. An
      // empty key therefore matches every text. The length test keeps resize from padding a
      // shorter text.
      if (APartial && text.size() > key.size()) text.resize(key.size());
      return ACase ? lower(text) == lower(key) : text == key;
    }
    // For numbers and dates NULL equals only NULL, and the partial and case options play no part.
    if (AValue.IsNull() || AKey.IsNull()) return AValue.IsNull() && AKey.IsNull();
    return AValue.AsDouble() == AKey.AsDouble();
  };
  for (int round = 0; round < 2000; ++round) {
    const int first = pick(5);
    // One round in three uses two fields. Adding 1 to 4 modulo 5 can never give the first field
    // again: first 3 and a draw of 2 give 6 % 5 = 1.
    const int second = pick(3) == 0 ? (first + 1 + pick(4)) % 5 : -1;
    const bool partial = pick(2), caseInsensitive = pick(2);
    const Variant key1 = value(first);
    const Variant key2 = second >= 0 ? value(second) : Variant();
    const String fields = String(names[first]) + (second >= 0 ? u";" + String(names[second]) : String());
    // A single field takes its key as a plain value; an array is built only for two.
    const Variant keys = second >= 0 ? VarArrayOf({key1, key2}) : key1;
    auto rowMatches = [&](const TRow& r) {
      const Variant* v[] = {&r.w, &r.s, &r.i, &r.f, &r.d};
      return matches(first, *v[first], key1, partial, caseInsensitive) &&
             (second < 0 || matches(second, *v[second], key2, partial, caseInsensitive));
    };
    // SetRecNo counts rows from 1 while the vector starts at 0, hence the + 1 here and the - 1
    // below.
    const int start = pick(int(rows.size())) + 1;
    t->SetRecNo(start);
    int expected = start;
    bool found = rowMatches(rows[size_t(start - 1)]);
    // Not entered when the current row already matches; otherwise the search starts at the top and
    // not after the current row.
    for (size_t r = 0; r < rows.size() && !found; ++r)
      if (rowMatches(rows[r])) {
        expected = int(r) + 1;
        found = true;
      }
    SCOPED_TRACE(StringToUtf8(fields) + " " + std::to_string(round));
    EXPECT_EQ(t->Locate(fields, keys, partial, caseInsensitive), found);
    EXPECT_EQ(t->RecNo(), expected);
  }
}

// ---------------------------------------------------------------------------
// Loading, saving, copying

// A source of ARows rows: ID (integer), NAME (wide string 20), NOTE (memo), REQ
// (integer, required).
TOwnedPtr<TArrayDataSet> Source(int ARows) {
  // The returned data set is open. Rows are numbered by ID from 1, and only the first has a NOTE,
  // so loads meet both a filled and an empty memo.
  TOwnedPtr<TArrayDataSet> s(NxCreate<TArrayDataSet>(nullptr));
  s->FieldDefs().Add(u"ID", ftInteger);
  s->FieldDefs().Add(u"NAME", ftWideString, 20);
  s->FieldDefs().Add(u"NOTE", ftMemo);
  s->FieldDefs().Add(u"REQ", ftInteger, 0, true);
  s->Open();
  for (int i = 1; i <= ARows; ++i) {
    s->Append();
    s->FieldByName(u"ID")->SetAsInteger(i);
    s->FieldByName(u"NAME")->SetAsString(u"row " + IntToStr(i));
    if (i == 1) s->FieldByName(u"NOTE")->SetAsString(u"note");
    s->FieldByName(u"REQ")->SetAsInteger(0);
    s->Post();
  }
  return s;
}

TEST(MtMemoryDataLoad, CopyTakesStructureAndRowsAndTheSourceStaysWhereItWas) {
  auto source = Source(3);
  source->Last();
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  // A count of 0 means all rows from the beginning, even though the source stands on its last row.
  EXPECT_EQ(t->LoadFromDataSet(source.get(), 0, TMtMemoryData::lmCopy, false, false), 3);
  EXPECT_EQ(t->FieldCount(), 4);
  EXPECT_EQ(t->FieldByName(u"NAME")->Size(), 20);
  EXPECT_EQ(t->RecNo(), 1);  // the table ends on its first row
  EXPECT_EQ(Column(t.get(), u"ID"), (TTexts{"1", "2", "3"}));
  EXPECT_TRUE(source->Active());
  source->Close();  // a closed source is opened for the load and closed again
  EXPECT_EQ(t->LoadFromDataSet(source.get(), 0, TMtMemoryData::lmCopy, false, false), 3);
  EXPECT_FALSE(source->Active());
}

TEST(MtMemoryDataLoad, ACountStartsAtTheSourcesCurrentRecord) {
  auto source = Source(10);
  source->First();
  source->MoveBy(3);  // on 4
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  // With a count the load starts where the source stands: five rows from 4 on give 4 to 8.
  EXPECT_EQ(t->LoadFromDataSet(source.get(), 5, TMtMemoryData::lmCopy, false, false), 5);
  EXPECT_EQ(Column(t.get(), u"ID"), (TTexts{"4", "5", "6", "7", "8"}));
  t->First();
  // Row 4 had no NOTE, and the copied memo reads as an empty text.
  EXPECT_EQ(t->FieldByName(u"NOTE")->AsString(), u"");
  // Loading a table from itself copies nothing and returns 0 without raising.
  EXPECT_EQ(t->LoadFromDataSet(t.get(), 0, TMtMemoryData::lmAppend, false, false), 0);
}

TEST(MtMemoryDataLoad, AppendKeepsTheStructureAndAddsTheRows) {
  auto source = Source(2);
  auto t = NewTable({{u"ID", ftInteger}, {u"OTHER", ftInteger}});
  AppendValues(t.get(), u"ID", {Variant(100)});
  // Sorted on purpose, so that the load has an order to drop.
  t->SortOnFields(u"ID", false, false);
  EXPECT_EQ(t->LoadFromDataSet(source.get(), 0, TMtMemoryData::lmAppend, false, false), 2);
  // The new rows go to the end in the source's order and are not sorted in: 1 and 2 follow 100.
  // The table no longer counts as sorted, so its index fields are gone. Only ID exists on both
  // sides.
  EXPECT_EQ(Column(t.get(), u"ID"), (TTexts{"100", "1", "2"}));
  EXPECT_EQ(t->IndexFieldCount(), 0);
}

TEST(MtMemoryDataLoad, TheWaitWindowShowsProgressEvery500Rows) {
  TRecordingDialogs dialogs;
  // An item of the caller is already open, to show that the load nests its own inside it.
  WaitWinStart(u"caller", u"caller's item", 0);
  auto source = Source(1200);
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  EXPECT_EQ(t->LoadFromDataSet(source.get(), 0, TMtMemoryData::lmCopy, true, false), 1200);
  EXPECT_EQ(dialogs.Of(TNxRecordedDialog::rdWaitStart),
            (TTexts{"caller|caller's item|0", "Nahrávam|Nahrávajú sa dáta|0"}));
  // 1200 rows pass 500 and 1000; the remaining 200 bring no text of their own.
  EXPECT_EQ(dialogs.Of(TNxRecordedDialog::rdWaitText),
            (TTexts{"|Nahraných 500 záznamov|0", "|Nahraných 1000 záznamov|0"}));
  // The single stop belongs to the load's own item.
  EXPECT_EQ(dialogs.Of(TNxRecordedDialog::rdWaitStop), (TTexts{"||100"}));
  EXPECT_EQ(dialogs->WaitWinDepth, 1);  // the caller's item stays

  // Forgets the calls of the first load, so that the check for none covers the second load alone.
  dialogs->Calls.clear();
  TOwnedPtr<TMtMemoryData> quiet(NxCreate<TMtMemoryData>(nullptr));
  // With the fourth argument false no wait window call is made, even though the last argument is
  // true.
  quiet->LoadFromDataSet(source.get(), 0, TMtMemoryData::lmCopy, false, true);
  EXPECT_TRUE(dialogs->Calls.empty());
  // Closes the item opened at the start of the test.
  WaitWinStop(0);
}

// The source's clock moves 10 ms with every row read.
struct TSlowSource {
  // Declared before the source, so it is destroyed after it and the handler never meets a dead
  // clock.
  TPinnedTicks ticks{1000};
  // The 3000 rows are built before the handler is attached, so filling the source does not move
  // the clock.
  TOwnedPtr<TArrayDataSet> source = Source(3000);
  TSlowSource() {
    // The handler holds this, so an instance must stay where it was created.
    source->AfterScroll = [this](TDataSet*) { ticks.Advance(10); };
  }
};

TEST(MtMemoryDataLoad, AfterTenSecondsTheQuestionComesOnceAtAMultipleOf500) {
  TRecordingDialogs dialogs;
  TSlowSource slow;
  // The answer must be queued before the load, because the question is asked in the middle of it.
  dialogs->Answers.push_back(mrYes);
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  EXPECT_EQ(t->LoadFromDataSet(slow.source.get(), 0, TMtMemoryData::lmCopy, true, true), 3000);
  // The load goes on for about 30 s of pinned time (3000 rows at 10 ms), yet after a yes the
  // question is not repeated.
  ASSERT_EQ(dialogs.Of(TNxRecordedDialog::rdMessage),
            (TTexts{"Potvrdenie|Nahrávanie prebieha dlhšie ako 10 sekúnd, chcete pokračovať?|0"}));
  // More than 10 s have passed after about 1000 rows: the question comes with the progress of 1500.
  TTexts sequence;
  // Both kinds go into one list in call order, which shows the question standing directly before
  // the text for 1500.
  for (const TNxRecordedDialog& c : dialogs->Calls)
    if (c.Kind == TNxRecordedDialog::rdMessage || c.Kind == TNxRecordedDialog::rdWaitText)
      sequence.push_back(StringToUtf8(c.Text));
  EXPECT_EQ(sequence, (TTexts{"Nahraných 500 záznamov", "Nahraných 1000 záznamov",
                              "Nahrávanie prebieha dlhšie ako 10 sekúnd, chcete pokračovať?", "Nahraných 1500 záznamov",
                              "Nahraných 2000 záznamov", "Nahraných 2500 záznamov", "Nahraných 3000 záznamov"}));
  for (const TNxRecordedDialog& c : dialogs->Calls) {
    if (c.Kind == TNxRecordedDialog::rdMessage) {
      EXPECT_EQ(c.Type, mdConfirm);
      EXPECT_EQ(c.Buttons, mdbYesNo);
    }
  }
}

TEST(MtMemoryDataLoad, DecliningEndsTheLoadSilentlyAndKeepsTheRowsCopied) {
  TRecordingDialogs dialogs;
  TSlowSource slow;
  dialogs->Answers.push_back(mrNo);
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  // The refusal leaves the load as EAbort, so a caller has to expect an exception and not a
  // smaller row count.
  EXPECT_THROW(t->LoadFromDataSet(slow.source.get(), 0, TMtMemoryData::lmCopy, true, true), EAbort);
  // The question comes once row 1500 is in, and the rows copied so far are not taken back.
  EXPECT_EQ(t->RecordCount(), 1500);
  // Despite the exception the table is usable: nothing is left in edit and the cursor is on the
  // first row.
  EXPECT_EQ(t->State(), dsBrowse);
  EXPECT_EQ(t->RecNo(), 1);
  // The last message is a notice that the content will be incomplete; it follows the question.
  EXPECT_EQ(dialogs.Of(TNxRecordedDialog::rdMessage).back(),
            "Potvrdenie|Z dôvodu prerušenia nebude zobrazený obsah úplný|0");
  // The wait item is closed on the way out through the exception too, so the depth returns to 0.
  EXPECT_EQ(dialogs.Of(TNxRecordedDialog::rdWaitStop), (TTexts{"||100"}));
  EXPECT_EQ(dialogs->WaitWinDepth, 0);
}

TEST(MtMemoryDataLoad, SaveCopiesRowsIntoAnotherDataSet) {
  auto t = NewTable({{u"ID", ftInteger}, {u"NAME", ftWideString, 20}});
  AppendValues(t.get(), u"ID", {Variant(1), Variant(2), Variant(3)});
  auto dest = NewTable({{u"ID", ftInteger}});
  // The target has no NAME field; that value is passed over and the row is still saved.
  EXPECT_EQ(t->SaveToDataSet(dest.get(), 0), 3);
  EXPECT_EQ(Column(dest.get(), u"ID"), (TTexts{"1", "2", "3"}));
  t->SetRecNo(3);
  // As with loading, a count starts at the current row. Row 3 is added behind the rows saved
  // before, which stay.
  EXPECT_EQ(t->SaveToDataSet(dest.get(), 1), 1);
  EXPECT_EQ(Column(dest.get(), u"ID"), (TTexts{"1", "2", "3", "3"}));
  // Saving a table into itself does nothing and returns 0.
  EXPECT_EQ(t->SaveToDataSet(t.get(), 0), 0);
}

TEST(MtMemoryDataCopy, RecordValuesByPositionAndByName) {
  auto source = NewTable({{u"A", ftInteger}, {u"B", ftInteger}, {u"C", ftInteger}});
  source->AppendRecord({Variant(1), Variant(2), Variant(3)});
  auto dest = NewTable({{u"X", ftInteger}, {u"Y", ftInteger}, {u"Z", ftInteger}, {u"C", ftInteger}, {u"E", ftInteger}});
  // CopyRecordValues only fills the target's current record. The caller has to call Append or Edit
  // first and Post afterwards.
  EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { CopyRecordValues(source.get(), dest.get(), false); },
                                         "Dataset not in edit or insert mode"));
  dest->Append();
  // By position A, B, C go to X, Y, Z. The target's C is fourth and has no counterpart, so it
  // stays NULL despite the equal name.
  CopyRecordValues(source.get(), dest.get(), false);
  dest->Post();
  EXPECT_EQ(dest->FieldByName(u"X")->AsInteger(), 1);
  EXPECT_EQ(dest->FieldByName(u"Z")->AsInteger(), 3);
  EXPECT_TRUE(dest->FieldByName(u"C")->IsNull());
  dest->Append();
  // By name only C exists on both sides; the target's other fields stay NULL.
  CopyRecordValues(source.get(), dest.get(), true);
  dest->Post();
  EXPECT_EQ(dest->FieldByName(u"C")->AsInteger(), 3);
  EXPECT_TRUE(dest->FieldByName(u"X")->IsNull());
}

TEST(MtMemoryDataCopy, StructureLeavesOutUnsupportedTypesAndNeedsAClosedTable) {
  // Never opened: its field definitions are enough for CopyStructure.
  TOwnedPtr<TArrayDataSet> source(NxCreate<TArrayDataSet>(nullptr));
  source->FieldDefs().Add(u"A", ftInteger);
  source->FieldDefs().Add(u"I", ftInterface);
  source->FieldDefs().Add(u"W", ftWideMemo);
  auto t = NewTable({{u"OLD", ftInteger}});
  EXPECT_TRUE(RaisesWith<EDatabaseError>([&] { t->CopyStructure(source.get()); },
                                         "Cannot perform this operation on an open dataset"));
  t->Close();
  t->CopyStructure(source.get());
  // The interface field is dropped and the old field OLD is replaced, so W moves up to position 1.
  // The count is asserted because the next lines index into the fields.
  ASSERT_EQ(t->FieldCount(), 2);
  EXPECT_EQ(t->Fields()[0]->FieldName(), u"A");
  EXPECT_EQ(t->Fields()[1]->DataType(), ftWideMemo);
  t->Open();
  EXPECT_EQ(t->RecordSize(), 5);
}

}  // namespace

/*
 * Pins down the list classes and the text collation they sort and search by. String lists are
 * driven through their modes (sorted, duplicates policy, case, delimiters) and checked by
 * comparing the whole content after each step, so lost or misplaced items show up too. Pointer and
 * object lists are tested for order and for who frees the items. The collation tests compare the
 * shortcuts, quick equality and sort keys, with the collator's own answer over all pairs of sample
 * texts.
 */
#include <gtest/gtest.h>

#include "platform/classes/Classes.h"
#include "platform/text/Collation.h"

namespace {

std::vector<String> Items(const TStrings& list) { return list.ToStringArray(); }

// Adds one item at a time through Add, so on a sorted list the order and the duplicates policy
// apply to each of them.
TStringList* Fill(TStringList& list, std::initializer_list<const char16_t*> items) {
  for (auto s : items) list.Add(s);
  return &list;
}

std::string U8(const String& s) { return StringToUtf8(s); }

TEST(StringList, DefaultsAndUnsortedAdd) {
  TStringList list;
  EXPECT_FALSE(list.Sorted());
  EXPECT_EQ(list.Duplicates(), dupIgnore);
  EXPECT_FALSE(list.CaseSensitive());
  EXPECT_EQ(list.Add(u"b"), 0);
  EXPECT_EQ(list.Add(u"a"), 1);
  EXPECT_EQ(list.Add(u"b"), 2);  // an unsorted list does not check duplicates
  EXPECT_EQ(Items(list), (std::vector<String>{u"b", u"a", u"b"}));
}

TEST(StringList, SortedAddFollowsTheDuplicatesPolicy) {
  struct Row {
    TDuplicates dup;
    // Not compared in the row that raises, as Add returns nothing there.
    Integer expectedIndex;
    std::vector<String> expectedItems;
    bool raises;
  } rows[] = {
      {dupIgnore, 1, {u"a", u"b", u"c"}, false},
      {dupAccept, 1, {u"a", u"B", u"b", u"c"}, false},  // before the equal strings already present
      {dupError, -1, {u"a", u"b", u"c"}, true},
  };
  for (const auto& r : rows) {
    TStringList list;
    list.SetSorted(true);
    // Set while the list is still empty, so that the policy governs each Add.
    list.SetDuplicates(r.dup);
    Fill(list, {u"c", u"a", u"b"});
    if (r.raises) {
      try {
        list.Add(u"B");
        ADD_FAILURE() << "no error";
      } catch (const EStringListError& e) {
        EXPECT_EQ(e.Message(), u"String list does not allow duplicates");
      }
    } else {
      // Case is ignored by default, so "B" equals the "b" at index 1. dupIgnore returns that index
      // and stores nothing; dupAccept inserts "B" at 1 and pushes "b" to 2.
      EXPECT_EQ(list.Add(u"B"), r.expectedIndex);
    }
    EXPECT_EQ(Items(list), r.expectedItems) << int(r.dup);
  }
}

TEST(StringList, FindReturnsInsertionPointAndLeftmostUnderDupAccept) {
  TStringList list;
  list.SetSorted(true);
  list.SetDuplicates(dupAccept);
  Fill(list, {u"a", u"b", u"b", u"b", u"c"});
  Integer i = -1;
  // The three equal strings sit at 1 to 3 and Find must give the first of them, not whichever one
  // a binary search meets.
  EXPECT_TRUE(list.Find(u"b", i));
  EXPECT_EQ(i, 1);
  // On a miss the index is where the text would go: "bb" belongs after the last "b" at 3 and
  // before "c", so 4. "z" belongs behind all five items, so 5.
  EXPECT_FALSE(list.Find(u"bb", i));
  EXPECT_EQ(i, 4);
  EXPECT_FALSE(list.Find(u"z", i));
  EXPECT_EQ(i, 5);
  EXPECT_EQ(list.IndexOf(u"C"), 4);
  EXPECT_EQ(list.IndexOf(u"x"), -1);
}

TEST(StringList, SortedListRefusesPositionalChanges) {
  TStringList list;
  list.SetSorted(true);
  Fill(list, {u"a", u"b"});
  // In a sorted list the order decides the position, so calls that name one are refused and must
  // leave the content as it was.
  EXPECT_THROW(list.Insert(0, u"x"), EStringListError);
  EXPECT_THROW(list.Put(0, u"x"), EStringListError);
  EXPECT_THROW(list.Move(0, 1), EStringListError);
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"b"}));
}

TEST(StringList, IndexErrorsNameTheClassAndRange) {
  TStringList list;
  Fill(list, {u"a", u"b"});
  try {
    list.Get(2);
    ADD_FAILURE();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (2).  TStringList object range is 0..1");
  }
  try {
    // Insert accepts one index more than Get, since inserting at Count appends. With two items the
    // range in the message is 0..2, not 0..1.
    list.Insert(3, u"x");
    ADD_FAILURE();
  } catch (const EStringListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (3).  TStringList object range is 0..2");
  }
  EXPECT_THROW(list.Delete(-1), EStringListError);
  EXPECT_THROW(list.Exchange(0, 2), EStringListError);
  // Capacity may not go below Count, here 2. Shrinking to exactly 2, further down, is allowed and
  // keeps the items.
  EXPECT_THROW(list.SetCapacity(1), EStringListError);
  list.SetCapacity(40);
  EXPECT_EQ(list.Capacity(), 40);
  list.SetCapacity(2);
  EXPECT_EQ(list.Capacity(), 2);
  EXPECT_EQ(list[1], u"b");
  list.Insert(2, u"c");  // Count appends
  EXPECT_EQ(list[2], u"c");
}

TEST(StringList, UnsortedIndexOfUsesTheCaseRule) {
  TStringList list;
  Fill(list, {u"Čaj", u"káva"});
  // Case folding covers accented letters as well, not just ASCII.
  EXPECT_EQ(list.IndexOf(u"čaj"), 0);
  EXPECT_EQ(list.IndexOf(u"KÁVA"), 1);
  EXPECT_EQ(list.IndexOf(u"kava"), -1);  // accents count
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf(u"čaj"), -1);
  EXPECT_EQ(list.IndexOf(u"Čaj"), 0);
}

TEST(StringList, SortAndCaseSensitivityChange) {
  TStringList list;
  Fill(list, {u"d", u"B", u"č", u"a", u"c", u"ch", u"h"});
  list.Sort();
  // Czech order: "č" is a letter of its own after "c", and "ch" counts as one letter placed after
  // "h". "B" stands between "a" and "c", because case does not split the alphabet.
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"B", u"c", u"č", u"d", u"h", u"ch"}));
  TStringList cased;
  cased.SetSorted(true);
  // Needed to keep both items: while case is ignored "a" equals "A", and the default dupIgnore
  // would drop it.
  cased.SetDuplicates(dupAccept);
  Fill(cased, {u"A", u"a"});
  cased.SetCaseSensitive(true);  // re-sorted: lower case first
  EXPECT_EQ(Items(cased), (std::vector<String>{u"a", u"A"}));
}

TEST(StringList, CustomSortAndSortOnSortedList) {
  TStringList list;
  Fill(list, {u"ccc", u"a", u"bb"});
  // The comparator gets positions, not strings, and has to fetch the texts from the list itself.
  // Length of j minus length of i puts the longest first: "ccc", "bb", "a".
  list.CustomSort([](TStringList* l, Integer i, Integer j) {
    return Integer(l->Get(j).size()) - Integer(l->Get(i).size());
  });
  EXPECT_EQ(Items(list), (std::vector<String>{u"ccc", u"bb", u"a"}));
  list.SetSorted(true);
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"bb", u"ccc"}));
  // This comparator calls any two items out of order, so an unchanged list shows that it had no
  // effect.
  list.CustomSort([](TStringList*, Integer, Integer) { return 1; });  // nothing on a sorted list
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"bb", u"ccc"}));
}

TEST(StringList, MoveExchangeAndObjects) {
  TStringList list;
  TObject o1, o2;
  list.AddObject(u"a", &o1);
  list.AddObject(u"b", &o2);
  list.Add(u"c");
  // The target index counts in the list after the item was taken out: without "a" the list is b,
  // c, and "a" goes to 2. Its object travels with it.
  list.Move(0, 2);
  EXPECT_EQ(Items(list), (std::vector<String>{u"b", u"c", u"a"}));
  EXPECT_EQ(list.GetObject(2), &o1);
  EXPECT_THROW(list.Move(0, 3), EStringListError);
  EXPECT_EQ(list.Count(), 3);  // a refused move loses nothing
  list.Exchange(0, 2);
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"c", u"b"}));
  EXPECT_EQ(list.GetObject(0), &o1);
  EXPECT_EQ(list.IndexOfObject(&o2), 2);
  // "c" was added without an object and now stands at 1, so searching for null finds it.
  EXPECT_EQ(list.IndexOfObject(nullptr), 1);
}

TEST(StringList, NameValueAccess) {
  TStringList list;
  // A line splits at its first separator, so the value of "Other" is "x=y". "plain" has no
  // separator and therefore neither a name nor a value.
  Fill(list, {u"key=value", u"Other=x=y", u"plain"});
  EXPECT_EQ(list.Names(0), u"key");
  EXPECT_EQ(list.Names(2), u"");
  EXPECT_EQ(list.Values(u"KEY"), u"value");
  EXPECT_EQ(list.Values(u"other"), u"x=y");
  EXPECT_EQ(list.Values(u"plain"), u"");
  EXPECT_EQ(list.ValueFromIndex(1), u"x=y");
  EXPECT_EQ(list.ValueFromIndex(2), u"");
  // The whole name must match; "ke" is only the beginning of "key".
  EXPECT_EQ(list.IndexOfName(u"ke"), -1);
  // The three calls take three paths: "new" is unknown and is appended, "key" is rewritten in
  // place, and the empty value deletes the "Other" line. That moves "plain" to index 1 and "new=1"
  // to 2.
  list.SetValue(u"new", u"1");
  list.SetValue(u"key", u"2");
  list.SetValue(u"Other", u"");
  EXPECT_EQ(Items(list), (std::vector<String>{u"key=2", u"plain", u"new=1"}));
  // Replaces only the part after the separator; the name "new" stays.
  list.SetValueFromIndex(2, u"3");
  EXPECT_EQ(list[2], u"new=3");
  list.SetNameValueSeparator(u':');
  list.Add(u"a:b");
  EXPECT_EQ(list.Values(u"a"), u"b");
}

TEST(StringList, LineText) {
  TStringList list;
  // CR LF, a lone LF and a lone CR each end a line. Two CR LF in a row leave an empty item between
  // them, and "e" counts although no break follows it.
  list.SetText(u"a\r\nb\nc\rd\r\n\r\ne");
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"b", u"c", u"d", u"", u"e"}));
  // A break at the very end closes the last line and does not start another empty one. Text writes
  // it back after the item.
  list.SetText(u"x\r\n");
  EXPECT_EQ(Items(list), (std::vector<String>{u"x"}));
  EXPECT_EQ(list.Text(), u"x\r\n");
  list.SetText(u"");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Text(), u"");
}

TEST(StringList, CommaAndDelimitedText) {
  // Each row is checked in both directions: the items must give this text, and the text must give
  // the items back.
  struct Row {
    std::vector<String> items;
    const char16_t* comma;
  } rows[] = {
      {{u"a", u"b c", u"d\"e", u""}, u"a,\"b c\",\"d\"\"e\","},
      {{u""}, u"\"\""},
      {{}, u""},
      {{u"x,y", u"z"}, u"\"x,y\",z"},
  };
  for (const auto& r : rows) {
    TStringList list;
    for (const auto& s : r.items) list.Add(s);
    // Items with a blank, a comma or a quote are quoted and inner quotes doubled, so d"e becomes
    // "d""e". A lone empty item is written as a pair of quotes, which keeps it apart from an empty
    // list.
    EXPECT_EQ(list.CommaText(), r.comma);
    TStringList back;
    back.SetCommaText(r.comma);
    EXPECT_EQ(Items(back), r.items) << U8(r.comma);
  }
  TStringList list;
  // Without the strict mode blanks separate items too and leading ones are skipped, so "a b" makes
  // two. The comma at the end opens one more, empty item.
  list.SetCommaText(u"  a b ,c,");
  EXPECT_EQ(Items(list), (std::vector<String>{u"a", u"b", u"c", u""}));
  list.SetDelimiter(u';');
  // From here only the delimiter splits, and blanks belong to the items.
  list.SetStrictDelimiter(true);
  list.SetDelimitedText(u" a b ;c");
  EXPECT_EQ(Items(list), (std::vector<String>{u" a b ", u"c"}));
  EXPECT_EQ(list.DelimitedText(), u" a b ;c");
  // The apostrophe is not the quote character, so the first part is cut at its semicolon, while
  // the double quotes around q are removed.
  list.SetDelimitedText(u"'x;y';\"q\"");
  EXPECT_EQ(Items(list), (std::vector<String>{u"'x", u"y'", u"q"}));
}

TEST(StringList, ChangeEventsAndUpdateBracket) {
  TStringList list;
  std::vector<std::string> trace;
  list.OnChanging = [&](TObject* s) { trace.push_back(s == &list ? "changing" : "?"); };
  list.OnChange = [&](TObject*) { trace.push_back("change"); };
  list.Add(u"a");
  EXPECT_EQ(trace, (std::vector<std::string>{"changing", "change"}));
  trace.clear();
  // Brackets nest: OnChanging fires at the outermost BeginUpdate and OnChange at the EndUpdate
  // matching it. The inner EndUpdate adds nothing to the trace.
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add(u"b");
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(trace, (std::vector<std::string>{"changing"}));
  list.EndUpdate();
  EXPECT_EQ(trace, (std::vector<std::string>{"changing", "change"}));
  trace.clear();
  list.Clear();
  list.Clear();  // an empty list fires nothing
  EXPECT_EQ(trace, (std::vector<std::string>{"changing", "change"}));
}

TEST(StringList, AssignAndAddStrings) {
  TStringList a, b;
  TObject o;
  a.AddObject(u"x", &o);
  a.Add(u"y");
  a.SetDelimiter(u';');
  b.Add(u"old");
  // Replaces the old content and takes over the objects and the delimiter as well.
  b.Assign(a);
  EXPECT_EQ(Items(b), (std::vector<String>{u"x", u"y"}));
  EXPECT_EQ(b.GetObject(0), &o);
  EXPECT_EQ(b.Delimiter(), u';');
  // Source and target are the same list. The two original strings must be appended just once,
  // although the list grows during the call.
  b.AddStrings(b);
  EXPECT_EQ(Items(b), (std::vector<String>{u"x", u"y", u"x", u"y"}));
  std::vector<String> seen;
  for (const String& s : a) seen.push_back(s);
  EXPECT_EQ(seen, (std::vector<String>{u"x", u"y"}));
}

// --- Pointer, object and interface lists --------------------------------------

int gFreed = 0;
class TCounted : public TObject {
 public:
  ~TCounted() override { ++gFreed; }
};

TEST(ObjectList, OwnsObjectsWhenAsked) {
  gFreed = 0;
  {
    TObjectList owning(true);
    owning.Add(new TCounted);
    owning.Add(new TCounted);
    owning.Add(new TCounted);
    // Delete frees one object. Extract hands the next one to the caller without freeing it, so the
    // test deletes it itself, and the list frees the last one when it goes: 3 in all.
    owning.Delete(0);
    EXPECT_EQ(gFreed, 1);
    TObject* kept = owning.GetItem(0);
    EXPECT_EQ(owning.Extract(kept), kept);
    EXPECT_EQ(gFreed, 1);
    delete kept;
  }
  EXPECT_EQ(gFreed, 3);
  gFreed = 0;
  TCounted c1;
  {
    // c1 lives on the stack, so a list that freed it here would destroy it a second time at the
    // end of the test.
    TObjectList plain(false);
    plain.Add(&c1);
  }
  EXPECT_EQ(gFreed, 0);
}

TEST(PointerList, Operations) {
  TList list;
  int a = 3, b = 1, c = 2;
  list.Add(&a);
  list.Add(&b);
  list.Insert(1, &c);
  EXPECT_EQ(list.IndexOf(&c), 1);
  // The callback gets the stored pointers themselves. By value the order becomes b (1), c (2), a
  // (3).
  list.Sort([](void* x, void* y) { return *static_cast<int*>(x) - *static_cast<int*>(y); });
  EXPECT_EQ(list.First(), &b);
  EXPECT_EQ(list.Last(), &a);
  list.Move(0, 2);
  EXPECT_EQ(list.Last(), &b);
  // After the move the order is c, a, b. Remove returns the index the item had, or -1 when it is
  // not there.
  EXPECT_EQ(list.Remove(&a), 1);
  EXPECT_EQ(list.Remove(&a), -1);
  try {
    list.Get(5);
    ADD_FAILURE();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (5)");
  }
  list.Clear();
  EXPECT_THROW(list.First(), EListError);
}

// With one position both scans compare it with itself and the exchange then gets the same index
// twice. Callbacks must therefore cope with equal arguments.
TEST(QuickSortPositions, SingleItemComparesTwiceAndExchangesOnce) {
  int compares = 0, exchanges = 0;
  QuickSortPositions(
      0, 0, [&](Integer, Integer) { return ++compares, 0; }, [&](Integer, Integer) { ++exchanges; });
  EXPECT_EQ(compares, 2);
  EXPECT_EQ(exchanges, 1);
}

TEST(Collation, UpperLowerAndCompare) {
  EXPECT_EQ(AnsiCompareText(u"ŽABA", u"žaba"), 0);
  // When case counts, it breaks the tie between otherwise equal words, and lower case comes first.
  EXPECT_EQ(AnsiCompareStr(u"žaba", u"ŽABA"), -1);
  EXPECT_EQ(AnsiCompareText(u"z", u"ž"), -1);
  EXPECT_EQ(CollateStrings(u"a", u"B", true, false), -1);
}

// AnsiSameText answers printable-ASCII pairs without the collator: over every pair
// drawn from a set of ASCII names (contractions, punctuation, blanks, digits, case),
// it must agree with the collator's answer.
TEST(Collation, SameTextAgreesWithTheCollatorOnAsciiNames) {
  const std::vector<String> names = {u"",       u"a",        u"A",        u"ch",      u"CH",       u"cH",
                                     u"Ch",     u"c",        u"h",        u"c h",     u"c-h",      u"ch ",
                                     u" ch",    u"Row",      u"ROW",      u"Rows",    u"#text",    u"#TEXT",
                                     u"a-b",    u"ab",       u"a'b",      u"a_b",     u"Amount",   u"amount1",
                                     u"x~y",    u"X~Y",      u"Currency", u"currencY", u"1",       u"01",
                                     u"áb",     u"ÁB",       u"ab\x01",  u"AB\x01",  u"čh",     u"ČH"};
  for (const String& a : names)
    for (const String& b : names)
      EXPECT_EQ(AnsiSameText(a, b), AnsiCompareText(a, b) == 0) << U8(a) << " / " << U8(b);
  // Outside printable ASCII the collator decides.
  EXPECT_TRUE(AnsiSameText(u"ŽABA", u"žaba"));
  EXPECT_FALSE(AnsiSameText(u"zaba", u"žaba"));
  // A control character is outside the shortcut's range, so the expected value is asked from the
  // collator and not spelled out.
  EXPECT_EQ(AnsiSameText(u"a\x01", u"A"), AnsiCompareText(u"a\x01", u"A") == 0);
}

}  // namespace

// Sort keys order texts exactly as the collator compares them, for both strengths.
TEST(Collation, SortKeysOrderAsTheCollator) {
  const std::vector<String> texts = {u"",     u"a",    u"A",     u"á",    u"ch",   u"CH",    u"h",
                                     u"c",    u"č",    u"Č",     u"co-op", u"coop", u"ž",     u"Z",
                                     u"žaba", u"ŽABA", u"10",    u"9",    u" x",   u"ľad",  u"lad"};
  // Two strengths times 21 by 21 texts, 882 comparisons. Each pair comes in both orders and each
  // text meets itself, so symmetry and equality are covered as well.
  for (bool ignoreCase : {false, true})
    for (const String& a : texts)
      for (const String& b : texts) {
        std::string ka, kb;
        ASSERT_TRUE(CollationSortKey(a, ignoreCase, true, ka));
        ASSERT_TRUE(CollationSortKey(b, ignoreCase, true, kb));
        // std::string compares bytes as unsigned, so key bytes above 0x7F rank high. The result is
        // brought to -1, 0 or 1 because CollateStrings is compared with it exactly.
        const int byKeys = ka < kb ? -1 : (ka == kb ? 0 : 1);
        EXPECT_EQ(byKeys, CollateStrings(a, b, ignoreCase, true))
            << StringToUtf8(a) << " / " << StringToUtf8(b) << " ignoreCase " << ignoreCase;
      }
}

// The "ansi" and "ansi_ic" collations compared with the locale-aware comparison
// over seeded random words, on UTF-8 and UTF-16 databases: the order of ORDER BY
// and the answers of =, < and > for random pairs, hostile texts among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "adopted/sqlite3/SQLite3DB.h"
#include "platform/text/Collation.h"
#include "tests/support/TempFolder.h"

namespace sqlite3_collation_ref {

// Reduces a comparison result to -1, 0 or 1, since the size of a nonzero result carries no
// meaning.
int Sign(Integer v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

TEST(SQLite3CollationReference, OrderAndEqualityFollowTheLocale) {
  // The fixed seed makes each run draw the same words. The generator runs on across both
  // encodings, so the second database gets other words than the first.
  std::mt19937 rng(5177);
  // "c" followed by "h" spells the same text as the single piece "ch", so a digraph can also arise
  // across a seam. U+1F600 takes two UTF-16 units.
  const std::vector<String> fragments = {u"a", u"A", u"\u00e1", u"\u00c1", u"c", u"ch", u"Ch", u"\u010d", u"\u010c",
                                      u"h", u"z", u"\u017e", u"\u017d", u" ", u"-", u"1", u"\U0001F600", u"\u00e4",
                                      u"\u00f4", u"o"};
  nx_test::TTempFolder folder;
  for (TSQLite3Encoding encoding : {sqeUTF8, sqeUTF16}) {
    TSQLite3Database db;
    db.SetFileName(folder.PathOf(encoding == sqeUTF8 ? "c8.db" : "c16.db"));
    db.SetEncoding(encoding);
    db.Open();
    db.ExecSQL(u"CREATE TABLE t (v TEXT)");
    std::vector<String> words;
    auto insert = db.CreateStatement(u"INSERT INTO t VALUES (?)");
    for (int i = 0; i < 120; ++i) {
      String w;
      // Joins 0 to 4 pieces. Zero leaves an empty word, and duplicates may occur.
      for (int n = static_cast<int>(rng() % 5); n > 0; --n) w += fragments[rng() % fragments.size()];
      words.push_back(w);
      insert->BindText(1, w);
      insert->Step();
      insert->Reset();
    }
    for (bool ic : {false, true}) {
      SCOPED_TRACE(std::string(encoding == sqeUTF8 ? "UTF-8 " : "UTF-16 ") + (ic ? "ansi_ic" : "ansi"));
      auto cmp = [&](const String& a, const String& b) { return ic ? AnsiCompareText(a, b) : AnsiCompareStr(a, b); };
      auto select = db.CreateStatement(ic ? u"SELECT v FROM t ORDER BY v COLLATE ansi_ic"
                                          : u"SELECT v FROM t ORDER BY v COLLATE ANSI");
      std::vector<String> order;
      while (select->Step()) order.push_back(select->ColumnAsText(0));
      // Both copies are sorted by plain code units, so this check does not depend on the collation
      // under test.
      std::vector<String> a = order, b = words;
      std::sort(a.begin(), a.end());
      std::sort(b.begin(), b.end());
      ASSERT_EQ(a, b);  // nothing lost or changed on the way
      // Equal neighbours are allowed, because words that compare as 0 may come in either order.
      for (size_t i = 1; i < order.size(); ++i) EXPECT_LE(cmp(order[i - 1], order[i]), 0) << i;
      // COLLATE binds tighter than the comparison and so belongs to the right operand; SQLite then
      // uses it for the whole comparison.
      auto pair = db.CreateStatement(ic ? u"SELECT ? = ? COLLATE ansi_ic, ? < ? COLLATE ansi_ic, ? > ? COLLATE ansi_ic"
                                        : u"SELECT ? = ? COLLATE ansi, ? < ? COLLATE ansi, ? > ? COLLATE ansi");
      for (int k = 0; k < 300; ++k) {
        const String& x = words[rng() % words.size()];
        // Every fifth pair is a word with itself, so at least 60 of the 300 pairs test equality.
        const String& y = k % 5 == 0 ? x : words[rng() % words.size()];
        for (int p = 0; p < 3; ++p) {
          // The pair goes into parameters 1 and 2, 3 and 4, then 5 and 6, one couple per operator.
          pair->BindText(2 * p + 1, x);
          pair->BindText(2 * p + 2, y);
        }
        ASSERT_TRUE(pair->Step());
        int s = Sign(cmp(x, y));
        EXPECT_EQ(pair->ColumnAsInteger(0), s == 0 ? 1 : 0);
        EXPECT_EQ(pair->ColumnAsInteger(1), s < 0 ? 1 : 0);
        EXPECT_EQ(pair->ColumnAsInteger(2), s > 0 ? 1 : 0);
        pair->Reset();
      }
    }
    // Hostile keys: lone surrogate halves, NUL and text that is no valid UTF-8.
    for (const char16_t* sql : {u"SELECT CAST(X'FF80' AS TEXT) = CAST(X'FF81' AS TEXT) COLLATE ansi",
                                u"SELECT CAST(X'00D8' AS TEXT) < 'a' COLLATE ansi_ic",
                                u"SELECT CAST(X'610062' AS TEXT) = 'a' COLLATE ansi", u"SELECT '' = '' COLLATE ansi_ic"}) {
      // The check is that the comparison ends and yields a row; its answer is left open.
      auto s = db.CreateStatement(sql);
      EXPECT_TRUE(s->Step());
    }
  }
}

}  // namespace sqlite3_collation_ref

// Cursor steps and Locate compared with small models over seeded random moves,
// the extremes of int among them, and names outside ASCII.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "tests/base/lib/cmpl/DataDataSet.h"

using namespace nx_test;

namespace datadataset_nav_ref {

// The cursor of a dataset with n records: a position and the two edge flags.
struct Cursor {
  // The position counts from 0 while RecNo counts from 1. A freshly opened dataset stands on its
  // first row with only bof set.
  int n, pos = 0;
  bool bof = true, eof = false;
  // Returns the signed number of rows really moved. With n = 5 and pos = 1, a move by 10 has room
  // for 3: it returns 3, stops at pos 4 and sets eof. A move by exactly 3 ends on the same row
  // with eof still false. The 64-bit argument keeps the arithmetic clear of overflow at the
  // extremes of int.
  int MoveBy(int64_t k) {
    // A move towards an edge already flagged, or by 0, changes nothing, not even the flags.
    if ((k > 0 && eof) || (k < 0 && bof) || k == 0) return 0;
    bof = eof = false;
    int64_t room = k > 0 ? n - 1 - pos : -pos;
    int64_t step = k > 0 ? std::min(k, room) : std::max(k, room);
    pos += static_cast<int>(step);
    if (k > 0 && k > room) eof = true;
    if (k < 0 && k < room) bof = true;
    return static_cast<int>(step);
  }
};

TEST(DataDataSetNavigationReference, RandomStepsAndBookmarks) {
  // The fixed seed repeats the same moves in every run, so a failing round and step can be found
  // again.
  std::mt19937 rng(10108);
  for (int round = 0; round < 40; ++round) {
    TDataSetScope d;
    int n = 1 + static_cast<int>(rng() % 6);
    // At most six rows, so one digit is enough and the name tells the row's index.
    for (int i = 0; i < n; ++i) d->AddRow(u"r" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
    d->Open();
    Cursor c{n};
    std::vector<std::pair<TBookmark, int>> marks;
    for (int step = 0; step < 60; ++step) {
      std::string what;
      switch (rng() % 8) {
        case 0: {
          const int64_t moves[] = {INT_MIN, INT_MAX, INT_MIN + 1, -1, 0, 1, 2, -2, n, -n};
          int64_t k = moves[rng() % std::size(moves)];
          what = "MoveBy(" + std::to_string(k) + ")";
          int want = c.MoveBy(k);
          ASSERT_EQ(d->MoveBy(static_cast<Integer>(k)), want) << what;
          break;
        }
        case 1:
          what = "First";
          d->First();
          // First clears eof even when the only row is also the last.
          c.pos = 0, c.bof = true, c.eof = false;
          break;
        case 2:
          what = "Last";
          d->Last();
          c.pos = n - 1, c.bof = false, c.eof = true;
          break;
        case 3:
          what = "Next";
          d->Next();
          c.MoveBy(1);
          break;
        case 4:
          what = "Prior";
          d->Prior();
          c.MoveBy(-1);
          break;
        case 5: {
          const int values[] = {INT_MIN, -1, 0, 1, n, n + 1, INT_MAX, 1 + static_cast<int>(rng() % n)};
          int v = values[rng() % std::size(values)];
          what = "SetRecNo(" + std::to_string(v) + ")";
          d->SetRecNo(v);
          // A record number outside 1..n leaves the position where it was.
          if (v >= 1 && v <= n) c.pos = v - 1;
          // The edge flags after a jump are the dataset base's; carry them on.
          c.bof = d->Bof();
          c.eof = d->Eof();
          break;
        }
        case 6:
          what = "GetBookmark";
          // No row is added or removed during a round, so every mark stays valid until its end.
          marks.emplace_back(d->GetBookmark(), c.pos);
          break;
        default:
          // Nothing has moved yet in this step, so the checks below are skipped.
          if (marks.empty()) continue;
          auto& [mark, pos] = marks[rng() % marks.size()];
          what = "GotoBookmark";
          d->GotoBookmark(mark);
          // A jump to a bookmark clears both flags, even when it lands on the first or last row.
          c.pos = pos, c.bof = false, c.eof = false;
          break;
      }
      const std::string where = "round " + std::to_string(round) + " step " + std::to_string(step) + " " + what;
      ASSERT_EQ(d->RecNo(), c.pos + 1) << where;
      ASSERT_EQ(d->FieldByName(u"NAME")->AsString(), u"r" + std::u16string(1, static_cast<char16_t>(u'0' + c.pos)))
          << where;
      ASSERT_EQ(d->Bof(), c.bof) << where;
      ASSERT_EQ(d->Eof(), c.eof) << where;
    }
  }
}

// Upper case of the letters the names below use.
String Up(const String& s) {
  String r = s;
  for (char16_t& ch : r) {
    // Upper and lower case of the ASCII letters lie 32 apart; the accented letters are listed one
    // by one.
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - 32);
    else if (ch == u'\u010d') ch = u'\u010c';
    else if (ch == u'\u0161') ch = u'\u0160';
    else if (ch == u'\u0165') ch = u'\u0164';
    else if (ch == u'\u00e1') ch = u'\u00c1';
  }
  return r;
}

TEST(DataDataSetNavigationReference, LocateOnNamesOutsideAscii) {
  std::mt19937 rng(10110);
  const std::vector<String> names = {u"\u010daj", u"\u010cAJ", u"\u0161\u0165ava", u"\u0160\u0164AVA", u"alfa",
                                     u"Alfa", u"\u00e1no", u"ano", u"\u010d"};
  for (int round = 0; round < 40; ++round) {
    TDataSetScope d;
    std::vector<String> rows;
    for (int i = 1 + static_cast<int>(rng() % 6); i > 0; --i) {
      rows.push_back(names[rng() % names.size()]);
      d->AddRow(rows.back());
    }
    d->Open();
    for (int k = 0; k < 30; ++k) {
      String name = names[rng() % names.size()];
      // A prefix of any length from empty to the whole name. An empty value matches every row when
      // partial and none otherwise.
      String value = name.substr(0, rng() % (name.size() + 1));
      bool partial = rng() % 2, caseless = rng() % 2;
      int start = static_cast<int>(rng() % rows.size());
      d->SetRecNo(start + 1);
      auto matches = [&](const String& field) {
        // A field shorter than the value is taken whole and cannot match, as the lengths differ.
        String f = partial ? field.substr(0, value.size()) : field;
        return caseless ? Up(f) == Up(value) : f == value;
      };
      int want = -1;
      // The current row is tried first, then the rows from the top. With "alfa", "ano", "alfa" and
      // the cursor on the third, a search for "alfa" stays there and does not go to the first.
      if (matches(rows[start])) want = start;
      for (int i = 0; want < 0 && i < static_cast<int>(rows.size()); ++i)
        if (matches(rows[i])) want = i;
      std::string where = "round " + std::to_string(round) + " " + StringToUtf8(value) + (partial ? " partial" : "") +
                          (caseless ? " caseless" : "");
      ASSERT_EQ(d->Locate(u"NAME", Variant(value), partial, caseless), want >= 0) << where;
      // A search that finds nothing leaves the cursor on the row it started from.
      ASSERT_EQ(d->RecNo(), (want >= 0 ? want : start) + 1) << where;
    }
  }
}

}  // namespace datadataset_nav_ref

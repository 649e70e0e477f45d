// Sorting compared with a reference written from the sort's rules: the value comparison
// per field type, NULLs, the case and descending flags, the identity tie-break and the
// quick sort that orders the rows (no NaN among the floats: a NaN compares equal to every
// number, and no order of rows holding one is more right than another). Random rows with values at the extremes of their types
// and random field lists (fixed seed; the seed and the sort are printed on a mismatch).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

#include "adopted/nal/mt/MtMemDS.h"
#include "nx/zud/text/iZUDStrings.h"
#include "tests/adopted/nal/mt/MemTableFixture.h"

using namespace nx_test;

namespace {

// The columns: 0 smallint, 1 integer, 2 word, 3 largeint, 4 boolean, 5 float, 6 wide string.
constexpr int kColumns = 7;
const char16_t* const kNames[kColumns] = {u"S", u"I", u"W", u"L", u"B", u"F", u"T"};

struct RefRow {
  int id;  // creation order
  std::optional<Int64> ints[5];
  std::optional<double> f;
  std::optional<String> t;
};

int Sign(Int64 v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int CompareValues(const RefRow& a, const RefRow& b, int col, bool ci) {
  if (col < 4) return Sign(*a.ints[col] < *b.ints[col] ? -1 : *a.ints[col] > *b.ints[col] ? 1 : 0);
  if (col == 4) return (*a.ints[4] != 0) == (*b.ints[4] != 0) ? 0 : (*a.ints[4] != 0 ? 1 : -1);
  if (col == 5) return *a.f > *b.f ? 1 : *a.f < *b.f ? -1 : 0;
  Integer r = ci ? ZUDString::CompareTextWithStringSort(*a.t, *b.t, true)
                 : ZUDString::CompareStrWithStringSort(*a.t, *b.t, true);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

bool Has(const RefRow& r, int col) {
  return col < 5 ? r.ints[col].has_value() : col == 5 ? r.f.has_value() : r.t.has_value();
}

int CompareRows(const RefRow& a, const RefRow& b, const std::vector<int>& cols, bool ci, bool desc) {
  for (int c : cols) {
    int r;
    if (Has(a, c) && Has(b, c)) r = CompareValues(a, b, c, ci);
    else if (Has(a, c)) r = 1;
    else if (Has(b, c)) r = -1;
    else r = 0;
    if (desc) r = -r;
    if (r) return r;
  }
  int r = a.id > b.id ? 1 : a.id < b.id ? -1 : 0;
  return desc ? -r : r;
}

// The quick sort over positions L..R as the sort's rules give it.
void QuickSort(std::vector<RefRow>& rows, int L, int R, const std::vector<int>& cols, bool ci, bool desc) {
  int I;
  do {
    I = L;
    int J = R;
    RefRow pivot = rows[(unsigned(L) + unsigned(R)) / 2];
    do {
      while (CompareRows(rows[I], pivot, cols, ci, desc) < 0) ++I;
      while (CompareRows(rows[J], pivot, cols, ci, desc) > 0) --J;
      if (I <= J) {
        std::swap(rows[I], rows[J]);
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) QuickSort(rows, L, J, cols, ci, desc);
    L = I;
  } while (I < R);
}

String RowText(TDataSet* t) {
  String s;
  for (int c = 0; c < kColumns; ++c) {
    TField* f = t->FieldByName(kNames[c]);
    s += f->IsNull() ? String(u"<null>") : f->AsString();
    s += u"|";
  }
  return s;
}

String RefText(const RefRow& r) {
  auto num = [](Int64 v) { return Utf8ToString(std::to_string(v)); };
  String s;
  for (int c = 0; c < 4; ++c) s += (r.ints[c] ? num(*r.ints[c]) : String(u"<null>")) + u"|";
  s += (r.ints[4] ? String(*r.ints[4] ? u"True" : u"False") : String(u"<null>")) + u"|";
  return s;  // the float and text columns are compared through the row's text below
}

void CheckOrder(TMtMemoryData* t, const std::vector<RefRow>& want, const std::string& where) {
  ASSERT_EQ(t->RecordCount(), Integer(want.size())) << where;
  t->First();
  for (size_t i = 0; i < want.size(); ++i, t->Next()) {
    ASSERT_FALSE(t->Eof()) << where;
    String got = RowText(t);
    String head = RefText(want[i]);
    ASSERT_EQ(StringToUtf8(got.substr(0, head.size())), StringToUtf8(head)) << where << " row " << i;
    TField* f = t->FieldByName(u"F");
    ASSERT_EQ(f->IsNull(), !want[i].f.has_value()) << where << " row " << i;
    if (want[i].f) {
      double g = f->AsFloat(), w = *want[i].f;
      ASSERT_TRUE((std::isnan(g) && std::isnan(w)) || (g == w && std::signbit(g) == std::signbit(w)))
          << where << " row " << i << " float " << g << " wanted " << w;
    }
    TField* x = t->FieldByName(u"T");
    ASSERT_EQ(x->IsNull(), !want[i].t.has_value()) << where << " row " << i;
    if (want[i].t) ASSERT_EQ(StringToUtf8(x->AsString()), StringToUtf8(*want[i].t)) << where << " row " << i;
  }
}

void RunSorts(uint32_t seed) {
  std::mt19937 rng(seed);
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto t = NewTable({{u"S", ftSmallint}, {u"I", ftInteger}, {u"W", ftWord}, {u"L", ftLargeint},
                     {u"B", ftBoolean}, {u"F", ftFloat}, {u"T", ftWideString, 10}});
  static const Int64 smalls[] = {-32768, -1, 0, 1, 32767};
  static const Int64 ints[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
  static const Int64 words[] = {0, 1, 255, 256, 32767, 32768, 65535};
  static const Int64 larges[] = {INT64_MIN, INT64_MIN + 1, Int64(INT_MIN) - 1, -1, 0, 1, Int64(INT_MAX) + 1,
                                 INT64_MAX - 1, INT64_MAX};
  std::vector<double> floats = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::max(),
                                -1.5, -0.0, 0.0, std::numeric_limits<double>::denorm_min(), 1.5,
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::infinity()};
  static const char16_t* texts[] = {u"", u"a", u"A", u"b", u"č", u"Č", u"ch", u"h", u"z", u"Ž", u"co-op", u"coop",
                                    u"\u00E1", u"a\u0301", u"1", u"10", u"9", u"ß", u"ss", u"\U0001F600"};
  std::vector<RefRow> rows;
  const int n = 150 + int(below(100));
  for (int i = 0; i < n; ++i) {
    RefRow r;
    r.id = i;
    t->Append();
    const Int64* pools[] = {smalls, ints, words, larges};
    const size_t sizes[] = {5, 7, 7, 9};
    for (int c = 0; c < 4; ++c)
      if (below(6)) {
        r.ints[c] = pools[c][below(sizes[c])];
        if (c == 3) t->FieldByName(kNames[c])->SetAsLargeInt(*r.ints[c]);
        else t->FieldByName(kNames[c])->SetAsInteger(Integer(*r.ints[c]));
      }
    if (below(6)) {
      bool b = below(2);
      r.ints[4] = b;
      t->FieldByName(u"B")->SetAsBoolean(b);
    }
    if (below(6)) {
      r.f = floats[below(floats.size())];
      t->FieldByName(u"F")->SetAsFloat(*r.f);
    }
    if (below(6)) {
      r.t = texts[below(20)];
      t->FieldByName(u"T")->SetAsString(*r.t);
    }
    t->Post();
    rows.push_back(r);
  }
  for (int round = 0; round < 60; ++round) {
    std::vector<int> cols;
    String names;
    size_t k = below(4);
    for (size_t i = 0; i < k; ++i) {
      int c = int(below(kColumns));
      cols.push_back(c);
      names += (i ? u";" : u"") + String(kNames[c]);
    }
    bool ci = below(2), desc = below(2);
    std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round) + " fields " +
                        StringToUtf8(names) + (ci ? " ci" : "") + (desc ? " desc" : "");
    // The sort starts from the order the table has now, as the reference does.
    std::vector<RefRow> want = rows;
    if (!want.empty()) QuickSort(want, 0, int(want.size()) - 1, cols, ci, desc);
    t->SortOnFields(names, ci, desc);
    CheckOrder(t.get(), want, where);
    if (testing::Test::HasFatalFailure()) return;
    rows = want;
  }
}

TEST(MtMemoryDataSortReference, RandomRowsSortAsTheRulesSay) { RunSorts(0x10102); }

}  // namespace

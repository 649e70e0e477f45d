// The sort reads every value once; its result must be the order the row comparison
// (CompareMemoryRecords) defines: sort fields with NULL first, collation for texts,
// the identity last, descending reversing it all.
#include <gtest/gtest.h>

#include <cstdint>

#include "adopted/nal/mt/MtMemDS.h"
#include "tests/adopted/nal/mt/MemTableFixture.h"

using namespace nx_test;

namespace {

class TComparingTable : public TMtMemoryData {
 public:
  using TMtMemoryData::CompareMemoryRecords;
  using TMtMemoryData::TMtMemoryData;
};

TEST(MtMemoryDataSortOrder, EveryNeighbourPairComparesBelowByTheRowComparison) {
  auto t = NewTable<TComparingTable>(
      {{u"S", ftString, 8}, {u"W", ftWideString, 8}, {u"I", ftInteger}, {u"F", ftFloat}, {u"L", ftLargeint},
       {u"B", ftBoolean}, {u"G", ftGuid, 38}, {u"D", ftDateTime}, {u"Y", ftBytes, 2}});
  const char16_t* texts[] = {u"čaj", u"Čaj", u"cukor", u"chlieb", u"hrad", u"Žaba", u"zebra", u"", u"co-op", u"coop"};
  for (Integer i = 0; i < 60; ++i) {
    t->Append();
    // Values repeat at different periods, with NULLs among them, so keys tie across fields.
    if (i % 7) t->FieldByName(u"S")->SetAsString(texts[i % 10]);
    if (i % 5) t->FieldByName(u"W")->SetAsString(texts[(i * 3) % 10]);
    if (i % 4) t->FieldByName(u"I")->SetAsInteger((i * 7) % 5 - 2);
    if (i % 6) t->FieldByName(u"F")->SetAsFloat(((i * 5) % 4) * 0.5 - 1);
    if (i % 3) t->FieldByName(u"L")->SetAsLargeInt((Int64(i % 3) << 40) - 1);
    t->FieldByName(u"B")->SetAsBoolean(i % 2 == 0);
    if (i % 9) t->FieldByName(u"G")->SetAsString(i % 2 ? u"{ABC}" : u"{abc}");
    t->FieldByName(u"D")->SetAsDateTime(45000 + (i % 3) * 0.25);
    t->Post();
  }
  const char16_t* orders[] = {u"S",   u"W",   u"I",      u"F",       u"L",   u"B",
                              u"G",   u"D",   u"Y",      u"S;I",     u"W;F", u"I;S;L",
                              u"B;W", u"G;S", u"Y;I;W",  u"F;D;S;L", u""};
  for (const char16_t* fields : orders)
    for (bool caseInsensitive : {false, true})
      for (bool descending : {false, true}) {
        SCOPED_TRACE(StringToUtf8(fields) + (caseInsensitive ? " ci" : "") + (descending ? " desc" : ""));
        t->SortOnFields(u"", false, false);  // back to creation order first
        t->SortOnFields(fields, caseInsensitive, descending);
        for (Integer i = 0; i + 1 < t->RecordCount(); ++i)
          ASSERT_LT(t->CompareMemoryRecords(t->Records(i), t->Records(i + 1)), 0) << "rows " << i << ", " << i + 1;
      }
}

// One integer field sorts by the bytes of its values and identities: values across the
// whole signed range and more rows than one byte of identities counts must still come
// out in the row comparison's order, ties and rows without a value included.
TEST(MtMemoryDataSortOrder, OneIntegerFieldOverTheWholeRangeOfValuesAndIdentities) {
  auto t = NewTable<TComparingTable>({{u"I", ftInteger}, {u"L", ftLargeint}});
  const Integer ints[] = {INT32_MIN, -65537, -256, -1, 0, 1, 255, 256, 65536, INT32_MAX};
  const Int64 larges[] = {INT64_MIN, -(Int64(1) << 40), -257, -1, 0, 1, 257, Int64(1) << 40, INT64_MAX};
  for (Integer i = 0; i < 700; ++i) {
    t->Append();
    if (i % 11) t->FieldByName(u"I")->SetAsInteger(ints[(i * 7) % 10]);
    const Int64 large = larges[(i * 5) % 9];
    if (i % 13) t->FieldByName(u"L")->SetAsLargeInt(large == INT64_MAX ? large - i % 3 : large + i % 3);
    t->Post();
  }
  // From creation order, and from the other field's descending order (identities mixed).
  for (const char16_t* fields : {u"I", u"L"})
    for (const char16_t* before : {u"", u"I", u"L"})
      for (bool descending : {false, true}) {
        SCOPED_TRACE(StringToUtf8(fields) + " after " + StringToUtf8(before) + (descending ? " desc" : ""));
        t->SortOnFields(before, false, *before != u'\0');
        t->SortOnFields(fields, false, descending);
        for (Integer i = 0; i + 1 < t->RecordCount(); ++i)
          ASSERT_LT(t->CompareMemoryRecords(t->Records(i), t->Records(i + 1)), 0) << "rows " << i << ", " << i + 1;
      }
}

}  // namespace

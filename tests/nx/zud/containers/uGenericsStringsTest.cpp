/*
 * Checks a string list that keeps a data value beside each string: sorted insertion under the
 * three duplicates policies, deletion, index errors and the interface GUID. The lists come from
 * the factory and are used through their interface, and Pairs reads strings and values back
 * together, so a value that lost its string would show.
 */
#include <gtest/gtest.h>

#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/containers/uGenericsStrings.h"

namespace {

std::vector<std::pair<String, String>> Pairs(const TIntfPtr<INxStrings<String>>& list) {
  std::vector<std::pair<String, String>> r;
  for (Integer i = 0; i < list->GetCount(); ++i) r.emplace_back(list->GetString(i), list->GetDataValue(i));
  return r;
}

TEST(NxStrings, SortedAddsKeepValuesWithTheirStrings) {
  struct Row {
    TDuplicates dup;
    Integer result;  // -1: raises
    std::vector<std::pair<String, String>> items;
  } rows[] = {
      {dupIgnore, 0, {{u"a", u"1"}, {u"b", u"2"}}},
      {dupAccept, 0, {{u"A", u"3"}, {u"a", u"1"}, {u"b", u"2"}}},
      {dupError, -1, {{u"a", u"1"}, {u"b", u"2"}}},
  };
  // "A" arrives when "a" and "b" are stored. dupIgnore returns 0, the place of "a", and drops the
  // 3; dupAccept inserts before "a"; dupError raises and leaves the list as it was.
  for (const auto& r : rows) {
    auto list = CFxCollectionsFactory<String>::NewStrings();
    list->SetSorted(true);
    list->SetDuplicates(r.dup);
    EXPECT_EQ(list->AddData(u"b", u"2"), 0);
    EXPECT_EQ(list->AddData(u"a", u"1"), 0);
    if (r.result < 0) EXPECT_THROW(list->AddData(u"A", u"3"), EStringListError);
    else EXPECT_EQ(list->AddData(u"A", u"3"), r.result);
    EXPECT_EQ(Pairs(list), r.items) << int(r.dup);
    EXPECT_EQ(list->IndexOf(u"B"), static_cast<Integer>(r.items.size()) - 1);
  }
}

TEST(NxStrings, DeleteRenumbersAndIndexErrors) {
  auto list = CFxCollectionsFactory<Integer>::NewStrings();
  list->AddData(u"c", 3);
  list->AddData(u"a", 1);
  list->AddData(u"b", 2);
  list->SetSorted(true);
  list->Delete(0);  // "a", stored second
  // Sorting had put "a" at 0 although it was added second. After its removal "b" and "c" move down
  // to 0 and 1, and 2 and 3 must move with them.
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(list->GetDataValue(0), 2);
  EXPECT_EQ(list->GetDataValue(1), 3);
  list->SetDataValue(1, 30);
  EXPECT_EQ(list->GetDataValue(list->IndexOf(u"c")), 30);
  EXPECT_THROW(list->GetDataValue(-1), EStringListError);
  EXPECT_THROW(list->GetDataValue(2), EStringListError);
  list->Clear();
  EXPECT_EQ(list->GetCount(), 0);
  EXPECT_EQ(list->AddData(u"x", 9), 0);
  EXPECT_EQ(list->GetDataValue(0), 9);
}

TEST(NxStrings, AnswersItsGuidForEveryType) {
  TIntfPtr<INxStrings<Integer>> ints = CFxCollectionsFactory<Integer>::NewStrings();
  EXPECT_EQ(INxStrings<Integer>::IID, INxStrings<String>::IID);
  EXPECT_TRUE(Supports<INxStrings<Integer>>(ints));
}

}  // namespace

/*
 * Pins down the bank tables and the driver's constants: which banks belong to a country and in
 * what order, their names, codes and BICs, and the driver's own identity. Country lists are filled
 * into an array the caller passes, and membership is checked against the same lists. One BIC
 * depends on the day the tables start, so it is checked in child processes under a pinned clock.
 * The remaining tests cover the choice between local and foreign payments and the texts of the
 * settings.
 */
#include <gtest/gtest.h>

#include "base/lib/vur/uVURConsts.h"
#include "nx/zud/runtime/iLocalization.h"
#include "tests/PinnedClock.h"

#include <algorithm>
#include <cstdlib>

namespace {

TEST(Banks, CountryLists) {
  TNxVURBankArray sk;
  CFxVURBankCommon::BanksForCountry(u"SK", sk);
  EXPECT_EQ(sk.size(), 15u);
  EXPECT_EQ(sk[13], hbbTarvoBanka_SK);
  TNxVURBankArray cz;
  CFxVURBankCommon::BanksForCountry(u"CZ", cz);
  EXPECT_EQ(cz.size(), 34u);
  TNxVURBankArray ch;
  CFxVURBankCommon::BanksForCountry(u"CH", ch);
  EXPECT_EQ(ch.size(), 5u);
  // The array starts with a bank in it, so a call that cleared it for an unknown country would be
  // noticed.
  TNxVURBankArray untouched = {hbbFio_SK};
  CFxVURBankCommon::BanksForCountry(u"AT", untouched);
  EXPECT_EQ(untouched, (TNxVURBankArray{hbbFio_SK}));

  EXPECT_TRUE(CFxVURBankCommon::IsBankForCountry(u"SK", hbbTarvoBanka_SK));
  // Veltra has the same bank code as Tarvo Banka but is not in the Slovak list, so a shared code
  // does not make a bank a member.
  EXPECT_FALSE(CFxVURBankCommon::IsBankForCountry(u"SK", hbbVeltra_SK));
  EXPECT_FALSE(CFxVURBankCommon::IsBankForCountry(u"sk", hbbTarvoBanka_SK));
  // The driver offers exactly the Slovak list, in the same order.
  EXPECT_EQ(CFxHBDriverCommon::CountryBanks(), sk);
}

TEST(Banks, CountryListsInTheirOrderAndCodesComparedExactly) {
  auto banks = [](std::initializer_list<int> AOrdinals) {
    TNxVURBankArray r;
    for (int o : AOrdinals) r.push_back(static_cast<TNxVURBank>(o));
    return r;
  };
  // Ordinal 59 is hbbFio_SK, the value the array is seeded with below, so {59} marks a code that
  // has no list. The explicit length 3 keeps the zero character in "SK\0"; without it the text
  // would equal "SK" and find the Slovak list.
  struct {
    String code;
    TNxVURBankArray expected;
  } cases[] = {
      {u"CZ", banks({1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                     18, 19, 20, 21, 22, 23, 24, 26, 27, 34, 38, 42, 44, 45, 46, 48, 53})},
      {u"SK", banks({25, 28, 29, 30, 31, 32, 33, 35, 36, 37, 39, 40, 41, 52, 47})},
      {u"CH", banks({54, 55, 56, 57, 58})},
      {u"", banks({59})},
      {u"cz", banks({59})},
      {u"SK ", banks({59})},
      {u"S", banks({59})},
      {String(u"SK\0", 3), banks({59})},
      {u"ČZ", banks({59})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.code));
    TNxVURBankArray got = {hbbFio_SK};  // a code with no list leaves what the caller passed
    CFxVURBankCommon::BanksForCountry(c.code, got);
    EXPECT_EQ(got, c.expected);
    for (int b = 0; b < 60; ++b) {
      // The second condition excludes the marker: for "cz" the bank 59 is found in {59}, yet it
      // belongs to no list there and must give false.
      bool listed = std::find(c.expected.begin(), c.expected.end(), static_cast<TNxVURBank>(b)) != c.expected.end() &&
                    c.expected != banks({59});
      EXPECT_EQ(CFxVURBankCommon::IsBankForCountry(c.code, static_cast<TNxVURBank>(b)), listed) << b;
    }
  }
}

TEST(Banks, DriverBankIdentity) {
  EXPECT_EQ(static_cast<int>(cDriverBank), 52);
  EXPECT_EQ(CFxVURBankCommon::BankCode(hbbTarvoBanka_SK), u"9630");
  EXPECT_EQ(CFxVURBankCommon::BankBIC(hbbTarvoBanka_SK), u"TRVBSKBX");
  // Both banks answer with 9630, so a bank code alone cannot tell them apart.
  EXPECT_EQ(CFxVURBankCommon::BankCode(hbbVeltra_SK), u"9630");
  EXPECT_EQ(cDriverID.ToString(), u"{CE427BD4-12F0-4353-8440-03D9D1031C73}");
}

// The bank tables start once, with the day of that start (the module's attach starts
// them): started before 7 June 2015, Expobank's BIC is the one it had then. Each start
// runs in a process of its own, so the tables start there under the pinned clock.
TEST(BanksDeathTest, ExpobanksBICIsThatOfTheDayTheTablesStart) {
  // The "threadsafe" style runs the test program again for the child instead of only forking it,
  // so the child does not inherit tables already started in this process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Day 42162 is 7 June 2015, so the first two rows are the last day of the old BIC and the first
  // day of the new one.
  struct {
    TDateTime day;
    const char16_t* bic;
  } cases[] = {{42161, u"SOLACZPP"}, {42162, u"EXPNCZPP"}, {46000, u"EXPNCZPP"}};
  for (const auto& c : cases) {
    // The child reports through its exit code, 0 when the BIC matches. The empty pattern accepts
    // whatever it prints.
    EXPECT_EXIT(
        {
          TPinnedClock clock(c.day + 0.5, "UTC");
          CFxVURBankCommon::StartTables();
          TPinnedClock later(46000, "UTC");  // a later day changes nothing once started
          std::_Exit(CFxVURBankCommon::BankBIC(hbbExpobank_CZ) == c.bic ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << c.day;
  }
}

TEST(Banks, LocalPaymentAccordingDriver) {
  bool local = true;
  // Automatic returns true and leaves the flag as the caller set it, which is why both starting
  // values are tried.
  EXPECT_TRUE(CFxHBDriverCommon::LocalPaymentAccordingDriver(potAutomatic, local));
  EXPECT_TRUE(local);
  local = false;
  EXPECT_TRUE(CFxHBDriverCommon::LocalPaymentAccordingDriver(potAutomatic, local));
  EXPECT_FALSE(local);
  // A fixed type returns false and overwrites the flag. The flag holds the opposite value before
  // both calls, so the write is visible.
  EXPECT_FALSE(CFxHBDriverCommon::LocalPaymentAccordingDriver(potLocal, local));
  EXPECT_TRUE(local);
  EXPECT_FALSE(CFxHBDriverCommon::LocalPaymentAccordingDriver(potForeign, local));
  EXPECT_FALSE(local);
}

TEST(Banks, DriverIsUsedInItsHomeLand) {
  // The Slovak build and the Slovak driver.
  EXPECT_EQ(CFxLocalization::Kind(), CFxLocalization::lkSlovak);
  EXPECT_TRUE(CFxHBDriverCommon::IsDriverUsedInHomeLand());
}

// The rows of the bank tables that the drivers read, and the texts of the SEPA settings.
TEST(Banks, TableRowsAndSettingTexts) {
  // hbbNone has a name to display but an empty code and BIC, so an empty code stands for no bank
  // chosen.
  struct {
    TNxVURBank bank;
    const char16_t *name, *code, *bic;
  } rows[] = {
      {hbbNone, u"<\u017Diadna>", u"", u""},
      {hbbBNP_CZ, u"BNP-Dresdner Bank", u"XXXX", u"BNDBCZPX"},
      {hbbVeltra_SK, u"Veltra Bank (zru\u0161ena, nyn\u00ED Tarvo Banka)", u"9630", u"TRVBSKBX"},
      {hbbTarvoBanka_SK, u"Tarvo Banka", u"9630", u"TRVBSKBX"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(int(r.bank));
    EXPECT_EQ(CFxVURBankCommon::BankName(r.bank), r.name);
    EXPECT_EQ(CFxVURBankCommon::BankCode(r.bank), r.code);
    EXPECT_EQ(CFxVURBankCommon::BankBIC(r.bank), r.bic);
  }
  EXPECT_EQ(CFxVURBankCommon::BankName(hbbExpobank_CZ), u"Expobank");
  EXPECT_EQ(CFxVURBankCommon::BankCode(hbbExpobank_CZ), u"4000");
  // The String wrapper makes the comparison go by characters; two raw pointers would be compared
  // by address.
  EXPECT_EQ(String(cDriverName), u"TarvoBanka");
  EXPECT_EQ(cDriverSupportedStructureID, 1);
  EXPECT_EQ(cDriverWhoIsWho, 37004);
  // The texts are found by position, so an entry inserted before one of these indexes would shift
  // them and fail here.
  EXPECT_EQ(String(cSEPAPaymentOrderModes[3]), u"SEPA ISO XML pre v\u0161etky zahrani\u010Dn\u00E9 pr\u00EDkazy");
  EXPECT_EQ(String(cSEPAStatementModes[2]), u"Pou\u017E\u00EDva\u0165 oba form\u00E1ty naraz");
  EXPECT_EQ(String(cSEPAMessageVersions[2]), u"pain.001.001.09");
}

}  // namespace

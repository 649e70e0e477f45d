#include <gtest/gtest.h>

#include "base/lib/vur/uVURConsts.h"
#include "nx/zud/iLocalization.h"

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
  TNxVURBankArray untouched = {hbbFio_SK};
  CFxVURBankCommon::BanksForCountry(u"AT", untouched);
  EXPECT_EQ(untouched, (TNxVURBankArray{hbbFio_SK}));

  EXPECT_TRUE(CFxVURBankCommon::IsBankForCountry(u"SK", hbbTarvoBanka_SK));
  EXPECT_FALSE(CFxVURBankCommon::IsBankForCountry(u"SK", hbbVeltra_SK));
  EXPECT_FALSE(CFxVURBankCommon::IsBankForCountry(u"sk", hbbTarvoBanka_SK));
  EXPECT_EQ(CFxHBDriverCommon::CountryBanks(), sk);
}

TEST(Banks, DriverBankIdentity) {
  EXPECT_EQ(static_cast<int>(cDriverBank), 52);
  EXPECT_EQ(CFxVURBankCommon::BankCode(hbbTarvoBanka_SK), u"9630");
  EXPECT_EQ(CFxVURBankCommon::BankBIC(hbbTarvoBanka_SK), u"TRVBSKBX");
  EXPECT_EQ(CFxVURBankCommon::BankCode(hbbVeltra_SK), u"9630");
  EXPECT_EQ(cDriverID.ToString(), u"{CE427BD4-12F0-4353-8440-03D9D1031C73}");
  CFxVURBankCommon::InitializeTables(42161);
  EXPECT_EQ(CFxVURBankCommon::BankBIC(hbbExpobank_CZ), u"SOLACZPP");
  CFxVURBankCommon::InitializeTables(42162);
  EXPECT_EQ(CFxVURBankCommon::BankBIC(hbbExpobank_CZ), u"EXPNCZPP");
}

TEST(Banks, LocalPaymentAccordingDriver) {
  bool local = true;
  EXPECT_TRUE(CFxHBDriverCommon::LocalPaymentAccordingDriver(potAutomatic, local));
  EXPECT_TRUE(local);
  local = false;
  EXPECT_TRUE(CFxHBDriverCommon::LocalPaymentAccordingDriver(potAutomatic, local));
  EXPECT_FALSE(local);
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

}  // namespace

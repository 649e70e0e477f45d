#include <gtest/gtest.h>

#include "base/lib/Core/model/aClasses.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "platform/runtime/SysUtils.h"
#include "tests/support/BankAccountReference.h"

#include <random>

namespace {

TEST(IBAN, Recognition) {
  struct {
    const char16_t* text;
    bool isIban;
  } cases[] = {
      {u"SK3112000000198742637541", true},
      {u"SK31 1200 0000 1987 4263 7541", true},  // groups with blanks
      {u"DE89370400440532013000", true},
      {u"GB82WEST12345698765432", true},
      {u"SK3212000000198742637541", false},  // wrong check digits
      {u"sk3112000000198742637541", false},  // lower-case country letters
      {u"XX3112000000198742637541", false},  // no such country
      {u"--00", false},
      {u"SK31", false},                       // too short
      {u"", false},
      {u"SK31120000001987426375411234567890ab", false},  // 36 characters
  };
  for (auto& c : cases) EXPECT_EQ(IsIBAN(c.text), c.isIban) << StringToUtf8(c.text);
}

TEST(IBAN, CheckDigitsAndMod97) {
  EXPECT_EQ(IBANToDigits(u"SK00"), u"282000");
  EXPECT_EQ(IBANToDigits(u"a-"), u"0000");
  EXPECT_EQ(IBANMod97(u"0"), 0);
  EXPECT_EQ(IBANMod97(u"97"), 0);
  EXPECT_EQ(IBANMod97(u"98"), 1);
  EXPECT_EQ(IBANMod97(u"3214282912345698765432161182"), 1);  // GB82 WEST..., rearranged
  EXPECT_EQ(IBANCheckDigits(u"12000000198742637541SK00"), u"31");
  EXPECT_EQ(IBANCheckDigits(u"12000000198742637541282000"), u"31");
  // The check digits are those of the digits the text stands for, two always; the
  // remainder is that of the whole number, however long.
  for (const char16_t* text : {u"", u"00", u"a-b", u"ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ00", u"1200 0000/1987 SK00",
                               u"96", u"9999999999999999999999999999999999999999", u"DE89370400440532013000DE00"}) {
    const int mod = IBANMod97(IBANToDigits(text));
    const String expected = mod > 88 ? u"0" + IntToStr(98 - mod) : IntToStr(98 - mod);
    EXPECT_EQ(IBANCheckDigits(text), expected) << StringToUtf8(text);
  }
  String digits;
  int64_t wide = 0;
  for (int i = 0; i < 14; ++i) {
    digits += static_cast<char16_t>(u'0' + (i * 7 + 3) % 10);
    wide = wide * 10 + (i * 7 + 3) % 10;
    EXPECT_EQ(IBANMod97(digits), static_cast<int>(wide % 97)) << StringToUtf8(digits);
  }
}

TEST(IBAN, MakeIBAN) {
  EXPECT_EQ(MakeIBAN(u"19-8742637541/1200", u"SK"), u"SK3112000000198742637541");
  EXPECT_EQ(MakeIBAN(u"SK31 1200 0000 1987 4263 7541", u"CZ"), u"SK31 1200 0000 1987 4263 7541");
  String empty = MakeIBAN(u"", u"SK");
  EXPECT_EQ(empty.size(), 4u);
  EXPECT_EQ(empty.substr(0, 2), u"SK");
  EXPECT_EQ(empty, u"SK" + IBANCheckDigits(u"SK00"));
  EXPECT_TRUE(IsIBAN(MakeIBAN(u"1234567890/0900", u"SK")));
}

TEST(BankAccountParts, NationalForm) {
  struct {
    const char16_t* account;
    const char16_t* prefix;
    const char16_t* number;
    const char16_t* bank;
    const char16_t* full;
  } cases[] = {
      {u"19-123456789/0900", u"000019", u"0123456789", u"0900", u"19-123456789"},
      {u"12345678901/0900", u"000001", u"2345678901", u"0900", u"12345678901"},
      {u"123456789012", u"000012", u"3456789012", u"0000", u"123456789012"},
      {u"123456", u"000000", u"0000123456", u"0000", u"123456"},
      {u"  19 - 1234/11", u"000019", u"0000001234", u"0011", u"19-1234"},
      {u"", u"", u"", u"", u""},
      {u"123-456/0100", u"000000", u"0000123456", u"0100", u"123456"},  // dash three before the slash dropped
      {u"/0200-15", u"0/0200", u"0000000000", u"0200", u""},  // the number stands between "-" and "/"
  };
  for (auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.account));
    EXPECT_EQ(GetBankAccountPart(c.account, bapPrefix), c.prefix);
    EXPECT_EQ(GetBankAccountPart(c.account, bapNumber), c.number);
    EXPECT_EQ(GetBankAccountPart(c.account, bapBankCode), c.bank);
    EXPECT_EQ(GetBankAccountPart(c.account, bapFullNumber), c.full);
    for (int part : {4, 5, 6, 7, 8, 9, 10, 11, 12, 13}) EXPECT_EQ(GetBankAccountPart(c.account, part), u"");
  }
}

TEST(BankAccountParts, IBANForm) {
  const char16_t* spaced = u"SK31 1200 0000 1987 4263 7541";
  const char16_t* packed = u"SK3112000000198742637541";
  for (const char16_t* a : {spaced, packed}) {
    EXPECT_EQ(GetBankAccountPart(a, bapPrefix), u"000019");
    EXPECT_EQ(GetBankAccountPart(a, bapNumber), u"8742637541");
    EXPECT_EQ(GetBankAccountPart(a, bapBankCode), u"1200");
    EXPECT_EQ(GetBankAccountPart(a, bapFullNumber), u"0000198742637541");
    EXPECT_EQ(GetBankAccountPart(a, bapCountry), u"SK");
    EXPECT_EQ(GetBankAccountPart(a, bapCheckDigits), u"31");
    EXPECT_EQ(GetBankAccountPart(a, bapBranch), u"");
  }
  String zeroPrefix = MakeIBAN(u"1234567890/0900", u"SK");
  EXPECT_EQ(GetBankAccountPart(zeroPrefix, bapFullNumber), u"1234567890");
  EXPECT_EQ(GetIBANPart(u"MR1300020001010000123456753", bapFixedDigits), u"13");
  EXPECT_EQ(GetIBANPart(u"GB82WEST12345698765432", bapBranch), u"123456");
  EXPECT_EQ(GetIBANPart(u"GB82", bapNumber), u"");  // stops at the end of the text
  EXPECT_EQ(GetIBANPart(u"XX82WEST", bapBankCode), u"");
}

TEST(IBAN, CountryIndex) {
  EXPECT_EQ(GetIBANCountryIndex(u"SK31"), 60);
  EXPECT_EQ(GetIBANCountryIndex(u"CZ"), 12);
  EXPECT_EQ(GetIBANCountryIndex(u"sk"), 0);
  EXPECT_EQ(GetIBANCountryIndex(u""), 0);
  EXPECT_EQ(cIBANStructures.size(), 74u);
}

TEST(StatementFileAction, EqualityIsExactAndFieldwise) {
  TNxStatementFileAction a;
  a.StatementFileName = u"vypis.abo";
  TNxStatementFileAction b = a;
  EXPECT_TRUE(a == b);
  b.StatementFileName = u"VYPIS.abo";
  EXPECT_FALSE(a == b);
  b = a;
  b.Zipped = true;
  EXPECT_FALSE(a == b);
}

TEST(ConstantTables, LocalizedEntries) {
  EXPECT_EQ(cContractDurationTexts.size(), 4u);
  bool found = false;
  for (auto& c : cCashBookExpenseCategories)
    if (c.Code == 111) found = String(c.Text) == u"Tvorba sociálneho fondu";
  EXPECT_TRUE(found);
  EXPECT_EQ(String(cCashBookExpenseCategories[3].Text), u"Ostatné výdaje");
}

}  // namespace

namespace {

namespace ref = nx_test::account_reference;

// Accounts of every shape, compared with a reference written apart: the IBAN check, every
// part and the IBAN made of the account.
TEST(BankAccountParts, RandomAccountsAgreeWithTheReference) {
  std::mt19937 random(20240305);
  for (int i = 0; i < 4000; ++i) {
    const String account = ref::RandomAccount(random);
    SCOPED_TRACE("account \"" + StringToUtf8(account) + "\"");
    ASSERT_EQ(ref::IsIBAN(account), IsIBAN(account));
    for (int part = -1; part <= 13; ++part) ASSERT_EQ(ref::AccountPart(account, part), GetBankAccountPart(account, part)) << part;
    for (const char16_t* country : {u"SK", u"CZ", u"DE"}) ASSERT_EQ(ref::MakeIBAN(account, country), MakeIBAN(account, country));
  }
}

}  // namespace

namespace {

// ISO 7064 remainder of a digit text, digit by digit.
int Mod97(const std::string& digits) {
  int r = 0;
  for (char c : digits) r = (r * 10 + (c - '0')) % 97;
  return r;
}
std::string Check(const std::string& digits) {
  int c = 98 - Mod97(digits);
  return std::string(1, char('0' + c / 10)) + char('0' + c % 10);
}

// 5 to 35 characters; the letters after the check digits count upper-cased, the
// country's only as the table has them; the national check fields of a country that has
// them; a lower-case country given to MakeIBAN counts "00" per letter; a "-" three places
// before the "/" that is not the first one.
TEST(IBAN, LengthBoundsLetterCaseAndNationalFields) {
  // SK + check + n digits "1": SK is 2820
  auto make = [](size_t n) {
    std::string body(n, '1');
    return "SK" + Check(body + "2820" + "00") + body;
  };
  EXPECT_TRUE(IsIBAN(Utf8ToString(make(1))));    // 5 characters
  EXPECT_TRUE(IsIBAN(Utf8ToString(make(31))));   // 35 characters
  EXPECT_FALSE(IsIBAN(Utf8ToString(make(32))));  // 36 characters
  EXPECT_FALSE(IsIBAN(Utf8ToString(make(0))));   // 4 characters
  // the body's letters count upper-cased
  EXPECT_TRUE(IsIBAN(u"GB82west12345698765432"));
  EXPECT_TRUE(IsIBAN(u"GB82 west 1234 5698 7654 32"));
  // HU: Y at position 12, Z at 28
  EXPECT_EQ(GetBankAccountPart(u"HU42117730161111101800000000", bapNationalCheck), u"6");
  EXPECT_EQ(GetBankAccountPart(u"HU42117730161111101800000000", bapNationalCheck2), u"0");
  EXPECT_EQ(GetBankAccountPart(u"HU42117730161111101800000000", bapNumber), u"111110180000000");
  EXPECT_EQ(GetBankAccountPart(u"HU42117730161111101800000000", 13), u"");
  EXPECT_EQ(GetBankAccountPart(u"HU42117730161111101800000000", -1), u"");
  // a lower-case country counts "00" for each letter
  const std::string basic = "0900" "000000" "1234567890";
  EXPECT_EQ(MakeIBAN(u"1234567890/0900", u"sk"), Utf8ToString("sk" + Check(basic + "0000" "00") + basic));
  EXPECT_EQ(IBANMod97(u""), 0);
  EXPECT_EQ(IBANMod97(u"000000000097"), 0);
  EXPECT_EQ(IBANMod97(u"1000000000000000000000000000000000000001"), Mod97("1000000000000000000000000000000000000001"));
  // national: the dash three before the slash that is not the first one
  EXPECT_EQ(GetBankAccountPart(u"1-23-456/0100", bapNumber), u"0000023456");
  EXPECT_EQ(GetBankAccountPart(u"1-23-456/0100", bapPrefix), u"000001");
  EXPECT_EQ(GetBankAccountPart(u"1-23-456/0100", bapFullNumber), u"1-23456");
  EXPECT_EQ(GetBankAccountPart(u"123/9", bapBankCode), u"0009");
  EXPECT_EQ(GetBankAccountPart(u"123/090012", bapBankCode), u"0900");
  EXPECT_EQ(GetBankAccountPart(u"1-123456789012/0100", bapNumber), u"1234567890");
  EXPECT_EQ(GetBankAccountPart(u"123456789012/0100", bapPrefix), u"000012");
}

}  // namespace

namespace {

// What the reference above does not reach: control characters after the IBAN are trimmed
// away, the "--" row is no country, the fields of countries outside the reference, an
// IBAN without a prefix, and national accounts too short for the "-" rule's position.
TEST(BankAccountParts, TrimmedTailsOtherCountriesAndShortNationalAccounts) {
  EXPECT_TRUE(IsIBAN(u"SK3112000000198742637541\t"));
  EXPECT_TRUE(IsIBAN(u"SK3112000000198742637541\r\n"));
  EXPECT_FALSE(IsIBAN(u"--711"));  // "--" with its right check digits
  EXPECT_FALSE(IsIBAN(u"\t\t\t\t\t"));
  struct {
    const char16_t* account;
    int part;
    const char16_t* expected;
  } cases[] = {
      {u"PT50000201231234567890154", bapFixedDigits, u"50"},
      {u"TL380080012345678910157", bapFixedDigits, u"38"},
      {u"SK3112000000198742637541", bapFixedDigits, u""},
      {u"IT60X0542811101000000123456", bapNationalCheck, u"X"},
      {u"MU17BOMM0101101030300200000MUR", bapNationalR, u"000"},
      {u"MU17BOMM0101101030300200000MUR", bapNationalC, u"MUR"},
      {u"IS140159260076545510730339", bapNationalO, u"5510730339"},
      {u"DE89370400440532013000", bapFullNumber, u"0532013000"},
      {u"DE89370400440532013000", bapPrefix, u""},
      {u"DE89370400440532013000", bapBankCode, u"37040044"},
      {u"SK3112000000198742637541", 1 << 30, u""},
      {u"123/0100", bapNumber, u"0000000123"},
      {u"123/0100", bapPrefix, u"000000"},
      {u"-123/0100", bapNumber, u"0000000123"},
      {u"-123/0100", bapFullNumber, u"123"},
      {u"-/", bapNumber, u"0000000000"},
      {u"-/", bapFullNumber, u"-"},
      {u"-/", bapBankCode, u"0000"},
      {u"/", bapFullNumber, u""},
      {u"-", bapPrefix, u"000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetBankAccountPart(c.account, c.part), c.expected) << StringToUtf8(c.account) << " " << c.part;
}

}  // namespace

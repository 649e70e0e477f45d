// The bank driver on its own: export lines and file names, ABO parsing, and the driver
// base's statement road and export-file writing in both modes.
#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"

#include "adopted/nal/uZipFile.h"
#include "base/lib/Core/frame/context/uInteractiveACe.h"
#include "base/lib/Core/frame/context/uInteractiveDialogServices.h"
#include "base/lib/Core/data/uXML.h"
#include "platform/runtime/DateUtils.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/DialogServices.h"
#include "platform/files/Files.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/PinnedClock.h"
#include "tests/drivers/homebank/sk_TarvoBanka/LargeOrder.h"
#include "tests/support/RawZip.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;

// Stand-ins with the accessors of the payment-order and statement objects.
struct FakeAccount {
  String Account, BankName;
  String BankAccount() const { return Account; }
  String Name() const { return BankName; }
};
struct FakeAddress {
  String fStreet, fCity, fCountry;
  String Street() const { return fStreet; }
  String City() const { return fCity; }
  String Country() const { return fCountry; }
};
struct FakeRow {
  double fAmount = 0;
  String fConst, fVar, fSpec, fCompany, fCurrency, fCountry;
  FakeAccount fTarget;
  FakeAddress fBankAddress, fCompanyAddress;
  int fIssue = 0, fUrgent = 0;
  double Amount() const { return fAmount; }
  String ConstSymbolCode() const { return fConst; }
  String VarSymbol() const { return fVar; }
  String SpecSymbol() const { return fSpec; }
  const FakeAccount& TargetBankAccount() const { return fTarget; }
  const FakeAddress* TargetBankAddress() const { return &fBankAddress; }
  const FakeAddress& TargetCompanyAddress() const { return fCompanyAddress; }
  String TargetCompanyName() const { return fCompany; }
  String CurrencyCode() const { return fCurrency; }
  String CountryCode() const { return fCountry; }
  int ForeignIssue() const { return fIssue; }
  int Urgent() const { return fUrgent; }
};
struct FakeOrder {
  TDateTime fDocDate = EncodeDate(2024, 3, 5), fDueDate = EncodeDate(2024, 3, 7);
  FakeAccount fOwn{u"2000145399/9630", u""};
  TDateTime DocDate() const { return fDocDate; }
  TDateTime DueDate() const { return fDueDate; }
  const FakeAccount* BankAccount() const { return &fOwn; }
};
struct FakeStatementRow {
  bool TrimZeroes = false, Credit = false;
  String BankAccount, CurrencyCode, VarSymbol, ConstSymbolCode, SpecSymbol, Description, OwnBankAccount;
  double Amount = 0;
  TDateTime DocDate = 0;
  void SetTrimZeroes(bool v) { TrimZeroes = v; }
  void SetBankAccount(StringView v) { BankAccount = v; }
  void SetCredit(bool v) { Credit = v; }
  void SetCurrencyCode(StringView v) { CurrencyCode = v; }
  void SetAmount(double v) { Amount = v; }
  void SetVarSymbol(StringView v) { VarSymbol = v; }
  void SetConstSymbolCode(StringView v) { ConstSymbolCode = v; }
  void SetSpecSymbol(StringView v) { SpecSymbol = v; }
  void SetDescription(StringView v) { Description = v; }
  void SetDocDate(TDateTime v) { DocDate = v; }
  void SetOwnBankAccount(StringView v) { OwnBankAccount = v; }
};
struct FakeStatement {
  String ExternalNumber = u"-1";
  TDateTime DocDate = 0;
  std::vector<std::unique_ptr<FakeStatementRow>> Rows;
  void SetExternalNumber(const String& v) { ExternalNumber = v; }
  void SetDocDate(TDateTime v) { DocDate = v; }
  FakeStatementRow* AddRow() {
    Rows.push_back(std::make_unique<FakeStatementRow>());
    return Rows.back().get();
  }
};

String Blanks(size_t n) { return String(n, u' '); }

// An ABO item line: the fields at their columns, blanks elsewhere, 128 characters.
String AboItem(const String& aAccount, const String& aAmount, char16_t aPosting, const String& aVar,
               const String& aConst, const String& aSpec, const String& aDescription, const String& aDate) {
  String line = u"075" + Blanks(125);
  auto put = [&](size_t column, const String& text) { line.replace(column - 1, text.size(), text); };
  put(4, u"0000002000145399");
  put(20, aAccount);
  put(49, aAmount);
  line[60] = aPosting;
  put(62, aVar);
  put(72, aConst);
  put(82, aSpec);
  put(98, aDescription);
  put(123, aDate);
  return line;
}

String AboHeader(const String& aNumber, const String& aDate) {
  String line = u"074" + Blanks(111);
  line.replace(105, 3, aNumber);
  line.replace(108, 6, aDate);
  return line;
}

// ---------------------------------------------------------------------------

TEST(TarvoBankaLines, LocalLineByteExact) {
  FakeOrder order;
  FakeRow row;
  row.fAmount = 1234.5;
  row.fConst = u"0308";
  row.fVar = u" 123 ";
  row.fTarget.Account = u"1234567890/0200";
  String line = TNxTarvoBankaDriver::LocalPaymentLine(order, row, 1);
  String expected = u"000001" u"11" u"240305" u"9630   " u"0200   " u"000000000123450" u"240307" u"0000000308"
                    u"0000000123" u"0000000000" u"000000" u"2000145399" u"000000" u"1234567890" +
                    Blanks(70) + u"\r\n";
  EXPECT_EQ(expected, line);
  EXPECT_EQ(181u + 2u, line.size());
}

TEST(TarvoBankaLines, LocalLineFieldRules) {
  FakeOrder order;
  FakeRow row;
  row.fTarget.Account = u"1234567890/0200";
  row.fVar = u" 1234567890 ";  // trimmed, ten characters
  row.fAmount = 0.29;          // 29 hundredths
  String line = TNxTarvoBankaDriver::LocalPaymentLine(order, row, 12);
  EXPECT_EQ(u"000012", line.substr(0, 6));
  EXPECT_EQ(u"000000000000029", line.substr(28, 15));
  EXPECT_EQ(u"1234567890", line.substr(59, 10));
  // A symbol longer than its field would be another symbol cut to ten: refused, naming the
  // row where it is given.
  row.fVar = u"123456789012";
  try {
    TNxTarvoBankaDriver::LocalPaymentLine(order, row, 12, 3);
    ADD_FAILURE() << "cut";
  } catch (const EConvertError& e) {
    EXPECT_EQ(u"Riadok 3, pole VarSymbol: hodnota \"123456789012\" je dlhšia ako pole v súbore platobného príkazu "
              u"(dĺžka poľa 10).",
              e.Message());
  }
  EXPECT_THROW(TNxTarvoBankaDriver::LocalPaymentLine(order, row, 12), EConvertError);
}

// The ten-character account number fields hold the account's number; its prefix stands
// in the field before. An account written with a prefix (national with or without the
// "-", or an IBAN whose prefix is not all zeros) gives its number there, not the first
// ten characters of prefix and number together.
TEST(TarvoBankaLines, AccountNumberFieldsHoldTheNumberBesideItsPrefix) {
  struct Case {
    const char16_t* account;
    const char16_t* prefix;
    const char16_t* number;
  } cases[] = {
      {u"19-2000145399/0900", u"000019", u"2000145399"},
      {u"0000192000145399/0900", u"000019", u"2000145399"},
      {u"SK31 1200 0000 1987 4263 7541", u"000019", u"8742637541"},
      {u"SK3112000000198742637541", u"000019", u"8742637541"},
      {u"1234567890/0200", u"000000", u"1234567890"},
      {u"123/0200", u"000000", u"0000000123"},
      {u"SK0809000000000123123123", u"000000", u"0123123123"},
  };
  for (const Case& c : cases) {
    FakeOrder order;
    order.fOwn.Account = c.account;
    FakeRow row;
    row.fTarget.Account = c.account;
    const String local = TNxTarvoBankaDriver::LocalPaymentLine(order, row, 1);
    EXPECT_EQ(c.prefix, local.substr(79, 6)) << StringToUtf8(c.account);
    EXPECT_EQ(c.number, local.substr(85, 10)) << StringToUtf8(c.account);
    EXPECT_EQ(c.prefix, local.substr(95, 6)) << StringToUtf8(c.account);
    EXPECT_EQ(c.number, local.substr(101, 10)) << StringToUtf8(c.account);
    const String foreign = TNxTarvoBankaDriver::ForeignPaymentLine(order, row, 1);
    EXPECT_EQ(c.number, foreign.substr(315, 10)) << StringToUtf8(c.account);
  }
}

TEST(TarvoBankaLines, ForeignLineByteExact) {
  FakeOrder order;
  FakeRow row;
  row.fAmount = 99.99;
  row.fCurrency = u" usd ";
  row.fCountry = u"DE";
  row.fCompany = u"Šťastný Ján";
  row.fCompanyAddress = {u"Hlavná 1", u"Košice", u"Slovensko"};
  row.fBankAddress = {u"Kaiserstrasse 5", u"München", u"Nemecko"};
  row.fTarget = {u"DE89370400440532013000", u"Commerzbank"};
  row.fIssue = 1;
  row.fUrgent = 1;
  String line = TNxTarvoBankaDriver::ForeignPaymentLine(order, row, 3);
  auto f35 = [](const String& s) { return s + Blanks(35 - s.size()); };
  String expected = u"INT" u"000003" u"20240305" + f35(u"COMMERZBANK") + f35(u"KAISERSTRASSE 5") + f35(u"MUNCHEN") +
                    f35(u"NEMECKO") + f35(u"STASTNY JAN") + f35(u"HLAVNA 1") + f35(u"KOSICE") + f35(u"SLOVENSKO") +
                    u"000000000009999" u"USD" u"2000145399" +
                    u"0532013000" + Blanks(24) +  // the IBAN's account number, without bank code and check digits
                    u"BEN" u"URG" u"DE" u"\r\n";
  EXPECT_EQ(StringToUtf8(expected), StringToUtf8(line));
  EXPECT_EQ(367u + 2u, line.size());
}

TEST(TarvoBankaLines, ForeignChargesUrgencyAndCurrencyPadding) {
  FakeOrder order;
  struct Case {
    int issue, urgent;
    const char16_t* charges;
    const char16_t* urgency;
  } cases[] = {{0, 0, u"OUR", u"STD"}, {2, 1, u"SHA", u"URG"}, {7, 9, u"   ", u"000"}};
  for (const Case& c : cases) {
    FakeRow row;
    row.fTarget.Account = u"DE89370400440532013000";
    row.fIssue = c.issue;
    row.fUrgent = c.urgent;
    row.fCurrency = u"kc";
    String line = TNxTarvoBankaDriver::ForeignPaymentLine(order, row, 1);
    EXPECT_EQ(u"KC ", line.substr(312, 3));
    EXPECT_EQ(c.charges, line.substr(359, 3));
    EXPECT_EQ(c.urgency, line.substr(362, 3));
  }
}

TEST(TarvoBankaLines, AmountsInHundredths) {
  struct Case {
    double amount;
    const char16_t* text;
  } cases[] = {{12.34, u"1234"}, {12.345, u"1234"}, {0.29, u"29"}, {0, u"0"}, {-5.5, u"-550"}};
  for (const Case& c : cases) EXPECT_EQ(c.text, TNxTarvoBankaDriver::AmountToText(c.amount)) << c.amount;
}

TEST(TarvoBankaLines, AmountsBeyondTheFieldAreRefused) {
  // Fifteen characters hold the hundredths; more would be cut or wrap to a wrong amount.
  EXPECT_EQ(u"999999999999999", TNxTarvoBankaDriver::AmountToText(9999999999999.99));
  EXPECT_EQ(u"-99999999999999", TNxTarvoBankaDriver::AmountToText(-999999999999.99));
  for (double amount : {1e300, -1e300, 92233720368547758.07, 1e13, -1e12, std::numeric_limits<double>::infinity(),
                        std::numeric_limits<double>::quiet_NaN()}) {
    try {
      TNxTarvoBankaDriver::AmountToText(amount);
      ADD_FAILURE() << amount;
    } catch (const EConvertError& e) {
      EXPECT_EQ(0u, e.Message().find(u"Suma ")) << amount;
      EXPECT_NE(String::npos, e.Message().find(u" je mimo rozsahu poľa sumy v súbore platobného príkazu.")) << amount;
    }
  }
  FakeOrder order;
  FakeRow row;
  row.fAmount = 1e300;
  EXPECT_THROW(TNxTarvoBankaDriver::LocalPaymentLine(order, row, 1), EConvertError);
  EXPECT_THROW(TNxTarvoBankaDriver::ForeignPaymentLine(order, row, 1), EConvertError);
}

// Code points of a text: what a line is long in the export file.
size_t Characters(const String& aText) {
  size_t n = 0;
  for (size_t i = 0; i < aText.size(); ++i, ++n)
    if (aText[i] >= 0xD800 && aText[i] <= 0xDBFF && i + 1 < aText.size() && aText[i + 1] >= 0xDC00 &&
        aText[i + 1] <= 0xDFFF)
      ++i;
  return n;
}

TEST(TarvoBankaLines, ColumnsCountCharactersOutsideTheBasicPlaneOnce) {
  const String smile = u"\U0001F600";
  struct Case {
    String text;
    const char16_t* left;   // PadLeft to 4 with '0'
    const char16_t* right;  // PadRight to 4 with ' '
  } cases[] = {
      {u"ab" + smile, u"0ab\U0001F600", u"ab\U0001F600 "},
      {smile + smile + smile + smile + smile, u"\U0001F600\U0001F600\U0001F600\U0001F600",
       u"\U0001F600\U0001F600\U0001F600\U0001F600"},
      {u"abc" + smile + u"d", u"abc\U0001F600", u"abc\U0001F600"},  // the cut keeps the pair whole
      {u"", u"0000", u"    "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.left, TNxTarvoBankaDriver::PadLeft(c.text, 4, u'0')) << StringToUtf8(c.text);
    EXPECT_EQ(c.right, TNxTarvoBankaDriver::PadRight(c.text, 4, u' ')) << StringToUtf8(c.text);
  }
  FakeOrder order;
  FakeRow row;
  row.fCompany = u"Firma " + smile;
  row.fCompanyAddress = {String(34, u'x') + smile + u"yz", u"M" + smile + smile, u"SK"};
  row.fTarget = {u"1234567890/0200", smile};
  row.fVar = u"12" + smile;
  String foreign = TNxTarvoBankaDriver::ForeignPaymentLine(order, row, 1);
  EXPECT_EQ(367u + 2u, Characters(foreign));
  EXPECT_EQ(u"INT00000120240305\U0001F600", foreign.substr(0, 19));
  String local = TNxTarvoBankaDriver::LocalPaymentLine(order, row, 1);
  EXPECT_EQ(181u + 2u, Characters(local));
  EXPECT_EQ(u"000000012\U0001F600", local.substr(59, 11));
}

// ---------------------------------------------------------------------------

TEST(TarvoBankaAbo, ItemsHeaderAndExtension) {
  String text = AboHeader(u"007", u"150524") + u"\r\n" +
                AboItem(u"0000001234567890", u"000000012345", u'2', u"0000001234", u"0000000308", u"0000000777",
                        u"000Platba faktury  ", u"140524") +
                u"\n";
  String withExtension = AboItem(u"0000009876543210", u"000000000001", u'1', u"42", u"", u"", u"Poplatok", u"160524") +
                         u"    " + u"CZK" + u"0000000012345";
  text += withExtension + u"\r";
  FakeStatement st;
  TNxTarvoBankaDriver::ParseAboText(text, st, true, true);
  EXPECT_EQ(u"007", st.ExternalNumber);
  EXPECT_EQ(EncodeDate(2024, 5, 15), st.DocDate);
  ASSERT_EQ(2u, st.Rows.size());
  const FakeStatementRow& a = *st.Rows[0];
  EXPECT_TRUE(a.TrimZeroes);
  EXPECT_TRUE(a.Credit);
  EXPECT_EQ(u"0000001234567890", a.BankAccount);
  EXPECT_EQ(u"EUR", a.CurrencyCode);
  EXPECT_DOUBLE_EQ(123.45, a.Amount);
  EXPECT_EQ(u"0000001234", a.VarSymbol);  // the row's setter trims
  EXPECT_EQ(u"0000000308", a.ConstSymbolCode);
  EXPECT_EQ(u"0000000777", a.SpecSymbol);
  EXPECT_EQ(u"Platba faktury   ", a.Description);  // leading zeros only
  EXPECT_EQ(EncodeDate(2024, 5, 14), a.DocDate);
  EXPECT_EQ(u"00000020001453999630", a.OwnBankAccount);
  const FakeStatementRow& b = *st.Rows[1];
  EXPECT_FALSE(b.Credit);
  EXPECT_EQ(u"CZK", b.CurrencyCode);
  EXPECT_DOUBLE_EQ(123.45, b.Amount);
}

TEST(TarvoBankaAbo, BadPostingCodeStopsKeepingEarlierRows) {
  String good = AboItem(u"1", u"000000000100", u'1', u"", u"", u"", u"", u"010124");
  for (const String& bad : {AboItem(u"2", u"000000000100", u'4', u"", u"", u"", u"", u"010124"),
                            String(u"075" + Blanks(50))}) {
    FakeStatement st;
    try {
      TNxTarvoBankaDriver::ParseAboText(good + u"\r\n" + bad + u"\r\n" + good, st, false, false);
      ADD_FAILURE() << "no failure";
    } catch (const Exception& e) {
      EXPECT_EQ(u"Riadok 2, stĺpec 61: Chybný kód účtovania", e.Message());
    }
    ASSERT_EQ(1u, st.Rows.size());  // the rows before it; the failed line's row is not handed over
    EXPECT_EQ(u"", st.Rows[0]->OwnBankAccount);
  }
}

TEST(TarvoBankaAbo, ColumnBoundariesCuttingAPairGiveReplacementCharacters) {
  // A character outside the basic plane across columns 71/72 (variable and constant
  // symbol) and 117/118 (end of the description).
  String line = AboItem(u"1", u"000000000100", u'2', u"", u"", u"", u"Platba", u"010124");
  line.replace(70, 2, u"\U0001F600");
  line.replace(116, 2, u"\U0001F600");
  FakeStatement st;
  TNxTarvoBankaDriver::ParseAboText(line, st, false, false);
  ASSERT_EQ(1u, st.Rows.size());
  EXPECT_EQ(u"\uFFFD", Trim(st.Rows[0]->VarSymbol));
  EXPECT_EQ(u"\uFFFD", st.Rows[0]->ConstSymbolCode.substr(0, 1));
  EXPECT_EQ(u"\uFFFD", st.Rows[0]->Description.substr(st.Rows[0]->Description.size() - 1));
  for (const auto* text : {&st.Rows[0]->VarSymbol, &st.Rows[0]->ConstSymbolCode, &st.Rows[0]->Description})
    EXPECT_FALSE(HasUnpairedSurrogate(*text));
  // The currency extension is cut the same way: its amount then starts with half a pair,
  // and the line fails naming the extension's columns, with no row of it.
  String extended = AboItem(u"1", u"", u'2', u"", u"", u"", u"", u"010124") + u"    " + u"CZ\U0001F600" + u"0000000012345";
  FakeStatement ext;
  try {
    TNxTarvoBankaDriver::ParseAboText(extended, ext, false, false);
    ADD_FAILURE() << "read";
  } catch (const EConvertError& e) {
    EXPECT_EQ(0u, e.Message().find(u"Riadok 1, stĺpce 133-172: ")) << StringToUtf8(e.Message());
  }
  EXPECT_EQ(0u, ext.Rows.size());
  // Among lines without such characters: each line is cut by what it holds itself.
  const String plain = AboItem(u"1", u"000000000100", u'2', u"", u"", u"", u"Platba", u"010124");
  FakeStatement mixed;
  TNxTarvoBankaDriver::ParseAboText(plain + u"\r\n" + line + u"\n" + plain + u"\r" + line, mixed, false, false);
  ASSERT_EQ(4u, mixed.Rows.size());
  for (size_t i : {0u, 2u}) {
    EXPECT_EQ(u"Platba", Trim(mixed.Rows[i]->Description)) << i;
    EXPECT_EQ(String::npos, mixed.Rows[i]->ConstSymbolCode.find(u'\uFFFD')) << i;
  }
  for (size_t i : {1u, 3u}) {
    EXPECT_EQ(st.Rows[0]->VarSymbol, mixed.Rows[i]->VarSymbol) << i;
    EXPECT_EQ(st.Rows[0]->ConstSymbolCode, mixed.Rows[i]->ConstSymbolCode) << i;
    EXPECT_EQ(st.Rows[0]->Description, mixed.Rows[i]->Description) << i;
  }
}

TEST(TarvoBankaAbo, LinesEndAtCarriageReturnLineFeedOrBothWhereverTheyFall) {
  // Lines of many lengths joined by the three line ends in turn, so that the ends (and
  // the two halves of CR LF) fall at every place of the blocks the text is read in;
  // every third line holds a pair of surrogates.
  const size_t lengths[] = {0, 1, 30, 31, 32, 33, 63, 64, 65, 100, 2, 17};
  const char16_t* const ends[] = {u"\r\n", u"\n", u"\r"};
  for (bool endAfterLast : {true, false}) {
    std::vector<String> lines;
    std::vector<bool> pairs;
    String text;
    for (size_t i = 0; i < 60; ++i) {
      String line(lengths[i % 12], static_cast<char16_t>(u'a' + i % 26));
      const bool pair = i % 3 == 0 && line.size() >= 2;
      if (pair) line.replace(line.size() / 2, 2, u"\U0001F600");
      lines.push_back(line);
      pairs.push_back(pair);
      text += line;
      if (i + 1 < 60 || endAfterLast) text += ends[i % 3];
    }
    std::vector<String> seen;
    std::vector<bool> seenPairs;
    TNxTarvoBankaDriver::ForEachLine(text, [&](StringView ALine, bool ASurrogates) {
      seen.emplace_back(ALine);
      seenPairs.push_back(ASurrogates);
    });
    EXPECT_EQ(lines, seen) << endAfterLast;
    EXPECT_EQ(pairs, seenPairs) << endAfterLast;
    EXPECT_EQ(lines, TNxTarvoBankaDriver::SplitLines(text)) << endAfterLast;
  }
  EXPECT_EQ((std::vector<String>{u"", u"x"}), TNxTarvoBankaDriver::SplitLines(u"\r\nx"));
  EXPECT_EQ((std::vector<String>{u"", u""}), TNxTarvoBankaDriver::SplitLines(u"\n\r"));
}

TEST(TarvoBankaAbo, EmptyTextOtherRecordsAndBadFields) {
  FakeStatement st;
  TNxTarvoBankaDriver::ParseAboText(u"", st, false, false);
  TNxTarvoBankaDriver::ParseAboText(u"076 something\r\n\r\n", st, false, false);
  EXPECT_TRUE(st.Rows.empty());
  EXPECT_EQ(u"-1", st.ExternalNumber);
  EXPECT_EQ(0, st.DocDate);

  EXPECT_EQ(0, TNxTarvoBankaDriver::AboDate(u"1505"));
  EXPECT_THROW(TNxTarvoBankaDriver::AboDate(u"15x524"), EConvertError);
  EXPECT_THROW(TNxTarvoBankaDriver::AboDate(u"310224"), Exception);
  EXPECT_THROW(TNxTarvoBankaDriver::AboAmount(u""), EConvertError);
  EXPECT_EQ(u"", TNxTarvoBankaDriver::Columns(u"abc", 5, 9));
  EXPECT_EQ(u"c", TNxTarvoBankaDriver::Columns(u"abc", 3, 9));
}

// ---------------------------------------------------------------------------
// The driver base's roads that do not need the documents.

class TarvoBankaDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(fRoot / "in");
    fs::create_directories(fRoot / "out");
    fDriver.reset(NxCreate<TNxTarvoBankaDriver>());
    fDialogs = TIntfPtr<TNxRecordingDialogServices>(new TNxRecordingDialogServices());
    fPrevious = SetDialogServices(TIntfPtr<INxDialogServices>(fDialogs.get()));
  }
  void TearDown() override {
    SetDialogServices(fPrevious);
  }
  String Path(const std::string& aRelative) const { return Utf8ToString((fRoot / aRelative).string()); }
  String Folder(const std::string& aRelative) const { return Path(aRelative) + u"/"; }
  void WriteFile(const std::string& aRelative, const std::string& aBytes) {
    std::ofstream(fRoot / aRelative, std::ios::binary) << aBytes;
  }
  std::string ReadFile(const String& aName) {
    std::ifstream in(StringToUtf8(aName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  String Param(const char16_t* aName) { return fDriver->Params().ParamAsString(aName, u"<none>"); }
  void Set(const char16_t* aName, const String& aValue) {
    fDriver->Params().GetOrCreateParam(dtString, aName)->SetAsString(aValue);
  }
  void SetBool(const char16_t* aName, bool aValue) {
    fDriver->Params().GetOrCreateParam(dtBoolean, aName)->SetAsBoolean(aValue);
  }

  nx_test::TTempFolder fTemp{"tarvo"};
  fs::path fRoot = fTemp.Root();
  TOwnedPtr<TNxTarvoBankaDriver> fDriver;
  TIntfPtr<TNxRecordingDialogServices> fDialogs;
  TIntfPtr<INxDialogServices> fPrevious;
};

TEST_F(TarvoBankaDriverTest, IdentityAndPaths) {
  EXPECT_EQ(u"TarvoBanka", fDriver->GetDriverName());
  EXPECT_EQ(52, fDriver->GetBankInfo());
  EXPECT_EQ(1, fDriver->GetSupportedStructureID());
  EXPECT_EQ(37004, fDriver->GetWhoIsWho());
  Set(vur_keys::ImportPath, u" /settings/in ");
  EXPECT_EQ(u"/settings/in/", fDriver->GetImportPath());
  fDriver->SetExtraProperty(u"ImportFile", u"/host/files/st.abo");
  EXPECT_EQ(u"/host/files/", fDriver->GetImportPath());
  fDriver->SetExtraProperty(u"importpath", u"/host/in");
  EXPECT_EQ(u"/host/in/", fDriver->GetImportPath());
  // The first value of a name stays in force.
  fDriver->SetExtraProperty(u"RunVisual", u"N");
  fDriver->SetExtraProperty(u"RunVisual", u"A");
  EXPECT_FALSE(fDriver->IsRunVisual());
}

TEST_F(TarvoBankaDriverTest, ExportFileNamesCountUp) {
  Set(vur_keys::ExportPath, Path("out"));
  Set(vur_keys::CustomerNumber, u"12");
  Set(vur_keys::ExportFileExt, u"DEX");
  TDateTime date = EncodeDate(2024, 3, 5);
  EXPECT_EQ(Folder("out") + u"05030012.DEX", fDriver->MakeExportFileName(date));
  WriteFile("out/05030012.DEX", "x");
  EXPECT_EQ(Folder("out") + u"05030012_01.DEX", fDriver->MakeExportFileName(date));
  Set(vur_keys::CustomerNumber, u"123456");
  EXPECT_EQ(Folder("out") + u"05031234.DEX", fDriver->MakeExportFileName(date));
  // All 100 names taken: a clear failure instead of an endless search.
  Set(vur_keys::CustomerNumber, u"0001");
  WriteFile("out/05030001.DEX", "x");
  for (int i = 1; i <= 99; ++i) WriteFile("out/05030001_" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".DEX", "x");
  EXPECT_THROW(fDriver->MakeExportFileName(date), Exception);
}

TEST_F(TarvoBankaDriverTest, WriteExportFileNonVisual) {
  String name = Path("out/a.DEX");
  fDriver->WriteExportFile(name, u"Šťastný\r\n");
  EXPECT_EQ("\x8A\x9D" "astn\xFD\r\n", ReadFile(name));  // windows-1250 by default
  EXPECT_EQ(1, fDriver->ExportFileCount());
  fDriver->WriteExportFile(Path("out/b.DEX"), u"x");
  EXPECT_EQ(String(u"Bol vytvorený súbor s platobnými príkazmi:\r\n") + name +
                u"\r\nBol vytvorený súbor s platobnými príkazmi:\r\n" + Path("out/b.DEX"),
            Param(vur_keys::ErrorMessageNV));
  EXPECT_EQ(u"<none>", Param(vur_keys::ResultState));
  // UTF-8 when the settings ask for it, never with a byte-order mark.
  SetBool(vur_keys::SupportEncoding, true);
  fDriver->Params().GetOrCreateParam(dtInteger, vur_keys::ExportEncoding)->SetAsInteger(1);
  fDriver->WriteExportFile(Path("out/c.DEX"), u"č");
  EXPECT_EQ("\xC4\x8D", ReadFile(Path("out/c.DEX")));
  EXPECT_TRUE(fDialogs->Calls.empty());
}

TEST_F(TarvoBankaDriverTest, WriteExportFileFailureIsReportedNotCounted) {
  String name = Path("missing/a.DEX");
  fDriver->WriteExportFile(name, u"x");
  EXPECT_EQ(0, fDriver->ExportFileCount());
  EXPECT_EQ(u"N", Param(vur_keys::ResultState));
  EXPECT_EQ(0u, Param(vur_keys::ErrorMessageNV).find(u"Pri vytváraní súboru platobného príkazu došlo k chybe: \r\n"));
  EXPECT_FALSE(FileExists(name));
  // No temporary file is left behind in a folder that exists but cannot take the file.
  for (const auto& entry : fs::directory_iterator(fRoot / "out")) ADD_FAILURE() << entry.path();
}

TEST_F(TarvoBankaDriverTest, WriteExportFileVisualAsksBeforeOverwriting) {
  fDriver->SetExtraProperty(u"RunVisual", u"A");
  WriteFile("out/a.DEX", "old");
  fDialogs->Answers = {mrNo, mrYes};
  fDriver->WriteExportFile(Path("out/a.DEX"), u"new");
  EXPECT_EQ("old", ReadFile(Path("out/a.DEX")));
  fDriver->WriteExportFile(Path("out/a.DEX"), u"new");
  EXPECT_EQ("new", ReadFile(Path("out/a.DEX")));
  ASSERT_EQ(3u, fDialogs->Calls.size());
  EXPECT_EQ(mdExclamation, fDialogs->Calls[0].Type);
  EXPECT_EQ(String(u"Súbor ") + Path("out/a.DEX") + u" existuje.\r\nSkutočne ho chcete prepísať?", fDialogs->Calls[0].Text);
  EXPECT_EQ(mdInformation, fDialogs->Calls[2].Type);
  EXPECT_EQ(u"TarvoBanka", fDialogs->Calls[2].Caption);
  EXPECT_EQ(u"<none>", Param(vur_keys::ErrorMessageNV));
}

TEST_F(TarvoBankaDriverTest, SignatureRequiredButNotSupported) {
  SetBool(vur_keys::SupportExportSignature, true);
  fDriver->WriteExportFile(Path("out/a.DEX"), u"x");
  EXPECT_FALSE(FileExists(Path("out/a.DEX")));
  EXPECT_EQ(u"Chyba pri podpisovaní platobného príkazu. ", Param(vur_keys::ErrorMessageNV));
  EXPECT_EQ(u"N", Param(vur_keys::ResultState));
}

TEST_F(TarvoBankaDriverTest, StatementRoadChecks) {
  String text;
  bool skip = false;
  // Neither an extra file nor a default file: a run without dialogs is told so.
  Set(vur_keys::ImportPath, Path("in"));
  EXPECT_FALSE(fDriver->PrepareStatementText(text, skip));
  EXPECT_EQ(u"Nie je zadaný súbor výpisu na import (ImportFile).", Param(vur_keys::ErrorMessageNV));
  EXPECT_EQ(u"N", Param(vur_keys::ResultState));
  // A missing file.
  fDriver->SetExtraProperty(u"ImportFile", Path("in/none.abo"));
  EXPECT_FALSE(fDriver->PrepareStatementText(text, skip));
  EXPECT_EQ(String(u"Súbor ") + Path("in/none.abo") + u" neexistuje.", Param(vur_keys::ErrorMessageNV));
  EXPECT_EQ(u"N", Param(vur_keys::ResultState));
}

TEST_F(TarvoBankaDriverTest, StatementRoadMissingFolder) {
  fDriver->SetExtraProperty(u"ImportFile", Path("gone/st.abo"));
  String text;
  bool skip = false;
  EXPECT_FALSE(fDriver->PrepareStatementText(text, skip));
  EXPECT_EQ(String(u"Adresár ") + Folder("gone") + u" neexistuje, v operácii nie je možné pokračovať.",
            Param(vur_keys::ErrorMessageNV));
}

TEST_F(TarvoBankaDriverTest, StatementRoadEmptyAndPlainFiles) {
  WriteFile("in/empty.abo", "");
  WriteFile("in/st.abo", "074 \x8A\r\n");
  fDriver->SetExtraProperty(u"ImportFile", Path("in/empty.abo"));
  String text;
  bool skip = false;
  EXPECT_TRUE(fDriver->PrepareStatementText(text, skip));
  EXPECT_TRUE(skip);
  EXPECT_EQ(Path("in/empty.abo"), Param(vur_keys::StatementFileName));
  // The default file wins over the extra one.
  SetBool(vur_keys::SupportDefaultImportFileName, true);
  Set(vur_keys::DefaultImportFileName, u"st.abo");
  Set(vur_keys::ImportPath, Path("in"));
  EXPECT_TRUE(fDriver->PrepareStatementText(text, skip));
  EXPECT_FALSE(skip);
  EXPECT_EQ(u"074 Š\r\n", text);
}

TEST_F(TarvoBankaDriverTest, StatementRoadSEPAModeReadsNothing) {
  fDriver->Params().GetOrCreateParam(dtInteger, vur_keys::SEPAStatementMode)->SetAsInteger(1);
  String text = u"x";
  bool skip = true;
  EXPECT_TRUE(fDriver->PrepareStatementText(text, skip));
  EXPECT_EQ(u"", text);
  EXPECT_FALSE(skip);
  EXPECT_EQ(u"<none>", Param(vur_keys::StatementFileName));
  // The whole road: no folder or file looked for, the parser given nothing, and the
  // document holds an empty "Rows".
  fDriver->SetExtraProperty(u"ImportFile", Path("in/none.abo"));
  ASSERT_TRUE(fDriver->ReceiveBankStatementData());
  const TBytes bytes = fDriver->ReceivedData().ToBytes();
  EXPECT_EQ(u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\r\n<WEXO-QV-BankStatement><Rows/></WEXO-QV-BankStatement>\r\n",
            String(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2));
  EXPECT_EQ(u"", Param(vur_keys::ErrorMessageNV));
  EXPECT_EQ(u"<none>", Param(vur_keys::ResultState));
}

TEST_F(TarvoBankaDriverTest, ZippedStatementReadsTheExtractedFile) {
  TIntfPtr<INxZipFile> zip = CfxZipFileFactory::NewZipFile();
  zip->Open(Path("in/st.zip"), zfomWrite);
  std::string abo = "074 zipped\r\n";
  zip->AddBytes(TBytes(abo.begin(), abo.end()), u"vypis.abo");
  zip->Close();
  SetBool(vur_keys::StatementZipped, true);
  fDriver->SetExtraProperty(u"ImportFile", Path("in/st.zip"));
  String text;
  bool skip = false;
  ASSERT_TRUE(fDriver->PrepareStatementText(text, skip)) << StringToUtf8(Param(vur_keys::ErrorMessageNV));
  EXPECT_EQ(u"074 zipped\r\n", text);
  EXPECT_EQ(Path("in/st.zip"), Param(vur_keys::ZippedFileName));
  EXPECT_EQ(Folder("in") + u"vypis.abo", Param(vur_keys::StatementFileName));
}

TEST_F(TarvoBankaDriverTest, ArchiveWithSeveralStatementFilesImportsNone) {
  TIntfPtr<INxZipFile> zip = CfxZipFileFactory::NewZipFile();
  zip->Open(Path("in/two.zip"), zfomWrite);
  zip->AddBytes(TBytes{'0', '7', '4'}, u"jan.abo");
  zip->AddBytes(TBytes(), u"vypisy/");
  zip->AddBytes(TBytes{'0', '7', '4'}, u"vypisy/feb.abo");
  zip->Close();
  SetBool(vur_keys::StatementZipped, true);
  fDriver->SetExtraProperty(u"ImportFile", Path("in/two.zip"));
  String text;
  bool skip = false;
  EXPECT_FALSE(fDriver->PrepareStatementText(text, skip));
  EXPECT_EQ(String(u"TarvoBanka: Archív ") + Path("in/two.zip") +
                u" obsahuje viac súborov (jan.abo, vypisy/feb.abo). Importovať je možné len archív s jedným súborom "
                u"výpisu. Import bude ukončený.",
            Param(vur_keys::ErrorMessageNV));
  EXPECT_EQ(u"N", Param(vur_keys::ResultState));
  EXPECT_EQ(u"<none>", Param(vur_keys::StatementFileName));
  EXPECT_FALSE(fs::exists(fRoot / "in" / "jan.abo"));
  EXPECT_FALSE(fs::exists(fRoot / "in" / "feb.abo"));
}

// With a default statement file configured, an archive that holds it beside other files
// imports it: every file is extracted and the default one read. Without the default file
// among them (or with it twice), what to read is not decided and none is imported.
TEST_F(TarvoBankaDriverTest, ArchiveWithTheDefaultFileAndOthersImportsTheDefault) {
  struct Case {
    const char* name;
    std::vector<std::pair<String, std::string>> entries;
    bool imported;
  } cases[] = {
      {"default and another", {{u"other.txt", "x"}, {u"vypis.abo", "074 default\r\n"}}, true},
      {"default in a folder", {{u"d/", ""}, {u"d/vypis.abo", "074 default\r\n"}, {u"a.abo", "074 a\r\n"}}, true},
      {"no default", {{u"jan.abo", "074 jan\r\n"}, {u"feb.abo", "074 feb\r\n"}}, false},
      {"default twice", {{u"a/vypis.abo", "074 a\r\n"}, {u"b/vypis.abo", "074 b\r\n"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fRoot / "in");
    fs::create_directories(fRoot / "in");
    TIntfPtr<INxZipFile> zip = CfxZipFileFactory::NewZipFile();
    zip->Open(Path("in/st.zip"), zfomWrite);
    for (const auto& [name, bytes] : c.entries) zip->AddBytes(TBytes(bytes.begin(), bytes.end()), name);
    zip->Close();
    SetBool(vur_keys::StatementZipped, true);
    SetBool(vur_keys::SupportDefaultImportFileName, true);
    Set(vur_keys::DefaultImportFileName, u"vypis.abo");
    Set(vur_keys::ImportPath, Path("in"));
    Set(vur_keys::ErrorMessageNV, u"");
    fDriver->SetExtraProperty(u"ImportFile", Path("in/st.zip"));
    String text;
    bool skip = false;
    EXPECT_EQ(fDriver->PrepareStatementText(text, skip), c.imported) << StringToUtf8(Param(vur_keys::ErrorMessageNV));
    if (c.imported) {
      EXPECT_EQ(u"074 default\r\n", text);
      EXPECT_EQ(Folder("in") + u"vypis.abo", Param(vur_keys::StatementFileName));
    } else {
      EXPECT_NE(Param(vur_keys::ErrorMessageNV).find(u"obsahuje viac súborov"), String::npos);
      EXPECT_EQ(u"N", Param(vur_keys::ResultState));
    }
  }
}

TEST_F(TarvoBankaDriverTest, ArchiveWithAFolderAndOneFileImportsTheFile) {
  TIntfPtr<INxZipFile> zip = CfxZipFileFactory::NewZipFile();
  zip->Open(Path("in/one.zip"), zfomWrite);
  zip->AddBytes(TBytes(), u"vypisy/");
  std::string abo = "074 v priecinku\r\n";
  zip->AddBytes(TBytes(abo.begin(), abo.end()), u"vypisy/mar.abo");
  zip->Close();
  SetBool(vur_keys::StatementZipped, true);
  fDriver->SetExtraProperty(u"ImportFile", Path("in/one.zip"));
  String text;
  bool skip = false;
  ASSERT_TRUE(fDriver->PrepareStatementText(text, skip)) << StringToUtf8(Param(vur_keys::ErrorMessageNV));
  EXPECT_EQ(u"074 v priecinku\r\n", text);
  EXPECT_EQ(Folder("in") + u"mar.abo", Param(vur_keys::StatementFileName));
}

// The statement document of the import as the host receives it, as text.
String ReceivedText(TNxTarvoBankaDriver& aDriver) {
  TBytes bytes = aDriver.ReceivedData().ToBytes();
  return String(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
}

size_t Count(const String& aText, const String& aPart) {
  size_t n = 0;
  for (size_t p = aText.find(aPart); p != String::npos; p = aText.find(aPart, p + 1)) ++n;
  return n;
}

TEST_F(TarvoBankaDriverTest, StatementTextsAreWrittenWholeAndWellFormed) {
  // Item one: a character outside the basic plane cut by the end of the description and
  // the two noncharacters in it; item two follows. Read as UTF-8 and as UTF-16 (where a
  // half pair can stand in the file itself).
  String first = AboItem(u"1", u"000000000100", u'2', u"", u"", u"", u"A\uFFFEB\uFFFFC", u"010124");
  first.replace(116, 2, u"\U0001F600");
  String second = AboItem(u"2", u"000000000200", u'1', u"", u"", u"", u"Druha", u"020124");
  String lone = AboItem(u"3", u"000000000300", u'1', u"", u"", u"", u"X\xD800Y\xDC00Z", u"030124");
  SetBool(vur_keys::SupportEncoding, true);
  Set(vur_keys::ImportPath, Path("in"));
  SetBool(vur_keys::SupportDefaultImportFileName, true);
  Set(vur_keys::DefaultImportFileName, u"st.abo");
  struct Case {
    int encoding;
    String text;
  } cases[] = {{1, first + u"\r\n" + second + u"\r\n"}, {5, lone + u"\r\n" + first + u"\r\n" + second}};
  for (const Case& c : cases) {
    fDriver->Params().GetOrCreateParam(dtInteger, vur_keys::ImportEncoding)->SetAsInteger(c.encoding);
    if (c.encoding == 1) {
      WriteFile("in/st.abo", StringToUtf8(c.text));
    } else {
      WriteFile("in/st.abo", std::string(reinterpret_cast<const char*>(c.text.data()), c.text.size() * 2));
    }
    TIntfPtr<INxXMLDOMDocument> document = NewXMLDOMDocument();
    document->CreateEmpty(u"WEXO-QV-BankStatement", String());
    ASSERT_TRUE(fDriver->ReceiveBankStatement(*document)) << c.encoding;
    ASSERT_TRUE(fDriver->StoreStatementDocument(*document)) << c.encoding;
    const String xml = ReceivedText(*fDriver);
    EXPECT_EQ(Count(c.text, u"075"), Count(xml, u"<Row>")) << c.encoding;
    EXPECT_NE(String::npos, xml.find(u"<Description>ABC" + String(14, u' ') + u"\uFFFD</Description>")) << c.encoding;
    EXPECT_NE(String::npos, xml.find(u"<Description>Druha")) << c.encoding;
    EXPECT_EQ(String::npos, xml.find_first_of(u"\uFFFE\uFFFF")) << c.encoding;
    if (c.encoding == 5) {
      EXPECT_NE(String::npos, xml.find(u"<Description>X\uFFFDY\uFFFDZ")) << c.encoding;
    }
    TIntfPtr<INxXMLDOMDocument> back = NewXMLDOMDocument();
    EXPECT_TRUE(back->LoadFromBytes(fDriver->ReceivedData().ToBytes(), true)) << c.encoding;
    EXPECT_EQ(u"", Param(vur_keys::ErrorMessageNV));
  }
}

// A driver whose exports could hand over statement documents of at most fLimit bytes
// (the real limit, 2 GiB, is too large for a test).
class TLimitedReceivedDataDriver : public TNxTarvoBankaDriver {
 public:
  Int64 fLimit = cMaxReceivedDataSize;

 protected:
  Int64 ReceivedDataLimit() const override { return fLimit; }
};

// A statement document larger than the exports' 32-bit sizes can carry is refused on
// both roads: false, "Result_State" "N" and a message, and the data received before stays.
TEST_F(TarvoBankaDriverTest, StatementDocumentTooLargeForTheExportsIsRefused) {
  auto* driver = NxCreate<TLimitedReceivedDataDriver>();
  fDriver.reset(driver);
  Set(vur_keys::ImportPath, Path("in"));
  SetBool(vur_keys::SupportDefaultImportFileName, true);
  Set(vur_keys::DefaultImportFileName, u"st.abo");
  WriteFile("in/st.abo", StringToUtf8(AboItem(u"1", u"000000000100", u'2', u"", u"", u"", u"Prva", u"010124")));
  ASSERT_TRUE(fDriver->ReceiveBankStatementData()) << StringToUtf8(Param(vur_keys::ErrorMessageNV));
  const TBytes before = fDriver->ReceivedData().ToBytes();
  ASSERT_GT(before.size(), 100u);
  EXPECT_EQ(TNxVURDriver::cMaxReceivedDataSize, 2147483647);

  WriteFile("in/st.abo", StringToUtf8(AboItem(u"2", u"000000000200", u'1', u"", u"", u"", u"Druha", u"020124")));
  driver->fLimit = Int64(before.size()) - 1;
  EXPECT_FALSE(fDriver->ReceiveBankStatementData());
  EXPECT_EQ(fDriver->ReceivedData().ToBytes(), before);
  EXPECT_EQ(u"N", Param(vur_keys::ResultState));
  EXPECT_NE(
      Param(vur_keys::ErrorMessageNV).find(u"viac ako je možné odovzdať (" + IntToStr(driver->fLimit) + u" bajtov)"),
      String::npos)
      << StringToUtf8(Param(vur_keys::ErrorMessageNV));

  TIntfPtr<INxXMLDOMDocument> document = NewXMLDOMDocument();
  document->CreateEmpty(u"WEXO-QV-BankStatement", String());
  ASSERT_TRUE(fDriver->ReceiveBankStatement(*document));
  EXPECT_FALSE(fDriver->StoreStatementDocument(*document));
  EXPECT_EQ(fDriver->ReceivedData().ToBytes(), before);

  driver->fLimit = TNxVURDriver::cMaxReceivedDataSize;
  EXPECT_TRUE(fDriver->ReceiveBankStatementData());
  EXPECT_NE(ReceivedText(*fDriver).find(u"Druha"), String::npos);
}

TEST_F(TarvoBankaDriverTest, StatementDocumentThatCannotBeWrittenFailsTheImport) {
  fDriver->ReceivedData().WriteBuffer("keep", 4);
  TIntfPtr<INxXMLDOMDocument> document = NewXMLDOMDocument();
  document->CreateEmpty(u"WEXO-QV-BankStatement", String());
  document->AddChildElementWithText(u"Rows", u"a\xD800" u"b");
  EXPECT_FALSE(fDriver->StoreStatementDocument(*document));
  EXPECT_EQ(0u, Param(vur_keys::ErrorMessageNV).find(u"TarvoBanka: Pri spracovaní obsahu výpisu došlo k chybe:\r\n"));
  EXPECT_EQ(u"N", Param(vur_keys::ResultState));
  EXPECT_EQ((TBytes{'k', 'e', 'e', 'p'}), fDriver->ReceivedData().ToBytes());
  // In visual mode the same failure goes to an error box.
  fDriver->SetExtraProperty(u"RunVisual", u"A");
  EXPECT_FALSE(fDriver->StoreStatementDocument(*document));
  ASSERT_EQ(1u, fDialogs->Calls.size());
  EXPECT_EQ(mdError, fDialogs->Calls[0].Type);
}

TEST_F(TarvoBankaDriverTest, NonBasicPlaneCharactersKeepTheExportLineWidth) {
  // A pair becomes one "?" in windows-1250 and one character in UTF-8: the line keeps
  // its width in characters either way.
  FakeOrder order;
  FakeRow row;
  row.fTarget.Account = u"DE89370400440532013000";
  row.fCompany = u"Firma \U0001F600";
  row.fCompanyAddress = {String(34, u'x') + u"\U0001F600", u"", u""};
  const String line = TNxTarvoBankaDriver::ForeignPaymentLine(order, row, 1);
  fDriver->WriteExportFile(Path("out/a.DEX"), line);
  EXPECT_EQ(369u, ReadFile(Path("out/a.DEX")).size());
  SetBool(vur_keys::SupportEncoding, true);
  fDriver->Params().GetOrCreateParam(dtInteger, vur_keys::ExportEncoding)->SetAsInteger(1);
  fDriver->WriteExportFile(Path("out/b.DEX"), line);
  EXPECT_EQ(369u - 2u + 2u * 4u, ReadFile(Path("out/b.DEX")).size());
  EXPECT_EQ(2, fDriver->ExportFileCount());
}

TEST_F(TarvoBankaDriverTest, DamagedArchiveIsReported) {
  WriteFile("in/bad.zip", "not a zip archive");
  SetBool(vur_keys::StatementZipped, true);
  fDriver->SetExtraProperty(u"ImportFile", Path("in/bad.zip"));
  String text;
  bool skip = false;
  EXPECT_FALSE(fDriver->PrepareStatementText(text, skip));
  EXPECT_EQ(String(u"TarvoBanka: Archív ") + Path("in/bad.zip") +
                u" neobsahuje žiadne súbory alebo je porušený. Import bude ukončený.",
            Param(vur_keys::ErrorMessageNV));
  EXPECT_EQ(u"N", Param(vur_keys::ResultState));
}

TEST_F(TarvoBankaDriverTest, VisualStatementChoiceThroughTheFileDialog) {
  fDriver->SetExtraProperty(u"RunVisual", u"A");
  Set(vur_keys::ImportPath, Path("in"));
  Set(vur_keys::ImportFileExt, u"ABO");
  WriteFile("in/b.abo", "074 b");
  WriteFile("in/a.ABO", "074 a");
  WriteFile("in/c.txt", "x");
  fDialogs->ChosenFiles = {u"b.abo", u""};
  String text;
  bool skip = false;
  ASSERT_TRUE(fDriver->PrepareStatementText(text, skip));
  EXPECT_EQ(u"074 b", text);
  EXPECT_EQ(Folder("in") + u"b.abo", Param(vur_keys::StatementFileName));
  ASSERT_EQ(1u, fDialogs->Calls.size());
  const TNxRecordedDialog& call = fDialogs->Calls[0];
  EXPECT_EQ(u"Vyberte súbor výpisu.", call.Caption);
  EXPECT_EQ(u"*.ABO", call.Text);
  EXPECT_EQ((std::vector<String>{u"a.ABO", u"b.abo"}), call.ListedFiles);
  EXPECT_EQ(0u, call.Descriptions[0].find(u"Z dňa: "));
  // A cancelled dialog ends silently.
  EXPECT_FALSE(fDriver->PrepareStatementText(text, skip));
  EXPECT_EQ(2u, fDialogs->Calls.size());
}

TEST_F(TarvoBankaDriverTest, VisualFailuresGoToMessageBoxes) {
  fDriver->SetExtraProperty(u"RunVisual", u"A");
  Set(vur_keys::ImportPath, Path("nothing"));
  String text;
  bool skip = false;
  EXPECT_FALSE(fDriver->PrepareStatementText(text, skip));
  ASSERT_EQ(1u, fDialogs->Calls.size());
  EXPECT_EQ(mdError, fDialogs->Calls[0].Type);
  EXPECT_EQ(u"TarvoBanka", fDialogs->Calls[0].Caption);
  EXPECT_EQ(u"", Param(vur_keys::ErrorMessageNV));
  EXPECT_EQ(u"<none>", Param(vur_keys::ResultState));
}

// A failure that no step of the import reports itself (here a bank driver's own step before
// the import that raises) ends the import with the import's report: a message box in visual
// mode, the result keys otherwise; never without a word.
class TFailingBeforeImportDriver : public TNxTarvoBankaDriver {
 public:
  bool BeforeImport() override { throw EFOpenError(u"Zariadenie nie je pripravené."); }
};

TEST_F(TarvoBankaDriverTest, AFailureNoStepReportsIsTheImportsFailure) {
  const String text = u"Pri importe bankového výpisu došlo k chybe:\r\nZariadenie nie je pripravené.";
  for (const bool visual : {false, true}) {
    SCOPED_TRACE(visual ? "visual" : "non-visual");
    fDialogs->Calls.clear();
    TOwnedPtr<TFailingBeforeImportDriver> driver(NxCreate<TFailingBeforeImportDriver>());
    if (visual) driver->SetExtraProperty(u"RunVisual", u"A");
    driver->Params().GetOrCreateParam(dtString, vur_keys::ImportPath)->SetAsString(Path("in"));
    EXPECT_FALSE(driver->ReceiveBankStatementData());
    if (visual) {
      ASSERT_EQ(1u, fDialogs->Calls.size());
      EXPECT_EQ(u"TarvoBanka", fDialogs->Calls[0].Caption);
      EXPECT_EQ(text, fDialogs->Calls[0].Text);
      EXPECT_EQ(mdError, fDialogs->Calls[0].Type);
      EXPECT_FALSE(driver->Params().ParamExist(vur_keys::ResultState));
    } else {
      EXPECT_TRUE(fDialogs->Calls.empty());
      EXPECT_EQ(u"TarvoBanka: " + text, driver->Params().ParamAsString(vur_keys::ErrorMessageNV, String()));
      EXPECT_EQ(u"N", driver->Params().ParamAsString(vur_keys::ResultState, String()));
    }
  }
}

TEST_F(TarvoBankaDriverTest, BeforeImportCommandRunsWithoutAShell) {
  Set(vur_keys::ImportPath, Path("in"));
  Set(vur_keys::RunBeforeImport, u"touch \"%2made; by command\"");
  String text;
  bool skip = false;
  fDriver->PrepareStatementText(text, skip);
  EXPECT_TRUE(fs::exists(fRoot / "in" / "made; by command"));
}

// The lines that went to the log as failures that could not be raised, while it lives.
class TUnraisedLines {
 public:
  TUnraisedLines() : fPrevious(SetUnraisedFailureReporter(&Take)) { Lines().clear(); }
  ~TUnraisedLines() { SetUnraisedFailureReporter(fPrevious); }
  static std::vector<String>& Lines() {
    static std::vector<String> lines;
    return lines;
  }

 private:
  static bool Take(const String& ALine) {
    Lines().push_back(ALine);
    return true;
  }
  TUnraisedFailureReporter fPrevious;
};

// A command setting that cannot be split into arguments (a quote not closed) is a
// command that could not be started: the reason goes to the log, the export stays
// written and reported as written (an information box at most in visual mode, never a
// failure), and the import goes on.
TEST_F(TarvoBankaDriverTest, CommandsThatCannotBeSplitGoToTheLogAndTheRoadGoesOn) {
  const std::string order = ReadFile(Utf8ToString((fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" /
                                                   "payment-order.xml").string()));
  ASSERT_FALSE(order.empty());
  fs::copy_file(fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "statement.abo", fRoot / "in" / "st.abo");
  for (bool visual : {false, true}) {
    SCOPED_TRACE(visual ? "visual" : "non-visual");
    fs::remove_all(fRoot / "out");
    fs::create_directories(fRoot / "out");
    fDialogs->Calls.clear();
    TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
    auto set = [&](const char16_t* AName, const String& AValue) {
      driver->Params().GetOrCreateParam(dtString, AName)->SetAsString(AValue);
    };
    set(vur_keys::ExportPath, Path("out"));
    set(vur_keys::CustomerNumber, u"12");
    set(vur_keys::ExportFileExt, u"DEX");
    set(vur_keys::RunAfterExport, u"touch '%2ran");
    set(vur_keys::RunBeforeImport, u"touch \"%2ran");
    set(vur_keys::ImportPath, Path("in"));
    set(vur_keys::ImportFileExt, u"abo");
    if (visual) {
      driver->SetExtraProperty(u"RunVisual", u"A");
      fDialogs->ChosenFiles = {u"st.abo"};
    } else {
      driver->SetExtraProperty(u"ImportFile", Path("in/st.abo"));
    }
    TUnraisedLines logged;
    EXPECT_TRUE(driver->SendPaymentOrderData(order.data(), order.size()));
    EXPECT_EQ(2, driver->ExportFileCount());
    EXPECT_FALSE(driver->Params().ParamExist(vur_keys::ResultState));
    const String written = u"Bol vytvorený súbor s platobnými príkazmi:\r\n" + Path("out/05030012.DEX");
    const String writtenToo = u"Bol vytvorený súbor s platobnými príkazmi:\r\n" + Path("out/05030012_01.DEX");
    if (visual) {
      ASSERT_EQ(2u, fDialogs->Calls.size());
      for (const TNxRecordedDialog& call : fDialogs->Calls) EXPECT_EQ(mdInformation, call.Type);
      EXPECT_EQ(written, fDialogs->Calls[0].Text);
      EXPECT_EQ(writtenToo, fDialogs->Calls[1].Text);
    } else {
      EXPECT_EQ(written + u"\r\n" + writtenToo, driver->Params().ParamAsString(vur_keys::ErrorMessageNV, String()));
    }
    ASSERT_EQ(2u, TUnraisedLines::Lines().size());
    for (const String& line : TUnraisedLines::Lines()) {
      EXPECT_EQ(0u, line.find(u"The after-export command was not run")) << StringToUtf8(line);
      EXPECT_NE(String::npos, line.find(u"Unterminated ' quote")) << StringToUtf8(line);
    }
    EXPECT_FALSE(fs::exists(fRoot / "out" / "ran"));

    TUnraisedLines loggedImport;
    ASSERT_TRUE(driver->ReceiveBankStatementData());
    EXPECT_NE(String::npos, ReceivedText(*driver).find(u"<Row>"));
    EXPECT_FALSE(driver->Params().ParamExist(vur_keys::ResultState));
    EXPECT_EQ(Path("in/st.abo"), driver->Params().ParamAsString(vur_keys::StatementFileName, String()));
    ASSERT_EQ(1u, TUnraisedLines::Lines().size());
    EXPECT_EQ(0u, TUnraisedLines::Lines()[0].find(u"The before-import command was not run"));
    EXPECT_NE(String::npos, TUnraisedLines::Lines()[0].find(u"Unterminated \" quote"));
  }
}

// The after-export commands run once all the export's files are in place (an export is all
// its files or none): each sees the export folder with the files written and nothing else.
// The bytes of a large order's files, set aside in the folder while they are made, are
// seen by nobody.
TEST_F(TarvoBankaDriverTest, AfterExportCommandSeesOnlyTheFilesWritten) {
  const std::string example = ReadFile(Utf8ToString((fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" /
                                                     "payment-order.xml").string()));
  ASSERT_FALSE(example.empty());
  Set(vur_keys::ExportPath, Path("out"));
  Set(vur_keys::CustomerNumber, u"12");
  Set(vur_keys::ExportFileExt, u"DEX");
  Set(vur_keys::RunAfterExport, u"cp -r %2 %2../seen/%3");
  for (int times : {1, 200}) {
    SCOPED_TRACE(times);
    fs::remove_all(fRoot / "out");
    fs::remove_all(fRoot / "seen");
    fs::create_directories(fRoot / "out");
    fs::create_directories(fRoot / "seen");
    const std::string order = nx_test::RepeatedRows(example, times);
    ASSERT_TRUE(fDriver->SendPaymentOrderData(order.data(), order.size()));
    EXPECT_EQ(2, fDriver->ExportFileCount());
    auto names = [](const fs::path& AFolder) {
      std::set<std::string> found;
      for (const auto& e : fs::directory_iterator(AFolder)) found.insert(e.path().filename().string());
      return found;
    };
    EXPECT_EQ((std::set<std::string>{"05030012.DEX", "05030012_01.DEX"}), names(fRoot / "seen" / "05030012.DEX"));
    EXPECT_EQ((std::set<std::string>{"05030012.DEX", "05030012_01.DEX"}), names(fRoot / "seen" / "05030012_01.DEX"));
    if (times > 1) EXPECT_GT(fs::file_size(fRoot / "out" / "05030012_01.DEX"), 65536u);
  }
}

// Folder entries as Windows tools write them ("dir\" or the directory attribute) are
// folders on the import road too: the archive's one file is imported.
TEST_F(TarvoBankaDriverTest, ArchivesWithWindowsFolderEntriesImportTheirFile) {
  const std::string abo = "074 z priecinka\r\n";
  nx_test::TRawZipEntry byAttribute = nx_test::RawEntry("vypisy", 0, "", 0, 0);
  byAttribute.ExternalAttributes = 0x10;
  struct TCase {
    const char* what;
    std::vector<nx_test::TRawZipEntry> entries;
  } cases[] = {
      {"backslash folder",
       {nx_test::RawEntry("vypisy\\", 0, "", 0, 0),
        nx_test::RawEntry("vypisy\\mar.abo", 0, abo, nx_test::Crc32Of(abo), uint32_t(abo.size()))}},
      {"directory attribute",
       {byAttribute, nx_test::RawEntry("vypisy/mar.abo", 0, abo, nx_test::Crc32Of(abo), uint32_t(abo.size()))}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(fRoot / "in");
    fs::create_directories(fRoot / "in");
    WriteFile("in/st.zip", nx_test::RawZipOf(c.entries));
    TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
    driver->Params().GetOrCreateParam(dtBoolean, vur_keys::StatementZipped)->SetAsBoolean(true);
    driver->SetExtraProperty(u"ImportFile", Path("in/st.zip"));
    String text;
    bool skip = false;
    ASSERT_TRUE(driver->PrepareStatementText(text, skip))
        << StringToUtf8(driver->Params().ParamAsString(vur_keys::ErrorMessageNV, String()));
    EXPECT_EQ(u"074 z priecinka\r\n", text);
    EXPECT_EQ(Folder("in") + u"mar.abo", driver->Params().ParamAsString(vur_keys::StatementFileName, String()));
  }
}

// An entry that the archive's reader refuses (its headers disagree, its data yields more
// than it declares) or whose bare name is the archive's own (it would replace the archive
// in the import folder) ends the import with the archive's message; nothing is written for
// it and the archive keeps its bytes.
TEST_F(TarvoBankaDriverTest, ArchiveEntriesThatCannotBeTakenEndTheImportWithTheArchivesMessage) {
  const std::string abo = "074 vypis\r\n075 polozka\r\n";
  const std::string inner = nx_test::RawZipOf({nx_test::RawEntry("vypis.abo", 0, abo, nx_test::Crc32Of(abo), uint32_t(abo.size()))});
  nx_test::TRawZipEntry disagreeing = nx_test::RawEntry("vypis.abo", 0, abo, nx_test::Crc32Of(abo), uint32_t(abo.size()));
  disagreeing.LocalUncompressedSize = 5;
  struct TCase {
    const char* what;
    nx_test::TRawZipEntry entry;
    const char* written;  // the file that must not be there afterwards
  } cases[] = {
      {"an entry named as the archive",
       nx_test::RawEntry("same.zip", 0, inner, nx_test::Crc32Of(inner), uint32_t(inner.size())), nullptr},
      {"the same in a folder",
       nx_test::RawEntry("vypisy\\same.zip", 0, inner, nx_test::Crc32Of(inner), uint32_t(inner.size())), nullptr},
      {"local header disagrees", disagreeing, "vypis.abo"},
      {"data yields more than declared",
       nx_test::RawEntry("vypis.abo", 8, nx_test::RawDeflate(abo + abo), nx_test::Crc32Of(abo), uint32_t(abo.size())),
       "vypis.abo"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(fRoot / "in");
    fs::create_directories(fRoot / "in");
    const std::string archive = nx_test::RawZipOf({c.entry});
    WriteFile("in/same.zip", archive);
    TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
    driver->Params().GetOrCreateParam(dtBoolean, vur_keys::StatementZipped)->SetAsBoolean(true);
    driver->SetExtraProperty(u"ImportFile", Path("in/same.zip"));
    String text;
    bool skip = false;
    EXPECT_FALSE(driver->PrepareStatementText(text, skip));
    EXPECT_EQ(u"TarvoBanka: Archív " + Path("in/same.zip") +
                  u" neobsahuje žiadne súbory alebo je porušený. Import bude ukončený.",
              driver->Params().ParamAsString(vur_keys::ErrorMessageNV, String()));
    EXPECT_EQ(u"N", driver->Params().ParamAsString(vur_keys::ResultState, String()));
    EXPECT_FALSE(driver->Params().ParamExist(vur_keys::StatementFileName));
    EXPECT_TRUE(ReadFile(Path("in/same.zip")) == archive);
    if (c.written) {
      EXPECT_FALSE(fs::exists(fRoot / "in" / c.written));
    }
  }
}

// Every report goes one of two ways: a message box in visual mode (or the text raised,
// where the report asks so), the result keys otherwise.
TEST_F(TarvoBankaDriverTest, ReportsGoToAMessageBoxOrTheResultKeys) {
  using TReport = TNxVURDriver::TReport;
  struct TCase {
    TReport report;
    String caption;      // of the box
    String recorded;     // in "ErrorMessage_NV"
    String resultState;  // "Result_State" afterwards
  };
  const TCase cases[] = {
      {{.Text = u"Zlyhanie"}, u"TarvoBanka", u"Zlyhanie", u"N"},
      {{.Text = u"Info", .Kind = mdInformation, .Failed = false}, u"TarvoBanka", u"Info", u"<none>"},
      {{.Text = u"Viditeľné", .Recorded = u"Zapísané"}, u"TarvoBanka", u"Zapísané", u"N"},
      {{.Text = u"Chyba exportu", .Caption = u"Chyba"}, u"Chyba", u"Chyba exportu", u"N"},
      {{.Text = u"Nedá sa zmazať", .RaiseWhenVisual = true}, String(), u"Nedá sa zmazať", u"N"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.report.Text));
    fDialogs->Calls.clear();
    TOwnedPtr<TNxTarvoBankaDriver> visual = NxCreateOwned<TNxTarvoBankaDriver>();
    visual->SetExtraProperty(u"RunVisual", u"A");
    if (c.report.RaiseWhenVisual) {
      try {
        visual->Report(c.report);
        ADD_FAILURE() << "not raised";
      } catch (const Exception& e) {
        EXPECT_EQ(c.report.Text, e.Message());
      }
      EXPECT_TRUE(fDialogs->Calls.empty());
    } else {
      visual->Report(c.report);
      ASSERT_EQ(1u, fDialogs->Calls.size());
      EXPECT_EQ(c.caption, fDialogs->Calls[0].Caption);
      EXPECT_EQ(c.report.Text, fDialogs->Calls[0].Text);
      EXPECT_EQ(c.report.Kind, fDialogs->Calls[0].Type);
    }
    EXPECT_FALSE(visual->Params().ParamExist(vur_keys::ErrorMessageNV));
    EXPECT_FALSE(visual->Params().ParamExist(vur_keys::ResultState));

    fDialogs->Calls.clear();
    TOwnedPtr<TNxTarvoBankaDriver> nonVisual = NxCreateOwned<TNxTarvoBankaDriver>();
    nonVisual->Report(c.report);
    nonVisual->Report(c.report);
    EXPECT_TRUE(fDialogs->Calls.empty());
    EXPECT_EQ(c.recorded + u"\r\n" + c.recorded, nonVisual->Params().ParamAsString(vur_keys::ErrorMessageNV, String()));
    EXPECT_EQ(c.resultState, nonVisual->Params().ParamAsString(vur_keys::ResultState, u"<none>"));
  }
}

TEST_F(TarvoBankaDriverTest, SignatureFailureInVisualModeIsAnInformationBox) {
  fDriver->SetExtraProperty(u"RunVisual", u"A");
  SetBool(vur_keys::SupportExportSignature, true);
  fDriver->WriteExportFile(Path("out/a.DEX"), u"x");
  EXPECT_FALSE(FileExists(Path("out/a.DEX")));
  ASSERT_EQ(1u, fDialogs->Calls.size());
  EXPECT_EQ(mdInformation, fDialogs->Calls[0].Type);
  EXPECT_EQ(u"TarvoBanka", fDialogs->Calls[0].Caption);
  EXPECT_EQ(u"Chyba pri podpisovaní platobného príkazu. ", fDialogs->Calls[0].Text);
  EXPECT_EQ(u"<none>", Param(vur_keys::ErrorMessageNV));
}

// The example order sent twice into one export folder in visual mode, as the screen road goes
// it: each file written gets its information box, the second run takes the next free names
// without asking anything, and the files equal those of the non-visual road byte for byte.
TEST_F(TarvoBankaDriverTest, VisualPaymentTwiceTellsEachFileAndAsksNothing) {
  std::ifstream in(fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" / "payment-order.xml", std::ios::binary);
  const std::string order((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(order.empty());
  fs::create_directories(fRoot / "quiet");
  TOwnedPtr<TNxTarvoBankaDriver> quiet(NxCreate<TNxTarvoBankaDriver>());
  for (TNxTarvoBankaDriver* d : {fDriver.get(), quiet.get()}) {
    d->Params().GetOrCreateParam(dtString, vur_keys::CustomerNumber)->SetAsString(u"12");
    d->Params().GetOrCreateParam(dtString, vur_keys::ExportFileExt)->SetAsString(u"DEX");
  }
  quiet->Params().GetOrCreateParam(dtString, vur_keys::ExportPath)->SetAsString(Path("quiet"));
  ASSERT_TRUE(quiet->SendPaymentOrderData(order.data(), order.size()));
  EXPECT_TRUE(fDialogs->Calls.empty());

  Set(vur_keys::ExportPath, Path("out"));
  fDriver->SetExtraProperty(u"RunVisual", u"A");
  ASSERT_TRUE(fDriver->SendPaymentOrderData(order.data(), order.size()));
  ASSERT_TRUE(fDriver->SendPaymentOrderData(order.data(), order.size()));
  const std::vector<std::string> names{"05030012.DEX", "05030012_01.DEX", "05030012_02.DEX", "05030012_03.DEX"};
  ASSERT_EQ(names.size(), fDialogs->Calls.size());
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(mdInformation, fDialogs->Calls[i].Type);
    EXPECT_EQ(u"TarvoBanka", fDialogs->Calls[i].Caption);
    EXPECT_EQ(u"Bol vytvorený súbor s platobnými príkazmi:\r\n" + Path("out/" + names[i]), fDialogs->Calls[i].Text);
    // The local file, then the foreign one, in each run.
    EXPECT_EQ(ReadFile(Path("quiet/" + names[i % 2])), ReadFile(Path("out/" + names[i])));
  }
  EXPECT_FALSE(ReadFile(Path("quiet/" + names[1])).empty());
  // Shown, not collected.
  EXPECT_EQ(u"", Param(vur_keys::ErrorMessageNV));
}

// The export folder: the host's extra "ExportPath", else the folder of its "ExportFile",
// else the setting. A folder that does not exist fails the export as its first file's write
// fails (nothing written, "Result_State" "N"); with no folder at all nothing is written
// either (the files would land in the root of the whole system) and the folder message
// says so.
TEST_F(TarvoBankaDriverTest, ExportFolderChosenAndCheckedOnTheWay) {
  const std::string order = ReadFile(Utf8ToString((fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples" /
                                                   "payment-order.xml").string()));
  ASSERT_FALSE(order.empty());
  struct TCase {
    const char* what;
    String setting, extraPath, extraFile;
    String folder;  // the export folder used
  } cases[] = {
      {"setting", u" " + Path("out") + u" ", u"", u"", Folder("out")},
      {"host's file", Path("gone"), u"", Path("out/host.dex"), Folder("out")},
      {"host's folder", Path("gone"), Path("out"), Path("gone/host.dex"), Folder("out")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
    driver->Params().GetOrCreateParam(dtString, vur_keys::ExportPath)->SetAsString(c.setting);
    if (!c.extraPath.empty()) driver->SetExtraProperty(u"ExportPath", c.extraPath);
    if (!c.extraFile.empty()) driver->SetExtraProperty(u"ExportFile", c.extraFile);
    EXPECT_EQ(c.folder, driver->GetExportPath());
    EXPECT_EQ(c.folder + u"05030000.", driver->MakeExportFileName(EncodeDate(2024, 3, 5)));
  }

  // A folder that is not there: the first file's write fails and says why.
  TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
  driver->Params().GetOrCreateParam(dtString, vur_keys::ExportPath)->SetAsString(Path("gone/deeper"));
  EXPECT_FALSE(driver->SendPaymentOrderData(order.data(), order.size()));
  const String messages = driver->Params().ParamAsString(vur_keys::ErrorMessageNV, String());
  EXPECT_EQ(u"Pri vytváraní súboru platobného príkazu došlo k chybe: \r\nCannot create file \"" + Path("gone/deeper") +
                u"/05030000.\". No such file or directory",
            messages);
  EXPECT_EQ(u"N", driver->Params().ParamAsString(vur_keys::ResultState, String()));
  EXPECT_EQ(0, driver->ExportFileCount());
  EXPECT_FALSE(fs::exists(fRoot / "gone"));

  // No folder at all.
  TOwnedPtr<TNxTarvoBankaDriver> unset(NxCreate<TNxTarvoBankaDriver>());
  EXPECT_EQ(u"", unset->GetExportPath());
  EXPECT_FALSE(unset->SendPaymentOrderData(order.data(), order.size()));
  EXPECT_EQ(u"Adresár  neexistuje, v operácii nie je možné pokračovať.",
            unset->Params().ParamAsString(vur_keys::ErrorMessageNV, String()));
  EXPECT_EQ(u"N", unset->Params().ParamAsString(vur_keys::ResultState, String()));
  EXPECT_EQ(0, unset->ExportFileCount());
}

// The payment order from its bytes starts the operation (empties the messages) only once
// the document has parsed: a document that does not parse keeps the earlier messages, to
// which the export adds its own. An order without payments is then told as a failure.
TEST_F(TarvoBankaDriverTest, PaymentOrderFromBytesStartsTheOperationOnceParsed) {
  Set(vur_keys::ErrorMessageNV, u"predtým");
  const std::string broken = "<P><Rows>";
  EXPECT_THROW(fDriver->SendPaymentOrderData(broken.data(), broken.size()), Exception);
  EXPECT_EQ(u"predtým", Param(vur_keys::ErrorMessageNV));
  const std::string empty = "<P><Rows/></P>";
  EXPECT_FALSE(fDriver->SendPaymentOrderData(empty.data(), empty.size()));
  EXPECT_EQ(u"Platobný príkaz neobsahuje žiadnu platbu.", Param(vur_keys::ErrorMessageNV));
  EXPECT_EQ(u"N", Param(vur_keys::ResultState));
}

}  // namespace

// The module's message boxes sit behind the interactive mode: a visual run shows its
// report while the context is interactive and is refused once it is not; a non-visual
// run never opens a window and reports through the parameters in either mode.
TEST_F(TarvoBankaDriverTest, InteractiveModeForVisualAndNonVisualRuns) {
  auto context = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
  IntfCast<INxApplicationContextInternals>(context)->RegisterExtension(
      INxInteractiveACe::IID, TIntfPtr<IInterface>(static_cast<INxInteractiveACe*>(NxCreate<TNxInteractiveACe>())));
  auto interactive = GetExtension<INxInteractiveACe>(context);
  SetDialogServices(TIntfPtr<INxDialogServices>(
      new TNxInteractiveDialogServices(TIntfPtr<INxDialogServices>(fDialogs.get()), context)));
  TOwnedPtr<TNxTarvoBankaDriver> nonVisual(NxCreate<TNxTarvoBankaDriver>());
  fDriver->SetExtraProperty(u"RunVisual", u"A");

  EXPECT_TRUE(interactive->GetIsInteractive());
  fDriver->ReportFailure(u"Zlyhanie 1");
  nonVisual->ReportFailure(u"Zlyhanie 2");
  ASSERT_EQ(1u, fDialogs->Calls.size());
  EXPECT_EQ(u"Zlyhanie 1", fDialogs->Calls[0].Text);
  EXPECT_EQ(u"Zlyhanie 2", nonVisual->Params().ParamAsString(vur_keys::ErrorMessageNV, String()));

  interactive->SetToNonInteractive();
  try {
    fDriver->ReportFailure(u"Zlyhanie 3");
    ADD_FAILURE() << "shown in a non-interactive context";
  } catch (const ECannotShowWindow& e) {
    EXPECT_EQ(u"Okno TarvoBanka Zlyhanie 3 nie je možné modálne zobraziť", e.Message());
  }
  nonVisual->ReportFailure(u"Zlyhanie 4");
  EXPECT_EQ(1u, fDialogs->Calls.size());
  EXPECT_NE(String::npos, nonVisual->Params().ParamAsString(vur_keys::ErrorMessageNV, String()).find(u"Zlyhanie 4"));
  EXPECT_EQ(u"N", nonVisual->Params().ParamAsString(vur_keys::ResultState, String()));
  IntfCast<INxDisposable>(context)->Dispose();
}

// Entry names that climb out of the import folder, are absolute, empty, too long or hold a
// zero byte: extraction without subfolders keeps a usable bare name in the import folder
// and imports it; anything else ends the import with a report. Nothing is written outside
// the import folder either way.
TEST_F(TarvoBankaDriverTest, HostileArchiveEntryNamesStayInTheImportFolder) {
  const std::string abo = "074 vonku\r\n";
  const std::string outside = (fRoot / "outside").string();
  struct TCase {
    std::string name;
    bool imported;  // the bare name "evil.abo" is imported
  } cases[] = {
      {"../evil.abo", true},
      {"..\\..\\evil.abo", true},
      {"sub/../../evil.abo", true},
      {outside + "/evil.abo", true},
      {"C:\\evil.abo", true},
      {"..", false},
      {"", false},
      {std::string(300, 'e') + ".abo", false},
      {std::string("evil.abo\0.txt", 13), false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(fRoot / "in");
    fs::remove_all(fRoot / "outside");
    fs::create_directories(fRoot / "in");
    WriteFile("in/st.zip", nx_test::RawZipOf({nx_test::RawEntry(c.name, 0, abo, nx_test::Crc32Of(abo),
                                                                   static_cast<uint32_t>(abo.size()))}));
    TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
    driver->Params().GetOrCreateParam(dtBoolean, vur_keys::StatementZipped)->SetAsBoolean(true);
    driver->SetExtraProperty(u"ImportFile", Path("in/st.zip"));
    String text;
    bool skip = false;
    const bool ok = driver->PrepareStatementText(text, skip);
    const String messages = driver->Params().ParamAsString(vur_keys::ErrorMessageNV, String());
    if (c.imported) {
      ASSERT_TRUE(ok) << StringToUtf8(messages);
      EXPECT_EQ(u"074 vonku\r\n", text);
      EXPECT_EQ(Path("in/evil.abo"), driver->Params().ParamAsString(vur_keys::StatementFileName, String()));
    } else {
      EXPECT_FALSE(ok && text == u"074 vonku\r\n" && messages.empty()) << "a name without a file was imported";
    }
    if (!ok) EXPECT_FALSE(messages.empty());
    // Only the archive and what was extracted beside it (and the fixture's empty export
    // folder), nothing above or elsewhere.
    for (const auto& e : fs::recursive_directory_iterator(fRoot))
      if (e.path() != fRoot / "out") EXPECT_EQ(0u, e.path().string().rfind((fRoot / "in").string(), 0)) << e.path();
    EXPECT_FALSE(fs::exists(fRoot / "outside"));
  }
}

// The field rules of a plain statement file through the whole import, read from the
// document the host receives: a later header wins; the currency extension is what stands
// in columns 133-172 once trimmed, wherever in them it starts; a two-digit year goes to
// the century nearest to today (a tie to the later one); leading zeros leave the
// description but not its blanks; the own account is not told unless asked for.
TEST_F(TarvoBankaDriverTest, StatementFieldsThroughTheImport) {
  TPinnedClock clock(EncodeDate(2024, 6, 1), "UTC");
  String extended = AboItem(u"0000001234567890", u"000000099999", u'2', u"0000001234", u"0000000308", u"0000000777",
                            u"000 Platba 0", u"140524") +
                    Blanks(4) + Blanks(3) + u"czk0000000012345" + Blanks(21);
  const String text = AboHeader(u"001", u"010124") + u"\r\n" + AboHeader(u"007", u"150524") + u"\r\n" + extended +
                      u"\r\n" + AboItem(u"2", u"000000000100", u'1', u"", u"", u"", u"x", u"010174") + u"\r\n" +
                      AboItem(u"3", u"000000000100", u'1', u"", u"", u"", u"y", u"010175") + u"\r\n";
  WriteFile("in/st.abo", StringToUtf8(text));
  fDriver->SetExtraProperty(u"ImportFile", Path("in/st.abo"));
  SetBool(vur_keys::TrimZeros, true);
  ASSERT_TRUE(fDriver->ReceiveBankStatementData()) << StringToUtf8(Param(vur_keys::ErrorMessageNV));
  const String xml = ReceivedText(*fDriver);
  SCOPED_TRACE(StringToUtf8(xml));
  EXPECT_EQ(3u, Count(xml, u"<Row>"));
  for (const char16_t* part : {u"<ExternalNumber>007</ExternalNumber>", u"<DocDate>20240515</DocDate>",
                               u"<CurrencyCode>czk</CurrencyCode>", u"<Amount>123.45</Amount>",
                               u"<VarSymbol>1234</VarSymbol>", u"<Description> Platba 0",
                               u"<DocDate>20740101</DocDate>", u"<DocDate>19750101</DocDate>"})
    EXPECT_NE(String::npos, xml.find(part)) << StringToUtf8(part);
  EXPECT_EQ(String::npos, xml.find(u"<OwnBankAccount>"));
  EXPECT_EQ(String::npos, xml.find(u"999.99"));

  // Asked for, the own account is columns 4-19 followed by the bank's code.
  SetBool(vur_keys::RecogniseOwnBankAccount, true);
  ASSERT_TRUE(fDriver->ReceiveBankStatementData());
  EXPECT_EQ(3u, Count(ReceivedText(*fDriver), u"<OwnBankAccount>00000020001453999630</OwnBankAccount>"));
}

// A bad posting code: the failure is told in the result keys, without a colon, and the
// import of the rows before it counts as done.
TEST_F(TarvoBankaDriverTest, AStatementLineThatFailsIsToldAndTheRowsBeforeItArrive) {
  const String text = AboItem(u"1", u"000000000100", u'1', u"", u"", u"", u"prva", u"010124") + u"\r\n" +
                      AboItem(u"2", u"000000000200", u'3', u"", u"", u"", u"druha", u"010124") + u"\r\n" +
                      AboItem(u"3", u"000000000300", u'1', u"", u"", u"", u"tretia", u"010124") + u"\r\n";
  WriteFile("in/st.abo", StringToUtf8(text));
  fDriver->SetExtraProperty(u"ImportFile", Path("in/st.abo"));
  ASSERT_TRUE(fDriver->ReceiveBankStatementData());
  const String xml = ReceivedText(*fDriver);
  EXPECT_NE(String::npos, xml.find(u"<Description>prva"));
  EXPECT_EQ(String::npos, xml.find(u"tretia"));
  const String message = Param(vur_keys::ErrorMessageNV);
  EXPECT_EQ(0u, message.find(u"Importovaný súbor obsahuje chybné alebo poškodené dáta.\r\n")) << StringToUtf8(message);
  EXPECT_NE(String::npos, message.find(u"Chybný kód účtovania")) << StringToUtf8(message);
  EXPECT_EQ(u"N", Param(vur_keys::ResultState));

  // With a user: one error box under the driver's name, the text and the failure joined
  // by a colon and a line break.
  fDialogs->Calls.clear();
  TOwnedPtr<TNxTarvoBankaDriver> visual = NxCreateOwned<TNxTarvoBankaDriver>();
  visual->SetExtraProperty(u"RunVisual", u"A");
  visual->Params().GetOrCreateParam(dtString, vur_keys::ImportPath)->SetAsString(Path("in"));
  visual->Params().GetOrCreateParam(dtString, vur_keys::ImportFileExt)->SetAsString(u"abo");
  fDialogs->ChosenFiles = {u"st.abo"};
  ASSERT_TRUE(visual->ReceiveBankStatementData());
  ASSERT_EQ(2u, fDialogs->Calls.size());  // the file chosen, then the failure
  const TNxRecordedDialog& box = fDialogs->Calls[1];
  EXPECT_EQ(u"TarvoBanka", box.Caption);
  EXPECT_EQ(mdError, box.Type);
  EXPECT_EQ(0u, box.Text.find(u"Importovaný súbor obsahuje chybné alebo poškodené dáta.:\r\n")) << StringToUtf8(box.Text);
  EXPECT_NE(String::npos, box.Text.find(u"Chybný kód účtovania")) << StringToUtf8(box.Text);
  EXPECT_NE(String::npos, ReceivedText(*visual).find(u"<Description>prva"));
}

namespace {

// Statement lines through the import without settings: no header leaves the statement
// without number and date, the extension wins over the standard amount only when it holds
// something, the number stands as it is, zeros of the variable symbol stay, and a line that
// fails keeps the rows before it.
TEST_F(TarvoBankaDriverTest, StatementLinesWithoutSettings) {
  TPinnedClock clock(EncodeDate(2024, 6, 1), "UTC");
  struct Case {
    const char* Case;
    String Text;
    std::vector<const char16_t*> Present;
    std::vector<const char16_t*> Absent;
    size_t Rows;
    bool Fails;
  } cases[] = {
      {"no header", AboItem(u"1", u"000000000100", u'1', u"0000001234", u"", u"", u"x", u"010124"),
       {u"<Amount>1</Amount>", u"<CurrencyCode>EUR</CurrencyCode>", u"<VarSymbol>0000001234</VarSymbol>"}, {u"BankStatement><ExternalNumber", u"BankStatement><DocDate"}, 1, false},
      {"all-zero description", AboItem(u"1", u"000000000100", u'1', u"", u"", u"", u"00000000000000000000", u"010124"),
       {}, {u"<Description>0"}, 1, false},
      {"blank extension", AboItem(u"1", u"000000001234", u'2', u"", u"", u"", u"x", u"010124") + Blanks(44),
       {u"<Amount>12.34</Amount>", u"<CurrencyCode>EUR</CurrencyCode>"}, {}, 1, false},
      {"extension at its columns", AboItem(u"1", u"000000001234", u'2', u"", u"", u"", u"x", u"010124") + Blanks(4) + u"USD9999999999999" + Blanks(24),
       {u"<Amount>99999999999.99</Amount>", u"<CurrencyCode>USD</CurrencyCode>"}, {u"12.34"}, 1, false},
      {"largest amount", AboItem(u"1", u"999999999999", u'1', u"", u"", u"", u"x", u"010124"),
       {u"<Amount>9999999999.99</Amount>"}, {}, 1, false},
      {"number as it stands", AboHeader(u" 7 ", u"150524") + u"\r\n" + AboItem(u"1", u"000000000100", u'1', u"", u"", u"", u"x", u"010124"),
       {u"<ExternalNumber> 7 </ExternalNumber>"}, {}, 1, false},
      {"amount not a number", AboItem(u"1", u"000000000100", u'1', u"", u"", u"", u"x", u"010124") + u"\r\n" +
                                  AboItem(u"2", u"0000000x0100", u'1', u"", u"", u"", u"y", u"010124"),
       {u"<Description>x"}, {u"<Description>y"}, 1, true},
      {"impossible header date", AboHeader(u"001", u"310224") + u"\r\n" + AboItem(u"1", u"000000000100", u'1', u"", u"", u"", u"x", u"010124"),
       {}, {u"<Row>"}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Case);
    WriteFile("in/st.abo", StringToUtf8(c.Text));
    fDriver->SetExtraProperty(u"ImportFile", Path("in/st.abo"));
    fDriver->Params().Clear();
    ASSERT_TRUE(fDriver->ReceiveBankStatementData()) << StringToUtf8(Param(vur_keys::ErrorMessageNV));
    const String xml = ReceivedText(*fDriver);
    SCOPED_TRACE(StringToUtf8(xml));
    EXPECT_EQ(c.Rows, Count(xml, u"<Row>"));
    for (const char16_t* p : c.Present) EXPECT_NE(String::npos, xml.find(p)) << StringToUtf8(p);
    for (const char16_t* p : c.Absent) EXPECT_EQ(String::npos, xml.find(p)) << StringToUtf8(p);
    EXPECT_EQ(c.Fails, Param(vur_keys::ResultState) == u"N") << StringToUtf8(Param(vur_keys::ErrorMessageNV));
  }
}

}  // namespace

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "base/lib/Core/data/uParams.h"
#include "base/lib/vur/uVURObj.h"

namespace {

TEST(VURObjects, PaymentOrderOwnsRowsAndSumsTheirAmounts) {
  TNxVURPaymentOrder order;
  EXPECT_EQ(order.RowCount(), 0);
  EXPECT_EQ(order.TotalAmount(), 0);
  ASSERT_NE(order.CompanyAddress(), nullptr);
  ASSERT_NE(order.BankAccount(), nullptr);
  ASSERT_NE(order.UserFields(), nullptr);
  TNxVURPaymentOrderRow* a = order.AddRow();
  TNxVURPaymentOrderRow* b = order.AddRow();
  a->SetAmount(100.25);
  b->SetAmount(-0.25);
  EXPECT_EQ(order.RowCount(), 2);
  EXPECT_EQ(order.Rows(1), b);
  EXPECT_EQ(b->Owner(), &order);
  EXPECT_DOUBLE_EQ(order.TotalAmount(), 100.0);
  EXPECT_THROW(order.Rows(2), EListError);
  EXPECT_THROW(order.Rows(-1), EListError);

  // A new row: empty texts, zero numbers, false flags, null dates, the first enumerators.
  EXPECT_EQ(a->Position(), 0);
  EXPECT_EQ(a->VarSymbol(), u"");
  EXPECT_EQ(a->DueDate(), 0.0);
  EXPECT_EQ(a->ForeignIssue(), hfiOUR);
  EXPECT_EQ(a->Urgent(), hptSTD);
  EXPECT_EQ(a->PaymentType(), potAutomatic);
  EXPECT_FALSE(a->IsSEPAPayment());
  ASSERT_NE(a->TargetBankAccount(), nullptr);
  ASSERT_NE(a->UserFields(), nullptr);
  a->UserFields()->GetOrCreateParam(dtString, u"Poznamka")->SetAsString(u"x");
  EXPECT_NE(a->TargetBankAddress(), a->TargetCompanyAddress());

  EXPECT_THROW(TNxVURPaymentOrderRow(nullptr), EAssertionFailed);
}

TEST(VURObjects, StatementRowVariableSymbol) {
  struct {
    bool trim;
    const char16_t* value;
    const char16_t* expected;
  } cases[] = {
      {true, u"  0000012345 ", u"12345"},
      {false, u"  0000012345 ", u"0000012345"},
      {true, u"0000000000", u""},
      {true, u" 10 ", u"10"},
      {false, u"", u""},
  };
  for (auto& c : cases) {
    TNxVURBankStatementRow row;
    row.SetTrimZeroes(c.trim);
    row.SetVarSymbol(c.value);
    EXPECT_EQ(row.VarSymbol(), c.expected) << StringToUtf8(c.value);
  }
}

TEST(VURObjects, NewStatementHasNoNumberAndNoRows) {
  TNxVURBankStatement st;
  EXPECT_EQ(st.ExternalNumber(), u"-1");
  EXPECT_EQ(st.DocDate(), 0.0);
  EXPECT_EQ(st.RowCount(), 0);
  TNxVURBankStatementRow* r = st.AddRow();
  EXPECT_EQ(st.Rows(0), r);
  EXPECT_FALSE(r->Credit());
  EXPECT_EQ(r->Amount(), 0.0);
  EXPECT_EQ(r->ExternalNumber(), 0);
  EXPECT_EQ(r->IBANCode(), u"");
}

TEST(VURObjects, StatementRowTextsKeepTheirOwnValues) {
  // The texts share one string: each is set, set again longer, shorter and empty, in an
  // order other than theirs, and a text of the row is given to another of its texts.
  TNxVURBankStatementRow row;
  using TSet = void (TNxVURBankStatementRow::*)(StringView);
  using TGet = StringView (TNxVURBankStatementRow::*)() const;
  const std::vector<std::pair<TSet, TGet>> texts = {
      {&TNxVURBankStatementRow::SetFirmName, &TNxVURBankStatementRow::FirmName},
      {&TNxVURBankStatementRow::SetCurrencyCode, &TNxVURBankStatementRow::CurrencyCode},
      {&TNxVURBankStatementRow::SetDescription, &TNxVURBankStatementRow::Description},
      {&TNxVURBankStatementRow::SetVarSymbol, &TNxVURBankStatementRow::VarSymbol},
      {&TNxVURBankStatementRow::SetBankAccount, &TNxVURBankStatementRow::BankAccount},
      {&TNxVURBankStatementRow::SetIBANCode, &TNxVURBankStatementRow::IBANCode},
      {&TNxVURBankStatementRow::SetOwnBankAccount, &TNxVURBankStatementRow::OwnBankAccount},
      {&TNxVURBankStatementRow::SetSpecSymbol, &TNxVURBankStatementRow::SpecSymbol},
      {&TNxVURBankStatementRow::SetConstSymbolCode, &TNxVURBankStatementRow::ConstSymbolCode},
      {&TNxVURBankStatementRow::SetCurrencyBankCode, &TNxVURBankStatementRow::CurrencyBankCode},
  };
  std::vector<String> expected(texts.size());
  auto check = [&](const char* AStep) {
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ((row.*texts[i].second)(), expected[i]) << AStep << " " << i;
  };
  check("new");
  for (size_t i = 0; i < texts.size(); ++i) {
    expected[i] = String(i + 1, static_cast<char16_t>(u'A' + i));
    (row.*texts[i].first)(expected[i]);
  }
  check("set");
  for (size_t i = 0; i < texts.size(); i += 2) {
    expected[i] = String(200 + i, static_cast<char16_t>(u'a' + i));
    (row.*texts[i].first)(expected[i]);
  }
  check("longer");
  for (size_t i = 1; i < texts.size(); i += 3) {
    expected[i] = i % 2 ? String() : String(u"x");
    (row.*texts[i].first)(expected[i]);
  }
  check("shorter");
  expected[0] = expected[2];
  (row.*texts[0].first)((row.*texts[2].second)());
  expected[4] = expected[4].substr(1, 2);
  (row.*texts[4].first)((row.*texts[4].second)().substr(1, 2));
  check("own text");
}

TEST(VURObjects, AmountTextOfTheStatement) {
  struct {
    double value;
    const char16_t* text;
  } cases[] = {
      {1234.5, u"1234.5"}, {12, u"12"},     {0.25, u".25"},   {0, u""},          {-7.125, u"-7.13"},
      {0.004, u""},        {1e6, u"1000000"}, {-0.5, u"-.5"}, {99.999, u"100"},
  };
  for (auto& c : cases) EXPECT_EQ(VURAmountText(c.value), c.text) << c.value;
}

}  // namespace

#include <gtest/gtest.h>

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

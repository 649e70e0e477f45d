/*
 * Checks the payment order and the bank statement as objects in memory, with no XML involved. Rows
 * are made through AddRow, filled by their setters and read back through the getters, the row
 * index and the order's sum. One template helper takes the text properties of four classes through
 * a fixed series of lengths and compares the whole set after each step. Another test fills 3,000
 * statement rows and, where the address sanitizer is in use, measures that their memory does not
 * come from the heap. The last test fixes the written form of amounts.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/allocator_interface.h>
// The two conditions are nested because a preprocessor without __has_feature could not parse the
// call to it, even behind a defined() check joined by &&.
#define NX_HEAP_FIGURES 1
#endif
#endif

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
  // Both amounts and their sum of 100.0 are exact in binary, and the negative one shows that the
  // total is a signed sum.
  a->SetAmount(100.25);
  b->SetAmount(-0.25);
  EXPECT_EQ(order.RowCount(), 2);
  EXPECT_EQ(order.Rows(1), b);
  EXPECT_EQ(b->Owner(), &order);
  EXPECT_DOUBLE_EQ(order.TotalAmount(), 100.0);
  // With two rows the valid indexes are 0 and 1, so 2 is the first one past the end.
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
  // The bank's address and the company's address are two objects; sharing one would let a change
  // to either show up in both.
  EXPECT_NE(a->TargetBankAddress(), a->TargetCompanyAddress());

  // A row of an order cannot be made without its owner; a null owner is stopped by an assertion in
  // the constructor.
  EXPECT_THROW(TNxVURPaymentOrderRow(nullptr), EAssertionFailed);
}

TEST(VURObjects, StatementRowVariableSymbol) {
  // Blanks around the value go in either mode, while leading zeros go only with the flag: "
  // 0000012345 " gives "12345" with it and "0000012345" without. A value of nothing but zeros
  // becomes empty, and the closing zero of " 10 " stays.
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
    // The flag is set before the value, and the test does not cover the other order.
    row.SetTrimZeroes(c.trim);
    row.SetVarSymbol(c.value);
    EXPECT_EQ(row.VarSymbol(), c.expected) << StringToUtf8(c.value);
  }
}

TEST(VURObjects, NewStatementHasNoNumberAndNoRows) {
  TNxVURBankStatement st;
  // The text "-1" stands for a statement without a number, which differs from an empty number:
  // SaveToXML leaves the element out for the first and writes an empty one for the second.
  EXPECT_EQ(st.ExternalNumber(), u"-1");
  EXPECT_EQ(st.DocDate(), 0.0);
  EXPECT_EQ(st.RowCount(), 0);
  TNxVURBankStatementRow* r = st.AddRow();
  EXPECT_EQ(st.Rows(0), r);
  EXPECT_FALSE(r->Credit());
  EXPECT_EQ(r->Amount(), 0.0);
  // The row's external number is an integer starting at 0, unlike the text of the same name on the
  // statement.
  EXPECT_EQ(r->ExternalNumber(), 0);
  EXPECT_EQ(r->IBANCode(), u"");
}

// The texts of an object that keeps them in one block: each is set, set again longer,
// shorter and empty, in an order other than theirs, and a text of the object is given to
// another of its texts and to itself.
template <class T>
void CheckTextsKeepTheirOwnValues(T& AObject,
                                  const std::vector<std::pair<void (T::*)(StringView), StringView (T::*)() const>>& ATexts) {
  const auto& texts = ATexts;
  // Plain copies of what the object should hold. They share no memory with it, so a setter that
  // damages a neighbouring text cannot damage the expectation too.
  std::vector<String> expected(texts.size());
  // Compares all the texts and not just the one last set, because a setter that moves the shared
  // block can spoil the others. The step name and the index tell which case failed.
  auto check = [&](const char* AStep) {
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ((AObject.*texts[i].second)(), expected[i]) << AStep << " " << i;
  };
  check("new");
  for (size_t i = 0; i < texts.size(); ++i) {
    // Length and letter both depend on the index (text 2 is "CCC"), so a text read from the wrong
    // place or with the wrong length cannot match by chance.
    expected[i] = String(i + 1, static_cast<char16_t>(u'A' + i));
    (AObject.*texts[i].first)(expected[i]);
  }
  check("set");
  // Every second text grows to 200 letters or more, while its neighbours keep their short values
  // and have to survive the move.
  for (size_t i = 0; i < texts.size(); i += 2) {
    expected[i] = String(200 + i, static_cast<char16_t>(u'a' + i));
    (AObject.*texts[i].first)(expected[i]);
  }
  check("longer");
  // Takes texts 1, 4, 7 and so on: the odd ones become empty and the even ones a single "x", so
  // text 4 falls from 204 letters to 1. Text 2 is left at 202 letters, which the steps below rely
  // on.
  for (size_t i = 1; i < texts.size(); i += 3) {
    expected[i] = i % 2 ? String() : String(u"x");
    (AObject.*texts[i].first)(expected[i]);
  }
  check("shorter");
  const size_t last = texts.size() - 1;
  expected[last] = String(37, u'z');
  (AObject.*texts[last].first)(expected[last]);
  check("last longer");
  // Given another text of the object: shorter, so the texts after it move first; longer,
  // so the block grows; and a part of itself.
  expected[0] = expected[last];
  (AObject.*texts[0].first)((AObject.*texts[last].second)());
  // Text 0 went from 200 letters to the 37 of the last text. The argument was a view into the
  // object's own block, so its letters must be copied correctly even though the setter shifts that
  // block.
  check("own text, shorter");
  // Text 3 held four letters and now takes the 202 of text 2, so the source may be moved by the
  // very call that reads it. The list passed in therefore needs at least four texts.
  expected[3] = expected[2];
  (AObject.*texts[3].first)((AObject.*texts[2].second)());
  check("own text, longer");
  // Source and target overlap here: letters 5 to 104 of the text become the whole text.
  expected[2] = expected[2].substr(5, 100);
  (AObject.*texts[2].first)((AObject.*texts[2].second)().substr(5, 100));
  check("part of itself");
  for (size_t i = 0; i < texts.size(); ++i) {
    expected[i].clear();
    (AObject.*texts[i].first)(StringView());
  }
  check("all empty");
  (AObject.*texts[last].first)(u"\u010Cesk\u00E1 \U0001F600");
  // After everything was emptied the object must still accept texts. The last character lies
  // outside the basic plane and takes two UTF-16 units, which have to stay together.
  expected[last] = u"\u010Cesk\u00E1 \U0001F600";
  check("again");
}

// Pairs a setter with its getter by name, relying on the setter being called Set plus the getter's
// name.
#define NX_TEXT_OF(CLASS, NAME) \
  std::pair<void (CLASS::*)(StringView), StringView (CLASS::*)() const> { &CLASS::Set##NAME, &CLASS::NAME }

TEST(VURObjects, TextsKeptInOneBlockKeepTheirOwnValues) {
  const std::vector<std::pair<void (TNxVURBankStatementRow::*)(StringView), StringView (TNxVURBankStatementRow::*)() const>>
      statementRowTexts = {
          NX_TEXT_OF(TNxVURBankStatementRow, FirmName),       NX_TEXT_OF(TNxVURBankStatementRow, CurrencyCode),
          NX_TEXT_OF(TNxVURBankStatementRow, Description),    NX_TEXT_OF(TNxVURBankStatementRow, VarSymbol),
          NX_TEXT_OF(TNxVURBankStatementRow, BankAccount),    NX_TEXT_OF(TNxVURBankStatementRow, IBANCode),
          NX_TEXT_OF(TNxVURBankStatementRow, OwnBankAccount), NX_TEXT_OF(TNxVURBankStatementRow, SpecSymbol),
          NX_TEXT_OF(TNxVURBankStatementRow, ConstSymbolCode), NX_TEXT_OF(TNxVURBankStatementRow, CurrencyBankCode)};
  {
    SCOPED_TRACE("statement row made alone");
    TNxVURBankStatementRow row;
    CheckTextsKeepTheirOwnValues<TNxVURBankStatementRow>(row, statementRowTexts);
  }
  {
    SCOPED_TRACE("statement row made by its statement");
    TNxVURBankStatement st;
    // Both rows belong to one statement, so the first row's text shows whether the growth of the
    // second one's texts reaches into its neighbour.
    st.AddRow()->SetDescription(u"before");
    CheckTextsKeepTheirOwnValues<TNxVURBankStatementRow>(*st.AddRow(), statementRowTexts);
    EXPECT_EQ(st.Rows(0)->Description(), u"before");
  }
  // Declared outside the blocks because the row, the bank account and the address tested below all
  // belong to this one order.
  TNxVURPaymentOrder order;
  {
    SCOPED_TRACE("payment order row");
    CheckTextsKeepTheirOwnValues<TNxVURPaymentOrderRow>(
        *order.AddRow(),
        {NX_TEXT_OF(TNxVURPaymentOrderRow, PDocumentsDisplayNames), NX_TEXT_OF(TNxVURPaymentOrderRow, Description),
         NX_TEXT_OF(TNxVURPaymentOrderRow, CurrencyCode), NX_TEXT_OF(TNxVURPaymentOrderRow, VarSymbol),
         NX_TEXT_OF(TNxVURPaymentOrderRow, ConstSymbolCode), NX_TEXT_OF(TNxVURPaymentOrderRow, SpecSymbol),
         NX_TEXT_OF(TNxVURPaymentOrderRow, CountryCode), NX_TEXT_OF(TNxVURPaymentOrderRow, TargetCompanyName)});
  }
  {
    SCOPED_TRACE("bank account");
    CheckTextsKeepTheirOwnValues<TNxVURBankAccount>(
        *order.BankAccount(),
        {NX_TEXT_OF(TNxVURBankAccount, SwiftCode), NX_TEXT_OF(TNxVURBankAccount, BankAccount),
         NX_TEXT_OF(TNxVURBankAccount, Name), NX_TEXT_OF(TNxVURBankAccount, IBANCode),
         NX_TEXT_OF(TNxVURBankAccount, CurrencyCode), NX_TEXT_OF(TNxVURBankAccount, BankCountryCode),
         NX_TEXT_OF(TNxVURBankAccount, CurrencyBankCode), NX_TEXT_OF(TNxVURBankAccount, SpecSymbol)});
  }
  {
    SCOPED_TRACE("address");
    CheckTextsKeepTheirOwnValues<TNxVURAddress>(
        *order.CompanyAddress(),
        {NX_TEXT_OF(TNxVURAddress, Country), NX_TEXT_OF(TNxVURAddress, Street), NX_TEXT_OF(TNxVURAddress, City),
         NX_TEXT_OF(TNxVURAddress, OrgIdentNumber), NX_TEXT_OF(TNxVURAddress, PostCode),
         NX_TEXT_OF(TNxVURAddress, VATIdentNumber)});
  }
}

#undef NX_TEXT_OF

// The bytes the C library's heap holds for the process (known where the heap is the
// sanitizer's).
#ifdef NX_HEAP_FIGURES
size_t HeapInUse() { return __sanitizer_get_current_allocated_bytes(); }
#endif

// A statement of many rows with long texts, set and set again longer: its rows and texts
// run over many blocks of the statement's own memory. Every row keeps its place and its
// texts while the others are added, and the heap keeps nothing of them.
TEST(VURObjects, ManyStatementRowsKeepTheirPlacesAndTextsOutsideTheHeap) {
  constexpr int kRows = 3000;
  // Builds a text that can be rebuilt from the index alone, cut or padded to the length: text(27,
  // 20) is the 18 characters of "27 Úhrada faktúry " and two letters b.
  auto text = [](int AIndex, size_t ALength) {
    String s = IntToStr(AIndex) + u" \u00DAhrada fakt\u00FAry ";
    s.resize(ALength, static_cast<char16_t>(u'a' + AIndex % 26));
    return s;
  };
  std::vector<TNxVURBankStatementRow*> made;
  // Reserved before the first heap figure is taken, as the list's 3,000 pointers would otherwise
  // count as growth and pass the limit by themselves.
  made.reserve(kRows);
#ifdef NX_HEAP_FIGURES
  const size_t heapBefore = HeapInUse();
#endif
  TNxVURBankStatement st;
  for (int i = 0; i < kRows; ++i) {
    TNxVURBankStatementRow* r = st.AddRow();
    made.push_back(r);
    r->SetTrimZeroes(true);
    r->SetVarSymbol(u"000" + IntToStr(i));
    r->SetDescription(text(i, 20));
    r->SetFirmName(text(i, 600 + i % 100));
    r->SetDescription(text(i, 800));  // outgrows the row's first block of texts
    r->SetExternalNumber(i);
  }
#ifdef NX_HEAP_FIGURES
  // Nothing of the rows, their list or their texts (a few bytes of the statement's own).
  const auto grown = static_cast<int64_t>(HeapInUse()) - static_cast<int64_t>(heapBefore);
  // The rows hold at least 1,400 characters each, over 8 million bytes together, so the limit
  // would be passed at once if they lay on the heap. The difference is signed, so a heap that
  // shrank gives a negative figure and not a huge one.
  EXPECT_LT(grown, 4096);
#endif
  ASSERT_EQ(st.RowCount(), kRows);
  for (int i = 0; i < kRows; ++i) {
    const TNxVURBankStatementRow* r = st.Rows(i);
    ASSERT_EQ(r, made[static_cast<size_t>(i)]);
    // Row 0 was given "0000", which is nothing but zeros and so becomes empty; row 12 was given
    // "00012" and reads "12".
    ASSERT_EQ(r->VarSymbol(), i ? IntToStr(i) : String()) << i;
    ASSERT_EQ(r->Description(), text(i, 800)) << i;
    ASSERT_EQ(r->FirmName(), text(i, 600 + i % 100)) << i;
    ASSERT_EQ(r->ExternalNumber(), i);
    ASSERT_EQ(r->IBANCode(), u"");
  }
}

TEST(VURObjects, AmountTextOfTheStatement) {
  struct {
    double value;
    const char16_t* text;
  } cases[] = {
      {1234.5, u"1234.5"}, {12, u"12"},     {0.25, u".25"},   {0, u""},          {-7.125, u"-7.13"},
      {0.004, u""},        {1e6, u"1000000"}, {-0.5, u"-.5"}, {99.999, u"100"},
  };
  // At most two decimals, no zero before the point, no closing zeros, and an empty text for what
  // rounds to zero. The exact half in -7.125 goes away from zero to -7.13, and 99.999 carries over
  // to 100.
  for (auto& c : cases) EXPECT_EQ(VURAmountText(c.value), c.text) << c.value;
}

}  // namespace

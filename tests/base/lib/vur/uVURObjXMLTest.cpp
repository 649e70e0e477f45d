/*
 * Checks the payment order as it is read from XML and the bank statement as it is written to XML.
 * An order is filled by LoadFromXML from a loaded document, or by LoadFromBytes, which reads the
 * rows during parsing, runs an optional callback and then reads the order's own values; both must
 * give the same order. A statement goes out through SaveToXML into a document tree or through
 * WriteDocument into a stream, and the bytes must agree. In both comparisons the document tree is
 * the reference. A document carries a cursor, so helpers clone it before moving, and several tests
 * check that the caller's position is unchanged.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "base/lib/Core/model/uMixFunc.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/data/uXML.h"
#include "base/lib/vur/uVURConsts.h"
#include "base/lib/vur/uVURObj.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "platform/runtime/DateUtils.h"

namespace {

using TDoc = TIntfPtr<INxXMLDOMDocument>;

TDoc LoadText(const std::string& utf8) {
  TDoc doc = NewXMLDOMDocument();
  // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot stand in a
  // function that returns one. After a failed load the test therefore goes on with the document it
  // has.
  EXPECT_TRUE(doc->LoadFromBytes(TBytes(utf8.begin(), utf8.end()), true));
  return doc;
}

std::string FixtureText() {
  // Opened in binary mode so that line ends and the UTF-8 bytes reach the parser unchanged.
  std::ifstream in(std::string(NX_TEST_DATA_DIR) + "/vur/payment_order.xml", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A missing file gives an empty text and no exception, so this is where it gets reported.
  EXPECT_FALSE(text.empty());
  return text;
}

TDoc LoadFixture() { return LoadText(FixtureText()); }

TEST(VURPaymentOrderXML, FixtureWithALocalAndAForeignRow) {
  TDoc doc = LoadFixture();
  TNxVURPaymentOrder order;
  order.LoadFromXML(doc);
  EXPECT_EQ(doc->GetElementName(), u"WEXO-QV-PaymentOrder");  // the caller's cursor stays
  EXPECT_EQ(order.XML().get(), doc.get());

  EXPECT_EQ(order.CompanyName(), u"Stavebniny Žilina s.r.o.");
  EXPECT_EQ(order.DueDate(), EncodeDate(2024, 3, 15));
  EXPECT_EQ(order.SentDate(), 0.0);  // written with dashes
  EXPECT_EQ(order.DocDate(), EncodeDate(2024, 3, 13));  // "docdate": names match in any case
  EXPECT_EQ(order.OrdNumber(), 42);
  EXPECT_EQ(order.LocalCurrencyCode(), u"EUR");
  EXPECT_EQ(order.LocalCurrencyBankCode(), u"9630");
  EXPECT_EQ(order.LocalCountryCode(), u"SK");
  EXPECT_EQ(order.BankAccount()->Name(), u"Tarvo Banka");
  EXPECT_EQ(order.BankAccount()->BankAccount(), u"2600123456/9630");
  EXPECT_EQ(order.BankAccount()->SwiftCode(), u"TRVBSKBX");
  EXPECT_EQ(order.BankAccount()->IBANCode(), u"");
  EXPECT_EQ(order.BankAccount()->BankCountryCode(), u"SK");  // from LocalCountryCode
  EXPECT_EQ(order.CompanyAddress()->City(), u"Žilina");
  EXPECT_EQ(order.CompanyAddress()->PostCode(), u"010 01");
  EXPECT_EQ(order.CompanyAddress()->VATIdentNumber(), u"SK2020123456");
  EXPECT_EQ(order.UserFields()->Count(), 0);

  ASSERT_EQ(order.RowCount(), 2);
  // 1234.5 from the first row and 99.9 from the second. 99.9 has no exact binary form, hence the
  // comparison that allows for rounding.
  EXPECT_DOUBLE_EQ(order.TotalAmount(), 1334.4);

  TNxVURPaymentOrderRow* local = order.Rows(0);
  EXPECT_EQ(local->Position(), 1);
  EXPECT_EQ(local->Description(), u"Faktúra 2024/015");
  EXPECT_DOUBLE_EQ(local->Amount(), 1234.5);
  EXPECT_EQ(local->VarSymbol(), u"2024015");
  // Symbols are texts and not numbers, so their leading zeros stay, even in the symbol below that
  // is nothing but zeros.
  EXPECT_EQ(local->ConstSymbolCode(), u"0308");
  EXPECT_EQ(local->SpecSymbol(), u"0000000000");
  EXPECT_EQ(local->TargetBankAccount()->BankAccount(), u"19-8742637541/1200");
  EXPECT_EQ(local->TargetBankAccount()->Name(), u"Všeobecná úverová banka");
  EXPECT_EQ(local->TargetBankAccount()->BankCountryCode(), u"SK");  // from the row's CountryCode
  // The same account in IBAN form: country SK, check digits 31, bank 1200, the prefix 19 padded to
  // 000019, then the number 8742637541.
  EXPECT_EQ(local->TargetBankAccount()->IBANCode(), u"SK3112000000198742637541");
  EXPECT_EQ(local->TargetCompanyName(), u"Drevo, a.s.");
  EXPECT_EQ(local->TargetCompanyAddress()->Street(), u"Mlynská 3");
  EXPECT_EQ(local->TargetCompanyAddress()->PostCode(), u"036 01");
  EXPECT_EQ(local->DueDate(), EncodeDate(2024, 3, 15));
  EXPECT_EQ(local->ForeignIssue(), hfiOUR);
  EXPECT_EQ(local->Urgent(), hptSTD);
  EXPECT_EQ(local->PaymentType(), potLocal);
  EXPECT_FALSE(local->IsSEPAPayment());
  EXPECT_EQ(local->UserFields()->ParamAsString(u"Stredisko", u"?"), u"S01");

  TNxVURPaymentOrderRow* foreign = order.Rows(1);
  EXPECT_EQ(foreign->Description(), u"Invoice A&B 77");  // text and CDATA joined
  EXPECT_DOUBLE_EQ(foreign->Amount(), 99.9);
  EXPECT_EQ(foreign->CountryCode(), u"CZ");
  EXPECT_EQ(foreign->ForeignIssue(), hfiSHA);
  EXPECT_EQ(foreign->Urgent(), hptURG);
  EXPECT_EQ(foreign->TargetBankAccount()->IBANCode(), u"CZ6508000000192000145399");  // already an IBAN
  EXPECT_EQ(foreign->TargetBankAccount()->SwiftCode(), u"GIBACZPX");
  EXPECT_EQ(foreign->TargetBankAddress()->City(), u"Praha");
  EXPECT_EQ(foreign->TargetBankAddress()->Country(), u"CZ");
  EXPECT_EQ(foreign->TargetCompanyName(), u"");
  EXPECT_EQ(foreign->PDocumentsDisplayNames(), u"FV-77");
  EXPECT_TRUE(foreign->IsSEPAPayment());  // "a"
  EXPECT_EQ(foreign->PaymentType(), potForeign);
  EXPECT_EQ(foreign->DueDate(), 0.0);
}

TEST(VURPaymentOrderXML, EdgeCases) {
  struct Case {
    const char* rowXml;
    TNxVURForeignIssue issue;
    TNxPaymentOrderType type;
    // The bank's country comes from TargetBankCountryCode (AT) or, where that is not given, from
    // the row's CountryCode (DE); with neither it stays empty. A row giving both is not among
    // these cases.
    const char16_t* bankCountry;
  } cases[] = {
      {"<ForeignIssue>x</ForeignIssue><CountryCode>DE</CountryCode>", hfiOUR, potAutomatic, u"DE"},
      {"<ForeignIssue>1</ForeignIssue><PaymentType>258</PaymentType>", hfiBEN, potForeign, u""},  // lowest byte
      {"<PaymentType>x</PaymentType><TargetBankCountryCode>AT</TargetBankCountryCode>", hfiOUR, potAutomatic,
       u"AT"},
  };
  for (const Case& c : cases) {
    // Each fragment is wrapped as the one row of a small order whose number is no number, so
    // OrdNumber has to read 0 every time. For the payment type, 258 is 256 + 2, which leaves 2,
    // potForeign.
    TDoc doc = LoadText(std::string("<P><OrdNumber>abc</OrdNumber><Rows><R>") + c.rowXml + "</R></Rows></P>");
    TNxVURPaymentOrder order;
    order.LoadFromXML(doc);
    EXPECT_EQ(order.OrdNumber(), 0);
    ASSERT_EQ(order.RowCount(), 1) << c.rowXml;
    EXPECT_EQ(order.Rows(0)->ForeignIssue(), c.issue) << c.rowXml;
    EXPECT_EQ(order.Rows(0)->PaymentType(), c.type) << c.rowXml;
    EXPECT_EQ(order.Rows(0)->TargetBankAccount()->BankCountryCode(), c.bankCountry) << c.rowXml;
  }
  // A missing "Rows", an empty one and one that holds blanks alone all mean an order without rows,
  // not an error.
  for (const char* text : {"<P/>", "<P><Rows/></P>", "<P><Rows>  </Rows></P>"}) {
    TNxVURPaymentOrder order;
    order.LoadFromXML(LoadText(text));
    EXPECT_EQ(order.RowCount(), 0) << text;
  }
  TNxVURPaymentOrder order;
  // The "<" inside the CDATA section is plain text, so it must not open an element and has to
  // arrive unchanged in the parameter.
  order.LoadFromXML(LoadText("<P><UserFields><A>1</A><B><![CDATA[x<y]]></B></UserFields></P>"));
  EXPECT_EQ(order.UserFields()->Count(), 2);
  EXPECT_EQ(order.UserFields()->ParamAsString(u"B", u"?"), u"x<y");
}

TEST(VURPaymentOrderXML, AutomaticPaymentType) {
  // One row is enough for true: its type is 0, missing, empty or not readable as an integer, as
  // "1x" is. The whole integer is compared here and not its lowest byte: -2147483648 has a lowest
  // byte of 0 and still gives false. A document without rows gives false.
  struct {
    const char* xml;
    bool expected;
  } cases[] = {
      {"<P><Rows><R><PaymentType>1</PaymentType></R><R><PaymentType>2</PaymentType></R></Rows></P>", false},
      {"<P><Rows><R><PaymentType>1</PaymentType></R><R><PaymentType>0</PaymentType></R></Rows></P>", true},
      {"<P><Rows><R><PaymentType>1</PaymentType></R><R/></Rows></P>", true},
      {"<P><Rows><R><PaymentType>x</PaymentType></R></Rows></P>", true},
      {"<P><Rows><R><PaymentType></PaymentType></R></Rows></P>", true},
      {"<P><Rows><R><PaymentType>-2147483648</PaymentType></R></Rows></P>", false},
      {"<P><Rows><R><PaymentType>2147483647</PaymentType></R></Rows></P>", false},
      {"<P><Rows><R><PaymentType>1x</PaymentType></R></Rows></P>", true},
      {"<P><Rows/></P>", false},
      {"<P/>", false},
      {"<P><X><Rows><R/></Rows></X></P>", false},  // not searched recursively
  };
  for (auto& c : cases) {
    TDoc doc = LoadText(c.xml);
    EXPECT_EQ(CFxHBDriverCommon::IsThereAutomaticPaymentType(doc), c.expected) << c.xml;
    // The search may walk the tree but has to leave the caller's document at its root.
    EXPECT_EQ(doc->GetElementName(), u"P");
  }
}

// Reads a child's text through a clone, so the parent's cursor stays where it is. The marker keeps
// an absent element apart from an empty one, whose text would be the same empty string.
String Child(const TDoc& parent, const String& name) {
  String text;
  return parent->Clone()->ReadElement(name, text) ? text : u"<missing>";
}

// Every value the order and its rows hold, one a line.
std::u16string Describe(const TNxVURPaymentOrder& o) {
  // XML() is left out on purpose: reading during the parse removes the row elements, so the two
  // trees differ even when the orders are equal.
  std::u16string s;
  // The separator shows where a value ends; without it "ab" followed by nothing would look like
  // "a" followed by "b".
  auto add = [&](StringView v) {
    s += v;
    s += u"|";
  };
  auto num = [&](double v) { add(FloatToStr(v)); };
  auto params = [&](TNxParameters* p) {
    for (Integer i = 0; i < p->Count(); ++i) add(p->Params(i)->Name() + u"=" + p->Params(i)->GetAsString());
  };
  auto address = [&](const TNxVURAddress* a) {
    for (StringView v : {a->OrgIdentNumber(), a->PostCode(), a->City(), a->Street(), a->VATIdentNumber(), a->Country()})
      add(v);
  };
  auto account = [&](const TNxVURBankAccount* a) {
    for (StringView v : {a->BankAccount(), a->CurrencyBankCode(), a->IBANCode(), a->SpecSymbol(), a->Name(),
                            a->SwiftCode(), a->CurrencyCode(), a->BankCountryCode()})
      add(v);
  };
  num(o.OrdNumber());
  for (const String& v : {o.LocalCountryCode(), o.LocalCurrencyBankCode(), o.CompanyName(), o.LocalCurrencyCode()}) add(v);
  for (double v : {o.DocDate(), o.DueDate(), o.SentDate()}) num(v);
  address(o.CompanyAddress());
  account(o.BankAccount());
  params(o.UserFields());
  // Starting a line for each row puts the number of rows into the text, so a lost or an extra row
  // makes a difference.
  for (int32_t i = 0; i < o.RowCount(); ++i) {
    const TNxVURPaymentOrderRow* r = o.Rows(i);
    s += u"\n";
    for (double v : {r->Amount(), double(r->Position()), double(r->ForeignIssue()), double(r->Urgent()),
                     double(r->IsSEPAPayment()), double(r->PaymentType()), r->DueDate()})
      num(v);
    for (StringView v : {r->ConstSymbolCode(), r->Description(), r->VarSymbol(), r->CountryCode(), r->CurrencyCode(),
                            r->TargetCompanyName(), r->SpecSymbol(), r->PDocumentsDisplayNames()})
      add(v);
    address(r->TargetBankAddress());
    address(r->TargetCompanyAddress());
    account(r->TargetBankAccount());
    params(r->UserFields());
  }
  return s;
}

// Reading the rows while the document is parsed gives the order that reading the loaded
// document gives, and the rows' elements are gone from the tree once read.
TEST(VURPaymentOrderXML, RowsReadWhileParsingGiveTheSameOrder) {
  const std::string cases[] = {
      FixtureText(),
      // the header after the rows; "rows" in another case; comments, text and a
      // processing instruction among the rows; a second "Rows" that is not read
      "<P><rows><!-- c --><R><Amount>1.5</Amount>\n <Description> a <![CDATA[ b ]]> </Description></R>x<?pi y?>"
      "<R><UserFields><K>v</K><L/></UserFields><TargetCompany><Name>N</Name></TargetCompany></R></rows>"
      "<Rows><R><Amount>9</Amount></R></Rows><OrdNumber>7</OrdNumber><DocDate>20240305</DocDate>"
      "<BankAccount><BankAccount>1/9630</BankAccount></BankAccount></P>",
      // rows under another element of the root are no rows; nested elements in a row
      "<P><Other><R><Amount>3</Amount></R></Other><Rows><R><Amount>4</Amount><X><Amount>5</Amount></X></R>"
      "<R>  </R></Rows></P>",
      // a prefixed root and rows, entity references in values
      "<p:P xmlns:p=\"urn:x\"><Rows><p:R><Description>A &amp; B &#x41;</Description></p:R></Rows></p:P>",
      "<P/>",
      "<P><Rows/></P>",
  };
  for (const std::string& text : cases) {
    // Two separate orders are used, so nothing left by one way of loading can help the other.
    TNxVURPaymentOrder loaded;
    loaded.LoadFromXML(LoadText(text));
    TNxVURPaymentOrder parsed;
    parsed.LoadFromBytes(text.data(), text.size());
    EXPECT_EQ(Describe(parsed), Describe(loaded)) << text;
    const TDoc& doc = parsed.XML();
    ASSERT_TRUE(doc);
    // No element is left in the first "Rows" once its rows were read.
    TDoc rows = doc->Clone();
    // Opens the first match in any case, so in the second document this is the lower-case "rows".
    // The later "Rows" there was not read and keeps its element. Documents without rows skip the
    // check.
    if (rows->OpenElement(u"Rows")) {
      for (Integer i = 0; i < rows->GetElementCount(); ++i) {
        // Cloned anew for each index, because opening a child moves the cursor and the next index
        // has to count from "Rows" again.
        TDoc child = rows->Clone();
        ASSERT_TRUE(child->OpenElement(i));
        // Comments, text and processing instructions may remain among the rows; just elements must
        // be gone.
        EXPECT_NE(child->GetElementType(), xeSubElement) << text;
      }
    }
  }
}

// The step between parsing and reading runs once the document has parsed: the rows are
// read by then, the order's own values not yet. Loading again starts from no rows.
TEST(VURPaymentOrderXML, TheParsedStepRunsBetweenParsingAndReading) {
  // The number stands after the rows, and the second row is empty but still counts as a row.
  const std::string text = "<P><Rows><R><Amount>1</Amount></R><R/></Rows><OrdNumber>7</OrdNumber></P>";
  TNxVURPaymentOrder order;
  int calls = 0;
  // The checks sit inside the callback because the state they look at exists only while it runs.
  order.LoadFromBytes(text.data(), text.size(), [&] {
    ++calls;
    EXPECT_EQ(order.RowCount(), 2);
    EXPECT_EQ(order.OrdNumber(), 0);
    // The order does not hand out its document until the values are read, so a callback must not
    // rely on XML().
    EXPECT_FALSE(order.XML());
  });
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(order.OrdNumber(), 7);
  EXPECT_TRUE(order.XML());
  order.LoadFromBytes(text.data(), text.size());
  // Two and not four: the second load replaced the rows of the first. It also ran without a
  // callback, which is optional.
  EXPECT_EQ(order.RowCount(), 2);
}

// A document that does not parse fails as its load fails, with the same message, never
// reaches the step after parsing and leaves no row in the order, also when the failure
// comes after rows were read.
TEST(VURPaymentOrderXML, ADocumentThatDoesNotParseFailsAsItsLoad) {
  // An end tag that is missing, an end tag of another name, an empty input and an XML version that
  // is refused. In the first two the error comes after complete rows, so rows already made have to
  // be dropped again.
  for (const std::string text : {"<P><Rows><R><Amount>1</Amount></R><R><Amount>2</Amount></R></Rows>",
                                 "<P><Rows><R><Amount>1</Amount></R></Rows></Q>", "", "<?xml version=\"9\"?><P/>"}) {
    // The message is taken from a plain load of the same text and not written out here, so the
    // test holds the two ways together without fixing the wording.
    String expected;
    try {
      NewXMLDOMDocument()->LoadFromBytes(TBytes(text.begin(), text.end()), true);
      ADD_FAILURE() << "parsed: " << text;
    } catch (const Exception& e) {
      expected = e.Message();
    }
    TNxVURPaymentOrder order;
    try {
      // The callback reports a failure if it is reached, since it may run only for a document that
      // parsed to its end.
      order.LoadFromBytes(text.data(), text.size(), [&] { ADD_FAILURE() << "told parsed: " << text; });
      ADD_FAILURE() << "parsed: " << text;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), expected) << text;
    }
    // The order outlives the exception, and a caller that catches it must not find half of a
    // document's rows.
    EXPECT_EQ(order.RowCount(), 0) << text;
  }
}

TEST(VURBankStatementXML, WritesRowsInTheHostsLayout) {
  TNxVURBankStatement st;
  st.SetDocDate(EncodeDate(2024, 3, 31));
  st.SetExternalNumber(u"17");
  TNxVURBankStatementRow* r = st.AddRow();
  r->SetDocDate(EncodeDate(2024, 3, 30));
  r->SetCredit(true);
  r->SetAmount(1234.5);
  r->SetTAmount(0.004);      // zero at two places: left out
  r->SetLocalAmount(0.25);
  r->SetCurrencyCode(u"EUR");
  r->SetVarSymbol(u"12345");
  r->SetBankAccount(u"19-8742637541/1200");
  // A control character and a tab stand between the two words. Both are removed and not replaced
  // by a blank, which is why the text read back below is one word.
  r->SetDescription(u"Úhrada\x01\tfaktúry");
  r->SetExternalNumber(3);
  r->SetLegalSeqNumber(-1);
  r->SetIBANCode(u"SK3112000000198742637541");
  r->SetFirmName(u"Drevo, a.s.");
  st.AddRow();  // an empty row: amount 0, no date

  TDoc doc = NewXMLDOMDocument();
  doc->CreateEmpty(u"WEXO-QV-BankStatement", u"");
  st.SaveToXML(doc);
  EXPECT_EQ(doc->GetElementName(), u"WEXO-QV-BankStatement");

  // Round trip through the bytes the host gets.
  TBytes bytes;
  // Code page 1200 is little-endian UTF-16 on Windows.
  doc->SaveToBytes(bytes, 1200);
  TDoc back = NewXMLDOMDocument();
  ASSERT_TRUE(back->LoadFromBytes(bytes, true));
  // The document date and the number are both set here, so both stand before "Rows"; each is left
  // out when it has no value.
  ASSERT_EQ(back->GetElementCount(), 3);
  EXPECT_EQ(back->GetElement(0), u"DocDate");
  EXPECT_EQ(back->GetElement(1), u"ExternalNumber");
  EXPECT_EQ(back->GetElement(2), u"Rows");
  EXPECT_EQ(Child(back, u"DocDate"), u"20240331");
  EXPECT_EQ(Child(back, u"ExternalNumber"), u"17");

  // This moves the cursor of the document itself; the rows below are opened on clones so that it
  // stays on "Rows".
  ASSERT_TRUE(back->OpenElement(u"Rows"));
  ASSERT_EQ(back->GetElementCount(), 2);
  TDoc row = back->Clone();
  ASSERT_TRUE(row->OpenElement(0));
  EXPECT_EQ(row->GetElementName(), u"Row");
  // The order of elements is part of the layout, so it is checked by position and not just by
  // name. CurrencyBankCode, SpecSymbol and ConstSymbolCode were never set and still have their
  // place as empty elements.
  const char16_t* order[] = {u"DocDate",  u"Credit",      u"Amount",          u"LocalAmount",     u"CurrencyCode",
                             u"CurrencyBankCode", u"VarSymbol", u"BankAccount", u"SpecSymbol", u"ConstSymbolCode",
                             u"Description", u"ExternalNumber", u"LegalSeqNumber", u"IBANCode", u"FirmName"};
  // A full row has 17 elements; TAmount and OwnBankAccount are missing here because the first
  // rounds to zero and the second is empty.
  ASSERT_EQ(row->GetElementCount(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(row->GetElement(i), order[i]) << i;
  EXPECT_EQ(Child(row, u"DocDate"), u"20240330");
  EXPECT_EQ(Child(row, u"Credit"), u"A");
  EXPECT_EQ(Child(row, u"Amount"), u"1234.5");
  EXPECT_EQ(Child(row, u"LocalAmount"), u".25");
  EXPECT_EQ(Child(row, u"Description"), u"Úhradafaktúry");
  EXPECT_EQ(Child(row, u"LegalSeqNumber"), u"-1");

  TDoc empty = back->Clone();
  ASSERT_TRUE(empty->OpenElement(1));
  EXPECT_EQ(empty->GetElementCount(), 14);  // no TAmount, LocalAmount, OwnBankAccount
  // A row without a date still gets an empty DocDate, whereas the statement's own DocDate is left
  // out when there is none.
  EXPECT_EQ(Child(empty, u"DocDate"), u"");
  EXPECT_EQ(Child(empty, u"Credit"), u"N");
  // A zero Amount keeps its element with an empty text, while TAmount and LocalAmount disappear
  // when they round to zero.
  EXPECT_EQ(Child(empty, u"Amount"), u"");
  EXPECT_EQ(Child(empty, u"ExternalNumber"), u"0");
}

TEST(VURBankStatementXML, NoNumberAndNoDateWriteOnlyRows) {
  TNxVURBankStatement st;
  TDoc doc = NewXMLDOMDocument();
  doc->CreateEmpty(u"WEXO-QV-BankStatement", u"");
  st.SaveToXML(doc);
  // "Rows" is written even when there are no rows, so a reader can count on finding it.
  ASSERT_EQ(doc->GetElementCount(), 1);
  EXPECT_EQ(doc->GetElement(0), u"Rows");
  // A null document is stopped by an assertion before anything is written.
  EXPECT_THROW(st.SaveToXML(TDoc()), EAssertionFailed);
}

// The bytes of the host's statement document built as a tree: CreateEmpty, SaveToXML
// (unless only the root is wanted) and SaveToBytes with code page 1200.
TBytes TreeDocumentBytes(const TNxVURBankStatement& st, bool rootOnly) {
  // The reference for WriteDocument: the same statement by way of the tree. Whatever the document
  // class does to a text on the way, such as escaping, shows in these bytes and has to be matched.
  TDoc doc = NewXMLDOMDocument();
  doc->CreateEmpty(TNxVURBankStatement::cDocumentElement, u"");
  if (!rootOnly) st.SaveToXML(doc);
  TBytes bytes;
  doc->SaveToBytes(bytes, 1200);
  return bytes;
}

TBytes WrittenDocumentBytes(const TNxVURBankStatement& st, bool rootOnly) {
  TNRLMemoryStream stream;
  // The stream starts with 11 bytes of other content. As the result has to equal the tree's bytes,
  // WriteDocument must replace what was there and not append to it.
  stream.WriteBuffer("old content", 11);
  st.WriteDocument(stream, rootOnly);
  // The position has to be at the end, as after ordinary writing, so the caller can go on from
  // there.
  EXPECT_EQ(stream.Position(), stream.Size());
  return stream.ToBytes();
}

TEST(VURBankStatementXML, WrittenDocumentHasTheBytesOfTheSavedTree) {
  // Texts that the document keeps, cleans, escapes or turns into line breaks.
  const String texts[] = {u"",
                          u"Uhrada faktury 24",
                          u"Úhrada faktúry č. 5 – žltý kôň €",
                          u"a & b < c > d \"e\" 'f' ]]> &amp;",
                          u"line\r\nbreak\nand\rreturn",
                          u"\t\x01\x1F",  // removed whole: an empty element
                          u"tab\there\x0B",
                          u"c1 \x80\x81\x83\x85\x88\x90\x98\x9F end",
                          u"pair \U0001F600 and \uFFFD \uFFFE\uFFFF \u2028",
                          u"   leading and trailing   "};
  TNxVURBankStatement st;
  st.SetDocDate(EncodeDate(2024, 5, 15));
  st.SetExternalNumber(u"012");
  int n = 0;
  // Each text goes into several fields of one row, while the other values change with the row
  // number so that optional elements come and go in different combinations.
  for (const String& t : texts) {
    TNxVURBankStatementRow* r = st.AddRow();
    // Rows with an even number have no date and so get an empty DocDate.
    r->SetDocDate(n % 2 ? EncodeDate(2024, 5, 14) : 0);
    r->SetCredit(n % 2 == 0);
    r->SetAmount(n * 12.345);
    // Zero for rows 0, 3, 6 and 9, where the element must be missing; row 1 gives 0.5.
    r->SetTAmount(n % 3 ? 0.5 * n : 0);
    // The 0.004 of rows 0, 4 and 8 is not zero but rounds to it, so these rows test the omission
    // after rounding. The others are negative, such as -1.25 for row 1.
    r->SetLocalAmount(n % 4 ? -1.25 * n : 0.004);
    r->SetCurrencyCode(n % 2 ? u"EUR" : t);
    r->SetCurrencyBankCode(t);
    r->SetVarSymbol(t);
    // Set for every third row only, since this element is left out when its text is empty.
    if (n % 3 == 0) r->SetOwnBankAccount(u"0000002000145399" + t);
    r->SetBankAccount(t);
    r->SetSpecSymbol(t);
    r->SetConstSymbolCode(t);
    r->SetDescription(t);
    r->SetExternalNumber(n);
    r->SetLegalSeqNumber(-n);
    r->SetIBANCode(t);
    r->SetFirmName(t);
    ++n;
  }
  // Neither number, date nor rows: it serves both for the shortest full document and for the bare
  // root.
  TNxVURBankStatement empty;
  TNxVURBankStatement onlyNumber;
  onlyNumber.SetExternalNumber(u"7");
  // Enough rows and text for the statement's memory to run over many blocks.
  TNxVURBankStatement many;
  for (int i = 0; i < 3000; ++i) {
    TNxVURBankStatementRow* r = many.AddRow();
    r->SetDocDate(EncodeDate(2024, 5, 1 + i % 28));
    r->SetAmount(i * 0.01);
    r->SetVarSymbol(IntToStr(i));
    // The kinds of text above recur, followed by at least 1,000 letters, so cleaned and escaped
    // characters come up at many different places in the output.
    r->SetDescription(texts[i % 10] + String(1000 + i % 50, u'd'));
    // Shifted by three, so that the firm name of a row carries another kind of text than its
    // description, this time at the end of the letters.
    r->SetFirmName(String(600, static_cast<char16_t>(u'A' + i % 26)) + texts[(i + 3) % 10]);
    r->SetLegalSeqNumber(i);
  }
  struct Case {
    const char* what;
    const TNxVURBankStatement* statement;
    bool rootOnly;
  } cases[] = {{"rows with every kind of text", &st, false},
               {"no rows, no number, no date", &empty, false},
               {"only the root", &empty, true},
               {"only the root of a filled statement", &st, true},
               {"a number and no rows", &onlyNumber, false},
               {"3,000 rows of long texts", &many, false}};
  for (const Case& c : cases) {
    const TBytes tree = TreeDocumentBytes(*c.statement, c.rootOnly);
    // Two empty results would compare as equal, so an empty reference has to fail first.
    ASSERT_FALSE(tree.empty()) << c.what;
    // Compares whole documents byte for byte, which also covers the byte order mark, the
    // declaration and the order of elements.
    EXPECT_EQ(tree, WrittenDocumentBytes(*c.statement, c.rootOnly)) << c.what;
  }
}

TEST(VURBankStatementXML, AValueXmlCannotCarryFailsBothWaysAndKeepsTheStream) {
  // Surrogates without their partner: a high one before a letter, a low one alone and a high one
  // at the end of the text. The last can be noticed only when the text ends.
  for (const String& bad : {String(u"a\xD800" u"z"), String(u"\xDC00"), String(u"end\xD83D")}) {
    TNxVURBankStatement st;
    st.AddRow()->SetDescription(bad);
    EXPECT_THROW(TreeDocumentBytes(st, false), Exception);
    TNRLMemoryStream stream;
    // Content put in before the failure, to show that the stream keeps its bytes unless the whole
    // document could be written.
    stream.WriteBuffer("keep", 4);
    EXPECT_THROW(st.WriteDocument(stream), EWriteError);
    EXPECT_EQ((TBytes{'k', 'e', 'e', 'p'}), stream.ToBytes());
  }
}

TEST(VURBankStatementXML, AmountTextsAreThoseOfThePattern) {
  // Besides common amounts these are values that round to zero, exact halves such as 0.125, and
  // the smallest and largest double. 2.675 and 1.005 lie slightly below their written values in
  // binary, so two ways of rounding would easily disagree on them.
  std::vector<double> values = {0, 0.004, 0.005, 0.01, 0.1, 0.25, 0.29, 1, 12, 12.345, 12.355, 49.9, 99.99, 100,
                                1234.5, 1e11 + 0.01, 999999999999.99, 1e12, 1e15, -0.25, -12.5, -1e-9, 1e-9,
                                0.125, 2.675, 1.005, 1234567.891, 5e-324, 1.7976931348623157e308};
  // Hundredths as the statement file gives them, read back by the platform.
  for (int64_t cents = 0; cents < 200000; cents += 7) values.push_back(StrToFloat(IntToStr(cents)) / 100);
  // Runs from 9999999900.00 to past 10000000000.00, where the whole part gains a digit.
  for (int64_t cents = 999999990000; cents < 1000000010000; cents += 997) values.push_back(cents / 100.0);
  // The platform's formatter with the pattern "#.##" is the reference. The point is passed in
  // explicitly, so the result does not depend on the decimal separator in use.
  for (double v : values) EXPECT_EQ(FormatFloatText(u"#.##", v, nullptr, u"."), VURAmountText(v)) << v;
}

}  // namespace


namespace {

// Values read from a payment order by the documented conversions: dates of exactly eight
// digits, 32-bit decimal integers, enumerations kept as the integer's lowest byte, texts
// joined from text and CDATA children without trimming, the first child of a name counts.
TEST(VURPaymentOrderXML, ConversionsOfTheReadValues) {
  // Both rows carry values at the edge of a conversion, and the first gives its amount twice under
  // names that differ in case alone.
  TDoc doc = LoadText(
      "<P><DueDate>20240230</DueDate><SentDate>20240229</SentDate><DocDate>2024031</DocDate>"
      "<OrdNumber>2147483648</OrdNumber><Rows>"
      "<R><Amount>-12.5</Amount><amount>7</amount><Urgent>257</Urgent><ForeignIssue>3</ForeignIssue>"
      "<SEPAPayment>a</SEPAPayment><Position>-2147483648</Position>"
      "<Description> a <![CDATA[<b>]]><i>skip</i> c </Description><DueDate>20241231</DueDate></R>"
      "<R><Amount>  </Amount><ForeignIssue>-1</ForeignIssue><SEPAPayment>ANO</SEPAPayment>"
      "<Position>12x</Position></R>"
      "</Rows></P>");
  TNxVURPaymentOrder order;
  order.LoadFromXML(doc);
  EXPECT_EQ(order.DueDate(), 0.0);  // no 30 February
  EXPECT_EQ(order.SentDate(), EncodeDate(2024, 2, 29));
  EXPECT_EQ(order.DocDate(), 0.0);  // seven characters
  EXPECT_EQ(order.OrdNumber(), 0);  // beyond 32 bits: no number
  ASSERT_EQ(order.RowCount(), 2);
  const TNxVURPaymentOrderRow* r = order.Rows(0);
  EXPECT_EQ(r->Amount(), -12.5);  // the first "Amount" counts
  // 257 is 256 + 1, and the lowest byte 1 is hptURG.
  EXPECT_EQ(r->Urgent(), hptURG);
  EXPECT_EQ(static_cast<int>(r->ForeignIssue()), 3);
  EXPECT_TRUE(r->IsSEPAPayment());
  EXPECT_EQ(r->Position(), INT32_MIN);
  // " a " and "<b>" and " c " are joined with their blanks, while the text inside the child
  // element is skipped.
  EXPECT_EQ(r->Description(), u" a <b> c ");
  EXPECT_EQ(r->DueDate(), EncodeDate(2024, 12, 31));
  const TNxVURPaymentOrderRow* s = order.Rows(1);
  EXPECT_EQ(s->Amount(), 0.0);
  // -1 has a lowest byte of 255. The number is kept as it is and not replaced by the first
  // enumerator, so code that switches on the value must expect numbers without a name.
  EXPECT_EQ(static_cast<int>(s->ForeignIssue()), 255);
  // "ANO" is not taken for true, although the single letter "a" is.
  EXPECT_FALSE(s->IsSEPAPayment());
  EXPECT_EQ(s->Position(), 0);
  // The unreadable amount of the second row adds 0 and does not spoil the sum.
  EXPECT_EQ(order.TotalAmount(), -12.5);
}

// A statement row's variable symbol, its optional amounts and its optional elements.
TEST(VURBankStatementXML, OptionalElementsAndTheVariableSymbol) {
  TNxVURBankStatement st;
  // An empty number is a number that was given, so its element is written with no text.
  st.SetExternalNumber(u"");
  TNxVURBankStatementRow* r = st.AddRow();
  r->SetTrimZeroes(true);
  // The blank and the tab go first, then the zeros behind them; stripping zeros alone would stop
  // at the blank.
  r->SetVarSymbol(u" \t0000012345 ");
  r->SetTAmount(0.005);        // .01 at two places: written
  r->SetLocalAmount(-0.004);   // zero at two places: left out
  r->SetOwnBankAccount(u"1/1100");
  TNxVURBankStatementRow* z = st.AddRow();
  z->SetTrimZeroes(true);
  z->SetVarSymbol(u"000");
  TNxVURBankStatementRow* k = st.AddRow();
  // The flag is off by default, so the blanks go and the zeros stay.
  k->SetVarSymbol(u" 0000012345 ");
  TDoc doc = NewXMLDOMDocument();
  doc->CreateEmpty(u"WEXO-QV-BankStatement", u"");
  st.SaveToXML(doc);
  // The number and "Rows": no date was set, so there is no DocDate before them.
  ASSERT_EQ(doc->GetElementCount(), 2);
  EXPECT_EQ(doc->GetElement(0), u"ExternalNumber");
  EXPECT_EQ(Child(doc, u"ExternalNumber"), u"");
  ASSERT_TRUE(doc->OpenElement(u"Rows"));
  ASSERT_EQ(doc->GetElementCount(), 3);
  TDoc row = doc->Clone();
  ASSERT_TRUE(row->OpenElement(0));
  // All 17 elements but LocalAmount, whose -0.004 rounds to zero.
  EXPECT_EQ(row->GetElementCount(), 16);
  // Index 3 puts it right after DocDate, Credit and Amount, its fixed place whenever it is
  // written.
  EXPECT_EQ(row->GetElement(3), u"TAmount");
  EXPECT_EQ(Child(row, u"TAmount"), u".01");
  EXPECT_EQ(Child(row, u"VarSymbol"), u"12345");
  EXPECT_EQ(Child(row, u"OwnBankAccount"), u"1/1100");
  EXPECT_EQ(z->VarSymbol(), u"");
  EXPECT_EQ(k->VarSymbol(), u"0000012345");
}

}  // namespace

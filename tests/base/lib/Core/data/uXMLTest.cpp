#include "base/lib/Core/data/uXML.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "base/lib/Core/data/uRtlDomVendor.h"
#include "platform/text/Collation.h"
#include "platform/runtime/DateUtils.h"
#include "platform/files/Files.h"
#include "platform/runtime/SysUtils.h"
#include "tests/support/Texts.h"

namespace {

using nx_test::Utf8;

const std::string cOrder =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Order>\r\n"
    "  <!--c1-->\r\n"
    "  <Head>\r\n"
    "    <Number>42</Number>\r\n"
    "    <Bad>x</Bad>\r\n"
    "    <Amount>12.50</Amount>\r\n"
    "    <Comma>3,25</Comma>\r\n"
    "    <Date>20240515</Date>\r\n"
    "    <BadDate>2024-05-15</BadDate>\r\n"
    "    <NoDate>20241332</NoDate>\r\n"
    "    <Flag>a</Flag>\r\n"
    "    <Flag2>true</Flag2>\r\n"
    "    <Empty></Empty>\r\n"
    "    <Mixed>x<B>y</B>z<![CDATA[w]]></Mixed>\r\n"
    "    <Name>Ko\xc5\xa1ice &amp; spol.</Name>\r\n"
    "  </Head>\r\n"
    "  <Rows><A/><Row id=\"1\"><Row id=\"n\"/></Row><B/><Row id=\"2\"/></Rows>\r\n"
    "  <Leaf/>\r\n"
    "</Order>\r\n";

TIntfPtr<INxXMLDOMDocument> LoadOrder(bool skipWhiteSpace = true) {
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  EXPECT_TRUE(d->LoadFromBytes(Utf8(cOrder), skipWhiteSpace));
  return d;
}

using nx_test::RaisesWithPart;

}  // namespace

// Floats read as the conversion with "." as decimal separator reads them (the
// locale's separator second), whatever the form of the text.
TEST(NxXMLDOMDocument, FloatsReadAsTheDotConversion) {
  const char16_t* texts[] = {u"12.34", u"-0.5", u"-0", u"007", u"1.", u".5", u"1e3", u"-", u"1.2.3", u" 2.5 ",
                             u"0.1000000000000000055511151231257827", u"123456789012345678901234567890.5",
                             u"1000000000000000000000000000000000000000000", u"--1", u"1-", u"+1", u"3,25"};
  for (const char16_t* text : texts) {
    TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
    d->CreateEmpty(u"R", u"");
    d->AddChildElementWithText(u"V", text);
    TFormatSettings dot = FormatSettings();
    dot.DecimalSeparator = u'.';
    double expected = 0;
    if (!TryStrToFloat(text, expected, dot) && !TryStrToFloat(text, expected, FormatSettings())) expected = 0;
    const double got = d->ReadAsFloat(u"V", 9);
    EXPECT_EQ(std::signbit(got), std::signbit(expected)) << StringToUtf8(text);
    EXPECT_EQ(got, expected) << StringToUtf8(text);
  }
}

TEST(NxXMLDOMDocument, TypedReadsWithDefaults) {
  TIntfPtr<INxXMLDOMDocument> d = LoadOrder();
  ASSERT_TRUE(d->OpenElement(u"head"));  // names match without regard to case
  TDateTime may15;
  ASSERT_TRUE(TryEncodeDate(2024, 5, 15, may15));
  struct Case {
    const char* what;
    std::function<bool()> check;
  } cases[] = {
      {"integer", [&] { return d->ReadAsInteger(u"Number", 7) == 42; }},
      {"integer missing gives default", [&] { return d->ReadAsInteger(u"N", 7) == 7; }},
      {"integer unreadable gives 0", [&] { return d->ReadAsInteger(u"Bad", 7) == 0; }},
      {"float with dot", [&] { return d->ReadAsFloat(u"Amount", 1.5) == 12.5; }},
      {"float missing gives default", [&] { return d->ReadAsFloat(u"Nope", 1.5) == 1.5; }},
      {"float unreadable gives 0", [&] { return d->ReadAsFloat(u"Bad", 1.5) == 0; }},
      {"date yyyymmdd", [&] { return d->ReadAsDateTime(u"Date", 1) == may15; }},
      {"date with hyphens is the null date", [&] { return d->ReadAsDateTime(u"BadDate", 1) == 0; }},
      {"impossible date is the null date", [&] { return d->ReadAsDateTime(u"NoDate", 1) == 0; }},
      {"date missing gives default", [&] { return d->ReadAsDateTime(u"Nope", 5) == 5; }},
      {"boolean a", [&] { return d->ReadAsBoolean(u"Flag", false); }},
      {"boolean true is false", [&] { return !d->ReadAsBoolean(u"Flag2", true); }},
      {"boolean missing gives default", [&] { return d->ReadAsBoolean(u"Nope", true); }},
      {"string", [&] { return d->ReadAsString(u"Name", u"-") == u"Košice & spol."; }},
      {"empty element gives empty, not default", [&] { return d->ReadAsString(u"Empty", u"-").empty(); }},
      {"string missing gives default", [&] { return d->ReadAsString(u"Nope", u"-") == u"-"; }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.check()) << c.what;
  // Element text joins the direct text and CDATA children only.
  ASSERT_TRUE(d->OpenElement(u"Mixed"));
  EXPECT_EQ(d->GetElementText(), u"xzw");
  EXPECT_EQ(d->GetElementType(), xeSubElement);
}

// The typed texts against a reading of their rules: integers write as plain decimal
// digits and read back, a text that is no 32-bit integer reads as 0; a date is
// exactly eight digits yyyymmdd of a real day, anything else is the null date; a date
// writes as yyyymmdd of its day alone.
TEST(NxXMLDOMDocument, TypedTextsAgainstReference) {
  std::mt19937 rng(5131);
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  d->CreateEmpty(u"R", u"");
  d->AddChildElementWithText(u"V", u"");
  const Integer edges[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX};
  for (int round = 0; round < 1000; ++round) {
    const Integer v = round < 6 ? edges[round] : Integer(rng());
    d->WriteAsInteger(u"V", v);
    ASSERT_EQ(d->ReadAsString(u"V", u"-"), String(IntToStr(Int64(v)))) << v;
    ASSERT_EQ(d->ReadAsInteger(u"V", 7), v);
  }
  for (const char16_t* text : {u"2147483648", u"-2147483649", u"9223372036854775808", u"-9223372036854775809",
                               u"99999999999999999999", u"", u"1 2", u"٣", u"１"}) {
    d->WriteAsString(u"V", text);
    EXPECT_EQ(d->ReadAsInteger(u"V", 7), 0) << StringToUtf8(text);
  }
  auto two = [](int n) { return String(1, char16_t(u'0' + n / 10)) + char16_t(u'0' + n % 10); };
  for (int round = 0; round < 3000; ++round) {
    const int y = rng() % 2 ? int(rng() % 10000) : 1900 + int(rng() % 200);
    const int m = rng() % 14, dd = rng() % 33;
    const String text = two(y / 100) + two(y % 100) + two(m) + two(dd);
    TDateTime expected = 0;
    if (!TryEncodeDate(y, m, dd, expected)) expected = 0;
    d->WriteAsString(u"V", text);
    ASSERT_EQ(d->ReadAsDateTime(u"V", 5), expected) << StringToUtf8(text);
    if (expected != 0) {
      // The time of day is not written (a day before 1899 carries its time as a
      // fraction below its whole number).
      d->WriteAsDate(u"V", expected + (expected > 0 ? 0.75 : -0.75));
      ASSERT_EQ(d->ReadAsString(u"V", u"-"), text);
    }
  }
  for (const char16_t* text : {u"2024051", u"202405150", u"2024-515", u"+0240515", u"2024 515", u"２０２４０５１５"}) {
    d->WriteAsString(u"V", text);
    EXPECT_EQ(d->ReadAsDateTime(u"V", 5), 0) << StringToUtf8(text);
  }
}

TEST(NxXMLDOMDocument, CursorMoves) {
  TIntfPtr<INxXMLDOMDocument> d = LoadOrder();
  EXPECT_EQ(d->GetElementType(), xeRootElement);
  EXPECT_EQ(d->GetElementCount(), 4);  // comment, Head, Rows, Leaf
  EXPECT_EQ(d->GetElement(0), u"#comment");
  EXPECT_EQ(d->GetComment(), u"c1");
  EXPECT_FALSE(d->OpenParent());
  // An index equal to the count fails and leaves the cursor.
  EXPECT_FALSE(d->OpenElement(4));
  EXPECT_EQ(d->GetElementName(), u"Order");
  // The first child of a childless element: back to the root.
  ASSERT_TRUE(d->OpenElement(u"Leaf"));
  d->OpenFirstChild();
  EXPECT_EQ(d->GetElementName(), u"Order");
  d->OpenLastChild();
  EXPECT_EQ(d->GetElementName(), u"Leaf");
  EXPECT_TRUE(d->PreviousElement());
  EXPECT_EQ(d->GetElementName(), u"Rows");
  EXPECT_EQ(d->GetPath(), u"\\Order[1]\\Rows[1]");
  struct Find {
    bool recursive;
    Integer position;
    bool found;
    const char16_t* name;
    const char16_t* id;
  } finds[] = {
      {false, 2, true, u"Row", u"2"},  // the second Row among A, Row, B, Row
      {false, 0, true, u"A", u""},     // position 0 stops at the first child
      {true, 2, true, u"Row", u"n"},   // pre-order: the nested Row comes before the later one
      {true, 3, true, u"Row", u"2"},
      {true, 4, false, u"Rows", u""},
      {false, -1, false, u"Rows", u""},
  };
  for (const Find& f : finds) {
    d->OpenRoot();
    ASSERT_TRUE(d->OpenElement(u"Rows"));
    EXPECT_EQ(d->FindElement(u"row", f.recursive, f.position), f.found) << f.position;
    EXPECT_EQ(d->GetElementName(), f.name) << f.position;
    EXPECT_EQ(d->GetAttributeValue(u"id"), f.id) << f.position;
  }
  d->OpenRoot();
  d->OpenElement(u"Rows");
  d->OpenElement(1);
  EXPECT_EQ(d->GetAttributeCount(), 1);
  EXPECT_EQ(d->GetAttribute(0), u"id");
  EXPECT_EQ(d->GetAttribute(1), u"");
  EXPECT_TRUE(d->NextElement());
  EXPECT_EQ(d->GetElementName(), u"B");
  EXPECT_TRUE(d->OpenParent());
  EXPECT_EQ(d->GetElementName(), u"Rows");
}

TEST(NxXMLDOMDocument, WhiteSpaceSkippingOnLoad) {
  EXPECT_EQ(LoadOrder(true)->GetElementCount(), 4);
  TIntfPtr<INxXMLDOMDocument> d = LoadOrder(false);
  EXPECT_EQ(d->GetElementCount(), 9);  // the indentation counts too
  EXPECT_EQ(d->GetElement(0), u"\n  ");  // line ends are normalised
  d->OpenElement(0);
  EXPECT_EQ(d->GetElementType(), xeText);
}

TEST(NxXMLDOMDocument, PathsAndClones) {
  TIntfPtr<INxXMLDOMDocument> d = LoadOrder();
  TIntfPtr<INxXMLDOMDocument> r = CFxXML::GetXMLFromPath(d, u"/Rows//Row");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetAttributeValue(u"id"), u"1");
  EXPECT_EQ(d->GetElementName(), u"Order");  // the source's cursor never moves
  EXPECT_FALSE(CFxXML::GetXMLFromPath(d, u""));
  EXPECT_FALSE(CFxXML::GetXMLFromPath(d, u"/Rows/Nope"));
  EXPECT_EQ(CFxXML::GetStringFromPath(d, u"Head/Number", u"-", false, false, u""), u"42");
  EXPECT_EQ(CFxXML::GetStringFromPath(d, u"Head/Empty", u"-", true, false, u""), u"-");
  EXPECT_EQ(CFxXML::GetStringFromPath(d, u"Rows/Row", u"-", false, true, u"id"), u"1");
  // Two clones share one tree.
  TIntfPtr<INxXMLDOMDocument> c = d->Clone();
  c->CreateChildElement(u"New");
  EXPECT_EQ(d->GetElementCount(), 5);
  EXPECT_EQ(c->GetElementName(), u"New");
  EXPECT_EQ(d->GetElementName(), u"Order");
  EXPECT_EQ(CFxXML::EscapeDelimiters(u"a&b<c>\"'"), u"a&amp;b&lt;c&gt;&quot;&apos;");
  EXPECT_EQ(CFxXML::EscapeDelimiters(u"&amp;"), u"&amp;amp;");
}

TEST(NxXMLDOMDocument, WritingAtTheCursor) {
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  d->CreateEmpty(u"WEXO-QV-BankStatement", u"");
  EXPECT_EQ(d->GetEncoding(), u"UTF-8");
  d->CreateChildElement(u"Row");
  d->AddChildElementWithText(u"N", u"1");
  d->WriteAsInteger(u"N", 5);
  EXPECT_EQ(d->ReadAsInteger(u"N", 0), 5);
  // A missing element is added rather than the value dropped.
  d->WriteAsInteger(u"M", 6);
  EXPECT_EQ(d->ReadAsInteger(u"M", 0), 6);
  TDateTime day;
  ASSERT_TRUE(TryEncodeDate(2024, 1, 2, day));
  d->WriteAsDate(u"D", day);
  EXPECT_EQ(d->ReadAsString(u"D", u""), u"20240102");
  d->WriteAsDate(u"Z", 0);
  EXPECT_EQ(d->ReadAsString(u"Z", u"-"), u"");
  d->WriteAsFloat(u"F", 1234.5);
  EXPECT_EQ(d->ReadAsFloat(u"F", 0), 1234.5);
  EXPECT_FALSE(dynamic_cast<TNxXMLDOMDocument*>(Supports<INxInstance>(d)->GetInstance())->WriteElement(u"Nope", u"x"));
  // Attributes keep the value as given.
  d->SetAttributeValue(u"Note", u"x<y");
  EXPECT_EQ(d->GetAttributeValue(u"Note"), u"x<y");
  d->SetAttributeValue(u"note", u"z");
  EXPECT_EQ(d->GetAttributeCount(), 1);
  EXPECT_EQ(d->GetAttributeValue(u"Note"), u"z");
  d->AddComment(u"k");
  d->AddCData(u"c<d");
  EXPECT_EQ(d->GetComment(), u"k");
  EXPECT_EQ(d->GetElementText(), u"c<d");
  EXPECT_TRUE(d->OpenParent());
  EXPECT_EQ(d->GetElementType(), xeRootElement);
  d->OpenElement(u"Row");
  d->OpenElement(u"N");
  d->CreateChildTextNode(u"9");
  EXPECT_EQ(d->GetElementType(), xeText);
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { d->CreateChildTextNode(u"x"); }, "Assertion failure"));
  d->OpenParent();
  EXPECT_EQ(d->GetElementText(), u"9");
  d->OpenParent();
  // Setting text on an element with other content is refused by the DOM.
  EXPECT_ANY_THROW(d->CreateChildTextNode(u"x"));
  d->ClearChildElements();
  EXPECT_EQ(d->GetElementCount(), 0);
  d->OpenRoot();
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>(
      [&] { d->CreateChildElement(u"p:x"); },
      "Undeclared namespace prefix \"p\" while creating child element by TNxXMLDOMDocument."));
  EXPECT_EQ(d->GetElementCount(), 1);
  EXPECT_EQ(d->GetLastErrors(), u"");
}

TEST(NxXMLDOMDocument, Namespaces) {
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  ASSERT_TRUE(d->LoadFromBytes(Utf8("<r xmlns='urn:d' xmlns:p='urn:p'><x xmlns=''/></r>"), true));
  EXPECT_TRUE(d->HasDefaultNamespace());
  d->CreateChildElement(u"c");  // unprefixed under a default namespace: the parent's namespace
  auto* impl = dynamic_cast<TNxXMLDOMDocument*>(Supports<INxInstance>(d)->GetInstance());
  EXPECT_EQ(impl->CurrentNode()->NamespaceURI(), u"urn:d");
  d->OpenParent();
  d->CreateChildElement(u"p:e");
  EXPECT_EQ(impl->CurrentNode()->NamespaceURI(), u"urn:p");
  d->OpenRoot();
  d->OpenElement(u"x");
  EXPECT_FALSE(d->HasDefaultNamespace());
  d->CreateChildElement(u"y");
  EXPECT_EQ(impl->CurrentNode()->NamespaceURI(), u"");
}

TEST(NxXMLDOMDocument, EncodingTableAndStandalone) {
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  EXPECT_EQ(d->GetXMLEncodingCodePage(u"utf-16le"), 1200);
  EXPECT_EQ(d->GetXMLEncodingCodePage(u"WINDOWS-1250"), 1250);
  EXPECT_EQ(d->GetXMLEncodingName(65001), u"UTF-8");
  EXPECT_EQ(d->GetXMLEncodingName(1252), u"windows-1252");
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { d->GetXMLEncodingCodePage(u"ISO-8859-2"); },
                                           "Not supported encoding encoding name by TNxXMLDOMDocument."));
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { d->GetXMLEncodingCodePage(u""); },
                                           "Not supported encoding encoding name by TNxXMLDOMDocument."));
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { d->GetXMLEncodingName(850); },
                                           "Not supported encoding code page by TNxXMLDOMDocument."));
  // A document without content refuses cursor work with a clear error.
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { d->GetElementName(); }, "no content"));
  ASSERT_TRUE(d->LoadFromBytes(Utf8("<?xml version='1.0' standalone='yes'?><a/>"), true));
  EXPECT_EQ(d->GetStandAlone(), xsYes);
  d->SetStandAlone(xsNo);
  EXPECT_EQ(d->GetStandAlone(), xsNo);
  d->SetStandAlone(xsNone);
  EXPECT_EQ(d->GetStandAlone(), xsNone);
  ASSERT_TRUE(d->LoadFromBytes(Utf8("<a/>"), true));
  EXPECT_EQ(d->GetStandAlone(), xsNone);
}

TEST(NxXMLDOMDocument, LoadsEncodingsFromTheDeclarationAndByteOrderMark) {
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  // windows-1250 bytes: "Žilina" with Z caron 0x8E.
  ASSERT_TRUE(d->LoadFromBytes(Utf8("<?xml version='1.0' encoding='windows-1250'?><a>\x8Eilina</a>"), true));
  EXPECT_EQ(d->GetElementText(), u"Žilina");
  EXPECT_EQ(d->GetEncoding(), u"windows-1250");
  // UTF-16LE with its byte-order mark.
  String text = u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><a>Ťa</a>";
  TBytes b = {0xFF, 0xFE};
  for (char16_t c : text) {
    b.push_back(static_cast<uint8_t>(c & 0xFF));
    b.push_back(static_cast<uint8_t>(c >> 8));
  }
  ASSERT_TRUE(d->LoadFromBytes(b, true));
  EXPECT_EQ(d->GetElementText(), u"Ťa");
}

// The cursor document reports a refused declared encoding as a parse error with its text.
TEST(NxXMLDOMDocument, RefusedEncodingIsAParseError) {
  std::string bytes = "\xFF\xFE";
  for (char c : std::string("<?xml version=\"1.0\" encoding=\"unicode\"?><a/>")) bytes += std::string{c, '\0'};
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  try {
    d->LoadFromBytes(TBytes(bytes.begin(), bytes.end()), true);
    ADD_FAILURE() << "no error";
  } catch (const EDOMParseError& e) {
    EXPECT_EQ(e.Reason, u"Encoding not supported error.");
    EXPECT_EQ(e.Line, 1);
  }
  EXPECT_TRUE(d->LoadFromBytes(Utf8("<ok/>"), true));
}

TEST(NxXMLDOMDocument, ParseErrorsCarryReasonLineAndText) {
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  struct Case {
    std::string xml;
    int line;
  } cases[] = {
      {"<a>\n  <b></c>\n</a>", 2},
      {"<a>\n<b>\n", 3},
      {"", 0},
  };
  for (const Case& c : cases) {
    try {
      d->LoadFromBytes(Utf8(c.xml), true);
      ADD_FAILURE() << "no error for " << c.xml;
    } catch (const EDOMParseError& e) {
      EXPECT_FALSE(e.Reason.empty()) << c.xml;
      EXPECT_NE(e.ErrorCode, 0);
      if (c.line) {
        EXPECT_EQ(e.Line, c.line) << c.xml;
      }
      String m = e.Message();
      // Three lines: the reason, "Line: n", the start of the offending text.
      EXPECT_EQ(m.find(e.Reason + u"\r\nLine: " + IntToStr(e.Line) + u"\r\n"), 0u) << StringToUtf8(m);
      EXPECT_LE(m.size() - m.rfind(u"\r\n") - 2, 40u);
    }
    EXPECT_EQ(d->GetLastErrors(), u"");
  }
  // After a failure the document is empty but usable again.
  EXPECT_TRUE(d->LoadFromBytes(Utf8("<ok/>"), true));
  EXPECT_EQ(d->GetElementName(), u"ok");
}

TEST(NxXMLDOMDocument, CopyingBetweenDocuments) {
  TIntfPtr<INxXMLDOMDocument> src = LoadOrder();
  src->OpenElement(u"Rows");
  src->OpenElement(1);  // the first Row
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  d->LoadFromDocument(src, true);
  EXPECT_EQ(d->GetElementName(), u"Row");
  EXPECT_EQ(d->GetAttributeValue(u"id"), u"1");
  EXPECT_EQ(d->GetElementCount(), 1);
  EXPECT_EQ(d->GetEncoding(), u"UTF-8");
  EXPECT_EQ(src->GetAttributeValue(u"id"), u"1");  // the source's cursor stays
  TIntfPtr<INxXMLDOMDocument> t = NewXMLDOMDocument();
  ASSERT_TRUE(t->LoadFromBytes(Utf8("<T><x/></T>"), true));
  t->AppendDocument(d);
  EXPECT_EQ(t->GetElementName(), u"Row");
  t->OpenRoot();
  EXPECT_EQ(t->GetElementCount(), 2);
  t->OpenElement(u"x");
  t->LoadFromDocument(src, false);
  EXPECT_EQ(t->GetElementName(), u"x");
  EXPECT_EQ(t->GetElementCount(), 1);
  // A document copied into itself keeps its source alive.
  t->OpenRoot();
  t->LoadFromDocument(t, true);
  EXPECT_EQ(t->GetElementName(), u"T");
}

namespace {

TIntfPtr<INxXMLDOMDocument> Statement() {
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  d->CreateEmpty(u"WEXO-QV-BankStatement", u"");
  d->CreateChildElement(u"Row");
  d->AddChildElementWithText(u"Amount", u"12.50");
  d->AddChildElementWithText(u"Note", u"Ž & <x>");
  d->SetAttributeValue(u"id", u"a\"b&c");
  d->OpenParent();
  d->CreateChildElement(u"Row");
  d->AddChildElementWithText(u"Amount", u"-3");
  d->OpenRoot();
  return d;
}

const String cStatementText =
    u"<WEXO-QV-BankStatement><Row id=\"a&quot;b&amp;c\"><Amount>12.50</Amount><Note>Ž &amp; &lt;x&gt;</Note></Row>"
    u"<Row><Amount>-3</Amount></Row></WEXO-QV-BankStatement>";

String AsUtf16(const TBytes& b, size_t from) {
  String s;
  for (size_t i = from; i + 1 < b.size(); i += 2) s += static_cast<char16_t>(b[i] | (b[i + 1] << 8));
  return s;
}

}  // namespace

TEST(NxXMLDOMDocument, StatementBytesInUtf16AndUtf8) {
  TIntfPtr<INxXMLDOMDocument> d = Statement();
  TBytes b;
  d->SaveToBytes(b, 1200);
  ASSERT_GE(b.size(), 2u);
  EXPECT_EQ(b[0], 0xFF);
  EXPECT_EQ(b[1], 0xFE);
  EXPECT_EQ(AsUtf16(b, 2), u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\r\n" + cStatementText + u"\r\n");
  EXPECT_EQ(d->GetEncoding(), u"UTF-16LE");  // kept after saving to bytes
  d->SaveToBytes(b, 65001);
  std::string u8(b.begin(), b.end());
  EXPECT_EQ(u8, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + StringToUtf8(cStatementText) + "\r\n");
  // Saving to a stream with a code page leaves the declared encoding as it was.
  TBytesStream s;
  d->SaveToStream(s, 1250);
  std::string cp1250(reinterpret_cast<const char*>(s.Bytes().data()), static_cast<size_t>(s.Size()));
  EXPECT_NE(cp1250.find("encoding=\"windows-1250\""), std::string::npos);
  EXPECT_NE(cp1250.find("<Note>\x8E &amp; &lt;x&gt;</Note>"), std::string::npos);
  EXPECT_EQ(d->GetEncoding(), u"UTF-8");
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { d->SaveToStream(s, 850); }, "Not supported encoding code page"));
  EXPECT_EQ(d->GetEncoding(), u"UTF-8");
  // The bytes load back to the same content.
  TIntfPtr<INxXMLDOMDocument> back = NewXMLDOMDocument();
  d->SaveToBytes(b, 1200);
  ASSERT_TRUE(back->LoadFromBytes(b, true));
  ASSERT_TRUE(back->OpenElement(u"Row"));
  EXPECT_EQ(back->GetAttributeValue(u"id"), u"a\"b&c");
  EXPECT_EQ(back->ReadAsString(u"Note", u""), u"Ž & <x>");
}

TEST(NxXMLDOMDocument, ElementDataPreviewAndFiles) {
  TIntfPtr<INxXMLDOMDocument> d = Statement();
  d->SetEncoding(u"windows-1250");
  d->OpenElement(0);
  TBytes data = d->GetElementData();
  std::string s(data.begin(), data.end());
  EXPECT_EQ(s, "<Row id=\"a&quot;b&amp;c\"><Amount>12.50</Amount><Note>\x8E &amp; &lt;x&gt;</Note></Row>");
  d->SetEncoding(u"ISO-8859-2");
  EXPECT_ANY_THROW(d->GetElementData());
  d->SetEncoding(u"UTF-8");
  EXPECT_EQ(d->GetPreviewString().find(u"<?xml"), 0u);
  EXPECT_NE(d->GetPreviewString().find(cStatementText), String::npos);
  nx_test::TTempFolder temp("nx_xml_doc");
  std::string dir = temp.Root().string();
  String file = Utf8ToString(dir + "/s.xml");
  d->SaveToFile(file, 1200);
  TIntfPtr<INxXMLDOMDocument> back = NewXMLDOMDocument();
  ASSERT_TRUE(back->LoadFromFile(file, true));
  EXPECT_EQ(back->GetElementCount(), 2);
  EXPECT_ANY_THROW(back->LoadFromFile(Utf8ToString(dir + "/missing.xml"), true));
  EXPECT_TRUE(RaisesWithPart<Exception>([&] { back->LoadFromFile(u"http://example.invalid/a.xml", true); },
                                    "web address"));
}

TEST(NxXMLDOMDocument, NamespacedRootSurvivesSaving) {
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  d->CreateEmpty(u"Root", u"urn:x");
  d->AddChildElementWithText(u"A", u"1");
  TBytes b;
  d->SaveToBytes(b, 65001);
  std::string s(b.begin(), b.end());
  TIntfPtr<INxXMLDOMDocument> back = NewXMLDOMDocument();
  ASSERT_TRUE(back->LoadFromBytes(b, true)) << s;
  auto* impl = dynamic_cast<TNxXMLDOMDocument*>(Supports<INxInstance>(back)->GetInstance());
  EXPECT_EQ(impl->CurrentNode()->NamespaceURI(), u"urn:x") << s;
  ASSERT_TRUE(back->OpenElement(u"A"));
  EXPECT_EQ(impl->CurrentNode()->NamespaceURI(), u"urn:x") << s;
}

TEST(NxXMLDOMDocument, FileNameFromTheDocumentType) {
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  ASSERT_TRUE(d->LoadFromBytes(Utf8("<!DOCTYPE a SYSTEM 'file:///data/a.dtd'><a/>"), true));
  EXPECT_EQ(d->GetFileName(), u"/data/a.dtd");
  ASSERT_TRUE(d->LoadFromBytes(Utf8("<a/>"), true));
  EXPECT_EQ(d->GetFileName(), u"");
}

// A payment order's text using an entity of its internal subset keeps the entity's
// text; a broken subset or a namespace fault fails the load with its kind and line.
TEST(NxXMLDOMDocument, InternalSubsetAndNamespacesOnLoad) {
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  ASSERT_TRUE(d->LoadFromBytes(
      Utf8("<!DOCTYPE Order [<!ENTITY s 'Spol. s r. o.'>]>\n<Order><Name>Firma &s;, Bratislava</Name></Order>"),
      true));
  String text;
  ASSERT_TRUE(d->ReadElement(u"Name", text));
  EXPECT_EQ(text, u"Firma Spol. s r. o., Bratislava");
  struct Case {
    std::string xml;
    const char16_t* reason;
  } cases[] = {
      {"<!DOCTYPE Order [\n garbage ]><Order/>", u"ET_INVALID_MARKUP_DECL"},
      {"<Order>\n<p:Name/></Order>", u"ET_NAMESPACE_URI_NOT_FOUND"},
  };
  for (const Case& c : cases) {
    try {
      d->LoadFromBytes(Utf8(c.xml), true);
      ADD_FAILURE() << "no error for " << c.xml;
    } catch (const EDOMParseError& e) {
      EXPECT_EQ(e.Reason, c.reason) << c.xml;
      EXPECT_EQ(e.Line, 2) << c.xml;
    }
  }
}

// A parsed attribute keeps its value through any number of saves and loads: character
// references in it are written as they stand, white space stays as the first save wrote it.
TEST(NxXMLDOMDocument, AttributeValuesSurviveSaveAndLoad) {
  struct Case {
    std::string source;
    std::u16string value;  // what the first load reads
  } cases[] = {
      {"<a k=\"x&#x41;&#66;\"/>", u"xAB"},
      {"<a k=\"&#60;b&#62;\"/>", u"<b>"},
      {"<a k=\"&lt;&amp;&#38;\"/>", u"<&&"},
      {"<a k=\"x\ry\tz\nw\"/>", u"x y z w"},
      {"<a k=\"1 &#x1F600; 2\"/>", u"1 \U0001F600 2"},
  };
  for (const Case& c : cases) {
    TIntfPtr<INxXMLDOMDocument> doc = NewXMLDOMDocument();
    ASSERT_TRUE(doc->LoadFromBytes(Utf8(c.source), false)) << c.source;
    doc->OpenRoot();
    EXPECT_EQ(doc->GetAttributeValue(u"k"), c.value) << c.source;
    TBytes first;
    doc->SaveToBytes(first, 65001);
    TIntfPtr<INxXMLDOMDocument> again = NewXMLDOMDocument();
    ASSERT_TRUE(again->LoadFromBytes(first, false)) << c.source;
    again->OpenRoot();
    const String reread = again->GetAttributeValue(u"k");
    TBytes second;
    again->SaveToBytes(second, 65001);
    EXPECT_EQ(second, first) << c.source;
    // Only white space may come back as what the first save wrote for it.
    if (c.value.find(u' ') == String::npos) {
      EXPECT_EQ(reread, c.value) << c.source;
    }
  }
}

// A value set is the value read, before and after a save and a reload, for every
// character a document can hold; what is saved for it is what was always saved.
TEST(NxXMLDOMDocument, AttributeValuesReadAsTheyWereSet) {
  const struct {
    String value;
    std::string saved;  // the attribute as it stands in the saved UTF-8 text
  } cases[] = {
      {u"&", "k=\"&amp;\""},
      {u"<", "k=\"&lt;\""},
      {u">", "k=\"&gt;\""},
      {u"\"'", "k=\"&quot;&apos;\""},
      {u"Smith & Co", "k=\"Smith &amp; Co\""},
      {u"AT&T", "k=\"AT&amp;T\""},
      {u"R&D;x", "k=\"R&amp;D;x\""},
      {u"a &lt; b", "k=\"a &amp;lt; b\""},
      {u"&#65;", "k=\"&amp;#65;\""},
      {u"&amp;", "k=\"&amp;amp;\""},
      {u"x\ty\nz\r", "k=\"x&#x9;y&#xA;z&#xD;\""},
      {u" two  blanks ", "k=\" two  blanks \""},
      {u"\u017D\U0001F600", "k=\"\xC5\xBD\xF0\x9F\x98\x80\""},
      {u"a\"b'c<d>e&f", "k=\"a&quot;b&apos;c&lt;d&gt;e&amp;f\""},
      {u"", "k=\"\""},
  };
  for (const auto& c : cases) {
    const std::string shown = StringToUtf8(c.value);
    TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
    d->CreateEmpty(u"r", u"");
    d->SetAttributeValue(u"k", u"first");
    d->SetAttributeValue(u"K", c.value);  // the same attribute
    EXPECT_EQ(d->GetAttributeValue(u"k"), c.value) << shown;
    for (const Integer codePage : {65001, 1200}) {
      TBytes b;
      d->SaveToBytes(b, codePage);
      if (codePage == 65001) {
        EXPECT_NE(std::string(b.begin(), b.end()).find("<r " + c.saved + "/>"), std::string::npos) << shown;
      }
      TIntfPtr<INxXMLDOMDocument> back = NewXMLDOMDocument();
      ASSERT_TRUE(back->LoadFromBytes(b, false)) << shown;
      EXPECT_EQ(back->GetAttributeValue(u"k"), c.value) << shown << " in " << codePage;
      TBytes again;
      back->SaveToBytes(again, codePage);
      EXPECT_EQ(again, b) << shown;
    }
  }
}

// Attributes copied from another document keep their values, whatever they hold.
TEST(NxXMLDOMDocument, CopiedAttributesKeepTheirValues) {
  TIntfPtr<INxXMLDOMDocument> src = NewXMLDOMDocument();
  ASSERT_TRUE(src->LoadFromBytes(Utf8("<s a=\"a &amp;lt; b\" b=\"Smith &amp; Co\" c=\"&#65;\"/>"), true));
  src->SetAttributeValue(u"d", u"R&D;x");
  TIntfPtr<INxXMLDOMDocument> t = NewXMLDOMDocument();
  t->CreateEmpty(u"t", u"");
  t->AppendDocument(src);
  ASSERT_EQ(t->GetElementName(), u"s");
  EXPECT_EQ(t->GetAttributeValue(u"a"), u"a &lt; b");
  EXPECT_EQ(t->GetAttributeValue(u"b"), u"Smith & Co");
  EXPECT_EQ(t->GetAttributeValue(u"c"), u"A");
  EXPECT_EQ(t->GetAttributeValue(u"d"), u"R&D;x");
}

// An element is found by name exactly when the collation's text comparison calls the
// names the same: printable ASCII names by letters ignoring case, any other pair
// through the collator, the first such child winning.
TEST(NxXMLDOMDocument, ElementNamesMatchAsTheCollationDoes) {
  const char16_t* const names[] = {u"Name", u"NAME", u"Names", u"Nam", u"Ulica", u"ulica", u"\u010Ciastka",
                                   u"\u010Diastka", u"Ciastka", u"ciastka", u"A-B", u"a_b", u"x\u00E1", u"X\u00C1"};
  const char16_t* const queries[] = {u"name",    u"NAMES",   u"nam",      u"Na",   u"ULICA",      u"\u010Ciastka",
                                     u"\u010ciastka", u"CIASTKA", u"a-b",  u"A_B",  u"X\u00E1",  u"x\u00E1",
                                     u"",        u"#text",   u"Name\u0001", u"N\u00E1me"};
  String text = u"<Root>";
  for (const char16_t* n : names) text += String(u"<") + n + u">" + n + u"</" + n + u">";
  text += u"</Root>";
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  ASSERT_TRUE(d->LoadFromBytes(Utf8(StringToUtf8(text)), true));
  ASSERT_EQ(d->GetElementName(), u"Root");
  for (const char16_t* q : queries) {
    String expected;
    for (const char16_t* n : names)
      if (AnsiSameText(n, q)) {
        expected = n;
        break;
      }
    TIntfPtr<INxXMLDOMDocument> c = d->Clone();
    EXPECT_EQ(c->ReadAsString(q, u"-"), expected.empty() ? String(u"-") : expected) << StringToUtf8(q);
    EXPECT_EQ(d->Clone()->FindElement(q, false, 1), !expected.empty()) << StringToUtf8(q);
  }
}

// Random texts and attribute values, saved in every code page the document offers and
// loaded again, read back as they were set: characters the code page lacks travel as
// references, markup characters as entities (fixed seed; the seed, the code page and the
// value are printed on a mismatch).
TEST(NxXMLDOMDocument, RandomTextsSurviveEveryCodePage) {
  constexpr uint32_t kSeed = 0x5133;
  std::mt19937 rng(kSeed);
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  static const char16_t* pieces[] = {u"a",   u" ",    u"  ",     u"\t",  u"\n",   u"<",     u"&",     u">",
                                     u"]]>", u"\"",   u"'",      u"&amp;", u"&#65;", u"\u0161", u"\u20AC",
                                     u"\u4E2D", u"\U0001F600", u"\u00E4", u"\u00A0", u"x y", u"\u0192", u"-->", u"\r", u"\r\n"};
  for (int round = 0; round < 200; ++round) {
    std::vector<String> texts, values;
    TIntfPtr<INxXMLDOMDocument> doc = NewXMLDOMDocument();
    doc->CreateEmpty(u"Root", String());
    for (int k = 0; k < 5; ++k) {
      String t, v;
      for (size_t n = below(6); n > 0; --n) t += pieces[below(sizeof pieces / sizeof pieces[0])];
      for (size_t n = below(6); n > 0; --n) v += pieces[below(sizeof pieces / sizeof pieces[0])];
      texts.push_back(t);
      values.push_back(v);
      doc->CreateChildElement(u"E");
      doc->SetAttributeValue(u"v", v);
      if (!t.empty()) {
        doc->CreateChildTextNode(t);  // the cursor goes to the text
        doc->OpenParent();
      }
      doc->OpenParent();
    }
    for (Integer cp : {1200, 65001, 1250, 1252}) {
      TBytes bytes;
      doc->SaveToBytes(bytes, cp);
      TIntfPtr<INxXMLDOMDocument> back = NewXMLDOMDocument();
      ASSERT_TRUE(back->LoadFromBytes(bytes, false)) << "seed " << kSeed << " round " << round << " code page " << cp
                                                     << " " << StringToUtf8(back->GetLastErrors());
      back->OpenRoot();
      for (int k = 0; k < 5; ++k) {
        std::string where = "seed " + std::to_string(kSeed) + " round " + std::to_string(round) + " code page " +
                            std::to_string(cp) + " element " + std::to_string(k);
        ASSERT_TRUE(back->OpenElement(k)) << where;
        ASSERT_EQ(StringToUtf8(back->GetElementText()), StringToUtf8(texts[size_t(k)])) << where;
        ASSERT_EQ(StringToUtf8(back->GetAttributeValue(u"v")), StringToUtf8(values[size_t(k)])) << where;
        back->OpenParent();
      }
    }
  }
}

// A character the code page lacks travels as a reference only in texts and attribute
// values: in a name, a comment or a CDATA section the save fails instead of writing
// something else.
TEST(NxXMLDOMDocument, NamesCommentsAndSectionsTheCodePageLacksFailTheSave) {
  const std::function<void(INxXMLDOMDocument*)> adds[] = {
      [](INxXMLDOMDocument* d) { d->CreateChildElement(u"\u4E2D"); },
      [](INxXMLDOMDocument* d) { d->AddComment(u"\u4E2D"); },
      [](INxXMLDOMDocument* d) { d->AddCData(u"\u4E2D"); },
  };
  for (const auto& add : adds) {
    TIntfPtr<INxXMLDOMDocument> doc = NewXMLDOMDocument();
    doc->CreateEmpty(u"Root", String());
    add(doc.get());
    TBytes bytes;
    EXPECT_THROW(doc->SaveToBytes(bytes, 1250), Exception);
    doc->SaveToBytes(bytes, 65001);  // UTF-8 carries it
    EXPECT_FALSE(bytes.empty());
  }
}

// A saved document in each code page: its byte-order mark and declaration are those of
// the code page; every cut of it before the root's end tag fails to load with the
// parse error, leaves nothing in the errors and an empty document that the next load
// fills again.
TEST(NxXMLDOMDocument, EveryCutOfASavedDocumentFailsCleanly) {
  struct Row {
    Integer cp;
    const char* name;
    bool bom;
  } rows[] = {{65001, "UTF-8", false}, {1200, "UTF-16LE", true}, {1250, "windows-1250", false},
              {1252, "windows-1252", false}};
  for (const Row& r : rows) {
    TIntfPtr<INxXMLDOMDocument> doc = NewXMLDOMDocument();
    doc->CreateEmpty(u"Výpis", String());
    doc->CreateChildElement(u"Riadok");
    doc->SetAttributeValue(u"suma", u"12,50 € \U0001F600");
    doc->CreateChildTextNode(u"Žilina & <spol.>");
    TBytes bytes;
    doc->SaveToBytes(bytes, r.cp);
    EXPECT_EQ(StringToUtf8(doc->GetEncoding()), r.name);
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0] == 0xFF && bytes[1] == 0xFE, r.bom) << r.cp;
    // The declaration, read in the code page's own unit size, names the encoding.
    std::string head;
    for (size_t k = r.bom ? 2 : 0; k < bytes.size() && head.size() < 60; k += r.bom ? 2 : 1) head += char(bytes[k]);
    EXPECT_EQ(head.rfind("<?xml", 0), 0u) << head;
    EXPECT_NE(head.find(std::string("encoding=\"") + r.name + "\""), std::string::npos) << head;

    // Where the root's end tag ends, in bytes.
    std::string end = "</V";
    size_t unit = r.bom ? 2 : 1, rootEnd = 0;
    for (size_t k = 0; k + end.size() * unit <= bytes.size(); k += unit) {
      bool hit = true;
      for (size_t m = 0; m < end.size() && hit; ++m) hit = bytes[k + m * unit] == Byte(end[m]);
      if (hit) rootEnd = k;
    }
    ASSERT_GT(rootEnd, 0u);
    TIntfPtr<INxXMLDOMDocument> back = NewXMLDOMDocument();
    auto rootName = [&]() -> String {
      try {
        back->OpenRoot();
        return back->GetElementName();
      } catch (const Exception&) {
        return String();
      }
    };
    for (size_t cut = 0; cut < rootEnd; ++cut) {
      ASSERT_TRUE(back->LoadFromBytes(bytes, true));  // content that a failed load must not leave behind
      TBytes part(bytes.begin(), bytes.begin() + cut);
      bool loaded = false;
      try {
        loaded = back->LoadFromBytes(part, true);
      } catch (const Exception&) {
      }
      ASSERT_FALSE(loaded) << r.cp << " cut " << cut;
      ASSERT_EQ(back->GetLastErrors(), u"");
      ASSERT_EQ(rootName(), u"") << "an empty document after a failed load, cut " << cut;
    }
    ASSERT_TRUE(back->LoadFromBytes(bytes, true));
    back->OpenRoot();
    ASSERT_TRUE(back->OpenElement(0));
    EXPECT_EQ(back->GetElementText(), u"Žilina & <spol.>");
    EXPECT_EQ(back->GetAttributeValue(u"suma"), u"12,50 € \U0001F600");
  }
}

// Code pages and names outside the table fail with their assertion texts, and a save
// to a stream in such a code page writes nothing and keeps the declared encoding.
TEST(NxXMLDOMDocument, HostileCodePagesAndNames) {
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  d->CreateEmpty(u"a", String());
  for (Integer cp : {0, -1, 1, 850, 895, 1201, 28592, 65000, INT32_MIN, INT32_MAX}) {
    EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { d->GetXMLEncodingName(cp); },
                                                 "Not supported encoding code page by TNxXMLDOMDocument."))
        << cp;
    TBytesStream s;
    EXPECT_THROW(d->SaveToStream(s, cp), Exception) << cp;
    EXPECT_EQ(s.Size(), 0) << cp;
    EXPECT_EQ(d->GetEncoding(), u"UTF-8") << cp;
  }
  for (String name : {String(), String(u" UTF-8"), String(u"UTF-8 "), String(u"UTF8"), String(u"UTF-8\0", 6),
                      String(u"utf-16"), String(u"\xD800"), String(u"windows-1250\U0001F600"), String(u"ISO-8859-2")}) {
    EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { d->GetXMLEncodingCodePage(name); },
                                                 "Not supported encoding encoding name by TNxXMLDOMDocument."))
        << StringToUtf8(name);
  }
  EXPECT_EQ(d->GetXMLEncodingCodePage(u"Windows-1252"), 1252);
  EXPECT_EQ(d->GetXMLEncodingCodePage(u"uTf-8"), 65001);
}

// The standalone value, the default encoding of a document declaring none, the root of an
// appended document, the encoding of a copied node and the bytes of one element.
TEST(NxXMLDOMDocument, DeclarationRootsAndElementBytes) {
  TIntfPtr<INxXMLDOMDocument> d = NewXMLDOMDocument();
  // The parser takes the standalone value only in small letters.
  EXPECT_ANY_THROW(d->LoadFromBytes(Utf8("<?xml version='1.0' standalone='YES'?><a/>"), true));
  ASSERT_TRUE(d->LoadFromBytes(Utf8("<?xml version='1.0' standalone='no'?><a/>"), true));
  EXPECT_EQ(d->GetStandAlone(), xsNo);

  // No declared encoding: the bytes are UTF-8; one element's bytes cannot be made.
  ASSERT_TRUE(d->LoadFromBytes(Utf8("<a><b>\xC5\xBD</b></a>"), true));
  EXPECT_EQ(d->GetEncoding(), u"");
  TBytes b;
  d->SaveToBytes(b);
  const std::string s(b.begin(), b.end());
  EXPECT_NE(s.find("<b>\xC5\xBD</b>"), std::string::npos) << s;
  EXPECT_TRUE(RaisesWithPart<EAssertionFailed>([&] { d->GetElementData(); },
                                               "Not supported encoding encoding name by TNxXMLDOMDocument."));

  // One element in UTF-16LE: no byte-order mark, no declaration.
  d->SetEncoding(u"utf-16le");
  d->OpenElement(u"b");
  const TBytes data = d->GetElementData();
  // Its line break stays: the cut looks for the bytes 13, 10 at the very end, and in
  // UTF-16LE these end in 10, 0.
  EXPECT_EQ(data, (TBytes{'<', 0, 'b', 0, '>', 0, 0x7D, 0x01, '<', 0, '/', 0, 'b', 0, '>', 0, 13, 0, 10, 0}));

  // AppendDocument copies the other document's root, wherever its cursor is.
  TIntfPtr<INxXMLDOMDocument> src = LoadOrder();
  src->OpenElement(u"Rows");
  TIntfPtr<INxXMLDOMDocument> t = NewXMLDOMDocument();
  t->CreateEmpty(u"T", u"");
  t->AppendDocument(src);
  EXPECT_EQ(t->GetElementName(), u"Order");
  EXPECT_EQ(src->GetElementName(), u"Rows");

  // A copied node makes a document declared UTF-8, whatever the source declared.
  TIntfPtr<INxXMLDOMDocument> w = NewXMLDOMDocument();
  ASSERT_TRUE(w->LoadFromBytes(Utf8("<?xml version='1.0' encoding='windows-1250'?><r><!--c--><x a='1'>t<![CDATA[q]]><?pi d?></x></r>"), false));
  w->OpenElement(u"x");
  TIntfPtr<INxXMLDOMDocument> c = NewXMLDOMDocument();
  c->LoadFromDocument(w, true);
  EXPECT_EQ(c->GetEncoding(), u"UTF-8");
  TBytes copied;
  c->SaveToBytes(copied);
  EXPECT_EQ(std::string(copied.begin(), copied.end()),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<x a=\"1\">t<![CDATA[q]]><?pi d?></x>\r\n");
}

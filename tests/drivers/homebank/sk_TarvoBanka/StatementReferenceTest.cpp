// ABO statement files of every shape through the driver's statement road, compared with
// the statement document computed by a small reference written apart from the driver:
// the columns of the "074" and "075" records, amounts, dates, symbols, the own account,
// the first bad or cut line (its number and columns; its row never delivered) and the
// character set of the file.
#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"

#include "platform/runtime/OwnedPtr.h"
#include "tests/support/CharsetReference.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace statement_reference {

namespace fs = std::filesystem;
using nx_test::charset_reference::Encoded;
using TRandom = std::mt19937;

// The result lies in 0 to n - 1, so n must be at least 1. The standard fixes the sequence of
// mt19937 but not that of its distributions, so the plain remainder gives the same number from a
// draw with every library.
int Below(TRandom& ARandom, int n) { return static_cast<int>(ARandom() % static_cast<unsigned>(n)); }

// ---------------------------------------------------------------------------
// The document: elements with text or with children, as the host reads them.

struct TNode {
  String Name;
  String Text;
  std::vector<TNode> Children;
  // Compares name, text and children all the way down. The order of the children counts, so
  // elements written in another order make the documents differ.
  bool operator==(const TNode&) const = default;
};

// Prints a node with children without its own text, so a difference that lies in such a text does
// not show in the dump.
std::string Dump(const TNode& ANode, const std::string& AIndent = "") {
  std::string out = AIndent + StringToUtf8(ANode.Name);
  if (ANode.Children.empty()) return out + " = \"" + StringToUtf8(ANode.Text) + "\"\n";
  out += "\n";
  for (const TNode& child : ANode.Children) out += Dump(child, AIndent + "  ");
  return out;
}

// Reads the statement document the driver hands over: UTF-16LE with its byte-order mark
// and declaration, elements without attributes, text with the five entities and character
// references.
class TDocumentReader {
 public:
  explicit TDocumentReader(String AText) : fText(std::move(AText)) {}
  // The declaration, one root element and a final line end must make up the whole text; anything
  // left over after them is a failure.
  TNode Root() {
    Expect(u"\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16LE\"?>\r\n");
    TNode root = Element();
    Expect(u"\r\n");
    EXPECT_EQ(fText.size(), fAt) << "after the root element";
    return root;
  }

 private:
  // A mismatch is recorded but does not stop the reading: the position moves on by the expected
  // length all the same, so one wrong piece can bring further failures behind it.
  void Expect(const String& AText) {
    EXPECT_EQ(AText, fText.substr(fAt, AText.size())) << "at " << fAt;
    fAt += AText.size();
  }
  // Stops at the first "/" or ">". An attribute would therefore become part of the name and show
  // up as a difference from the expected document.
  String Name() {
    const size_t end = fText.find_first_of(u"/>", fAt);
    String name = fText.substr(fAt, end - fAt);
    fAt = end;
    return name;
  }
  // Calls itself for each child. "<A/>" and "<A></A>" give equal nodes. Blanks or line ends
  // between elements would land in the parent's text, which the reference leaves empty, so
  // indentation in the document counts as a difference.
  TNode Element() {
    Expect(u"<");
    TNode node{Name(), String(), {}};
    if (fText.compare(fAt, 2, u"/>") == 0) {
      fAt += 2;
      return node;
    }
    Expect(u">");
    while (fAt < fText.size() && fText.compare(fAt, 2, u"</") != 0) {
      if (fText[fAt] == u'<') {
        node.Children.push_back(Element());
      } else if (fText[fAt] == u'&') {
        const size_t end = fText.find(u';', fAt);
        // The piece runs from "&" through ";". Only the five named entities turn back into
        // characters; any other one, numeric ones included, is recorded as a failure and adds
        // nothing to the text.
        const String entity = fText.substr(fAt, end + 1 - fAt);
        if (entity == u"&amp;") node.Text += u'&';
        else if (entity == u"&lt;") node.Text += u'<';
        else if (entity == u"&gt;") node.Text += u'>';
        else if (entity == u"&quot;") node.Text += u'"';
        else if (entity == u"&apos;") node.Text += u'\'';
        else ADD_FAILURE() << "entity " << StringToUtf8(entity);
        fAt = end + 1;
      } else {
        node.Text += fText[fAt++];
      }
    }
    Expect(u"</" + node.Name + u">");
    return node;
  }
  String fText;
  size_t fAt = 0;
};

// ---------------------------------------------------------------------------
// The reference.

struct TSettings {
  bool TrimZeros = false, OwnAccount = false;
};

// Columns count from 1 and both ends belong to the field, as in the description of a record. A
// line that ends inside the field gives what there is: columns 4 to 19 of a line of 10 characters
// are its characters 4 to 10. The first check keeps substr from throwing when the line ends before
// the field.
String Column(const String& ALine, size_t AFirst, size_t ALast) {
  if (AFirst > ALine.size()) return String();
  return ALine.substr(AFirst - 1, std::min(ALast, ALine.size()) - (AFirst - 1));
}

// Cuts control characters as well as spaces from both ends, since all codes up to the space count
// as blank. A text of blanks alone gives an empty one.
String Trimmed(const String& AText) {
  size_t b = 0, e = AText.size();
  while (b < e && AText[b] <= u' ') ++b;
  while (e > b && AText[e - 1] <= u' ') --e;
  return AText.substr(b, e - b);
}

// What XML text may hold of a column: no control character but line feed and carriage
// return (the tab goes too).
String Clean(const String& AText) {
  String out;
  for (char16_t c : AText)
    if (c >= 0x20 || c == u'\n' || c == u'\r') out += c;
  return out;
}

// Thrown by AboDate and AboAmount, which know only the field's text; Reference catches it where
// the line and the columns are known and turns it into a TLineFailure.
struct TFailure {};

int CurrentYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// ddmmyy as "yyyymmdd", the year in the century nearest to this year (the later on a tie);
// empty for a field of another length; TFailure for other characters than digits or a day
// that does not exist.
String AboDate(const String& AField) {
  if (AField.size() != 6) return String();
  for (char16_t c : AField)
    if (c < u'0' || c > u'9') throw TFailure();
  auto number = [&](size_t i) { return (AField[i] - u'0') * 10 + (AField[i + 1] - u'0'); };
  const int day = number(0), month = number(2), yy = number(4), now = CurrentYear();
  int year = 0;
  // In 2024 the candidates for 99 are 1999, 2099 and 2199, and 1999 is nearest. For 74 both 1974
  // and 2074 are 50 years away, and "<=" lets the later one win. The next century matters late in
  // a century: in 2080 the year 10 means 2110.
  for (int century = now / 100 - 1; century <= now / 100 + 1; ++century) {
    const int candidate = century * 100 + yy;
    if (year == 0 || std::abs(candidate - now) <= std::abs(year - now)) year = candidate;
  }
  // The length of February depends on the century chosen above, so the year has to be settled
  // first. The month is checked before it serves as an index into the table.
  const int days[] = {31, IsLeap(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > days[month - 1]) throw TFailure();
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", year, month, day);
  return Utf8ToString(text);
}

// Digits in hundredths as the pattern "#.##" writes the amount; TFailure for anything else.
String AboAmount(const String& AField) {
  // Whole units are left out when there are none, and so are trailing zeros: 1250 gives "12.5",
  // 1200 gives "12", 5 gives ".05" and 0 gives an empty text. The fields passed here have 12 or 13
  // digits, which fit a long long with room to spare.
  if (AField.empty()) throw TFailure();
  long long cents = 0;
  for (char16_t c : AField) {
    if (c < u'0' || c > u'9') throw TFailure();
    cents = cents * 10 + (c - u'0');
  }
  String text = cents >= 100 ? Utf8ToString(std::to_string(cents / 100)) : String();
  if (cents % 100 != 0) {
    text += u'.';
    text += static_cast<char16_t>(u'0' + cents % 100 / 10);
    if (cents % 10 != 0) text += static_cast<char16_t>(u'0' + cents % 10);
  }
  return text;
}

struct TRow {
  String DocDate, Credit = u"N", Amount, CurrencyCode, VarSymbol, OwnBankAccount, BankAccount, SpecSymbol,
      ConstSymbolCode, Description;
  // The order of the calls is the order of the elements in the document and takes part in the
  // comparison. Date, credit flag and amount need no cleaning, because the reference builds them
  // itself from checked characters.
  TNode Node() const {
    TNode row{u"Row", String(), {}};
    auto add = [&](const char16_t* AName, const String& AText) { row.Children.push_back({AName, AText, {}}); };
    add(u"DocDate", DocDate);
    add(u"Credit", Credit);
    add(u"Amount", Amount);
    add(u"CurrencyCode", Clean(CurrencyCode));
    add(u"CurrencyBankCode", u"");
    add(u"VarSymbol", Clean(VarSymbol));
    // The one element that is left out when empty; the others are written even without a text.
    if (!OwnBankAccount.empty()) add(u"OwnBankAccount", Clean(OwnBankAccount));
    add(u"BankAccount", Clean(BankAccount));
    add(u"SpecSymbol", Clean(SpecSymbol));
    add(u"ConstSymbolCode", Clean(ConstSymbolCode));
    add(u"Description", Clean(Description));
    add(u"ExternalNumber", u"0");
    add(u"LegalSeqNumber", u"0");
    add(u"IBANCode", u"");
    add(u"FirmName", u"");
    return row;
  }
};

// After a failure the document still counts: it holds the header values and the rows read before
// the bad line.
struct TExpected {
  TNode Document;
  bool Failed = false;
  String Message;  // the failure's text as the driver records it; for a field whose value the
                   // platform's conversion refuses, its beginning
  bool MessageWhole = true;
};

// What a line's failure says: its number, the columns of the field where one failed.
struct TLineFailure {
  String Message;
  bool Whole = true;
};

// Splits the text into lines, reads them in order until one fails, and builds the document from
// what was gathered up to then.
TExpected Reference(const String& AText, const TSettings& ASettings) {
  String number = u"-1", date;
  std::vector<TRow> rows;
  std::vector<String> lines;
  size_t start = 0;
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] != u'\r' && AText[i] != u'\n') continue;
    lines.push_back(AText.substr(start, i - start));
    if (AText[i] == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < AText.size()) lines.push_back(AText.substr(start));
  TExpected expected;
  try {
    for (size_t n = 0; n < lines.size(); ++n) {
      const String& line = lines[n];
      const String at = u"Riadok " + Utf8ToString(std::to_string(n + 1));
      // A field that the conversion refuses fails naming the line and its columns.
      auto field = [&](const char16_t* AColumns, auto&& ARead) {
        try {
          return ARead();
        } catch (const TFailure&) {
          throw TLineFailure{at + u", stĺpce " + AColumns + u": ", false};
        }
      };
      auto whole = [&](size_t ALength, const char16_t* AKind) {
        if (line.size() < ALength)
          throw TLineFailure{at + u": riadok je neúplný: jeho dĺžka je " + Utf8ToString(std::to_string(line.size())) +
                             u", záznam " + AKind + u" má dĺžku aspoň " + Utf8ToString(std::to_string(ALength)) + u"."};
      };
      // Lines of other kinds, empty ones included, are passed over but still counted. A byte-order
      // mark stays in the text as the first character of its line, so that line is neither "074"
      // nor "075" here.
      const String kind = line.substr(0, 3);
      if (kind == u"074") {
        // The length is checked before the columns are read; a cut date would otherwise come back
        // from AboDate as an empty text instead of a failure.
        whole(114, u"074");
        // The date comes before the number, so a header with a bad date changes neither and the
        // values of an earlier header stay. Of several good headers the last one wins.
        date = field(u"109-114", [&] { return AboDate(Column(line, 109, 114)); });
        number = Column(line, 106, 108);
      } else if (kind == u"075") {
        // The row is delivered only when its line is read whole.
        TRow row;
        row.BankAccount = Column(line, 20, 35);
        const String posting = Column(line, 61, 61);
        // This check comes before the one for the length, and the order decides the message. A
        // line of 50 characters has no column 61 and fails for its posting code; one of 100 with a
        // good code fails as incomplete.
        if (posting != u"1" && posting != u"2") throw TLineFailure{at + u", stĺpec 61: Chybný kód účtovania"};
        row.Credit = posting == u"2" ? u"A" : u"N";
        whole(128, u"075");
        // The currency and amount are counted from the first character that is not blank, not from
        // column 133: "  CZK0000000001250" gives CZK and "12.5". With an extension present,
        // columns 49-60 are not read, so a bad character there does no harm.
        const String extension = Trimmed(Column(line, 133, 172));
        if (!extension.empty()) {
          if (extension.size() < 16) throw TLineFailure{at + u", stĺpce 133-172: mena a suma rozšírenia sú neúplné."};
          row.CurrencyCode = Column(extension, 1, 3);
          row.Amount = field(u"133-172", [&] { return AboAmount(Column(extension, 4, 16)); });
        } else {
          row.CurrencyCode = u"EUR";
          row.Amount = field(u"49-60", [&] { return AboAmount(Column(line, 49, 60)); });
        }
        // Read after the amount, so a line with both fields bad is reported for its amount.
        row.DocDate = field(u"123-128", [&] { return AboDate(Column(line, 123, 128)); });
        row.VarSymbol = Trimmed(Column(line, 62, 71));
        // For a symbol of zeros alone the search returns npos, and the minimum turns that into the
        // whole length: "0000000000" becomes empty and "0000012" becomes "12".
        if (ASettings.TrimZeros) row.VarSymbol.erase(0, std::min(row.VarSymbol.size(), row.VarSymbol.find_first_not_of(u'0')));
        row.ConstSymbolCode = Column(line, 72, 81);
        row.SpecSymbol = Column(line, 82, 91);
        row.Description = Column(line, 98, 117);
        // Leading zeros go here whatever the settings say. The description is not trimmed first,
        // so zeros behind a leading blank stay.
        row.Description.erase(0, std::min(row.Description.size(), row.Description.find_first_not_of(u'0')));
        if (ASettings.OwnAccount) row.OwnBankAccount = Column(line, 4, 19) + u"9630";
        rows.push_back(row);
      }
    }
  } catch (const TLineFailure& f) {
    // Leaving the loop by the exception means that no line after the bad one is read.
    expected.Failed = true;
    expected.Message = u"Importovaný súbor obsahuje chybné alebo poškodené dáta.\r\n" + f.Message;
    expected.MessageWhole = f.Whole;
  }
  TNode document{u"WEXO-QV-BankStatement", String(), {}};
  if (!date.empty()) document.Children.push_back({u"DocDate", date, {}});
  // "-1" marks a statement without a header number. A header that holds "-1 " in its three columns
  // differs by the blank, so its number is written.
  if (number != u"-1") document.Children.push_back({u"ExternalNumber", Clean(number), {}});
  TNode rowsNode{u"Rows", String(), {}};
  for (const TRow& row : rows) rowsNode.Children.push_back(row.Node());
  // Added even without rows, and always last; the test counts the delivered rows through the last
  // child.
  document.Children.push_back(rowsNode);
  expected.Document = document;
  return expected;
}

// ---------------------------------------------------------------------------
// Random statements.

String Pick(TRandom& ARandom, const String& AChars, size_t ALength) {
  // A character that stands several times in AChars is drawn more often. AChars must not be empty,
  // as its size is the divisor in Below.
  String out;
  for (size_t i = 0; i < ALength; ++i) out += AChars[static_cast<size_t>(Below(ARandom, static_cast<int>(AChars.size())))];
  return out;
}

const String kDigits = u"0123456789";
// The repeated zeros make leading zeros frequent. Markup characters try the escaping, and the tab
// and control characters try the cleaning. There is no line end among them, so a record stays on
// one line.
const String kTextChars = u"0000 abcXYZ123.,-/&<>\"'\táčďéíľňóôšťúýžÁČŠŽäö\x01\x1F";

String RandomDate(TRandom& ARandom) {
  switch (Below(ARandom, 40)) {
    case 0: return u"15x524";
    case 1: return u"310224";  // no such day
    case 2: return u"290200";  // the 29th in a leap year of the nearest century, or none
    case 3: return u"      ";
    default: {
      char text[16];
      // Days stop at 28, so each of these dates exists in whatever month and year is drawn.
      std::snprintf(text, sizeof text, "%02d%02d%02d", 1 + Below(ARandom, 28), 1 + Below(ARandom, 12), Below(ARandom, 100));
      return Utf8ToString(text);
    }
  }
}

String RandomItem(TRandom& ARandom) {
  // The 128 columns are the least that a "075" record needs; put then overwrites columns in place,
  // and the length stays.
  String line = u"075" + String(125, u' ');
  auto put = [&](size_t AColumn, const String& AText) { line.replace(AColumn - 1, AText.size(), AText); };
  put(4, Pick(ARandom, kDigits, 16));
  put(20, Below(ARandom, 4) == 0 ? Pick(ARandom, u"0123 AB-/", 16) : Pick(ARandom, kDigits, 16));
  // The reference takes nothing from columns 36-48, nor from 92-97 below, so whatever stands there
  // must leave the document unchanged.
  put(36, Pick(ARandom, kTextChars, 13));
  put(49, Below(ARandom, 25) == 0 ? String(u"00000000012x") : Pick(ARandom, kDigits, 12));
  // Now and then a posting code the format does not know.
  const char16_t postings[] = u"4 0";
  line[60] = Below(ARandom, 20) == 0 ? postings[Below(ARandom, 3)] : (Below(ARandom, 2) == 0 ? u'1' : u'2');
  String variable = Pick(ARandom, kDigits, 10);
  if (Below(ARandom, 2) == 0) {
    // From none to all ten digits become zeros, which includes the symbol that trimming empties.
    const size_t zeros = static_cast<size_t>(Below(ARandom, 11));
    variable.replace(0, zeros, String(zeros, u'0'));
  }
  if (Below(ARandom, 3) == 0) variable = String(static_cast<size_t>(Below(ARandom, 5)), u'0') + u"12" + String(4, u' ');
  put(62, variable.substr(0, 10));
  put(72, Pick(ARandom, kTextChars, 10));
  put(82, Pick(ARandom, kTextChars, 10));
  put(92, Pick(ARandom, kTextChars, 6));
  put(98, String(static_cast<size_t>(Below(ARandom, 4)), u'0') + Pick(ARandom, kTextChars, 17));
  put(123, RandomDate(ARandom));
  switch (Below(ARandom, 4)) {
    case 0: {  // the bank's currency extension
      const char16_t* currencies[] = {u"CZK", u"USD", u"Kč ", u"eur"};
      String extension = currencies[Below(ARandom, 4)] + Pick(ARandom, kDigits, 13);
      // Index 10 is the eleventh character, inside the amount at 4 to 16, so the failure names
      // columns 133-172.
      if (Below(ARandom, 20) == 0) extension[10] = u'x';
      line += String(4, u' ') + String(static_cast<size_t>(Below(ARandom, 3)), u' ') + extension +
              String(static_cast<size_t>(Below(ARandom, 5)), u' ');
      break;
    }
    // An extension of blanks alone trims to nothing, and the row must fall back to EUR and the
    // amount in columns 49-60.
    case 1: line += String(static_cast<size_t>(Below(ARandom, 40)), u' '); break;  // blanks only
    default: break;
  }
  // Now and then a line that ends early (a bank's program still writing it).
  if (Below(ARandom, 25) == 0) line.resize(static_cast<size_t>(50 + Below(ARandom, 100)));
  return line;
}

String RandomHeader(TRandom& ARandom) {
  // The kind and 102 characters fill columns 1-105, which puts the number at 106-108 and the date
  // at 109-114.
  String line = u"074" + Pick(ARandom, kTextChars, 102);
  line += Below(ARandom, 8) == 0 ? String(u"-1 ") : Pick(ARandom, kDigits, 3);
  line += RandomDate(ARandom);
  line += Pick(ARandom, kTextChars, static_cast<size_t>(Below(ARandom, 20)));
  // Lengths from 100 to 115 fall on both sides of the 114 that a header needs.
  if (Below(ARandom, 20) == 0) line.resize(static_cast<size_t>(100 + Below(ARandom, 16)));
  return line;
}

String RandomStatement(TRandom& ARandom, bool AByteOrderMark) {
  const char16_t* ends[] = {u"\r\n", u"\r\n", u"\n", u"\r"};
  String text = AByteOrderMark ? u"\uFEFF" : u"";
  for (int n = Below(ARandom, 12); n > 0; --n) {
    switch (Below(ARandom, 10)) {
      case 0: text += RandomHeader(ARandom); break;
      case 1: text += u"076" + Pick(ARandom, kTextChars, 60); break;
      case 2: text += u""; break;
      default: text += RandomItem(ARandom); break;
    }
    // The last line goes without an end half of the time. A "\r" followed by an empty record
    // ending in "\n" reads as one "\r\n", so a text can hold fewer lines than records were drawn.
    if (n > 1 || Below(ARandom, 2) == 0) text += ends[Below(ARandom, 4)];
  }
  if (Below(ARandom, 2) == 0) text = RandomHeader(ARandom) + u"\r\n" + text;
  return text;
}

// ---------------------------------------------------------------------------

TEST(StatementReference, RandomStatementsGiveTheDocumentOfTheReference) {
  nx_test::TTempFolder temp("tarvo_statements");
  // The fixed seed lets a rerun of the same build meet the same statements, so the index in the
  // trace is enough to find a failing one again.
  TRandom random(15052024);
  int failures = 0, rows = 0;
  for (int i = 0; i < 500; ++i) {
    TSettings settings;
    std::optional<int> encoding;
    if (Below(random, 2) == 0) encoding = std::vector<int>{1, 2, 3, 5, 0}[static_cast<size_t>(Below(random, 5))];
    const bool byteOrderMark = encoding && (*encoding == 1 || *encoding == 5) && Below(random, 3) == 0;
    const String text = RandomStatement(random, byteOrderMark);
    SCOPED_TRACE("statement " + std::to_string(i) + " in the set " + std::to_string(encoding.value_or(0)) + ":\n" +
                 StringToUtf8(text));
    const std::string file = temp.File(std::to_string(i) + ".abo");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the driver opens it. Binary mode keeps the mixed line ends as drawn.
    std::ofstream(file, std::ios::binary) << Encoded(text, encoding.value_or(0));

    // A new driver for each statement keeps the messages and result state of a failed one from
    // reaching the next; the check that ResultState does not exist relies on it.
    TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
    TNxParameters& params = driver->Params();
    // In a third of the runs the parameter is not created at all, and the driver must then behave
    // as the defaults in TSettings say. The next setting is treated the same way.
    if (Below(random, 3) != 0) {
      settings.TrimZeros = Below(random, 2) == 0;
      params.GetOrCreateParam(dtBoolean, vur_keys::TrimZeros)->SetAsBoolean(settings.TrimZeros);
    }
    if (Below(random, 3) != 0) {
      settings.OwnAccount = Below(random, 2) == 0;
      params.GetOrCreateParam(dtBoolean, vur_keys::RecogniseOwnBankAccount)->SetAsBoolean(settings.OwnAccount);
    }
    // Without a chosen set neither parameter exists, and the file is written in set 0, which the
    // driver must then assume by itself.
    if (encoding) {
      params.GetOrCreateParam(dtBoolean, vur_keys::SupportEncoding)->SetAsBoolean(true);
      params.GetOrCreateParam(dtInteger, vur_keys::ImportEncoding)->SetAsInteger(*encoding);
    }
    driver->SetExtraProperty(u"ImportFile", Utf8ToString(file));

    // True is expected for statements with a bad line as well; such a failure shows only in the
    // parameters checked below.
    ASSERT_TRUE(driver->ReceiveBankStatementData());
    EXPECT_EQ(Utf8ToString(file), params.ParamAsString(vur_keys::StatementFileName, u"<none>"));
    const TBytes bytes = driver->ReceivedData().ToBytes();
    const TNode document =
        TDocumentReader(String(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2)).Root();
    // An empty file gives a bare root without "Rows". Reference would add that element, so this
    // case is settled before it is called.
    if (text.empty()) {
      EXPECT_EQ((TNode{u"WEXO-QV-BankStatement", String(), {}}), document);
      continue;
    }
    const TExpected expected = Reference(text, settings);
    ASSERT_EQ(expected.Document, document) << "expected:\n" << Dump(expected.Document) << "written:\n" << Dump(document);
    rows += static_cast<int>(expected.Document.Children.back().Children.size());
    const String messages = params.ParamAsString(vur_keys::ErrorMessageNV, u"<none>");
    if (!expected.Failed) {
      EXPECT_EQ(u"", messages);
      EXPECT_FALSE(params.ParamExist(vur_keys::ResultState));
      continue;
    }
    ++failures;
    // A message that is not whole must go on after the expected beginning, since the conversion
    // adds its own text there.
    if (expected.MessageWhole)
      EXPECT_EQ(expected.Message, messages);
    else
      EXPECT_TRUE(messages.size() > expected.Message.size() && messages.substr(0, expected.Message.size()) == expected.Message)
          << StringToUtf8(messages);
    EXPECT_EQ(u"N", params.ParamAsString(vur_keys::ResultState, u"<none>"));
  }
  // These floors notice when a change to the generators leaves too few failures or rows for the
  // comparisons above to mean much; each prints the other count to help in tuning.
  EXPECT_GT(failures, 50) << rows;
  EXPECT_GT(rows, 800) << failures;
}

}  // namespace statement_reference

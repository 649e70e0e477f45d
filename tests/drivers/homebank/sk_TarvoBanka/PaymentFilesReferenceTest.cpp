// Payment orders of every shape through the driver's payment road, compared byte for byte
// with export files computed by a small reference written apart from the driver: which
// rows are local, the fixed-width fields of both lines, the file names and the character
// set of the files; and the orders refused whole for a value that a field cannot hold.
#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"

#include "nx/nrtl/base/uRtlXmlRules.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/support/BankAccountReference.h"
#include "tests/support/CharsetReference.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace payment_reference {

namespace fs = std::filesystem;
namespace ref = nx_test::account_reference;
using nx_test::charset_reference::Encoded;

using TRandom = std::mt19937;

// The result lies in 0 to n - 1, and n has to be above zero because it is the divisor. The
// engine's own numbers are used directly: std::mt19937 gives the same sequence with every standard
// library, while the standard distributions may differ between them.
int Below(TRandom& ARandom, int n) { return static_cast<int>(ARandom() % static_cast<unsigned>(n)); }

// The array is taken by reference, so its length N is deduced and the index can't run past its
// end.
template <class T, size_t N>
const T& OneOf(TRandom& ARandom, const T (&AItems)[N]) {
  return AItems[Below(ARandom, static_cast<int>(N))];
}

// ---------------------------------------------------------------------------
// The host's document as elements with text, in the order they are written.

struct TElement {
  String Name;
  String Text;
  // ElementsXml relies on this: once there are children, Text is not written at all.
  std::vector<TElement> Children;  // an element with children has no text
};

bool SameName(const String& A, const String& B) { return ref::AsciiUpper(A) == ref::AsciiUpper(B); }

// The first child of that name (letter case ignored), as the driver finds it.
const TElement* Child(const std::vector<TElement>& AElements, const String& AName) {
  // The first match wins, which is why Put may add a second element of the same name only behind
  // the first. The pointer leads into the given vector and is good only until that vector changes.
  for (const TElement& e : AElements)
    if (SameName(e.Name, AName)) return &e;
  return nullptr;
}

// Element text as the driver reads it: a text of blanks only is dropped when the document
// is loaded, so the element is there with no text.
String TextOf(const TElement& AElement) {
  // Only a text made wholly of blanks is dropped; blanks around other characters stay, so " 7" is
  // still " 7" here and each field decides for itself whether to trim. An empty text takes the
  // same branch, since nothing is found in it either.
  return AElement.Text.find_first_not_of(u' ') == String::npos ? String() : AElement.Text;
}

// The default stands in for a missing element only. An element that is there but empty or blank
// gives the empty string.
String ReadString(const std::vector<TElement>& AElements, const String& AName, const String& ADefault = String()) {
  const TElement* e = Child(AElements, AName);
  return e ? TextOf(*e) : ADefault;
}

// A decimal integer; anything else gives 0.
int ReadInteger(const std::vector<TElement>& AElements, const String& AName) {
  const TElement* e = Child(AElements, AName);
  if (!e) return 0;
  const String t = TextOf(*e);
  if (t.empty()) return 0;
  // The digits start behind a minus sign; a lone "-" has none and gives 0. A plus sign or a blank
  // is no digit either, so "+5" and " 5" give 0 as well.
  size_t i = t[0] == u'-' ? 1 : 0;
  if (i == t.size()) return 0;
  long long value = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') return 0;
    value = value * 10 + (t[i] - u'0');
  }
  return static_cast<int>(t[0] == u'-' ? -value : value);
}

// "." as the decimal separator; anything unreadable gives 0.
double ReadFloat(const std::vector<TElement>& AElements, const String& AName) {
  const TElement* e = Child(AElements, AName);
  if (!e) return 0;
  const std::string t = StringToUtf8(TextOf(*e));
  if (t.empty()) return 0;
  char* end = nullptr;
  // The whole text has to be consumed: "12.345" ends at its last character and counts, "1x" stops
  // at the x and gives 0. Because 0 is also a proper amount, Refusal can't use this result to find
  // unreadable amounts and parses the text again.
  const double v = std::strtod(t.c_str(), &end);
  return end == t.c_str() + t.size() ? v : 0;
}

// A default-made value is the null date, and Refusal recognises it by the year 1899. Written into
// a line it would read "991230".
struct TDate {
  int Year = 1899, Month = 12, Day = 30;  // the null date
};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// "yyyymmdd" of a possible date; the null date otherwise.
TDate ReadDate(const std::vector<TElement>& AElements, const String& AName) {
  const TElement* e = Child(AElements, AName);
  if (!e) return {};
  const String t = TextOf(*e);
  if (t.size() != 8) return {};
  // Checking the digits first matters because std::stoi throws on text without a number and
  // accepts signs and blanks.
  for (char16_t c : t)
    if (c < u'0' || c > u'9') return {};
  const int y = std::stoi(StringToUtf8(t.substr(0, 4))), m = std::stoi(StringToUtf8(t.substr(4, 2))),
            d = std::stoi(StringToUtf8(t.substr(6, 2)));
  const int days[] = {31, IsLeap(y) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked before it serves as an index into days. For "20230229" the table holds 28
  // for February, 29 is more, and the null date comes back.
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > days[m - 1]) return {};
  return {y, m, d};
}

// The remainder keeps the text at two digits whatever the value, which the fixed widths and the
// file names depend on.
String Digits2(int AValue) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", AValue % 100);
  return Utf8ToString(text);
}
String YyMmDd(const TDate& A) { return Digits2(A.Year % 100) + Digits2(A.Month) + Digits2(A.Day); }
// The century goes in front of the six-digit form: 2024 gives 20, then "240305" for 5 March,
// together "20240305".
String YyyyMmDd(const TDate& A) { return Digits2(A.Year / 100) + YyMmDd(A); }

// ---------------------------------------------------------------------------
// The fields' rules.

String PadLeft(const String& AText, size_t AWidth, char16_t AFill) { return ref::PadLeftCut(AText, AWidth, AFill); }
// A text that is too long keeps its beginning and loses its end. This is how the foreign line cuts
// its free texts, so those are never a reason for a refusal.
String PadRight(const String& AText, size_t AWidth, char16_t AFill) {
  if (AText.size() >= AWidth) return AText.substr(0, AWidth);
  return AText + String(AWidth - AText.size(), AFill);
}

// Upper case and the letters without their marks, for the letters the orders are made of.
const std::map<char16_t, std::pair<char16_t, char16_t>>& Letters() {  // letter: its capital, the capital's base
  // Built once, on the first call. The three strings run in step, so a letter added to one needs
  // its partner at the same position in the other two. Small and capital letters are both keys:
  // "č" and "Č" each lead to "Č" and its base "C".
  static const std::map<char16_t, std::pair<char16_t, char16_t>> letters = [] {
    std::map<char16_t, std::pair<char16_t, char16_t>> m;
    const String small = u"áäčďéíľĺňóôŕšťúýžöü", capital = u"ÁÄČĎÉÍĽĹŇÓÔŔŠŤÚÝŽÖÜ", base = u"AACDEILLNOORSTUYZOU";
    for (size_t i = 0; i < small.size(); ++i) {
      m[small[i]] = {capital[i], base[i]};
      m[capital[i]] = {capital[i], base[i]};
    }
    return m;
  }();
  return letters;
}

// Takes the plain letters first and then the marked ones through the table; marks are kept, so
// "kč" becomes "KČ". A capital is a key that leads to itself and stays as it is.
String Upper(const String& AText) {
  String out = ref::AsciiUpper(AText);
  for (char16_t& c : out)
    if (auto it = Letters().find(c); it != Letters().end()) c = it->second.first;
  return out;
}

// Works on the result of Upper, so every marked letter is a capital by then: "žltý" becomes "ŽLTÝ"
// and then "ZLTY". Only the free texts of the foreign line go through here; the currency code
// stops at Upper.
String TextRule(const String& AText) {
  String out = Upper(AText);
  for (char16_t& c : out)
    if (auto it = Letters().find(c); it != Letters().end()) c = it->second.second;
  return ref::TrimmedText(out);
}

// The amount in hundredths through its fifteen-digit text, truncated.
String AmountText(double AAmount) {
  char text[64];
  // Binary fractions make the detour through text necessary: 0.29 * 100 is slightly below 29 and
  // would truncate to 28, but with fifteen digits it prints as "29". A real fraction of a
  // hundredth is still cut off, not rounded: 12.345 gives 1234.5 and then "1234".
  std::snprintf(text, sizeof text, "%.15g", AAmount * 100);
  return Utf8ToString(std::to_string(static_cast<long long>(std::trunc(std::strtod(text, nullptr)))));
}

// Elements keep their written order, because with two of one name the order decides which one is
// read.
struct TOrder {
  std::vector<TElement> Header;  // the root's elements but "Rows"
  std::vector<std::vector<TElement>> Rows;
};

// One fixed-width line: 181 characters and the line end when every value fits. ASequence counts
// the local rows only, from 1. Any change of field order or width here needs the same change in
// Refusal, which checks the values in the order of these fields.
String LocalLine(const TOrder& AOrder, const std::vector<TElement>& ARow, int ASequence) {
  const TElement* account = Child(AOrder.Header, u"BankAccount");
  // The header's BankAccount element is a container, and the account itself is a child of the same
  // name. If either is missing the account is empty.
  const String own = account ? ReadString(account->Children, u"BankAccount") : String();
  const String target = ReadString(ARow, u"TargetBankAccount");
  // The variable and specific symbols are trimmed before padding, but the constant symbol goes in
  // with its blanks; Refusal measures each of them in the same way.
  return PadLeft(Utf8ToString(std::to_string(ASequence)), 6, u'0') + u"11" + YyMmDd(ReadDate(AOrder.Header, u"DocDate")) +
         PadRight(ref::AccountPart(own, ref::kBankCode), 7, u' ') +
         PadRight(ref::AccountPart(target, ref::kBankCode), 7, u' ') +
         PadLeft(AmountText(ReadFloat(ARow, u"Amount")), 15, u'0') + YyMmDd(ReadDate(AOrder.Header, u"DueDate")) +
         PadLeft(ReadString(ARow, u"ConstSymbolCode"), 10, u'0') +
         PadLeft(ref::TrimmedText(ReadString(ARow, u"VarSymbol")), 10, u'0') +
         PadLeft(ref::TrimmedText(ReadString(ARow, u"SpecSymbol")), 10, u'0') +
         PadLeft(ref::AccountPart(own, ref::kPrefix), 6, u'0') + PadLeft(ref::AccountPart(own, ref::kNumber), 10, u'0') +
         PadLeft(ref::AccountPart(target, ref::kPrefix), 6, u'0') +
         PadLeft(ref::AccountPart(target, ref::kNumber), 10, u'0') + String(70, u' ') + u"\r\n";
}

// One foreign line: 367 characters and the line end when every value fits, 280 of them in eight
// free texts of 35. Its sequence numbers are counted apart from those of the local file.
String ForeignLine(const TOrder& AOrder, const std::vector<TElement>& ARow, int ASequence) {
  const TElement* account = Child(AOrder.Header, u"BankAccount");
  const String own = account ? ReadString(account->Children, u"BankAccount") : String();
  const TElement* company = Child(ARow, u"TargetCompany");
  // A row without a company, or a company without the element, gives an empty text and so a field
  // of 35 blanks.
  auto companyText = [&](const char16_t* AName) { return company ? ReadString(company->Children, AName) : String(); };
  auto text35 = [](const String& AText) { return PadRight(TextRule(AText), 35, u' '); };
  // Only the low byte counts: 257 acts as 1 and gives "BEN", 256 acts as 0 and gives "STD", -1
  // becomes 255 and matches nothing. An unknown issue leaves three blanks, while an unknown
  // urgency is filled with zeros to "000".
  const int issue = ReadInteger(ARow, u"ForeignIssue") & 0xFF, urgent = ReadInteger(ARow, u"Urgent") & 0xFF;
  const char16_t* charges[] = {u"OUR", u"BEN", u"SHA"};
  const char16_t* urgencies[] = {u"STD", u"URG"};
  return u"INT" + PadLeft(Utf8ToString(std::to_string(ASequence)), 6, u'0') +
         YyyyMmDd(ReadDate(AOrder.Header, u"DocDate")) + text35(ReadString(ARow, u"TargetBankName")) +
         text35(ReadString(ARow, u"TargetBankStreet")) + text35(ReadString(ARow, u"TargetBankCity")) +
         text35(ReadString(ARow, u"TargetBankCountry")) + text35(companyText(u"Name")) + text35(companyText(u"Street")) +
         text35(companyText(u"City")) + text35(companyText(u"Country")) +
         PadLeft(AmountText(ReadFloat(ARow, u"Amount")), 15, u'0') +
         PadRight(ref::TrimmedText(Upper(ReadString(ARow, u"CurrencyCode"))), 3, u' ') +
         PadLeft(ref::AccountPart(own, ref::kNumber), 10, u'0') +
         PadRight(ref::AccountPart(ReadString(ARow, u"TargetBankAccount"), ref::kFullNumber), 34, u' ') +
         PadRight(issue < 3 ? charges[issue] : u"", 3, u' ') + PadLeft(urgent < 2 ? urgencies[urgent] : u"", 3, u'0') +
         PadRight(ref::TrimmedText(ReadString(ARow, u"CountryCode")), 2, u' ') + u"\r\n";
}

bool IsLocal(const TOrder& AOrder, const std::vector<TElement>& ARow) {
  // The low byte decides here too, so "256", an unreadable text and a missing element all act as 0
  // and fall to the currency comparison.
  switch (ReadInteger(ARow, u"PaymentType") & 0xFF) {
    case 1: return true;
    case 2: return false;
    // The comparison is exact: "eur" against "EUR" makes the row foreign. Missing and blank codes
    // both read as empty, so a row and an order that both lack a currency make a local payment.
    default: return ReadString(ARow, u"CurrencyCode") == ReadString(AOrder.Header, u"LocalCurrencyCode");
  }
}

// ---------------------------------------------------------------------------
// Values the files cannot hold.

// The order refused: the driver's message, or its beginning where the rest is a number as
// the platform writes it.
struct TRefusal {
  String Message;
  // When set, the test only asks that the raised message starts with Message; otherwise the two
  // have to be equal.
  bool Beginning = false;
};

String Number(size_t AValue) { return Utf8ToString(std::to_string(AValue)); }

// The first value of the order that its field cannot hold, in the order the lines are made
// (row by row, field by field); none when every value fits.
std::optional<TRefusal> Refusal(const TOrder& AOrder) {
  const TElement* account = Child(AOrder.Header, u"BankAccount");
  const String own = account ? ReadString(account->Children, u"BankAccount") : String();
  // The dates belong to the order but are reported from within the row loop, at the place where a
  // line would use them. An order without rows is therefore never refused, however bad its header
  // is.
  const bool noDocDate = ReadDate(AOrder.Header, u"DocDate").Year == 1899;
  const bool noDueDate = ReadDate(AOrder.Header, u"DueDate").Year == 1899;
  for (size_t i = 0; i < AOrder.Rows.size(); ++i) {
    const std::vector<TElement>& row = AOrder.Rows[i];
    std::optional<TRefusal> refusal;
    // The first refusal of the row wins; AField of the row, or of the order where ARow is 0.
    auto refuse = [&](size_t ARow, const String& AField, const String& AWhy, bool ABeginning = false) {
      // Later calls change nothing, so the checks below can simply be listed in the order of the
      // fields. Moving one changes which message is expected for a row with two bad values.
      if (refusal) return;
      // With row 2 the message begins "Riadok 2, pole Amount: ", and with row 0, for a value of
      // the header, "Pole DocDate: ".
      refusal = TRefusal{(ARow ? u"Riadok " + Number(ARow) + u", pole " : String(u"Pole ")) + AField + u": " + AWhy,
                         ABeginning};
    };
    auto longer = [&](size_t ARow, const String& AField, const String& AText, size_t AWidth) {
      // A text exactly as long as the field still fits.
      if (AText.size() > AWidth)
        refuse(ARow, AField, u"hodnota \"" + AText + u"\" je dlhšia ako pole v súbore platobného príkazu (dĺžka poľa " +
                                 Number(AWidth) + u").");
    };
    // An account that is empty, or only a slash, is refused as missing before its parts are looked
    // at. AParts names the parts whose length matters; an empty list leaves just the test that the
    // account is there.
    auto accountOf = [&](size_t ARow, const String& AField, const String& AAccount, std::initializer_list<int> AParts) {
      const String trimmed = ref::TrimmedText(AAccount);
      if (trimmed.empty() || trimmed == u"/") return refuse(ARow, AField, u"účet nie je zadaný.");
      for (int part : AParts)
        if (!ref::AccountPartFits(AAccount, part))
          refuse(ARow, AField,
                 u"účet \"" + AAccount + u"\" má " +
                     (part == ref::kPrefix ? u"predčíslie" : part == ref::kNumber ? u"číslo" : u"kód banky") +
                     u" dlhšie ako pole v súbore platobného príkazu (dĺžka poľa " +
                     Number(part == ref::kPrefix ? 6 : part == ref::kNumber ? 10 : 4) + u").");
    };
    // Messages count rows from 1, which also keeps 0 free to mean the order itself.
    const size_t n = i + 1;
    const TElement* amountElement = Child(row, u"Amount");
    const std::string amountText = amountElement ? StringToUtf8(TextOf(*amountElement)) : std::string();
    char* end = nullptr;
    const double amount = amountText.empty() ? 0 : std::strtod(amountText.c_str(), &end);
    // Readability is tested before everything else in the row, even the accounts. The finite check
    // is needed because strtod also accepts texts such as "inf" and "nan".
    if (amountText.empty() || end != amountText.c_str() + amountText.size() || !std::isfinite(amount))
      refuse(n, u"Amount", u"hodnota nie je číslo.");
    // Kept apart from the readability test because sign and size are judged later, when the line
    // reaches its amount field. Both messages go on with a number, so only their beginnings are
    // compared.
    auto amountField = [&] {
      if (amount < 0) refuse(n, u"Amount", u"suma ", true);
      if (AmountText(amount).size() > 15) refuse(n, u"Amount", u"Suma ", true);
    };
    const String target = ReadString(row, u"TargetBankAccount");
    if (IsLocal(AOrder, row)) {
      // Both accounts are judged before any other field, then the checks follow the fields of
      // LocalLine: document date, bank codes, amount, due date, symbols, account parts.
      accountOf(0, u"BankAccount", own, {ref::kPrefix, ref::kNumber, ref::kBankCode});
      accountOf(n, u"TargetBankAccount", target, {ref::kPrefix, ref::kNumber, ref::kBankCode});
      if (noDocDate) refuse(0, u"DocDate", u"hodnota nie je platný dátum v tvare rrrrmmdd.");
      longer(0, u"BankAccount", ref::AccountPart(own, ref::kBankCode), 7);
      longer(n, u"TargetBankAccount", ref::AccountPart(target, ref::kBankCode), 7);
      amountField();
      if (noDueDate) refuse(0, u"DueDate", u"hodnota nie je platný dátum v tvare rrrrmmdd.");
      longer(n, u"ConstSymbolCode", ReadString(row, u"ConstSymbolCode"), 10);
      longer(n, u"VarSymbol", ref::TrimmedText(ReadString(row, u"VarSymbol")), 10);
      longer(n, u"SpecSymbol", ref::TrimmedText(ReadString(row, u"SpecSymbol")), 10);
      longer(0, u"BankAccount", ref::AccountPart(own, ref::kPrefix), 6);
      longer(0, u"BankAccount", ref::AccountPart(own, ref::kNumber), 10);
      longer(n, u"TargetBankAccount", ref::AccountPart(target, ref::kPrefix), 6);
      longer(n, u"TargetBankAccount", ref::AccountPart(target, ref::kNumber), 10);
    } else {
      // A foreign line takes only the number of the own account, so its prefix and bank code are
      // not judged. The target has to be present, and its full number is measured below against 34
      // characters.
      accountOf(0, u"BankAccount", own, {ref::kNumber});
      accountOf(n, u"TargetBankAccount", target, {});
      if (noDocDate) refuse(0, u"DocDate", u"hodnota nie je platný dátum v tvare rrrrmmdd.");
      amountField();
      longer(n, u"CurrencyCode", ref::TrimmedText(Upper(ReadString(row, u"CurrencyCode"))), 3);
      longer(0, u"BankAccount", ref::AccountPart(own, ref::kNumber), 10);
      longer(n, u"TargetBankAccount", ref::AccountPart(target, ref::kFullNumber), 34);
      longer(n, u"CountryCode", ref::TrimmedText(ReadString(row, u"CountryCode")), 2);
    }
    if (refusal) return refusal;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------
// Character sets.

// The settings of the payment file's character set, and the set they choose.
struct TEncodingSettings {
  // An empty optional means that the test does not create the parameter at all, which is a
  // different case from a parameter set to false or 0.
  std::optional<bool> SupportEncoding;
  std::optional<int> ExportEncoding, SEPACheckEncoding, SEPAOrderEncoding;
  // SEPACheckEncoding counts by its presence, not its value. With it, SEPAOrderEncoding wins over
  // everything; without it, SEPAOrderEncoding is ignored. ExportEncoding needs SupportEncoding to
  // be true and then replaces the 0 or 1 found so far. Example: check present, order 3, export 2
  // and supported gives 3; without the order setting it gives 2.
  int Chosen() const {
    int result = 0;
    if (SEPACheckEncoding) {
      result = 1;
      if (SEPAOrderEncoding) return *SEPAOrderEncoding;
    }
    if (SupportEncoding && *SupportEncoding && ExportEncoding) result = *ExportEncoding;
    return result;
  }
};

// ---------------------------------------------------------------------------
// Random orders.

String RandomText(TRandom& ARandom, int AMaxLength) {
  static const String chars = u"abcdefghijklmnopqrstuvwxyzABCXYZ0123456789 .,-/&<>áäčďéíľĺňóôŕšťúýžÁÄČĎÉÍĽĹŇÓÔŔŠŤÚÝŽöüÖÜ";
  // Blanks only, the case that TextOf turns into an empty text.
  if (Below(ARandom, 12) == 0) return String(static_cast<size_t>(1 + Below(ARandom, 3)), u' ');
  String text;
  for (int n = Below(ARandom, AMaxLength + 1); n > 0; --n) text += chars[static_cast<size_t>(Below(ARandom, static_cast<int>(chars.size())))];
  // The blanks come on top of AMaxLength, so a text can be up to three characters longer than
  // asked for.
  if (Below(ARandom, 6) == 0) text = u"  " + text;
  if (Below(ARandom, 6) == 0) text += u" ";
  return text;
}

// The length is drawn as well and may be 0, so callers have to cope with an empty result.
String RandomDigits(TRandom& ARandom, int AMaxLength) {
  String text;
  for (int n = Below(ARandom, AMaxLength + 1); n > 0; --n) text += static_cast<char16_t>(u'0' + Below(ARandom, 10));
  return text;
}

// A symbol; with AFits one that its field holds (ten digits at most, blanks around).
String RandomSymbol(TRandom& ARandom, bool AFits) {
  switch (Below(ARandom, 6)) {
    // Eight digits and two blanks make ten characters, so this also fits the constant symbol,
    // whose blanks are counted.
    case 0: return u" " + RandomDigits(ARandom, 8) + u" ";
    case 1: return AFits ? RandomDigits(ARandom, 10) : RandomText(ARandom, 14);
    default: return RandomDigits(ARandom, AFits ? 10 : 12);
  }
}

// A date; with AFits always one of the form and a day that exists.
String RandomDate(TRandom& ARandom, bool AFits) {
  // With AFits the draw starts at 3 and always lands in the default branch; the first three cases
  // all read as the null date.
  switch (AFits ? 3 + Below(ARandom, 5) : Below(ARandom, 8)) {
    case 0: return u"2024-03-05";
    case 1: return u"20230229";  // no such day
    case 2: return u"";
    default: {
      char text[16];
      // Years run from 1950 to 2060, and days stop at 28 so that every month has them.
      std::snprintf(text, sizeof text, "%04d%02d%02d", 1950 + Below(ARandom, 111), 1 + Below(ARandom, 12), 1 + Below(ARandom, 28));
      return Utf8ToString(text);
    }
  }
}

// An amount; with AFits one to pay (a number, not below zero).
String RandomAmount(TRandom& ARandom, bool AFits) {
  // With AFits the draw starts at 2, which leaves out the unreadable and the empty amount.
  switch (AFits ? 2 + Below(ARandom, 10) : Below(ARandom, 12)) {
    case 0: return u"abc";
    case 1: return u"";
    case 2: return u"0.29";
    case 3: return u"12.345";
    default: {
      // Dividing by a random power of ten varies the number of digits, down to a plain 0. The
      // engine gives 32-bit values, so there are ten digits at most and the amount in hundredths
      // stays within its field of fifteen.
      const long long whole = static_cast<long long>(ARandom() % 100000000000ULL) / static_cast<long long>(std::pow(10, Below(ARandom, 11)));
      String text = Utf8ToString(std::to_string(whole));
      if (const int decimals = Below(ARandom, 4); decimals > 0) text += u"." + RandomDigits(ARandom, decimals);
      // RandomDigits may have returned nothing, leaving "12."; the added digit makes it "12.5".
      if (text.back() == u'.') text += u"5";
      return !AFits && Below(ARandom, 8) == 0 ? u"-" + text : text;
    }
  }
}

// An account; with AFits one whose every part the fields of both lines hold.
String RandomAccount(TRandom& ARandom, bool AFits) {
  // Draws until an account passes, so with AFits the generator has to offer fitting accounts now
  // and then or the loop would not end.
  for (;;) {
    const String account = ref::RandomAccount(ARandom);
    if (!AFits) return account;
    const String trimmed = ref::TrimmedText(account);
    // These conditions mirror the account checks of Refusal for both kinds of line. If a limit
    // changes there it has to change here, or orders meant to fit would be refused.
    bool fits = !trimmed.empty() && trimmed != u"/";
    for (int part : {ref::kPrefix, ref::kNumber, ref::kBankCode}) fits = fits && ref::AccountPartFits(account, part);
    fits = fits && ref::AccountPart(account, ref::kPrefix).size() <= 6 && ref::AccountPart(account, ref::kNumber).size() <= 10 &&
           ref::AccountPart(account, ref::kBankCode).size() <= 7 && ref::AccountPart(account, ref::kFullNumber).size() <= 34;
    if (fits) return account;
  }
}

// An element with a name written in some letter case, now and then followed (later among
// its siblings) by a second one of that name that the driver does not read.
void Put(TRandom& ARandom, std::vector<TElement>& AElements, const String& AName, const String& AText) {
  String name = AName;
  if (Below(ARandom, 8) == 0) name = ref::AsciiUpper(name);
  if (Below(ARandom, 8) == 0)
    for (char16_t& c : name)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  // Any position from the front to behind the last element is possible, so the order of the
  // elements can't matter to the driver.
  AElements.insert(AElements.begin() + Below(ARandom, static_cast<int>(AElements.size()) + 1), {name, AText, {}});
  // Appended at the end and so behind the first one. Later insertions may move both but never swap
  // them, and the changed text would show up in the files if the wrong one were read.
  if (Below(ARandom, 12) == 0) AElements.push_back({AName, u"7" + AText, {}});
}

template <class F>
void Maybe(TRandom& ARandom, int AOneIn, F&& APut) {
  // AOneIn is the chance of leaving the element out, not of putting it in: with 12, the element is
  // there in eleven cases of twelve.
  if (Below(ARandom, AOneIn) != 0) APut();
}

// A row; with AFits every value that goes into a field of the files is one the field holds
// (free texts of any length, which the foreign line cuts).
std::vector<TElement> RandomRow(TRandom& ARandom, bool AFits) {
  std::vector<TElement> row;
  // The mix aims at IsLocal and the currency field: other letter case, blanks around, a marked
  // letter, empty and blank codes.
  const char16_t* currencies[] = {u"EUR", u"EUR", u"eur", u"USD", u" usd ", u"CZK", u"kč", u"", u" ", u"GBPX"};
  const char16_t* countries[] = {u"DE", u"de", u" AT ", u"SK", u"", u"GBR"};
  const char16_t* issues[] = {u"0", u"1", u"2", u"3", u"257", u"-1", u"x", u""};
  const char16_t* urgencies[] = {u"0", u"1", u"2", u"256", u"x"};
  const char16_t* types[] = {u"0", u"1", u"2", u"x", u"256", u"", u"1", u"2"};
  // The last of the currencies and countries is longer than its field.
  auto oneOf = [&](const auto& AItems) {
    // With AFits the last item is left out, "GBPX" with four characters for a field of three or
    // "GBR" with three for a field of two. A new item that is too long has to go last, and only
    // one such item is possible.
    const int n = static_cast<int>(std::size(AItems)) - (AFits ? 1 : 0);
    return String(AItems[Below(ARandom, n)]);
  };
  // A missing amount is refused as no number, so a fitting row always needs one; the target
  // account below is required for the same reason.
  if (AFits)
    Put(ARandom, row, u"Amount", RandomAmount(ARandom, true));
  else
    Maybe(ARandom, 12, [&] { Put(ARandom, row, u"Amount", RandomAmount(ARandom, false)); });
  Maybe(ARandom, 12, [&] { Put(ARandom, row, u"CurrencyCode", oneOf(currencies)); });
  Maybe(ARandom, 6, [&] { Put(ARandom, row, u"CountryCode", oneOf(countries)); });
  Maybe(ARandom, 3, [&] { Put(ARandom, row, u"ForeignIssue", OneOf(ARandom, issues)); });
  Maybe(ARandom, 3, [&] { Put(ARandom, row, u"Urgent", OneOf(ARandom, urgencies)); });
  Maybe(ARandom, 3, [&] { Put(ARandom, row, u"PaymentType", OneOf(ARandom, types)); });
  Maybe(ARandom, 5, [&] { Put(ARandom, row, u"VarSymbol", RandomSymbol(ARandom, AFits)); });
  Maybe(ARandom, 5, [&] { Put(ARandom, row, u"ConstSymbolCode", RandomSymbol(ARandom, AFits)); });
  Maybe(ARandom, 5, [&] { Put(ARandom, row, u"SpecSymbol", RandomSymbol(ARandom, AFits)); });
  if (AFits)
    Put(ARandom, row, u"TargetBankAccount", RandomAccount(ARandom, true));
  else
    Maybe(ARandom, 8, [&] { Put(ARandom, row, u"TargetBankAccount", RandomAccount(ARandom, false)); });
  // Up to 45 characters and the extra blanks against a field of 35, so the cutting is exercised
  // too.
  Maybe(ARandom, 3, [&] { Put(ARandom, row, u"TargetBankName", RandomText(ARandom, 45)); });
  Maybe(ARandom, 3, [&] { Put(ARandom, row, u"TargetBankStreet", RandomText(ARandom, 45)); });
  Maybe(ARandom, 3, [&] { Put(ARandom, row, u"TargetBankCity", RandomText(ARandom, 45)); });
  Maybe(ARandom, 3, [&] { Put(ARandom, row, u"TargetBankCountry", RandomText(ARandom, 45)); });
  Maybe(ARandom, 4, [&] { Put(ARandom, row, u"Description", RandomText(ARandom, 30)); });
  Maybe(ARandom, 3, [&] {
    // Filled completely before it goes into the row, since the row gets a copy. The postal code is
    // no part of the reference's line, nor is the row's Description; they are there as elements
    // that must leave the files unchanged.
    TElement company{u"TargetCompany", u"", {}};
    for (const char16_t* name : {u"Name", u"Street", u"City", u"PostCode", u"Country"})
      Maybe(ARandom, 4, [&] { Put(ARandom, company.Children, name, RandomText(ARandom, 45)); });
    row.insert(row.begin() + Below(ARandom, static_cast<int>(row.size()) + 1), company);
  });
  return row;
}

// An order; with AFits one whose every value the files can take.
TOrder RandomOrder(TRandom& ARandom, bool AFits) {
  TOrder order;
  const char16_t* localCurrencies[] = {u"EUR", u"EUR", u"EUR", u"CZK", u""};
  auto date = [&](const char16_t* AName) {
    // Both dates are required when the order has to fit, because a missing one reads as the null
    // date and is refused.
    if (AFits)
      Put(ARandom, order.Header, AName, RandomDate(ARandom, true));
    else
      Maybe(ARandom, 4, [&] { Put(ARandom, order.Header, AName, RandomDate(ARandom, false)); });
  };
  date(u"DocDate");
  date(u"DueDate");
  Maybe(ARandom, 6, [&] { Put(ARandom, order.Header, u"LocalCurrencyCode", OneOf(ARandom, localCurrencies)); });
  Maybe(ARandom, 3, [&] { Put(ARandom, order.Header, u"CompanyName", RandomText(ARandom, 20)); });
  // Builds the container and, inside it, the child of the same name that holds the account number.
  auto ownAccount = [&] {
    TElement account{u"BankAccount", u"", {}};
    Put(ARandom, account.Children, u"BankAccount", RandomAccount(ARandom, AFits));
    Maybe(ARandom, 2, [&] { Put(ARandom, account.Children, u"Name", RandomText(ARandom, 20)); });
    order.Header.insert(order.Header.begin() + Below(ARandom, static_cast<int>(order.Header.size()) + 1), account);
  };
  if (AFits)
    ownAccount();
  else
    Maybe(ARandom, 6, ownAccount);
  // Zero to six rows. Even a fitting order can be empty, which is the case of an export without
  // payments.
  for (int n = Below(ARandom, 7); n > 0; --n) order.Rows.push_back(RandomRow(ARandom, AFits));
  return order;
}

String ElementsXml(const std::vector<TElement>& AElements) {
  String xml;
  for (const TElement& e : AElements) {
    xml += u"<" + e.Name + u">";
    // The random texts contain "&", "<" and ">", so they have to be escaped for the document to
    // load. Child elements are written by the same method, one level down.
    xml += e.Children.empty() ? EscapeMarkupChars(e.Text, false, false) : ElementsXml(e.Children);
    xml += u"</" + e.Name + u">";
  }
  return xml;
}

std::string OrderXml(TRandom& ARandom, const TOrder& AOrder) {
  String rows;
  for (const auto& row : AOrder.Rows) {
    // A comment between rows must not be taken for a row or disturb the sequence numbers.
    if (Below(ARandom, 6) == 0) rows += u"<!-- a comment -->\r\n  ";
    rows += u"<Row>" + ElementsXml(row) + u"</Row>\r\n";
  }
  String xml = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<PaymentOrder>" + ElementsXml(AOrder.Header);
  // An order without rows is written in two ways, with an empty Rows element or with none, and the
  // same result is expected of both.
  if (!AOrder.Rows.empty() || Below(ARandom, 2) == 0) xml += u"<Rows>\r\n" + rows + u"</Rows>";
  return StringToUtf8(xml + u"</PaymentOrder>\r\n");
}

std::string ReadAll(const fs::path& APath) {
  // Binary mode keeps the line ends as they are, which a comparison byte for byte needs.
  std::ifstream in(APath, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// ---------------------------------------------------------------------------

TEST(PaymentFilesReference, RandomOrdersGiveTheFilesOfTheReference) {
  nx_test::TTempFolder temp("tarvo_reference");
  // The fixed seed repeats the same numbers on each run, and the trace below prints the whole
  // document of an order that fails.
  TRandom random(5032024);
  int filesCompared = 0, refused = 0;
  for (int i = 0; i < 200; ++i) {
    // Half the orders hold only values their fields can take; the rest anything.
    const TOrder order = RandomOrder(random, i % 2 == 0);
    const std::string xml = OrderXml(random, order);
    SCOPED_TRACE("order " + std::to_string(i) + ": " + xml);
    // A folder for each order, so files of earlier orders don't take names from later ones.
    const fs::path folder = temp.Root() / std::to_string(i);
    fs::create_directories(folder);

    TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
    TNxParameters& params = driver->Params();
    params.GetOrCreateParam(dtString, vur_keys::ExportPath)->SetAsString(Utf8ToString(folder.string()));
    const char16_t* customers[] = {u"12", u"123456", u"", u" 7", u"0001"};
    std::optional<String> customer;
    // One time in five the parameter is not created, and the name is then expected to hold "0000".
    if (Below(random, 5) != 0) customer = OneOf(random, customers);
    if (customer) params.GetOrCreateParam(dtString, vur_keys::CustomerNumber)->SetAsString(*customer);
    const char16_t* extensions[] = {u"DEX", u"txt", u"abcde"};
    // Stays empty when the parameter is not set; the expected name then ends with the dot.
    String extension;
    if (Below(random, 4) != 0) {
      extension = OneOf(random, extensions);
      params.GetOrCreateParam(dtString, vur_keys::ExportFileExt)->SetAsString(extension);
    }
    TEncodingSettings encoding;
    const int sets[] = {0, 1, 2, 3, 5};
    if (Below(random, 2) == 0) encoding.SupportEncoding = Below(random, 3) != 0;
    if (Below(random, 2) == 0) encoding.ExportEncoding = OneOf(random, sets);
    if (Below(random, 6) == 0) encoding.SEPACheckEncoding = 0;
    if (Below(random, 3) == 0) encoding.SEPAOrderEncoding = OneOf(random, sets);
    if (encoding.SupportEncoding) params.GetOrCreateParam(dtBoolean, vur_keys::SupportEncoding)->SetAsBoolean(*encoding.SupportEncoding);
    if (encoding.ExportEncoding) params.GetOrCreateParam(dtInteger, vur_keys::ExportEncoding)->SetAsInteger(*encoding.ExportEncoding);
    // Set to 0 on purpose of the rule in Chosen: the parameter's presence alone has to switch the
    // result to 1.
    if (encoding.SEPACheckEncoding) params.GetOrCreateParam(dtInteger, vur_keys::SEPACheckEncoding)->SetAsInteger(0);
    if (encoding.SEPAOrderEncoding)
      params.GetOrCreateParam(dtInteger, vur_keys::SEPAOrderEncoding)->SetAsInteger(*encoding.SEPAOrderEncoding);

    // The lines of the reference.
    String local, foreign;
    // Each file numbers its lines from 1, so the two counts run apart even where local and foreign
    // rows alternate.
    int localCount = 0, foreignCount = 0;
    for (const auto& row : order.Rows) {
      if (IsLocal(order, row))
        local += LocalLine(order, row, ++localCount);
      else
        foreign += ForeignLine(order, row, ++foreignCount);
    }
    // The names: day, month and customer number, then "_01", "_02" ... while taken; some
    // taken before the export.
    const TDate date = ReadDate(order.Header, u"DocDate");
    const String base = Digits2(date.Day) + Digits2(date.Month) + PadLeft(customer.value_or(u"0000"), 4, u'0');
    auto nameOf = [&](int ACounter) {
      // For 5 March, customer "12" and "DEX" the names are "05030012.DEX", then "05030012_01.DEX"
      // and so on.
      return StringToUtf8((ACounter == 0 ? base : base + u"_" + Digits2(ACounter)) + u"." + extension);
    };
    std::map<std::string, std::string> expected;
    for (int taken = Below(random, 4) == 0 ? 1 + Below(random, 3) : 0, c = 0; c < taken; ++c) {
      // The temporary stream closes at the end of the statement, so the file is complete on disk
      // before the driver looks for a free name.
      std::ofstream(folder / nameOf(c)) << "earlier";
      expected[nameOf(c)] = "earlier";
    }
    String messages;
    int counter = 0;
    // The local file is named first, and the counter carries on for the foreign one. With one name
    // taken, the local file gets "_01" and the foreign one "_02"; with no local rows the foreign
    // file gets "_01".
    for (const String* lines : {&local, &foreign}) {
      if (lines->empty()) continue;
      while (expected.count(nameOf(counter))) ++counter;
      expected[nameOf(counter)] = Encoded(*lines, encoding.Chosen());
      messages += (messages.empty() ? u"" : u"\r\n") + String(u"Bol vytvorený súbor s platobnými príkazmi:\r\n") +
                  Utf8ToString((folder / nameOf(counter)).string());
    }

    const std::optional<TRefusal> refusal = Refusal(order);
    if (refusal) {
      // Refused as a whole: the export raises (its own message goes in front), nothing written.
      ++refused;
      expected.clear();
      // The driver has not run yet, so the files found here are just those taken beforehand. They
      // have to survive the refusal with their bytes unchanged.
      for (int taken = 0; fs::exists(folder / nameOf(taken)); ++taken) expected[nameOf(taken)] = "earlier";
      messages.clear();
      try {
        driver->SendPaymentOrderData(xml.data(), xml.size());
        ADD_FAILURE() << "not refused: " << StringToUtf8(refusal->Message);
      } catch (const EConvertError& e) {
        if (refusal->Beginning)
          EXPECT_EQ(0u, e.Message().find(refusal->Message)) << StringToUtf8(e.Message());
        else
          EXPECT_EQ(refusal->Message, e.Message());
      }
    } else if (order.Rows.empty()) {
      // Without rows nothing is raised: the call returns false, leaves a message and, as checked
      // at the end, a result state.
      EXPECT_FALSE(driver->SendPaymentOrderData(xml.data(), xml.size()));
      messages = u"Platobný príkaz neobsahuje žiadnu platbu.";
    } else {
      EXPECT_TRUE(driver->SendPaymentOrderData(xml.data(), xml.size()));
    }
    std::map<std::string, std::string> written;
    for (const auto& entry : fs::directory_iterator(folder)) written[entry.path().filename().string()] = ReadAll(entry.path());
    // Equal counts, together with every expected name being found below, prove that the folder
    // holds no other file.
    ASSERT_EQ(expected.size(), written.size());
    for (const auto& [name, bytes] : expected) {
      ASSERT_TRUE(written.count(name)) << name;
      ASSERT_EQ(bytes, written[name]) << name << " in the character set " << encoding.Chosen();
      ++filesCompared;
    }
    EXPECT_EQ(messages, params.ParamAsString(vur_keys::ErrorMessageNV, u"<none>"));
    // The result state is expected only for an order without payments; a successful export and a
    // refused one both leave the parameter uncreated.
    EXPECT_EQ(order.Rows.empty() && !refusal, params.ParamExist(vur_keys::ResultState));
  }
  // These bounds keep the test meaningful: if a change to the generators made nearly all orders
  // refused, or hardly any, the comparisons above could pass without testing much.
  EXPECT_GT(filesCompared, 200);
  EXPECT_GT(refused, 50);
}

}  // namespace payment_reference

// A small reference for bank accounts, written apart from the code it checks: whether a
// text is an IBAN, an account's parts (prefix, number, bank code, full number and the IBAN
// parts) and the IBAN made of a national account. It knows the structures of a few
// countries only (those the tests generate accounts for); texts of other countries are
// no IBANs to it.
#pragma once

#include "platform/runtime/Types.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string>

namespace nx_test::account_reference {

struct TCountry {
  const char16_t* Code;
  const char16_t* Structure;
};
inline constexpr TCountry kCountries[] = {
    {u"SK", u"LLXXBBBBFFFFFFNNNNNNNNNN"}, {u"CZ", u"LLXXBBBBFFFFFFNNNNNNNNNN"}, {u"DE", u"LLXXBBBBBBBBNNNNNNNNNN"},
    {u"AT", u"LLXXBBBBBNNNNNNNNNNN"},     {u"GB", u"LLXXBBBBEEEEEENNNNNNNN"},   {u"MR", u"LL13BBBBBEEEEENNNNNNNNNNNYY"},
    {u"HU", u"LLXXBBBEEEEYNNNNNNNNNNNNNNNZ"},
};

// The account parts by number, as the driver's export asks for them.
enum : int { kPrefix = 0, kNumber = 1, kBankCode = 2, kFullNumber = 3, kFixedDigits = 12 };

inline const TCountry* CountryOf(const String& AText) {
  if (AText.size() < 2) return nullptr;
  for (const TCountry& c : kCountries)
    if (AText[0] == c.Code[0] && AText[1] == c.Code[1]) return &c;
  return nullptr;
}

inline String WithoutSpaces(const String& AText) {
  String out;
  for (char16_t c : AText)
    if (c != u' ') out += c;
  return out;
}

inline bool IsBlank(const String& AText) {
  for (char16_t c : AText)
    if (c > u' ') return false;
  return true;
}

inline String TrimmedText(const String& AText) {
  size_t b = 0, e = AText.size();
  while (b < e && AText[b] <= u' ') ++b;
  while (e > b && AText[e - 1] <= u' ') --e;
  return AText.substr(b, e - b);
}

inline String AsciiUpper(String AText) {
  for (char16_t& c : AText)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return AText;
}

// The remainder modulo 97 of the number the text stands for: a digit stays, A-Z is 10-35,
// anything else 00; computed by long division over the whole digit text.
inline int Mod97OfText(const String& AText) {
  std::string digits;
  for (char16_t c : AText) {
    if (c >= u'0' && c <= u'9')
      digits += static_cast<char>(c);
    else if (c >= u'A' && c <= u'Z')
      digits += std::to_string(c - u'A' + 10);
    else
      digits += "00";
  }
  int remainder = 0;
  for (char d : digits) remainder = (remainder * 10 + (d - '0')) % 97;
  return remainder;
}

inline String CheckDigits(const String& AText) {
  const int check = 98 - Mod97OfText(AText);
  return String{static_cast<char16_t>(u'0' + check / 10), static_cast<char16_t>(u'0' + check % 10)};
}

inline bool IsIBAN(const String& AText) {
  const String s = WithoutSpaces(AText);
  if (s.size() < 5 || s.size() > 35 || IsBlank(s)) return false;
  if (!CountryOf(s)) return false;
  const String rearranged = AsciiUpper(TrimmedText(s.substr(4))) + AsciiUpper(s.substr(0, 2)) + u"00";
  return AsciiUpper(s.substr(2, 2)) == CheckDigits(rearranged);
}

inline char16_t LetterOf(int APart) {
  static constexpr char16_t kLetters[] = u"FNB\0LXYZOECR";
  return APart >= 0 && APart <= 11 ? kLetters[APart] : u'\0';
}

inline String IbanPart(const String& AIban, int APart) {
  const TCountry* country = CountryOf(AIban);
  if (!country) return String();
  const String structure = country->Structure;
  auto is = [&](size_t i) {
    return APart == kFixedDigits ? structure[i] >= u'0' && structure[i] <= u'9'
                                 : LetterOf(APart) != u'\0' && structure[i] == LetterOf(APart);
  };
  const size_t end = std::min(structure.size(), AIban.size());
  size_t i = 0;
  while (i < end && !is(i)) ++i;
  String out;
  for (; i < end && is(i); ++i) out += AIban[i];
  return out;
}

inline String PadLeftCut(const String& AText, size_t AWidth, char16_t AFill) {
  if (AText.size() >= AWidth) return AText.substr(0, AWidth);
  return String(AWidth - AText.size(), AFill) + AText;
}

// The parts of a national account: [prefix-]number[/bank code]. Positions count from 1.
// With ACut: whether the part's width (six, ten, four) cuts what the account writes there.
inline String NationalPart(String w, int APart, bool* ACut = nullptr) {
  if (ACut) *ACut = false;
  auto fit = [&](const String& AText, size_t AWidth) {
    if (ACut) *ACut = AText.size() > AWidth;
    return PadLeftCut(AText, AWidth, u'0');
  };
  auto position = [&](char16_t c) -> size_t { return w.find(c) == String::npos ? 0 : w.find(c) + 1; };
  size_t s = position(u'/');
  size_t d = position(u'-');
  if (s >= 5 && w[s - 4 - 1] == u'-') {
    w.erase(s - 4 - 1, 1);
    if (s == d + 4) d = 0;
    --s;
  }
  if (IsBlank(w)) return String();
  // Characters AFrom to ATo (1-based, inclusive); none when ATo < AFrom.
  auto copy = [&](size_t AFrom, size_t ATo) { return ATo < AFrom ? String() : w.substr(AFrom - 1, ATo - AFrom + 1); };
  switch (APart) {
    case kNumber: {
      String n;
      if (d == 0)
        n = s == 0 ? copy(w.size() > 10 ? w.size() - 9 : 1, w.size()) : copy(s > 10 ? s - 10 : 1, s - 1);
      else
        n = s == 0 ? copy(d + 1, w.size()) : (s > d ? copy(d + 1, s - 1) : String());
      return fit(n, 10);
    }
    case kBankCode: return fit(s == 0 ? String() : copy(s + 1, w.size()), 4);
    case kFullNumber: return s == 0 ? w : copy(1, s - 1);
    case kPrefix: {
      String p;
      if (d != 0)
        p = copy(1, d - 1);
      else if (s >= 12)
        p = copy(1, s - 11);
      else if (s == 0 && w.size() > 10)
        p = copy(1, w.size() - 10);
      return fit(p, 6);
    }
    default: return String();
  }
}

inline String AccountPart(const String& AAccount, int APart) {
  const String w = WithoutSpaces(AAccount);
  if (IsIBAN(AAccount)) {
    if (APart == kFullNumber) {
      const String prefix = IbanPart(w, kPrefix);
      const bool zeros = prefix.find_first_not_of(u'0') == String::npos;
      return zeros ? IbanPart(w, kNumber) : prefix + IbanPart(w, kNumber);
    }
    return IbanPart(w, APart);
  }
  return NationalPart(w, APart);
}

// Whether AccountPart gives the part whole (an IBAN's parts always are).
inline bool AccountPartFits(const String& AAccount, int APart) {
  if (IsIBAN(AAccount)) return true;
  bool cut = false;
  NationalPart(WithoutSpaces(AAccount), APart, &cut);
  return !cut;
}

inline String MakeIBAN(const String& AAccount, const String& ACountry) {
  if (IsIBAN(AAccount)) return AAccount;
  const String basic = AccountPart(AAccount, kBankCode) + AccountPart(AAccount, kPrefix) + AccountPart(AAccount, kNumber);
  return ACountry + CheckDigits(basic + ACountry + u"00") + basic;
}

// Accounts as hosts and people write them: national forms with and without prefix and
// bank code, blanks put in, odd dashes and slashes, digits only, IBANs of the known
// countries (in groups or packed, with right or wrong check digits, lower-case letters)
// and of an unknown one.
template <class TRandom>
String RandomAccount(TRandom& ARandom) {
  auto below = [&](int n) { return static_cast<int>(ARandom() % static_cast<unsigned>(n)); };
  auto digits = [&](int n) {
    String out;
    for (int i = 0; i < n; ++i) out += static_cast<char16_t>(u'0' + below(10));
    return out;
  };
  String account;
  switch (below(9)) {
    case 0: account = u""; break;
    case 1: account = digits(1 + below(12)); break;  // digits only
    case 2: account = digits(1 + below(6)) + u"-" + digits(1 + below(11)) + u"/" + digits(4); break;
    case 3: account = digits(1 + below(13)) + u"/" + digits(below(6)); break;
    case 4: {  // the odd ones: dashes and slashes anywhere, a slash alone
      const char16_t* shapes[] = {u"/", u"-", u"12-/0100", u"/0200-15", u"1-2-3/4-5", u"12345-67/0300", u"-123456/0900",
                                  u"123-456/0100", u"9-123-456/0100", u"1234567-890/1100", u"  /  "};
      account = shapes[below(static_cast<int>(std::size(shapes)))];
      break;
    }
    default: {  // an IBAN
      const TCountry& country = kCountries[below(static_cast<int>(std::size(kCountries)))];
      const bool unknown = below(8) == 0;
      const String code = unknown ? String(u"XX") : String(country.Code);
      // The fixed digits as the structure has them; the prefix all zeros now and then.
      const bool zeroPrefix = below(3) == 0;
      String bban;
      for (const char16_t* s = country.Structure + 4; *s; ++s) {
        if (*s >= u'0' && *s <= u'9')
          bban += *s;
        else
          bban += *s == u'F' && zeroPrefix ? u'0' : static_cast<char16_t>(u'0' + below(10));
      }
      String check = CheckDigits(bban + code + u"00");
      if (below(6) == 0) check = check == u"11" ? u"12" : u"11";
      account = code + check + bban;
      if (below(2) == 0) {
        String grouped;
        for (size_t i = 0; i < account.size(); ++i) grouped += (i > 0 && i % 4 == 0 ? u" " : u"") + String(1, account[i]);
        account = grouped;
      }
      if (below(10) == 0) account[0] = static_cast<char16_t>(account[0] + 32);
      break;
    }
  }
  // Blanks around or inside, as people type them.
  if (below(5) == 0) account = u" " + account;
  if (below(5) == 0 && account.size() > 2) account.insert(static_cast<size_t>(below(static_cast<int>(account.size()))), u" ");
  if (below(5) == 0) account += u"  ";
  return account;
}

}  // namespace nx_test::account_reference

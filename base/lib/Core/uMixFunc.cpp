/*
 * Recognizes IBANs, builds them and cuts bank accounts into parts. GetBankAccountPart strips
 * blanks and asks IsIBAN which way to go: an IBAN is read by the letters of its country's
 * structure row, anything else by the places of "-" and "/". MakeIBAN joins the national parts and
 * computes the check digits by the same rearrangement that IsIBAN verifies.
 */
#include "base/lib/Core/uMixFunc.h"

#include "base/lib/Core/aClasses.h"
#include "platform/SysUtils.h"

namespace {

String WithoutBlanks(StringView s) {
  String r;
  r.reserve(s.size());
  for (char16_t c : s)
    if (c != u' ') r.push_back(c);
  return r;
}

// Filled on the left to the length; a longer text is cut to its first characters.
String PadLeftCut(StringView s, size_t length, char16_t fill) {
  if (s.size() >= length) return String(s.substr(0, length));
  return String(length - s.size(), fill) + String(s);
}

bool AllZeros(StringView s) {
  for (char16_t c : s)
    if (c != u'0') return false;
  return true;
}

char16_t PartLetter(int part) {
  switch (part) {
    case bapPrefix: return u'F';
    case bapNumber: return u'N';
    case bapBankCode: return u'B';
    case bapCountry: return u'L';
    case bapCheckDigits: return u'X';
    case bapNationalCheck: return u'Y';
    case bapNationalCheck2: return u'Z';
    case bapNationalO: return u'O';
    case bapBranch: return u'E';
    case bapNationalC: return u'C';
    case bapNationalR: return u'R';
    default: return 0;
  }
}

// Takes an account without blanks, such as "12-34567/0600": the prefix is "000012", the number
// "0000034567" and the bank code "0600".
String NationalPart(String w, int part) {
  size_t slash = w.find(u'/');
  size_t dash = w.find(u'-');
  // A "-" three places before the "/" is dropped (with it the "/" moves one place).
  if (slash != String::npos && slash >= 4 && w[slash - 4] == u'-') {
    // If an earlier "-" exists, it still separates the prefix and its index stays valid, since the
    // erased character lies behind it.
    bool wasFirst = dash == slash - 4;
    w.erase(slash - 4, 1);
    --slash;
    if (wasFirst) dash = String::npos;
  }
  if (Trim(w).empty()) return String();
  bool hasSlash = slash != String::npos;
  bool hasDash = dash != String::npos;
  switch (part) {
    case bapNumber: {
      String n;
      if (!hasDash) {
        // Without a "-" the last ten characters are the number and what precedes them is the
        // prefix: "123456789012/0600" gives "3456789012" and "000012".
        if (!hasSlash) n = w.size() > 10 ? w.substr(w.size() - 10) : w;
        else n = slash > 10 ? w.substr(slash - 10, 10) : w.substr(0, slash);
      } else {
        size_t end = hasSlash && slash > dash ? slash : w.size();
        n = w.substr(dash + 1, end - dash - 1);
      }
      return PadLeftCut(n, 10, u'0');
    }
    case bapBankCode: return PadLeftCut(hasSlash ? StringView(w).substr(slash + 1, 4) : StringView(), 4, u'0');
    case bapFullNumber: return hasSlash ? w.substr(0, slash) : w;
    case bapPrefix: {
      String p;
      if (hasDash) p = w.substr(0, dash);
      else if (hasSlash && slash + 1 >= 12) p = w.substr(0, slash - 10);
      else if (!hasSlash && w.size() > 10) p = w.substr(0, w.size() - 10);
      return PadLeftCut(p, 6, u'0');
    }
    default: return String();
  }
}

}  // namespace

int GetIBANCountryIndex(StringView text) {
  StringView code = text.substr(0, 2);
  for (int i = 0; i < cIBANStructureCount; ++i)
    if (code == cIBANStructures[i].Code) return i;
  // Doubles as the "not found" answer, so a match in row 0 is not taken as a country by the
  // callers.
  return 0;
}

String IBANToDigits(StringView text) {
  String r;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') r.push_back(c);
    else if (c >= u'A' && c <= u'Z') r += IntToStr(c - u'A' + 10);
    else r += u"00";
  }
  return r;
}

// The remainder is put in front of the next piece, as in long division, so a value has at most
// eight digits. "1234567" gives 123456 mod 97 = 72, then 727 mod 97 = 48.
int IBANMod97(StringView digits) {
  String carry;
  int remainder = 0;
  for (size_t pos = 0; pos < digits.size(); pos += 6) {
    String piece = carry + String(digits.substr(pos, 6));
    int64_t value = 0;
    for (char16_t c : piece) value = value * 10 + (c >= u'0' && c <= u'9' ? c - u'0' : 0);
    remainder = static_cast<int>(value % 97);
    carry = remainder == 0 ? String() : PadLeftCut(IntToStr(remainder), 2, u'0');
  }
  return remainder;
}

String IBANCheckDigits(StringView text) {
  // The remainder lies between 0 and 96, so the result runs from "98" down to "02" and may need
  // the leading zero.
  return PadLeftCut(IntToStr(98 - IBANMod97(IBANToDigits(text))), 2, u'0');
}

bool IsIBAN(StringView text) {
  String s = WithoutBlanks(text);
  // The lower limit also guards the substr(4) below, which needs at least four characters.
  if (s.size() < 5 || s.size() > 35 || Trim(s).empty()) return false;
  if (GetIBANCountryIndex(s) == 0) return false;
  // Upper case matters because IBANToDigits turns small letters into "00". The country lookup
  // above has already refused a small-letter code.
  String rearranged = UpperCase(Trim(StringView(s).substr(4))) + UpperCase(StringView(s).substr(0, 2)) + u"00";
  return UpperCase(StringView(s).substr(2, 2)) == IBANCheckDigits(rearranged);
}

// Structure and IBAN are read in parallel, place by place, and the first unbroken run of matching
// places is returned. Blanks would shift the places, so the IBAN has to come without them.
String GetIBANPart(StringView iban, int part) {
  int row = GetIBANCountryIndex(iban);
  if (row == 0) return String();
  StringView structure = cIBANStructures[row].Structure;
  auto matches = [&](size_t i) {
    char16_t c = structure[i];
    return part == bapFixedDigits ? (c >= u'0' && c <= u'9') : c == PartLetter(part);
  };
  if (part != bapFixedDigits && PartLetter(part) == 0) return String();
  size_t i = 0;
  size_t limit = std::min(structure.size(), iban.size());
  while (i < limit && !matches(i)) ++i;
  String r;
  while (i < limit && matches(i)) r.push_back(iban[i++]);
  return r;
}

String GetBankAccountPart(StringView account, int part) {
  String w = WithoutBlanks(account);
  if (IsIBAN(account)) {
    if (part == bapFullNumber) {
      String prefix = GetIBANPart(w, bapPrefix);
      String number = GetIBANPart(w, bapNumber);
      // AllZeros is also true for "", so a country without a prefix field gives the number alone.
      return AllZeros(prefix) ? number : prefix + number;
    }
    return GetIBANPart(w, part);
  }
  return NationalPart(std::move(w), part);
}

String MakeIBAN(StringView account, StringView country) {
  if (IsIBAN(account)) return String(account);
  // Bank code, prefix and number are padded to 4, 6 and 10 characters, giving 20 in this order
  // whatever the country.
  String basic = GetBankAccountPart(account, bapBankCode) + GetBankAccountPart(account, bapPrefix) +
                 GetBankAccountPart(account, bapNumber);
  return String(country) + IBANCheckDigits(basic + String(country) + u"00") + basic;
}

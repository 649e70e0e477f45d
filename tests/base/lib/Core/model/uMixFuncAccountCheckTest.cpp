// Accounts and IBANs compared over thousands of random and hostile texts with a second,
// plain reading of the rules (kept short on purpose and written without the unit's code):
// digits, letters of both cases, blanks, NUL, tabs, characters outside ASCII and beyond the
// BMP, lone surrogates, empty and overlong texts.
#include <gtest/gtest.h>

#include "base/lib/Core/model/aClasses.h"
#include "base/lib/Core/model/uMixFunc.h"
#include "platform/runtime/SysUtils.h"

#include <climits>
#include <random>

namespace account_check {

// The structure table is the unit's own (its rows are pinned against the published table
// elsewhere); only the rules are read again here.
const auto& kRows = cIBANStructures;

String Mid(const String& s, int pos1, int count) {  // 1-based, clipped like a text copy
  if (pos1 < 1) { count += pos1 - 1; pos1 = 1; }
  if (count <= 0 || pos1 > static_cast<int>(s.size())) return {};
  return s.substr(pos1 - 1, count);
}
String Upper(String s) {
  for (auto& c : s) if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return s;
}
String NoBlanks(const String& s) {
  String r;
  for (char16_t c : s) if (c != u' ') r += c;
  return r;
}
// The framework's left padding: a longer text is cut to its first n characters.
String PadLeft(const String& s, size_t n) { return s.size() >= n ? s.substr(0, n) : String(n - s.size(), u'0') + s; }

int RefCountry(const String& t) {
  for (int i = 0; i < 74; ++i) if (t.substr(0, 2) == String(kRows[i].Code)) return i;
  return 0;
}
String RefDigits(const String& t) {
  String r;
  for (char16_t c : t) {
    if (c >= u'0' && c <= u'9') r += c;
    else if (c >= u'A' && c <= u'Z') { int v = c - u'A' + 10; r += static_cast<char16_t>(u'0' + v / 10); r += static_cast<char16_t>(u'0' + v % 10); }
    else r += u"00";
  }
  return r;
}
int RefMod97(const String& d) {
  String carry;
  int rem = 0;
  for (size_t i = 0; i < d.size(); i += 6) {
    const String piece = carry + d.substr(i, 6);
    long v = 0;
    for (char16_t c : piece) v = v * 10 + (c - u'0');
    rem = static_cast<int>(v % 97);
    carry = rem == 0 ? String() : String{static_cast<char16_t>(u'0' + rem / 10), static_cast<char16_t>(u'0' + rem % 10)};
  }
  return rem;
}
String RefCheck(const String& t) {
  const int v = 98 - RefMod97(RefDigits(t));
  return String{static_cast<char16_t>(u'0' + v / 10), static_cast<char16_t>(u'0' + v % 10)};
}
bool RefIsIBAN(const String& text) {
  const String t = NoBlanks(text);
  if (t.size() < 5 || t.size() > 35 || Trim(t).empty()) return false;
  if (RefCountry(t) == 0) return false;
  const String moved = Trim(Upper(Mid(t, 5, 1000))) + Upper(Mid(t, 1, 2)) + u"00";
  return Upper(Mid(t, 3, 2)) == RefCheck(moved);
}
String RefIBANPart(const String& iban, int part) {
  const int row = RefCountry(iban);
  if (row == 0 || part < 0 || part > 12 || part == 3) return {};
  const String st(kRows[row].Structure);
  const char16_t letters[] = u"FNB?LXYZOECR";
  auto is = [&](size_t i) { return part == 12 ? (st[i] >= u'0' && st[i] <= u'9') : st[i] == letters[part]; };
  size_t i = 0;
  while (i < st.size() && !is(i)) ++i;
  String r;
  for (; i < st.size() && i < iban.size() && is(i); ++i) r += iban[i];
  return r;
}
String RefAccountPart(const String& account, int part) {
  String w = NoBlanks(account);
  if (RefIsIBAN(account)) {
    if (part == 3) {
      const String prefix = RefIBANPart(w, 0);
      return prefix.find_first_not_of(u'0') == String::npos ? RefIBANPart(w, 1) : prefix + RefIBANPart(w, 1);
    }
    return RefIBANPart(w, part);
  }
  if (part < 0 || part > 3) return {};
  auto pos = [&](char16_t c) { const size_t p = w.find(c); return p == String::npos ? 0 : static_cast<int>(p) + 1; };
  int s = pos(u'/'), d = pos(u'-');
  if (s > 4 && w[s - 5] == u'-') {
    w.erase(s - 5, 1);
    if (s == d + 4) d = 0;
    --s;
  }
  if (Trim(w).empty()) return {};  // blank: nothing but blanks and control characters
  const int len = static_cast<int>(w.size());
  switch (part) {
    case 1: {
      String n;
      if (d != 0) n = s == 0 ? Mid(w, d + 1, len) : Mid(w, d + 1, s - d - 1);
      else if (s == 0) n = Mid(w, len - 9, 10);
      else n = Mid(w, std::max(1, s - 10), s - std::max(1, s - 10));
      return PadLeft(n, 10);
    }
    case 2: return PadLeft(s == 0 ? String() : Mid(w, s + 1, 4), 4);
    case 3: return s == 0 ? w : Mid(w, 1, s - 1);
    default: {
      String p;
      if (d != 0) p = Mid(w, 1, d - 1);
      else if (s >= 12) p = Mid(w, 1, s - 11);
      else if (s == 0 && len > 10) p = Mid(w, 1, len - 10);
      return PadLeft(p, 6);
    }
  }
}
String RefMakeIBAN(const String& account, const String& country) {
  if (RefIsIBAN(account)) return account;
  const String basic = RefAccountPart(account, 2) + RefAccountPart(account, 0) + RefAccountPart(account, 1);
  return country + RefCheck(basic + country + u"00") + basic;
}

// A valid IBAN of a random country of the table, with random body characters.
String ValidIBAN(std::mt19937& r) {
  const int row = 1 + static_cast<int>(r() % 73);
  const String code(kRows[row].Code);
  String body;
  const size_t n = 1 + r() % 30;
  for (size_t i = 0; i < n; ++i) body += static_cast<char16_t>(r() % 3 ? u'0' + r() % 10 : u'A' + r() % 26);
  return code + RefCheck(body + code + u"00") + body;
}

const char16_t kHostile[] = {u'\0', u'\t', u' ', u'-', u'/', u'a', u'z', u'Ž', u'é', 0xD800, 0xDC00, 0xFEFF, 0xFFFF, 0x0131, 0x017F, 0x212A, u'0', u'9', u'A', u'Z', u'_', 0x7F};

String RandomText(std::mt19937& r) {
  String t;
  switch (r() % 6) {
    case 0: t = ValidIBAN(r); break;
    case 1: {  // national account: prefix-number/bank
      if (r() % 2) t += String(1 + r() % 7, u'1') + u"-";
      for (int i = 0, n = static_cast<int>(r() % 14); i < n; ++i) t += static_cast<char16_t>(u'0' + r() % 10);
      if (r() % 3) t += u"/" + String(r() % 6, u'9');
      break;
    }
    case 2: {  // valid IBAN written in groups, maybe lower-cased
      const String v = ValidIBAN(r);
      for (size_t i = 0; i < v.size(); ++i) { if (i && i % 4 == 0) t += u' '; t += v[i]; }
      const size_t from = r() % 2 ? 0 : 4;  // the whole text or only what follows the check digits
      if (r() % 2) for (size_t i = from; i < t.size(); ++i) if (t[i] >= u'A' && t[i] <= u'Z') t[i] = static_cast<char16_t>(t[i] + 32);
      break;
    }
    default: break;
  }
  // hostile characters put in, replaced or the text made long
  for (int i = 0, n = static_cast<int>(r() % 4); i < n; ++i) {
    const char16_t c = kHostile[r() % std::size(kHostile)];
    const size_t at = t.empty() ? 0 : r() % (t.size() + 1);
    if (r() % 2 && at < t.size()) t[at] = c; else t.insert(t.begin() + static_cast<long>(at), c);
  }
  if (r() % 20 == 0) t += u"\U0001F600";
  if (r() % 25 == 0) t += String(30 + r() % 40, u'7');
  return t;
}

const int kParts[] = {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, INT_MAX};

TEST(AccountReference, RandomAndHostileTextsAgreeWithTheRules) {
  std::mt19937 r(71070107);
  for (int i = 0; i < 1500; ++i) {
    const String t = RandomText(r);
    ASSERT_EQ(RefIsIBAN(t), IsIBAN(t)) << StringToUtf8(t);
    ASSERT_EQ(RefCountry(t), GetIBANCountryIndex(t)) << StringToUtf8(t);
    ASSERT_EQ(RefDigits(t), IBANToDigits(t)) << StringToUtf8(t);
    ASSERT_EQ(RefCheck(t), IBANCheckDigits(t)) << StringToUtf8(t);
    for (int part : kParts) {
      ASSERT_EQ(RefAccountPart(t, part), GetBankAccountPart(t, part)) << StringToUtf8(t) << " part " << part;
      ASSERT_EQ(RefIBANPart(NoBlanks(t), part), GetIBANPart(NoBlanks(t), part)) << StringToUtf8(t) << " IBAN part " << part;
    }
    for (const char16_t* country : {u"SK", u"CZ", u"", u"sk"}) ASSERT_EQ(RefMakeIBAN(t, country), MakeIBAN(t, country)) << StringToUtf8(t);
  }
}

TEST(AccountReference, Mod97OfLongAndExtremeDigitTexts) {
  std::mt19937 r(97);
  for (int i = 0; i < 3000; ++i) {
    String d(r() % 80, u'0');
    for (auto& c : d) c = static_cast<char16_t>(u'0' + (r() % 5 ? r() % 10 : 9));
    ASSERT_EQ(RefMod97(d), IBANMod97(d)) << StringToUtf8(d);
  }
}

}  // namespace account_check

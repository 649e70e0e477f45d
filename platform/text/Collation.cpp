#include "platform/text/Collation.h"

#include <unicode/ucol.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr const char* kUserLocale = "sk";
constexpr const char* kInvariantLocale = "";  // ICU root collation

struct CollatorCloser {
  void operator()(UCollator* c) const { ucol_close(c); }
};
using CollatorPtr = std::unique_ptr<UCollator, CollatorCloser>;

UCollator* OpenCollator(bool ignoreCase, bool useLocale) {
  UErrorCode err = U_ZERO_ERROR;
  UCollator* c = ucol_open(useLocale ? kUserLocale : kInvariantLocale, &err);
  if (U_FAILURE(err)) {
    if (c) ucol_close(c);
    return nullptr;
  }
  // Secondary strength ignores case but keeps accents apart; tertiary adds case.
  ucol_setStrength(c, ignoreCase ? UCOL_SECONDARY : UCOL_TERTIARY);
  // Punctuation (hyphen, apostrophe) takes part in the comparison.
  ucol_setAttribute(c, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &err);
  return c;
}

// Collators are opened once per thread and kind, so no locking is needed.
UCollator* CollatorFor(bool ignoreCase, bool useLocale) {
  thread_local CollatorPtr cache[2][2];
  thread_local bool opened[2][2] = {};
  CollatorPtr& slot = cache[ignoreCase][useLocale];
  if (!opened[ignoreCase][useLocale]) {
    opened[ignoreCase][useLocale] = true;
    slot.reset(OpenCollator(ignoreCase, useLocale));
  }
  return slot.get();
}

template <class MapFn>
String MapCase(StringView s, MapFn map) {
  String out(s);
  size_t i = 0;
  while (i < out.size()) {
    UChar32 c;
    size_t start = i;
    U16_NEXT(out.data(), i, out.size(), c);
    UChar32 m = map(c);
    if (m == c) continue;
    // Only a mapping of the same UTF-16 length is taken: the length never changes.
    if (U16_LENGTH(m) != static_cast<int>(i - start)) continue;
    if (U16_LENGTH(m) == 1) {
      out[start] = static_cast<char16_t>(m);
    } else {
      out[start] = U16_LEAD(m);
      out[start + 1] = U16_TRAIL(m);
    }
  }
  return out;
}

}  // namespace

Integer CollateStrings(StringView s1, StringView s2, bool ignoreCase, bool useLocale) {
  UCollator* c = CollatorFor(ignoreCase, useLocale);
  if (!c) return -2;
  UCollationResult r = ucol_strcoll(c, reinterpret_cast<const UChar*>(s1.data()), static_cast<int32_t>(s1.size()),
                                    reinterpret_cast<const UChar*>(s2.data()), static_cast<int32_t>(s2.size()));
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

bool CollationSortKey(StringView s, bool ignoreCase, bool useLocale, std::string& key) {
  UCollator* c = CollatorFor(ignoreCase, useLocale);
  if (!c) return false;
  const UChar* text = reinterpret_cast<const UChar*>(s.data());
  const int32_t length = static_cast<int32_t>(s.size());
  key.resize(std::max<size_t>(key.capacity(), 32));
  int32_t need = ucol_getSortKey(c, text, length, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
  if (need > static_cast<int32_t>(key.size())) {
    key.resize(static_cast<size_t>(need));
    need = ucol_getSortKey(c, text, length, reinterpret_cast<uint8_t*>(key.data()), need);
  }
  if (need <= 0) return false;
  key.resize(static_cast<size_t>(need) - 1);  // without the terminating zero
  return true;
}

Integer AnsiCompareStr(StringView s1, StringView s2) {
  Integer r = CollateStrings(s1, s2, false, true);
  if (r == -2) return s1 < s2 ? -1 : (s1 == s2 ? 0 : 1);
  return r;
}

Integer AnsiCompareText(StringView s1, StringView s2) {
  Integer r = CollateStrings(s1, s2, true, true);
  if (r == -2) {
    String a = AnsiUpperCase(s1), b = AnsiUpperCase(s2);
    return a < b ? -1 : (a == b ? 0 : 1);
  }
  return r;
}

// Identical texts are always the same. Texts of printable ASCII alone are the same
// exactly when they match letter for letter ignoring case: no such character is
// ignorable here and the language's contractions ("ch") differ only in case among
// themselves, so the collator would answer the same. Names compared this way (XML
// element names, settings keys) rarely need the collator.
bool AnsiSameText(StringView s1, StringView s2) {
  auto printable = [](char16_t c) { return c >= 0x20 && c < 0x7F; };
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; };
  auto allPrintable = [&](StringView s, size_t from) {
    for (size_t i = from; i < s.size(); ++i)
      if (!printable(s[i])) return false;
    return true;
  };
  if (s1.size() == s2.size()) {
    size_t i = 0;
    for (; i < s1.size(); ++i) {
      const char16_t a = s1[i], b = s2[i];
      if (a == b) {
        if (!printable(a)) break;
        continue;
      }
      if (!printable(a) || !printable(b)) break;
      if (fold(a) != fold(b)) {
        if (allPrintable(s1, i + 1) && allPrintable(s2, i + 1)) return false;
        break;
      }
    }
    if (i == s1.size()) return true;
  } else if (allPrintable(s1, 0) && allPrintable(s2, 0)) {
    return false;
  }
  return AnsiCompareText(s1, s2) == 0;
}

String AnsiUpperCase(StringView s) {
  return MapCase(s, [](UChar32 c) { return u_toupper(c); });
}

String AnsiLowerCase(StringView s) {
  return MapCase(s, [](UChar32 c) { return u_tolower(c); });
}

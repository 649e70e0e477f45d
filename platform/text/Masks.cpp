/*
 * Matches a file name against a wildcard mask. The mask is parsed into a list of items with its
 * letters case-folded, the name is folded the same way, and both are then compared from the left,
 * going back to the latest "*" on a mismatch. Parsing comes first, so an unclosed set raises
 * whatever the name is.
 */
#include "platform/text/Masks.h"

#include <unicode/uchar.h>

#include <vector>

namespace {

struct MaskItem {
  enum Kind { Literal, AnyChar, AnyRun, Set };
  explicit MaskItem(Kind k, char16_t c = 0) : kind(k), ch(c) {}
  Kind kind;
  char16_t ch;
  bool negate = false;
  std::vector<std::pair<char16_t, char16_t>> ranges;
};

char16_t Fold(char16_t c) {
  UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
  return f <= 0xFFFF ? char16_t(f) : c;
}

std::vector<MaskItem> ParseMask(StringView mask) {
  std::vector<MaskItem> items;
  for (size_t i = 0; i < mask.size(); ++i) {
    char16_t c = mask[i];
    if (c == u'*') {
      if (items.empty() || items.back().kind != MaskItem::AnyRun) items.emplace_back(MaskItem::AnyRun);
    } else if (c == u'?') {
      items.emplace_back(MaskItem::AnyChar);
    } else if (c == u'[') {
      MaskItem set(MaskItem::Set);
      size_t j = i + 1;
      if (j < mask.size() && mask[j] == u'!') {
        set.negate = true;
        ++j;
      }
      // The first "]" closes the set, so "[]" matches no character and "[!]" matches any. A "-"
      // just before the bracket is literal: "[a-]" holds "a" and "-".
      while (j < mask.size() && mask[j] != u']') {
        char16_t lo = Fold(mask[j]), hi = lo;
        if (j + 2 < mask.size() && mask[j + 1] == u'-' && mask[j + 2] != u']') {
          hi = Fold(mask[j + 2]);
          j += 2;
        }
        set.ranges.emplace_back(lo, hi);
        ++j;
      }
      if (j >= mask.size())
        throw EMaskException(Format(u"'%s' is an invalid mask at (%d)", {String(mask), int(mask.size())}));
      items.push_back(std::move(set));
      i = j;
    } else {
      items.emplace_back(MaskItem::Literal, Fold(c));
    }
  }
  return items;
}

bool MatchOne(const MaskItem& item, char16_t c) {
  switch (item.kind) {
    case MaskItem::Literal: return item.ch == c;
    case MaskItem::AnyChar: return true;
    case MaskItem::Set: {
      bool in = false;
      for (auto [lo, hi] : item.ranges)
        if (c >= lo && c <= hi) in = true;
      return in != item.negate;
    }
    case MaskItem::AnyRun: break;
  }
  return false;
}

}  // namespace

bool MatchesMask(StringView FileName, StringView Mask) {
  std::vector<MaskItem> items = ParseMask(Mask);
  String name(FileName);
  for (auto& c : name) c = Fold(c);
  // Greedy matching with one back-track point: the last "*" seen.
  size_t n = 0, m = 0, starItem = SIZE_MAX, starName = 0;
  while (n < name.size()) {
    if (m < items.size() && items[m].kind == MaskItem::AnyRun) {
      starItem = m++;
      starName = n;
    } else if (m < items.size() && MatchOne(items[m], name[n])) {
      ++m;
      ++n;
    } else if (starItem != SIZE_MAX) {
      // Lets the star take one more character and retries: "*.txt" on "a.b.txt" fails at "b", then
      // moves on until the second "." matches.
      m = starItem + 1;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (m < items.size() && items[m].kind == MaskItem::AnyRun) ++m;
  // The name is used up here, so a leftover item other than "*" means no match; an empty mask
  // matches only an empty name.
  return m == items.size();
}

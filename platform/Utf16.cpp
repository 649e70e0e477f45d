#include "platform/Utf16.h"

namespace {
// The position of the first unpaired surrogate at or after aFrom; npos when none.
size_t FindUnpairedSurrogate(StringView s, size_t aFrom) {
  for (size_t i = aFrom; i < s.size(); ++i) {
    if (!IsSurrogate(s[i])) continue;
    if (IsSurrogatePairAt(s, i)) {
      ++i;
      continue;
    }
    if (IsSurrogate(s[i])) return i;
  }
  return StringView::npos;
}
}  // namespace

bool HasUnpairedSurrogate(StringView s) { return FindUnpairedSurrogate(s, 0) != StringView::npos; }

String ReplaceUnpairedSurrogates(StringView s) {
  String out(s);
  for (size_t i = FindUnpairedSurrogate(out, 0); i != StringView::npos; i = FindUnpairedSurrogate(out, i + 1))
    out[i] = u'\uFFFD';
  return out;
}

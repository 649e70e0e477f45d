#include "platform/runtime/Utf16.h"

namespace {
// The position of the first surrogate at or after aFrom; npos when none. Most texts
// hold none: the units are tested a block at a time, without a branch per unit.
size_t FindSurrogate(StringView s, size_t aFrom) {
  constexpr size_t kBlock = 16;
  const char16_t* p = s.data();
  size_t i = aFrom;
  for (; i + kBlock <= s.size(); i += kBlock) {
    uint64_t found = 0;
    for (size_t k = 0; k < kBlock; k += 4) found |= utf16_words::SurrogateLanes(utf16_words::Load(p + i + k));
    if (found) break;
  }
  for (; i < s.size(); ++i)
    if (IsSurrogate(p[i])) return i;
  return StringView::npos;
}

// The position of the first unpaired surrogate at or after aFrom; npos when none.
size_t FindUnpairedSurrogate(StringView s, size_t aFrom) {
  for (size_t i = FindSurrogate(s, aFrom); i != StringView::npos; i = FindSurrogate(s, i + 2))
    if (!IsSurrogatePairAt(s, i)) return i;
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

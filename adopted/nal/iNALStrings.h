// Multi-choice filter texts such as "'A', 'B', C" (the roll combo edit of the form
// hosting controls): taking their items one by one and compacting them.
#pragma once

#include "nx/zud/regex/iRegex.h"
#include "nx/zud/text/iZUDToken.h"

class NALToken : public ZUDToken {
 public:
  NALToken() = delete;
  // Takes the first item off AText: an unquoted item up to the next comma or quote, or a
  // quoted item (doubled quotes inside) without its quotes. Empty, with AText kept, when
  // there is none. ARegEx is a work object the caller keeps for a whole text.
  static String GetTokenFromMultiChoiceText(String& AText, TNxRegEx& ARegEx);
  // The distinct items (case ignored), sorted, each with "(count)" when it occurs more
  // than once, joined by "; ". Reading stops at a rest that holds no item.
  static String CompactTokenedMultiChoiceString(const String& AString);
};

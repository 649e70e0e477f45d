// ZUDToken: a string read as a list of tokens between separator characters. A
// separator set is a string whose characters are each a separator (order and
// repetition do not matter). Stateless; any thread may call it.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/runtime/Types.h"

class ZUDToken {
 public:
  ZUDToken() = delete;

  // Takes the first token off AStr, skipping empty tokens (leading separators are
  // dropped before and after it). Empty only when AStr held nothing but separators.
  static String GetToken(String& AStr, StringView ASeparators);
  // Takes the first token off Str into Token; false when nothing was left. With
  // IgnoreBlank false empty tokens count too: two adjacent separators give an empty
  // token, a leading one an empty first token, a trailing one no empty last token.
  static bool GetToken(String& Str, StringView Separators, String& Token, bool IgnoreBlank);
  // Takes the last token off Str, skipping empty tokens.
  static String GetTokenR(String& Str, StringView Separators);

  // Clears List and adds every token of Str that the Boolean GetToken yields.
  static void TokenToStrings(StringView Str, char16_t Separator, TStrings* List, bool IgnoreBlank);
  // Adds every token of Str that the string GetToken yields, after clearing List when
  // AClear is true.
  static void TokenToStringsX(StringView Str, StringView Separators, TStrings* List, bool AClear = true);
  // Joins the items with the separator; empty items at the start vanish, later ones
  // leave adjacent separators.
  static String TokenFromStrings(char16_t Separator, const TStrings* List);
  static String TokenFromStringsX(StringView Separator, const TStrings* List);

  // A counted summary of the tokens between ";" and ",": each distinct token once, in
  // the string list's sorted order, followed by "(n)" when it occurs n > 1 times, the
  // items joined by "; ". Tokens are not trimmed. Empty for a blank text.
  static String CompactTokenedString(StringView AString);
};

/*
 * Reads a text as tokens by trimming separators, finding the nearest one and cutting the text
 * there. Both GetToken overloads and GetTokenR consume the string passed to them, so the list
 * builders work on a copy and loop until it is used up. CharPos and CharPosR count from 1 and give
 * 0 for no match, which is why the cuts use p - 1 and p. The joining functions go the other way,
 * from list to text.
 */
#include "nx/zud/text/iZUDToken.h"

#include <vector>

#include "nx/zud/text/iZUDStrings.h"

namespace {

// The whole text, which is left empty.
String TakeAll(String& AStr) {
  String r;
  // The swap leaves AStr definitely empty, which the loops calling GetToken need in order to end;
  // a moved-from string has no guaranteed content.
  r.swap(AStr);
  return r;
}

}  // namespace

String ZUDToken::GetToken(String& AStr, StringView ASeparators) {
  AStr = ZUDString::TrimL(AStr, ASeparators);
  const Integer p = ZUDString::CharPos(ASeparators, AStr);
  if (p == 0) return TakeAll(AStr);
  // With ";" as separator, ";a;;b" is trimmed to "a;;b", p is 2, the token is "a" and the rest
  // ";;b" is trimmed to "b".
  String result = AStr.substr(0, p - 1);
  AStr = ZUDString::TrimL(StringView(AStr).substr(p - 1), ASeparators);
  return result;
}

bool ZUDToken::GetToken(String& Str, StringView Separators, String& Token, bool IgnoreBlank) {
  if (IgnoreBlank) Str = ZUDString::TrimL(Str, Separators);
  const Integer p = ZUDString::CharPos(Separators, Str);
  if (p == 0) {
    Token = TakeAll(Str);
    return !Token.empty();
  }
  Token = Str.substr(0, p - 1);
  if (IgnoreBlank)
    Str = ZUDString::TrimL(StringView(Str).substr(p - 1), Separators);
  else
    Str.erase(0, p);  // the token and exactly one separator
  return true;
}

String ZUDToken::GetTokenR(String& Str, StringView Separators) {
  Str = ZUDString::TrimR(Str, Separators);
  const Integer p = ZUDString::CharPosR(Separators, Str);
  if (p == 0) return TakeAll(Str);
  // In "a;b" p is 2, so the token starts at offset 2, just after the separator.
  String result = Str.substr(p);
  Str = ZUDString::TrimR(StringView(Str).substr(0, p), Separators);
  return result;
}

void ZUDToken::TokenToStrings(StringView Str, char16_t Separator, TStrings* List, bool IgnoreBlank) {
  NX_ASSERT(List != nullptr, u"Assertion failure");
  List->Clear();
  String rest(Str), token;
  const String separators(1, Separator);
  while (GetToken(rest, separators, token, IgnoreBlank)) List->Add(token);
}

void ZUDToken::TokenToStringsX(StringView Str, StringView Separators, TStrings* List, bool AClear) {
  NX_ASSERT(List != nullptr, u"Assertion failure");
  if (AClear) List->Clear();
  String rest(Str);
  while (!rest.empty()) {
    String token = GetToken(rest, Separators);
    if (!token.empty()) List->Add(token);
  }
}

String ZUDToken::TokenFromStrings(char16_t Separator, const TStrings* List) {
  return TokenFromStringsX(StringView(&Separator, 1), List);
}

String ZUDToken::TokenFromStringsX(StringView Separator, const TStrings* List) {
  NX_ASSERT(List != nullptr, u"Assertion failure");
  String result;
  for (Integer i = 0; i < List->GetCount(); ++i) {
    if (!result.empty()) result += Separator;
    result += List->Get(i);
  }
  return result;
}

String ZUDToken::CompactTokenedString(StringView AString) {
  // The distinct tokens in a sorted list (its own comparison decides both equality
  // and order); counts[i] belongs to the item at position i.
  TStringList tokens;
  tokens.SetDuplicates(dupIgnore);
  tokens.SetSorted(true);
  std::vector<Integer> counts;
  String rest(AString);
  while (!ZUDString::IsBlank(rest)) {
    String token = GetToken(rest, u";,");
    Integer index = tokens.IndexOf(token);
    if (index < 0) {
      index = tokens.Add(token);
      // The count must shift along with the tokens. For "b;a,b", a goes in before b, the second b
      // raises counts to {1, 2}, and the result is "a; b(2)".
      counts.insert(counts.begin() + index, 1);
    } else {
      ++counts[index];
    }
  }
  String result;
  for (Integer i = 0; i < tokens.GetCount(); ++i) {
    result += tokens.Get(i);
    if (counts[i] > 1) result += u"(" + ::IntToStr(counts[i]) + u")";
    if (i + 1 < tokens.GetCount()) result += u"; ";
  }
  return result;
}

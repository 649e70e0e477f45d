#include "adopted/nal/iNALStrings.h"

#include "nx/zud/containers/uGenericsStrings.h"

namespace {

// One item: an unquoted run, or a quoted one written as a run of other characters and
// doubled quotes each followed by such a run (the same texts as a nested repetition of
// optional parts, without its backtracking on an unterminated quote).
const char16_t* const kItemPattern = u"\\s*((?:[^'][^,']*|'[^']*(?:''[^']*)*'))\\s*,?";

// The text between enclosing quotes with doubled quotes made single; the text itself
// when it is not one quoted string.
String DequotedStr(const String& S) {
  if (S.size() < 2 || S.front() != u'\'') return S;
  String result;
  size_t i = 1;
  for (; i < S.size(); ++i) {
    if (S[i] != u'\'') {
      result += S[i];
    } else if (i + 1 < S.size() && S[i + 1] == u'\'') {
      result += u'\'';
      ++i;
    } else {
      break;
    }
  }
  return i == S.size() - 1 ? result : S;
}

bool OnlyBlanksCommasQuotes(const String& S) {
  for (char16_t c : S)
    if (c != u' ' && c != u',' && c != u'\'' && c != u'\t' && c != u'\r' && c != u'\n') return false;
  return true;
}

}  // namespace

String NALToken::GetTokenFromMultiChoiceText(String& AText, TNxRegEx& ARegEx) {
  ARegEx.SetRegEx(kItemPattern);
  ARegEx.SetSubject(AText);
  if (!ARegEx.Match()) return String();
  const String item = ARegEx.SubExpressions(1);
  const size_t length = size_t(ARegEx.MatchedLength());
  AText = length < AText.size() ? AText.substr(length) : String();
  if (OnlyBlanksCommasQuotes(AText)) AText.clear();
  return DequotedStr(item);
}

String NALToken::CompactTokenedMultiChoiceString(const String& AString) {
  TIntfPtr<INxStrings<Integer>> items = TNxStrings<Integer>::New();
  items->SetSorted(true);
  items->SetDuplicates(dupIgnore);
  TNxRegEx regEx;
  String rest = AString;
  while (!Trim(rest).empty()) {
    const size_t before = rest.size();
    const String item = GetTokenFromMultiChoiceText(rest, regEx);
    if (rest.size() == before) break;  // no item left that the pattern can read
    const Integer i = items->IndexOf(item);
    if (i >= 0)
      items->SetDataValue(i, items->GetDataValue(i) + 1);
    else
      items->AddData(item, 1);
  }
  String result;
  for (Integer i = 0; i < items->GetCount(); ++i) {
    if (i > 0) result += u"; ";
    result += items->GetString(i);
    if (items->GetDataValue(i) > 1) result += u"(" + IntToStr(items->GetDataValue(i)) + u")";
  }
  return result;
}

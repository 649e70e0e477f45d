// Whether two script XML trees say the same thing: the same names, the same shape and the
// same value of every attribute. Their raw attribute texts may differ in blanks at either
// end: a tag keeps no blank between its name and its attributes beyond the one that
// separates them, and no trailing blank, so the writer's bytes cannot carry them.
#pragma once

#include "adopted/script/sx_ixml.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nx_script_test {

// The names of the attributes in a raw attribute text: each run of non-blank characters
// that stands right before a `="`.
inline std::vector<String> AttributeNames(const String& AText) {
  std::vector<String> names;
  size_t from = 0;  // just after the last blank
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] == u' ') from = i + 1;
    else if (AText[i] == u'=' && i + 1 < AText.size() && AText[i + 1] == u'"' && from < i)
      names.push_back(AText.substr(from, i - from));
  }
  return names;
}

inline String TrimBlanks(const String& S) {
  const size_t from = S.find_first_not_of(u' ');
  if (from == String::npos) return String();
  return S.substr(from, S.find_last_not_of(u' ') - from + 1);
}

// An attribute's value as the engine reads it, or a mark of the conversion error it raises.
inline String AttributeOutcome(TsxXMLItem* AItem, const String& AName) {
  try {
    return (AItem->PropExists(AName) ? u"+" : u"-") + AItem->GetProp(AName);
  } catch (const EConvertError&) {
    return u"(conversion error)";
  }
}

// Empty when the trees agree; otherwise a description of the first difference. At most
// AMaxAttributes attributes of an element are compared (reading one searches the whole
// text, so a fuzzer's long texts are bounded).
inline std::string TreeDifference(TsxXMLItem* A, TsxXMLItem* B, size_t AMaxAttributes = SIZE_MAX,
                                  const std::string& APath = "/") {
  const std::string here = APath + StringToUtf8(A->Name());
  if (A->Name() != B->Name()) return here + ": name " + StringToUtf8(B->Name());
  if (TrimBlanks(A->Text()) != TrimBlanks(B->Text())) return here + ": text " + StringToUtf8(B->Text());
  const std::vector<String> names = AttributeNames(A->Text());
  for (size_t i = 0; i < names.size() && i < AMaxAttributes; ++i)
    if (AttributeOutcome(A, names[i]) != AttributeOutcome(B, names[i]))
      return here + ": attribute " + StringToUtf8(names[i]);
  if (A->Count() != B->Count()) return here + ": " + std::to_string(B->Count()) + " children";
  for (Integer i = 0; i < A->Count(); ++i) {
    std::string d = TreeDifference(A->GetItems(i), B->GetItems(i), AMaxAttributes, here + "/");
    if (!d.empty()) return d;
  }
  return std::string();
}

}  // namespace nx_script_test

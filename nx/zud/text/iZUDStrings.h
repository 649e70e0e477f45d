// ZUDString: the framework's string toolbox (comparison, search and replace, pieces,
// trimming, padding, quoting, consuming, splitting and joining).
//
// Strings are UTF-16; character positions are 1-based and 0 means "not found".
// Every operation is stateless and may run on any thread.
#pragma once

#include "nx/zud/runtime/Core.Types.h"
#include "nx/zud/containers/iGenericsCollections.h"
#include "nx/zud/text/iZUDStringConvert.h"
#include "nx/zud/containers/uGenericsCollections.h"
#include "platform/classes/Classes.h"
#include "platform/classes/Generics.h"
#include "platform/runtime/Sets.h"
#include "platform/runtime/Types.h"

#include <initializer_list>

// A list of strings under an interface of its own; ZUDString::Split returns one.
class INxListString : public virtual INxList<String> {
 public:
  NX_INTERFACE_GUID("{0020383E-D762-4E14-8812-1D8B29EC3922}");
};

// The generic list of strings with the one extra interface INxListString.
class TNxListString : public TInterfaced<TNxList<String>, INxListString> {};

// Search options of Search and SearchReplace.
enum TNRLSROption : Byte {
  srWord = 0,  // whole words only
  srCase = 1,  // case-sensitive
  srAll = 2,   // every occurrence
};

// A set of TNRLSROption; stored in one byte (bit 0 srWord, bit 1 srCase, bit 2 srAll).
using TNRLSROptions = TSet<TNRLSROption>;

// The conversion, classification and validation members come from ZUDStringConvert.
class ZUDString : public ZUDStringConvert {
 public:
  ZUDString() = delete;

  // --- Comparison, search and replace -------------------------------------

  // Case-sensitive: ordinal equality. Otherwise only the ASCII letters are folded.
  static bool Same(StringView AText1, StringView AText2, bool ACaseSensitive);
  // Collation compare with string sort (hyphen and apostrophe sort as symbols before
  // letters and digits): -1, 0, 1; -2 when the collation is not available.
  static Integer CompareStrWithStringSort(StringView S1, StringView S2, bool AUseLocale);
  static Integer CompareTextWithStringSort(StringView S1, StringView S2, bool AUseLocale);
  // Full Unicode case mapping, one code unit for one; the length is unchanged.
  static String AnsiUpperCase(StringView S);
  static String AnsiLowerCase(StringView S);

  static Integer Pos(StringView SubStr, StringView Str);
  static Integer PosEx(StringView SubStr, StringView S, Integer Offset);
  // Position of the last occurrence (occurrences may overlap).
  static Integer PosAtR(StringView SubStr, StringView Str);
  static Integer CharPos(StringView Chars, StringView Str);
  static Integer CharPosR(StringView Chars, StringView Str);
  static Integer CharPosInv(StringView Chars, StringView Str);
  static Integer CharPosInvR(StringView Chars, StringView Str);
  static Integer CharCount(char16_t ACh, StringView AStr);

  // Position (counted from FirstSearchChar) of the first acceptable occurrence.
  static Integer Search(StringView Str, StringView SearchStr, TNRLSROptions Options, Integer FirstSearchChar);
  static String SearchReplace(StringView Str, StringView SearchStr, StringView ReplaceStr, TNRLSROptions Options,
                              Integer& ACount);
  static String SearchReplace(StringView Str, StringView SearchStr, StringView ReplaceStr, TNRLSROptions Options);
  // Collapses runs of each character of Chars to one.
  static String RemoveDuplicateCharacters(StringView Str, StringView Chars);

  // --- Pieces, trimming and padding ----------------------------------------

  static String Left(StringView AText, Integer ALen);
  static String Right(StringView AText, Integer ALen);
  static String Rest(StringView Str, Integer Pos);
  static String TrimL(StringView Str, StringView Chars);
  static String TrimR(StringView Str, StringView Chars);
  static String Trim(StringView Str, StringView Chars);
  // Padding to Len; a longer text is cut to Len characters.
  static String PadL(StringView Str, Integer Len, char16_t Ch);
  static String PadR(StringView Str, Integer Len, char16_t Ch);
  static String PadC(StringView Str, Integer Len, char16_t Ch);
  static String Replicate(char16_t Ch, Integer Len);
  static String StringOfChar(char16_t Ch, Integer Count);
  static String DupeString(StringView AText, Integer ACount);
  static String LineBreak();
  static String LineBreak(Integer ACount);
  // Overwrites ACount characters from AIndex (> 0, asserted); the length is unchanged.
  static String FillChar(StringView AStr, Integer AIndex, Integer ACount, char16_t AChar);
  static String StripNonAlphaNumeric(StringView Str);
  static String SortChars(StringView AString);
  static String UpperFirstCharacter(StringView AText);

  // --- Prefixes, suffixes and quoting --------------------------------------

  static String EnsureNoPrefix(StringView APrefix, StringView AText);
  static String EnsureNoSuffix(StringView ASuffix, StringView AText);
  static String RemovePrefix(StringView APrefix, StringView AText);
  static String RemoveSufix(StringView ASufix, StringView AText);
  static String AddSuffix(StringView ASuffix, StringView AText);
  static String QuotedStr(StringView AValue);
  static String DoubleQuotedStr(StringView AValue);
  static String QuotedStrIfNeed(StringView AValue);
  static String DeQuotedStr(StringView AValue);
  static String SysQuotedStrWhenContainsChars(StringView AStr, StringView AChars);
  static String GetDelimitedSubstr(StringView AStr, StringView ALeftDelimiter, StringView ARightDelimiter,
                                   bool AAlowOpenEnd);

  // --- Consuming, splitting and joining ------------------------------------

  static String TrapStr(String& Str, char16_t Separator);
  static String TrapStrTrim(String& Str, char16_t Separator);
  static void TrapStrToStrings(StringView AStr, char16_t ASeparator, TStrings* AList);
  // Clears AList (asserted to be given) and adds the pieces.
  static void Split(StringView AText, StringView ADelimiter, TStrings* AList);
  // The pieces in a new list; the caller owns the reference.
  static TIntfPtr<INxListString> Split(StringView AText, StringView ADelimiter);
  // Joins with ADelimiter before each item unless the text built so far is blank.
  static String Join(const TStrings* AList, StringView ADelimiter);
  static String Join(const TIntfPtr<INxList<String>>& AList, StringView ADelimiter, bool AAddApostrophe);
  // Joins the members of a set in its enumeration order (a set offers
  // GetEnumerator() -> IEnumerator<String>), each mapped through AModifyValue when
  // given; ADelimiter goes before an item whenever the text built so far is not empty
  // (a blank text counts as not empty).
  template <class TSet>
    requires requires(TSet& s) {
      { s.GetEnumerator() } -> std::convertible_to<TIntfPtr<IEnumerator<String>>>;
    }
  static String Join(const TIntfPtr<TSet>& AList, StringView ADelimiter,
                     const TFuncRef<String, String>& AModifyValue) {
    String result;
    if (!AList) return result;
    TIntfPtr<IEnumerator<String>> e = AList->GetEnumerator();
    while (e->MoveNext()) {
      if (!result.empty()) result.append(ADelimiter);
      result.append(AModifyValue ? AModifyValue(e->GetCurrent()) : e->GetCurrent());
    }
    return result;
  }

 private:
  template <class Add>
  static void SplitInto(StringView AText, StringView ADelimiter, Add&& add);
};

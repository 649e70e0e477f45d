// The framework's regular-expression object TNxRegEx, its exception ENxRegex and the
// one-shot helpers ZUDRegEx.
//
// TNxRegEx holds a pattern, a subject, options, a start position and a replacement
// template. Every pattern is compiled with Unicode properties for \d, \w and \s and
// with any Unicode newline as line end, and an empty string never counts as a match.
// Positions and lengths count UTF-16 code units, one-based: a character outside the
// Basic Multilingual Plane is two units, and '.' matches one unit.
// The pattern is compiled once and reused until the pattern, or after a Replace the
// options, change. Not synchronised: an object belongs to one thread at a time.
#pragma once

#include "nx/zud/regex/uNALJclPCRE.h"
#include "platform/classes/Generics.h"

#include <memory>

extern const char16_t* const SNxRegexEmpty;            // "Nie je zadaný regulárny výraz"
extern const char16_t* const SNxRegexExecError;        // "Chyba pri uskutočňovaní regulárneho výrazu (%s)"
extern const char16_t* const SNxRegexCountNeedsMatch;  // "Zistenie počtu nájdených skupín je možné ..."
extern const char16_t* const SNxRegexReplaceNeedsMatch;  // "Pre nahradenie je vyžadované ..."

NX_DECLARE_EXCEPTION(ENxRegex, Exception);

class TNxRegEx : public TObject {
 public:
  enum TNxPerlRegExOptions : Byte {
    preCaseLess,
    preMultiLine,
    preSingleLine,
    preExtended,
    preAnchored,
    preUnGreedy,
    preNoAutoCapture
  };
  using TNxPerlRegExOption = TSet<TNxPerlRegExOptions>;

  TNxRegEx();
  ~TNxRegEx() override;
  TNxRegEx(const TNxRegEx&) = delete;
  TNxRegEx& operator=(const TNxRegEx&) = delete;

  const String& RegEx() const { return fRegEx; }
  // A different pattern replaces the engine (compiled again on first use).
  void SetRegEx(const String& AValue);
  const String& Subject() const { return fSharedSubject ? *fSharedSubject : fSubject; }
  // Also sets Start to 1; the last match's data stay.
  void SetSubject(const String& AValue);
  // The same with a subject shared with other expressions, held instead of copied; a
  // Replace makes it a copy of this expression's own first.
  void SetSharedSubject(std::shared_ptr<const String> AValue);
  Integer Start() const { return fStart; }
  // Below 1 counts as 1.
  void SetStart(Integer AValue) { fStart = AValue < 1 ? 1 : AValue; }
  TNxPerlRegExOption Options() const;
  // Takes effect when the pattern is next handed to the engine: after a change of
  // RegEx or after a Replace.
  void SetOptions(TNxPerlRegExOption AValue);
  const String& Replacement() const { return fReplacement; }
  void SetReplacement(const String& AValue) { fReplacement = AValue; }

  // Compiles the pattern if not yet done; ENxRegex for an empty or blank pattern.
  void Study();
  // Searches Subject from position 1 / from Start; a match moves Start past it.
  bool Match();
  bool MatchAgain();
  // False when no match can begin at the one-based position APos of Subject because the
  // pattern cannot start with the character there (a cheap test before MatchAgain);
  // compiles the pattern as a match would.
  bool MayMatchAt(Integer APos);
  // The expanded replacement template, put into Subject in place of the last match.
  // Template: \1 or $1 (two digits when such a group exists), ${12}, ${name},
  // \g<name>, $& (whole match), $+ (last group), $` (before the match), $' (after the
  // match), $_ (the whole subject), $$ and \$ (a dollar), \\ (a backslash); \U1, \L1,
  // \F1, \I1 put group 1 in upper case, lower case, with a capital first letter, with
  // capital words.
  String Replace();
  // Replaces every match (text put in is not searched again); false when none.
  bool ReplaceAll();
  // S with the pattern's special characters escaped.
  static String EscapeRegExChars(const String& S);

  bool FoundMatch() const { return fCompiled && fFound; }
  String MatchedExpression();
  Integer MatchedOffset();
  Integer MatchedLength();
  // The highest group that took part in the last match; ENxRegex without a match.
  Integer SubExpressionCount();
  // Group Index of the last match (0: the whole match); EPCREError "No substring"
  // outside 0..SubExpressionCount.
  String GetSubExpressions(Integer Index);
  Integer GetSubExpressionOffsets(Integer Index);
  String SubExpressions(Integer Index) { return GetSubExpressions(Index); }
  Integer SubExpressionOffsets(Integer Index) { return GetSubExpressionOffsets(Index); }

 protected:
  // Adds roUCP, roNewLineAny and roNotEmpty and removes roUTF8.
  virtual void PrepareOptions(TJclRegExOptions& AOptions);

 private:
  void HandOver();
  bool DoMatch(Integer AFrom);
  String ExpandTemplate();

  std::unique_ptr<TJclWideRegEx> fRE;
  String fRegEx;
  String fSubject;
  std::shared_ptr<const String> fSharedSubject;  // the subject instead of fSubject when set
  TJclRegExOptions fOptions;
  bool fCompiled = false;
  Integer fStart = 0;
  String fReplacement;
  bool fFound = false;            // the last match attempt since the hand-over found one
  bool fSubjectInEngine = false;  // the engine's subject is fSubject (no copy needed)
  bool fEngineCompiled = false;   // the engine holds the code of fRegEx ...
  TJclRegExOptions fEngineOptions;  // ... compiled with these options
};

using TNxRegExFuncFindResult = TArray<String>;

class ZUDRegEx {
 public:
  ZUDRegEx() = delete;
  static bool Match(const String& ASubject, const String& ARegExpression);
  // Group 1 of the first match; empty without a match or group.
  static String FindFirst(const String& ASubject, const String& ARegEx);
  // Groups 1..SubExpressionCount of the first match.
  static TNxRegExFuncFindResult FindAll(const String& ASubject, const String& ARegEx);
  // Replaces every match of AFrom by ATo in ASubject (unchanged when there is none).
  static bool Replace(String& ASubject, const String& AFrom, const String& ATo,
                      TNxRegEx::TNxPerlRegExOption AOptions = {});
};

// The word parser of full-text search conditions: finds the delimiter words (operators,
// parentheses, blanks) in a search expression and walks the points where they stand,
// giving each point's delimiter and the text up to the next point. An escape character
// in front of a delimiter makes it text; inside phrase characters nothing is a delimiter.
#pragma once

#include "platform/classes/Classes.h"

#include <memory>
#include <vector>

struct TNxDelimPoint {
  Integer fPos = 0;        // 1-based position where the delimiter starts
  Integer DelimIndex = -1;  // index in the sorted delimiter words; -1 none; -2 a phrase character
};

class TNxDelimPointList {
 public:
  void AddValue(const TNxDelimPoint& Value) { fItems.push_back(Value); }
  void InsertValue(Integer Index, const TNxDelimPoint& Value);
  // An index outside the list is an assertion failure.
  void DeleteAndFree(Integer Index);
  TNxDelimPoint Point(Integer AIndex) const;
  Integer Count() const { return Integer(fItems.size()); }
  void Clear() { fItems.clear(); }
  std::vector<TNxDelimPoint>& Items() { return fItems; }

 private:
  std::vector<TNxDelimPoint> fItems;
};

class TNxWordParser : public TObject {
 public:
  TNxWordParser() = default;

  // Adds a delimiter word unless one equal ignoring case is there. With
  // AWhiteSpaceBeforeWord it counts only at the start or after a white character.
  void AddDelimWord(const String& ADelimWord, bool AWhiteSpaceBeforeWord);
  void ClearDelimWords() { fDelimWords.clear(); }
  void Parse(const String& AText);

  void First() { fPointPos = fPoints.Count() > 0 ? 0 : -1; }
  void Last() { fPointPos = fPoints.Count() - 1; }
  void Next() {
    if (fPointPos >= 0 && fPointPos < fPoints.Count() - 1) ++fPointPos;
  }
  void Previous() {
    if (fPointPos > 0) --fPointPos;
  }
  bool Bof() const { return fPointPos < 0; }
  bool Eof() const { return fPointPos < 0 || fPointPos == fPoints.Count() - 1; }

  String Token() const;
  String TokenText() const;
  TNxDelimPoint TokenPos() const { return fPoints.Point(fPointPos); }

  char16_t EscapeChar = 0;
  char16_t PhraseChar = 0;

 private:
  struct TDelimWord {
    String Word;
    bool WhiteBefore;
  };
  TNxDelimPointList fPoints;
  std::vector<TDelimWord> fDelimWords;
  std::vector<Integer> fEscPoss;
  String fText;
  Integer fPointPos = -1;
};

/*
 * Collects candidate delimiter positions from a search text, then thins them to a sorted list that
 * the cursor walks. Parse fills the points and the positions to drop; Token and TokenText read
 * both along with the delimiter words, since a point holds just an index into the sorted words.
 * Words therefore have to be added before Parse and kept until the walk ends.
 */
#include "base/lib/Core/backend/sql/uWordParser.h"

#include "platform/text/Collation.h"

#include <algorithm>

namespace {

bool IsWhite(char16_t c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' '; }
bool IsOperatorChar(char16_t c) { return c == u'(' || c == u')' || c == u'+' || c == u'-'; }

// Marks the characters that never reach a token text.
constexpr char16_t kDropped = u'\u02D9';

}  // namespace

// Index may equal Count, which appends.
void TNxDelimPointList::InsertValue(Integer Index, const TNxDelimPoint& Value) {
  NX_ASSERT(Index >= 0 && Index <= Count(), u"Delimiter point index out of range");
  fItems.insert(fItems.begin() + Index, Value);
}

void TNxDelimPointList::DeleteAndFree(Integer Index) {
  NX_ASSERT(Index >= 0 && Index < Count(), u"Delimiter point index out of range");
  fItems.erase(fItems.begin() + Index);
}

TNxDelimPoint TNxDelimPointList::Point(Integer AIndex) const {
  NX_ASSERT(AIndex >= 0 && AIndex < Count(), u"Delimiter point index out of range");
  return fItems[size_t(AIndex)];
}

void TNxWordParser::AddDelimWord(const String& ADelimWord, bool AWhiteSpaceBeforeWord) {
  // The first registration wins: a repeat differing in case changes neither the spelling nor the
  // white-space flag.
  for (const TDelimWord& w : fDelimWords)
    if (AnsiSameText(w.Word, ADelimWord)) return;
  fDelimWords.push_back({ADelimWord, AWhiteSpaceBeforeWord});
}

void TNxWordParser::Parse(const String& AText) {
  fText = AText;
  // Longer words get lower indexes, so the point sort below puts the longest match first where
  // several start at one position.
  std::stable_sort(fDelimWords.begin(), fDelimWords.end(),
                   [](const TDelimWord& a, const TDelimWord& b) { return a.Word.size() > b.Word.size(); });
  fPoints.Clear();
  fEscPoss.clear();
  const Integer length = Integer(fText.size());
  auto at = [this](Integer i) { return fText[size_t(i - 1)]; };

  for (Integer d = 0; d < Integer(fDelimWords.size()); ++d) {
    const TDelimWord& word = fDelimWords[size_t(d)];
    if (word.Word.empty()) continue;
    const Integer n = Integer(word.Word.size());
    const bool wordLike = !IsWhite(word.Word[0]) && !IsOperatorChar(word.Word[0]);
    for (size_t found = fText.find(word.Word); found != String::npos; found = fText.find(word.Word, found + 1)) {
      const Integer i = Integer(found) + 1;
      // AND is not found in ANDY, as white space or the end must follow. This test precedes the
      // escape test, so an escape character before ANDY stays in the text.
      if (wordLike && !(i + n > length || IsWhite(at(i + n)))) continue;
      if (i > 1 && EscapeChar != 0 && at(i - 1) == EscapeChar) {
        fEscPoss.push_back(i - 1);
        continue;
      }
      if (i == 1 || !word.WhiteBefore || IsWhite(at(i - 1))) fPoints.AddValue({i, d});
    }
  }
  if (PhraseChar != 0)
    for (size_t found = fText.find(PhraseChar); found != String::npos; found = fText.find(PhraseChar, found + 1)) {
      const Integer i = Integer(found) + 1;
      if (i > 1 && EscapeChar != 0 && at(i - 1) == EscapeChar)
        fEscPoss.push_back(i - 1);
      else
        fPoints.AddValue({i, -2});
    }

  std::stable_sort(fPoints.Items().begin(), fPoints.Items().end(), [](const TNxDelimPoint& a, const TNxDelimPoint& b) {
    return a.fPos != b.fPos ? a.fPos < b.fPos : a.DelimIndex < b.DelimIndex;
  });
  // The loop below starts at 1 and looks back one point, so a phrase character must not be the
  // first point.
  if (fPoints.Count() == 0 || fPoints.Point(0).fPos > 1 || fPoints.Point(0).DelimIndex == -2)
    fPoints.InsertValue(0, {1, -1});
  fPoints.AddValue({length + 1, -1});

  bool inPhrase = false;
  Integer i = 1;
  while (i < fPoints.Count()) {
    const TNxDelimPoint p = fPoints.Point(i);
    const bool isEnd = i == fPoints.Count() - 1;
    // A deletion moves the next point into i, hence no increment. An unclosed phrase swallows the
    // delimiters up to the end point.
    if (p.DelimIndex == -2) {
      inPhrase = !inPhrase;
      fEscPoss.push_back(p.fPos);
      fPoints.DeleteAndFree(i);
    } else if (inPhrase && !isEnd) {
      fPoints.DeleteAndFree(i);
    } else {
      const TNxDelimPoint prev = fPoints.Point(i - 1);
      // With the words (( and (, the text ((a gives points at 1, 1 and 2; the first covers 1 and
      // 2, so the other two go and a is its text.
      if (!isEnd && prev.DelimIndex >= 0 && p.fPos < prev.fPos + Integer(fDelimWords[size_t(prev.DelimIndex)].Word.size()))
        fPoints.DeleteAndFree(i);
      else
        ++i;
    }
  }
  First();
}

String TNxWordParser::Token() const {
  if (Bof() || Eof()) return String();
  const TNxDelimPoint p = fPoints.Point(fPointPos);
  return p.DelimIndex >= 0 ? fDelimWords[size_t(p.DelimIndex)].Word : String();
}

String TNxWordParser::TokenText() const {
  if (Bof() || Eof()) return String();
  const TNxDelimPoint p = fPoints.Point(fPointPos);
  const Integer from = p.fPos + (p.DelimIndex >= 0 ? Integer(fDelimWords[size_t(p.DelimIndex)].Word.size()) : 0);
  // Parse keeps its end point and Eof is true there, so a next point exists here.
  const Integer to = fPoints.Point(fPointPos + 1).fPos;  // exclusive
  if (to <= from) return String();
  String text = fText.substr(size_t(from - 1), size_t(to - from));
  // Marked first and erased afterwards, because erasing at once would shift the remaining offsets.
  for (Integer e : fEscPoss)
    if (e >= from && e < to) text[size_t(e - from)] = kDropped;
  text.erase(std::remove(text.begin(), text.end(), kDropped), text.end());
  return text;
}

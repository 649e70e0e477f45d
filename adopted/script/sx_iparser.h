// TsxParser: the configurable scanner under the grammar-driven parser. It holds the
// whole source text and a position, and offers one read per token kind (identifier,
// word, punctuation character, number, string, line end, bracketed expression text);
// the grammar decides which kind it asks for. A read that does not match returns an
// empty text (or False) and, except for identifiers and words, leaves the position
// where it was. Lexical rules are set per language; Clear resets them to the defaults
// of the Pascal-like script language.
//
// Positions are 1-based character indexes into Text; "line:column" texts are the form
// used in the intermediate code and in error positions.
#pragma once

#include "platform/classes/Classes.h"

#include <bitset>
#include <memory>
#include <vector>

// Characters allowed in identifiers, by their low byte.
using TsxIdentifierCharset = std::bitset<256>;

class TsxParser : public TObject {
 public:
  TsxParser();
  TsxParser(const TsxParser&) = delete;
  TsxParser& operator=(const TsxParser&) = delete;

  // Resets the lexical rules (keywords, comments, strings, identifiers, line ends) to
  // the defaults; CaseSensitive, CommentLine2 and UseY keep their values.
  void Clear();
  // The identifier set becomes exactly the low bytes of the characters of s.
  void ConstructCharset(const String& s);
  void SkipSpaces();
  // A carriage return (or line feed) at the position, after white space: the run of
  // line-end characters is skipped.
  bool GetEOL();
  bool IsKeyWord(const String& s) const;
  // An identifier that is not a keyword; the position is not restored.
  String GetIdent();
  // An identifier without the keyword test.
  String GetWord();
  // One punctuation character at the position (no white space is skipped).
  String GetChar();
  // A number; hexadecimal numbers come back with the "$" prefix.
  String GetNumber();
  // One or more adjacent string pieces, as one text in single quotes.
  String GetString();
  // The text up to the bracket that closes the one the caller has read.
  String GetRptString();
  // The character at the position (NUL past the end); nothing is skipped.
  char16_t Current() const { return Ch(FPosition); }
  // The position as "line:column".
  String GetXYPosition() const;
  // The position of column X on line Y; -1 when there is no such line.
  Integer GetPlainPosition(Integer X, Integer Y) const;

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool AValue) { FCaseSensitive = AValue; }
  const String& CommentBlock1() const { return FCommentBlock1; }
  void SetCommentBlock1(const String& Value);
  const String& CommentBlock2() const { return FCommentBlock2; }
  void SetCommentBlock2(const String& Value);
  const String& CommentLine1() const { return FCommentLine1; }
  void SetCommentLine1(const String& AValue) { FCommentLine1 = AValue; }
  const String& CommentLine2() const { return FCommentLine2; }
  void SetCommentLine2(const String& AValue) { FCommentLine2 = AValue; }
  const String& HexSequence() const { return FHexSequence; }
  void SetHexSequence(const String& AValue) { FHexSequence = AValue; }
  const TsxIdentifierCharset& IdentifierCharset() const { return FIdentifierCharset; }
  void SetIdentifierCharset(const TsxIdentifierCharset& AValue) { FIdentifierCharset = AValue; }
  // Sorted, ignoring case; the grammar adds the language's reserved words.
  TStringList* Keywords() const { return FKeywords.get(); }
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  Integer LastPosition() const { return FLastPosition; }
  const String& SkiPChar() const { return FSkiPChar; }
  void SetSkiPChar(const String& AValue) { FSkiPChar = AValue; }
  bool SkipEOL() const { return FSkipEOL; }
  void SetSkipEOL(bool AValue) { FSkipEOL = AValue; }
  bool SkipSpace() const { return FSkipSpace; }
  void SetSkipSpace(bool AValue) { FSkipSpace = AValue; }
  const String& StringQuotes() const { return FStringQuotes; }
  void SetStringQuotes(const String& AValue) { FStringQuotes = AValue; }
  // The source text (without the terminating NUL kept after it).
  String Text() const { return FText.substr(0, static_cast<size_t>(FSize)); }
  void SetText(const String& Value);
  bool UseY() const { return FUseY; }
  void SetUseY(bool AValue) { FUseY = AValue; }
  bool SpecStrChar() const { return FSpecStrChar; }
  void SetSpecStrChar(bool AValue) { FSpecStrChar = AValue; }

 private:
  char16_t Ch(Integer APos) const {
    return APos >= 1 && APos <= FSize ? FText[static_cast<size_t>(APos - 1)] : u'\0';
  }
  bool At(Integer APos, const String& AText) const;
  bool IsSpace(char16_t c) const;
  bool IsIdentChar(char16_t c) const { return c >= 127 || FIdentifierCharset[c]; }
  void SkipToStableAndLineEnds();
  String ReadIdentifier();
  bool UnsignedInteger();
  bool UnsignedReal();
  bool QuotedPiece(String& AContent);
  bool CodePiece(String& AContent);
  String Slice(Integer AFrom, Integer ATo) const;

  bool FCaseSensitive = false;
  String FCommentBlock1, FCommentBlock11, FCommentBlock12;
  String FCommentBlock2, FCommentBlock21, FCommentBlock22;
  String FCommentLine1, FCommentLine2;
  String FHexSequence;
  TsxIdentifierCharset FIdentifierCharset;
  std::unique_ptr<TStringList> FKeywords;
  Integer FLastPosition = 1;
  Integer FPosition = 1;
  Integer FSize = 0;
  String FSkiPChar;
  bool FSkipEOL = true;
  bool FSkipSpace = true;
  String FStringQuotes;
  String FText = String(1, u'\0');
  bool FUseY = true;
  std::vector<Integer> FYList{0};
  bool FSpecStrChar = false;
};

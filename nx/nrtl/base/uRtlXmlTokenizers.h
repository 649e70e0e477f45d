// The tokenizers of the XML parser: the document tokenizer (coarse pieces of
// content), the document type declaration tokenizer, the DTD detail tokenizer (the
// lexical layer of DTD subsets) and the element content-model tokenizer. Problems
// are reported in ErrorType and Clue; only unexpected failures raise.
#pragma once

#include <memory>

#include "nx/nrtl/base/uRtlDomErrors.h"
#include "nx/nrtl/base/uRtlXmlInputSource.h"

// Base of the tokenizers that read an input source; the locator of its token.
class TXmlCustomTokenizer : public TInterfaced<TUtilsNoRefCount, IDomLocator> {
 public:
  // This constructor takes a raw pointer, while the other takes a unique_ptr and with it the
  // ownership of the source.
  explicit TXmlCustomTokenizer(TXmlSimpleInputSource* InputSource);
  // Reads a source of its own.
  explicit TXmlCustomTokenizer(std::unique_ptr<TXmlSimpleInputSource> OwnedSource);
  ~TXmlCustomTokenizer() override;
  const String& Clue() const { return fClue; }
  TXmlErrorType ErrorType() const { return fErrorType; }
  // The result refers to the tokenizer's own buffer, so a reference kept across Next or
  // SwapTokenValue shows the later text and not the token it was taken from.
  virtual const String& TokenValue() const { return fTokenValue; }
  TXmlSimpleInputSource* InputSource() const { return fInputSource; }
  // Hands the token's text over (With gets it, the tokenizer With's old storage).
  void SwapTokenValue(String& With) { fTokenValue.swap(With); }

  Int64 EndByteNumber() const override { return fTokenEnd.ByteCount; }
  Int64 EndCharNumber() const override { return fTokenEnd.CharCount; }
  Int64 EndColumnNumber() const override { return fTokenEnd.CharsInLine; }
  Int64 EndLineNumber() const override { return fTokenEnd.Line; }
  Int64 EndTabsInLine() const override { return fTokenEnd.TabsInLine; }
  TDtdObject* RelatedDtdObject() const override { return nullptr; }
  TDomNode* RelatedNode() const override { return nullptr; }
  // Only the byte position needs a correction: the size of the start character is taken off its
  // byte count, so a ByteCount of 10 with a Size of 3 gives 7. The character, column and line
  // numbers are returned as recorded.
  Int64 StartByteNumber() const override { return fTokenStart.ByteCount - fTokenStart.Size; }
  Int64 StartCharNumber() const override { return fTokenStart.CharCount; }
  Int64 StartColumnNumber() const override { return fTokenStart.CharsInLine; }
  Int64 StartLineNumber() const override { return fTokenStart.Line; }
  Int64 StartTabsInLine() const override { return fTokenStart.TabsInLine; }
  // The source is used without a null check, so it must exist for as long as anyone asks this
  // locator for its Uri.
  String Uri() const override { return fInputSource->SystemId(); }

  virtual void Next() = 0;

 protected:
  // Cur and Nxt only look at the source; Advance and TakeRun are what move it, so a scanner can
  // test Nxt and still leave the character for the following token.
  uint32_t Cur() const { return fInputSource->CurrentChar(); }
  uint32_t Nxt() const { return fInputSource->NextChar(); }
  void Advance() { fInputSource->Next(); }
  void Append(uint32_t cp) { AppendChar(fTokenValue, cp); }
  // Advance and Append while the next character is neither the end nor one of Stops.
  void TakeRun(const TAsciiSet& Stops) { fInputSource->TakeRun(Stops, fTokenValue); }
  // Records the problem and returns normally, so a scanner has to leave by itself afterwards. A
  // second call replaces the first kind, and leaving out the clue empties an earlier one.
  void Fail(TXmlErrorType e, const String& clue = {}) {
    fErrorType = e;
    fClue = clue;
  }
  // After "<!" with "-" ahead: the comment up to "-->".
  void ScanComment();
  // Reads one token; a character that cannot be decoded gives ET_INVALID_CHARACTER.
  void GuardedStep();
  virtual void Step() = 0;

  // Holds a source only for a tokenizer that owns one; the reading helpers go through fInputSource
  // in either case.
  std::unique_ptr<TXmlSimpleInputSource> fOwnedSource;
  String fClue;
  TXmlErrorType fErrorType = ET_NONE;
  TXmlSimpleInputSource* fInputSource;
  // Positions are kept by value, so they describe the recorded token and not wherever the source
  // stands at the moment.
  TUtilsUCS4CharData fTokenEnd, fTokenStart;
  String fTokenValue;
};

enum TXmlDocTokenType : uint8_t {
  XML_CDATA_TOKEN, XML_CHAR_REF_DEC_TOKEN, XML_CHAR_REF_HEX_TOKEN, XML_COMMENT_TOKEN, XML_DOCTYPE_TOKEN,
  XML_EMPTY_ELEMENT_TAG_TOKEN, XML_END_OF_SOURCE_TOKEN, XML_END_TAG_TOKEN, XML_ENTITY_REF_TOKEN, XML_PCDATA_TOKEN,
  XML_PI_TOKEN, XML_START_OF_SOURCE_TOKEN, XML_START_TAG_TOKEN,
};

class TXmlDocTokenizer : public TXmlCustomTokenizer {
 public:
  explicit TXmlDocTokenizer(TXmlSimpleInputSource* InputSource);
  // Gives XML_START_OF_SOURCE_TOKEN until Next has been called, so a reading loop has to call Next
  // before it looks at a token.
  TXmlDocTokenType TokenType() const { return fTokenType; }
  void Next() override;

 private:
  void Step() override;
  void ScanDoctype();
  TXmlDocTokenType fTokenType = XML_START_OF_SOURCE_TOKEN;
};

enum TXmlDoctypeDeclTokenType : uint8_t {
  DOCTYPE_END_OF_SOURCE_TOKEN, DOCTYPE_INTSUBSET_TOKEN, DOCTYPE_NAME_TOKEN, DOCTYPE_PUBID_TOKEN,
  DOCTYPE_START_OF_SOURCE_TOKEN, DOCTYPE_SYSID_TOKEN,
};

class TXmlDoctypeDeclTokenizer : public TXmlCustomTokenizer {
 public:
  // S is bare text with no position of its own, so the URI and the starting counts have to come
  // from the caller. The five counts share one type and the compiler cannot notice a swap: the
  // line comes last, after the tabs.
  TXmlDoctypeDeclTokenizer(const String& S, const String& DocumentUri, Int64 InitialByteCount,
                           Int64 InitialCharCount, Int64 InitialCharsInLine, Int64 InitialTabsInLine,
                           Int64 InitialLine);
  ~TXmlDoctypeDeclTokenizer() override;
  TXmlDoctypeDeclTokenType TokenType() const { return fTokenType; }
  void Next() override;

 private:
  void Step() override;
  void SkipS();
  bool Literal(TXmlDoctypeDeclTokenType type);
  void IntSubset();
  TXmlDoctypeDeclTokenType fTokenType = DOCTYPE_START_OF_SOURCE_TOKEN;
};

enum TXmlDtdDetailTokenType : uint8_t {
  DTD_DETAIL_ATTLIST_DECL_START_TOKEN, DTD_DETAIL_COMMENT_TOKEN, DTD_DETAIL_COND_SECT_END_TOKEN,
  DTD_DETAIL_COND_SECT_OPENER_TOKEN, DTD_DETAIL_COND_SECT_START_TOKEN, DTD_DETAIL_DECL_END_TOKEN,
  DTD_DETAIL_ELEMENT_DECL_START_TOKEN, DTD_DETAIL_END_OF_SOURCE_TOKEN, DTD_DETAIL_ENTITY_DECL_START_TOKEN,
  DTD_DETAIL_INVALID_MARKUP_TOKEN, DTD_DETAIL_KEYWORD_TOKEN, DTD_DETAIL_NOTATION_DECL_START_TOKEN,
  DTD_DETAIL_OPERATOR_TOKEN, DTD_DETAIL_PARAMETER_ENTITY_REF_TOKEN, DTD_DETAIL_PI_CONTENT_TOKEN,
  DTD_DETAIL_PI_TARGET_TOKEN, DTD_DETAIL_QUOTED_STRING_TOKEN, DTD_DETAIL_START_OF_SOURCE_TOKEN,
  DTD_DETAIL_UNQUOTED_STRING_TOKEN, DTD_DETAIL_WHITESPACE_TOKEN,
};

class TXmlDtdDetailTokenizer : public TXmlCustomTokenizer {
 public:
  TXmlDtdDetailTokenizer(TXmlSimpleInputSource* InputSource, bool AIsPERefInDeclSep);
  bool IsPERefInDeclSep() const { return fIsPERefInDeclSep; }
  TXmlDtdDetailTokenType TokenType() const { return fTokenType; }
  void Next() override;
  void NextEndOfIgnoredCondSect();

 private:
  void Step() override;
  // Unlike the two members after it, this one has no default value, so the constructor must set
  // it.
  bool fIsPERefInDeclSep;
  // Has to outlive a single token, because the target and the content of a processing instruction
  // are separate token kinds.
  bool fInPI = false;
  TXmlDtdDetailTokenType fTokenType = DTD_DETAIL_START_OF_SOURCE_TOKEN;
};

enum TXmlElementCMTokenType : uint8_t {
  DTD_ECM_ANY_KEYWORD_TOKEN, DTD_ECM_CLOSING_BRACKET_TOKEN, DTD_ECM_EMPTY_KEYWORD_TOKEN, DTD_ECM_END_OF_SOURCE_TOKEN,
  DTD_ECM_FREQUENCY_TOKEN, DTD_ECM_INVALID_MARKUP_TOKEN, DTD_ECM_NAME_TOKEN, DTD_ECM_OPENING_BRACKET_TOKEN,
  DTD_ECM_PCDATA_KEYWORD_TOKEN, DTD_ECM_SEPARATOR_TOKEN, DTD_ECM_START_OF_SOURCE_TOKEN,
};

// Stands apart from TXmlCustomTokenizer, with its own error, clue and value fields, and is no
// IDomLocator: a caller who wants to report where a content model is wrong must take the position
// from elsewhere.
class TXmlElementCMTokenizer : public TObject {
 public:
  explicit TXmlElementCMTokenizer(const String& S);
  ~TXmlElementCMTokenizer() override;
  const String& Clue() const { return fClue; }
  TXmlErrorType ErrorType() const { return fErrorType; }
  TXmlElementCMTokenType TokenType() const { return fTokenType; }
  const String& TokenValue() const { return fTokenValue; }
  void Next();

 private:
  String fClue;
  bool fBracketFound = false;
  TXmlErrorType fErrorType = ET_NONE;
  std::unique_ptr<TXmlSimpleInputSource> fReader;
  TXmlElementCMTokenType fTokenType = DTD_ECM_START_OF_SOURCE_TOKEN;
  String fTokenValue;
};

// XML 1.0 (fifth edition) NameStartChar / NameChar on code points.
bool IsXmlNameStartCodePoint(uint32_t c);
// Accepts more than the start test: digits, "-" and "." may continue a name but not begin one, so
// "a1" is a name and "1a" is not.
bool IsXmlNameCodePoint(uint32_t c);
bool IsXmlWhiteSpaceCodePoint(uint32_t c);

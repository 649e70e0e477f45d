// The serializer of the XML engine: a pipeline stage that writes each signal it
// receives as XML text into an output source, which encodes the characters and
// converts line ends.
#pragma once

#include <functional>

#include "nx/nrtl/writing/uRtlXmlOutputSource.h"
#include "nx/nrtl/dom/uRtlXmlSignals.h"

// Scoped: the names of the pieces would clash with other XML libraries' names.
enum class TDomPieceType : uint8_t {
  xmlProcessingInstruction, xmlComment, xmlCDATA, xmlPCDATA, xmlDoctype, xmlStartTag, xmlEndTag,
  xmlEmptyElementTag, xmlCharRef, xmlEntityRef, xmlAttribute, xmlParameterEntityRef, xmlEntityDecl,
  xmlElementDecl, xmlAttributeDecl, xmlNotationDecl, xmlCondSection, xmlParameterEntityDecl,
  xmlXmlDeclaration, xmlTextDeclaration, xmlUnknown,
};

// The encodings for which a byte order mark is written.
using TXmlBOMOpt = uint8_t;
constexpr TXmlBOMOpt bomUTF8 = 1;
constexpr TXmlBOMOpt bomUTF16 = 2;
constexpr TXmlBOMOpt bomUCS2 = 4;

class TXmlStreamBuilder;
using TDomSerializationEvent =
    std::function<void(TXmlStreamBuilder* Sender, TDomPieceType PieceType, IDomLocator* Locator)>;

class TXmlStreamBuilder : public TXmlCustomHandler {
 public:
  explicit TXmlStreamBuilder(TComponent* AOwner = nullptr);

  Integer ByteCount() const { return fByteCount; }
  Integer CharacterCount() const { return fCharacterCount; }
  Integer ColumnCount() const { return fColumnCount; }
  Integer LineFeedCount() const { return fLineFeedCount; }
  Integer TabCount() const { return fTabCount; }
  String CurrentEncoding() const { return fOutputSource ? fOutputSource->Encoding() : String(u"UTF-8"); }

  const String& DefaultEncoding() const { return fDefaultEncoding; }
  // ENot_Supported_Err "Encoding not supported error." for a name without a codec.
  void SetDefaultEncoding(const String& Value);
  bool IncludeXmlDecl() const { return fIncludeXmlDecl; }
  virtual void SetIncludeXmlDecl(bool Value) { fIncludeXmlDecl = Value; }
  TXmlBOMOpt UseByteOrderMark() const { return fUseByteOrderMark; }
  virtual void SetUseByteOrderMark(TXmlBOMOpt Value) { fUseByteOrderMark = Value; }
  TXmlOutputSource* OutputSource() const { return fOutputSource; }
  // Not owned.
  void SetOutputSource(TXmlOutputSource* Value);

  TDomSerializationEvent OnAfterWrite;
  TDomSerializationEvent OnBeforeWrite;

  void ProcessSignal(TXmlSignal* Signal) override;
  virtual void Reset();

  // The writing of the most frequent signals, as ProcessSignal does it with Locator
  // standing for the signal: for a sender that walks a tree and can skip making the
  // signal objects while TakesSignalFree (nobody is told of the pieces written).
  bool TakesSignalFree() const { return !OnBeforeWrite && !OnAfterWrite; }
  void WriteStartTag(TXmlCustomReader* Reader, IDomLocator* Locator, StringView TagName);
  void WriteAttribute(TXmlCustomReader* Reader, IDomLocator* Locator, StringView Name, StringView Value);
  void WriteEndTag(TXmlCustomReader* Reader, IDomLocator* Locator, StringView TagName);
  void WritePCDATA(TXmlCustomReader* Reader, IDomLocator* Locator, StringView Data);

 protected:
  virtual void WriteBom(TXmlCustomReader* Reader, IDomLocator* Locator, Integer& ByteCount);
  virtual void WriteStrings(TXmlCustomReader* Reader, IDomLocator* Locator, std::initializer_list<StringView> Texts,
                            bool UseCharRefs);
  void DoBeforeWrite(TDomPieceType PieceType, IDomLocator* Locator) {
    if (OnBeforeWrite) OnBeforeWrite(this, PieceType, Locator);
  }
  void DoAfterWrite(TDomPieceType PieceType, IDomLocator* Locator) {
    if (OnAfterWrite) OnAfterWrite(this, PieceType, Locator);
  }
  void CloseAttListDecl(TXmlCustomReader* Reader, IDomLocator* Locator);
  void OpenAttListDecl(TXmlCustomReader* Reader, IDomLocator* Locator, const String& ElementName);
  void CloseStartTag(TXmlCustomReader* Reader, IDomLocator* Locator, bool Empty);
  void ApplyDefaultEncoding();
  bool TrySetOutputEncoding(const String& Name);
  // EWriteError "Invalid Character" for a broken surrogate pair, and for a character the
  // encoding cannot carry unless UseCharRefs.
  void WriteWideString(StringView S, bool UseCharRefs);

 private:
  void WriteStart(TXmlSignal* Signal);
  void WriteDoctype(TXmlDoctypeSignal* S);
  void WriteAttributeDefinition(TXmlAttributeDefinitionSignal* S);
  void WriteExternalDecl(TXmlSignal* Signal, TDomPieceType Piece, StringView Head, StringView Name,
                         const String& PublicId, const String& SystemId, const String* EntityValue,
                         const String& NotationName);
  void WriteCodePoint(uint32_t C, bool UseCharRefs);
  // One text between markup of the builder's own (Prefix before it, Suffix after it:
  // ASCII without tabs and line feeds), the text escaped as PCDATA first when
  // EscapeText. A failure in the text is reported with the text as written (escaped)
  // as its code, and the suffix follows, as when each is a text of WriteStrings.
  void WriteText(TXmlCustomReader* Reader, IDomLocator* Locator, StringView Prefix, StringView Text,
                 StringView Suffix, bool EscapeText, bool UseCharRefs);
  void WriteText(TXmlCustomReader* Reader, IDomLocator* Locator, StringView Text, bool EscapeText, bool UseCharRefs) {
    WriteText(Reader, Locator, StringView(), Text, StringView(), EscapeText, UseCharRefs);
  }
  void WriteMarkup(TXmlCustomReader* Reader, IDomLocator* Locator, StringView Markup);
  // A text of WriteStrings through WriteWideString, for the encodings without the direct road.
  void WriteThroughCodec(TXmlCustomReader* Reader, IDomLocator* Locator, StringView Text, bool EscapeText,
                         bool UseCharRefs);
  // Prefix, Text and Suffix straight into the output source's buffer (the direct road);
  // returns the units of Text written: all of them, and then the suffix too, unless a
  // broken surrogate pair stopped it.
  template <class TForm, bool EscapeText>
  size_t PutDirect(StringView Prefix, StringView Text, StringView Suffix);
  template <class TForm>
  void PutMarkup(StringView Markup);
  // Encodes S[I, End) at O (room made for it), counting line feeds and tabs as they
  // come; Seg and Extra keep the characters not yet counted (see PutDirect). Returns
  // End, or the place of a broken surrogate pair.
  template <class TForm, bool EscapeText>
  size_t EncodeUnits(uint8_t*& O, const char16_t* S, size_t I, size_t End, size_t N, TCodecWriteLFOption Lf,
                     size_t& Seg, Integer& Extra);
  void Count(uint32_t C, Integer Bytes);
  void CountRun(StringView S, Integer Bytes);

  bool fAttListDeclIsOpen = false;
  bool fStartElementIsOpen = false;
  Integer fByteCount = 0;
  Integer fCharacterCount = 0;
  Integer fColumnCount = 0;
  String fCurrentAttListDeclName;
  String fDefaultEncoding;
  bool fIncludeXmlDecl = true;
  Integer fLineFeedCount = 0;
  Integer fTabCount = 0;
  TXmlBOMOpt fUseByteOrderMark = bomUTF16 | bomUCS2;
  TXmlOutputSource* fOutputSource = nullptr;
  Integer fOpenElementsCount = 0;
  String fEscaped;  // the escaped text being written
};

// Escaping of text content: carriage return, quotation mark, apostrophe, less-than,
// greater-than and ampersand as references.
String EscapeXmlText(StringView s);
// Escaping of attribute values: as EscapeMarkup, with the references the value holds
// kept as they stand; tab, line feed and carriage return are written as they are.
String EscapeXmlAttributeValue(StringView s);

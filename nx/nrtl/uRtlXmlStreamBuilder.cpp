/*
 * Turns a stream of parser signals back into XML text on an output source. ProcessSignal takes one
 * signal at a time, first closes whatever markup the last one left open, then writes its own piece
 * between a before and an after event. Text goes through WriteStrings and WriteWideString to the
 * encoder, and the byte, character, column, tab and line feed counters follow it there. Start tags
 * and attribute lists stay open across signals, so the order of signals shapes the output. A start
 * signal picks the encoding and zeroes the counters, so it has to precede the content.
 */
#include "nx/nrtl/uRtlXmlStreamBuilder.h"

#include "nx/nrtl/uRtlDomExceptions.h"
#include "nx/nrtl/uRtlXmlRules.h"

using enum TDomPieceType;

namespace {

const char16_t* const kLF = u"\n";

// The characters written as references in text and in attribute values.
constexpr TAsciiSet kTextEscapes(u"\r\"'<>&");
// Tab and line feed are here but not in the text set: a parser normalises them to blanks in an
// attribute value unless they are written as character references.
constexpr TAsciiSet kAttributeEscapes(u"\t\n\r\"'<>&");
// Lets the caller write the common value without markup directly, with no escaped copy.
bool HasAnyOf(StringView s, const TAsciiSet& set) {
  for (char16_t c : s)
    if (set.Has(c)) return true;
  return false;
}
const char16_t* const kQuot = u"\"";

// The quote for a literal: the apostrophe when the text holds a quotation mark.
StringView QuoteFor(const String& s) { return s.find(u'"') != String::npos ? StringView(u"'") : StringView(kQuot); }

// Used only for an attribute without an enumeration; a type that has no keyword of its own raises.
const char16_t* DataTypeKeyword(TXmlDataType t) {
  switch (t) {
    case AS_STRING_DATATYPE: return u"CDATA";
    case AS_NOTATION_DATATYPE: return u"NOTATION";
    case AS_ID_DATATYPE: return u"ID";
    case AS_IDREF_DATATYPE: return u"IDREF";
    case AS_IDREFS_DATATYPE: return u"IDREFS";
    case AS_ENTITY_DATATYPE: return u"ENTITY";
    case AS_ENTITIES_DATATYPE: return u"ENTITIES";
    case AS_NMTOKEN_DATATYPE: return u"NMTOKEN";
    case AS_NMTOKENS_DATATYPE: return u"NMTOKENS";
    default: throw EConvertError(u"Datatype conversion not supported");
  }
}

}  // namespace

// The text branch of ProcessSignal passes the same two flags to the appending variant; keep both
// in step.
String EscapeXmlText(StringView s) { return EscapeMarkupChars(s, false, true); }

namespace {
// Markup, tab, line feed and carriage return of a run without references escaped.
void AppendEscapedAttributeRun(StringView s, String& r) {
  // Markup has to be escaped first: done after the loop below, it would escape the ampersands of
  // the references written there.
  String m = EscapeMarkup(s);
  if (m.find_first_of(u"\t\n\r") == String::npos) {
    r += m;
    return;
  }
  for (char16_t c : m) {
    switch (c) {
      case u'\t': r += u"&#x9;"; break;
      case u'\n': r += u"&#xA;"; break;
      case u'\r': r += u"&#xD;"; break;
      default: r += c;
    }
  }
}
}  // namespace

// An attribute's node value is its literal: a character reference in it is written as it
// stands (like a predefined entity reference), so a parsed value keeps its meaning when
// the document is saved and loaded again.
String EscapeXmlAttributeValue(StringView s) {
  String r;
  r.reserve(s.size() + s.size() / 8);
  size_t from = 0;
  // Copies character references as they are and escapes the stretches between them; from marks the
  // start of the stretch not yet written. With "a&#10;b&c", "a" is escaped, "&#10;" is copied and
  // from becomes 6; the second ampersand has no semicolon, so "b&c" is escaped as the tail.
  for (size_t amp = s.find(u'&'); amp != StringView::npos; amp = s.find(u'&', amp + 1)) {
    const size_t semi = s.find(u';', amp);
    // No semicolon behind this ampersand means none behind a later one either, so the rest belongs
    // to the tail.
    if (semi == StringView::npos) break;
    // The stretch stays open and the search resumes one character on: in "&x&#65;" the first
    // ampersand fails the test with the whole text, the second still finds "&#65;".
    if (!IsXmlCharRef(s.substr(amp, semi - amp + 1))) continue;
    AppendEscapedAttributeRun(s.substr(from, amp - from), r);
    r.append(s.substr(amp, semi - amp + 1));
    from = semi + 1;
    amp = semi;
  }
  AppendEscapedAttributeRun(s.substr(from), r);
  return r;
}

TXmlStreamBuilder::TXmlStreamBuilder(TComponent* AOwner) : TXmlCustomHandler(AOwner) { ApplyDefaultEncoding(); }

// The encoder made here only tests the name; an unknown one raises before the old default is
// touched. An empty name drops the default, and UTF-8 is applied instead.
void TXmlStreamBuilder::SetDefaultEncoding(const String& Value) {
  if (!Value.empty() && !TUnicodeEncoder::Create(Value)) throw ENot_Supported_Err(u"Encoding not supported error.");
  fDefaultEncoding = Value;
  ApplyDefaultEncoding();
}

// A new output source gets the default encoding at once; null detaches, after which nothing is
// written though events still fire.
void TXmlStreamBuilder::SetOutputSource(TXmlOutputSource* Value) {
  fOutputSource = Value;
  ApplyDefaultEncoding();
}

void TXmlStreamBuilder::ApplyDefaultEncoding() {
  if (fOutputSource) fOutputSource->SetEncoding(fDefaultEncoding.empty() ? String(u"UTF-8") : fDefaultEncoding);
}

// Only the unsupported-encoding error becomes false; other exceptions pass through. Without an
// output source every name is accepted.
bool TXmlStreamBuilder::TrySetOutputEncoding(const String& Name) {
  if (!fOutputSource) return true;
  try {
    fOutputSource->SetEncoding(Name.empty() ? String(u"UTF-8") : Name);
    return true;
  } catch (const ENot_Supported_Err&) {
    return false;
  }
}

// The counters keep their values here; the next start signal zeroes them.
void TXmlStreamBuilder::Reset() {
  ApplyDefaultEncoding();
  fAttListDeclIsOpen = false;
  fStartElementIsOpen = false;
  fOpenElementsCount = 0;
}

void TXmlStreamBuilder::DoBeforeWrite(TDomPieceType PieceType, IDomLocator* Locator) {
  if (OnBeforeWrite) OnBeforeWrite(this, PieceType, Locator);
}

void TXmlStreamBuilder::DoAfterWrite(TDomPieceType PieceType, IDomLocator* Locator) {
  if (OnAfterWrite) OnAfterWrite(this, PieceType, Locator);
}

// Counts one character of the document, not the units written for it: a character put out as a
// reference adds one column but all the bytes of the reference. Column and tab counts belong to
// the current line, the other counters run on.
void TXmlStreamBuilder::Count(uint32_t C, Integer Bytes) {
  if (C == 0x09) {
    ++fTabCount;
    ++fColumnCount;
  } else if (C == 0x0A) {
    ++fLineFeedCount;
    fColumnCount = 0;
    fTabCount = 0;
  } else {
    ++fColumnCount;
  }
  fByteCount += Bytes;
  ++fCharacterCount;
}

// A conversion error means the encoding has no form for the character. It is then written as a
// hexadecimal reference where the caller allows one, otherwise EWriteError goes up to
// WriteStrings.
void TXmlStreamBuilder::WriteCodePoint(uint32_t C, bool UseCharRefs) {
  Integer bytes = 0;
  try {
    fOutputSource->WriteUCS4Char(C, bytes);
  } catch (const EConvertError&) {
    if (!UseCharRefs) throw EWriteError(u"Invalid Character");
    // Drops whatever the failed attempt left in the count.
    bytes = 0;
    for (char16_t r : CodePointToHexCharRef(C)) {
      Integer n = 0;
      fOutputSource->WriteUCS4Char(r, n);
      bytes += n;
    }
  }
  Count(C, bytes);
}

void TXmlStreamBuilder::CountRun(StringView S, Integer Bytes) {
  fByteCount += Bytes;
  // Most runs hold no line feed, tab or surrogate: each unit one character more in
  // the same line.
  const char16_t* p = S.data();
  const size_t n = S.size();
  // The subtraction wraps in 16 bits, so one comparison rules out both surrogate halves: U+D800 to
  // U+DFFF give 0 to 0x7FF, while "A" (0x41) gives 0x2841. Units up to 0x0A also stop the scan and
  // are left to the slow loop.
  size_t i = 0;
  while (i < n && p[i] > 0x0A && static_cast<uint16_t>(p[i] - 0xD800) >= 0x800) ++i;
  fCharacterCount += static_cast<Integer>(i);
  fColumnCount += static_cast<Integer>(i);
  if (i == n) return;
  // Continues from the counters as the quick scan left them. For "ab", line feed, "cd" from column
  // 0, the scan stops at column 2, the line feed sets it back to 0 and the line ends at column 2,
  // with five characters and one line feed counted in all.
  Integer chars = 0, column = fColumnCount, tabs = fTabCount, lineFeeds = 0;
  for (char16_t u : S.substr(i)) {
    if (IsLowSurrogate(u)) continue;  // the run holds whole pairs only: counted at the high half
    ++chars;
    if (u == 0x0A) {
      ++lineFeeds;
      column = 0;
      tabs = 0;
    } else {
      ++column;
      if (u == 0x09) ++tabs;
    }
  }
  // Characters and line feeds are sums for the rest of the run, whereas column and tabs are
  // already final values, since a line feed may have reset them.
  fCharacterCount += chars;
  fColumnCount = column;
  fTabCount = tabs;
  fLineFeedCount += lineFeeds;
}

// Alternates between a run the encoder takes whole and the single character that stopped it. Each
// pass handles that character too, so a run of length zero still moves on. An unpaired surrogate
// raises EWriteError, with the text before it already written.
void TXmlStreamBuilder::WriteWideString(StringView S, bool UseCharRefs) {
  if (!fOutputSource) return;
  for (size_t i = 0; i < S.size(); ++i) {
    // As many characters as the encoding takes as they are, in one go; then the one
    // that stopped them, alone.
    Integer bytes = 0;
    bool plain = false;
    const size_t run = fOutputSource->WriteRun(S.substr(i), bytes, &plain);
    if (plain) {
      // Known from the encoding pass: one character and one column per unit.
      fByteCount += bytes;
      fCharacterCount += static_cast<Integer>(run);
      fColumnCount += static_cast<Integer>(run);
    } else {
      CountRun(S.substr(i, run), bytes);
    }
    i += run;
    if (i >= S.size()) break;
    uint32_t c = S[i];
    if (IsHighSurrogate(c)) {
      if (!IsSurrogatePairAt(S, i)) throw EWriteError(u"Invalid Character");
      c = CodePointOfPair(c, S[i + 1]);
      // Steps over the low half; the loop's own increment steps over the other unit.
      ++i;
    } else if (IsLowSurrogate(c)) {
      throw EWriteError(u"Invalid Character");
    }
    WriteCodePoint(c, UseCharRefs);
  }
}

// Each text is guarded alone: after an invalid character the rest of that text is dropped and
// reported, and the next text is still written unless the notification raises. UseCharRefs is true
// only for character data and attribute values, because a reference in a name, comment or CDATA
// section would not be read back as the character.
void TXmlStreamBuilder::WriteStrings(TXmlCustomReader* Reader, IDomLocator* Locator,
                                     std::initializer_list<StringView> Texts, bool UseCharRefs) {
  if (!fOutputSource) return;
  for (StringView t : Texts) {
    try {
      WriteWideString(t, UseCharRefs);
    } catch (const EWriteError&) {
      SendErrorNotification(Reader, ET_INVALID_CHARACTER, Locator, String(t), String());
    }
  }
}

// Needs the encoding to be set already, since the codec in force decides which option bit applies.
// ByteCount stays 0 when no mark is written.
void TXmlStreamBuilder::WriteBom(TXmlCustomReader*, IDomLocator*, Integer& ByteCount) {
  ByteCount = 0;
  if (!fOutputSource) return;
  const TUnicodeEncoder* codec = fOutputSource->Codec();
  bool wanted = (codec->IsUtf16() && (fUseByteOrderMark & bomUTF16)) ||
                (codec->IsUcs2() && (fUseByteOrderMark & bomUCS2)) ||
                (codec->IsUtf8() && (fUseByteOrderMark & bomUTF8));
  if (!wanted) return;
  try {
    ByteCount = fOutputSource->WriteByteOrderMark();
  } catch (const std::exception&) {
    throw EParserException(u"Signal Processing Exception");
  }
}

// Fires the after event that pairs with the before event of OpenAttListDecl, so one pair spans the
// whole list and not each attribute.
void TXmlStreamBuilder::CloseAttListDecl(TXmlCustomReader* Reader, IDomLocator* Locator) {
  if (!fAttListDeclIsOpen) return;
  WriteStrings(Reader, Locator, {u">"}, false);
  fAttListDeclIsOpen = false;
  DoAfterWrite(xmlAttributeDecl, Locator);
}

// Successive definitions for the same element share one declaration; a different element name
// closes the open one first.
void TXmlStreamBuilder::OpenAttListDecl(TXmlCustomReader* Reader, IDomLocator* Locator, const String& ElementName) {
  if (fAttListDeclIsOpen) {
    if (fCurrentAttListDeclName == ElementName) return;
    CloseAttListDecl(Reader, Locator);
  }
  DoBeforeWrite(xmlAttributeDecl, Locator);
  WriteStrings(Reader, Locator, {kLF, u"<!ATTLIST ", ElementName, kLF}, false);
  fCurrentAttListDeclName = ElementName;
  fAttListDeclIsOpen = true;
}

// The tag is left unfinished by the start signal so that attributes can still be added and an
// immediate end can turn it into an empty-element tag.
void TXmlStreamBuilder::CloseStartTag(TXmlCustomReader* Reader, IDomLocator* Locator, bool Empty) {
  if (!fStartElementIsOpen) return;
  WriteStrings(Reader, Locator, {Empty ? u"/>" : u">"}, false);
  fStartElementIsOpen = false;
  DoAfterWrite(xmlStartTag, Locator);
}

// Expects one of three signal kinds; the cast to the fragment signal relies on ProcessSignal
// having checked this.
void TXmlStreamBuilder::WriteStart(TXmlSignal* Signal) {
  TXmlCustomReader* reader = Signal->Reader();
  auto* doc = SignalAs<TXmlStartDocumentSignal>(Signal);
  auto* ext = SignalAs<TXmlStartExtDtdSignal>(Signal);
  fAttListDeclIsOpen = false;
  fByteCount = fCharacterCount = fColumnCount = fLineFeedCount = fTabCount = 0;
  // The start of an external DTD leaves the count of open elements alone.
  if (!ext) {
    fStartElementIsOpen = false;
    fOpenElementsCount = 0;
  }
  String own = doc ? doc->EncodingName
               : ext ? ext->EncodingName
                     : static_cast<TXmlStartDocumentFragmentSignal*>(Signal)->EncodingName;
  // The configured default wins over the encoding named by the signal; UTF-8 is the last resort.
  // The chosen name is also the one written in the declaration.
  String e = !fDefaultEncoding.empty() ? fDefaultEncoding : !own.empty() ? own : String(u"UTF-8");
  // On failure nothing is written and no write event fires, but the counters are already zeroed.
  if (!TrySetOutputEncoding(e)) {
    SendErrorNotification(reader, ET_ENCODING_NOT_SUPPORTED, Signal, e, String());
    return;
  }
  TDomPieceType piece = ext ? xmlTextDeclaration : xmlXmlDeclaration;
  DoBeforeWrite(piece, Signal);
  Integer bom = 0;
  WriteBom(reader, Signal, bom);
  // The mark adds to the bytes only, not to characters or columns.
  fByteCount = bom;
  // A fragment gets no declaration, though its events carry the XML declaration piece.
  if (fIncludeXmlDecl && (doc || ext)) {
    const String& version = doc ? doc->Version : ext->Version;
    WriteStrings(reader, Signal,
                 {u"<?xml version=\"", version.empty() ? StringView(u"1.0") : StringView(version), u"\" encoding=\"",
                  e, kQuot},
                 false);
    if (doc && doc->StandaloneDecl == STANDALONE_YES) WriteStrings(reader, Signal, {u" standalone=\"yes\""}, false);
    if (doc && doc->StandaloneDecl == STANDALONE_NO) WriteStrings(reader, Signal, {u" standalone=\"no\""}, false);
    WriteStrings(reader, Signal, {u"?>", ext ? StringView(kLF) : StringView()}, false);
  }
  DoAfterWrite(piece, Signal);
}

// The system identifier may hold a quotation mark and so gets a chosen quote: a"b is put in
// apostrophes. A public identifier may not contain one by the XML rules, so its quotes are fixed.
// The internal subset is written as it stands.
void TXmlStreamBuilder::WriteDoctype(TXmlDoctypeSignal* S) {
  TXmlCustomReader* reader = S->Reader();
  DoBeforeWrite(xmlDoctype, S);
  WriteStrings(reader, S, {u"<!DOCTYPE ", S->DoctypeName}, false);
  if (!S->SystemId.empty()) {
    StringView q = QuoteFor(S->SystemId);
    if (!S->PublicId.empty())
      WriteStrings(reader, S, {u" PUBLIC \"", S->PublicId, u"\" ", q, S->SystemId, q}, false);
    else
      WriteStrings(reader, S, {u" SYSTEM ", q, S->SystemId, q}, false);
  } else if (!S->PublicId.empty()) {
    WriteStrings(reader, S, {u" PUBLIC \"", S->PublicId, kQuot}, false);
  }
  if (!S->Data.empty())
    WriteStrings(reader, S, {u" [", S->Data, u"] >", kLF}, false);
  else
    WriteStrings(reader, S, {u" >", kLF}, false);
  DoAfterWrite(xmlDoctype, S);
}

// Adds one line to the element's open attribute list and leaves it open; the closing bracket comes
// with the next signal of another kind or another element.
void TXmlStreamBuilder::WriteAttributeDefinition(TXmlAttributeDefinitionSignal* S) {
  TXmlCustomReader* reader = S->Reader();
  OpenAttListDecl(reader, S, S->ElementName);
  WriteStrings(reader, S, {u"          ", S->AttributeName, u" "}, false);
  if (S->Enumeration.empty()) {
    WriteStrings(reader, S, {DataTypeKeyword(S->AttributeType), u" "}, false);
  } else {
    // Only the notation type needs a keyword before its names. The values a and b come out as "( a
    // | b ) ".
    if (S->AttributeType == AS_NOTATION_DATATYPE) WriteStrings(reader, S, {u"NOTATION "}, false);
    WriteStrings(reader, S, {u"("}, false);
    for (size_t i = 0; i < S->Enumeration.size(); ++i)
      WriteStrings(reader, S, {i ? u"|" : u"", u" ", S->Enumeration[i], u" "}, false);
    WriteStrings(reader, S, {u") "}, false);
  }
  switch (S->Constraint) {
    case AVC_FIXED: WriteStrings(reader, S, {u" #FIXED"}, false); break;
    case AVC_IMPLIED: WriteStrings(reader, S, {u" #IMPLIED"}, false); break;
    case AVC_REQUIRED: WriteStrings(reader, S, {u" #REQUIRED"}, false); break;
    case AVC_DEFAULT: break;
  }
  // Only these two constraints carry a value; it is written unescaped, in a quote chosen to suit
  // it.
  if (S->Constraint == AVC_DEFAULT || S->Constraint == AVC_FIXED) {
    StringView q = QuoteFor(S->DefaultValue);
    WriteStrings(reader, S, {u" ", q, S->DefaultValue, q, kLF}, false);
  }
}

// Shared by general entities, parameter entities and notations. The literal value is used only
// when both identifiers are empty, so an external identifier wins over a value; a null EntityValue
// marks a declaration that cannot have one.
void TXmlStreamBuilder::WriteExternalDecl(TXmlSignal* Signal, TDomPieceType Piece, StringView Head, StringView Name,
                                          const String& PublicId, const String& SystemId, const String* EntityValue,
                                          const String& NotationName) {
  TXmlCustomReader* reader = Signal->Reader();
  DoBeforeWrite(Piece, Signal);
  WriteStrings(reader, Signal, {kLF, Head, Name, u" "}, false);
  if (EntityValue && PublicId.empty() && SystemId.empty()) {
    StringView q = QuoteFor(*EntityValue);
    WriteStrings(reader, Signal, {q, *EntityValue, q}, false);
  } else if (!PublicId.empty() && !SystemId.empty()) {
    StringView q = QuoteFor(SystemId);
    WriteStrings(reader, Signal, {u"PUBLIC \"", PublicId, u"\" ", q, SystemId, q}, false);
  } else if (!PublicId.empty()) {
    WriteStrings(reader, Signal, {u" PUBLIC \"", PublicId, kQuot}, false);
  } else {
    StringView q = QuoteFor(SystemId);
    WriteStrings(reader, Signal, {u"SYSTEM ", q, SystemId, q}, false);
  }
  if (!NotationName.empty()) WriteStrings(reader, Signal, {u" NDATA ", NotationName}, false);
  WriteStrings(reader, Signal, {u">"}, false);
  DoAfterWrite(Piece, Signal);
}

void TXmlStreamBuilder::ProcessSignal(TXmlSignal* Signal) {
  TXmlCustomReader* reader = Signal->Reader();
  // Only another attribute definition may keep the attribute list open.
  if (!SignalAs<TXmlAttributeDefinitionSignal>(Signal)) CloseAttListDecl(reader, Signal);
  // Every other kind ends the start tag, even one that writes nothing, such as a prefix mapping.
  // Attributes must therefore follow their start element directly, and an empty text signal yields
  // a separate end tag instead of "/>".
  if (!SignalAs<TXmlAttributeSignal>(Signal) && !SignalAs<TXmlEndElementSignal>(Signal))
    CloseStartTag(reader, Signal, false);

  if (auto* s = SignalAs<TXmlPCDATASignal>(Signal)) {
    DoBeforeWrite(xmlPCDATA, s);
    StringView text = s->Data;
    if (HasAnyOf(text, kTextEscapes)) {
      // The member buffer is reused between signals; text becomes a view of it, so it must stay
      // unchanged until the write below is done.
      fEscaped.clear();
      AppendEscapedMarkupChars(text, false, true, fEscaped);
      text = fEscaped;
    }
    WriteStrings(reader, s, {text}, true);
    DoAfterWrite(xmlPCDATA, s);
  } else if (auto* s = SignalAs<TXmlStartElementSignal>(Signal)) {
    DoBeforeWrite(xmlStartTag, s);
    ++fOpenElementsCount;
    fStartElementIsOpen = true;
    WriteStrings(reader, s, {u"<", s->TagName}, false);
  } else if (auto* s = SignalAs<TXmlAttributeSignal>(Signal)) {
    // The blank goes out before the event, so a handler sees the counters at the attribute's name.
    WriteStrings(reader, s, {u" "}, false);
    DoBeforeWrite(xmlAttribute, s);
    WriteStrings(reader, s, {s->Name, u"=\""}, false);
    if (!HasAnyOf(s->Value, kAttributeEscapes))
      WriteStrings(reader, s, {s->Value}, true);
    else
      WriteStrings(reader, s, {EscapeXmlAttributeValue(s->Value)}, true);
    WriteStrings(reader, s, {kQuot}, false);
    DoAfterWrite(xmlAttribute, s);
  } else if (auto* s = SignalAs<TXmlEndElementSignal>(Signal)) {
    DoBeforeWrite(xmlEndTag, s);
    // A tag still open here had no content and is closed as "/>". Its after event then fires
    // between the before and after events of the end tag.
    if (fStartElementIsOpen)
      CloseStartTag(reader, s, true);
    else
      WriteStrings(reader, s, {u"</", s->TagName, u">"}, false);
    // The line feed follows only the outermost element: in <a><b/></a> the count goes from 2 to 1
    // without one, then to 0 with one. The test for a positive count keeps a surplus end signal
    // from taking it below zero.
    if (fOpenElementsCount > 0 && --fOpenElementsCount == 0) WriteStrings(reader, s, {kLF}, false);
    DoAfterWrite(xmlEndTag, s);
  } else if (SignalAs<TXmlStartDocumentSignal>(Signal) || SignalAs<TXmlStartDocumentFragmentSignal>(Signal) ||
             SignalAs<TXmlStartExtDtdSignal>(Signal)) {
    WriteStart(Signal);
  } else if (auto* s = SignalAs<TXmlCDATASignal>(Signal)) {
    DoBeforeWrite(xmlCDATA, s);
    WriteStrings(reader, s, {u"<![CDATA[", s->Data, u"]]>"}, false);
    DoAfterWrite(xmlCDATA, s);
  } else if (auto* s = SignalAs<TXmlCommentSignal>(Signal)) {
    DoBeforeWrite(xmlComment, s);
    // The line feed is added only outside elements; inside one it would become character data of
    // the document. Processing instructions follow the same rule.
    WriteStrings(reader, s, {u"<!--", s->Data, u"-->", fOpenElementsCount == 0 ? kLF : u""}, false);
    DoAfterWrite(xmlComment, s);
  } else if (auto* s = SignalAs<TXmlProcessingInstructionSignal>(Signal)) {
    DoBeforeWrite(xmlProcessingInstruction, s);
    WriteStrings(reader, s, {u"<?", s->Target}, false);
    if (!s->Data.empty()) WriteStrings(reader, s, {u" ", s->Data}, false);
    WriteStrings(reader, s, {u"?>", fOpenElementsCount == 0 ? kLF : u""}, false);
    DoAfterWrite(xmlProcessingInstruction, s);
  } else if (auto* s = SignalAs<TXmlEntityRefSignal>(Signal)) {
    DoBeforeWrite(xmlEntityRef, s);
    WriteStrings(reader, s, {u"&", s->EntityName, u";"}, false);
    DoAfterWrite(xmlEntityRef, s);
  } else if (auto* s = SignalAs<TXmlDoctypeSignal>(Signal)) {
    WriteDoctype(s);
  } else if (auto* s = SignalAs<TXmlStartIntDtdSignal>(Signal)) {
    (void)s;
    // Writes nothing itself; it puts the output back to the default encoding for the declarations
    // that follow.
    ApplyDefaultEncoding();
    fAttListDeclIsOpen = false;
  } else if (auto* s = SignalAs<TXmlElementTypeDeclarationSignal>(Signal)) {
    DoBeforeWrite(xmlElementDecl, s);
    WriteStrings(reader, s, {kLF, u"<!ELEMENT ", s->ElementName, u" ", s->Data, u" >"}, false);
    DoAfterWrite(xmlElementDecl, s);
  } else if (auto* s = SignalAs<TXmlAttributeDefinitionSignal>(Signal)) {
    WriteAttributeDefinition(s);
  } else if (auto* s = SignalAs<TXmlEntityDeclarationSignal>(Signal)) {
    WriteExternalDecl(s, xmlEntityDecl, u"<!ENTITY ", s->EntityName, s->PublicId, s->SystemId, &s->EntityValue,
                      s->NotationName);
  } else if (auto* s = SignalAs<TXmlNotationDeclarationSignal>(Signal)) {
    WriteExternalDecl(s, xmlNotationDecl, u"<!NOTATION ", s->NotationName, s->PublicId, s->SystemId, nullptr,
                      String());
  } else if (auto* s = SignalAs<TXmlParameterEntityDeclarationSignal>(Signal)) {
    WriteExternalDecl(s, xmlParameterEntityDecl, u"<!ENTITY % ", s->EntityName, s->PublicId, s->SystemId,
                      &s->EntityValue, String());
  } else if (SignalAs<TXmlSkippedEntitySignal>(Signal) || SignalAs<TXmlStartPrefixMappingSignal>(Signal) ||
             SignalAs<TXmlEndPrefixMappingSignal>(Signal)) {
    // nothing to write
  } else if (SignalAs<TXmlCompletedSignal>(Signal)) {
    // The counters are left standing, so the totals can still be read after completion.
    ApplyDefaultEncoding();
    fAttListDeclIsOpen = false;
    fStartElementIsOpen = false;
    fOpenElementsCount = 0;
  } else if (SignalAs<TXmlAbortedSignal>(Signal)) {
    Reset();
  } else {
    // A signal kind without a branch above raises, so a new one needs a branch here even if it
    // writes nothing.
    RaiseInternalParserException();
  }
}

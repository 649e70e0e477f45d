/*
 * Reads XML text in one forward pass and hands it to the next handler as a stream of signals. Run
 * opens the tokenizer, sends the start signal, lets ParseTokens turn each token into signals and
 * closes with a completed signal, or with an aborted one once something throws. Start tags and
 * document type declarations arrive as a single token each and are taken apart here. Problems go
 * through SendErrorNotification, which either returns, so that reading goes on, or throws, which
 * unwinds to Run and makes the result false. The attribute names seen and the empty element's name
 * live in members so that their storage is used again.
 */
#include "nx/nrtl/dom/uRtlXmlReaders.h"

#include <algorithm>
#include <unordered_set>

#include "nx/nrtl/base/uRtlDomExceptions.h"
#include "nx/nrtl/base/uRtlXmlRules.h"
#include "platform/text/Uri.h"

// ---------------------------------------------------------------------------
// TXmlCustomReader

TXmlCustomReader::~TXmlCustomReader() { SetDOMImpl(nullptr); }

// Registers for free notification, so that Notification can clear the pointer when the
// implementation is destroyed first. The old registration is withdrawn before the pointer changes;
// the destructor passes nullptr for the same purpose.
void TXmlCustomReader::SetDOMImpl(TDomImplementation* Value) {
  if (fDOMImpl == Value) return;
  if (fDOMImpl) RemoveFreeNotification(fDOMImpl);
  fDOMImpl = Value;
  if (fDOMImpl) FreeNotification(fDOMImpl);
}

void TXmlCustomReader::SetNextHandler(TXmlCustomHandler* Value) {
  if (fNextHandler == Value) return;
  if (fNextHandler) RemoveFreeNotification(fNextHandler);
  fNextHandler = Value;
  if (fNextHandler) FreeNotification(fNextHandler);
}

void TXmlCustomReader::Notification(TComponent* AComponent, TOperation Operation) {
  TDomBaseComponent::Notification(AComponent, Operation);
  if (Operation != TOperation::opRemove) return;
  // The dying component is compared by address and not called. Both pointers are tested, since
  // both are watched through the same mechanism.
  if (AComponent == fNextHandler) fNextHandler = nullptr;
  if (AComponent == fDOMImpl) fDOMImpl = nullptr;
}

// Every failure ends the same way: S is empty and Error says the resource was not found. The error
// is set before anything is tried, so a reader without an implementation gives that answer too.
void TXmlCustomReader::ResolveResource(const String& BaseURI, const String& PublicId, const String& SystemId,
                                       String& S, TXmlErrorType& Error) {
  S.clear();
  Error = ET_EXT_ENTITY_RESOURCE_NOT_FOUND;
  if (!fDOMImpl) return;
  // Local copies are handed over, so the caller's ids stay as they were whatever the call does
  // with its arguments.
  String pub = PublicId, sys = SystemId;
  try {
    fDOMImpl->ResolveResourceAsWideString(BaseURI, pub, sys, S, Error);
  } catch (const Exception&) {
    // No resolver, or bytes that do not decode: the resource cannot be had.
    S.clear();
    Error = ET_EXT_ENTITY_RESOURCE_NOT_FOUND;
  }
  // The limit is 16 * 1024 * 1024 = 16777216 units: a text of exactly that length is kept, one
  // unit more discards it whole, as it is not cut short.
  if (S.size() > XML_MAX_EXTERNAL_RESOURCE_CHARS) {
    S.clear();
    Error = ET_EXT_ENTITY_RESOURCE_NOT_FOUND;
  }
}

// Returning means go on, throwing means stop. With reporting off, fatal kinds throw and the others
// vanish silently. With reporting on, the implementation's HandleError decides, even for a fatal
// error; without an implementation the severity does. Callers must therefore leave their state
// usable for the case that this returns.
void TXmlCustomReader::SendErrorNotification(TXmlErrorType XmlErrorType, IDomLocator* Location, const String& Code,
                                             const String& Clue) {
  if (!fErrorReportingEnabled) {
    if (IsXmlFatalKind(XmlErrorType)) throw EParserException(u"Signal Processing Exception");
    return;
  }
  std::unique_ptr<TDomError> error(TDomError::CreateFromLocator(XmlErrorType, Location, Code, Clue));
  bool go = fDOMImpl ? fDOMImpl->HandleError(this, error.get())
                     : error->Severity() != DOM_SEVERITY_FATAL_ERROR;
  if (!go) throw EParserException(u"Signal Processing Exception");
}

String ResolveRelativeUriOrSelf(const String& base, const String& reference) {
  if (base.empty()) return reference;
  String r = ResolveRelativeUri(base, reference);
  return r.empty() ? reference : r;
}

// ---------------------------------------------------------------------------
// TXmlStandardDocReader

bool TXmlStandardDocReader::Parse(TXmlInputSource* InputSource) { return Run(InputSource, InputSource); }

// No input counts as an empty fragment: the result is true and no signal is sent, not even a start
// or completed one.
bool TXmlStandardDocReader::ParseFragment(TXmlSimpleInputSource* InputSource) {
  if (!InputSource) return true;
  return Run(InputSource, nullptr);
}

// DocSource selects the mode: given, it is the same object as InputSource and supplies the
// declaration's values for a document; nullptr means a fragment. The tokenizer is declared outside
// the try block because the aborted signal still needs it as its location. It is null there when
// its construction was what failed.
bool TXmlStandardDocReader::Run(TXmlSimpleInputSource* InputSource, TXmlInputSource* DocSource) {
  std::unique_ptr<TXmlDocTokenizer> tokenizer;
  try {
    tokenizer = std::make_unique<TXmlDocTokenizer>(InputSource);
    if (DocSource)
      Send<TXmlStartDocumentSignal>(tokenizer.get(), [&](TXmlStartDocumentSignal& s) {
        s.InputEncoding = DocSource->InputEncoding();
        s.Version = DocSource->XmlVersion();
        s.EncodingName = DocSource->XmlEncoding();
        s.StandaloneDecl = DocSource->XmlStandalone();
      });
    else
      Send<TXmlStartDocumentFragmentSignal>(tokenizer.get(), [&](TXmlStartDocumentFragmentSignal& s) {
        s.EncodingName = InputSource->InputEncoding();
      });
    ParseTokens(tokenizer.get());
    Send<TXmlCompletedSignal>(tokenizer.get(), [](TXmlCompletedSignal&) {});
    return true;
  } catch (const std::exception&) {
    // A handler may throw again while it is told of the abort; the inner try keeps that from
    // leaving Run, whose callers expect false.
    try {
      Send<TXmlAbortedSignal>(tokenizer.get(), [](TXmlAbortedSignal&) {});
    } catch (const std::exception&) {
      // The run is over either way; the result tells the caller.
    }
    return false;
  }
}

// The end-of-source token passes through the switch once without effect before the loop ends. A
// problem is reported before its token is handled, so when the report returns, the token is still
// delivered. Long texts are swapped into the signal instead of copied, so v must not be read after
// such a swap.
void TXmlStandardDocReader::ParseTokens(TXmlDocTokenizer* T) {
  while (T->TokenType() != XML_END_OF_SOURCE_TOKEN) {
    T->Next();
    if (T->ErrorType() != ET_NONE) SendErrorNotification(T->ErrorType(), T, T->TokenValue(), T->Clue());
    const String& v = T->TokenValue();
    switch (T->TokenType()) {
      case XML_CDATA_TOKEN:
        Send<TXmlCDATASignal>(T, [&](TXmlCDATASignal& s) { T->SwapTokenValue(s.Data); });
        break;
      case XML_CHAR_REF_DEC_TOKEN:
        SendCharRefSignal(T, v, false);
        break;
      case XML_CHAR_REF_HEX_TOKEN:
        SendCharRefSignal(T, v, true);
        break;
      case XML_COMMENT_TOKEN:
        Send<TXmlCommentSignal>(T, [&](TXmlCommentSignal& s) { T->SwapTokenValue(s.Data); });
        break;
      case XML_DOCTYPE_TOKEN:
        ParseDoctypeToken(T, v);
        break;
      case XML_EMPTY_ELEMENT_TAG_TOKEN:
        ParseEmptyElementTagToken(T, v);
        break;
      case XML_END_TAG_TOKEN:
        Send<TXmlEndElementSignal>(T, [&](TXmlEndElementSignal& s) { T->SwapTokenValue(s.TagName); });
        break;
      case XML_ENTITY_REF_TOKEN:
        Send<TXmlEntityRefSignal>(T, [&](TXmlEntityRefSignal& s) { T->SwapTokenValue(s.EntityName); });
        break;
      case XML_PCDATA_TOKEN:
        Send<TXmlPCDATASignal>(T, [&](TXmlPCDATASignal& s) { T->SwapTokenValue(s.Data); });
        break;
      case XML_PI_TOKEN: {
        // The target runs to the first white space, and the white space behind it belongs to
        // neither part: "sort  by name" gives target "sort" and data "by name". Without white
        // space the data is empty.
        size_t i = 0;
        while (i < v.size() && !IsXmlWhiteSpace(v[i])) ++i;
        String target = v.substr(0, i);
        while (i < v.size() && IsXmlWhiteSpace(v[i])) ++i;
        String data = v.substr(i);
        Send<TXmlProcessingInstructionSignal>(T, [&](TXmlProcessingInstructionSignal& s) {
          s.Target = target;
          s.Data = data;
        });
        break;
      }
      case XML_START_TAG_TOKEN:
        ParseStartTagToken(T, v, nullptr);
        break;
      case XML_START_OF_SOURCE_TOKEN:
      case XML_END_OF_SOURCE_TOKEN:
        break;
    }
  }
}

// Text is the tag's name and attributes. The element signal goes out first, then one signal for
// each attribute in order of writing: a x="1" y='2' gives a, x, y. A problem found among the
// attributes ends the tag, so if its report returns, the attributes already sent stand and the
// rest are dropped.
void TXmlStandardDocReader::ParseStartTagToken(IDomLocator* Location, const String& Text, String* TagName) {
  const char16_t* const t = Text.data();
  const size_t n = Text.size();
  size_t i = 0;
  auto skipWs = [&] {
    while (i < n && IsXmlWhiteSpace(t[i])) ++i;
  };
  // A name of ASCII name characters is proven here, in the pass that finds its end;
  // any other is left to the well-formedness stage.
  bool start = false;
  i = XmlAsciiNameLength(t, n, start);
  const bool tagProven = start && (i == n || IsXmlWhiteSpace(t[i]));
  // The ASCII run stopped at some other character, or did not start like a name. In "naïve" it
  // stops behind "na", and this loop carries on to the white space, so the whole word is still
  // sent, but unproven.
  if (!tagProven)
    while (i < n && !IsXmlWhiteSpace(t[i])) ++i;
  if (TagName) TagName->assign(t, i);
  // A lent signal comes with its texts empty: they are appended to.
  Send<TXmlStartElementSignal>(Location, [&](TXmlStartElementSignal& s) {
    s.TagName.append(t, i);
    s.NameProven = tagProven;
  });
  skipWs();
  // The names given so far, for the test of a name given twice; a set once there are
  // many, so that a tag with thousands of attributes stays linear.
  std::vector<StringView>& names = fSeenNames;
  // The views point into the text of an earlier tag, so they must go before the first comparison.
  names.clear();
  // An empty set is also what tells the test below to search the vector, so a set left filled
  // would switch the mode for this tag.
  if (!fManyNames.empty()) fManyNames.clear();
  // Returns true for a repeated name and otherwise remembers it. Up to 16 names are searched one
  // by one; the 17th distinct name copies all 17 into the set, and from then on the set alone is
  // asked and filled.
  auto given = [&](StringView name) {
    if (!fManyNames.empty()) return !fManyNames.insert(name).second;
    for (StringView seen : names)
      if (seen == name) return true;
    names.push_back(name);
    if (names.size() > 16) fManyNames.insert(names.begin(), names.end());
    return false;
  };
  while (i < n) {
    const size_t first = i;
    i += XmlAsciiNameLength(t + i, n - i, start);
    const bool nameProven = start && (i == n || IsXmlWhiteSpace(t[i]) || t[i] == u'=');
    if (!nameProven)
      while (i < n && !IsXmlWhiteSpace(t[i]) && t[i] != u'=') ++i;
    StringView name(t + first, i - first);
    skipWs();
    if (i >= n || t[i] != u'=') return SendErrorNotification(ET_MISSING_EQUALITY_SIGN, Location, {}, u"=");
    ++i;
    skipWs();
    if (i >= n || (t[i] != u'"' && t[i] != u'\''))
      return SendErrorNotification(ET_MISSING_QUOTATION_MARK, Location, {}, u"\"");
    char16_t q = t[i++];
    // The value up to its closing quote, and whether it holds only what needs no
    // closer look (no reference, no "<", XML characters only) found on the way.
    const size_t plain = i + PlainAttributeValueLength(t + i, n - i, q);
    const bool valueProven = plain < n && t[plain] == q;
    // The quick scan stops at the closing quote at the latest, so the search can resume where it
    // stopped. In x="a&amp;b" it stops at "&": the quote is then found from there, and the value
    // is sent whole but unproven.
    const char16_t* closing = valueProven ? t + plain : std::char_traits<char16_t>::find(t + plain, n - plain, q);
    if (!closing) return SendErrorNotification(ET_MISSING_QUOTATION_MARK, Location, {}, String(1, q));
    const size_t close = static_cast<size_t>(closing - t);
    StringView value(t + i, close - i);
    // Tested before sending, so the second x of x="1" x="2" reaches no handler.
    if (given(name)) return SendErrorNotification(ET_DOUBLE_ATTRIBUTE_NAME, Location, String(name));
    Send<TXmlAttributeSignal>(Location, [&](TXmlAttributeSignal& s) {
      s.Name.append(name);
      s.Value.append(value);
      s.DataType = AS_STRING_DATATYPE;
      // Both halves must be proven, as this one flag makes the attribute's check skip the name
      // test and the value scan together.
      s.Proven = nameProven && valueProven;
    });
    i = close + 1;
    // In x="1"y="2" the missing space is noticed after x has been sent.
    if (i < n && !IsXmlWhiteSpace(t[i])) return SendErrorNotification(ET_MISSING_WHITE_SPACE, Location, {}, u" ");
    skipWs();
  }
}

// The end signal follows even when the attributes were cut short by a reported problem, so the
// element that was started is also closed.
void TXmlStandardDocReader::ParseEmptyElementTagToken(IDomLocator* Location, const String& Text) {
  ParseStartTagToken(Location, Text, &fTagName);
  Send<TXmlEndElementSignal>(Location, [&](TXmlEndElementSignal& s) { s.TagName.append(fTagName); });
}

// Turns the digits into a number and sends the character as text: "41" in hex is 4 * 16 + 1 = 65,
// an "A". No digits, a foreign digit, a value above 0x10FFFF or a code point that AppendCodePoint
// refuses all lead to the one error, with the reference written out again as its code. The range
// test after each digit also keeps the sum from overflowing.
void TXmlStandardDocReader::SendCharRefSignal(IDomLocator* Location, const String& Digits, bool Hex) {
  String text;
  bool ok = !Digits.empty();
  uint64_t value = 0;
  for (char16_t c : Digits) {
    if (!ok) break;
    uint32_t d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (Hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else if (Hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else {
      ok = false;
      break;
    }
    value = value * (Hex ? 16 : 10) + d;
    if (value > 0x10FFFF) ok = false;  // beyond Unicode: rejected here
  }
  if (ok) {
    try {
      AppendCodePoint(text, static_cast<uint32_t>(value));
    } catch (const EConvertError&) {
      ok = false;
    }
  }
  if (!ok) {
    SendErrorNotification(ET_INVALID_CHAR_REF, Location, (Hex ? u"&#x" : u"&#") + Digits + u";");
    return;
  }
  Send<TXmlPCDATASignal>(Location, [&](TXmlPCDATASignal& s) {
    s.Data.swap(text);
    s.CharRefGenerated = true;
  });
}

// Cuts the declaration with a tokenizer of its own that starts at the outer token's position, so
// that problems inside are reported at their place in the input. The signal is sent after the last
// token, so a declaration with a reported problem yields none.
void TXmlStandardDocReader::ParseDoctypeToken(IDomLocator* Location, const String& Text) {
  TXmlDoctypeDeclTokenizer t(Text, Location->Uri(), Location->StartByteNumber(), Location->StartCharNumber() - 1,
                             Location->StartColumnNumber() - 1, Location->StartTabsInLine(),
                             Location->StartLineNumber());
  String name, pubId, sysId, subset;
  Int64 sb = 0, sc = 0, scol = 0, sline = 0;
  while (t.TokenType() != DOCTYPE_END_OF_SOURCE_TOKEN) {
    t.Next();
    if (t.ErrorType() != ET_NONE) {
      SendErrorNotification(t.ErrorType(), &t, t.TokenValue(), t.Clue());
      return;
    }
    switch (t.TokenType()) {
      case DOCTYPE_NAME_TOKEN: name = t.TokenValue(); break;
      case DOCTYPE_PUBID_TOKEN: pubId = t.TokenValue(); break;
      case DOCTYPE_SYSID_TOKEN: sysId = t.TokenValue(); break;
      case DOCTYPE_INTSUBSET_TOKEN:
        subset = t.TokenValue();
        sb = t.StartByteNumber();
        sc = t.StartCharNumber() - 1;
        scol = t.StartColumnNumber() - 1;
        sline = t.StartLineNumber() - (scol == -1 ? 1 : 0);
        break;
      default: break;
    }
  }
  Send<TXmlDoctypeSignal>(Location, [&](TXmlDoctypeSignal& s) {
    s.DoctypeName = name;
    s.PublicId = pubId;
    s.SystemId = sysId;
    s.Data = subset;
    s.IntSubsetStartByteNumber = sb;
    s.IntSubsetStartCharNumber = sc;
    s.IntSubsetStartColumn = scol;
    s.IntSubsetStartLine = sline;
  });
}

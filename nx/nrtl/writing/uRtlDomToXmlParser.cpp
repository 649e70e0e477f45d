/*
 * Writing is set up as a chain: the DOM reader walks the node and passes each piece to the
 * serializer, either directly or through the well-formedness test handler. WriteToStream does the
 * work for one call, and the two string methods run it on a memory stream and convert the bytes.
 * The serializer holds an output source only while a WriteToStream call is walking.
 */
#include "nx/nrtl/writing/uRtlDomToXmlParser.h"

#include "platform/text/CodePages.h"

TDomToXmlParser::TDomToXmlParser(TComponent* AOwner) : TXmlCustomParser(AOwner) {
  fDomReader = new TXmlStandardDomReader(this);
  fStreamBuilder = new TXmlStreamBuilder(this);
  fWFTestHandler = new TXmlWFTestHandler(this);
  fWFTestHandler->SetNextHandler(fStreamBuilder);
  fDomReader->SetNextHandler(fStreamBuilder);
}

void TDomToXmlParser::SetDOMImpl(TDomImplementation* Value) {
  TXmlCustomParser::SetDOMImpl(Value);
  fDomReader->SetDOMImpl(Value);
}

void TDomToXmlParser::SetErrorReportingEnabled(bool Value) {
  TXmlCustomParser::SetErrorReportingEnabled(Value);
  fDomReader->SetErrorReportingEnabled(Value);
}

void TDomToXmlParser::SetStrictErrorChecking(bool Value) {
  // The strict setting has no field of its own: it is whichever handler the reader is linked to.
  // Both routes end in the serializer.
  fDomReader->SetNextHandler(Value ? static_cast<TXmlCustomHandler*>(fWFTestHandler) : fStreamBuilder);
}

bool TDomToXmlParser::WriteToStream(TDomNode* WNode, const String& Encoding, TStream* Destination) {
  if (!DOMImpl()) throw EAccessViolation(u"DOMImplementation not specified.");
  if (!Destination) throw EAccessViolation(u"Destination stream not specified.");
  if (!WNode) throw EAccessViolation(u"Source node not specified.");
  fDomReader->SetDOMImpl(DOMImpl());
  fStreamBuilder->SetDefaultEncoding(fUseActiveCodePage ? u"windows-" + IntToStr(CP_SYSTEM_ANSI) : Encoding);
  auto source = std::make_unique<TXmlOutputSource>(Destination, BufferSize());
  source->SetWriteLFOption(fWriteLFOption);
  fStreamBuilder->SetOutputSource(source.get());
  bool result;
  try {
    fWFTestHandler->Reset();
    result = fDomReader->Parse(WNode);
  } catch (...) {
    // The source is a local object, so the serializer must drop its pointer before the source is
    // destroyed.
    fStreamBuilder->SetOutputSource(nullptr);
    throw;
  }
  fStreamBuilder->SetOutputSource(nullptr);
  // A write that fails here (a full disk, say) must not pass for success.
  source->FlushBuffer();
  return result;
}

bool TDomToXmlParser::WriteToString(TDomNode* WNode, const String& Encoding, String& S) {
  TMemoryStream stream;
  bool result = WriteToStream(WNode, Encoding, &stream);
  S = CodePageToString(std::string_view(static_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size())),
                       CP_ACP);
  return result;
}

bool TDomToXmlParser::WriteToWideString(TDomNode* WNode, String& S) {
  TMemoryStream stream;
  bool result = WriteToStream(WNode, u"UTF-16LE", &stream);
  auto* b = static_cast<const uint8_t*>(stream.Memory());
  // Halving drops an odd last byte. The bytes 41 00 become the unit 0x0041.
  size_t n = static_cast<size_t>(stream.Size()) / 2;
  S.resize(n);
  for (size_t i = 0; i < n; ++i) S[i] = static_cast<char16_t>(b[2 * i] | (b[2 * i + 1] << 8));
  return result;
}

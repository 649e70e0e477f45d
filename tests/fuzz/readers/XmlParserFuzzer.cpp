// Fuzz target for the XML parser: any byte string is parsed into a document (with
// its internal DTD subset read into a model), validated against it and written out
// again; the parse may fail, but it must neither crash nor leak nor let anything but
// the engine's own exceptions escape. The input's length picks the reader's buffer size
// (small ones put every kind of token across buffer ends) and the output encoding.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "nx/nrtl/writing/uRtlDomToXmlParser.h"
#include "nx/nrtl/dom/uRtlXmlParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  constexpr Integer kBufSizes[] = {4096, 0, 1, 5, 16, 64, 100};
  const Integer bufSize = kBufSizes[size % 7];
  const char16_t* const kEncodings[] = {u"UTF-8", u"UTF-16LE", u"ISO-8859-2"};
  const char16_t* const outEncoding = kEncodings[size % 3];
  std::string bytes(reinterpret_cast<const char*>(data), size);
  TDomImplementation impl(nullptr);
  impl.OnError = [](TObject*, TDomError*, bool& go) { go = true; };  // read as far as possible
  TXmlToDomParser parser(nullptr);
  parser.SetDOMImpl(&impl);
  try {
    std::istringstream in(bytes);
    TXmlInputSource src(&in, String(), u"file:///fuzz.xml", bufSize, String(), false);
    TDomDocument* doc = parser.Parse(&src);
    if (doc && doc->DoctypeDecl()) {
      TDtdToDtdModelParser dtd(nullptr);
      dtd.SetDOMImpl(&impl);
      dtd.SetTargetDtdModel(doc->ValidationAgent()->DtdModel());
      dtd.ParseDocTypeDecl(doc->DoctypeDecl(), false, true);
    }
    // Validation against the document's own DTD, keeping the tree and rewriting it.
    if (doc) {
      doc->ValidationAgent()->ValidateDocument(erExpand);
      doc->ValidationAgent()->ValidateDocument(erReplace);
      TDomToXmlParser writer(nullptr);
      writer.SetDOMImpl(&impl);
      writer.SetBufferSize(bufSize < 1024 ? 1024 : bufSize);  // the least it takes
      TMemoryStream out;
      writer.WriteToStream(doc, outEncoding, &out);
    }
  } catch (const Exception&) {
  }
  // The same bytes as text in memory, and as content inserted into a fragment.
  try {
    String text = Utf8ToString(bytes);
    TXmlInputSource src(text, String(), String(), bufSize, false);
    TDomDocument* doc = parser.Parse(&src);
    if (doc) {
      TXmlInputSource again(text, String(), String(), 4096, false);
      parser.ParseWithContext(&again, doc->DocumentElement(), ACTION_APPEND_AS_CHILDREN);
    }
  } catch (const Exception&) {
  }
  return 0;
}

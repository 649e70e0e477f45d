// Fuzz target for the XML parser: any byte string is parsed into a document (with
// its internal DTD subset read into a model) and validated against it; the parse may
// fail, but it must neither crash nor leak nor let anything but the engine's own
// exceptions escape.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "nx/nrtl/uRtlXmlParsers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  TDomImplementation impl(nullptr);
  impl.OnError = [](TObject*, TDomError*, bool& go) { go = true; };  // read as far as possible
  TXmlToDomParser parser(nullptr);
  parser.SetDOMImpl(&impl);
  try {
    std::istringstream in(bytes);
    TXmlInputSource src(&in, String(), u"file:///fuzz.xml", 4096, String(), false);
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
    }
  } catch (const Exception&) {
  }
  // The same bytes as text in memory, and as content inserted into a fragment.
  try {
    String text = Utf8ToString(bytes);
    TXmlInputSource src(text, String(), String(), 4096, false);
    TDomDocument* doc = parser.Parse(&src);
    if (doc) {
      TXmlInputSource again(text, String(), String(), 4096, false);
      parser.ParseWithContext(&again, doc->DocumentElement(), ACTION_APPEND_AS_CHILDREN);
    }
  } catch (const Exception&) {
  }
  return 0;
}

// nxxmltrain: the training run of the release build's profile-guided build of the XML
// engine (scripts/build-release.sh). It loads and writes XML the ways the module and
// its callers do, so the compiler learns which paths of the engine are the common
// ones: documents of its own making (elements with attributes, text with entity and
// character references, comments, CDATA sections, processing instructions, text in
// several scripts, a deep nesting), in UTF-8 and in UTF-16, read with references kept
// and expanded, each written back in both encodings; then every file named on the
// command line. A file that does not load is reported and the run goes on; the exit
// status is 1 when anything failed.
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "nx/nrtl/xpath/uRtlDomCore_4_3.h"
#include "nx/nrtl/writing/uRtlDomToXmlParser.h"
#include "nx/nrtl/dom/uRtlXmlParsers.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "platform/text/Encoding.h"
#include "platform/runtime/SysUtils.h"

namespace {

// A document of records of mixed content, about aBytes long.
std::string MixedDocument(size_t aBytes, unsigned aSeed) {
  std::mt19937 random(aSeed);
  static const char* const kWords[] = {"suma",   "účet",  "príkaz", "Košice", "dátum", "mena",  "EUR",
                                       "0308",   "väzba", "Größe",  "café",   "北京",   "řádek", "q",
                                       "2024.5", "IBAN",  "zľava",  "π",      "€",     "ok"};
  auto word = [&] { return std::string(kWords[random() % (sizeof kWords / sizeof *kWords)]); };
  auto words = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + word();
    return s;
  };
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- training -->\n<items count=\"many\">\n";
  for (int n = 0; s.size() < aBytes; ++n) {
    s += "  <item no=\"" + std::to_string(n) + "\" type=\"" + word() + "\" state='" + (n % 4 ? "open" : "done") +
         "'>\n";
    s += "    <label>" + words(1 + n % 5) + "</label>\n";
    s += "    <note>" + words(3) + " &amp; " + words(2) + " &#" + std::to_string(0x100 + n % 300) + "; <b>" + word() +
         "</b> &quot;" + word() + "&quot; &#x41;&gt;</note>\n";
    s += "    <amounts>";
    for (int k = 0; k < 1 + n % 6; ++k)
      s += "<amount cur=\"EUR\" k=\"" + std::to_string(k) + "\">" + std::to_string(random() % 1000000) + "</amount>";
    s += "</amounts>\n";
    if (n % 5 == 0) s += "    <!-- " + words(2) + " -->\n";
    if (n % 9 == 0) s += "    <data><![CDATA[" + words(2) + " <x> & ]]></data>\n";
    if (n % 17 == 0) s += "    <?check " + word() + "?>\n";
    s += "    <empty/><deeper><x><y z=\"" + word() + "\">" + word() + "</y></x></deeper>\n";
    s += "  </item>\n";
  }
  return s + "</items>\n";
}

std::string DeepDocument(int aDepth) {
  std::string s = "<?xml version=\"1.0\"?>\n";
  for (int i = 0; i < aDepth; ++i) s += "<d i=\"" + std::to_string(i) + "\">" + std::to_string(i);
  for (int i = 0; i < aDepth; ++i) s += "</d>";
  return s + "\n";
}

// The same document in UTF-16LE with its byte order mark.
std::string Utf16Document(const std::string& aUtf8) {
  std::string body = aUtf8;
  const std::string from = "encoding=\"UTF-8\"";
  if (size_t p = body.find(from); p != std::string::npos) body.replace(p, from.size(), "encoding=\"UTF-16\"");
  const TEncoding* utf16 = TEncoding::Unicode();
  TBytes out = utf16->GetPreamble();
  const TBytes text = utf16->GetBytes(Utf8ToString(body));
  out.insert(out.end(), text.begin(), text.end());
  return std::string(out.begin(), out.end());
}

bool LoadAndWrite(const std::string& aName, const std::string& aBytes) {
  TDomImplementation impl;
  bool ok = true;
  for (bool keepRefs : {false, true}) {
    TXmlToDomParser parser(nullptr);
    parser.SetDOMImpl(&impl);
    parser.SetKeepEntityRefs(keepRefs);
    std::istringstream in(aBytes);
    TXmlInputSource source(&in, String(), u"file:///train.xml", 65536, String(), false);
    TDomDocument* doc = nullptr;
    try {
      doc = parser.Parse(&source);
    } catch (const std::exception& e) {
      std::cerr << aName << ": " << e.what() << "\n";
    }
    if (!doc) {
      std::cerr << aName << ": the document did not load\n";
      return false;
    }
    for (const char16_t* encoding : {u"UTF-8", u"UTF-16LE"}) {
      TDomToXmlParser writer(nullptr);
      writer.SetDOMImpl(&impl);
      writer.SetBufferSize(65536);
      TMemoryStream out;
      if (!writer.WriteToStream(doc, encoding, &out)) {
        std::cerr << aName << ": the document was not written\n";
        ok = false;
      }
    }
    TObject::Free(doc);
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool ok = true;
  const std::string mixed = MixedDocument(3u << 20, 2024);
  ok &= LoadAndWrite("mixed UTF-8", mixed);
  ok &= LoadAndWrite("mixed UTF-16", Utf16Document(mixed));
  ok &= LoadAndWrite("deep", DeepDocument(3000));
  for (int i = 1; i < argc; ++i) {
    TBytes bytes;
    try {
      bytes = TNRLMemoryStream::LoadFileToBytes(Utf8ToString(argv[i]));
    } catch (const std::exception& e) {
      std::cerr << argv[i] << ": " << e.what() << "\n";
      ok = false;
      continue;
    }
    ok &= LoadAndWrite(argv[i], std::string(bytes.begin(), bytes.end()));
  }
  return ok ? 0 : 1;
}

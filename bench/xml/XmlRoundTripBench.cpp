// The framework's XML engine against libxml2 (and pugixml when present), each side
// building the same tree from the same bytes in the same run: parse, serialise and
// both on the 10,000-row payment-order-like document; parse and serialise of a generic
// document of about 50 MB in UTF-8 and in UTF-16, and of a 10,000-deep document (the writer
// as its callers use it: with its defaults, the road of the document API; and with a 64 KB
// buffer and LF line ends, as the peers write); the
// tree's heap bytes per node and the time to free it; and the cursor document's load.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <istream>
#include <string>

#include "base/lib/Core/data/uRtlDomVendor.h"
#include "base/lib/Core/data/uXML.h"
#include "bench/BenchSupport.h"
#include "nx/nrtl/xpath/uRtlDomCore_4_3.h"
#include "nx/nrtl/writing/uRtlDomToXmlParser.h"
#include "nx/nrtl/dom/uRtlXmlParsers.h"

#ifdef NX_BENCH_WITH_PUGIXML
#include <pugixml.hpp>
#endif

namespace {

using nx_bench::TRatioRow;

// ---- the documents

enum TDocKind { dkOrder, dkGeneric8, dkGeneric16, dkDeep };

const std::string& Text(TDocKind aKind) {
  static const std::string generic8 = nx_bench::GenericDocumentText(50u << 20);
  static const std::string generic16 = nx_bench::ToUtf16Document(generic8);
  static const std::string deep = nx_bench::DeepDocumentText(10000);
  switch (aKind) {
    case dkOrder: return nx_bench::PaymentOrderLikeText();
    case dkGeneric8: return generic8;
    case dkGeneric16: return generic16;
    default: return deep;
  }
}

const char16_t* OutEncoding(TDocKind aKind) { return aKind == dkGeneric16 ? u"UTF-16LE" : u"UTF-8"; }
const char* OutEncodingA(TDocKind aKind) { return aKind == dkGeneric16 ? "UTF-16LE" : "UTF-8"; }

// ---- ours

TDomDocument* NxParse(TDomImplementation& aImpl, const std::string& aText) {
  TXmlToDomParser parser(nullptr);
  parser.SetDOMImpl(&aImpl);
  parser.SetKeepEntityRefs(false);  // like the peers: references expanded into the text
  TXmlBytesInBuf buf(aText.data(), aText.size());  // read in place, as the peers read it
  std::istream in(&buf);
  TXmlInputSource source(&in, String(), u"file:///bench.xml", 65536, String(), false);
  return parser.Parse(&source);
}

// The writer with its defaults, as the framework's document API and every caller that does
// not set them write (a 4 KB buffer, CR LF); aTuned: a 64 KB buffer and LF line ends like
// the peers.
size_t NxSerialise(TDomImplementation& aImpl, TDomDocument* aDoc, TDocKind aKind, bool aTuned = false) {
  TDomToXmlParser writer(nullptr);
  writer.SetDOMImpl(&aImpl);
  if (aTuned) {
    writer.SetBufferSize(65536);
    writer.SetWriteLFOption(lwLF);  // like the peers
  }
  TMemoryStream out;
  if (!writer.WriteToStream(aDoc, OutEncoding(aKind), &out)) return 0;
  benchmark::DoNotOptimize(out.Memory());
  return static_cast<size_t>(out.Size());
}

void BM_NxParse(benchmark::State& state, TDocKind aKind) {
  const std::string& text = Text(aKind);
  TDomImplementation impl;
  TObject::Free(NxParse(impl, text));  // warm-up
  for (auto _ : state) {
    TDomDocument* doc = NxParse(impl, text);
    if (!doc) {
      state.SkipWithError("parse failed");
      break;
    }
    state.PauseTiming();
    TObject::Free(doc);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_NxSerialise(benchmark::State& state, TDocKind aKind) {
  TDomImplementation impl;
  TDomDocument* doc = NxParse(impl, Text(aKind));
  if (!doc || NxSerialise(impl, doc, aKind) == 0) {
    state.SkipWithError("parse or write failed");
    return;
  }
  for (auto _ : state) NxSerialise(impl, doc, aKind);
  TObject::Free(doc);
}

// The writer set up as the peers write: a 64 KB buffer and LF line ends.
void BM_NxSerialiseTuned(benchmark::State& state, TDocKind aKind) {
  TDomImplementation impl;
  TDomDocument* doc = NxParse(impl, Text(aKind));
  if (!doc || NxSerialise(impl, doc, aKind, true) == 0) {
    state.SkipWithError("parse or write failed");
    return;
  }
  for (auto _ : state) NxSerialise(impl, doc, aKind, true);
  TObject::Free(doc);
}

void BM_NxParseSerialise(benchmark::State& state, TDocKind aKind) {
  const std::string& text = Text(aKind);
  TDomImplementation impl;
  auto once = [&] {
    TDomDocument* doc = NxParse(impl, text);
    size_t n = doc ? NxSerialise(impl, doc, aKind) : 0;
    TObject::Free(doc);
    return n;
  };
  if (once() == 0) {
    state.SkipWithError("parse or write failed");
    return;
  }
  for (auto _ : state) once();
}

// ---- libxml2

xmlDocPtr LxParse(const std::string& aText, int aOptions = 0) {
  return xmlReadMemory(aText.data(), static_cast<int>(aText.size()), "bench.xml", nullptr,
                       XML_PARSE_NONET | XML_PARSE_HUGE | aOptions);
}

size_t LxSerialise(xmlDocPtr aDoc, TDocKind aKind) {
  xmlChar* mem = nullptr;
  int size = 0;
  xmlDocDumpMemoryEnc(aDoc, &mem, &size, OutEncodingA(aKind));
  benchmark::DoNotOptimize(mem);
  xmlFree(mem);
  return static_cast<size_t>(size);
}

void BM_LxParse(benchmark::State& state, TDocKind aKind) {
  const std::string& text = Text(aKind);
  xmlFreeDoc(LxParse(text));
  for (auto _ : state) {
    xmlDocPtr doc = LxParse(text);
    if (!doc) {
      state.SkipWithError("parse failed");
      break;
    }
    state.PauseTiming();
    xmlFreeDoc(doc);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_LxSerialise(benchmark::State& state, TDocKind aKind) {
  xmlDocPtr doc = LxParse(Text(aKind));
  if (!doc || LxSerialise(doc, aKind) == 0) {
    state.SkipWithError("parse or write failed");
    return;
  }
  for (auto _ : state) LxSerialise(doc, aKind);
  xmlFreeDoc(doc);
}

void BM_LxParseSerialise(benchmark::State& state, TDocKind aKind) {
  const std::string& text = Text(aKind);
  auto once = [&] {
    xmlDocPtr doc = LxParse(text);
    size_t n = doc ? LxSerialise(doc, aKind) : 0;
    xmlFreeDoc(doc);
    return n;
  };
  if (once() == 0) {
    state.SkipWithError("parse or write failed");
    return;
  }
  for (auto _ : state) once();
}

// ---- pugixml

#ifdef NX_BENCH_WITH_PUGIXML
constexpr unsigned kPugiOptions = pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration |
                                  pugi::parse_comments | pugi::parse_pi;

bool PgParse(pugi::xml_document& aDoc, const std::string& aText) {
  return aDoc.load_buffer(aText.data(), aText.size(), kPugiOptions);
}

class TPgSink : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override { fOut.append(static_cast<const char*>(data), size); }
  std::string fOut;
};

size_t PgSerialise(pugi::xml_document& aDoc, TDocKind aKind) {
  TPgSink sink;
  aDoc.save(sink, "", pugi::format_raw, aKind == dkGeneric16 ? pugi::encoding_utf16_le : pugi::encoding_utf8);
  return sink.fOut.size();
}

void BM_PgParse(benchmark::State& state, TDocKind aKind) {
  const std::string& text = Text(aKind);
  {
    pugi::xml_document warm;
    PgParse(warm, text);
  }
  for (auto _ : state) {
    auto* doc = new pugi::xml_document;
    if (!PgParse(*doc, text)) {
      state.SkipWithError("parse failed");
      delete doc;
      break;
    }
    state.PauseTiming();
    delete doc;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_PgSerialise(benchmark::State& state, TDocKind aKind) {
  pugi::xml_document doc;
  if (!PgParse(doc, Text(aKind)) || PgSerialise(doc, aKind) == 0) {
    state.SkipWithError("parse or write failed");
    return;
  }
  for (auto _ : state) PgSerialise(doc, aKind);
}

void BM_PgParseSerialise(benchmark::State& state, TDocKind aKind) {
  const std::string& text = Text(aKind);
  auto once = [&] {
    pugi::xml_document doc;
    return PgParse(doc, text) ? PgSerialise(doc, aKind) : 0;
  };
  if (once() == 0) {
    state.SkipWithError("parse or write failed");
    return;
  }
  for (auto _ : state) once();
}
#endif

// ---- the tree's memory and its freeing, on the order

// Elements, attributes and character-data nodes of the libxml2 tree: the node count
// every side's bytes are divided by.
size_t LxNodeCount(xmlNodePtr aNode) {
  size_t n = 0;
  for (xmlNodePtr c = aNode; c; c = c->next) {
    ++n;
    if (c->type == XML_ELEMENT_NODE) {
      for (xmlAttrPtr a = c->properties; a; a = a->next) ++n;
      n += LxNodeCount(c->children);
    }
  }
  return n;
}

size_t OrderNodeCount() {
  static const size_t count = [] {
    xmlDocPtr doc = LxParse(Text(dkOrder));
    size_t n = LxNodeCount(doc->children);
    xmlFreeDoc(doc);
    return n;
  }();
  return count;
}

void SetTreeCounters(benchmark::State& state, size_t aTreeBytes) {
  state.counters["tree_bytes"] = static_cast<double>(aTreeBytes);
  state.counters["nodes"] = static_cast<double>(OrderNodeCount());
  state.counters["bytes_per_node"] = static_cast<double>(aTreeBytes) / static_cast<double>(OrderNodeCount());
}

// The timed part is the freeing; the tree's bytes are those live after the parse.
void BM_NxTreeFree(benchmark::State& state) {
  TDomImplementation impl;
  size_t treeBytes = 0;
  TObject::Free(NxParse(impl, Text(dkOrder)));
  for (auto _ : state) {
    state.PauseTiming();
    size_t before = nx_bench::HeapLive();
    TDomDocument* doc = NxParse(impl, Text(dkOrder));
    treeBytes = nx_bench::HeapLive() - before;
    state.ResumeTiming();
    TObject::Free(doc);
  }
  SetTreeCounters(state, treeBytes);
}

void BM_LxTreeFree(benchmark::State& state) {
  size_t treeBytes = 0;
  xmlFreeDoc(LxParse(Text(dkOrder)));
  for (auto _ : state) {
    state.PauseTiming();
    size_t before = nx_bench::HeapLive();
    xmlDocPtr doc = LxParse(Text(dkOrder));
    treeBytes = nx_bench::HeapLive() - before;
    state.ResumeTiming();
    xmlFreeDoc(doc);
  }
  SetTreeCounters(state, treeBytes);
}

#ifdef NX_BENCH_WITH_PUGIXML
void BM_PgTreeFree(benchmark::State& state) {
  size_t treeBytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    size_t before = nx_bench::HeapLive();
    auto* doc = new pugi::xml_document;
    PgParse(*doc, Text(dkOrder));
    treeBytes = nx_bench::HeapLive() - before;
    state.ResumeTiming();
    delete doc;
  }
  SetTreeCounters(state, treeBytes);
}
#endif

// ---- the cursor document (the framework's document API) against a libxml2 parse
// that drops white-space-only text as the cursor document's load does.

void BM_NxCursorLoad(benchmark::State& state) {
  const std::string& text = Text(dkOrder);
  TBytes bytes(text.begin(), text.end());
  auto once = [&] {
    TIntfPtr<INxXMLDOMDocument> doc = NewXMLDOMDocument();
    return doc->LoadFromBytes(bytes, true);
  };
  once();
  for (auto _ : state) once();
}

void BM_LxLoadNoBlanks(benchmark::State& state) {
  const std::string& text = Text(dkOrder);
  xmlFreeDoc(LxParse(text, XML_PARSE_NOBLANKS));
  for (auto _ : state) xmlFreeDoc(LxParse(text, XML_PARSE_NOBLANKS));
}

// ---- registration

struct TDocEntry {
  TDocKind kind;
  const char* name;
  const char* label;
  bool stretch;  // pugixml rows for this document
};
constexpr TDocEntry kDocs[] = {{dkOrder, "Order", "10,000-row order", true},
                               {dkGeneric8, "Generic8", "generic 50 MB UTF-8", true},
                               {dkGeneric16, "Generic16", "generic 50 MB UTF-16", true},
                               {dkDeep, "Deep", "10,000-deep", false}};

int Register() {
  for (const TDocEntry& d : kDocs) {
    const std::string n = d.name;
    auto reg = [&](const std::string& name, void (*fn)(benchmark::State&, TDocKind)) {
      benchmark::RegisterBenchmark(name.c_str(), fn, d.kind)->Unit(benchmark::kMillisecond);
    };
    reg("Nx/Parse/" + n, BM_NxParse);
    reg("LibXml2/Parse/" + n, BM_LxParse);
    reg("Nx/Serialise/" + n, BM_NxSerialise);
    reg("LibXml2/Serialise/" + n, BM_LxSerialise);
    reg("Nx/ParseSerialise/" + n, BM_NxParseSerialise);
    reg("LibXml2/ParseSerialise/" + n, BM_LxParseSerialise);
#ifdef NX_BENCH_WITH_PUGIXML
    reg("Pugixml/Parse/" + n, BM_PgParse);
    reg("Pugixml/Serialise/" + n, BM_PgSerialise);
    reg("Pugixml/ParseSerialise/" + n, BM_PgParseSerialise);
#endif
    const std::string label = d.label;
    nx_bench::AddRatio({"1 engine", "parse, " + label + " / libxml2", TRatioRow::kTime, "Nx/Parse/" + n,
                        "LibXml2/Parse/" + n, "", 1, "<= 1.0"});
    nx_bench::AddRatio({"1 engine", "serialise, " + label + " / libxml2", TRatioRow::kTime, "Nx/Serialise/" + n,
                        "LibXml2/Serialise/" + n, "", 1, "<= 1.0"});
    reg("Nx/SerialiseTuned/" + n, BM_NxSerialiseTuned);
    nx_bench::AddRatio({"1 engine", "serialise with a 64 KB buffer and LF line ends, " + label + " / libxml2",
                        TRatioRow::kTime, "Nx/SerialiseTuned/" + n, "LibXml2/Serialise/" + n, "", 1, "<= 1.0"});
    nx_bench::AddRatio({"1 engine", "parse + serialise, " + label + " / libxml2", TRatioRow::kTime,
                        "Nx/ParseSerialise/" + n, "LibXml2/ParseSerialise/" + n, "", 1, "-"});
    if (d.stretch)
      nx_bench::AddRatio({"1 stretch", "parse + serialise, " + label + " / pugixml", TRatioRow::kTime,
                          "Nx/ParseSerialise/" + n, "Pugixml/ParseSerialise/" + n, "", 1, "<= 2.0"});
  }
  benchmark::RegisterBenchmark("Nx/TreeFree/Order", BM_NxTreeFree)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LibXml2/TreeFree/Order", BM_LxTreeFree)->Unit(benchmark::kMillisecond);
#ifdef NX_BENCH_WITH_PUGIXML
  // Only its bytes count: its freeing takes microseconds, so a timed run would parse
  // the order tens of thousands of times while the clock is paused. (The fixed count
  // joins its name, as the pugixml bytes row below reads it.)
  benchmark::RegisterBenchmark("Pugixml/TreeFree/Order", BM_PgTreeFree)->Unit(benchmark::kMillisecond)->Iterations(20);
#endif
  nx_bench::AddRatio({"1 engine", "tree bytes per node, order / libxml2", TRatioRow::kCounter, "Nx/TreeFree/Order",
                      "LibXml2/TreeFree/Order", "bytes_per_node", 1, "<= 1.0", true});
  nx_bench::AddRatio({"1 engine", "tree bytes per node, order / pugixml", TRatioRow::kCounter, "Nx/TreeFree/Order",
                      "Pugixml/TreeFree/Order/iterations:20", "bytes_per_node", 1, "-", true});
  nx_bench::AddRatio({"1 engine", "freeing the tree, order / libxml2", TRatioRow::kTime, "Nx/TreeFree/Order",
                      "LibXml2/TreeFree/Order", "", 1, "<= 1.0"});
  benchmark::RegisterBenchmark("Nx/CursorLoad/Order", BM_NxCursorLoad)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("LibXml2/LoadNoBlanks/Order", BM_LxLoadNoBlanks)->Unit(benchmark::kMillisecond);
  nx_bench::AddRatio({"1 engine", "cursor document load, order / libxml2", TRatioRow::kTime, "Nx/CursorLoad/Order",
                      "LibXml2/LoadNoBlanks/Order", "", 1, "-"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("XML engine")

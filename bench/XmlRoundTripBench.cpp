// Parsing and serialising a 10,000-row payment-order-like document with the
// framework's XML engine, against libxml2 doing the same in the same run; the closing
// line prints the time ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "BenchRatio.h"
#include "nx/nrtl/uRtlDomCore_4_3.h"
#include "nx/nrtl/uRtlXmlParsers.h"

#ifdef NX_BENCH_WITH_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

namespace {

constexpr int kRows = 10000;

// The host's payment order: a header and rows with accounts, amounts, symbols and a
// message with characters that need escaping or lie outside ASCII.
const std::string& PaymentOrderText() {
  // Made once, on the first call. All benchmarks here read this one string, so both engines work
  // on identical bytes.
  static const std::string text = [] {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<WEXO-QV-PaymentOrder Type=\"L\" Date=\"20261212\">\n"
                    "  <Header Account=\"SK3112000000198742637541\" Currency=\"EUR\" Urgent=\"N\"/>\n";
    char row[640];
    for (int i = 0; i < kRows; ++i) {
      // Amounts repeat after 9,000 rows and the cents after 100: i = 9000 gives No 9001 and Amount
      // 10.00 again, while VS, at 2026009000, stays unique and within a 32-bit int.
      std::snprintf(row, sizeof row,
                    "  <Row No=\"%d\" Amount=\"%d.%02d\" VS=\"%010d\" KS=\"0308\" SS=\"%d\">\n"
                    "    <Account Iban=\"SK89 1100 0000 0026 %04d %04d\" Bank=\"1100\"/>\n"
                    "    <Name>Dodávateľ č. %d &amp; syn, s.r.o.</Name>\n"
                    "    <Message>Úhrada faktúry %d &lt;splatná&gt; do 31.12.</Message>\n"
                    "  </Row>\n",
                    i + 1, 10 + i % 9000, i % 100, 2026000000 + i, i % 97, i % 10000, (i * 7) % 10000, i, i);
      s += row;
    }
    s += "</WEXO-QV-PaymentOrder>\n";
    return s;
  }();
  return text;
}

void BM_NxParseAndSerialise(benchmark::State& state) {
  // Fetched before the loop, so generating the text is not timed.
  const std::string& text = PaymentOrderText();
  size_t outBytes = 0;
  for (auto _ : state) {
    // The implementation, parser and writer are made in every iteration, so the time is that of a
    // complete round trip with its set-up, not of a parser kept warm.
    TDomImplementation impl;
    TXmlToDomParser parser(nullptr);
    parser.SetDOMImpl(&impl);
    // The string stream copies the text, and the copying is part of the time measured.
    std::istringstream in(text);
    TXmlInputSource source(&in, String(), u"file:///order.xml", 65536, String(), false);
    TDomDocument* doc = parser.Parse(&source);
    if (!doc) {
      state.SkipWithError("parse failed");
      break;
    }
    TDomToXmlParser writer(nullptr);
    writer.SetDOMImpl(&impl);
    writer.SetBufferSize(65536);
    TMemoryStream out;
    if (!writer.WriteToStream(doc, u"UTF-8", &out)) {
      state.SkipWithError("write failed");
      break;
    }
    // Kept for the counter after the loop, as the stream ends with the iteration. It stays 0 if
    // the first iteration fails.
    outBytes = static_cast<size_t>(out.Size());
    benchmark::DoNotOptimize(out.Memory());
  }
  // Both sizes are in bytes of UTF-8. Comparing out_bytes with the libxml2 run shows whether the
  // two write about the same amount.
  state.counters["in_bytes"] = static_cast<double>(text.size());
  state.counters["out_bytes"] = static_cast<double>(outBytes);
}
BENCHMARK(BM_NxParseAndSerialise)->Unit(benchmark::kMillisecond);

// The serialiser alone, on a tree parsed once.
void BM_NxSerialise(benchmark::State& state) {
  TDomImplementation impl;
  TXmlToDomParser parser(nullptr);
  parser.SetDOMImpl(&impl);
  std::istringstream in(PaymentOrderText());
  TXmlInputSource source(&in, String(), u"file:///order.xml", 65536, String(), false);
  // Parsed outside the loop, so only the writing is timed. The result is tested inside the loop,
  // where a null document skips the benchmark before the writer sees it.
  TDomDocument* doc = parser.Parse(&source);
  TDomToXmlParser writer(nullptr);
  writer.SetDOMImpl(&impl);
  writer.SetBufferSize(65536);
  for (auto _ : state) {
    // Each iteration starts with an empty stream, so the growth of the output buffer is measured
    // every time and the output does not pile up.
    TMemoryStream out;
    if (!doc || !writer.WriteToStream(doc, u"UTF-8", &out)) {
      state.SkipWithError("write failed");
      break;
    }
    benchmark::DoNotOptimize(out.Memory());
  }
}
BENCHMARK(BM_NxSerialise)->Unit(benchmark::kMillisecond);

#ifdef NX_BENCH_WITH_LIBXML2
void BM_LibXml2ParseAndSerialise(benchmark::State& state) {
  const std::string& text = PaymentOrderText();
  size_t outBytes = 0;
  for (auto _ : state) {
    // Parses straight from the string's memory, whose length must fit an int; at under 640 bytes a
    // row the document stays below 6.4 MB. XML_PARSE_NONET forbids network access during the
    // parse.
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "order.xml", nullptr, XML_PARSE_NONET);
    if (!doc) {
      state.SkipWithError("parse failed");
      break;
    }
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(doc, &mem, &size, "UTF-8");
    outBytes = static_cast<size_t>(size);
    benchmark::DoNotOptimize(mem);
    // The dump's buffer belongs to the caller and is separate from the document, so both have to
    // be freed, each with its own function.
    xmlFree(mem);
    xmlFreeDoc(doc);
  }
  state.counters["in_bytes"] = static_cast<double>(text.size());
  state.counters["out_bytes"] = static_cast<double>(outBytes);
}
BENCHMARK(BM_LibXml2ParseAndSerialise)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  TimeRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the registered functions exactly. BM_NxSerialise has no libxml2
  // counterpart and takes no part in the ratio. A false result leads to the message below instead
  // of a ratio.
  if (!reporter.PrintRatio("BM_NxParseAndSerialise", "BM_LibXml2ParseAndSerialise",
                           "engine/libxml2 (parse + serialise, " + std::to_string(kRows) + " rows)"))
    std::printf("libxml2 not built in: no ratio\n");
  benchmark::Shutdown();
  return 0;
}

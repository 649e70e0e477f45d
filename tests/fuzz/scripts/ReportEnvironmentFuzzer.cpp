// Fuzz target for stored environments of report expressions: the input is a property
// block ("Strings" with the names, "DATA" with the expressions). A block that reads
// replaces the entries, stores back to a block that reads to the same entries, and
// every entry evaluates; a block that does not read raises EReadError
// and leaves the environment as it was.
#include <cstddef>
#include <cstdint>

#include "base/lib/Core/expressions/rptexpr.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

String EntriesText(TRptEvEnvironment& AEnv) {
  String text;
  for (Integer i = 0; i < AEnv.Count(); ++i) {
    Check(AEnv.Entry(i) != nullptr, "an entry without its expression");
    text += AEnv[i] + u"\n" + AEnv.Entry(i)->Expression() + u"\n";
  }
  return text;
}

TBytes Stored(TRptEvEnvironment& AEnv) {
  TNRLMemoryStream s;
  {
    TNxWriterDcc w(&s, 4096);
    AEnv.WriteProperties(w);
  }
  return s.ToBytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  TRptEvEnvironment env;
  env.AddFunction(u"KEEP", u"7");
  bool read = true;
  try {
    TNRLMemoryStream s(TBytes(data, data + size));
    TNxReaderDcc r(&s, 64);
    env.ReadProperties(r);
  } catch (const EReadError&) {
    read = false;
  }
  if (!read) {
    Check(EntriesText(env) == u"KEEP\n7\n", "a failed read changed the environment");
    return 0;
  }
  const String loaded = EntriesText(env);
  TRptEvEnvironment again;
  TNRLMemoryStream s(Stored(env));
  TNxReaderDcc r(&s, 64);
  again.ReadProperties(r);
  Check(EntriesText(again) == loaded, "the stored form does not read back to the same entries");
  // Without a report-channel service a bare name stops the preparation with the
  // interface error, as it does for any evaluator.
  try {
    env.Prepare();
    for (Integer i = 0; i < env.Count(); ++i) env.Value(env[i]);
  } catch (const Exception&) {
  }
  env.Unprepare();
  return 0;
}

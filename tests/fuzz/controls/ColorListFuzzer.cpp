// Fuzz target for the colour-list reader (".acl"): comments, set prefixes, the section
// line, entries, references and the value grammar. The first byte picks the colour set
// (0 to 3) and whether unknown references raise; the rest is the file. Without a completed
// style setting nothing may raise; with one only the not-defined error may. Every stored
// name is a non-empty lower-case name.
#include <cstddef>
#include <cstdint>

#include "nx/nvcl/style/uWexoColorList.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int set = data[0] & 3;
  const bool strict = (data[0] & 4) != 0;
  TBytesStream in(TBytes(data + 1, data + size));
  in.SetPosition(0);
  nx_nvcl::TNxWexoColorTable table;
  try {
    table.ReadStream(in, set, strict, nx_widgets::TStyleManager::SystemStyle());
  } catch (const ENxWEXOColorNotDefined&) {
    Check(strict, "an unknown reference raises only after a style setting");
  }
  for (const String& name : table.Names()) {
    Check(!name.empty(), "a stored name is not empty");
    Check(LowerCase(name) == name, "a name read from a file is stored in lower case");
  }
  return 0;
}

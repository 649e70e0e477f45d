// Fuzz target for the script engine's XML reader (grammars and cached intermediate code):
// any bytes are loaded; what loads is written back and read again, twice, and must say the
// same: names, shape and every attribute value (a tag's bytes keep no blanks at the ends
// of its attribute text); every attribute of every element is read. Failures must be the
// engine's own exceptions, never a crash, a leak or a runaway recursion.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "adopted/script/sx_ixml.h"
#include "tests/adopted/script/ScriptXmlTrees.h"

namespace {

void ReadAttributes(TsxXMLItem* AItem) {
  for (const char16_t* name : {u"n", u"pos", u"text", u"name"}) {
    try {
      AItem->GetProp(name);
    } catch (const Exception&) {
    }
  }
  for (Integer i = 0; i < AItem->Count(); ++i) ReadAttributes(AItem->GetItems(i));
}

std::string Save(TsxXMLDocument& ADoc) {
  TBytesStream out;
  ADoc.SaveToStream(&out);
  return std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256 * 1024) return 0;
  TsxXMLDocument doc;
  try {
    TBytesStream in(TBytes(data, data + size));
    doc.LoadFromStream(&in);
  } catch (const Exception&) {
    return 0;
  }
  ReadAttributes(doc.Root());
  // A stream without a document element leaves the root holding the end mark it met.
  const String& rootName = doc.Root()->Name();
  if (rootName.empty() || rootName[0] == u'/') return 0;
  TsxXMLDocument again;
  for (int round = 0; round < 2; ++round) {
    const std::string bytes = Save(round == 0 ? doc : again);
    TBytesStream in(TBytes(bytes.begin(), bytes.end()));
    again.LoadFromStream(&in);
    const std::string difference = nx_script_test::TreeDifference(doc.Root(), again.Root(), 16);
    if (!difference.empty()) {
      std::fprintf(stderr, "round %d: %s\n", round, difference.c_str());
      __builtin_trap();
    }
  }
  return 0;
}

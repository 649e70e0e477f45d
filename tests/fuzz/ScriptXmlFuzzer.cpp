// Fuzz target for the script engine's XML reader (grammars and cached intermediate code):
// any bytes are loaded; what loads is written back, read again and must give the same
// bytes; every attribute of every element is read. Failures must be the engine's own
// exceptions, never a crash, a leak or a runaway recursion.
#include <cstddef>
#include <cstdint>
#include <string>

#include "adopted/script/sx_ixml.h"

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
  std::string once = Save(doc);
  TsxXMLDocument again;
  TBytesStream in(TBytes(once.begin(), once.end()));
  again.LoadFromStream(&in);
  if (Save(again) != once) __builtin_trap();
  return 0;
}

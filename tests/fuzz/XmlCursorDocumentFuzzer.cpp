// Fuzz target for the cursor document (INxXMLDOMDocument): the first byte chooses the
// white-space handling and the encoding to save in, the rest is the document. A
// document that loads is walked with the cursor and saved; what was saved must load
// again and save to the same bytes. Saving in UTF-8 or UTF-16 never fails.
#include <cstddef>
#include <cstdint>

#include "base/lib/Core/data/uXML.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

const Integer kSaveCodePages[] = {65001, 1200, 1250, 1252};

// Visits the elements under the cursor, depth first, with a bounded number of steps.
void Walk(INxXMLDOMDocument& doc, int& budget, int depth) {
  if (--budget < 0 || depth > 64) return;
  doc.GetElementName();
  doc.GetElementType();
  doc.GetElementText();
  doc.GetPath();
  for (Integer i = 0; i < doc.GetAttributeCount() && i < 8; ++i) doc.GetAttributeValue(doc.GetAttribute(i));
  if (!doc.HasSubElements()) return;
  const Integer count = doc.GetElementCount();
  for (Integer i = 0; i < count && i < 16 && budget > 0; ++i) {
    if (!doc.OpenElement(i)) continue;
    Walk(doc, budget, depth + 1);
    doc.OpenParent();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  const bool skipWhiteSpace = (data[0] & 0x80) != 0;
  const Integer codePage = kSaveCodePages[data[0] % 4];
  const bool unicode = codePage == 65001 || codePage == 1200;
  TIntfPtr<INxXMLDOMDocument> doc = NewXMLDOMDocument();
  try {
    doc->LoadFromBytes(TBytes(data + 1, data + size), skipWhiteSpace);
  } catch (const Exception&) {
    return 0;
  }
  int budget = 256;
  try {
    doc->OpenRoot();
    Walk(*doc, budget, 0);
    doc->OpenRoot();
    doc->GetEncoding();
    doc->GetStandAlone();
  } catch (const Exception&) {
    // Reading a loaded document may refuse (a cursor move the tree has no place for),
    // but never crashes.
  }
  TBytes saved;
  try {
    doc->SaveToBytes(saved, codePage);
  } catch (const Exception& e) {
    Check(!unicode, "a loaded document cannot be saved in Unicode");
    return 0;
  }
  TIntfPtr<INxXMLDOMDocument> again = NewXMLDOMDocument();
  try {
    again->LoadFromBytes(saved, skipWhiteSpace);
  } catch (const Exception&) {
    Check(false, "a saved document does not load again");
  }
  TBytes resaved;
  again->SaveToBytes(resaved, codePage);
  Check(resaved == saved, "saving the reloaded document gives other bytes");
  return 0;
}

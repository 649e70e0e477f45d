// Fuzz target for the binary data tree stream and the expat XML tree: the first byte
// chooses the reader, the rest is the input. A data tree that loads saves to bytes that
// load again to the same bytes, and its value-list reading fails only with the
// framework's exceptions; an XML tree that loads saves and loads again, and a value list
// read from it fails only with exceptions.
#include <cstddef>
#include <cstdint>

#include "base/lib/Core/data/uDataTree.h"
#include "base/lib/Core/data/uValue.h"
#include "base/lib/Core/data/uXMLTree.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;

namespace {

TBytes Saved(const INxDataTreeNodePtr& ATree) {
  TBytesStream stream;
  ATree->SaveToStream(&stream);
  TBytes bytes = stream.Bytes();
  bytes.resize(static_cast<size_t>(stream.Size()));
  return bytes;
}

void DataTree(const TBytes& AInput) {
  auto tree = NewBinaryDataTree();
  TBytesStream stream(AInput);
  try {
    tree->LoadFromStream(&stream);
  } catch (const Exception&) {
    return;
  }
  const TBytes saved = Saved(tree);
  auto again = NewBinaryDataTree();
  TBytesStream savedStream(saved);
  try {
    again->LoadFromStream(&savedStream);
  } catch (const Exception&) {
    Check(false, "a saved data tree does not load again");
  }
  Check(Saved(again) == saved, "a reloaded data tree saves to other bytes");
  try {
    NewValueList()->LoadFromTree(tree);
  } catch (const Exception&) {
  }
}

void XmlTree(const TBytes& AInput) {
  TNxXMLTree tree;
  TBytesStream stream(AInput);
  try {
    tree.LoadFromStream(&stream);
  } catch (const Exception&) {
    return;
  }
  TBytesStream saved;
  tree.SaveToStream(&saved, u"UTF-8");
  saved.SetPosition(0);
  TNxXMLTree again;
  try {
    again.LoadFromStream(&saved);
  } catch (const Exception&) {
    Check(false, "a saved XML tree does not load again");
  }
  try {
    NewValueList()->LoadFromXML(&tree);
  } catch (const Exception&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 64 * 1024) return 0;
  const TBytes input(data + 1, data + size);
  if ((data[0] & 1) == 0)
    DataTree(input);
  else
    XmlTree(input);
  return 0;
}

// Fuzz target for the data grid's columns stream. Whatever the bytes, loading either fails
// with EReadError and leaves the collection exactly as it was, or succeeds; a collection that
// was read writes a stream that reads back to the same columns. Both the plain collection and
// the one of user-defined columns (with their extenders' properties) read the bytes.
#include <cstddef>
#include <cstdint>

#include "nx/nvcl/dbgrid/uNxColExtender.h"
#include "nx/nvcl/grids/uVclDBGrids.h"
#include "platform/classes/Streams.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;
using namespace nx_nvcl;

namespace {

TBytes SavedBytes(const TDBGridColumns& AColumns) {
  TMemoryStream s;
  AColumns.SaveToStream(s);
  const Byte* p = static_cast<const Byte*>(s.Memory());
  return TBytes(p, p + s.Size());
}

void LoadBytes(TDBGridColumns& AColumns, const TBytes& ABytes) {
  TBytesStream s(ABytes);
  s.SetPosition(0);
  AColumns.LoadFromStream(s);
}

}  // namespace

template <class TCollection>
void FuzzColumns(const uint8_t* data, size_t size) {
  TCollection columns(nullptr);
  TColumn* kept = columns.Add();
  kept->SetFieldName(u"KEPT");
  kept->SetWidth(42);
  const TBytes before = SavedBytes(columns);
  try {
    LoadBytes(columns, TBytes(data, data + size));
  } catch (const EReadError&) {
    Check(SavedBytes(columns) == before, "a failed read leaves the columns as they were");
    return;
  }
  const TBytes written = SavedBytes(columns);
  TCollection again(nullptr);
  LoadBytes(again, written);
  Check(SavedBytes(again) == written, "what was read writes back the same");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  FuzzColumns<TDBGridColumns>(data, size);
  FuzzColumns<TNxDBGridColumns>(data, size);
  return 0;
}

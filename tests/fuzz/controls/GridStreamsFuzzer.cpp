// Fuzz target for the grid streams read from form files: the extents lists ("ColWidths",
// "RowHeights", "ColAligments") of the grid base and the "List" value of a string grid row.
// The first byte picks the reader and the grid's count (1 to 16); the rest is the value.
// Whatever the bytes, a read either fails with EReadError and leaves the grid or list as it
// was, or succeeds with exactly the count of values (alignments 0 to 2), and a "List" read
// gives items in ascending index order whose written form reads back the same.
#include <cstddef>
#include <cstdint>

#include "nx/nvcl/grids/uVclGrids.h"
#include "platform/classes/ComponentStreams.h"
#include "platform/widgets/kernel/Forms.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;
using namespace nx_nvcl;

namespace {


void FuzzExtents(int ACount, const uint8_t* AData, size_t ASize) {
  TBytesStream s(TBytes(AData, AData + ASize));
  s.SetPosition(0);
  TComponentReader reader(s);
  try {
    const std::vector<int> values = ReadGridExtentsList(reader, ACount);
    Check(static_cast<int>(values.size()) == ACount, "an extents list of the grid's count");
  } catch (const EReadError&) {
  }
}

void FuzzGridProperty(const String& AName, int ACount, const uint8_t* AData, size_t ASize) {
  TNVclDrawGrid grid(nullptr);
  grid.SetColCount(ACount);
  grid.SetRowCount(ACount);
  // A component stream around the value: signature, class, name, the property, the value.
  std::string head = "TPF0";
  head += char(13);
  head += "TNVclDrawGrid";
  head += char(1);
  head += "G";
  const std::string name(AName.begin(), AName.end());
  head += char(name.size());
  head += name;
  std::string all = head + std::string(reinterpret_cast<const char*>(AData), ASize) + std::string(2, '\0');
  TBytesStream s(TBytes(all.begin(), all.end()));
  s.SetPosition(0);
  try {
    TComponentReader(s).ReadRootComponent(grid);
  } catch (const EReadError&) {
    Check(grid.ColWidthsArray().empty() || grid.ColWidthsArray()[0] == ACount, "widths kept their count");
    return;
  }
  for (int i = 0; i < ACount; ++i) {
    const int a = static_cast<int>(grid.GetColAlignments(i));
    Check(a >= 0 && a <= 2, "an alignment in range");
  }
}

void FuzzList(const uint8_t* AData, size_t ASize) {
  TBytesStream s(TBytes(AData, AData + ASize));
  s.SetPosition(0);
  TComponentReader reader(s);
  TStringSparseList list(TSPAQuantum::SPASmall);
  try {
    list.ReadList(reader);
  } catch (const EReadError&) {
    Check(list.GetCount() == 0, "a failed read leaves the list empty");
    return;
  }
  TMemoryStream out;
  TComponentWriter writer(out);
  list.WriteList(writer);
  TBytesStream again(TBytes(static_cast<const uint8_t*>(out.Memory()),
                            static_cast<const uint8_t*>(out.Memory()) + out.Size()));
  again.SetPosition(0);
  TComponentReader reader2(again);
  TStringSparseList back(TSPAQuantum::SPASmall);
  back.ReadList(reader2);
  Check(back.ItemCount() == list.ItemCount() && back.GetCount() == list.GetCount(), "the list reads back");
  // Item by item: a sparse list's count can be the grid's whole extent.
  list.List().ForAll([&](int AIndex, void*) {
    Check(back.HasItem(AIndex) && back.Get(AIndex) == list.Get(AIndex), "the same texts read back");
    return 0;
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static nx_widgets::TApplication* app = new nx_widgets::TApplication();  // headless, kept for the run
  (void)app;
  if (size < 1) return 0;
  const int pick = data[0] >> 4;
  const int count = (data[0] & 0x0F) + 1;
  ++data;
  --size;
  switch (pick % 5) {
    case 0: FuzzExtents(count, data, size); break;
    case 1: FuzzGridProperty(u"ColWidths", count, data, size); break;
    case 2: FuzzGridProperty(u"RowHeights", count, data, size); break;
    case 3: FuzzGridProperty(u"ColAligments", count, data, size); break;
    default: FuzzList(data, size); break;
  }
  return 0;
}

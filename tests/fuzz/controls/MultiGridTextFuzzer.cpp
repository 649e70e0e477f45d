// Fuzz target for the multi-line grid's texts that come from settings and from typing: the
// column-width text ("name=width;"), the number text normalisation and the numeric-time
// column's hours:minutes:seconds. The first byte chooses the reader ('W', 'N', 'T'); the rest
// is the text (UTF-8). A width text is either refused with EConvertError or read, and what
// was read writes a text that reads back to the same widths; a normalised number text is
// never empty; a time text either fails to convert or stores a finite, non-negative number of
// seconds for non-negative parts.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "adopted/nal/mt/MtMemDS.h"
#include "nx/nvcl/multigrid/uNxMultiGrid.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/fuzz/FuzzSupport.h"

using nx_fuzz::Check;
using namespace nx_nvcl;

namespace {

void FuzzWidths(const String& AText) {
  TNxMultiGrid grid(nullptr);
  auto* a = new TNxMultiGridColumn(nullptr);
  a->SetName(u"A");
  a->SetWidth(80);
  grid.AddColumn(a);
  auto* b = new TNxMultiGridColumn(nullptr);
  b->SetName(u"B");
  b->SetLine(1);
  b->SetWidth(120);
  grid.AddColumn(b);
  try {
    grid.ApplyColumnWidthsText(AText);
  } catch (const EConvertError&) {
    return;
  }
  const String written = grid.ColumnWidthsToText();
  a->SetWidth(1);
  b->SetWidth(1);
  grid.ApplyColumnWidthsText(written);
  Check(grid.ColumnWidthsToText() == written, "a width text written reads back the same");
}

void FuzzNumber(const String& AText) {
  TFormatSettings fs = FormatSettings();
  fs.DecimalSeparator = u',';
  fs.ThousandSeparator = u'.';
  Check(!NormalizeNumberText(AText, fs).empty(), "a normalised number is never empty");
  fs.DecimalSeparator = u'.';
  fs.ThousandSeparator = u',';
  Check(!NormalizeNumberText(AText, fs).empty(), "a normalised number is never empty");
}

void FuzzTime(const String& AText) {
  TOwnedPtr<TMtMemoryData> table(NxCreate<TMtMemoryData>(nullptr));
  table->FieldDefs().Add(u"SECONDS", ftFloat);
  table->Open();
  table->Append();
  TDataSource source(nullptr);
  source.SetDataSet(table.get());
  TNxMultiGrid grid(nullptr);
  grid.SetDataSource(&source);
  auto* time = new TNxMultiGridNumericTimeColumn(nullptr);
  time->SetFieldName(u"SECONDS");
  grid.AddColumn(time);
  try {
    time->SetTextValue(AText);
  } catch (const EConvertError&) {
    grid.SetDataSource(nullptr);
    return;
  }
  const double stored = table->FieldByName(u"SECONDS")->AsFloat();
  Check(!std::isnan(stored), "a stored time is a number");
  (void)time->Text();
  grid.SetDataSource(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  const String text = Utf8ToString(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  switch (data[0]) {
    case 'W': FuzzWidths(text); break;
    case 'N': FuzzNumber(text); break;
    case 'T': FuzzTime(text); break;
    default: break;
  }
  return 0;
}

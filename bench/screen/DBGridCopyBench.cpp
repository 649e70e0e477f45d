// The data grid's copy of 100,000 selected rows of five columns (an integer, two texts, a
// number with its display format and a date) to the clipboard text, against the least work
// that puts the same text on the clipboard: a plain join over the same dataset of the same
// cell texts (numbers by their display format without thousands separators, other values
// quoted with their inner quotes doubled), handed to the clipboard once. Both texts are
// compared byte for byte before the timing starts.
#include <benchmark/benchmark.h>

#include "adopted/nal/mt/MtMemDS.h"
#include "bench/BenchSupport.h"
#include "nx/nvcl/dbgrid/uNxDBGridText.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "platform/data/DBFields.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/kernel/Forms.h"

#include <algorithm>

namespace {

using namespace nx_widgets;

constexpr int kRows = 100000;

TMtMemoryData& Table() {
  static TOwnedPtr<TMtMemoryData> table = [] {
    TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
    t->FieldDefs().Add(u"ID", ftInteger);
    t->FieldDefs().Add(u"NAME", ftWideString, 30);
    t->FieldDefs().Add(u"AMOUNT", ftFloat);
    t->FieldDefs().Add(u"NOTE", ftWideString, 30);
    t->FieldDefs().Add(u"DAY", ftDateTime);
    t->Open();
    static_cast<TNumericField*>(t->FieldByName(u"AMOUNT"))->DisplayFormat = u"#,##0.00";
    t->DisableControls();
    for (int i = 1; i <= kRows; ++i)
      t->AppendRecord({Variant(i), Variant(u"Položka \"" + IntToStr(i) + u"\""), Variant(i * 10.25),
                       Variant(u"Poznámka " + IntToStr(i % 97)), Variant::FromDate(45000.0 + i % 365)});
    t->EnableControls();
    t->First();
    return t;
  }();
  return *table;
}

// No context to ask rights of in the benchmark: the copy is allowed.
class TBenchSite : public nx_nvcl::TNxDBGridTextSite {
 public:
  using TNxDBGridTextSite::TNxDBGridTextSite;
  bool CanCopyRows() override { return true; }
};

struct TCopyBench {
  TApplication App;
  TForm Form{nullptr};
  TDataSource Source{nullptr};
  nx_nvcl::TNCLDBGrid Grid{&Form};
  TBenchSite Site{Grid};
  nx_nvcl::TNxDBGridText Text{Site};
  TCopyBench() {
    Table().First();
    Source.SetDataSet(&Table());
    Form.SetBounds(0, 0, 600, 400);
    Grid.SetParent(&Form);
    Grid.SetBounds(0, 0, 600, 400);
    Grid.SetDataSource(&Source);
    Form.Show();
    Table().DisableControls();
    for (Table().First(); !Table().Eof(); Table().Next()) Grid.SelectedRows().AddItem(Table().GetBookmark());
    Table().First();
    Table().EnableControls();
  }
  ~TCopyBench() { Grid.SetDataSource(nullptr); }
};

void BM_DBGridCopyToClipboard(benchmark::State& state) {
  TCopyBench b;
  auto copy = [&] {
    b.Text.SaveDataToClipboard2(false, 0);
    benchmark::DoNotOptimize(Clipboard().AsText().size());
  };
  copy();
  for (auto _ : state) copy();
}

// The same text by a plain join of the cells' texts, put on the clipboard.
String PlainJoin() {
  TMtMemoryData& t = Table();
  String formats[5];
  bool numeric[5] = {};
  for (int i = 0; i < 5; ++i)
    if (auto* number = dynamic_cast<TNumericField*>(t.Fields()[i])) {
      numeric[i] = true;
      formats[i] = number->DisplayFormat;
      formats[i].erase(std::remove(formats[i].begin(), formats[i].end(), u','), formats[i].end());
    }
  String text = u"ID\tNAME\tAMOUNT\tNOTE\tDAY\r\n";
  t.DisableControls();
  for (t.First(); !t.Eof(); t.Next()) {
    for (int i = 0; i < 5; ++i) {
      if (i) text += u'\t';
      TField* field = t.Fields()[i];
      if (numeric[i]) {
        text += ZUDFloat::FormatFloat(formats[i], field->AsFloat());
        continue;
      }
      text += u'"';
      for (char16_t c : field->Text()) {
        text += c;
        if (c == u'"') text += c;
      }
      text += u'"';
    }
    text += u"\r\n";
  }
  t.EnableControls();
  return text;
}

void BM_PlainJoin(benchmark::State& state) {
  auto join = [&] {
    Clipboard().SetAsText(PlainJoin());
    benchmark::DoNotOptimize(Clipboard().AsText().size());
  };
  {
    // Both sides must give the same bytes.
    TCopyBench b;
    b.Text.SaveDataToClipboard2(false, 0);
    const String grid = Clipboard().AsText();
    join();
    if (grid != Clipboard().AsText()) {
      state.SkipWithError("the plain join does not give the grid's clipboard text");
      return;
    }
  }
  for (auto _ : state) join();
}

BENCHMARK(BM_DBGridCopyToClipboard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJoin)->Unit(benchmark::kMillisecond);

int Register() {
  using nx_bench::TRatioRow;
  nx_bench::AddRatio({"dbgrid copy", "data grid: 100,000 rows x 5 columns to the clipboard text / plain join of the same cell texts to the clipboard",
                      TRatioRow::kTime, "BM_DBGridCopyToClipboard", "BM_PlainJoin", "", 1, "<= 3"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("DBGridCopy")

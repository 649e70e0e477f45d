// The data grid's copy of 100,000 selected rows of five columns (an integer, two texts, a
// number with its display format and a date) to the clipboard text, against building the same
// lines by a plain join of the raw field texts over the same dataset.
#include <benchmark/benchmark.h>

#include "adopted/nal/mt/MtMemDS.h"
#include "bench/BenchSupport.h"
#include "nx/nvcl/dbgrid/uNxDBGridText.h"
#include "platform/data/DBFields.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/kernel/Forms.h"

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

// The same lines by a plain join of the fields' texts.
void BM_PlainJoin(benchmark::State& state) {
  TMtMemoryData& t = Table();
  auto join = [&] {
    String text = u"ID\tNAME\tAMOUNT\tNOTE\tDAY\r\n";
    t.DisableControls();
    for (t.First(); !t.Eof(); t.Next()) {
      for (int i = 0; i < 5; ++i) {
        if (i) text += u'\t';
        text += t.Fields()[i]->AsString();
      }
      text += u"\r\n";
    }
    t.EnableControls();
    benchmark::DoNotOptimize(text.size());
  };
  join();
  for (auto _ : state) join();
}

BENCHMARK(BM_DBGridCopyToClipboard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainJoin)->Unit(benchmark::kMillisecond);

int Register() {
  using nx_bench::TRatioRow;
  nx_bench::AddRatio({"dbgrid copy", "data grid: 100,000 rows x 5 columns to the clipboard text / plain join",
                      TRatioRow::kTime, "BM_DBGridCopyToClipboard", "BM_PlainJoin", "", 1, "<= 5"});
  return 0;
}
const int kRegistered = Register();

}  // namespace

NX_BENCH_MAIN("DBGridCopy")

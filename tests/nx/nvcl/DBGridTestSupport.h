// Shared pieces of the data grid's tests: an in-memory table of numbered rows behind a data
// source, and a data grid on the test form.
#pragma once

#include "adopted/nal/mt/MtMemDS.h"
#include "nx/nvcl/grids/uVclDBGrids.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/nx/nvcl/GridTestSupport.h"

namespace dbgrid_test {

using namespace nx_nvcl;

// ID (integer) and NAME (text of 20) with rows ID 1..ARows, NAME "Row <id>".
inline TOwnedPtr<TMtMemoryData> NumberedTable(int ARows) {
  TOwnedPtr<TMtMemoryData> t(NxCreate<TMtMemoryData>(nullptr));
  t->FieldDefs().Add(u"ID", ftInteger);
  t->FieldDefs().Add(u"NAME", ftWideString, 20);
  t->Open();
  for (int i = 1; i <= ARows; ++i) t->AppendRecord({Variant(i), Variant(Format(u"Row %d", {i}))});
  t->First();
  return t;
}

class DBGridTest : public grid_test::GridTest {
 protected:
  // A grid over ARows rows on the form, AWidth x AHeight.
  void Open(int ARows, int AWidth = 300, int AHeight = 200) {
    fTable = NumberedTable(ARows);
    fSource.SetDataSet(fTable.get());
    fGrid.SetDataSource(&fSource);
    Place(fGrid, AWidth, AHeight);
  }
  TDataSet& Table() { return *fTable; }
  int CurrentId() { return fTable->FieldByName(u"ID")->AsInteger(); }

  TOwnedPtr<TMtMemoryData> fTable;
  TDataSource fSource{nullptr};
  TNVclDBGrid fGrid{nullptr};

  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    grid_test::GridTest::TearDown();
  }
};

}  // namespace dbgrid_test

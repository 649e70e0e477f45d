// Shared pieces of the multi-line grid's tests: an in-memory table (ID, NAME, AMOUNT, DAY)
// behind a data source, a grid on the test form, and columns placed by layout, line and order.
#pragma once

#include "adopted/nal/mt/MtMemDS.h"
#include "nx/nvcl/multigrid/uNxMultiGrid.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/nx/nvcl/NCLControlsTestSupport.h"

#include <vector>

namespace multigrid_test {

using namespace nx_nvcl;
using nx_widgets::TForm;
using nvcl_test::Narrow;
using nx_graphics::RGB;

// Rows ID 1..ARows, NAME "Row <id>", AMOUNT id * 1.5, DAY 1 January 2020 + id.
template <class T = TMtMemoryData>
TOwnedPtr<TMtMemoryData> MultiGridTable(int ARows) {
  TOwnedPtr<TMtMemoryData> t(NxCreate<T>(nullptr));
  t->FieldDefs().Add(u"ID", ftInteger);
  t->FieldDefs().Add(u"NAME", ftWideString, 20);
  t->FieldDefs().Add(u"AMOUNT", ftFloat);
  t->FieldDefs().Add(u"DAY", ftDateTime);
  t->Open();
  for (int i = 1; i <= ARows; ++i)
    t->AppendRecord({Variant(i), Variant(Format(u"Row %d", {i})), Variant(i * 1.5),
                     Variant(EncodeDate(2020, 1, 1) + i)});
  t->First();
  return t;
}

class MultiGridTest : public nvcl_test::NCLControlsTest {
 protected:
  void SetUp() override {
    NCLControlsTest::SetUp();
    fForm.SetBounds(0, 0, 400, 300);
  }
  void TearDown() override {
    fGrid.SetDataSource(nullptr);
    fSource.SetDataSet(nullptr);
    fColumns.clear();
    NCLControlsTest::TearDown();
  }
  // A column on fGrid (owned by the form) at the place given.
  TNxMultiGridColumn* AddColumn(const String& AField, int ALayout, int ALine, int AOrder, int AWidth = 100) {
    auto* c = new TNxMultiGridColumn(&fForm);
    c->SetName(AField.empty() ? Format(u"C%d", {static_cast<int>(fColumns.size())})
                              : AField + Format(u"%d", {static_cast<int>(fColumns.size())}));
    c->SetFieldName(AField);
    c->SetLayout(ALayout);
    c->SetLine(ALine);
    c->SetOrder(AOrder);
    c->SetWidth(AWidth);
    fGrid.AddColumn(c);
    fColumns.push_back(c);
    return c;
  }
  template <class T = TMtMemoryData>
  void Open(int ARows) {
    fTable = MultiGridTable<T>(ARows);
    fSource.SetDataSet(fTable.get());
    fGrid.SetDataSource(&fSource);
  }
  void Place(int AWidth, int AHeight) {
    fGrid.SetParent(&fForm);
    fGrid.SetBounds(0, 0, AWidth, AHeight);
    fForm.Show();
    fApp.ProcessMessages();
  }
  // Placed, focused and in edit mode, as a user finds a grid ready for typing.
  void PlaceForEditing(int AWidth = 360, int AHeight = 200) {
    Place(AWidth, AHeight);
    fGrid.SetFocus();
    fGrid.SetEditMode(true);
    fApp.ProcessMessages();
  }

  TForm fForm{nullptr};
  TNxMultiGrid fGrid{nullptr};
  TOwnedPtr<TMtMemoryData> fTable;
  TDataSource fSource{nullptr};
  std::vector<TNxMultiGridColumn*> fColumns;
};

}  // namespace multigrid_test

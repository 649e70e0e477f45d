// Fitting a column of a real data grid: the grid's columns, its indicator and column lines
// and its client width are what the fitting counts.
#include "nx/nvcl/controls/uCtlFunc.h"
#include "tests/nx/nvcl/DBGridTestSupport.h"

namespace ctlfunc_dbgrid_test {

using dbgrid_test::DBGridTest;
using namespace nx_nvcl;

TEST_F(DBGridTest, FitGridColumnWidthFillsTheDataGridWithItsLastColumn) {
  Open(3, 300, 120);
  ASSERT_EQ(2, fGrid.Columns().Count());
  const int first = fGrid.Columns()[0]->Width();
  // The indicator's 10, both columns and a line after each.
  const int total = 10 + first + 100 + 2;
  ASSERT_LT(total, fGrid.ClientWidth() - 1);

  FitGridColumnWidth(fGrid, -1, 100);
  EXPECT_EQ(first, fGrid.Columns()[0]->Width());
  EXPECT_EQ(100 + fGrid.ClientWidth() - total - 1, fGrid.Columns()[1]->Width());

  // Without the indicator and the lines the column takes their room as well.
  fGrid.SetOptions(fGrid.Options() & ~DBGridOpts(dgIndicator, dgColLines));
  FitGridColumnWidth(fGrid, 1, 100);
  EXPECT_EQ(100 + fGrid.ClientWidth() - (first + 100) - 1, fGrid.Columns()[1]->Width());
}

}  // namespace ctlfunc_dbgrid_test

// The selected rows of a multi-line grid as the record numbers of its dataset.
#pragma once

#include "nx/nvcl/multigrid/uNxMultiGrid.h"

#include <vector>

namespace multigrid_test {

// The record numbers of the rows the grid has selected, in order; the position is kept.
inline std::vector<int> SelectedRecNos(nx_nvcl::TNxMultiGrid& AGrid, TDataSet* ADataSet) {
  std::vector<int> result;
  const TBookmark place = ADataSet->GetBookmark();
  for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next())
    if (AGrid.SelectedRows().CurrentRowSelected()) result.push_back(ADataSet->RecNo());
  ADataSet->GotoBookmark(place);
  return result;
}

}  // namespace multigrid_test

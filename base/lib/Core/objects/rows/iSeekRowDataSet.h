// A dataset whose rows are business-object rows with an id and a position: it finds a row by
// its object id and tells the current row's position (1 for the first row). The data
// navigator moves several selected rows through it.
#pragma once

#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

class INxSeekRowDataSet : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{BD4AE0A1-C8EF-48EA-8B61-E31D7A512E5F}");
  // Makes the row of AId current; False when there is none.
  virtual bool SeekID(const String& AId) = 0;
  // The position of the current row among the rows of its document.
  virtual Integer GetRowPosition() = 0;
};

// A dataset of the control library's tests that hides the field NOTE from the user (its
// data protection refuses that one field).
#pragma once

#include "base/lib/Core/objects/rows/iDatasetDataProtection.h"
#include "nx/nvcl/base/uNxIntfControl.h"
#include "tests/platform/ArrayDataSet.h"

namespace nvcl_test {

class TProtectedDataSet : public TNxIntfControl<nx_test::TArrayDataSet, INxDatasetDataProtection> {
 public:
  using TNxIntfControl::TNxIntfControl;
  bool Accessible(const String& AFieldName, const String&) override { return AFieldName != u"NOTE"; }
  bool AccessibleByField(TField* AField) override { return AField->FieldName() != u"NOTE"; }
};

}  // namespace nvcl_test

// TBCDField: the field of a decimal column (ftBCD). Its native value is a double, as for
// ftFloat and ftCurrency, so it reads, writes, formats and compares as a float field;
// code that tells fields by class treats it as one.
#pragma once

#include "platform/data/DBFields.h"

class TBCDField : public TFloatField {
 public:
  explicit TBCDField(TComponent* AOwner = nullptr);
};

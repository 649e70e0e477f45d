// The base of the factories that make the dataset of a dynamic SQL: it reaches the
// dynamic SQL through an event, finds the prepared SQL action of a dataset and copies
// field values into an input row buffer.
#pragma once

#include "base/lib/Core/backend/sql/iDynamicSQL.h"
#include "base/lib/Core/backend/commands/uRowBuffer.h"
#include "base/lib/cmpl/uDataset.h"

class TNxDynamicSQLDataSetFactory : public TObject {
 public:
  TNxDynamicSQLDataSetFactory();
  explicit TNxDynamicSQLDataSetFactory(TNxOnGetDynamicSQLEvent AOnGetDynamicSQL);

  virtual TNxCustomDataSet* CreateDataset() = 0;

  // The event's answer for a nil sender; nil without an event.
  TIntfPtr<INxDynamicSQL> GetDynSQL() const;
  TIntfPtr<INxDynamicSQL> DynSQL() const { return GetDynSQL(); }
  // The SQL action of the dataset's position in the dynamic SQL.
  TIntfPtr<INxPersistAction> GetAction(TNxCustomDataSet* ADataSet) const;
  // Appends the field's value under mFldName: strings as text, integers, floats and
  // date-times as floats (dtFloat), large integers as 64-bit; any other type is an
  // assertion failure.
  static void FieldDataToPsaInputParams(TField* mField, const String& mFldName, TNxInputRowBuffer* AInputParams);
  const TFormatSettings& FormatSettings() const { return fFS; }

 private:
  TNxOnGetDynamicSQLEvent fOnGetDynamicSQL;
  TFormatSettings fFS;
};

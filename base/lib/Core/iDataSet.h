// The dataset interfaces and helpers the framework's grids, dialogs and evaluator use
// on any dataset: the dataset exception, the current row for the expression evaluator,
// the Unicode question per field and moving the current record.
#pragma once

#include "platform/DB.h"
#include "platform/Interfaces.h"
#include "platform/SysUtils.h"

// The framework's dataset exception (conversion and size errors of datasets).
NX_DECLARE_EXCEPTION(ENxDataSetException, Exception);

// One field value as the expression evaluator reads it.
struct TFieldToEvaluatorData {
  TFieldType DataType = ftUnknown;
  Int64 DataInt = 0;
  double DataDouble = 0.0;
  String DataString;
  bool DataBoolean = false;
};

// The record of AField (none: a cleared record of type ftUnknown). Texts for string,
// memo, var-bytes and GUID fields; integers for small, integer and word fields; the
// truth value for Boolean fields; floats for float, currency and BCD fields; text and
// float for date, time and date-time fields; any other type gives ftUnknown.
TFieldToEvaluatorData FieldToEvaluatorData(TField* AField);

// A dataset that offers its current row to the expression evaluator.
class INxDataSetToEvaluator : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{BEBF2688-BA69-4B4D-86DF-A0BEFAFC2970}");
  // DataType ftUnknown when the dataset has no such field.
  virtual TFieldToEvaluatorData GetFieldEvaluatorData(const String& FieldName) = 0;
  virtual String GetFieldDisplayText(const String& FieldName) = 0;
};

class INxDatasetFields : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{CCE68886-F694-4AF6-BDD2-4C0CF7093381}");
  virtual bool HasUnicodeData(const String& AFieldName) = 0;
};

// Moves the current record one place toward the start or the end.
class INxMoveRecord : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C14638E8-E9B9-4F1B-963D-BBE0510D34F6}");
  virtual void MoveUp() = 0;
  virtual void MoveDown() = 0;
};

// The text a user may see of a field: its display text. Data protection of business
// objects is not part of this module, so every field of a plain dataset is visible.
String GetProtectedDisplayText(TField* AField);

#include "base/lib/Core/iDataSet.h"

TFieldToEvaluatorData FieldToEvaluatorData(TField* AField) {
  TFieldToEvaluatorData result;
  if (!AField) return result;
  result.DataType = AField->DataType();
  switch (AField->DataType()) {
    case ftString:
    case ftVarBytes:
    case ftMemo:
    case ftWideString:
    case ftGuid: result.DataString = AField->AsString(); break;
    case ftSmallint:
    case ftInteger:
    case ftWord: result.DataInt = AField->AsInteger(); break;
    case ftBoolean: result.DataBoolean = AField->AsBoolean(); break;
    case ftFloat:
    case ftCurrency:
    case ftBCD: result.DataDouble = AField->AsFloat(); break;
    case ftDate:
    case ftTime:
    case ftDateTime:
      result.DataString = AField->AsString();
      result.DataDouble = AField->AsFloat();
      break;
    default: result.DataType = ftUnknown; break;
  }
  return result;
}

String GetProtectedDisplayText(TField* AField) { return AField->DisplayText(); }

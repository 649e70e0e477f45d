// TNxMemoryDataset: the in-memory dataset of the framework's dialogs and grids (the
// file-selection dialog lists its files in one): the class of a field's object ids,
// the sort fields as one text, field values for the expression evaluator, and the
// row-size overflow explained to the user.
#pragma once

#include "adopted/nal/mt/uNALMemoryData.h"

class TNxMemoryDataset : public TInterfaced<TNALMemoryDataset, INxDataSetToEvaluator> {
 public:
  using TNxOnGetCLSIDForFieldEvent = std::function<void(TObject* ASender, const String& AFieldName, String& ACLSID)>;

  using TInterfaced::TInterfaced;

  // The packed class id of the business objects whose ids the field holds; empty when
  // it holds none (or no handler says).
  String GetCLSIDForField(const String& AFieldName);
  // The sort fields, each followed by ";".
  String IndexFields() const;
  TNxOnGetCLSIDForFieldEvent OnGetCLSIDForField;

  TFieldToEvaluatorData GetFieldToEvaluatorData(const String& FieldName) override;
  String GetFieldDisplayText(const String& FieldName) override;

 protected:
  // The row-size overflow becomes ENxDataSetException with an explanation; any other
  // failure gets one more attempt, whose own failure passes on.
  void OpenCursor(bool AInfoQuery) override;
};

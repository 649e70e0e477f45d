// Data protection of datasets: a dataset that restricts which fields a user may see
// answers for each field, and the helpers of components ask it.
#pragma once

#include "platform/DB.h"
#include "platform/Interfaces.h"

class INxDatasetDataProtection : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{A54437EE-83C5-4434-924E-74373704A03A}");
  // Whether the field of that name may be seen (AObjectLinkField: the object-link field
  // the name is reached through, empty for the dataset's own field).
  virtual bool Accessible(const String& AFieldName, const String& AObjectLinkField) = 0;
  virtual bool AccessibleByField(TField* AField) = 0;
};

class TComponentHelper {
 public:
  TComponentHelper() = delete;
  // True when ADataSet is nil or has no data protection; else its answer for the name.
  static bool FieldNameAccessible(TDataSet* ADataSet, const String& AFieldName, const String& AObjectLinkField);
};

/*
 * Lets a dataset decide whether one of its fields may be seen; a dataset without data protection
 * hides nothing.
 */
#include "base/lib/Core/objects/iDatasetDataProtection.h"

bool TComponentHelper::FieldNameAccessible(TDataSet* ADataSet, const String& AFieldName,
                                           const String& AObjectLinkField) {
  TIntfPtr<INxDatasetDataProtection> protection = SupportsObject<INxDatasetDataProtection>(ADataSet);
  return !protection || protection->Accessible(AFieldName, AObjectLinkField);
}

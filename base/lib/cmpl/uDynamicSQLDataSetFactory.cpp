/*
 * Gives the dataset factories their way to a dynamic SQL and into its input rows. The dynamic SQL
 * is not kept: GetDynSQL runs the event at each call and GetAction builds on that answer, so a
 * factory without an event can be created but not asked for an action.
 */
#include "base/lib/cmpl/uDynamicSQLDataSetFactory.h"

#include "nx/zud/numbers/iFormatSettings.h"

TNxDynamicSQLDataSetFactory::TNxDynamicSQLDataSetFactory() : fFS(ZUDFormatSettings::New()) {}

TNxDynamicSQLDataSetFactory::TNxDynamicSQLDataSetFactory(TNxOnGetDynamicSQLEvent AOnGetDynamicSQL)
    : fOnGetDynamicSQL(std::move(AOnGetDynamicSQL)), fFS(ZUDFormatSettings::New()) {}

TIntfPtr<INxDynamicSQL> TNxDynamicSQLDataSetFactory::GetDynSQL() const {
  return fOnGetDynamicSQL ? fOnGetDynamicSQL(nullptr) : nullptr;
}

TIntfPtr<INxPersistAction> TNxDynamicSQLDataSetFactory::GetAction(TNxCustomDataSet* ADataSet) const {
  TIntfPtr<INxDynamicSQL> d = GetDynSQL();
  NX_ASSERT(d, u"The factory has no dynamic SQL");
  return d->GetSQLAction(d->IndexOfDataSet(ADataSet));
}

void TNxDynamicSQLDataSetFactory::FieldDataToPsaInputParams(TField* mField, const String& mFldName,
                                                            TNxInputRowBuffer* AInputParams) {
  switch (mField->DataType()) {
    case ftString:
    case ftWideString: AInputParams->NewStrData(mFldName, mField->AsString()); break;
    case ftInteger: AInputParams->NewIntData(mFldName, mField->AsInteger()); break;
    // Dates and times share the float branch, so their values carry the type dtFloat and nothing
    // there marks them as dates.
    case ftFloat:
    case ftDate:
    case ftTime:
    case ftDateTime: AInputParams->NewFloatData(mFldName, mField->AsFloat(), dtFloat); break;
    case ftLargeint: AInputParams->NewInt64Data(mFldName, mField->AsLargeInt()); break;
    default: NX_ASSERT(false, u"Unsupported field type (base/lib/cmpl/uDynamicSQLDataSetFactory)");
  }
}

/*
 * A dataset base that closes without posting, replaces a resync error by a stored text, reads
 * fields for the evaluator and can keep a reference to itself. The load cache is made on first
 * demand and emptied by InternalClose while fLoadCache is set. Hold puts a holder in fHolder;
 * Unhold or the destructor frees it.
 */
#include "base/lib/cmpl/uDataset.Internals.h"

#include "nx/zud/runtime/uError.h"

// ---------------------------------------------------------------------------
// TNxCommonDataSet

TNxCommonDataSet::TNxCommonDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

TNxCommonDataSet::~TNxCommonDataSet() { TObject::Free(std::exchange(fHolder, nullptr)); }

HRESULT TNxCommonDataSet::QueryInterface(const TGUID& AIID, void** AObj) {
  if (AIID == INxDataSetToEvaluator::IID || AIID == IInterface::IID) {
    *AObj = static_cast<INxDataSetToEvaluator*>(this);
    return S_OK;
  }
  if (AIID == INxHeldObject::IID) {
    *AObj = static_cast<INxHeldObject*>(this);
    return S_OK;
  }
  if (AIID == INxInstance::IID) {
    *AObj = static_cast<INxInstance*>(this);
    return S_OK;
  }
  if (AIID == INxDataSetLoadCache::IID) {
    *AObj = static_cast<INxDataSetLoadCache*>(this);
    return S_OK;
  }
  *AObj = nullptr;
  return E_NOINTERFACE;
}

// The field is set before PrepareExternalLoadCache runs, so a call back into this method from
// there gets the same cache instead of making a second one.
TIntfPtr<INxBusinessObjectLoadCache> TNxCommonDataSet::ExternalLoadCache() {
  if (!fExternalLoadCache) {
    fExternalLoadCache = TIntfPtr<INxBusinessObjectLoadCache>(NxCreate<TNxBusinessObjectLoadCache>());
    PrepareExternalLoadCache();
  }
  return fExternalLoadCache;
}

void TNxCommonDataSet::SetActive(bool AValue) {
  // An equal value ends the call, except in dsOpening, where opening or closing still goes
  // through.
  if (Active() == AValue && State() != dsOpening) return;
  if (AValue) {
    TDataSet::SetActive(true);
    return;
  }
  if (!Destroying()) DoBeforeClose();
  // A pending edit, insert or key stays as it is: the state goes inactive directly.
  SetState(dsInactive);
  CloseCursor();
  if (!Destroying()) DoAfterClose();
}

void TNxCommonDataSet::InternalClose() {
  if (fLoadCache && fExternalLoadCache) fExternalLoadCache->ClearLoadedBusinessObjects();
}

void TNxCommonDataSet::Resync(TResyncMode AMode) {
  if (State() == dsEdit || State() == dsInsert) return;
  try {
    TDataSet::Resync(AMode);
  } catch (const EDatabaseError&) {
    // A stored error text replaces the database error that the resync raised; if it is blank, the
    // original goes on.
    if (Trim(fFieldValueFromBusinessObjectToDatasetLastErrorText).empty()) throw;
    throw NxError::Create(0, fFieldValueFromBusinessObjectToDatasetLastErrorText, esSerious);
  }
}

TFieldToEvaluatorData TNxCommonDataSet::GetFieldToEvaluatorData(const String& FieldName) {
  return FieldToEvaluatorData(FindField(FieldName));
}

String TNxCommonDataSet::GetFieldDisplayText(const String& FieldName) {
  TField* field = FindField(FieldName);
  return field ? TFieldHelper::GetProtectedDisplayText(field) : String();
}

void TNxCommonDataSet::Hold() {
  // The new holder stands before the previous one is freed, so a second Hold leaves no moment
  // without a holder.
  TNxInterfaceHolder* previous = std::exchange(
      fHolder, new TNxInterfaceHolder(TIntfPtr<IInterface>(static_cast<INxDataSetToEvaluator*>(this))));
  TObject::Free(previous);
}

void TNxCommonDataSet::Unhold() { TObject::Free(std::exchange(fHolder, nullptr)); }

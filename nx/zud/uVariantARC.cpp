/*
 * Carries reference-counted objects inside variants through a custom variant type. TARCData::New
 * makes the shared record with a count of 1; Copy and Clear raise and lower that count, and the
 * Clear that drops the last reference frees the object and the record.
 */
#include "nx/zud/uVariantARC.h"

TARCDataVariantType& TARCDataVariantType::Instance() {
  static TARCDataVariantType* instance = [] {
    auto* t = new TARCDataVariantType();  // lives for the whole process, as the type registry does
    RegisterCustomVariantType(t);
    return t;
  }();
  return *instance;
}

void TARCDataVariantType::Copy(TVarData& dest, const TVarData& source) {
  // The old content of dest is overwritten, not released here.
  dest = source;
  if (auto* info = static_cast<TARCInfo*>(source.VPointer)) info->RefCount.fetch_add(1);
}

void TARCDataVariantType::Clear(TVarData& v) {
  auto* info = static_cast<TARCInfo*>(v.VPointer);
  v.VPointer = nullptr;
  // fetch_sub returns the count before the subtraction, so 1 means this was the last reference.
  if (info && info->RefCount.fetch_sub(1) == 1) {
    if (info->FreeProc) info->FreeProc(info->Obj);
    else TObject::Free(info->Obj);
    delete info;
  }
}

Variant TARCData::New(TObject* obj) { return New(obj, TARCFreeProc()); }

Variant TARCData::New(TObject* obj, const TARCFreeProc& freeProc) {
  TARCDataVariantType& type = TARCDataVariantType::Instance();
  auto* info = new TARCInfo;
  info->Obj = obj;
  info->FreeProc = freeProc;
  TVarData d{};
  d.VType = type.VarType();
  d.VPointer = info;
  return Variant::FromVarData(d);
}

TObject* TARCData::ObjectOf(const Variant& v) {
  if (!IsARCData(v)) return nullptr;
  auto* info = static_cast<TARCInfo*>(v.Data().VPointer);
  // The pointer is borrowed: no count is added, so it stays valid only while some variant still
  // carries the object.
  return info ? info->Obj : nullptr;
}

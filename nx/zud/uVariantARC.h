// Reference-counted object references in variants: a variant of the type
// TARCDataVariantType carries an object for scripts and frees it, with its free
// procedure, when the last variant that carries it is cleared.
#pragma once

#include "nx/zud/iZUDTypeCast.h"

#include <atomic>

// The shared record behind every copy of one carried object.
struct TARCInfo {
  std::atomic<int32_t> RefCount{1};
  TObject* Obj = nullptr;
  TARCFreeProc FreeProc;
};

class TARCDataVariantType : public TCustomVariantType {
 public:
  static constexpr TVarType kVarType = 0x0110;
  static TARCDataVariantType& Instance();
  void Copy(TVarData& dest, const TVarData& source) override;
  void Clear(TVarData& v) override;

 private:
  TARCDataVariantType() : TCustomVariantType(kVarType) {}
};

class TARCData {
 public:
  TARCData() = delete;
  // A variant that carries the object with the default free procedure (TObject::Free).
  static Variant New(TObject* obj);
  // The same with the given free procedure.
  static Variant New(TObject* obj, const TARCFreeProc& freeProc);
  // The object a variant of this type carries (nil for any other variant).
  static TObject* ObjectOf(const Variant& v);
  static bool IsARCData(const Variant& v) { return v.VarType() == TARCDataVariantType::kVarType; }
};

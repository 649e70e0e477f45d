// Controls (and other components) that implement interfaces of the framework: they hand
// them out without reference counting (the owner frees the control), so a Supports test on
// a control never keeps it alive or frees it.
#pragma once

#include "nx/zud/system/uNRLInterfacedObject.h"

template <class Base, class... Is>
class TNxIntfControl : public Base, public virtual IInterface, public virtual Is... {
 public:
  using Base::Base;
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override {
    return TNxNoRefCountImplementation::QueryInterface<Is...>(this, IID, Obj);
  }
  int32_t _AddRef() override { return TNxNoRefCountImplementation::AddRef(); }
  int32_t _Release() override { return TNxNoRefCountImplementation::Release(); }
};

// Small bases shared by the XML engine: an interface base without reference
// counting and the engine's component base.
#pragma once

#include "platform/classes/Classes.h"
#include "platform/runtime/Interfaces.h"

// Implements the interface contract without counting: whoever creates the object
// frees it. QueryInterface answers for the interfaces the class lists through
// TInterfaced<TUtilsNoRefCount, ...>.
class TUtilsNoRefCount : public TObject, public virtual IInterface {
 public:
  HRESULT QueryInterface(const TGUID& iid, void** obj) override;
  int32_t _AddRef() override { return -1; }
  int32_t _Release() override { return -1; }
};

// Base of the engine's components (implementation, resolvers, readers, parsers).
class TDomBaseComponent : public TComponent {
 public:
  using TComponent::TComponent;
  String DOMEngineVersion() const { return u"5.1.6"; }
};

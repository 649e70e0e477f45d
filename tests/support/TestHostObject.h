// A host business object as the extensions of the business-object units see it. The
// extensions are made over the host's COM object, so this is one; its business-object
// answers are the plain ones of TTestBusinessObjectBase, and it keeps the extensions
// registered with it. A test derives from it, adds the facets the extension under test
// uses and overrides what it watches.
#pragma once

#include "nx/zud/system/uNRLInterfacedObject.h"
#include "tests/support/TestBusinessObjectBase.h"

#include <vector>

namespace nx_test {

class TTestHostObject : public TInterfaced<TTestBusinessObjectBase<TNxCOMObject>, INxBOExtensionRegistry,
                                             INxBOExtensionLookup> {
 public:
  TTestHostObject(String AOID, TNxObjectState AState) : TInterfaced(std::move(AOID), AState) {}

  // The registered extensions, in the order they came.
  std::vector<TIntfPtr<IInterface>> Extensions;

  // INxBOExtensionRegistry, INxBOExtensionLookup: the first registered extension that
  // offers the interface is the answer.
  void RegisterExtension(const TIntfPtr<IInterface>& AExtension) override { Extensions.push_back(AExtension); }
  bool FindExtension(const TGUID& AIID, TIntfPtr<IInterface>& AExtension) override {
    for (const auto& e : Extensions) {
      void* out = nullptr;
      if (e->QueryInterface(AIID, &out) == S_OK) {
        e->_Release();  // the answer is the extension itself
        AExtension = e;
        return true;
      }
    }
    return false;
  }
};

}  // namespace nx_test

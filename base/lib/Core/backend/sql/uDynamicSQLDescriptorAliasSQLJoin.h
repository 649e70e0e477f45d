// The join-binding parser: which parent alias and field a join fragment such as
// "LEFT JOIN Item B ON B.Parent_ID = A.ID" binds to (here "A" and "ID").
#pragma once

#include "base/lib/Core/backend/sql/uDynamicSQLDescriptors.h"
#include "nx/zud/system/uNRLInterfacedObject.h"

class INxSQLJoin : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{FC7ED2F4-F931-4151-8165-1A89B58A9FA0}");
  // True with the binding (possibly empty texts) when the fragment could be read; False
  // with empty texts when reading it failed.
  virtual bool FindParentBinding(const String& AFragment, TNxSQLJoinBindingResult& ABindingResult) = 0;
};

class TNxSQLJoin : public TInterfaced<TNxInterfacedObject, INxSQLJoin> {
 public:
  bool FindParentBinding(const String& AFragment, TNxSQLJoinBindingResult& ABindingResult) override;
};

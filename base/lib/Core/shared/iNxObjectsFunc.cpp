/*
 * Gets from an interface to the object behind it by way of INxInstance, then checks that object's
 * class.
 */
#include "base/lib/Core/shared/iNxObjectsFunc.h"

#include "platform/runtime/IntfCast.h"

TNxCOMObject* CFxCOMObjects::Interface2Instance(IInterface* AInterface) {
  if (!AInterface) return nullptr;
  TObject* instance = IntfCast<INxInstance>(AInterface)->GetInstance();
  auto* object = dynamic_cast<TNxCOMObject*>(instance);
  if (!object) throw EInvalidCast(u"Invalid class typecast");
  return object;
}

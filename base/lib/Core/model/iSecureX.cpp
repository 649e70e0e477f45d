/*
 * Appends the definition it is handed to the list behind EnumData and keeps no state itself, so
 * the caller's list carries the result between calls.
 */
#include "base/lib/Core/model/iSecureX.h"

#include "base/lib/Core/data/uContainers.h"
#include "platform/runtime/IntfCast.h"

void TNxSecurityEnumFunc::SecurityEnumFunc(const TIntfPtr<INxSecurityCommon>& INTF,
                                           const TIntfPtr<IInterface>& EnumData) {
  if (!EnumData) RaiseIntfCastError();
  TIntfPtr<INxInterfaceList> list = IntfCast<INxInterfaceList>(EnumData);
  list->Add(TIntfPtr<IInterface>(static_cast<IInterface*>(INTF.get())));
}

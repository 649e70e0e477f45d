// The entry to the grids' find dialog. The dialog is a service outside the module: the
// root application context, as the object-creation service, makes it by its class id, and
// the grids call it through its interface. The module registers no class for the id, so
// without a host that does, the entry raises the interface-cast error to its caller.
#pragma once

#include "base/lib/Core/frame/projects/iUlvex.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "platform/runtime/IntfCast.h"

// The class id the find dialog is made by.
inline constexpr TGUID kGridFindDialogCLSID = TGUID::Parse("{D551BB27-A2AB-44E0-BA8F-71C25A1C705A}");

// The find dialog service: (1) a search in a data grid with the context, the grid and the
// additional field names; (2) a search in a multi-line grid.
class INxGridFindDialogService : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{E574ED1F-A4A4-41B8-808A-EFC8D70B8997}");
  virtual void ExecuteDBGridFindDialog(const TIntfPtr<INxContext>& AContext, TObject* AGrid,
                                       const String& AAddFields) = 0;
  virtual void ExecuteMultiGridFindDialog(TObject* AGrid) = 0;
};

class CFxGridFindDialog {
 public:
  CFxGridFindDialog() = delete;
  static void ExecuteDBGridFindDialog(const TIntfPtr<INxContext>& AContext, TObject* AGrid, const String& AAddFields);
  static void ExecuteMultiGridFindDialog(TObject* AGrid);
};

// A new object of the class registered for ACLSID with the root application context,
// taken as I: EIntfCastError when the context is no object-creation service, or the object
// (or its absence) does not offer I. Shared by the dialog entries.
template <class I>
TIntfPtr<I> NewDialogServiceByCLSID(const TGUID& ACLSID) {
  TIntfPtr<INxObjectFactory> factory = IntfCast<INxObjectFactory>(RootAppContext());
  if (!factory) RaiseIntfCastError();
  TIntfPtr<IInterface> object;
  factory->CreateByCLSID(object, ACLSID);
  // The dialog is called at once: a factory that made nothing gives no dialog either.
  if (!object) RaiseIntfCastError();
  return IntfCast<I>(object);
}

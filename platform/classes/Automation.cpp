/*
 * Moves automation objects into and out of variants, and supplies the fixed locale and the
 * readable error texts that go with calls on them.
 */
#include "platform/classes/Automation.h"

Variant VarFromDispatch(const TIntfPtr<IDispatch>& ADispatch) {
  Variant v{TIntfPtr<IInterface>(ADispatch)};
  // The constructor saw only a plain IInterface, so the dispatch tag is set by hand. A null
  // pointer becomes Null instead, which VarToDispatch refuses.
  if (ADispatch) v.MutableData().VType = varDispatch;
  else v = Variant::Null();
  return v;
}

TIntfPtr<IDispatch> VarToDispatch(const Variant& AValue) {
  // Either tag is accepted, but a null pointer or an object that does not support IDispatch still
  // ends in the raise below.
  if (AValue.VarType() == varDispatch || AValue.VarType() == varUnknown)
    if (IInterface* unknown = AValue.Data().VUnknown)
      if (TIntfPtr<IDispatch> dispatch = Supports<IDispatch>(unknown)) return dispatch;
  throw EVariantTypeCastError(u"Could not convert variant of type (" + VarTypeAsText(AValue.VarType()) +
                              u") into type (Dispatch)");
}

LCID GetThreadLocale() { return 0x041B; }  // Slovak

String OleSysErrorMessage(HRESULT ACode) {
  switch (ACode) {
    case DISP_E_UNKNOWNINTERFACE: return u"Unknown interface.";
    case DISP_E_MEMBERNOTFOUND: return u"Member not found.";
    case DISP_E_PARAMNOTFOUND: return u"Parameter not found.";
    case DISP_E_TYPEMISMATCH: return u"Type mismatch.";
    case DISP_E_UNKNOWNNAME: return u"Unknown name.";
    case DISP_E_EXCEPTION: return u"Exception occurred.";
    case DISP_E_BADPARAMCOUNT: return u"Invalid number of parameters.";
    case E_NOTIMPL: return u"Not implemented";
    case E_NOINTERFACE: return u"No such interface supported";
    case E_FAIL: return u"Unspecified error";
    case E_UNEXPECTED: return u"Catastrophic failure";
    default: return String();
  }
}

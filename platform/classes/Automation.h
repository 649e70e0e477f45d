// Automation objects: the dispatch interface through which a script calls a member of
// an object by name (GetIDsOfNames, then Invoke with the arguments in reverse order),
// its parameter and exception records, and the variants that hold such an object.
// No automation server exists on this platform; hosts and tests implement IDispatch.
// The result codes of dispatch calls live here (nx/zud/system/uComObj uses them too).
#pragma once

#include "platform/classes/Variants.h"

using DISPID = int32_t;
using LCID = uint32_t;

constexpr DISPID DISPID_UNKNOWN = -1;
constexpr DISPID DISPID_PROPERTYPUT = -3;

constexpr uint16_t DISPATCH_METHOD = 0x1;
constexpr uint16_t DISPATCH_PROPERTYGET = 0x2;
constexpr uint16_t DISPATCH_PROPERTYPUT = 0x4;
constexpr uint16_t DISPATCH_PROPERTYPUTREF = 0x8;

constexpr HRESULT DISP_E_UNKNOWNINTERFACE = static_cast<HRESULT>(0x80020001u);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_PARAMNOTFOUND = static_cast<HRESULT>(0x80020004u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_EXCEPTION = static_cast<HRESULT>(0x80020009u);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);

// The arguments of a call: rgvarg holds them last first; named arguments name some of them.
struct DISPPARAMS {
  Variant* rgvarg = nullptr;
  DISPID* rgdispidNamedArgs = nullptr;
  uint32_t cArgs = 0;
  uint32_t cNamedArgs = 0;
};

// What a failing member reports about itself (empty fields were not filled).
struct EXCEPINFO {
  uint16_t wCode = 0;
  String bstrSource;
  String bstrDescription;
  String bstrHelpFile;
  uint32_t dwHelpContext = 0;
  HRESULT scode = 0;
};

class IDispatch : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{00020400-0000-0000-C000-000000000046}");
  virtual HRESULT GetIDsOfNames(const TGUID& riid, const String* rgszNames, uint32_t cNames, LCID lcid,
                                DISPID* rgDispId) = 0;
  virtual HRESULT Invoke(DISPID dispIdMember, const TGUID& riid, LCID lcid, uint16_t wFlags, DISPPARAMS* pDispParams,
                         Variant* pVarResult, EXCEPINFO* pExcepInfo, uint32_t* puArgErr) = 0;
};

// A variant holding the object as varDispatch.
Variant VarFromDispatch(const TIntfPtr<IDispatch>& ADispatch);
// The dispatch interface a variant holds (varDispatch, or varUnknown answering it);
// anything else raises EVariantTypeCastError.
TIntfPtr<IDispatch> VarToDispatch(const Variant& AValue);
// The locale of the calling thread (the Slovak locale of this build).
LCID GetThreadLocale();
// The system's text for an automation result code; empty when it has none.
String OleSysErrorMessage(HRESULT ACode);

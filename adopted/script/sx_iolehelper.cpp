/*
 * Carries script reads and assignments on an automation object over to IDispatch. Both directions
 * collect the designator's parameters into a list and pass it to CallMember, which resolves the
 * name, invokes the member and turns a failure code into an exception.
 */
#include "adopted/script/sx_iolehelper.h"

#include <array>

Variant TsxOLEHelper::CallMember(std::vector<Variant> AArguments, uint16_t AKind) {
  const Integer count = static_cast<Integer>(AArguments.size());
  // The argument array below has a fixed size, so the count is checked before anything is written
  // to it.
  if (count > cMaxOLEArguments)
    throw Exception(Format(u"OLE call %s: %d arguments, at most %d are allowed", {FName, count, cMaxOLEArguments}));
  TIntfPtr<IDispatch> dispatch = VarToDispatch(FParentValue);
  DISPID id = DISPID_UNKNOWN;
  dispatch->GetIDsOfNames(TGUID(), &FName, 1, GetThreadLocale(), &id);  // an unknown name fails in Invoke
  std::array<Variant, cMaxOLEArguments> arguments;
  // IDispatch expects arguments last to first: (a, b, c) is stored as c, b, a. The value of a
  // property put, appended last by SetValue, thus lands in slot 0, where the named argument putId
  // refers to it.
  for (Integer i = 0; i < count; ++i) arguments[static_cast<size_t>(count - 1 - i)] = AArguments[static_cast<size_t>(i)];
  DISPID putId = DISPID_PROPERTYPUT;
  DISPPARAMS params;
  params.rgvarg = arguments.data();
  params.cArgs = static_cast<uint32_t>(count);
  const bool isPut = AKind == DISPATCH_PROPERTYPUT || AKind == DISPATCH_PROPERTYPUTREF;
  if (isPut) {
    params.rgdispidNamedArgs = &putId;
    params.cNamedArgs = 1;
  }
  const bool wantResult = FNeedResult && !isPut;
  Variant result;
  // A script read does not tell a method without arguments from a property, so both kinds are
  // offered and the object picks.
  if (wantResult && AKind == DISPATCH_METHOD) AKind = DISPATCH_METHOD | DISPATCH_PROPERTYGET;
  EXCEPINFO info;
  HRESULT code = dispatch->Invoke(id, TGUID(), 0, AKind, &params, wantResult ? &result : nullptr, &info, nullptr);
  if (code != S_OK) {
    // The code is printed as eight hex digits, for example 80020006 for an unknown name. Details
    // from the exception record follow if filled in.
    String message = u"OLE error " + IntToHex(static_cast<uint32_t>(code), 8) + u": " + FName + u": " +
                     OleSysErrorMessage(code);
    if (!info.bstrSource.empty()) message += u"\r\nSource        ::  " + info.bstrSource;
    if (!info.bstrDescription.empty()) message += u"\r\nDescription ::  " + info.bstrDescription;
    if (!info.bstrHelpFile.empty()) message += u"\r\nHelp File     ::  " + info.bstrHelpFile;
    throw Exception(message);
  }
  return result;
}

Variant TsxOLEHelper::GetValue() {
  std::vector<Variant> arguments;
  for (Integer i = 0; i < Count(); ++i) arguments.push_back(GetParam(i)->GetValue());
  return CallMember(std::move(arguments), DISPATCH_METHOD);
}

void TsxOLEHelper::SetValue(const Variant& Value) {
  std::vector<Variant> arguments;
  for (Integer i = 0; i < Count(); ++i) arguments.push_back(GetParam(i)->GetValue());
  // Index parameters come first and the new value last; CallMember depends on this order.
  arguments.push_back(Value);
  CallMember(std::move(arguments), Value.VarType() == varDispatch ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT);
}

// TsxOLEHelper: a step of a designator past an automation object. The designator gives
// it the object as its parent value and the arguments as its parameters; reading calls
// the member by name (a method call or property read), assigning writes the property
// (by reference when the value is itself an automation object).
#pragma once

#include "adopted/script/sx_iinterpreter.h"
#include "platform/classes/Automation.h"

// The arguments of one call, the value of a property put included.
constexpr Integer cMaxOLEArguments = 64;

class TsxOLEHelper : public TsxCustomHelper {
 public:
  explicit TsxOLEHelper(const String& AName) : TsxCustomHelper(AName, fvtVariant, String()) {}
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;

 private:
  Variant CallMember(std::vector<Variant> AArguments, uint16_t AKind);
};

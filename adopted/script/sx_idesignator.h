// Designators: a name as written in a script (a variable, a call with arguments, a
// chain through objects, an indexed string or array element, a type cast, a constructor
// call), built as a list of steps. Reading evaluates the steps from the left, each step
// seeing the value of the one before as its instance; assigning evaluates all steps but
// the last and assigns to the last. The general evaluation keeps the scripting call
// stack, saves the locals of a procedure around a recursive call, releases object
// references after each call and adds the scripting call stack to errors once. The
// most frequent simple forms are fast designators that skip all of that.
#pragma once

#include "adopted/script/sx_iinterpreter.h"
#include "adopted/script/sx_ixml.h"

#include <memory>
#include <utility>
#include <vector>

enum TsxDesignatorKind : uint8_t { dkOther, dkVariable, dkStringArray, dkArray };

// One step: the item it names and its argument expressions (owned), one per parameter.
class TsxDesignatorItem : public TsxItemList {
 public:
  explicit TsxDesignatorItem(TsxCustomVariable* ARef = nullptr, const String& ASourcePos = String())
      : FRef(ARef), FSourcePos(ASourcePos) {}
  TsxCustomVariable* GetItem(Integer Index) const { return static_cast<TsxCustomVariable*>(Item(Index)); }
  bool Flag() const { return FFlag; }
  void SetFlag(bool AValue) { FFlag = AValue; }
  TsxCustomVariable* Ref() const { return FRef; }
  void SetRef(TsxCustomVariable* AValue) { FRef = AValue; }
  const String& SourcePos() const { return FSourcePos; }
  void SetSourcePos(const String& AValue) { FSourcePos = AValue; }

 private:
  bool FFlag = false;
  TsxCustomVariable* FRef;
  String FSourcePos;
};

class TsxDesignator;
// Builds a designator from its kept intermediate-code element for late binding (the
// program builder installs it); the caller owns the result.
using TsxLateBindingBuilder = TsxDesignator* (*)(TsxScript* AProgram, TsxXMLItem* ASource);
TsxLateBindingBuilder SetLateBindingBuilder(TsxLateBindingBuilder ABuilder);

class TsxDesignator : public TsxCustomVariable {
 public:
  explicit TsxDesignator(TsxScript* AProgram);
  ~TsxDesignator() override;

  TsxDesignatorItem* GetItem(Integer Index) const { return static_cast<TsxDesignatorItem*>(Item(Index)); }
  // After the last step: type, read-only flag and kind from the steps.
  void Finalize();
  // Takes over the other designator's steps (exchanged), kind, references and type.
  void Borrow(TsxDesignator* ADesignator);
  void SetDoNewInstance(TsxClassVariable* Item);
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;
  // The general evaluation; in assign mode the last step is assigned AValue.
  Variant DoCalc(const Variant& AValue, bool AAssign);

  TsxDesignatorKind Kind() const { return FKind; }
  TsxScript* Prog() const { return FProgram; }
  TsxScript* MainProg() const { return FMainProg; }
  TsxXMLItem* LateBindingXmlSource() const { return FLateBindingXmlSource.get(); }
  // Takes the element over.
  void SetLateBindingXmlSource(TsxXMLItem* AValue) { FLateBindingXmlSource.reset(AValue); }

 protected:
  void BindLate();

  TsxDesignatorKind FKind = dkOther;
  TsxScript* FMainProg;
  TsxScript* FProgram;
  TsxCustomVariable* FRef1 = nullptr;
  TsxDesignatorItem* FRef2 = nullptr;
  std::unique_ptr<TsxXMLItem> FLateBindingXmlSource;
};

// One variable read and assigned directly.
class TsxVariableDesignator : public TsxDesignator {
 public:
  using TsxDesignator::TsxDesignator;
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;
};

// One character of a string variable. The index must lie within the string and an
// assigned value must not be empty; otherwise ERangeError is raised and nothing changes.
class TsxStringDesignator : public TsxDesignator {
 public:
  using TsxDesignator::TsxDesignator;
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;

 private:
  int64_t Index();
};

// The 1-based index when it lies within the text; ERangeError otherwise.
Integer CheckedStringIndex(int64_t AIndex, const String& AText);
// The text with the first character of AValue at AIndex; ERangeError for an index
// outside the text or an empty value.
String WithCharacterAt(String AText, int64_t AIndex, const Variant& AValue);
// The value that a change of one character of AItem starts from: a variable's stored value
// (not what its read hook shows), else AValueRead, the item's value as read.
Variant ValueToChange(TsxCustomVariable* AItem, const Variant& AValueRead);

// One element of an array variable through its indexer.
class TsxArrayDesignator : public TsxDesignator {
 public:
  using TsxDesignator::TsxDesignator;
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;

 private:
  TsxCustomHelper* PreparedIndexer();
};

// The steps of the general evaluation.
class TsxDesignatorCalc {
 public:
  TsxDesignatorCalc() = delete;
  static void SaveLocalVariables(TsxCustomVariable* AItem, TNxTempVariables& ATemp);
  static void CalculateItemParams(TsxDesignator* ADesignator, TsxDesignatorItem* AStep, TsxCustomVariable* AItem);
  static void CopyValueAndVarRefence(TsxDesignator* ADesignator, TsxCustomVariable* AItem, TsxCustomVariable*& ARef,
                                     const Variant& AVal);
  static void AssignValueToLastDesignatorNode(TsxDesignator* ADesignator, Integer AIndex, TsxCustomVariable* AItem,
                                              bool AAssign, const Variant& AValue, Variant& AVal);
  // Assigns each var parameter's value to its argument, or, with AHandBackLater, only
  // collects the pairs for the caller to assign later.
  static void CopyBackVarParams(TsxDesignatorItem* AStep, TsxCustomVariable* AItem,
                                std::vector<std::pair<TsxCustomVariable*, Variant>>* AHandBackLater = nullptr);
  static void CleanDispatchVariables(TsxCustomVariable* AItem);
  static void CleanDispatchParams(TsxCustomVariable* AItem);
};

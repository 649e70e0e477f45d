// Evaluation over application data: the result records of the evaluation entry points
// with their accessors, the object-aware evaluator whose variables are fetched through
// a chain of calculators at evaluation time, and the evaluators over business objects
// (with parameters and dataset rows) and over field lists.
#pragma once

#include "base/lib/Core/objects/rows/iDataSet.h"
#include "base/lib/Core/expressions/rptexpr.h"
#include "base/lib/Core/model/uBusinessFieldDesc.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/text/uClasses.h"
#include "nx/zud/system/uNRLInterfacedObject.h"
#include "platform/runtime/OwnedPtr.h"

// ---------------------------------------------------------------------------
// Results

enum TNxEvalErrorType : Byte { NxEvETNone = 0, NxEvETDataProtection, NxEvETException };
// Folds a condition's bool and its error kind into one value, so one stored byte can tell true,
// false, a failed evaluation and a protection refusal apart. NxECRFalse is the zero value and
// therefore also what zeroed memory reads as.
enum TNxEvaluationConditionResult : Byte { NxECRFalse = 0, NxECRTrue, NxECRError, NxECRDataProtection };

// The text shown in place of a value that data protection refuses.
extern const char16_t* const SNxProtectedValueText;  // "*****"

// Carries the outcome of a condition together with its error, so a failure travels as data instead
// of an exception. A default record reads as a successful false, so Data alone does not tell a
// false condition from a failed one; look at ExceptionType as well.
struct TNxEvalConditionResult {
  bool Data = false;
  TNxEvalErrorType ExceptionType = NxEvETNone;
  String ExceptionError;

  // Hands the value out through AValue and returns a const reference, which lets a caller read
  // value and error text in one chained expression. When the record is a temporary, that reference
  // must not be kept past the end of the full expression.
  const TNxEvalConditionResult& Result(TNxEvaluationConditionResult& AValue) const;
  const TNxEvalConditionResult& ErrorMessage(String& AErrorMessage) const;
  const TNxEvalConditionResult& ErrorMessagePassDataProtection(String& AErrorMessage) const;
};

// Holds text, bool and number side by side, so one evaluation can feed a caption, a check or a sum
// without running the expression again. DataIsString defaults to false and ExceptionCode to 0, so
// a default record is an empty, error-free result.
struct TNxEvalDisplayResult {
  String Data;
  bool DataBool = false;
  double DataExt = 0.0;
  TNxEvalErrorType ExceptionType = NxEvETNone;
  String ExceptionError;
  Integer ExceptionCode = 0;
  bool DataIsString = false;

  // Returns the record by value, unlike ResultString and ResultExtend, so a chained call works on
  // a copy and stays usable after the source record is gone, at the price of copying its strings.
  TNxEvalDisplayResult Result(TNxEvalDisplayResult& AValue) const;
  const TNxEvalDisplayResult& ResultString(String& AValue) const;
  const TNxEvalDisplayResult& ResultExtend(double& AValue) const;
  TNxEvalDisplayResult ResultDateTime(TNxEvalDisplayResult& AValue, const String& ADisplayMask) const;
  TNxEvalDisplayResult ResultPercent(TNxEvalDisplayResult& AValue) const;
  const TNxEvalDisplayResult& ResultBackColor(Integer& AValue) const;
  const TNxEvalDisplayResult& ErrorMessage(String& AErrorMessage) const;
  const TNxEvalDisplayResult& ErrorMessagePassDataProtection(String& AErrorMessage) const;
  const TNxEvalDisplayResult& EvaluateResult(TNxEvaluationConditionResult& AValue) const;
  // True for a data protection refusal as well as for an exception. Code that treats a refusal as
  // an ordinary outcome must test ExceptionType itself.
  bool IsError() const { return ExceptionType != NxEvETNone; }
  void RaiseError() const;
  void RaiseErrorExceptDataProtection() const;
};

// Has no data member, because the values of such an evaluation go to the AOutParams argument of
// EvalRptAExecutive. What is left to report is whether it worked, and Status gives that in the
// same enum the conditions use.
struct TNxEvalRptAExecutiveResult {
  TNxEvalErrorType ExceptionType = NxEvETNone;
  String ExceptionError;

  TNxEvaluationConditionResult Status() const;
  const TNxEvalRptAExecutiveResult& ErrorMessage(String& AErrorMessage) const;
  const TNxEvalRptAExecutiveResult& ErrorMessagePassDataProtection(String& AErrorMessage) const;
};

// Data starts at 0.0, which is also a legitimate amount. A caller that sums amounts has to consult
// Status or ExceptionType to tell a real zero from an evaluation that gave none.
struct TNxEvalAmountResult {
  double Data = 0.0;
  TNxEvalErrorType ExceptionType = NxEvETNone;
  String ExceptionError;

  TNxEvaluationConditionResult Status() const;
  const TNxEvalAmountResult& Result(double& AValue) const;
  const TNxEvalAmountResult& ErrorMessage(String& AErrorMessage) const;
  const TNxEvalAmountResult& ErrorMessagePassDataProtection(String& AErrorMessage) const;
};

// ---------------------------------------------------------------------------
// The object-aware evaluator

constexpr Integer cNxErrEvaluation = 15600;
extern const char16_t* const SNxEvaluationError;  // "Pri vyhodnocovaní výrazu došlo k chybe: ..."
extern const char16_t* const SNxUnknownVariable;  // "Neznáma premenná: %s"
extern const char16_t* const SNxUnknownDataType;  // "Neznámy dátový typ: %s"

// The date of a day.month.year text; the null date 0 for the empty mask ".  ." and for
// any text that is no valid date.
TDateTime ParseDottedDate(const String& AText);
// NxError 15600 with the error text and the expression.
[[noreturn]] void RaiseEvaluationError(const String& AExpr, const String& AError);

// Resolves variables late: an expression holds TNxRptEvaluatorVariable elements that know just a
// name, and each of them calls ResolveVariable when its value is needed. The calculators in
// fVariableEvaluators supply the values, and they see their evaluator through an INxAdapter. A
// derived evaluator therefore adds a data source by bringing its own adapter and calculator, while
// the typed Eval methods below stay the same.
class TNxRptEvaluator : public TRptEvaluator {
 public:
  // The view a calculator has of its evaluator. The base is virtual, as in the derived adapters,
  // so a class that implements several of these interfaces still has a single IInterface part.
  class INxAdapter : public virtual IInterface {
   public:
    // Each derived adapter interface declares an identifier of its own. A new adapter needs a new
    // one too, since a shared identifier would make two interfaces indistinguishable in a query.
    NX_INTERFACE_GUID("{49C7FDAE-55B8-4E6F-83F5-96A81AFBCA3D}");
    virtual bool GetDateAsString() = 0;
  };
  // One link in the chain of variable sources. An unknown name is reported with false rather than
  // an error, which leaves room for another calculator to know it.
  class INxCalculateVariable : public virtual IInterface {
   public:
    NX_INTERFACE_GUID("{CD14C44F-6B34-415C-B372-A99C6A0044A7}");
    // True when the calculator knows AName and wrote its value to AResult.
    virtual bool CalculateVariable(const String& AName, TRptEvResult& AResult) = 0;
  };
  class TNxCalculateVariable : public TInterfaced<TNxInterfacedObject, INxCalculateVariable> {
   public:
    // Keeps the adapter for the calculator's whole life, so the sources are asked for at each
    // calculation and not captured here. That is why one calculator can serve many evaluations
    // over different objects.
    explicit TNxCalculateVariable(const TIntfPtr<INxAdapter>& AAdapter) : fAdapter(AAdapter) {}
    TRptEvResult ParamToResult(TNxParameter* AParam);

   protected:
    TIntfPtr<INxAdapter> fAdapter;
  };

  TNxRptEvaluator() = default;
  // Creates an evaluator of the same class with default state; copying settings is the business of
  // Assign. Every subclass that adds sources must override it, or it would yield an evaluator of
  // the base class. The caller receives a raw pointer from new and has to take charge of it.
  TRptEvaluator* CreateSame() const override { return new TNxRptEvaluator(); }
  void Assign(const TRptEvaluator* Source) override;
  // Public because TNxRptEvaluatorVariable calls it from outside the class, and virtual so that a
  // subclass can change how a name is looked up.
  virtual TRptEvResult ResolveVariable(const String& AName);
  // Appends without looking for duplicates: adding the same calculator twice leaves two entries.
  // The vector keeps the order of the calls.
  void AddCalculator(const TIntfPtr<INxCalculateVariable>& ACalculator) { fVariableEvaluators.push_back(ACalculator); }
  bool DateAsString() const { return fDateAsString; }

  TRptEvResult Eval(const String& AExpr);
  TRptEvResult EvalExcept(const String& AExpr);
  // The typed methods come in three forms. The Try forms return success as a bool and pass value
  // and error text through references; the plain forms return the value alone; the Def forms take
  // a fallback and give no error text. Choose a Try form where the reason of a failure matters.
  bool TryEvalAsString(const String& AExpr, String& AResult, String& AError, const String& AFloatMask = String());
  bool TryEvalAsInteger(const String& AExpr, Int64& AResult, String& AError);
  bool TryEvalAsFloat(const String& AExpr, double& AResult, String& AError);
  bool TryEvalAsBoolean(const String& AExpr, bool& AResult, String& AError);
  bool TryEvalAsDateTime(const String& AExpr, TDateTime& AResult, String& AError);
  String EvalAsString(const String& AExpr, const String& AFloatMask = String());
  Int64 EvalAsInteger(const String& AExpr);
  double EvalAsFloat(const String& AExpr);
  bool EvalAsBoolean(const String& AExpr);
  TDateTime EvalAsDateTime(const String& AExpr);
  String EvalAsStringDef(const String& AExpr, const String& ADefault, const String& AFloatMask = String());
  // A result equal to ADefault does not tell whether the expression failed or really gave that
  // value. With ADefault 0, for example, an expression that yields 0 looks the same as one that
  // fell back.
  Int64 EvalAsIntegerDef(const String& AExpr, Int64 ADefault);
  double EvalAsFloatDef(const String& AExpr, double ADefault);
  bool EvalAsBooleanDef(const String& AExpr, bool ADefault);
  TDateTime EvalAsDateTimeDef(const String& AExpr, TDateTime ADefault);
  TNxEvalRptAExecutiveResult EvalRptAExecutive(const String& AExpression, TNxParameter* AOutParams);
  TNxEvalAmountResult EvalAmount(const String& AExpression);
  void FieldsMultiChange(const String& AExpression, const TNxBusinessFieldDescRecord* AFieldDef, TNxParameter* APar,
                         TStringList* AErrList);

 protected:
  // Hooks into the variable handling of TRptEvaluator, so the inherited parser and operators work
  // with names that the calculators know.
  TRptEvResult EvaluateVariable(const String& Name) override;
  // Sets fDateAsString for a scope and restores it.
  class TDateAsStringScope {
   public:
    // The old value is read in the initializer list, before the body overwrites the flag. Nested
    // scopes therefore unwind properly: from false, an outer scope sets true and an inner one
    // false; the inner end gives back true, the outer end false.
    TDateAsStringScope(TNxRptEvaluator* AEvaluator, bool AValue)
        : fEvaluator(AEvaluator), fOld(AEvaluator->fDateAsString) {
      AEvaluator->fDateAsString = AValue;
    }
    // Runs on an exception as well, so a failing expression cannot leave the flag changed for the
    // next evaluation. The evaluator has to outlive the scope.
    ~TDateAsStringScope() { fEvaluator->fDateAsString = fOld; }

   private:
    TNxRptEvaluator* fEvaluator;
    bool fOld;
  };

  // Filled through AddCalculator. The calculators belong to this instance, so an evaluator made by
  // CreateSame starts with those its own constructor adds.
  std::vector<TIntfPtr<INxCalculateVariable>> fVariableEvaluators;
  // Belongs to the evaluator and not to an expression, so it affects whatever is evaluated while
  // it is set. Change it through TDateAsStringScope to have it restored.
  bool fDateAsString = false;

 private:
  TRptEvResult DoEval(const String& AExpr, bool AExcept);
};

// Stands for a variable inside a parsed expression. It stores the name and no value, so evaluating
// the same expression again sees data that changed in between. The evaluator is held by a plain
// pointer and must live at least as long as the element.
class TNxRptEvaluatorVariable : public TRptEvElement {
 public:
  TNxRptEvaluatorVariable(TNxRptEvaluator* AEvaluator, const String& AName) : fEvaluator(AEvaluator), fName(AName) {}
  // Leaves FiFo untouched, since a variable is a leaf and has no operands to take from it.
  TRptEvResult Value(TRptFiFo& FiFo) override { return fEvaluator->ResolveVariable(fName); }
  const String& Name() const { return fName; }

 private:
  TNxRptEvaluator* fEvaluator;
  String fName;
};

// ---------------------------------------------------------------------------
// Parameters, business objects and dataset rows

struct TNxParametersEvaluator {
  // Extends the evaluator's view with the parameter set. The set comes as a raw pointer, so a
  // calculator borrows it and must not free it.
  class INxParametersAdapter : public virtual TNxRptEvaluator::INxAdapter {
   public:
    NX_INTERFACE_GUID("{0DF27880-E282-4051-B835-02EAF330D80F}");
    virtual TNxParameters* GetVariables() = 0;
  };
  class TNxParametersCalculateVariable : public TNxRptEvaluator::TNxCalculateVariable {
   public:
    using TNxCalculateVariable::TNxCalculateVariable;
    bool CalculateVariable(const String& AName, TRptEvResult& AResult) override;
    // Virtual, so a subclass can decide how a name is looked up on an object held in a parameter.
    // AOwned travels back with the pointer; read it before letting go of the result, because the
    // parameter may be a temporary one or part of an existing set.
    virtual TNxParameter* GetObjectFieldParam(TObject* AObject, const String& AName, bool& AOwned);

   private:
    TNxParameter* FindParameter(TNxParameters* AParams, const String& AName, bool& AOwned);
  };
};

// Evaluates expressions over a business object or a dataset row, optionally with parameters. The
// source is passed to each call and held in private fields while the expression runs, where
// TNxObjectAdapter reads it for the calculators. As the fields are shared by all calls on one
// instance, two threads must not evaluate on it at the same time.
class TNxObjectEvaluator : public TNxRptEvaluator {
 public:
  // Offers both possible sources, the object and the row, through one interface, so a single
  // calculator can serve the overloads for either.
  class INxObjectAdapter : public virtual TNxRptEvaluator::INxAdapter {
   public:
    NX_INTERFACE_GUID("{A99328C4-3910-4056-A99A-E42C997BE750}");
    virtual TIntfPtr<INxBusinessObject> GetBusinessObject() = 0;
    virtual TIntfPtr<INxDataSetToEvaluator> GetDataSet() = 0;
  };
  class TNxObjectCalculateVariable : public TNxRptEvaluator::TNxCalculateVariable {
   public:
    using TNxCalculateVariable::TNxCalculateVariable;
    bool CalculateVariable(const String& AName, TRptEvResult& AResult) override;

   private:
    // Turns the field data of a source into the evaluator's own result type, the form in which
    // CalculateVariable has to hand a value back.
    TRptEvResult FieldDataToResult(const TFieldToEvaluatorData& AData);
  };

  TNxObjectEvaluator();
  TRptEvaluator* CreateSame() const override { return new TNxObjectEvaluator(); }
  void Assign(const TRptEvaluator* Source) override;

  using TRptEvaluator::EvalCondition;
  using TRptEvaluator::EvalDisplay;
  using TNxRptEvaluator::EvalAmount;
  using TNxRptEvaluator::EvalRptAExecutive;
  using TNxRptEvaluator::FieldsMultiChange;
  using TObj = TIntfPtr<INxBusinessObject>;
  using TRow = TIntfPtr<INxDataSetToEvaluator>;

  // Evaluates with parameters alone, without object or row. The using declarations above are
  // needed because an overload declared here would otherwise hide the inherited ones of the same
  // name.
  TNxEvalConditionResult EvalCondition(TNxParameters* AParams, const String& ACondition);
  TNxEvalConditionResult EvalCondition(const TObj& AObject, TNxParameters* AParams, const String& ACondition);
  TNxEvalConditionResult EvalCondition(const TRow& ADataSet, TNxParameters* AParams, const String& ACondition);
  TNxEvalDisplayResult EvalDisplay(const TObj& AObject, TNxParameters* AParams, const String& AExpression,
                                   const String& AFloatMask);
  // TObj and TRow are distinct pointer types, and that picks the overload. A bare nullptr in the
  // first argument may not settle the choice, so pass a typed empty pointer.
  TNxEvalDisplayResult EvalDisplay(const TRow& ADataSet, TNxParameters* AParams, const String& AExpression,
                                   const String& AFloatMask);
  TNxEvalDisplayResult EvalDisplayWithDateTimeOption(const TObj& AObject, TNxParameters* AParams,
                                                     const String& AExpression, const String& AFloatMask);
  TNxEvalDisplayResult EvalDisplayWithDateTimeOption(const TRow& ADataSet, TNxParameters* AParams,
                                                     const String& AExpression, const String& AFloatMask);
  TNxEvalRptAExecutiveResult EvalRptAExecutive(const TObj& AObject, TNxParameters* AParams,
                                               const String& AExpression, TNxParameter* AOutParams);
  TNxEvalAmountResult EvalAmount(const TObj& AObject, TNxParameters* AParams, const String& AExpression);
  void FieldsMultiChange(const TObj& AObject, TNxParameters* AParams, const String& AExpression,
                         const TNxBusinessFieldDescRecord* AFieldDef, TNxParameter* APar, TStringList* AErrList);
  // Takes no parameter set, unlike the overloads with AParams. The Object in the name keeps this
  // family apart from the inherited Eval methods, which work on the bare expression.
  TRptEvResult EvalObject(const TObj& AObject, const String& AExpr);
  TRptEvResult EvalObjectExcept(const TObj& AObject, const String& AExpr);
  bool TryEvalObjectAsString(const TObj& AObject, const String& AExpr, String& AResult, String& AError,
                             const String& AFloatMask = String());
  bool TryEvalObjectAsString(const TObj& AObject, TNxParameters* AParams, const String& AExpr, String& AResult,
                             String& AError, const String& AFloatMask = String());
  bool TryEvalObjectAsInteger(const TObj& AObject, const String& AExpr, Int64& AResult, String& AError);
  bool TryEvalObjectAsFloat(const TObj& AObject, const String& AExpr, double& AResult, String& AError);
  bool TryEvalObjectAsFloat(const TObj& AObject, TNxParameters* AParams, const String& AExpr, double& AResult,
                            String& AError);
  bool TryEvalObjectAsBoolean(const TObj& AObject, const String& AExpr, bool& AResult, String& AError);
  bool TryEvalObjectAsBoolean(const TObj& AObject, TNxParameters* AParams, const String& AExpr, bool& AResult,
                              String& AError);
  bool TryEvalObjectAsDateTime(const TObj& AObject, const String& AExpr, TDateTime& AResult, String& AError);
  String EvalObjectAsString(const TObj& AObject, const String& AExpr, const String& AFloatMask = String());
  String EvalObjectAsString(const TObj& AObject, TNxParameters* AParams, const String& AExpr,
                            const String& AFloatMask = String());
  Int64 EvalObjectAsInteger(const TObj& AObject, const String& AExpr);
  double EvalObjectAsFloat(const TObj& AObject, const String& AExpr);
  bool EvalObjectAsBoolean(const TObj& AObject, const String& AExpr);
  bool EvalObjectAsBoolean(const TObj& AObject, TNxParameters* AParams, const String& AExpr);
  TDateTime EvalObjectAsDateTime(const TObj& AObject, const String& AExpr);
  String EvalObjectAsStringDef(const TObj& AObject, const String& AExpr, const String& ADefault,
                               const String& AFloatMask = String());
  Int64 EvalObjectAsIntegerDef(const TObj& AObject, const String& AExpr, Int64 ADefault);
  double EvalObjectAsFloatDef(const TObj& AObject, const String& AExpr, double ADefault);
  bool EvalObjectAsBooleanDef(const TObj& AObject, const String& AExpr, bool ADefault);
  TDateTime EvalObjectAsDateTimeDef(const TObj& AObject, const String& AExpr, TDateTime ADefault);

 private:
  // The adapter reads the current sources straight from the private fields, for which this class
  // offers no public accessors.
  friend class TNxObjectAdapter;
  // Runs AWork with the sources set, and clears them when it ends.
  template <class F>
  auto WithSources(const TObj& AObject, const TRow& ARow, TNxParameters* AParams, bool ASetParams, F AWork);

  TIntfPtr<INxBusinessObject> fBusinessObject;
  TIntfPtr<INxDataSetToEvaluator> fDataSet;
  // Borrowed: the class declares no destructor that would free it, so the set stays with the
  // caller and must live until the evaluation ends.
  TNxParameters* fVariables = nullptr;
};

// ---------------------------------------------------------------------------
// Field lists

class TNxFieldListItem : public TObject {
 public:
  // Describes one named field. The two adders of TNxFieldList fill different parts: Add is given a
  // data type and no class, AddObjectLink a class and no data type. ClassID therefore matters
  // where ObjectLink is true.
  TNxFieldListItem(const String& AName, const String& ADescription, TNxDataType ADataType, bool AObjectLink,
                   const TGUID& AClassID);
  ~TNxFieldListItem() override;
  TNxDataType DataType() const { return fDataType; }
  bool ObjectLink() const { return fObjectLink; }
  const TGUID& ClassID() const { return fClassID; }
  const String& Description() const { return fDescription; }
  const String& Name() const { return fName; }
  // Lends the parameter that the item owns through fValue. The pointer becomes invalid when the
  // item is destroyed, so do not keep it beyond the life of the item.
  TNxParameter* Value() const { return fValue.get(); }

 private:
  TNxDataType fDataType;
  bool fObjectLink;
  TGUID fClassID;
  String fDescription;
  String fName;
  TOwnedPtr<TNxParameter> fValue;
};

class TNxFieldList : public TObject {
 public:
  TNxFieldList();
  ~TNxFieldList() override;
  // Gives back a TNxParameter rather than the item, so the caller can set the field's value right
  // after adding it.
  TNxParameter* Add(const String& AName, const String& ADescription, TNxDataType ADataType);
  TNxParameter* AddObjectLink(const String& AName, const String& ADescription, const TGUID& AClassID);
  void Clear();
  Integer IndexOfName(const String& AName) const;
  void Assign(const TNxFieldList* AList);
  TNxFieldListItem* GetItems(Integer AIndex) const;
  TNxFieldListItem* Items(Integer AIndex) const { return GetItems(AIndex); }
  Integer Count() const;

 private:
  TNxParameter* AddItem(TNxFieldListItem* AItem);
  TIntfPtr<INxStrings<TNxFieldListItem*>> fItems;
};

// Evaluates expressions over a TNxFieldList, including fields that link to business objects. Such
// a link holds an identifier, from which the calculator obtains the object with the help of the
// object space. fObjects and fLoadCaching belong to that loading, and the adapter passes them on
// to the calculator.
class TNxFieldListEvaluator : public TNxRptEvaluator {
 public:
  class INxFieldListAdapter : public virtual TNxRptEvaluator::INxAdapter {
   public:
    NX_INTERFACE_GUID("{1C157821-3AEE-4D3F-94E4-1EB030B47F29}");
    virtual TNxFieldList* GetVariables() = 0;
    virtual TNxSortedInterfaceList* GetObjects() = 0;
    virtual TIntfPtr<INxObjectSpace> ObjectSpace() = 0;
    virtual bool LoadCaching() = 0;
  };
  class TNxFieldListCalculateVariable : public TNxRptEvaluator::TNxCalculateVariable {
   public:
    using TNxCalculateVariable::TNxCalculateVariable;
    bool CalculateVariable(const String& AName, TRptEvResult& AResult) override;

   private:
    // Needs both arguments: AClassID comes from the field's description and says which kind of
    // object to get, AOID is the particular object the link points to.
    TIntfPtr<INxBusinessData> GetLinkedObject(const TGUID& AClassID, const String& AOID);
  };

  TNxFieldListEvaluator();
  ~TNxFieldListEvaluator() override;
  TRptEvaluator* CreateSame() const override { return new TNxFieldListEvaluator(); }
  void Assign(const TRptEvaluator* Source) override;

  TNxFieldList* Variables() const { return fVariables; }
  void SetVariables(TNxFieldList* AList);
  bool OwnsVariables() const { return fOwnsVariables; }
  // Changes the flag alone and leaves the list held now as it is. Set it to match who really frees
  // that list.
  void SetOwnsVariables(bool AValue) { fOwnsVariables = AValue; }
  bool LoadCaching() const { return fLoadCaching; }
  // Affects later lookups only; objects already in fObjects stay there when it is switched off.
  void SetLoadCaching(bool AValue) { fLoadCaching = AValue; }
  TNxSortedInterfaceList* Objects() const { return fObjects.get(); }
  // The object space of the evaluator's report channel (assertion without one).
  TIntfPtr<INxObjectSpace> GetObjectSpace();

  using TRptEvaluator::EvalCondition;
  using TRptEvaluator::EvalDisplay;
  // The list is passed per call, so one evaluator can serve many lists in turn without
  // SetVariables.
  TNxEvalConditionResult EvalCondition(TNxFieldList* AFields, const String& ACondition);
  TNxEvalDisplayResult EvalDisplay(TNxFieldList* AFields, const String& AExpression, const String& AFloatMask);
  TNxEvalDisplayResult EvalDisplayWithDateTimeOption(TNxFieldList* AFields, const String& AExpression,
                                                     const String& AFloatMask);
  TRptEvResult EvalFields(TNxFieldList* AFields, const String& AExpr);
  TRptEvResult EvalFieldsExcept(TNxFieldList* AFields, const String& AExpr);
  bool TryEvalFieldsAsString(TNxFieldList* AFields, const String& AExpr, String& AResult, String& AError,
                             const String& AFloatMask = String());
  bool TryEvalFieldsAsInteger(TNxFieldList* AFields, const String& AExpr, Int64& AResult, String& AError);
  bool TryEvalFieldsAsFloat(TNxFieldList* AFields, const String& AExpr, double& AResult, String& AError);
  bool TryEvalFieldsAsBoolean(TNxFieldList* AFields, const String& AExpr, bool& AResult, String& AError);
  bool TryEvalFieldsAsDateTime(TNxFieldList* AFields, const String& AExpr, TDateTime& AResult, String& AError);
  String EvalFieldsAsString(TNxFieldList* AFields, const String& AExpr, const String& AFloatMask = String());
  Int64 EvalFieldsAsInteger(TNxFieldList* AFields, const String& AExpr);
  double EvalFieldsAsFloat(TNxFieldList* AFields, const String& AExpr);
  bool EvalFieldsAsBoolean(TNxFieldList* AFields, const String& AExpr);
  TDateTime EvalFieldsAsDateTime(TNxFieldList* AFields, const String& AExpr);
  String EvalFieldsAsStringDef(TNxFieldList* AFields, const String& AExpr, const String& ADefault,
                               const String& AFloatMask = String());
  Int64 EvalFieldsAsIntegerDef(TNxFieldList* AFields, const String& AExpr, Int64 ADefault);
  double EvalFieldsAsFloatDef(TNxFieldList* AFields, const String& AExpr, double ADefault);
  bool EvalFieldsAsBooleanDef(TNxFieldList* AFields, const String& AExpr, bool ADefault);
  TDateTime EvalFieldsAsDateTimeDef(TNxFieldList* AFields, const String& AExpr, TDateTime ADefault);

 private:
  friend class TNxFieldListAdapter;
  // The return type is deduced from the body, so the definition must precede the first use in a
  // source file that calls it.
  template <class F>
  auto WithFields(TNxFieldList* AFields, F AWork);

  // A raw pointer whose ownership is given by fOwnsVariables. The default is false, so a list is
  // borrowed unless ownership is set explicitly.
  TNxFieldList* fVariables = nullptr;
  bool fOwnsVariables = false;
  // Owned here, whereas Objects and the adapter's GetObjects hand out a plain pointer that is
  // valid only while the evaluator lives.
  std::unique_ptr<TNxSortedInterfaceList> fObjects;
  bool fLoadCaching = false;
};

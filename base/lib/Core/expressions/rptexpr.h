// The report-expression evaluator: the text normalisation, the parser that turns an
// expression into a queue of elements in prefix order, the elements with their
// operators and the three built-in functions IF, IfCase and NxDataProtectionCatch, the
// evaluator with its condition and display entry points, the environment of named
// expressions, and the report channels and function registry the evaluator reaches.
//
// Expressions come from users and stored reports. Errors are values (resError); the
// parser and the evaluation walk are recursive, so both run under one nesting limit and
// the parser under a step budget per top-level evaluation: a text nested too deep or
// too long ends with an error value instead of exhausting the stack or the time.
#pragma once

#include "base/lib/Core/shared/uGUIFunc.h"
#include "base/lib/Core/model/iBusinessObject.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/data/uPersistent.h"
#include "nx/zud/runtime/iAppContext.h"
#include "platform/classes/Classes.h"
#include "platform/data/DB.h"
#include "platform/runtime/Interfaces.h"
#include "platform/runtime/SysUtils.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class TRptEvaluator;
class TRptEvEnvironment;
class TRptFiFo;
struct TNxEvalConditionResult;
struct TNxEvalDisplayResult;

// ---------------------------------------------------------------------------
// Values

enum TRptEvResultType : Byte { resInt = 0, resDouble, resString, resBool, resError };

struct TRptEvResult {
  TRptEvResultType Kind = resError;
  Int64 intResult = 0;
  double dblResult = 0.0;
  String strResult;  // the text of resString; the message of resError
  bool booResult = false;
};

// Scoped: the script engine's operator codes bear the same names.
enum class TRptEvOperator : Byte {
  opLess = 0,
  opLessOrEqual,
  opGreater,
  opGreaterOrEqual,
  opEqual,
  opUnequal,
  opPlus,
  opMinus,
  opOr,
  opMul,
  opDiv,
  opAnd,
  opErr
};

// User texts of the evaluator.
extern const char16_t* const SRptErrInExpression;       // "Chyba vo výraze: %s"
extern const char16_t* const SRptMissing;               // "Chýbajúci %s"
extern const char16_t* const SRptBadNumber;             // "Nedovolený znak v numerickej konštante "%s""
extern const char16_t* const SRptIncomplete;            // the missing-operand text
extern const char16_t* const SRptBadParams;             // "Zlé parametre pre %s"
extern const char16_t* const SRptUnknownFieldType;      // "Neznámy typ položky: %s"
extern const char16_t* const SRptUnknownFunction;       // "Neznáma funkcia: %s"
extern const char16_t* const SRptRecursion;             // "Rekurzívne volanie nie je dovolené"
extern const char16_t* const SRptNotPrepared;           // "Evaluátor nie je pripravený"
extern const char16_t* const SRptNotNumeric;            // "Nie je numerická hodnota"
extern const char16_t* const SRptNotBoolean;            // "Nie je boolovská hodnota"
extern const char16_t* const SRptMultiPointNeedsField;  // "Pre vyhodnotenie výrazu musí byť ..."
// The captions of the function groups, by index.
extern const char16_t* const FunctionGroupCaptions[20];

// How deep the parser and the evaluation walk may nest on one thread, and how many
// characters the parser may scan for one top-level evaluation, before the expression
// is refused with an error value.
constexpr Integer cRptMaxNesting = 1000;
constexpr Int64 cRptMaxParseSteps = 20000000;

TRptEvResult ErrorResult(const String& AMessage);
// The result as text; an error raises "Chyba vo výraze: %s" with its message.
String ResultToText(const TRptEvResult& AResult);

// ---------------------------------------------------------------------------
// Text normalisation

extern char16_t ArgumentSeparator;

void StripExpressionComments(String& Text);
// The first statement of Text, normalised; Text keeps what follows the separator.
String NormalizeExpression(String& Text, char16_t Separator);
// The 1-based position of the second "." in Text, 0 when there are fewer than two.
Integer SecondDotPos(const String& Text);
// Text with A and B exchanged at parenthesis depth 0 outside quotes.
String ExchangeSigns(const String& Text, char16_t A, char16_t B);

// ---------------------------------------------------------------------------
// Elements and the queue

class TRptEvElement : public TObject {
 public:
  TRptEvElement() = default;
  virtual TRptEvResult Value(TRptFiFo& FiFo);
  virtual void Reset() {}
  const String& ReportChannel() const { return fReportChannel; }
  void SetReportChannel(const String& AValue) { fReportChannel = AValue; }
  bool IsAggreg() const { return FIsAggreg; }

 protected:
  String fReportChannel;
  bool FIsAggreg = false;
};

class TRptFiFo : public TObject {
 public:
  ~TRptFiFo() override;
  void Put(TRptEvElement* Value);
  void Start() { FNextItem = 0; }
  TRptEvElement* Get();
  TRptEvElement* GetAndFree();
  Integer Count() const { return static_cast<Integer>(FiFo.size()); }
  TRptEvElement* Items(Integer AIndex) const { return FiFo[AIndex]; }
  bool Aggreg() const { return FAggreg; }
  void SetAggreg(bool AValue) { FAggreg = AValue; }

 private:
  bool FAggreg = false;
  std::vector<TRptEvElement*> FiFo;
  Integer FNextItem = 0;
};

// The value of a queue element: the element's Value under the nesting limit.
TRptEvResult RptElementValue(TRptEvElement* AElement, TRptFiFo& FiFo);

struct TRptEvResultClass : public TObject {
  TRptEvResult EvResult;
};

class TRptEvElementFunction : public TRptEvElement {
 public:
  ~TRptEvElementFunction() override;
  TRptEvResult Value(TRptFiFo& FiFo) override;
  virtual void GetArguments(TRptFiFo& FiFo);
  virtual void AccumulateAggregate() {}
  virtual TRptEvResult Calculate();
  const std::vector<TRptEvResultClass*>& AccessArgList() const { return ArgList; }

 protected:
  void FreeArguments();
  std::vector<TRptEvResultClass*> ArgList;
};

class TRptEvElementOperator : public TRptEvElement {
 public:
  explicit TRptEvElementOperator(TRptEvOperator AOpCode) : FOpCode(AOpCode) {}
  TRptEvResult Value(TRptFiFo& FiFo) override;
  TRptEvOperator OpCode() const { return FOpCode; }

 private:
  TRptEvOperator FOpCode;
};

// Applies an operator to two values (both already evaluated).
TRptEvResult RptApplyOperator(TRptEvOperator AOp, TRptEvResult ALeft, TRptEvResult ARight);

class TRptEvElementConstant : public TRptEvElement {
 public:
  explicit TRptEvElementConstant(const TRptEvResult& AValue) : FValue(AValue) {}
  TRptEvResult Value(TRptFiFo&) override { return FValue; }
  TRptEvResult& Data() { return FValue; }

 private:
  TRptEvResult FValue;
};

class TRptEvElementString : public TRptEvElement {
 public:
  explicit TRptEvElementString(String AValue) : FValue(std::move(AValue)) {}
  TRptEvResult Value(TRptFiFo&) override;
  const String& Text() const { return FValue; }
  void SetText(const String& AValue) { FValue = AValue; }

 private:
  String FValue;
};

class TRptEvElementDataField : public TRptEvElement {
 public:
  explicit TRptEvElementDataField(TField* aField);
  TRptEvResult Value(TRptFiFo& FiFo) override;
  TField* Field() const { return FField; }

 private:
  TDataSet* FDataSet;
  Integer FFieldNo;
  TField* FField;
};

using TRptDataSets = std::vector<TDataSet*>;

class TRptEvElementMultiPointField : public TRptEvElement {
 public:
  TRptEvElementMultiPointField(const String& AExpression, const String& ADataSetName, const String& AFieldName,
                               const TRptDataSets& ADatasets, const String& AReportChannel);
  TRptEvResult Value(TRptFiFo& FiFo) override;
  const String& Expression() const { return fExpression; }
  const String& FieldName() const { return FFieldName; }

 private:
  TRptDataSets fDataSets;
  String fDataSetName, FFieldName, fExpression;
};

class TRptEvElementError : public TRptEvElement {
 public:
  explicit TRptEvElementError(String AErrorMessage) : FErrorMessage(std::move(AErrorMessage)) {}
  TRptEvResult Value(TRptFiFo&) override { return ErrorResult(FErrorMessage); }
  const String& ErrorMessage() const { return FErrorMessage; }

 private:
  String FErrorMessage;
};

class TRptEvElementNegate : public TRptEvElement {
 public:
  TRptEvResult Value(TRptFiFo& FiFo) override;
};

class TRptEvElementArgumentEnd : public TRptEvElement {};

// The base of IF, IfCase and NxDataProtectionCatch: their arguments stay texts and are
// computed, only as needed, with a clone of the evaluator that queued them.
class TRptEvTextArgsFunction : public TRptEvElementFunction {
 public:
  void GetArguments(TRptFiFo&) override {}
  TStringList& Parameters() { return fParameters; }
  TRptEvaluator* Evaluator() const { return fEvaluator; }
  void SetEvaluator(TRptEvaluator* AValue) { fEvaluator = AValue; }

 protected:
  TRptEvResult Compute(const String& AText);
  TStringList fParameters;
  TRptEvaluator* fEvaluator = nullptr;
};

class TRptEvIfFunction : public TRptEvTextArgsFunction {
 public:
  TRptEvResult Calculate() override;
};

class TRptEvIfCaseFunction : public TRptEvTextArgsFunction {
 public:
  TRptEvResult Calculate() override;
  static bool CaseMatches(const TRptEvResult& A, const TRptEvResult& B);
};

class TRptEvNxDataProtectionCatchFunction : public TRptEvTextArgsFunction {
 public:
  TRptEvResult Calculate() override;
};

// ---------------------------------------------------------------------------
// Report channels and the function registry

// The data of one report channel that the evaluator reads: the name map (NAME=VALUE
// lines: dataset-and-field paths to packed class ids) and the object space.
class INxReportChannel : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{5D1C6A52-8E0B-4A37-9F43-2C7E9B1D0A64}");
  virtual TStrings* GetNameMap() = 0;
  virtual TIntfPtr<INxObjectSpace> GetObjectSpace() = 0;
};

class INxReportChannelsACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{2619DAC3-5BB9-4F20-B0EE-BC2EF87BA9EE}");
  // The channel of that name, or nil.
  virtual TIntfPtr<INxReportChannel> FindChannel(const String& AName) = 0;
  // A new channel over the object space; returns its name.
  virtual String CreateChannel(const TIntfPtr<INxObjectSpace>& AObjectSpace) = 0;
  virtual void DropChannel(const String& AName) = 0;
};

class INxRptFunctionRegistry : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{120AC491-D462-4414-A2E2-CE5C1FBEC010}");
  // A new element for the upper-cased name, owned by the caller; an error element
  // "Neznáma funkcia: %s" for an unknown name.
  virtual TRptEvElement* NewElement(const String& AName) = 0;
};

// The channels of a process: each channel holds its object space and name map.
class TNxReportChannel : public TInterfaced<TInterfacedObject, INxReportChannel> {
 public:
  explicit TNxReportChannel(const TIntfPtr<INxObjectSpace>& AObjectSpace) : fObjectSpace(AObjectSpace) {}
  TStrings* GetNameMap() override { return &fNameMap; }
  TIntfPtr<INxObjectSpace> GetObjectSpace() override { return fObjectSpace; }

 private:
  TStringList fNameMap;
  TIntfPtr<INxObjectSpace> fObjectSpace;
};

class TNxReportChannelsACe : public TInterfaced<TNxApplicationContextExtension, INxReportChannelsACe> {
 public:
  TIntfPtr<INxReportChannel> FindChannel(const String& AName) override;
  String CreateChannel(const TIntfPtr<INxObjectSpace>& AObjectSpace) override;
  void DropChannel(const String& AName) override;

 private:
  std::map<String, TIntfPtr<INxReportChannel>> fChannels;
  Integer fCounter = 0;
};

// A function registry answering IF, IFCASE and NXDATAPROTECTIONCATCH and the functions
// registered with Register (name upper-cased, a factory of new elements).
class TNxRptFunctionRegistry : public TInterfaced<TNxApplicationContextExtension, INxRptFunctionRegistry> {
 public:
  using TFactory = std::function<TRptEvElement*()>;
  TNxRptFunctionRegistry();
  void Register(const String& AName, TFactory AFactory);
  TRptEvElement* NewElement(const String& AName) override;

 private:
  std::map<String, TFactory> fFactories;
};

// The line of the name map named AName (ignoring case); with APrefix, else the first
// line whose text begins with AName (ignoring case). AValue is the text after "=".
void NameMapValue(INxReportChannel* AChannelData, String& AValue, const String& AName, bool APrefix);
// The value of the business-object field that APath names through the object id AOID.
void ObjectFieldValueByOID(INxReportChannel* AChannelData, TRptEvResult& AResult, const String& AFormat,
                           const String& APath, const String& AOID);
TIntfPtr<INxObjectSpace> ChannelObjectSpace(INxReportChannel* AChannel);
// The channel of that name from the report-channel service of the root context (the
// context's interface-cast error when it does not offer the service); nil when none.
TIntfPtr<INxReportChannel> FindReportChannel(const String& AName);

// A new parameter for the business-object field (caller-owned), nil for an unknown
// field; and the field's value read into it (data protection applied).
TNxParameter* CreateFieldParamRec(INxBusinessData* AData, const String& AName);
void GetFieldValueRec(INxBusinessData* AData, TNxParameter* AParam);

// ---------------------------------------------------------------------------
// The evaluator

class TRptEvaluator : public TObject {
 public:
  TRptEvaluator() = default;
  ~TRptEvaluator() override;
  // The virtual constructor.
  virtual TRptEvaluator* CreateSame() const { return new TRptEvaluator(); }

  void Prepare(const String& StrExpr);
  void UnPrepare();
  void Reset();
  TRptEvResult Value();
  String AsString();
  Integer AsInteger();
  double AsFloat();
  bool AsBoolean();
  Variant AsVariant();
  TRptEvResult Calculate(const String& StrExpr);
  void DoAggregate();
  TNxEvalConditionResult EvalCondition(const String& ACondition);
  TNxEvalDisplayResult EvalDisplay(const String& AExpression, const String& AFormat);

  // nil unassigns the list; a list is appended to the evaluator's own.
  void SetDataSetsList(const TRptDataSets* ADataSets);
  void FillDataSetsList(TRptDataSets* ADataSets);
  const String& ReportChannel() const { return fReportChannel; }
  void SetReportChannel(const String& AValue) { fReportChannel = AValue; }
  TRptEvaluator* Clone() const;
  virtual void Assign(const TRptEvaluator* Source);

  bool Prepared() const { return FPrepared; }
  TRptFiFo* GetFifo() const { return FiFo.get(); }
  TRptEvEnvironment* Environment() const { return FEnvironment; }
  void SetEnvironment(TRptEvEnvironment* AValue) { FEnvironment = AValue; }
  bool IsAggreg() const;
  bool Aggregate() const;
  void SetAggregate(bool AValue);

 protected:
  virtual TRptEvResult EvaluateFunctionCall(const String& Name, const String& Arguments);
  virtual TRptEvResult EvaluateVariable(const String& Name);
  virtual void BeforeEvaluate() {}
  virtual void BeforePrepare(const String&) {}
  void Queue(TRptEvElement* AElement);
  // The first statement of a text with comments stripped.
  static String PrepareText(const String& AText);

  TRptEvResult ParseRelation(const String& Text);
  TRptEvResult ParseSum(const String& Text);
  TRptEvResult ParseTerm(const String& Text);
  TRptEvResult ParseFactor(const String& Text);
  TRptEvResult ParseCallOrName(const String& Text);
  TRptEvResult ParseNumber(const String& Text);
  TRptEvResult QueueString(const String& Text);
  TRptEvResult QueueEnvironmentElement(const String& Name);
  // The 0-based position of the first argument separator (from AFrom) at depth 0
  // outside quotes, never the last character; -1 when none.
  static Integer FindArgumentSeparator(const String& Text);
  static Integer FindArgumentSeparator(const String& Text, Integer AFrom);
  static String TrimSpaces(const String& Text);

 private:
  using TParseLevel = TRptEvResult (TRptEvaluator::*)(const String&);
  // A binary level: the first operator AMatch finds splits the text, the left part goes
  // to ALeft, the right part (signs exchanged after AExchangeOp) to ARight; a text
  // without one goes to ANone.
  template <class TMatch>
  TRptEvResult ParseBinary(const String& Text, TMatch AMatch, TParseLevel ALeft, TParseLevel ARight,
                           TParseLevel ANone, TRptEvOperator AExchangeOp, char16_t A, char16_t B);
  // Guards a parse level: false (and an error queued) once the nesting limit or the
  // step budget is exceeded.
  bool EnterParse(const String& Text, Int64 ASteps);

  String fReportChannel;
  std::unique_ptr<TRptDataSets> FDataSets;
  std::unique_ptr<TRptFiFo> FiFo;
  bool FPrepared = false;
  TRptEvEnvironment* FEnvironment = nullptr;
};

// ---------------------------------------------------------------------------
// The environment of named expressions

class TRptEvEmbeddedFunction : public TRptEvElement {
 public:
  explicit TRptEvEmbeddedFunction(const String& Expression);
  TRptEvResult Value(TRptFiFo& FiFo) override;
  TRptEvResult Value();
  void Reset() override;
  const String& Expression() const { return FExpression; }
  TRptEvElement* Peek(Integer Index) const;
  TRptEvaluator* Evaluator() const { return fEvaluator.get(); }

 private:
  std::unique_ptr<TRptEvaluator> fEvaluator;
  String FExpression;
  bool FInEvaluate = false;
};

class TRptEvElementWrapper : public TRptEvElement {
 public:
  explicit TRptEvElementWrapper(TRptEvEmbeddedFunction* AEmbeddedFunction) : FEmbeddedFunction(AEmbeddedFunction) {}
  TRptEvResult Value(TRptFiFo& FiFo) override;
  TRptEvEmbeddedFunction* EmbeddedFunction() const { return FEmbeddedFunction; }

 private:
  TRptEvEmbeddedFunction* FEmbeddedFunction;
};

// Named expressions (names upper-cased), each with its own evaluator; the list owns them.
class TRptEvEnvironment : public TStringList {
 public:
  TRptEvEnvironment();
  ~TRptEvEnvironment() override;
  void Clear() override;
  void Prepare();
  void Unprepare();
  bool Prepared() const { return PrepareCount > 0; }
  void SetDataSetsList(const TRptDataSets* ADataSets);
  void FillDataSetsList(TRptDataSets* ADataSets);
  void AddFunction(const String& AName, const String& AExpression);
  void DeleteFunction(const String& AName);
  TRptEvResult Value(const String& Name);
  // A new wrapper for a known name, else a new error element; the caller owns it.
  TRptEvElement* Element(const String& Name);
  TRptEvElement* GetConstant(const String& Name);
  void UpdateConstant(const String& Name, const TRptEvResult& Value);
  static void SetConstant(TRptEvElement* Constant, const TRptEvResult& Value);
  static void SetStringConstant(TRptEvElement* Constant, const String& Value);
  static void SetIntegerConstant(TRptEvElement* Constant, Int64 Value);
  static void SetFloatConstant(TRptEvElement* Constant, double Value);
  static void SetBooleanConstant(TRptEvElement* Constant, bool Value);
  void Update() {}
  TRptEvEmbeddedFunction* Entry(Integer AIndex) const;

  // The stored form: the names through the string list's own property "Strings", then
  // "DATA", a list of the expressions of the entries in order.
  void DefineProperties(TNxFiler& Filer);
  // Writes the property block of the environment.
  void WriteProperties(TNxWriterDcc& AWriter);
  // Reads a property block into new entries, which replace the current ones only when
  // the whole block was read and every name has its expression; otherwise EReadError is
  // raised and the environment stays as it was. The new entries are prepared at once
  // when the environment is prepared.
  void ReadProperties(TNxReaderDcc& AReader);

 private:
  void PrepareEntry(Integer AIndex);
  Integer PrepareCount = 0;
  std::unique_ptr<TRptDataSets> FDatasets;
};

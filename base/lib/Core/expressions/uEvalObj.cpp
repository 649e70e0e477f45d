#include "base/lib/Core/expressions/uEvalObj.h"

#include "base/lib/Core/backend/commands/Backend.Types.h"
#include "base/lib/Core/backend/commands/iTCPComm.h"
#include "base/lib/Core/shared/uCoreFunc.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "base/lib/Core/data/uParamValues.h"
#include "nx/zud/text/aConsts.h"
#include "nx/zud/numbers/iDateTime.h"
#include "nx/zud/numbers/iZUDFloats.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/FormatFloat.h"
#include "platform/runtime/OwnedPtr.h"
#include "platform/runtime/Scope.h"

#include <cmath>

const char16_t* const SNxProtectedValueText = u"*****";
const char16_t* const SNxEvaluationError = u"Pri vyhodnocovaní výrazu došlo k chybe:\r\n%s\r\n\r\nVýraz:\r\n%s";
const char16_t* const SNxUnknownVariable = u"Neznáma premenná: %s";
const char16_t* const SNxUnknownDataType = u"Neznámy dátový typ: %s";

namespace {

String FmtOne(const char16_t* APattern, const String& AArg) { return Format(APattern, {AArg}); }

TNxEvaluationConditionResult FailureStatus(TNxEvalErrorType AType) {
  return AType == NxEvETDataProtection ? NxECRDataProtection : NxECRError;
}

String PassMessage(TNxEvalErrorType AType, const String& AMessage) {
  return AType == NxEvETException ? AMessage : String();
}

String MessageOf(TNxEvalErrorType AType, const String& AMessage) {
  return AType == NxEvETNone ? String() : AMessage;
}

String FloatTextOf(double AValue) { return FloatToStr(AValue, FormatSettings()); }

// Runs AWork over the record; a refusal by data protection and any other exception of
// the platform's class are recorded in it.
template <class TRecord, class F>
TRecord RecordFailures(TRecord AResult, F AWork) {
  try {
    AWork(AResult);
  } catch (const EDataProtection& e) {
    AResult.ExceptionType = NxEvETDataProtection;
    AResult.ExceptionError = e.Message();
  } catch (const Exception& e) {
    AResult.ExceptionType = NxEvETException;
    AResult.ExceptionError = e.Message();
  }
  return AResult;
}

String FieldLabel(const TNxBusinessFieldDescRecord* AFieldDef) { return u"\"" + AFieldDef->Name + u"\""; }

}  // namespace

// ---------------------------------------------------------------------------
// Results

const TNxEvalConditionResult& TNxEvalConditionResult::Result(TNxEvaluationConditionResult& AValue) const {
  AValue = ExceptionType == NxEvETNone ? (Data ? NxECRTrue : NxECRFalse) : FailureStatus(ExceptionType);
  return *this;
}

const TNxEvalConditionResult& TNxEvalConditionResult::ErrorMessage(String& AErrorMessage) const {
  AErrorMessage = MessageOf(ExceptionType, ExceptionError);
  return *this;
}

const TNxEvalConditionResult& TNxEvalConditionResult::ErrorMessagePassDataProtection(String& AErrorMessage) const {
  AErrorMessage = PassMessage(ExceptionType, ExceptionError);
  return *this;
}

TNxEvalDisplayResult TNxEvalDisplayResult::Result(TNxEvalDisplayResult& AValue) const {
  AValue = *this;
  if (ExceptionType == NxEvETDataProtection) AValue.Data = SNxProtectedValueText;
  if (ExceptionType == NxEvETException) AValue.Data = ExceptionError;
  return AValue;
}

const TNxEvalDisplayResult& TNxEvalDisplayResult::ResultString(String& AValue) const {
  AValue = ExceptionType == NxEvETNone ? Data : ExceptionType == NxEvETDataProtection ? String(SNxProtectedValueText)
                                                                                       : ExceptionError;
  return *this;
}

const TNxEvalDisplayResult& TNxEvalDisplayResult::ResultExtend(double& AValue) const {
  AValue = ExceptionType == NxEvETNone ? DataExt : 0.0;
  return *this;
}

TNxEvalDisplayResult TNxEvalDisplayResult::ResultDateTime(TNxEvalDisplayResult& AValue,
                                                          const String& ADisplayMask) const {
  AValue = *this;
  if (ExceptionType == NxEvETNone) {
    AValue.Data = FormatDateTime(ADisplayMask, DataExt, FormatSettings());
  } else {
    AValue.DataExt = 0.0;
    AValue.Data = ExceptionType == NxEvETDataProtection ? String(SNxProtectedValueText) : ExceptionError;
  }
  return AValue;
}

TNxEvalDisplayResult TNxEvalDisplayResult::ResultPercent(TNxEvalDisplayResult& AValue) const {
  AValue = *this;
  if (ExceptionType == NxEvETNone) {
    AValue.Data = Trim(Format(u"%10.0f%%", {DataExt * 100.0}));
  } else {
    AValue.DataExt = 0.0;
    AValue.Data = ExceptionType == NxEvETDataProtection ? String(SNxProtectedValueText) : ExceptionError;
  }
  return AValue;
}

const TNxEvalDisplayResult& TNxEvalDisplayResult::ResultBackColor(Integer& AValue) const {
  // The integer part as a colour value (its low 32 bits); a value no 64-bit integer
  // holds, like a failure, shows white.
  const double whole = std::trunc(DataExt);
  AValue = ExceptionType == NxEvETNone && std::fabs(whole) < 9223372036854775808.0
               ? static_cast<Integer>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<Int64>(whole))))
               : 0xFFFFFF;
  return *this;
}

const TNxEvalDisplayResult& TNxEvalDisplayResult::ErrorMessage(String& AErrorMessage) const {
  AErrorMessage = MessageOf(ExceptionType, ExceptionError);
  return *this;
}

const TNxEvalDisplayResult& TNxEvalDisplayResult::ErrorMessagePassDataProtection(String& AErrorMessage) const {
  AErrorMessage = PassMessage(ExceptionType, ExceptionError);
  return *this;
}

const TNxEvalDisplayResult& TNxEvalDisplayResult::EvaluateResult(TNxEvaluationConditionResult& AValue) const {
  AValue = ExceptionType == NxEvETNone ? NxECRTrue : FailureStatus(ExceptionType);
  return *this;
}

void TNxEvalDisplayResult::RaiseError() const {
  if (ExceptionType != NxEvETNone) throw NxError::Create(0, ExceptionError, esFatal);
}

void TNxEvalDisplayResult::RaiseErrorExceptDataProtection() const {
  if (ExceptionType == NxEvETException) throw NxError::Create(0, ExceptionError, esFatal);
}

TNxEvaluationConditionResult TNxEvalRptAExecutiveResult::Status() const {
  return ExceptionType == NxEvETNone ? NxECRTrue : FailureStatus(ExceptionType);
}

const TNxEvalRptAExecutiveResult& TNxEvalRptAExecutiveResult::ErrorMessage(String& AErrorMessage) const {
  AErrorMessage = MessageOf(ExceptionType, ExceptionError);
  return *this;
}

const TNxEvalRptAExecutiveResult& TNxEvalRptAExecutiveResult::ErrorMessagePassDataProtection(
    String& AErrorMessage) const {
  AErrorMessage = PassMessage(ExceptionType, ExceptionError);
  return *this;
}

TNxEvaluationConditionResult TNxEvalAmountResult::Status() const {
  return ExceptionType == NxEvETNone ? NxECRTrue : FailureStatus(ExceptionType);
}

const TNxEvalAmountResult& TNxEvalAmountResult::Result(double& AValue) const {
  AValue = ExceptionType == NxEvETNone ? Data : 0.0;
  return *this;
}

const TNxEvalAmountResult& TNxEvalAmountResult::ErrorMessage(String& AErrorMessage) const {
  AErrorMessage = MessageOf(ExceptionType, ExceptionError);
  return *this;
}

const TNxEvalAmountResult& TNxEvalAmountResult::ErrorMessagePassDataProtection(String& AErrorMessage) const {
  AErrorMessage = PassMessage(ExceptionType, ExceptionError);
  return *this;
}

// ---------------------------------------------------------------------------
// The object-aware evaluator

TDateTime ParseDottedDate(const String& AText) {
  String text = Trim(AText);
  if (text == u".  .") return cNullDate;
  const String day = ExtractToken(text, u"."), month = ExtractToken(text, u".");
  int64_t d = 0, m = 0, y = 0;
  if (!TryStrToInt64(day, d) || !TryStrToInt64(month, m) || !TryStrToInt64(text, y)) return cNullDate;
  if (d < 1 || d > 31 || m < 1 || m > 12 || y < 1 || y > 9999) return cNullDate;
  TDateTime date = cNullDate;
  if (!TryEncodeDate(Word(y), Word(m), Word(d), date)) return cNullDate;
  return date;
}

void RaiseEvaluationError(const String& AExpr, const String& AError) {
  throw NxError::CreateFmt(cNxErrEvaluation, SNxEvaluationError, esSerious, {AError, AExpr});
}

TRptEvResult TNxRptEvaluator::TNxCalculateVariable::ParamToResult(TNxParameter* AParam) {
  TRptEvResult r;
  switch (AParam->DataType()) {
    case dtString: case dtVarBytes: case dtMemo: case dtGuid:
      r.Kind = resString;
      r.strResult = AParam->GetAsString();
      break;
    case dtSmallint: case dtInteger: case dtWord:
      r.Kind = resInt;
      r.intResult = AParam->GetAsInteger();
      break;
    case dtInt64:
      r.Kind = resInt;
      r.intResult = AParam->GetAsInt64();
      break;
    case dtBoolean:
      r.Kind = resBool;
      r.booResult = AParam->GetAsBoolean();
      break;
    case dtFloat: case dtCurrency: case dtBCD:
      r.Kind = resDouble;
      r.dblResult = AParam->GetAsFloat();
      break;
    case dtDate: case dtTime: case dtDateTime:
      if (fAdapter && fAdapter->GetDateAsString()) {
        r.Kind = resString;
        r.strResult = AParam->GetAsString();
      } else {
        r.Kind = resDouble;
        r.dblResult = AParam->GetAsDateTime();
      }
      break;
    default:
      r = ErrorResult(FmtOne(SNxUnknownDataType, DataTypeCaptions[AParam->DataType()]));
      break;
  }
  return r;
}

void TNxRptEvaluator::Assign(const TRptEvaluator* Source) {
  const auto* src = dynamic_cast<const TNxRptEvaluator*>(Source);
  if (!src) throw EInvalidCast(u"Invalid class typecast");
  TRptEvaluator::Assign(Source);
  fDateAsString = src->fDateAsString;
}

TRptEvResult TNxRptEvaluator::EvaluateVariable(const String& Name) {
  if (Name.empty())
    Queue(new TRptEvElementError(u"Chyba"));
  else
    Queue(new TNxRptEvaluatorVariable(this, Name));
  return ErrorResult(String());
}

TRptEvResult TNxRptEvaluator::ResolveVariable(const String& AName) {
  TRptEvResult r;
  for (const auto& calc : fVariableEvaluators)
    if (calc->CalculateVariable(AName, r)) return r;
  return ErrorResult(FmtOne(SNxUnknownVariable, AName));
}

TRptEvResult TNxRptEvaluator::DoEval(const String& AExpr, bool AExcept) {
  try {
    return Calculate(PrepareText(AExpr));
  } catch (const ETCPDisconnected&) {
    throw;
  } catch (const EDataProtection& e) {
    if (AExcept) throw;
    return ErrorResult(e.Message());
  } catch (const NxError& e) {
    if (e.ErrorCode() == 10502) throw;
    return ErrorResult(e.Message());
  } catch (const Exception& e) {
    return ErrorResult(e.Message());
  }
}

TRptEvResult TNxRptEvaluator::Eval(const String& AExpr) { return DoEval(AExpr, false); }
TRptEvResult TNxRptEvaluator::EvalExcept(const String& AExpr) { return DoEval(AExpr, true); }

bool TNxRptEvaluator::TryEvalAsBoolean(const String& AExpr, bool& AResult, String& AError) {
  AError.clear();
  AResult = true;
  if (IsBlankStr(AExpr)) return true;
  const TRptEvResult r = Eval(AExpr);
  switch (r.Kind) {
    case resInt: AResult = r.intResult != 0; return true;
    case resDouble: AResult = !CFxFloat::IsZero6(r.dblResult); return true;
    case resString: AResult = !IsBlankStr(r.strResult); return true;
    case resBool: AResult = r.booResult; return true;
    default: AError = r.strResult; return false;
  }
}

bool TNxRptEvaluator::TryEvalAsInteger(const String& AExpr, Int64& AResult, String& AError) {
  AError.clear();
  AResult = 0;
  if (IsBlankStr(AExpr)) return true;
  const TRptEvResult r = Eval(AExpr);
  switch (r.Kind) {
    case resInt: AResult = r.intResult; return true;
    case resDouble: {
      // Every double from -2^63 up to (not including) 2^63 has its 64-bit integer.
      const double rounded = std::nearbyint(r.dblResult);
      if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) {
        AError = Format(u"'%s' is not a valid integer value", {FloatTextOf(r.dblResult)});
        return false;
      }
      AResult = static_cast<Int64>(rounded);
      return true;
    }
    case resString: {
      int64_t v = 0;
      if (!TryStrToInt64(r.strResult, v)) {
        AError = Format(u"'%s' is not a valid integer value", {r.strResult});
        return false;
      }
      AResult = v;
      return true;
    }
    case resBool: AResult = r.booResult ? 1 : 0; return true;
    default: AError = r.strResult; return false;
  }
}

bool TNxRptEvaluator::TryEvalAsFloat(const String& AExpr, double& AResult, String& AError) {
  AError.clear();
  AResult = 0;
  if (IsBlankStr(AExpr)) return true;
  const TRptEvResult r = Eval(AExpr);
  switch (r.Kind) {
    case resInt: AResult = static_cast<double>(r.intResult); return true;
    case resDouble: AResult = r.dblResult; return true;
    case resString:
      if (!TryStrToFloat(r.strResult, AResult, FormatSettings())) {
        AResult = 0;
        AError = Format(u"'%s' is not a valid floating point value", {r.strResult});
        return false;
      }
      return true;
    case resBool: AResult = r.booResult ? 1 : 0; return true;
    default: AError = r.strResult; return false;
  }
}

bool TNxRptEvaluator::TryEvalAsDateTime(const String& AExpr, TDateTime& AResult, String& AError) {
  AError.clear();
  AResult = cNullDate;
  if (IsBlankStr(AExpr)) return true;
  const TRptEvResult r = Eval(AExpr);
  switch (r.Kind) {
    case resInt: AResult = static_cast<double>(r.intResult); return true;
    case resDouble: AResult = r.dblResult; return true;
    case resString:
      if (!CFxDateTime::TryStrToDateTime(r.strResult, AResult)) {
        AResult = cNullDate;
        AError = Format(u"'%s' is not a valid date and time", {r.strResult});
        return false;
      }
      return true;
    case resBool: AResult = r.booResult ? 1 : 0; return true;
    default: AError = r.strResult; return false;
  }
}

bool TNxRptEvaluator::TryEvalAsString(const String& AExpr, String& AResult, String& AError,
                                      const String& AFloatMask) {
  AError.clear();
  AResult.clear();
  if (IsBlankStr(AExpr)) return true;
  TDateAsStringScope scope(this, true);
  const TRptEvResult r = Eval(AExpr);
  switch (r.Kind) {
    case resInt:
      AResult = AFloatMask.empty() ? IntToStr(r.intResult)
                                   : ZUDFloat::FormatFloat(AFloatMask, static_cast<double>(r.intResult));
      return true;
    case resDouble:
      AResult = AFloatMask.empty() ? FloatTextOf(r.dblResult) : ZUDFloat::FormatFloat(AFloatMask, r.dblResult);
      return true;
    case resString: AResult = r.strResult; return true;
    case resBool: AResult = BoolToYesNoText(r.booResult); return true;
    default: AError = r.strResult; return false;
  }
}

#define NX_EVAL_AS(Name, Type)                                                          \
  Type TNxRptEvaluator::EvalAs##Name(const String& AExpr) {                             \
    Type result{};                                                                      \
    String error;                                                                       \
    if (!TryEvalAs##Name(AExpr, result, error)) RaiseEvaluationError(AExpr, error);    \
    return result;                                                                      \
  }                                                                                     \
  Type TNxRptEvaluator::EvalAs##Name##Def(const String& AExpr, Type ADefault) {         \
    Type result{};                                                                      \
    String error;                                                                       \
    return TryEvalAs##Name(AExpr, result, error) ? result : ADefault;                   \
  }
NX_EVAL_AS(Integer, Int64)
NX_EVAL_AS(Float, double)
NX_EVAL_AS(Boolean, bool)
NX_EVAL_AS(DateTime, TDateTime)
#undef NX_EVAL_AS

String TNxRptEvaluator::EvalAsString(const String& AExpr, const String& AFloatMask) {
  String result, error;
  if (!TryEvalAsString(AExpr, result, error, AFloatMask)) RaiseEvaluationError(AExpr, error);
  return result;
}

String TNxRptEvaluator::EvalAsStringDef(const String& AExpr, const String& ADefault, const String& AFloatMask) {
  String result, error;
  return TryEvalAsString(AExpr, result, error, AFloatMask) ? result : ADefault;
}

TNxEvalRptAExecutiveResult TNxRptEvaluator::EvalRptAExecutive(const String& AExpression, TNxParameter* AOutParams) {
  if (IsBlankStr(AExpression)) return TNxEvalRptAExecutiveResult();
  return RecordFailures(TNxEvalRptAExecutiveResult(), [&](TNxEvalRptAExecutiveResult& result) {
    const TRptEvResult r = Calculate(PrepareText(AExpression));
    switch (r.Kind) {
      case resInt:
        if (AOutParams->DataType() == dtInt64)
          AOutParams->SetAsInt64(r.intResult);
        else
          AOutParams->SetAsInteger(static_cast<Integer>(static_cast<uint32_t>(static_cast<uint64_t>(r.intResult))));
        break;
      case resDouble: AOutParams->SetAsFloat(r.dblResult); break;
      case resString: AOutParams->SetAsString(r.strResult); break;
      case resBool: AOutParams->SetAsBoolean(r.booResult); break;
      default:
        result.ExceptionType = NxEvETException;
        result.ExceptionError = r.strResult;
        break;
    }
  });
}

TNxEvalAmountResult TNxRptEvaluator::EvalAmount(const String& AExpression) {
  if (IsBlankStr(AExpression)) return TNxEvalAmountResult();
  return RecordFailures(TNxEvalAmountResult(), [&](TNxEvalAmountResult& result) {
    const TRptEvResult r = Calculate(PrepareText(AExpression));
    if (r.Kind == resInt) {
      result.Data = static_cast<double>(r.intResult);
    } else if (r.Kind == resDouble) {
      result.Data = r.dblResult;
    } else {
      result.ExceptionType = NxEvETException;
      result.ExceptionError =
          r.Kind == resError ? r.strResult : FmtOne(u"Výsledok výrazu \"%s\" nie je číslo.", AExpression);
    }
  });
}

void TNxRptEvaluator::FieldsMultiChange(const String& AExpression, const TNxBusinessFieldDescRecord* AFieldDef,
                                        TNxParameter* APar, TStringList* AErrList) {
  if (IsBlankStr(AExpression)) return;
  const String field = FieldLabel(AFieldDef);
  const String errorLine = FmtOne(u"Chyba vo výraze položky %s", field);
  TRptEvResult r;
  try {
    r = Calculate(PrepareText(AExpression));
  } catch (const EDataProtection& e) {
    AErrList->Add(Format(u"Výraz pre naplnenie položky %0:s sa nepodarilo vyhodnotiť z dôvodu ochrany dát \"%1:s\"",
                         {field, e.Message()}));
    return;
  }
  if (r.Kind == resError) {
    AErrList->Add(errorLine);
    return;
  }
  switch (AFieldDef->DataType) {
    case dtString:
    case dtMemo:
      if (r.Kind == resString) return APar->SetAsString(r.strResult);
      break;
    case dtInteger:
      if (r.Kind == resInt)
        return APar->SetAsInteger(static_cast<Integer>(static_cast<uint32_t>(static_cast<uint64_t>(r.intResult))));
      break;
    case dtBoolean:
      if (r.Kind == resBool) return APar->SetAsBoolean(r.booResult);
      break;
    case dtFloat:
      if (r.Kind == resInt) return APar->SetAsFloat(static_cast<double>(r.intResult));
      if (r.Kind == resDouble) return APar->SetAsFloat(r.dblResult);
      break;
    case dtDateTime:
      if (r.Kind == resDouble) return APar->SetAsDateTime(r.dblResult);
      if (r.Kind == resString) return APar->SetAsDateTime(ParseDottedDate(r.strResult));
      break;
    default:
      return;
  }
  AErrList->Add(errorLine);
}

// ---------------------------------------------------------------------------
// Parameters

TNxParameter* TNxParametersEvaluator::TNxParametersCalculateVariable::GetObjectFieldParam(TObject* AObject,
                                                                                         const String& AName,
                                                                                         bool& AOwned) {
  auto* com = dynamic_cast<TNxCOMObject*>(AObject);
  if (!com) throw EInvalidCast(u"Invalid class typecast");
  TIntfPtr<INxBusinessData> data = Supports<INxBusinessData>(static_cast<IInterface*>(static_cast<INxCOMObject*>(com)));
  if (!data) throw EIntfCastError(u"Interface not supported");
  std::unique_ptr<TNxParameter, TObjectFree> p(CreateFieldParamRec(data.get(), AName));
  if (!p) return nullptr;
  GetFieldValueRec(data.get(), p.get());
  AOwned = true;
  return p.release();
}

TNxParameter* TNxParametersEvaluator::TNxParametersCalculateVariable::FindParameter(TNxParameters* AParams,
                                                                                   const String& AName, bool& AOwned) {
  AOwned = false;
  TNxParameters* list = AParams;
  String name = AName;
  // The walk goes down one list per dotted part; it ends at the latest when the name
  // has no dot left.
  while (true) {
    if (TNxParameter* p = list->ParamByName(name)) return p;
    const size_t dot = name.find(u'.');
    if (dot == String::npos || dot == 0) return nullptr;
    const String head = name.substr(0, dot), tail = name.substr(dot + 1);
    TNxParameter* p = list->ParamByName(head);
    if (!p) return nullptr;
    if (p->DataType() == dtObject) return GetObjectFieldParam(p->GetAsObject(), tail, AOwned);
    if (p->DataType() == dtInteger) {
      auto* ip = dynamic_cast<TNxIntegerParameter*>(p);
      if (ip && ip->IsFullInt64())
        return GetObjectFieldParam(reinterpret_cast<TObject*>(static_cast<intptr_t>(ip->GetAsFullInt64())), tail,
                                   AOwned);
      RaiseEvaluationError(AName, u"Try evaluate object as integer on 64b. platform");
    }
    list = p->AsList();
    name = tail;
  }
}

bool TNxParametersEvaluator::TNxParametersCalculateVariable::CalculateVariable(const String& AName,
                                                                              TRptEvResult& AResult) {
  auto adapter = Supports<INxParametersAdapter>(fAdapter);
  TNxParameters* tree = adapter ? adapter->GetVariables() : nullptr;
  if (!tree) return false;
  bool owned = false;
  TNxParameter* p = FindParameter(tree, AName, owned);
  if (!p) return false;
  std::unique_ptr<TNxParameter, TObjectFree> guard(owned ? p : nullptr);
  AResult = ParamToResult(p);
  return true;
}

// ---------------------------------------------------------------------------
// Business objects and dataset rows

class TNxObjectAdapter : public TInterfaced<TNxInterfacedObject, TNxObjectEvaluator::INxObjectAdapter,
                                            TNxParametersEvaluator::INxParametersAdapter> {
 public:
  explicit TNxObjectAdapter(TNxObjectEvaluator* AEvaluator) : fEvaluator(AEvaluator) {}
  bool GetDateAsString() override { return fEvaluator->DateAsString(); }
  TIntfPtr<INxBusinessObject> GetBusinessObject() override { return fEvaluator->fBusinessObject; }
  TIntfPtr<INxDataSetToEvaluator> GetDataSet() override { return fEvaluator->fDataSet; }
  TNxParameters* GetVariables() override { return fEvaluator->fVariables; }

 private:
  TNxObjectEvaluator* fEvaluator;
};

bool TNxObjectEvaluator::TNxObjectCalculateVariable::CalculateVariable(const String& AName, TRptEvResult& AResult) {
  auto adapter = Supports<INxObjectAdapter>(fAdapter);
  if (!adapter) return false;
  if (TIntfPtr<INxBusinessObject> object = adapter->GetBusinessObject()) {
    TIntfPtr<INxBusinessData> data = Supports<INxBusinessData>(object);
    if (!data) return false;
    std::unique_ptr<TNxParameter, TObjectFree> p(CreateFieldParamRec(data.get(), AName));
    if (!p) return false;
    GetFieldValueRec(data.get(), p.get());
    AResult = ParamToResult(p.get());
    return true;
  }
  if (TIntfPtr<INxDataSetToEvaluator> row = adapter->GetDataSet()) {
    const TFieldToEvaluatorData d = row->GetFieldToEvaluatorData(AName);
    if (d.DataType == ftUnknown) return false;
    AResult = FieldDataToResult(d);
    return true;
  }
  return false;
}

TRptEvResult TNxObjectEvaluator::TNxObjectCalculateVariable::FieldDataToResult(const TFieldToEvaluatorData& AData) {
  TRptEvResult r;
  switch (AData.DataType) {
    case ftString: case ftVarBytes: case ftMemo: case ftWideString: case ftGuid:
      r.Kind = resString;
      r.strResult = AData.DataString;
      break;
    case ftSmallint: case ftInteger: case ftWord:
      r.Kind = resInt;
      r.intResult = AData.DataInt;
      break;
    case ftBoolean:
      r.Kind = resBool;
      r.booResult = AData.DataBoolean;
      break;
    case ftFloat: case ftCurrency: case ftBCD:
      r.Kind = resDouble;
      r.dblResult = AData.DataDouble;
      break;
    case ftDate: case ftTime: case ftDateTime:
      if (fAdapter->GetDateAsString()) {
        r.Kind = resString;
        r.strResult = AData.DataString;
      } else {
        r.Kind = resDouble;
        r.dblResult = AData.DataDouble;
      }
      break;
    default:
      r = ErrorResult(FmtOne(SNxUnknownDataType, DataTypeCaptions[FieldTypeToNxDataType(AData.DataType)]));
      break;
  }
  return r;
}

TNxObjectEvaluator::TNxObjectEvaluator() {
  TIntfPtr<TNxObjectAdapter> adapter(NxCreate<TNxObjectAdapter>(this));
  AddCalculator(TIntfPtr<INxCalculateVariable>(
      NxCreate<TNxParametersEvaluator::TNxParametersCalculateVariable>(TIntfPtr<INxAdapter>(adapter.get()))));
  AddCalculator(TIntfPtr<INxCalculateVariable>(NxCreate<TNxObjectCalculateVariable>(TIntfPtr<INxAdapter>(adapter.get()))));
}

void TNxObjectEvaluator::Assign(const TRptEvaluator* Source) {
  TNxRptEvaluator::Assign(Source);
  if (const auto* src = dynamic_cast<const TNxObjectEvaluator*>(Source)) {
    fBusinessObject = src->fBusinessObject;
    fDataSet = src->fDataSet;
    fVariables = src->fVariables;
  }
}

template <class F>
auto TNxObjectEvaluator::WithSources(const TObj& AObject, const TRow& ARow, TNxParameters* AParams, bool ASetParams,
                                     F AWork) {
  struct TClear {
    TNxObjectEvaluator* e;
    bool params;
    ~TClear() {
      e->fBusinessObject = nullptr;
      e->fDataSet = nullptr;
      if (params) e->fVariables = nullptr;
    }
  } clear{this, ASetParams};
  fBusinessObject = AObject;
  fDataSet = ARow;
  if (ASetParams) fVariables = AParams;
  return AWork();
}

TNxEvalConditionResult TNxObjectEvaluator::EvalCondition(TNxParameters* AParams, const String& ACondition) {
  return WithSources(nullptr, nullptr, AParams, true, [&] { return TRptEvaluator::EvalCondition(ACondition); });
}
TNxEvalConditionResult TNxObjectEvaluator::EvalCondition(const TObj& AObject, TNxParameters* AParams,
                                                         const String& ACondition) {
  return WithSources(AObject, nullptr, AParams, true, [&] { return TRptEvaluator::EvalCondition(ACondition); });
}
TNxEvalConditionResult TNxObjectEvaluator::EvalCondition(const TRow& ADataSet, TNxParameters* AParams,
                                                         const String& ACondition) {
  return WithSources(nullptr, ADataSet, AParams, true, [&] { return TRptEvaluator::EvalCondition(ACondition); });
}
TNxEvalDisplayResult TNxObjectEvaluator::EvalDisplay(const TObj& AObject, TNxParameters* AParams,
                                                     const String& AExpression, const String& AFloatMask) {
  return WithSources(AObject, nullptr, AParams, true,
                     [&] { return TRptEvaluator::EvalDisplay(AExpression, AFloatMask); });
}
TNxEvalDisplayResult TNxObjectEvaluator::EvalDisplay(const TRow& ADataSet, TNxParameters* AParams,
                                                     const String& AExpression, const String& AFloatMask) {
  return WithSources(nullptr, ADataSet, AParams, true,
                     [&] { return TRptEvaluator::EvalDisplay(AExpression, AFloatMask); });
}
TNxEvalDisplayResult TNxObjectEvaluator::EvalDisplayWithDateTimeOption(const TObj& AObject, TNxParameters* AParams,
                                                                       const String& AExpression,
                                                                       const String& AFloatMask) {
  TDateAsStringScope scope(this, true);
  return EvalDisplay(AObject, AParams, AExpression, AFloatMask);
}
TNxEvalDisplayResult TNxObjectEvaluator::EvalDisplayWithDateTimeOption(const TRow& ADataSet, TNxParameters* AParams,
                                                                       const String& AExpression,
                                                                       const String& AFloatMask) {
  TDateAsStringScope scope(this, true);
  return EvalDisplay(ADataSet, AParams, AExpression, AFloatMask);
}
TNxEvalRptAExecutiveResult TNxObjectEvaluator::EvalRptAExecutive(const TObj& AObject, TNxParameters* AParams,
                                                                 const String& AExpression, TNxParameter* AOutParams) {
  return WithSources(AObject, nullptr, AParams, true,
                     [&] { return TNxRptEvaluator::EvalRptAExecutive(AExpression, AOutParams); });
}
TNxEvalAmountResult TNxObjectEvaluator::EvalAmount(const TObj& AObject, TNxParameters* AParams,
                                                   const String& AExpression) {
  return WithSources(AObject, nullptr, AParams, true, [&] { return TNxRptEvaluator::EvalAmount(AExpression); });
}
void TNxObjectEvaluator::FieldsMultiChange(const TObj& AObject, TNxParameters* AParams, const String& AExpression,
                                           const TNxBusinessFieldDescRecord* AFieldDef, TNxParameter* APar,
                                           TStringList* AErrList) {
  WithSources(AObject, nullptr, AParams, true,
              [&] { TNxRptEvaluator::FieldsMultiChange(AExpression, AFieldDef, APar, AErrList); });
}
TRptEvResult TNxObjectEvaluator::EvalObject(const TObj& AObject, const String& AExpr) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return Eval(AExpr); });
}
TRptEvResult TNxObjectEvaluator::EvalObjectExcept(const TObj& AObject, const String& AExpr) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return EvalExcept(AExpr); });
}
bool TNxObjectEvaluator::TryEvalObjectAsString(const TObj& AObject, const String& AExpr, String& AResult,
                                               String& AError, const String& AFloatMask) {
  return WithSources(AObject, nullptr, nullptr, false,
                     [&] { return TryEvalAsString(AExpr, AResult, AError, AFloatMask); });
}
bool TNxObjectEvaluator::TryEvalObjectAsString(const TObj& AObject, TNxParameters* AParams, const String& AExpr,
                                               String& AResult, String& AError, const String& AFloatMask) {
  return WithSources(AObject, nullptr, AParams, true,
                     [&] { return TryEvalAsString(AExpr, AResult, AError, AFloatMask); });
}
bool TNxObjectEvaluator::TryEvalObjectAsInteger(const TObj& AObject, const String& AExpr, Int64& AResult,
                                                String& AError) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return TryEvalAsInteger(AExpr, AResult, AError); });
}
bool TNxObjectEvaluator::TryEvalObjectAsFloat(const TObj& AObject, const String& AExpr, double& AResult,
                                              String& AError) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return TryEvalAsFloat(AExpr, AResult, AError); });
}
bool TNxObjectEvaluator::TryEvalObjectAsFloat(const TObj& AObject, TNxParameters* AParams, const String& AExpr,
                                              double& AResult, String& AError) {
  return WithSources(AObject, nullptr, AParams, true, [&] { return TryEvalAsFloat(AExpr, AResult, AError); });
}
bool TNxObjectEvaluator::TryEvalObjectAsBoolean(const TObj& AObject, const String& AExpr, bool& AResult,
                                                String& AError) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return TryEvalAsBoolean(AExpr, AResult, AError); });
}
bool TNxObjectEvaluator::TryEvalObjectAsBoolean(const TObj& AObject, TNxParameters* AParams, const String& AExpr,
                                                bool& AResult, String& AError) {
  return WithSources(AObject, nullptr, AParams, true, [&] { return TryEvalAsBoolean(AExpr, AResult, AError); });
}
bool TNxObjectEvaluator::TryEvalObjectAsDateTime(const TObj& AObject, const String& AExpr, TDateTime& AResult,
                                                 String& AError) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return TryEvalAsDateTime(AExpr, AResult, AError); });
}
String TNxObjectEvaluator::EvalObjectAsString(const TObj& AObject, const String& AExpr, const String& AFloatMask) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return EvalAsString(AExpr, AFloatMask); });
}
String TNxObjectEvaluator::EvalObjectAsString(const TObj& AObject, TNxParameters* AParams, const String& AExpr,
                                              const String& AFloatMask) {
  return WithSources(AObject, nullptr, AParams, true, [&] { return EvalAsString(AExpr, AFloatMask); });
}
Int64 TNxObjectEvaluator::EvalObjectAsInteger(const TObj& AObject, const String& AExpr) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return EvalAsInteger(AExpr); });
}
double TNxObjectEvaluator::EvalObjectAsFloat(const TObj& AObject, const String& AExpr) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return EvalAsFloat(AExpr); });
}
bool TNxObjectEvaluator::EvalObjectAsBoolean(const TObj& AObject, const String& AExpr) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return EvalAsBoolean(AExpr); });
}
bool TNxObjectEvaluator::EvalObjectAsBoolean(const TObj& AObject, TNxParameters* AParams, const String& AExpr) {
  return WithSources(AObject, nullptr, AParams, true, [&] { return EvalAsBoolean(AExpr); });
}
TDateTime TNxObjectEvaluator::EvalObjectAsDateTime(const TObj& AObject, const String& AExpr) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return EvalAsDateTime(AExpr); });
}
String TNxObjectEvaluator::EvalObjectAsStringDef(const TObj& AObject, const String& AExpr, const String& ADefault,
                                                 const String& AFloatMask) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return EvalAsStringDef(AExpr, ADefault, AFloatMask); });
}
Int64 TNxObjectEvaluator::EvalObjectAsIntegerDef(const TObj& AObject, const String& AExpr, Int64 ADefault) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return EvalAsIntegerDef(AExpr, ADefault); });
}
double TNxObjectEvaluator::EvalObjectAsFloatDef(const TObj& AObject, const String& AExpr, double ADefault) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return EvalAsFloatDef(AExpr, ADefault); });
}
bool TNxObjectEvaluator::EvalObjectAsBooleanDef(const TObj& AObject, const String& AExpr, bool ADefault) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return EvalAsBooleanDef(AExpr, ADefault); });
}
TDateTime TNxObjectEvaluator::EvalObjectAsDateTimeDef(const TObj& AObject, const String& AExpr, TDateTime ADefault) {
  return WithSources(AObject, nullptr, nullptr, false, [&] { return EvalAsDateTimeDef(AExpr, ADefault); });
}

// ---------------------------------------------------------------------------
// Field lists

TNxFieldListItem::TNxFieldListItem(const String& AName, const String& ADescription, TNxDataType ADataType,
                                   bool AObjectLink, const TGUID& AClassID)
    : fDataType(ADataType),
      fObjectLink(AObjectLink),
      fClassID(AClassID),
      fDescription(ADescription),
      fName(AName),
      fValue(TNxParameter::CreateFromDataType(ADataType, AName)) {}

TNxFieldListItem::~TNxFieldListItem() = default;

TNxFieldList::TNxFieldList() : fItems(TNxStrings<TNxFieldListItem*>::New()) {
  fItems->SetDuplicates(dupError);
  fItems->SetSorted(true);
}

TNxFieldList::~TNxFieldList() { Clear(); }

TNxParameter* TNxFieldList::AddItem(TNxFieldListItem* AItem) {
  std::unique_ptr<TNxFieldListItem> guard(AItem);
  fItems->AddData(AItem->Name(), AItem);
  return guard.release()->Value();
}

TNxParameter* TNxFieldList::Add(const String& AName, const String& ADescription, TNxDataType ADataType) {
  return AddItem(new TNxFieldListItem(AName, ADescription, ADataType, false, TGUID()));
}

TNxParameter* TNxFieldList::AddObjectLink(const String& AName, const String& ADescription, const TGUID& AClassID) {
  return AddItem(new TNxFieldListItem(AName, ADescription, dtString, true, AClassID));
}

void TNxFieldList::Clear() {
  for (Integer i = 0; i < fItems->GetCount(); ++i) delete fItems->GetDataValue(i);
  fItems->Clear();
}

Integer TNxFieldList::IndexOfName(const String& AName) const { return fItems->IndexOf(AName); }
TNxFieldListItem* TNxFieldList::GetItems(Integer AIndex) const { return fItems->GetDataValue(AIndex); }
Integer TNxFieldList::Count() const { return fItems->GetCount(); }

void TNxFieldList::Assign(const TNxFieldList* AList) {
  Clear();
  if (!AList) return;
  for (Integer i = 0; i < AList->Count(); ++i) {
    const TNxFieldListItem* src = AList->GetItems(i);
    TNxParameter* v =
        AddItem(new TNxFieldListItem(src->Name(), src->Description(), src->DataType(), src->ObjectLink(), src->ClassID()));
    v->Assign(src->Value());
  }
}

class TNxFieldListAdapter : public TInterfaced<TNxInterfacedObject, TNxFieldListEvaluator::INxFieldListAdapter> {
 public:
  explicit TNxFieldListAdapter(TNxFieldListEvaluator* AEvaluator) : fEvaluator(AEvaluator) {}
  bool GetDateAsString() override { return fEvaluator->DateAsString(); }
  TNxFieldList* GetVariables() override { return fEvaluator->fVariables; }
  TNxSortedInterfaceList* GetObjects() override { return fEvaluator->fObjects.get(); }
  TIntfPtr<INxObjectSpace> ObjectSpace() override { return fEvaluator->GetObjectSpace(); }
  bool LoadCaching() override { return fEvaluator->fLoadCaching; }

 private:
  TNxFieldListEvaluator* fEvaluator;
};

TIntfPtr<INxBusinessData> TNxFieldListEvaluator::TNxFieldListCalculateVariable::GetLinkedObject(
    const TGUID& AClassID, const String& AOID) {
  auto adapter = Supports<INxFieldListAdapter>(fAdapter);
  TNxSortedInterfaceList* cache = adapter->GetObjects();
  const String key = ZUDGuid::Pack(AClassID);
  TIntfPtr<INxBusinessObject> object = Supports<INxBusinessObject>(cache->FindObject(key));
  // One object per class; it is loaded again for another object id, or on every access
  // without load caching.
  if (!object || !adapter->LoadCaching() || object->GetOID() != AOID) {
    TIntfPtr<INxObjectSpace> space = adapter->ObjectSpace();
    object = space->Load(AClassID, AOID, false, sbocEnable);
    const Integer index = cache->IndexOf(key);
    if (index >= 0)
      cache->SetObject(index, TIntfPtr<IInterface>(static_cast<IInterface*>(object.get())));
    else
      cache->Add(key, TIntfPtr<IInterface>(static_cast<IInterface*>(object.get())));
  }
  return object ? Supports<INxBusinessData>(object) : nullptr;
}

bool TNxFieldListEvaluator::TNxFieldListCalculateVariable::CalculateVariable(const String& AName,
                                                                            TRptEvResult& AResult) {
  auto adapter = Supports<INxFieldListAdapter>(fAdapter);
  TNxFieldList* list = adapter ? adapter->GetVariables() : nullptr;
  if (!list) return false;
  const size_t dot = AName.find(u'.');
  if (dot == String::npos || dot == 0) {
    const Integer i = list->IndexOfName(AName);
    if (i < 0) return false;
    AResult = ParamToResult(list->GetItems(i)->Value());
    return true;
  }
  const String head = AName.substr(0, dot), tail = AName.substr(dot + 1);
  const Integer i = list->IndexOfName(head);
  if (i < 0 || IsBlankStr(tail)) return false;
  const TNxFieldListItem* item = list->GetItems(i);
  TIntfPtr<INxBusinessData> data = GetLinkedObject(item->ClassID(), item->Value()->GetAsString());
  if (!data) return false;
  std::unique_ptr<TNxParameter, TObjectFree> p(CreateFieldParamRec(data.get(), tail));
  if (!p) return false;
  GetFieldValueRec(data.get(), p.get());
  AResult = ParamToResult(p.get());
  return true;
}

TNxFieldListEvaluator::TNxFieldListEvaluator() : fObjects(std::make_unique<TNxSortedInterfaceList>(dupError)) {
  AddCalculator(TIntfPtr<INxCalculateVariable>(
      NxCreate<TNxFieldListCalculateVariable>(TIntfPtr<INxAdapter>(NxCreate<TNxFieldListAdapter>(this)))));
}

TNxFieldListEvaluator::~TNxFieldListEvaluator() {
  fObjects.reset();
  if (fOwnsVariables) delete fVariables;
}

void TNxFieldListEvaluator::SetVariables(TNxFieldList* AList) {
  if (AList == fVariables) return;
  if (fOwnsVariables) delete fVariables;
  fVariables = AList;
}

void TNxFieldListEvaluator::Assign(const TRptEvaluator* Source) {
  TNxRptEvaluator::Assign(Source);
  const auto* src = dynamic_cast<const TNxFieldListEvaluator*>(Source);
  if (!src) return;
  fLoadCaching = src->fLoadCaching;
  if (src->fOwnsVariables) {
    auto* copy = new TNxFieldList();
    copy->Assign(src->fVariables);
    SetVariables(copy);
    fOwnsVariables = true;
  } else {
    SetVariables(src->fVariables);
    fOwnsVariables = false;
  }
  for (Integer i = 0; i < src->fObjects->Count(); ++i) fObjects->Add(src->fObjects->Items(i), src->fObjects->Objects(i));
}

TIntfPtr<INxObjectSpace> TNxFieldListEvaluator::GetObjectSpace() {
  TIntfPtr<INxReportChannel> channel = FindReportChannel(ReportChannel());
  if (!channel) AssertFailed(u"Assertion failed", "base/lib/Core/uEvalObj", 1236);
  TIntfPtr<INxObjectSpace> space = ChannelObjectSpace(channel.get());
  if (!space) AssertFailed(u"Assertion failed", "base/lib/Core/uEvalObj", 1238);
  return space;
}

// The caller's list serves for one call; a list the evaluator owns stays and is back
// afterwards (the caller's list is never freed by the evaluator).
template <class F>
auto TNxFieldListEvaluator::WithFields(TNxFieldList* AFields, F AWork) {
  TNxFieldList* const list = fVariables;
  const bool owns = fOwnsVariables;
  TFinally restore([this, list, owns] {
    fVariables = owns ? list : nullptr;
    fOwnsVariables = owns;
  });
  fOwnsVariables = false;
  fVariables = AFields;
  return AWork();
}

TNxEvalConditionResult TNxFieldListEvaluator::EvalCondition(TNxFieldList* AFields, const String& ACondition) {
  return WithFields(AFields, [&] { return TRptEvaluator::EvalCondition(ACondition); });
}
TNxEvalDisplayResult TNxFieldListEvaluator::EvalDisplay(TNxFieldList* AFields, const String& AExpression,
                                                        const String& AFloatMask) {
  return WithFields(AFields, [&] { return TRptEvaluator::EvalDisplay(AExpression, AFloatMask); });
}
TNxEvalDisplayResult TNxFieldListEvaluator::EvalDisplayWithDateTimeOption(TNxFieldList* AFields,
                                                                          const String& AExpression,
                                                                          const String& AFloatMask) {
  TDateAsStringScope scope(this, true);
  return EvalDisplay(AFields, AExpression, AFloatMask);
}
TRptEvResult TNxFieldListEvaluator::EvalFields(TNxFieldList* AFields, const String& AExpr) {
  return WithFields(AFields, [&] { return Eval(AExpr); });
}
TRptEvResult TNxFieldListEvaluator::EvalFieldsExcept(TNxFieldList* AFields, const String& AExpr) {
  return WithFields(AFields, [&] { return EvalExcept(AExpr); });
}
bool TNxFieldListEvaluator::TryEvalFieldsAsString(TNxFieldList* AFields, const String& AExpr, String& AResult,
                                                  String& AError, const String& AFloatMask) {
  return WithFields(AFields, [&] { return TryEvalAsString(AExpr, AResult, AError, AFloatMask); });
}
bool TNxFieldListEvaluator::TryEvalFieldsAsInteger(TNxFieldList* AFields, const String& AExpr, Int64& AResult,
                                                   String& AError) {
  return WithFields(AFields, [&] { return TryEvalAsInteger(AExpr, AResult, AError); });
}
bool TNxFieldListEvaluator::TryEvalFieldsAsFloat(TNxFieldList* AFields, const String& AExpr, double& AResult,
                                                 String& AError) {
  return WithFields(AFields, [&] { return TryEvalAsFloat(AExpr, AResult, AError); });
}
bool TNxFieldListEvaluator::TryEvalFieldsAsBoolean(TNxFieldList* AFields, const String& AExpr, bool& AResult,
                                                   String& AError) {
  return WithFields(AFields, [&] { return TryEvalAsBoolean(AExpr, AResult, AError); });
}
bool TNxFieldListEvaluator::TryEvalFieldsAsDateTime(TNxFieldList* AFields, const String& AExpr, TDateTime& AResult,
                                                    String& AError) {
  return WithFields(AFields, [&] { return TryEvalAsDateTime(AExpr, AResult, AError); });
}
String TNxFieldListEvaluator::EvalFieldsAsString(TNxFieldList* AFields, const String& AExpr,
                                                 const String& AFloatMask) {
  return WithFields(AFields, [&] { return EvalAsString(AExpr, AFloatMask); });
}
Int64 TNxFieldListEvaluator::EvalFieldsAsInteger(TNxFieldList* AFields, const String& AExpr) {
  return WithFields(AFields, [&] { return EvalAsInteger(AExpr); });
}
double TNxFieldListEvaluator::EvalFieldsAsFloat(TNxFieldList* AFields, const String& AExpr) {
  return WithFields(AFields, [&] { return EvalAsFloat(AExpr); });
}
bool TNxFieldListEvaluator::EvalFieldsAsBoolean(TNxFieldList* AFields, const String& AExpr) {
  return WithFields(AFields, [&] { return EvalAsBoolean(AExpr); });
}
TDateTime TNxFieldListEvaluator::EvalFieldsAsDateTime(TNxFieldList* AFields, const String& AExpr) {
  return WithFields(AFields, [&] { return EvalAsDateTime(AExpr); });
}
String TNxFieldListEvaluator::EvalFieldsAsStringDef(TNxFieldList* AFields, const String& AExpr,
                                                    const String& ADefault, const String& AFloatMask) {
  return WithFields(AFields, [&] { return EvalAsStringDef(AExpr, ADefault, AFloatMask); });
}
Int64 TNxFieldListEvaluator::EvalFieldsAsIntegerDef(TNxFieldList* AFields, const String& AExpr, Int64 ADefault) {
  return WithFields(AFields, [&] { return EvalAsIntegerDef(AExpr, ADefault); });
}
double TNxFieldListEvaluator::EvalFieldsAsFloatDef(TNxFieldList* AFields, const String& AExpr, double ADefault) {
  return WithFields(AFields, [&] { return EvalAsFloatDef(AExpr, ADefault); });
}
bool TNxFieldListEvaluator::EvalFieldsAsBooleanDef(TNxFieldList* AFields, const String& AExpr, bool ADefault) {
  return WithFields(AFields, [&] { return EvalAsBooleanDef(AExpr, ADefault); });
}
TDateTime TNxFieldListEvaluator::EvalFieldsAsDateTimeDef(TNxFieldList* AFields, const String& AExpr,
                                                         TDateTime ADefault) {
  return WithFields(AFields, [&] { return EvalAsDateTimeDef(AExpr, ADefault); });
}

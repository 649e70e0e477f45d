// Fuzz target for report expressions: the input is the expression text (UTF-8). It is
// evaluated as a condition and as a display text by the plain evaluator and by the
// object evaluator with a parameter tree, under a report channel whose registry knows
// IF, IfCase and NxDataProtectionCatch. The entry points never raise for what a text
// holds, never run out of stack and a second evaluation gives the same result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/lib/Core/expressions/rptexpr.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/expressions/uEvalObj.h"
#include "base/lib/Core/data/uParams.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/TestObjectSpace.h"

using nx_fuzz::Check;

namespace {

// The report channel of the run (on the root context, kept to the end).
const String& Channel() {
  static const String name = [] {
    if (!RootAppContext()) AppContextUnitInitialization();
    auto channels = TIntfPtr<TNxReportChannelsACe>(NxCreate<TNxReportChannelsACe>());
    IntfCast<INxApplicationContextInternals>(RootAppContext())
        ->RegisterExtension(INxReportChannelsACe::IID,
                            TIntfPtr<IInterface>(static_cast<INxReportChannelsACe*>(channels.get())));
    auto registry = TIntfPtr<TNxRptFunctionRegistry>(NxCreate<TNxRptFunctionRegistry>());
    IntfCast<INxApplicationContextInternals>(RootAppContext())
        ->RegisterExtension(INxRptFunctionRegistry::IID,
                            TIntfPtr<IInterface>(static_cast<INxRptFunctionRegistry*>(registry.get())));
    // The channel's object space answers the root context, which offers the registry.
    static TIntfPtr<nx_test::TTestObjectSpace> space = nx_test::NewTestObjectSpace();
    space->SetAppContext(RootAppContext());
    return channels->CreateChannel(TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(space.get())));
  }();
  return name;
}

bool SameDisplay(const TNxEvalDisplayResult& A, const TNxEvalDisplayResult& B) {
  return A.Data == B.Data && A.ExceptionType == B.ExceptionType && A.ExceptionError == B.ExceptionError;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 1024) return 0;
  const String text = Utf8ToString(std::string(reinterpret_cast<const char*>(data), size));
  TRptEvaluator plain;
  plain.SetReportChannel(Channel());
  plain.EvalCondition(text);
  const TNxEvalDisplayResult first = plain.EvalDisplay(text, String());
  Check(SameDisplay(first, plain.EvalDisplay(text, String())), "a second evaluation differs");

  TNxObjectEvaluator objects;
  objects.SetReportChannel(Channel());
  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  params->NewFromDataType(dtInteger, u"A")->SetAsInteger(7);
  params->NewFromDataType(dtString, u"S")->SetAsString(u"text");
  params->NewFromDataType(dtList, u"L")->NewFromDataType(dtFloat, u"F")->SetAsFloat(1.5);
  objects.EvalCondition(params.get(), text);
  objects.EvalAmount(text);
  String result, error;
  objects.TryEvalAsString(text, result, error);
  return 0;
}

// Shared pieces of the expression tests: the report-channel service and a function
// registry registered on the root context for a test's scope, a channel over a test
// object space, and texts of queues and values.
#pragma once

#include "base/lib/Core/frame/settings/iUlvexClientACe.h"
#include "base/lib/Core/expressions/rptexpr.h"
#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/expressions/uEvalObj.h"
#include "base/lib/Core/objects/business/uObjectSpaceHelpers.h"
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "platform/runtime/FormatFloat.h"
#include "platform/runtime/IntfCast.h"
#include "tests/support/TestObjectSpace.h"


namespace nx_test {

// A function that sums or joins its arguments, to show the argument protocol.
class TJoinFunction : public TRptEvElementFunction {
 public:
  TRptEvResult Calculate() override {
    TRptEvResult r;
    r.Kind = resString;
    for (auto* a : AccessArgList()) {
      if (a->EvResult.Kind == resError) return a->EvResult;
      r.strResult += ResultToText(a->EvResult);
    }
    return r;
  }
};

// A function whose value data protection refuses.
class TProtectedFunction : public TRptEvElementFunction {
 public:
  TRptEvResult Calculate() override { throw EDataProtection(u"Nemáte právo čítať"); }
};

class TIfErrorAsFalseACe : public TNxUlvexClientACE {
 public:
  explicit TIfErrorAsFalseACe(bool AValue) : fValue(AValue) {}
  bool GetRptFuncIfErrorAsFalse() override { return fValue; }

 private:
  bool fValue;
};

// The report-channel service on the root context, one channel over a test object space
// whose application context offers a function registry (IF, IFCASE,
// NXDATAPROTECTIONCATCH, JOIN and PROTECTED).
class TRptChannelScope {
 public:
  TRptChannelScope() {
    Space = NewTestObjectSpace();
    auto context = TIntfPtr<TNxApplicationContext>(NxCreate<TNxApplicationContext>());
    Registry = TIntfPtr<TNxRptFunctionRegistry>(NxCreate<TNxRptFunctionRegistry>());
    Registry->Register(u"JOIN", [] { return new TJoinFunction(); });
    Registry->Register(u"PROTECTED", [] { return new TProtectedFunction(); });
    context->RegisterExtension(INxRptFunctionRegistry::IID,
                               TIntfPtr<IInterface>(static_cast<INxRptFunctionRegistry*>(Registry.get())));
    Context = context;
    Space->SetAppContext(TIntfPtr<INxApplicationContext>(static_cast<INxApplicationContext*>(context.get())));
    Channels = TIntfPtr<TNxReportChannelsACe>(NxCreate<TNxReportChannelsACe>());
    Root()->RegisterExtension(INxReportChannelsACe::IID,
                              TIntfPtr<IInterface>(static_cast<INxReportChannelsACe*>(Channels.get())));
    Channel = Channels->CreateChannel(TIntfPtr<INxObjectSpace>(static_cast<INxObjectSpace*>(Space.get())));
  }
  ~TRptChannelScope() {
    if (fClient) Root()->UnregisterExtension(INxUlvexClientACe::IID, false);
    Root()->UnregisterExtension(INxReportChannelsACe::IID, false);
    Space->SetAppContext(nullptr);
    Context->Dispose();
  }
  TRptChannelScope(const TRptChannelScope&) = delete;
  TRptChannelScope& operator=(const TRptChannelScope&) = delete;

  // The client setting RptFuncIfErrorAsFalse for the scope.
  void SetIfErrorAsFalse(bool AValue) {
    if (fClient) Root()->UnregisterExtension(INxUlvexClientACe::IID, false);
    fClient = TIntfPtr<TIfErrorAsFalseACe>(NxCreate<TIfErrorAsFalseACe>(AValue));
    Root()->RegisterExtension(INxUlvexClientACe::IID,
                              TIntfPtr<IInterface>(static_cast<INxUlvexClientACe*>(fClient.get())));
  }
  TStrings* NameMap() { return Channels->FindChannel(Channel)->GetNameMap(); }

  static TIntfPtr<INxApplicationContextInternals> Root() {
    return IntfCast<INxApplicationContextInternals>(RootAppContext());
  }

  TIntfPtr<TTestObjectSpace> Space;
  TIntfPtr<TNxApplicationContext> Context;
  TIntfPtr<TNxRptFunctionRegistry> Registry;
  TIntfPtr<TNxReportChannelsACe> Channels;
  String Channel;

 private:
  TIntfPtr<TIfErrorAsFalseACe> fClient;
};

// "int 7", "float 3.5", "str a1", "bool true", "err <message>".
inline String ValueText(const TRptEvResult& R) {
  switch (R.Kind) {
    case resInt: return u"int " + IntToStr(R.intResult);
    case resDouble: return u"float " + FloatToStr(R.dblResult);
    case resString: return u"str " + R.strResult;
    case resBool: return R.booResult ? u"bool true" : u"bool false";
    default: return u"err " + R.strResult;
  }
}

}  // namespace nx_test

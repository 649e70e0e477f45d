// The service runner: the client side sends commands and operations (TOp<T>) to the
// backend only through the static class Run. Run finds the connection (from an object
// space, or given by the caller), borrows a backend service (IService) from this
// thread's service pool or has the application context's object factory make one,
// tells the backend profiler about each command, and maps the answers to results.
// Several operations given together travel as one TBatchCmd: one exchange whatever
// their number (none for no operation).
//
// Per thread the runner keeps the service pool (asked once) and the backend profiler
// (asked until one is found); a per-thread clean-up procedure (Thread.Vars) releases
// both.
#pragma once

#include "base/lib/Core/backend/commands/Backend.Types.h"
#include "base/lib/Core/frame/projects/iUlvex.h"
#include "nx/zud/runtime/iProfiler.h"
#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/Scope.h"

class Run {
 public:
  Run() = delete;

  using TConnection = TMaybe<TSessionConnectionItem>;

  // The answer to ACmd; nil for a nil command (no pool, no profiler). The service goes
  // back to the pool in every case, also when the execution raises.
  static TMsgPtr Cmd(const TIntfPtr<INxApplicationContext>& AppContext, const TConnection& AConnection,
                     const TCmdPtr& ACmd);
  static TMsgPtr Cmd(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TCmdPtr& ACmd);

  // AFunc's answer, between EnterProc and ExitProc ("Run", AName) of this thread's
  // backend profiler when there is one; ExitProc also when AFunc raises.
  template <class T>
  static T Cmd(const TIntfPtr<INxApplicationContext>& AppContext, const String& AName, const TFuncRef<T>& AFunc) {
    TIntfPtr<INxProfiler> profiler = BackendProfiler(AppContext);
    if (profiler) profiler->EnterProc(u"Run", AName, nullptr);
    TFinally leave([&] {
      if (profiler) profiler->ExitProc(u"Run", AName, nullptr);
    });
    return AFunc();
  }

  // One result per operation, in their order; one exchange (none for no operation).
  template <class T>
  static TVec<T> Ops(const TIntfPtr<INxApplicationContext>& AppContext, const TConnection& AConnection,
                     const TVec<TOp<T>>& AOps) {
    const Integer n = AOps.GetCount();
    if (n == 0) return TVec<T>();
    TArray<T> results;
    if (n == 1) {
      const TOp<T> op = AOps.GetItem(0);
      results.push_back(op.fHandle(Cmd(AppContext, AConnection, op.fCmd)));
      return TVec<T>(std::move(results));
    }
    TArray<TCmdPtr> cmds;
    for (const TOp<T>& op : AOps) cmds.push_back(op.fCmd);
    TIntfPtr<IBatchMsg> answer = IntfCast<IBatchMsg>(Cmd(AppContext, AConnection, TCmdPtr(TBatchCmd::New(cmds))));
    const TVec<TMsgPtr> items = answer->Items();
    for (Integer j = 0; j < n; ++j) results.push_back(AOps.GetItem(j).fHandle(items.GetItem(j)));
    return TVec<T>(std::move(results));
  }
  template <class T>
  static TVec<T> Ops(const TIntfPtr<INxApplicationContext>& AppContext, const TConnection& AConnection,
                     const TArray<TOp<T>>& AOps) {
    return Ops<T>(AppContext, AConnection, TVec<TOp<T>>::FromArray(AOps));
  }
  template <class T>
  static TVec<T> Ops(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TVec<TOp<T>>& AOps) {
    return Ops<T>(AObjectSpace->GetAppContext(), ConnectionOf(AObjectSpace), AOps);
  }
  template <class T>
  static TVec<T> Ops(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TArray<TOp<T>>& AOps) {
    return Ops<T>(AObjectSpace, TVec<TOp<T>>::FromArray(AOps));
  }
  static void Ops(const TIntfPtr<INxApplicationContext>& AppContext, const TConnection& AConnection,
                  const TVec<TOp<TVoid>>& AOps) {
    Ops<TVoid>(AppContext, AConnection, AOps);
  }
  static void Ops(const TIntfPtr<INxApplicationContext>& AppContext, const TConnection& AConnection,
                  const TArray<TOp<TVoid>>& AOps) {
    Ops<TVoid>(AppContext, AConnection, AOps);
  }
  static void Ops(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TVec<TOp<TVoid>>& AOps) {
    Ops<TVoid>(AObjectSpace, AOps);
  }
  static void Ops(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TArray<TOp<TVoid>>& AOps) {
    Ops<TVoid>(AObjectSpace, AOps);
  }

  template <class T>
  static T Op(const TIntfPtr<INxApplicationContext>& AppContext, const TConnection& AConnection, const TOp<T>& AOp) {
    return Ops<T>(AppContext, AConnection, TVec<TOp<T>>(TArray<TOp<T>>{AOp})).GetItem(0);
  }
  template <class T>
  static T Op(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TOp<T>& AOp) {
    return Op<T>(AObjectSpace->GetAppContext(), ConnectionOf(AObjectSpace), AOp);
  }
  static void Op(const TIntfPtr<INxApplicationContext>& AppContext, const TConnection& AConnection,
                 const TOp<TVoid>& AOp) {
    Op<TVoid>(AppContext, AConnection, AOp);
  }
  static void Op(const TIntfPtr<INxObjectSpace>& AObjectSpace, const TOp<TVoid>& AOp) { Op<TVoid>(AObjectSpace, AOp); }

 private:
  static TConnection ConnectionOf(const TIntfPtr<INxObjectSpace>& AObjectSpace);
  static TIntfPtr<INxProfiler> BackendProfiler(const TIntfPtr<INxApplicationContext>& AppContext);
};

// Steps bound to the end of a scope: a "finally" step, a variable's earlier value given
// back, one level of a bounded nesting, and the enter/exit pair of a profiled stretch of
// work. Each runs on the normal way out and when an error passes.
// A step that fails on the normal way out raises like any call; while an error is
// already leaving the scope, the step's own failure gives way to it (one scope cannot
// let two errors out).
#pragma once

#include "platform/runtime/Types.h"

#include <exception>
#include <type_traits>
#include <utility>

namespace nx_detail {

// Runs the end step of a scope entered while AErrors errors were on their way.
template <class F>
void RunEndStep(int AErrors, F& AStep) {
  if (std::uncaught_exceptions() == AErrors) {
    AStep();
    return;
  }
  try {
    AStep();
  } catch (...) {
    // The error already leaving the scope is the one the caller sees; this one gives way.
  }
}

}  // namespace nx_detail

// Runs AStep when the scope ends.
template <class F>
class [[nodiscard]] TFinally {
 public:
  explicit TFinally(F AStep) : fStep(std::move(AStep)), fErrors(std::uncaught_exceptions()) {}
  TFinally(const TFinally&) = delete;
  TFinally& operator=(const TFinally&) = delete;
  ~TFinally() noexcept(false) { nx_detail::RunEndStep(fErrors, fStep); }

 private:
  F fStep;
  int fErrors;
};

// Gives AVariable AValue for the scope and its earlier value back when the scope ends.
template <class T>
class [[nodiscard]] TValueScope {
 public:
  TValueScope(T& AVariable, std::type_identity_t<T> AValue) : fVariable(AVariable), fSaved(std::exchange(AVariable, std::move(AValue))) {}
  TValueScope(const TValueScope&) = delete;
  TValueScope& operator=(const TValueScope&) = delete;
  ~TValueScope() { fVariable = std::move(fSaved); }

 private:
  T& fVariable;
  T fSaved;
};

// One level of a bounded nesting: ACounter goes up for the scope and back down at its
// end. When ACounter already stands at ALimit the scope is not entered and what ATooDeep
// returns is raised.
template <class N>
class [[nodiscard]] TNestingScope {
 public:
  template <class F>
  TNestingScope(N& ACounter, N ALimit, F ATooDeep) : fCounter(ACounter) {
    if (fCounter >= ALimit) throw ATooDeep();
    ++fCounter;
  }
  TNestingScope(const TNestingScope&) = delete;
  TNestingScope& operator=(const TNestingScope&) = delete;
  ~TNestingScope() { --fCounter; }

 private:
  N& fCounter;
};

// A profiled stretch: AProfiled.ProfilerEnter(AMethod) when made, and
// AProfiled.ProfilerExit(AMethod) when the scope ends. A class whose profiler calls
// are not public names the scope its friend.
template <class T>
class [[nodiscard]] TProfilerScope {
 public:
  TProfilerScope(T& AProfiled, String AMethod)
      : fProfiled(AProfiled), fMethod(std::move(AMethod)), fErrors(std::uncaught_exceptions()) {
    fProfiled.ProfilerEnter(fMethod);
  }
  TProfilerScope(const TProfilerScope&) = delete;
  TProfilerScope& operator=(const TProfilerScope&) = delete;
  ~TProfilerScope() noexcept(false) {
    auto leave = [this] { fProfiled.ProfilerExit(fMethod); };
    nx_detail::RunEndStep(fErrors, leave);
  }

 private:
  T& fProfiled;
  String fMethod;
  int fErrors;
};

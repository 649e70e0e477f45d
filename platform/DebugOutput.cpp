/*
 * Sends diagnostic lines to a replaceable hook or standard error, and turns exceptions into their
 * text.
 */
#include "platform/DebugOutput.h"

#include <atomic>
#include <cstdio>

#include "platform/SysUtils.h"

namespace {
std::atomic<TDebugOutputHook> gHook{nullptr};
}  // namespace

void OutputDebugString(const String& text) {
  // Loaded once, so the pointer tested is the one called even if another thread swaps the hook
  // meanwhile.
  if (TDebugOutputHook hook = gHook.load()) {
    hook(text);
    return;
  }
  std::string line = StringToUtf8(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

TDebugOutputHook SetDebugOutputHook(TDebugOutputHook hook) { return gHook.exchange(hook); }

String ExceptionMessageOf(const std::exception_ptr& e) {
  try {
    // Rethrowing is the way to reach the object behind an exception_ptr; e must not be null.
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    return ExceptionMessageOf(ex);
  } catch (...) {
    return u"Unknown exception";
  }
}

String ExceptionMessageOf(const std::exception& e) {
  if (const auto* ex = dynamic_cast<const Exception*>(&e)) return ex->Message();
  return Utf8ToString(e.what());
}

String ExceptionMessageOf(const TObject* e) {
  // dynamic_cast of a null pointer gives null, so nil ends as the empty text.
  const auto* ex = dynamic_cast<const Exception*>(e);
  return ex ? ex->Message() : String();
}

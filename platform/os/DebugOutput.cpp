#include "platform/os/DebugOutput.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/runtime/SysUtils.h"

namespace {
std::atomic<TDebugOutputHook> gHook{nullptr};
std::atomic<TUnraisedFailureReporter> gReporter{nullptr};

void WriteToStandardError(const String& text) {
  std::string line = StringToUtf8(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
}  // namespace

bool DebugOutputWanted() {
  if (const char* asked = std::getenv("NX_DEBUG_OUTPUT"); asked && *asked && std::string(asked) != "0") return true;
  // A debugger (or any tracer) attached to the process.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("TracerPid:", 0) == 0) return std::strtol(line.c_str() + 10, nullptr, 10) != 0;
  return false;
}

void OutputDebugString(const String& text) {
  if (TDebugOutputHook hook = gHook.load()) {
    hook(text);
    return;
  }
  // Without a debugger to read them the lines go nowhere, as the system's debugger output
  // does: a host's standard error is its own.
  if (DebugOutputWanted()) WriteToStandardError(text);
}

TDebugOutputHook SetDebugOutputHook(TDebugOutputHook hook) { return gHook.exchange(hook); }

String ExceptionMessageOf(const std::exception_ptr& e) {
  try {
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
  const auto* ex = dynamic_cast<const Exception*>(e);
  return ex ? ex->Message() : String();
}

String UnraisedFailureText(const String& where, const std::exception_ptr& e) {
  String kind;
  try {
    if (e) std::rethrow_exception(e);
  } catch (const Exception& ex) {
    kind = u" (" + ex.ClassName() + u")";
  } catch (...) {
    // other exceptions have no class name of the framework to tell
  }
  return where + kind + u": " + (e ? ExceptionMessageOf(e) : String(u"Unknown exception"));
}

void ReportUnraisedFailure(const String& where, const std::exception_ptr& e) noexcept {
  try {
    String line = UnraisedFailureText(where, e);
    TUnraisedFailureReporter reporter = gReporter.load();
    if (reporter && reporter(line)) return;
    WriteToStandardError(line);
  } catch (...) {
    // Out of memory while making the line: there is nowhere left to tell it.
    std::fputs("unreported failure\n", stderr);
  }
}

TUnraisedFailureReporter SetUnraisedFailureReporter(TUnraisedFailureReporter reporter) {
  return gReporter.exchange(reporter);
}

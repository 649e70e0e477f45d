// The debugger output: diagnostic lines that are not errors of the caller (a failure
// while an object frees itself, a list released while another thread holds it).
// Written to the standard error stream while a debugger is attached to the process or the
// environment variable NX_DEBUG_OUTPUT asks for them (set, not "0"); otherwise dropped, as
// the system's debugger output is with no debugger to read it. A hook, when installed,
// takes every line instead.
#pragma once

#include "platform/runtime/Types.h"

class TObject;

#include <exception>

void OutputDebugString(const String& text);
// Whether the debugger output reaches standard error (a debugger attached, or asked for).
bool DebugOutputWanted();

// Replaces where the debugger output goes (nullptr restores standard error); returns
// the previous hook. For tests that check what was written.
using TDebugOutputHook = void (*)(const String& text);
TDebugOutputHook SetDebugOutputHook(TDebugOutputHook hook);

// The message of an exception: Message() of the framework's exceptions, what() (as
// UTF-8) of other standard exceptions, "Unknown exception" for anything else caught.
// The one place that turns an exception into its text.
String ExceptionMessageOf(const std::exception_ptr& e);
String ExceptionMessageOf(const std::exception& e);
// The message of an exception object of the framework: Message() of an Exception,
// empty for nil and for other objects.
String ExceptionMessageOf(const TObject* e);

// Failures that cannot be raised: a clean-up in a destructor, the module's start and
// stop, an export that answers 0, a thread that ends by an exception. The report is one
// line, "<where> (<class>): <message>" for the framework's exceptions and
// "<where>: <message>" for others. It goes to the reporter the framework installed (the
// application frame's system log, while that is active); when there is none or it does
// not take the line, to standard error. Never throws.
void ReportUnraisedFailure(const String& where, const std::exception_ptr& e) noexcept;
// The text of that line.
String UnraisedFailureText(const String& where, const std::exception_ptr& e);
// Installs the reporter (nullptr: standard error only); returns the previous one. The
// reporter answers whether it took the line.
using TUnraisedFailureReporter = bool (*)(const String& line);
TUnraisedFailureReporter SetUnraisedFailureReporter(TUnraisedFailureReporter reporter);

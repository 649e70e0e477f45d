// The debugger output: diagnostic lines that are not errors of the caller (a failure
// while an object frees itself, a list released while another thread holds it).
// Written to the standard error stream unless a hook is installed.
#pragma once

#include "platform/Types.h"

class TObject;

#include <exception>

void OutputDebugString(const String& text);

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

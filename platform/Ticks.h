// The system's millisecond tick counter: milliseconds since the machine started
// (time spent suspended included). The 32-bit count is the low half of the 64-bit one
// and wraps after about 49.7 days.
#pragma once

#include "platform/Types.h"

#include <functional>

UInt64 GetTickCount64();
Cardinal GetTickCount();

// Tests may put a tick source of their own in place of the system counter; an empty
// function restores the system counter.
void SetTickCountSource(std::function<UInt64()> source);

// Call stacks: the code addresses of a thread's stack and their names.
//
// The calling thread's stack is taken with the compiler's unwinder. Another thread's
// stack is taken by that thread itself: it is sent a signal (a real-time signal of the
// module, its handler installed on the first walk) whose handler walks its own stack
// into a buffer of the asking thread; nothing in the handler allocates or locks. The
// names are looked up afterwards, outside the handler: the module of an address with
// dladdr, the function from the module's symbol table (also for functions that are not
// exported), demangled.
#pragma once

#include "platform/runtime/Types.h"

#include <vector>

namespace nx_os {

constexpr Cardinal kMaxStackFrames = 128;

// The calling thread's stack from the caller of this function on: code addresses,
// newest first, at most AMaxFrames.
std::vector<void*> CaptureCurrentStack(Cardinal AMaxFrames = kMaxStackFrames);

// The same into AFrames (room for AMax addresses) without allocating, skipping ASkip
// more frames; returns the count.
Cardinal CaptureCurrentStackInto(void** AFrames, Cardinal AMax, Cardinal ASkip);

// The stack of the thread with the kernel id AThreadId (a thread of this process; the
// calling thread too): the instruction the thread was at first, then the return
// addresses of its callers, at most AMaxFrames. False when the thread does not exist
// or did not answer within a second (it blocks the signal, or is stopped).
bool CaptureThreadStack(Cardinal AThreadId, std::vector<void*>& AFrames, Cardinal AMaxFrames = kMaxStackFrames);

// The upper end of the stack of the thread AThreadId (its highest address; the stack
// grows down from it), through the thread library's attributes of that thread. False
// with errno set when the thread does not exist or did not answer. The thread must not
// end during the call.
bool ThreadStackTop(Cardinal AThreadId, void*& ATop);

// The bytes left on the calling thread's stack below the caller's frame: how much deeper
// the caller may still recurse. False with errno set when the thread library cannot tell.
bool CurrentStackRoom(size_t& ARoom);

struct TCodeAddressInfo {
  String ModuleName;     // the file name of the module, without its folder; empty when unknown
  NativeUInt ModuleOffset = 0;
  String ProcName;       // demangled; empty when unknown
  NativeUInt ProcOffset = 0;
};
// What is known of a code address. AReturnAddress: the address is a return address, so
// the call before it is looked up.
TCodeAddressInfo DescribeCodeAddress(const void* AAddress, bool AReturnAddress);

// Puts back the signal's previous handler (module unload); a later walk installs it again.
void StackWalkFinalization();

}  // namespace nx_os

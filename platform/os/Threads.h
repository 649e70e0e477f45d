// Threads as the framework sees them: thread ids, the recorded main thread, thread
// handles with a suspended start, waiting and exit codes, and the queue through which
// other threads hand work to the main thread.
#pragma once

#include "platform/runtime/Types.h"

#include <functional>

namespace nx_os {

constexpr Cardinal INFINITE_WAIT = 0xFFFFFFFFu;
constexpr Cardinal WAIT_OBJECT_0 = 0;
constexpr Cardinal WAIT_TIMEOUT_RESULT = 0x102;
constexpr Cardinal WAIT_FAILED_RESULT = 0xFFFFFFFFu;
constexpr Cardinal CREATE_SUSPENDED_FLAG = 4;

// The kernel's id of the calling thread.
Cardinal CurrentThreadId();
// The id of the process.
Cardinal CurrentProcessId();

// The main thread: the thread that loaded the module (the thread that ran the static
// initialisation of this library).
Cardinal MainThreadId();
bool IsMainThread();

// Names the calling thread for debuggers (the system keeps the first 15 bytes of the
// UTF-8 text).
void NameCurrentThread(const String& name);

// Sleeps the calling thread for the given milliseconds (0 yields).
void SleepMs(Cardinal ms);

// ---------------------------------------------------------------------------
// Thread handles. A handle names a thread started by StartThread until CloseThread;
// handles are never 0. Closing the handle of a thread that has ended joins it (none of
// its code runs afterwards); a handle that is closed while its thread still runs only
// forgets the thread, which then ends on its own.

using TThreadFunc = Integer (*)(void* parameter);

// Starts ThreadFunc(parameter) on a new thread. With CREATE_SUSPENDED_FLAG the thread
// waits for ResumeThread before it calls ThreadFunc. StackSize 0 takes the default.
// Returns the handle and the thread's id, or 0 with errno set when no thread was made.
Cardinal StartThread(size_t stackSize, TThreadFunc func, void* parameter, Cardinal flags, Cardinal& threadId);
// Lets a suspended thread start. Returns the previous suspend count (1 for a
// thread that was waiting, 0 for a running one), or -1 for an unknown handle.
Integer ResumeThread(Cardinal handle);
// Waits for the thread's end: WAIT_OBJECT_0, WAIT_TIMEOUT_RESULT, or
// WAIT_FAILED_RESULT for an unknown handle.
Cardinal WaitForThread(Cardinal handle, Cardinal timeoutMs);
// The exit code of an ended thread; False while it runs or for an unknown handle.
bool GetThreadExitCode(Cardinal handle, Integer& exitCode);
// Forgets the handle (joining an ended thread). False for an unknown handle.
bool CloseThread(Cardinal handle);
// Ends the calling thread with the exit code. On a thread of StartThread this unwinds
// the stack with a private exception up to the thread's start (a catch (...) that does
// not raise again would stop it); on any other thread it is pthread_exit.
[[noreturn]] void ExitCurrentThread(Integer exitCode);

// ---------------------------------------------------------------------------
// Main-thread synchronisation. A thread that is not the main thread queues a call and
// waits until the main thread has run it through CheckSynchronize; an exception the
// call raises is raised again in the waiting thread. On the main thread the call runs
// at once.
void Synchronize(const std::function<void()>& proc);
// A function that wakes the main thread while it waits for a window system (called by
// Synchronize after it queued a call, on the calling thread); nullptr: none. The window
// system's backend sets it while it waits in its own event loop.
void SetMainThreadWaker(void (*waker)());
// Runs the queued calls on the main thread; waits up to timeoutMs for one to arrive
// when none is queued. Returns True when at least one call ran. Does nothing (False)
// on another thread.
bool CheckSynchronize(Cardinal timeoutMs = 0);

}  // namespace nx_os

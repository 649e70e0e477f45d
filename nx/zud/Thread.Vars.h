// The registry of per-thread clean-up procedures.
//
// Units that keep state in thread-local variables register one clean-up procedure
// when they initialise. Every thread the framework starts (timer threads, workers of
// the thread pool) calls RunThreadFinalizeProcs as the last thing before it ends;
// threads of the host never do. When a unit finalises it unregisters its procedure,
// which runs it once for the finalising thread.
#pragma once

using TFinalizeProc = void (*)();

// Puts the procedure at the front of the registry (it runs before the older ones).
// The same procedure may be registered more than once.
void RegisterThreadFinalizeProc(TFinalizeProc AProc);
// Removes the newest entry of the procedure and calls it once on the calling thread.
// Nothing happens when the procedure is not registered.
void UnregisterThreadFinalizeProc(TFinalizeProc AProc);
// Calls every registered procedure on the calling thread, newest first. An exception
// of one procedure is dropped and the next one still runs. A registration made while
// this runs is not seen by this run.
void RunThreadFinalizeProcs();
// The end of the registry: runs the procedures still registered for the calling
// thread and empties it. Called once when the module unloads (and by the unit's own
// finalisation otherwise).
void FinalizeThreadVars();

/*
 * Creates the framework's context extensions and registers each under its interface GUID. Most go
 * to the top context handed in, while unused numbers, project shutdown, data protection and tasks
 * go to the context of this project extension. Callers later find a service by that GUID, so the
 * choice of context decides where it can be looked up.
 */
#include "base/lib/Core/frame/uUlvexProject.h"

#include "base/lib/Core/frame/uBuildInfoACe.h"
#include "base/lib/Core/frame/uFreeTimerLaterACe.h"
#include "base/lib/Core/frame/uInteractiveACe.h"
#include "base/lib/Core/frame/uProjectShutdownACe.h"
#include "base/lib/Core/frame/uThreadPoolConfigACe.h"
#include "base/lib/Core/frame/uUlvexBIACe.h"
#include "base/lib/Core/frame/uUlvexClientACe.h"
#include "base/lib/Core/frame/uUlvexDataProtectionACe.h"
#include "base/lib/Core/frame/uUlvexEnvACe.h"
#include "base/lib/Core/frame/uUlvexScriptDebuggerACe.h"
#include "base/lib/Core/frame/uUlvexServerACe.h"
#include "base/lib/Core/frame/uUlvexTasksACe.h"
#include "base/lib/Core/frame/uUlvexTelemetryACe.h"
#include "base/lib/Core/frame/uUlvexUnusedNumbersACe.h"

namespace {
// Registers a new T under the GUID of its interface I.
template <class I, class T>
void Register(const TIntfPtr<INxApplicationContext>& AContext) {
  // The cast to I* selects the interface under whose GUID the object is registered, and it fails
  // to compile if T does not implement I.
  IntfCast<INxApplicationContextInternals>(AContext)->RegisterExtension(
      I::IID, TIntfPtr<IInterface>(static_cast<I*>(NxCreate<T>())));
}
}  // namespace

void TNxUlvexProject::DoRegisterAplicationContextExtensions(INxProject* AProject,
                                                            const TIntfPtr<INxApplicationContext>& ATopAppContext) {
  // The base registers its extensions first, before those below are added.
  TNxProjectExtension::DoRegisterAplicationContextExtensions(AProject, ATopAppContext);
  const TIntfPtr<INxApplicationContext>& top = ATopAppContext;
  const TIntfPtr<INxApplicationContext> own = GetAppContext();
  Register<INxUlvexEnvACe, TNxUlvexEnvACe>(top);
  Register<INxUlvexClientACe, TNxUlvexClientACE>(top);
  Register<INxInteractiveACe, TNxInteractiveACe>(top);
  Register<INxFreeTimerLaterACe, TNxFreeTimerLaterACe>(top);
  Register<INxUlvexServerACe, TNxUlvexServerACe>(top);
  Register<INxUlvexBIACe, TNxUlvexBIACE>(top);
  Register<INxUlvexScriptDebuggerACe, TNxUlvexScriptDebuggerACe>(top);
  Register<INxUlvexUnusedNumbersACe, TNxUlvexUnusedNumbersACe>(own);
  Register<INxBuildInfoACe, TNxBuildInfoACe>(top);
  Register<INxProjectShutdownACe, TNxProjectShutdownACe>(own);
  Register<INxUlvexDataProtectionACe, TNxUlvexDataProtectionACe>(own);
  Register<INxUlvexTasksACe, TNxUlvexTasksACe>(own);
  Register<INxUlvexTelemetryACe, TNxUlvexTelemetryACe>(top);
  // TNxThreadPoolACe takes its pool sizes from this service and raises EThreadPool when it needs a
  // new pool and its context offers none.
  Register<INxThreadPoolConfigACe, TNxThreadPoolConfigACe>(top);
}

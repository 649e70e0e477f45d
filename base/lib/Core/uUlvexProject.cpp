/*
 * Fills two application contexts with service objects when the project registers its extensions.
 * Services registered in the top context are reached through the context passed in, the others
 * through the project's own context. Each object is created at registration, not at first request,
 * so its constructor runs during this step.
 */
#include "base/lib/Core/uUlvexProject.h"

#include "base/lib/Core/uBuildInfoACe.h"
#include "base/lib/Core/uFreeTimerLaterACe.h"
#include "base/lib/Core/uInteractiveACe.h"
#include "base/lib/Core/uProjectShutdownACe.h"
#include "base/lib/Core/uThreadPoolConfigACe.h"
#include "base/lib/Core/uUlvexBIACe.h"
#include "base/lib/Core/uUlvexClientACe.h"
#include "base/lib/Core/uUlvexDataProtectionACe.h"
#include "base/lib/Core/uUlvexEnvACe.h"
#include "base/lib/Core/uUlvexScriptDebuggerACe.h"
#include "base/lib/Core/uUlvexServerACe.h"
#include "base/lib/Core/uUlvexTasksACe.h"
#include "base/lib/Core/uUlvexTelemetryACe.h"
#include "base/lib/Core/uUlvexUnusedNumbersACe.h"

namespace {
// Registers a new T under the GUID of its interface I.
template <class I, class T>
void Register(const TIntfPtr<INxApplicationContext>& AContext) {
  IntfCast<INxApplicationContextInternals>(AContext)->RegisterExtension(
      I::IID, TIntfPtr<IInterface>(static_cast<I*>(NxCreate<T>())));
}
}  // namespace

void TNxUlvexProject::DoRegisterAplicationContextExtensions(INxProject* AProject,
                                                            const TIntfPtr<INxApplicationContext>& ATopAppContext) {
  // The inherited registration runs before any service below is added.
  TNxProjectExtension::DoRegisterAplicationContextExtensions(AProject, ATopAppContext);
  const TIntfPtr<INxApplicationContext>& top = ATopAppContext;
  // Held once for the four services that belong to this project's context rather than the top one.
  const TIntfPtr<INxApplicationContext> own = GetAppContext();
  Register<INxUlvexEnvACe, TNxUlvexEnvACe>(top);
  Register<INxUlvexClientACe, TNxUlvexClientACE>(top);
  Register<INxInteractiveACe, TNxInteractiveACe>(top);
  Register<INxFreeTimerLaterACe, TNxFreeTimerLaterACe>(top);
  Register<INxUlvexServerACe, TNxUlvexServerACe>(top);
  Register<INxUlvexBIACe, TNxUlvexBIACE>(top);
  Register<INxUlvexScriptDebuggerACe, TNxUlvexScriptDebuggerACe>(top);
  // The choice of context decides where a service is registered, so moving a line between top and
  // own changes which context holds it.
  Register<INxUlvexUnusedNumbersACe, TNxUlvexUnusedNumbersACe>(own);
  Register<INxBuildInfoACe, TNxBuildInfoACe>(top);
  Register<INxProjectShutdownACe, TNxProjectShutdownACe>(own);
  Register<INxUlvexDataProtectionACe, TNxUlvexDataProtectionACe>(own);
  Register<INxUlvexTasksACe, TNxUlvexTasksACe>(own);
  Register<INxUlvexTelemetryACe, TNxUlvexTelemetryACe>(top);
  Register<INxThreadPoolConfigACe, TNxThreadPoolConfigACe>(top);
}

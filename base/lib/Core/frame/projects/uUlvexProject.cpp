/*
 * Fills application contexts with service objects when the project is asked to register its
 * extensions. The override first lets the base class register, then calls Register once for each
 * service; Register creates the object and files it under the GUID of its interface. The context
 * given decides where a service is found: the top context passed in, or the one GetAppContext
 * returns for this project.
 */
#include "base/lib/Core/frame/projects/uUlvexProject.h"

#include "base/lib/Core/frame/context/uBuildInfoACe.h"
#include "base/lib/Core/frame/context/uFreeTimerLaterACe.h"
#include "base/lib/Core/frame/context/uInteractiveACe.h"
#include "base/lib/Core/frame/projects/uProjectShutdownACe.h"
#include "base/lib/Core/frame/threads/uThreadPoolConfigACe.h"
#include "base/lib/Core/frame/settings/uUlvexBIACe.h"
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "base/lib/Core/frame/settings/uUlvexDataProtectionACe.h"
#include "base/lib/Core/frame/context/uUlvexEnvACe.h"
#include "base/lib/Core/frame/settings/uUlvexScriptDebuggerACe.h"
#include "base/lib/Core/frame/settings/uUlvexServerACe.h"
#include "base/lib/Core/frame/settings/uUlvexTasksACe.h"
#include "base/lib/Core/frame/settings/uUlvexTelemetryACe.h"
#include "base/lib/Core/frame/settings/uUlvexUnusedNumbersACe.h"

namespace {
// Registers a new T under the GUID of its interface I.
template <class I, class T>
void Register(const TIntfPtr<INxApplicationContext>& AContext) {
  // RegisterExtension is called on the internals interface, hence the cast of the context. The new
  // object is converted to I* before IInterface, so the stored pointer leads through the interface
  // whose GUID is the key.
  IntfCast<INxApplicationContextInternals>(AContext)->RegisterExtension(
      I::IID, TIntfPtr<IInterface>(static_cast<I*>(NxCreate<T>())));
}
}  // namespace

void TNxUlvexProject::DoRegisterAplicationContextExtensions(INxProject* AProject,
                                                            const TIntfPtr<INxApplicationContext>& ATopAppContext) {
  TNxProjectExtension::DoRegisterAplicationContextExtensions(AProject, ATopAppContext);
  const TIntfPtr<INxApplicationContext>& top = ATopAppContext;
  // Held by value, so the project's context stays referenced for the whole run of registrations.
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
  Register<INxThreadPoolConfigACe, TNxThreadPoolConfigACe>(top);
}

#include "base/lib/Core/uUlvexProject.h"

#include "base/lib/Core/uBuildInfoACe.h"
#include "base/lib/Core/uUlvexEnvACe.h"

void TNxUlvexProject::DoRegisterAplicationContextExtensions(INxProject* AProject,
                                                            const TIntfPtr<INxApplicationContext>& ATopAppContext) {
  TNxProjectExtension::DoRegisterAplicationContextExtensions(AProject, ATopAppContext);
  auto top = IntfCast<INxApplicationContextInternals>(ATopAppContext);
  top->RegisterExtension(INxUlvexEnvACe::IID,
                         TIntfPtr<IInterface>(static_cast<INxUlvexEnvACe*>(NxCreate<TNxUlvexEnvACe>())));
  top->RegisterExtension(INxBuildInfoACe::IID,
                         TIntfPtr<IInterface>(static_cast<INxBuildInfoACe*>(NxCreate<TNxBuildInfoACe>())));
}

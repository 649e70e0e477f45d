// TNxUlvexProject: registers the platform settings services: the module-wide ones in
// the top context, the project's own (unused numbers, shut-down flag, data protection,
// tasks) in the extension's context.
#pragma once

#include "base/lib/Core/frame/projects/uProjectExtension.h"

class TNxUlvexProject : public TNxProjectExtension {
 protected:
  void DoRegisterAplicationContextExtensions(INxProject* AProject,
                                             const TIntfPtr<INxApplicationContext>& ATopAppContext) override;
};

// TNxUlvexProject: registers the platform settings services in the top context: the
// environment and the build information (the other settings services join them as
// they are built).
#pragma once

#include "base/lib/Core/uProjectExtension.h"

class TNxUlvexProject : public TNxProjectExtension {
 protected:
  void DoRegisterAplicationContextExtensions(INxProject* AProject,
                                             const TIntfPtr<INxApplicationContext>& ATopAppContext) override;
};

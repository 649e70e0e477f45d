// TNxProfilerProject: the profiler's project extension; it registers the profiler
// service in the top context. The profiler's own work comes with the profiler.
#pragma once

#include "base/lib/Core/uAppContext.h"
#include "base/lib/Core/uProjectExtension.h"

class INxProfilerACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{E242E6ED-A734-40A8-865A-AFD2DEFF55AF}");
};

class TNxProfilerACe : public TInterfaced<TNxApplicationContextExtension, INxProfilerACe> {
 public:
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
};

class TNxProfilerProject : public TNxProjectExtension {
 protected:
  void DoRegisterAplicationContextExtensions(INxProject* AProject,
                                             const TIntfPtr<INxApplicationContext>& ATopAppContext) override {
    TNxProjectExtension::DoRegisterAplicationContextExtensions(AProject, ATopAppContext);
    IntfCast<INxApplicationContextInternals>(ATopAppContext)
        ->RegisterExtension(INxProfilerACe::IID,
                            TIntfPtr<IInterface>(static_cast<INxProfilerACe*>(NxCreate<TNxProfilerACe>())));
  }
};

// TNxProfilerProject: the profiler's project extension; it registers the profiler
// service in the top context. The profiler's own work comes with the profiler.
#pragma once

#include "base/lib/Core/uAppContext.h"
#include "base/lib/Core/uProjectExtension.h"

// The data attached to one call event; made by the profiler.
class INxMethodData : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{DC88263E-C21D-4A81-A95E-A994BDC3FF73}");
};

// The entry of one profiled area, held by profiled code.
class INxProfiler : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{C489E5B9-EAE5-40B1-BF6B-9AF76CFF779B}");
  virtual void EnterProc(const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD) = 0;
  virtual void ExitProc(const String& AClass, const String& AMethod, const TIntfPtr<INxMethodData>& AMD) = 0;
  virtual bool GetEnabled() = 0;
};

// Objects that accept a profiler: it hands itself over with the packed class id.
class INxProfilerInjection2 : public virtual IInterface {
 public:
  NX_INTERFACE_GUID("{AD1D6279-EBD6-4E1D-8043-9C69422C68E0}");
  virtual void SetProfiler2(const TIntfPtr<INxProfiler>& AValue, const String& APackedClsid) = 0;
};

class INxProfilerACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{E242E6ED-A734-40A8-865A-AFD2DEFF55AF}");
  // The profiler of the backend area; nil when there is none.
  virtual TIntfPtr<INxProfiler> GetBackendProfiler() = 0;
  // The profiler of the data-set area; nil when there is none.
  virtual TIntfPtr<INxProfiler> GetDataSetProfiler() { return nullptr; }
};

// Until the profiler itself is part of the module, its extension has no areas.
class TNxProfilerACe : public TInterfaced<TNxApplicationContextExtension, INxProfilerACe> {
 public:
  void Lock() override { TNxApplicationContextExtension::Lock(); }
  void Unlock() override { TNxApplicationContextExtension::Unlock(); }
  TIntfPtr<INxProfiler> GetBackendProfiler() override { return nullptr; }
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

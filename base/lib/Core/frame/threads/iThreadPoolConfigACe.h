// The thread-pool settings service: section [AsynchronousTaskProcessing] of the
// configuration file. The thread pool reads the maximum age of an idle worker from the
// root context's service; the thread-pool extension sizes its pools from the counts.
#pragma once

#include "nx/zud/runtime/iAppContext.h"
#include "platform/runtime/Types.h"

// The pool sizes when the file names none.
constexpr Integer cNxDefaultThreadMainCount = 1;
constexpr Integer cNxDefaultThreadExecutingCount = 1;

class INxThreadPoolConfigACe : public virtual INxApplicationContextExtension {
 public:
  NX_INTERFACE_GUID("{5DDB8771-0C7D-4830-BB74-7B37A6CA3919}");
  // Seconds after which an idle worker retires.
  virtual Cardinal GetThreadMaxAge() = 0;
  virtual Integer GetThreadExecutingCount() = 0;
  virtual Integer GetThreadMainCount() = 0;
};

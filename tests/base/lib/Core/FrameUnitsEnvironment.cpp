// The frame's module-wide objects live for the whole test run, as they live for the
// module's whole load.
#include "base/lib/Core/module/uFrameUnits.h"
#include "base/lib/Core/frame/logs/uLogs.h"

#include <gtest/gtest.h>

namespace {
class TFrameUnitsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The tests run as the driver module does, without the refresh timer: its re-reading
    // of the configuration would come in the middle of tests that set their own.
    TNxLogsManager::SetModuleFileNameForRefresh(u"SK_TarvoBanka.vur");
    FrameUnitsInitialization();
  }
  void TearDown() override { FrameUnitsFinalization(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TFrameUnitsEnvironment);
}  // namespace

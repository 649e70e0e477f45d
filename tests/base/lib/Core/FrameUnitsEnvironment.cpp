// The frame's module-wide objects live for the whole test run, as they live for the
// module's whole load.
#include "base/lib/Core/uFrameUnits.h"

#include <gtest/gtest.h>

namespace {
class TFrameUnitsEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { FrameUnitsInitialization(); }
  void TearDown() override { FrameUnitsFinalization(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TFrameUnitsEnvironment);
}  // namespace

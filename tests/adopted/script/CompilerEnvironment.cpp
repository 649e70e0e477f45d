// The intermediate-code parser is the scripts' compiler for the whole test run, as a host
// registers it when the script engine starts.
#include "adopted/script/sx_iilparser.h"

#include <gtest/gtest.h>

namespace {
class TCompilerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { sxILParserUnitInitialization(); }
  void TearDown() override { sxILParserUnitFinalization(); }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TCompilerEnvironment);
}  // namespace

// Shared pieces of the control library's tests: a headless application of the test's own,
// and the root context's interactive mode for the test.
#pragma once

#include "base/lib/Core/frame/uAppContext.h"
#include "base/lib/Core/frame/uInteractiveACe.h"
#include "platform/IntfCast.h"
#include "platform/widgets/Forms.h"

#include <gtest/gtest.h>

#include <string>

namespace nvcl_test {

using namespace nx_widgets;

inline std::string Narrow(const String& AText) {
  std::string out;
  for (char16_t c : AText) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// Each test has an application of its own and an interactive root context; the test may
// turn it non-interactive.
class NvclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto internals = IntfCast<INxApplicationContextInternals>(RootAppContext());
    internals->RegisterExtension(INxInteractiveACe::IID,
                                 TIntfPtr<IInterface>(static_cast<INxInteractiveACe*>(NxCreate<TNxInteractiveACe>())));
    fInteractive = GetExtension<INxInteractiveACe>(RootAppContext());
  }
  void TearDown() override {
    fInteractive = nullptr;
    IntfCast<INxApplicationContextInternals>(RootAppContext())->UnregisterExtension(INxInteractiveACe::IID, true);
  }
  THeadlessBackend& Headless() { return static_cast<THeadlessBackend&>(fApp.Backend()); }

  TApplication fApp;
  TIntfPtr<INxInteractiveACe> fInteractive;
};

}  // namespace nvcl_test

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nx/zud/runtime/Rc.h"

namespace {

std::vector<std::string> gFreed;
class TBuffer : public TObject {
 public:
  explicit TBuffer(std::string n) : fName(std::move(n)) {}
  ~TBuffer() override { gFreed.push_back(fName); }
  std::string fName;
};

TEST(Rc, LastReferenceFreesOrDisposes) {
  gFreed.clear();
  {
    auto rc = TRc<TBuffer>::New(new TBuffer("owned"));
    TIntfPtr<IRc<TBuffer>> other = rc;
    rc = nullptr;
    EXPECT_TRUE(gFreed.empty());
    EXPECT_EQ(other->Get()->fName, "owned");
    std::string used;
    other->Use([&](TBuffer* const& b) { used = b->fName; });
    EXPECT_EQ(used, "owned");
  }
  EXPECT_EQ(gFreed, (std::vector<std::string>{"owned"}));

  gFreed.clear();
  std::vector<TBuffer*> pool;
  TBuffer kept("pooled");
  {
    auto rc = TRc<TBuffer>::New(&kept, [&](TBuffer* const& b) { pool.push_back(b); });
  }
  EXPECT_EQ(pool, (std::vector<TBuffer*>{&kept}));  // exactly once, not freed by the holder
  EXPECT_TRUE(gFreed.empty());

  { auto empty = TRc<TBuffer>::New(nullptr); }  // nil is allowed
  EXPECT_TRUE(gFreed.empty());
}

std::vector<String> gRcDebugLines;
void CaptureRcDebugOutput(const String& text) { gRcDebugLines.push_back(text); }

// The last reference goes in a release that cannot pass an exception on: a disposer (or
// the owned object's own clean-up) that raises is reported, and the holder still goes.
TEST(Rc, AFailingDisposalIsReportedAndTheHolderStillGoes) {
  gRcDebugLines.clear();
  auto prev = SetDebugOutputHook(CaptureRcDebugOutput);
  TBuffer kept("kept");
  int calls = 0;
  {
    auto rc = TRc<TBuffer>::New(&kept, [&](TBuffer* const&) {
      ++calls;
      throw EAbort(u"pool closed");
    });
    TIntfPtr<IRc<TBuffer>> other = rc;
    rc = nullptr;
    EXPECT_EQ(calls, 0);
    other = nullptr;
  }
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gRcDebugLines, (std::vector<String>{u"Error in TRc.Destroy()\r\npool closed"}));
  SetDebugOutputHook(prev);
}

}  // namespace

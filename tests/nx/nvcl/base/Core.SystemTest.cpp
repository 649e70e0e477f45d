#include "nx/nvcl/base/Core.System.h"

#include "platform/widgets/kernel/Clipboard.h"
#include "platform/widgets/kernel/Forms.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace nx_widgets;

// A headless backend whose clipboard is held by another program for the next Busy
// attempts to set it.
class TBusyClipboardBackend : public THeadlessBackend {
 public:
  int Busy = 0;
  int Attempts = 0;
  bool SetClipboardText(const String& AText) override {
    ++Attempts;
    if (Busy > 0) {
      --Busy;
      return false;
    }
    return THeadlessBackend::SetClipboardText(AText);
  }
};

struct TClipboardFixture {
  TBusyClipboardBackend* Backend;
  TApplication App;
  TClipboardFixture() : Backend(new TBusyClipboardBackend), App(std::unique_ptr<TWindowBackend>(Backend)) {}
  void Copy() { Utils::DoClipboard([] { Clipboard().SetAsText(u"text"); }); }
};

}  // namespace

TEST(UtilsDoClipboard, RetriesWhileBusyWithPausesOnTheVirtualClock) {
  struct Case {
    int busy;
    int attempts;
    UInt64 slept;
  } cases[] = {{0, 1, 0}, {2, 3, 200}, {5, 6, 500}};
  for (const Case& c : cases) {
    TClipboardFixture f;
    f.Backend->Busy = c.busy;
    f.Copy();
    EXPECT_EQ(f.Backend->Attempts, c.attempts) << c.busy;
    EXPECT_EQ(f.App.Now(), c.slept) << c.busy;
    EXPECT_EQ(Clipboard().AsText(), u"text");
  }
}

TEST(UtilsDoClipboard, BusySixTimesRaisesTheComposedMessage) {
  TClipboardFixture f;
  f.Backend->Busy = 6;
  try {
    f.Copy();
    FAIL() << "no error";
  } catch (const EClipboard& e) {
    EXPECT_EQ(e.Message(),
              u"Chyba pri prístupe k schránke: \r\nCannot open clipboard\r\nSchránka nie je blokovaná\r\nSchránka nemá "
              u"vlastníka");
  }
  EXPECT_EQ(f.Backend->Attempts, 6);
  EXPECT_EQ(f.App.Now(), 500u);
  EXPECT_FALSE(Clipboard().HasText());
}

TEST(UtilsDoClipboard, OtherFailuresLeaveAtOnce) {
  TClipboardFixture f;
  int runs = 0;
  EXPECT_THROW(Utils::DoClipboard([&] {
                 ++runs;
                 throw EConvertError(u"other");
               }),
               EConvertError);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(f.App.Now(), 0u);
}

/*
 * Checks three parts of the script engine unit: a static on/off switch, caption lookups by index
 * or by code, and per-thread slots that own the objects put in them.
 */
#include "base/lib/Core/model/iScriptEngine.h"

#include <gtest/gtest.h>

#include "nx/zud/runtime/Thread.Vars.h"

#include <thread>

namespace {

TEST(ScriptEngine, TheSwitchStartsOffAndFollowsTheHost) {
  EXPECT_FALSE(CFxScripting::IsEnabled());
  CFxScripting::SetOn();
  EXPECT_TRUE(CFxScripting::IsEnabled());
  CFxScripting::Stop();
  EXPECT_FALSE(CFxScripting::IsEnabled());
}

TEST(ScriptEngine, CaptionTables) {
  EXPECT_EQ(String(cNxScriptKindCaptions[skService]), u"Aplikačný modul");
  EXPECT_EQ(ScriptUsageCaptionOfCode(u"3"), u"Rovnaký ako v produkcii");
  EXPECT_EQ(ScriptUsageCaptionOfCode(u"0"), u"Nepoužívať");
  EXPECT_EQ(ScriptUsageCaptionOfCode(u"9"), u"");
  EXPECT_EQ(String(cScriptDebuggerStateCaptions[14]), u"Vytvorenie výnimky");
  EXPECT_EQ(String(cScriptingTypeCaptions[11]), u"Pole (Veľké desatinné číslo)");
  // The two trailing spaces belong to the caption.
  EXPECT_EQ(String(cExportFileFormatCaptions[2]), u"Textový súbor s oddeľovačmi (CSV)  ");
}

class TCounted : public TObject {
 public:
  explicit TCounted(int* AFreed) : fFreed(AFreed) {}
  ~TCounted() override { ++*fFreed; }

 private:
  int* fFreed;
};

TEST(ScriptEngine, EachThreadsCachedObjectsAreFreedWhenItEnds) {
  ScriptEngineUnitInitialization();
  int freed = 0;
  // Slot 0 gets one object and slot 4 gets two. Replacing frees one at once and the finalize call
  // frees the other two, which makes 3. The counter may be read only after join.
  std::thread t([&] {
    TNxThreadObjectCache::Set(0, new TCounted(&freed));
    TNxThreadObjectCache::Set(4, new TCounted(&freed));
    TNxThreadObjectCache::Set(4, new TCounted(&freed));  // the replaced one goes at once
    RunThreadFinalizeProcs();
  });
  t.join();
  EXPECT_EQ(freed, 3);
  std::thread unused([] { RunThreadFinalizeProcs(); });  // nil slots are skipped
  unused.join();
  EXPECT_EQ(TNxThreadObjectCache::Get(0), nullptr);  // this thread's slots are its own
  // Slots 0 and 4 are usable, and 5 is refused with an exception.
  EXPECT_THROW(TNxThreadObjectCache::Get(5), EArgumentOutOfRangeException);
  ScriptEngineUnitFinalization();
}

}  // namespace

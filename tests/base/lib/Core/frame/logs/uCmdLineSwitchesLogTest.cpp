// The start-up lines in the system log, and the logs manager's refresh timer.
#include "base/lib/Core/frame/logs/uCmdLineSwitchesLog.h"

#include "tests/base/lib/Core/FrameTestSupport.h"
#include "base/lib/Core/module/uFrameUnits.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "nx/zud/threads/uTimer.h"
#include "tests/PinnedClock.h"
#include "tests/support/ThreadGone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

const std::string kBase = "[Client]\n[Server]\n";

class StartupLinesTest : public ::testing::Test {
 protected:
  StartupLinesTest() : box_("nx_startup") {}
  void TearDown() override {
    box_.Write("ULVEX.CFG", kBase + "[Logs]\nLogsDirectory=" + box_.Logs() + "\n");
    ReadLogsConfiguration(String());
  }
  // The system log writes the bare texts to the log file.
  void ConfigureSysLog() {
    box_.Write("ULVEX.CFG", kBase + "[Logs]\nLogsDirectory=" + box_.Logs() +
                                "\n[Log.SysLog]\nEnabled=1\nLevel=6\nCanFormatText=0\nLineFormat=%s\n"
                                "StampFormat=\"\"\n");
    ReadLogsConfiguration(String());
    ReadLogsConfiguration(u"SysLog");
  }
  std::string LogFile() {
    TNxLogsFileState st = LogsFileState();
    return TFrameSandbox::Read(std::filesystem::path(StringToUtf8(st.LogsPath + st.LogFileName)));
  }
  TFrameSandbox box_;
};

// The file holds each entry as " " + text (an empty stamp, the bare line format).
TEST_F(StartupLinesTest, TheParametersLineAndTheFoldersLineByteForByte) {
  ConfigureSysLog();
  WriteStartupLogLines({u"-ProfilingAutoStart", u"/ExportDataToOffice:2", u"file name.xml"}, u"/opt/pkg/",
                       u"/home/u");
  EXPECT_EQ(LogFile(),
            " Aplik\xC3\xA1" "cia bola spusten\xC3\xA1 z pr\xC3\xADkazov\xC3\xA9ho riadka s t\xC3\xBDmito parametrami: "
            "-ProfilingAutoStart /ExportDataToOffice:2 file name.xml"
            " \r\nZUDPackagePath: /opt/pkg/\r\nCurrent directory: /home/u\r\n");
}

TEST_F(StartupLinesTest, WithoutParametersOnlyTheFoldersLine) {
  ConfigureSysLog();
  for (const std::vector<String>& params : {std::vector<String>{}, std::vector<String>{u" ", u""}})
    WriteStartupLogLines(params, u"/p/", u"/c");
  EXPECT_EQ(LogFile(),
            " \r\nZUDPackagePath: /p/\r\nCurrent directory: /c\r\n"
            " \r\nZUDPackagePath: /p/\r\nCurrent directory: /c\r\n");
}

TEST_F(StartupLinesTest, ThisProcessWritesItsPackageFolderAndCurrentDirectory) {
  ConfigureSysLog();
  WriteStartupLogLines();
  const std::string log = LogFile();
  EXPECT_NE(log.find("\r\nZUDPackagePath: " + box_.Root().string() + "/\r\nCurrent directory: " +
                     std::filesystem::current_path().string() + "\r\n"),
            std::string::npos)
      << log;
}

// The refresh timer of the logs manager: only for a program or package file, named
// "Logs", first at 10000 ms, then the configured interval (at least 10000 ms).
class LogsRefreshTest : public StartupLinesTest {
 protected:
  void TearDown() override {
    StartupLinesTest::TearDown();
    TNxLogsManager::SetModuleFileNameForRefresh(u"SK_TarvoBanka.vur");
    FrameUnitsFinalization();
    FrameUnitsInitialization();
  }
  void RestartAs(const String& AModuleFile) {
    TNxLogsManager::SetModuleFileNameForRefresh(AModuleFile);
    FrameUnitsFinalization();
    FrameUnitsInitialization();
  }
  void WriteInterval(int ASeconds) {
    box_.Write("ULVEX.CFG", kBase + "[Logs]\nLogsDirectory=" + box_.Logs() +
                                "\nRefreshConfigurationInterval=" + std::to_string(ASeconds) + "\n");
  }
};

TEST_F(LogsRefreshTest, ADriverModuleHasNoTimer) {
  RestartAs(u"/opt/x/SK_TarvoBanka.vur");
  ASSERT_NE(LogsManager(), nullptr);
  EXPECT_EQ(LogsManager()->Timer(), nullptr);
  WriteInterval(30);
  ReadLogsConfiguration(String());  // no timer to set
}

TEST_F(LogsRefreshTest, AProgramRefreshesOnTheTimersThread) {
  TPinnedTicks ticks(1000);
  RestartAs(u"/opt/x/host.exe");
  TNxTimer* timer = LogsManager()->Timer();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Name(), u"Logs");
  EXPECT_TRUE(timer->Started());
  EXPECT_EQ(timer->Interval(), 10000u);
  // Each row: the configured seconds and the interval the timer gets.
  const struct {
    int seconds;
    Cardinal interval;
  } rows[] = {{30, 30000}, {5, 10000}, {10, 10000}, {11, 11000}};
  for (const auto& r : rows) {
    WriteInterval(r.seconds);
    ReadLogsConfiguration(String());
    EXPECT_EQ(timer->Interval(), r.interval) << r.seconds;
  }
  // The timer's own refresh reads the file: the counter moves on until it has.
  WriteInterval(45);
  for (int i = 0; i < 10000 && timer->Interval() != 45000u; ++i) {
    ticks.Advance(60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(timer->Interval(), 45000u);
  // Finalisation stops the timer before the logs go.
  const Cardinal tid = timer->ThreadID();
  FrameUnitsFinalization();
  EXPECT_TRUE(nx_test::ThreadGone(tid));
  FrameUnitsInitialization();
}

}  // namespace

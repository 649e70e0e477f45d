#include "base/lib/Core/frame/logs/uLogs.h"

#include "tests/base/lib/Core/FrameTestSupport.h"
#include "base/lib/Core/module/uFrameUnits.h"
#include "base/lib/Core/frame/logs/uMonitorLog.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/DateUtils.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Ticks.h"
#include "tests/PinnedClock.h"
#include "platform/runtime/Scope.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cctype>
#include <climits>
#include <deque>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

const std::string kLogsBase = "[Client]\n[Server]\n";

// A sandbox with a fixed process identity; the logging configuration is read from it
// and switched off again afterwards.
class LogsTest : public ::testing::Test {
 protected:
  LogsTest() : box_("nx_logs") {}
  void SetUp() override {
    TNxLogProcessInfo info;
    info.ThreadId = [] { return Cardinal(0x1A2B); };
    info.ProcessId = [] { return Cardinal(4242); };
    info.MachineName = [] { return String(u"hostA"); };
    info.ProgramName = [] { return String(u"myprog"); };
    SetLogProcessInfo(info);
  }
  void TearDown() override {
    for (TNxCustomLog* l : logs_) TObject::Free(l);
    box_.Write("ULVEX.CFG", kLogsBase + "[Logs]\nLogsDirectory=" + box_.Logs() + "\nTextIndent=-1\n");
    ReadLogsConfiguration(String());
    SetLogProcessInfo(TNxLogProcessInfo());
  }
  void Configure(const std::string& logsSection, const std::string& more = "") {
    box_.Write("ULVEX.CFG", kLogsBase + "[Logs]\nLogsDirectory=" + box_.Logs() + "\n" + logsSection + "\n" + more);
    ReadLogsConfiguration(String());
  }
  // A system log and a log "Fine" that write to the memory ring, the line head being the
  // level alone in "Fine" and the level in brackets and the log's name in the system log,
  // and an inactive log "Off".
  void ConfigureFineAndOff(int AFineLevel) {
    Configure("", "[Log.SysLog]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=[%1:s]%3:s\n"
                  "[Log.Fine]\nEnabled=1\nLevel=" + std::to_string(AFineLevel) +
                  "\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\n[Log.Off]\nEnabled=0\nTarget=memory\n");
  }
  // What the memory ring holds, which is then emptied.
  static String Ring() {
    String s = MonitorList()->Get()->Summary();
    MonitorList()->Remove();
    return s;
  }
  template <class T = TNxCustomLog, class... A>
  T* NewLog(const String& name, A&&... args) {
    T* log = NxCreate<T>(name, true, std::forward<A>(args)...);
    logs_.push_back(log);
    return log;
  }
  std::string LogFile() {
    TNxLogsFileState st = LogsFileState();
    return TFrameSandbox::Read(fs::path(StringToUtf8(st.LogsPath + st.LogFileName)));
  }

  TFrameSandbox box_;
  std::vector<TNxCustomLog*> logs_;
};

TEST_F(LogsTest, FileNameAndLineBytesUnderAFixedClockAndIdentity) {
  TPinnedClock clock(EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 123), "UTC");
  // The file name takes the time the logging started: start it again under the clock.
  FrameUnitsFinalization();
  box_.Write("ULVEX.CFG", kLogsBase + "[Logs]\nLogsDirectory=" + box_.Logs() + "\n[Log.Probe]\nEnabled=1\nLevel=6\n");
  FrameUnitsInitialization();
  TNxLogsFileState st = LogsFileState();
  EXPECT_EQ(st.LogFileName, u"24-03-05 14-07-09-123 myprog 4242 hostA WEXOZuk.log");
  EXPECT_EQ(st.LogsPath, Utf8ToString(box_.Logs() + "/"));

  TNxCustomLog* log = NewLog(u"Probe");
  log->WriteEvent(logWarning, u"Hello");
  log->WriteEvent(logInfo, u"two\r\nlines");
  EXPECT_EQ(LogFile(),
            "05.03.2024 14:07:09.123 [3] 00001A2B (Probe) Hello\r\n"
            "05.03.2024 14:07:09.123 [5] 00001A2B (Probe) two\r\n  lines\r\n");
  // Only the user may read the file.
  struct stat sb {};
  ASSERT_EQ(::stat(StringToUtf8(st.LogsPath + st.LogFileName).c_str(), &sb), 0);
  EXPECT_EQ(sb.st_mode & 0777, 0600u);
}

TEST_F(LogsTest, SectionPrecedence) {
  // Each row: the sections that set Level, and the level the log ends with. A later
  // section in the order [Logs], Log.<name>, <host>:Logs, <host>:<name>,
  // <host>:Log.<name> wins.
  struct Row {
    std::string logs;      // keys of [Logs]
    std::string sections;  // further sections
    uint8_t level;
  };
  const Row rows[] = {
      {"", "", logSystem},
      {"Level=1\n", "", 1},
      {"Level=1\n", "[Log.Prec]\nLevel=2\n", 2},
      {"", "[Log.Prec]\nLevel=2\n[hostA:Logs]\nLevel=3\n", 3},
      {"", "[hostA:Logs]\nLevel=3\n[hostA:Prec]\nLevel=4\n", 4},
      {"Level=1\n", "[hostA:Log.Prec]\nLevel=5\n[hostA:Prec]\nLevel=4\n[Log.Prec]\nLevel=2\n[hostA:Logs]\nLevel=3\n", 5},
      {"", "[otherHost:Log.Prec]\nLevel=5\n[Log.Prec]\nLevel=2\n", 2},
      {"", "[Log.Prec]\nLevel=9\n", 6},
      {"", "[Log.Prec]\nLevel=-1\n", 255},
      {"", "[Log.Prec]\nLevel=0x4\n", 4},
      {"Level=3\n", "[Log.Prec]\nLevel=abc\n", 3},
      // The extremes of the number: above 6 is 6, below keeps its low byte; beyond 32 bits
      // the key is malformed and the value so far stays.
      {"", "[Log.Prec]\nLevel=2147483647\n", 6},
      {"", "[Log.Prec]\nLevel=-2147483648\n", 0},
      {"", "[Log.Prec]\nLevel=-255\n", 1},
      {"Level=3\n", "[Log.Prec]\nLevel=4294967302\n", 3},
      {"Level=3\n", "[Log.Prec]\nLevel=-9223372036854775808\n", 3},
  };
  TNxCustomLog* log = NewLog(u"Prec");
  for (const Row& r : rows) {
    Configure(r.logs, r.sections);
    EXPECT_EQ(log->RawLevel(), r.level) << r.logs << r.sections;
  }
}

TEST_F(LogsTest, WithoutClientAndServerNothingIsConfigured) {
  box_.Write("ULVEX.CFG", "[Client]\n[Logs]\nLogsDirectory=" + box_.Logs() + "\nEnabled=1\n");
  TNxCustomLog* log = NewLog(u"NoCfg");
  log->InitInternalLog();
  log->WriteEvent(logSystem, u"x");
  EXPECT_FALSE(log->GetEnabled() && log->Targets() != 0);
  EXPECT_EQ(log->Targets(), 0);
}

TEST_F(LogsTest, TargetsAndAllowedApps) {
  struct Row {
    std::string value;
    TNxLogTargets targets;
  };
  const Row rows[] = {
      {"file, memory", LogTargetBit(ltFile)},  // the second piece starts with a blank
      {"memory;debugstring", TNxLogTargets(LogTargetBit(ltMemory) | LogTargetBit(ltDebugString))},
      {"FILE,Memory", TNxLogTargets(LogTargetBit(ltFile) | LogTargetBit(ltMemory))},
      {"bogus", 0},
      {"   ", LogTargetBit(ltFile)},  // blank keeps the default
  };
  TNxCustomLog* log = NewLog(u"Targets");
  for (const Row& r : rows) {
    Configure("", "[Log.Targets]\nTarget=" + r.value + "\n");
    EXPECT_EQ(log->Targets(), r.targets) << r.value;
  }
  Configure("", "[Log.Targets]\nEnabled=1\nAllowedApps=other;MYPROG\n");
  EXPECT_TRUE(log->GetEnabled());
  Configure("", "[Log.Targets]\nEnabled=1\nAllowedApps=other;third\n");
  EXPECT_FALSE(log->GetEnabled());
  Configure("", "[Log.Targets]\nEnabled=1\nAllowedApps=*\n");
  EXPECT_TRUE(log->GetEnabled());
}

// Random Target values against the rule: split at "," and ";", blanks kept, each piece
// that is "file", "memory" or "debugstring" without regard to case adds its target; an
// empty or blank value keeps the targets so far (here the default file target).
TEST_F(LogsTest, RandomTargetValuesFollowTheRule) {
  constexpr uint32_t kSeed = 0x4116;
  std::mt19937 rng(kSeed);
  const char* pieces[] = {"file", "FILE", "Memory", "debugstring", "DebugString", " file", "memory ",
                          "bogus", "", "files", "debug string", "Ã"};
  TNxCustomLog* log = NewLog(u"RandTarget");
  for (int round = 0; round < 150; ++round) {
    std::string value;
    const int n = int(rng() % 5);
    for (int i = 0; i < n; ++i) {
      if (i > 0) value += rng() % 2 ? "," : ";";
      value += pieces[rng() % std::size(pieces)];
    }
    // The file's line is trimmed first, so blanks at the ends of the value go.
    const size_t first = value.find_first_not_of(' ');
    const std::string read = first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(' ') - first + 1);
    TNxLogTargets expected = 0;
    size_t start = 0;
    while (!read.empty() && start <= read.size()) {
      size_t end = read.find_first_of(",;", start);
      if (end == std::string::npos) end = read.size();
      std::string lower;
      for (char c : read.substr(start, end - start)) lower += char(std::tolower(static_cast<unsigned char>(c)));
      if (lower == "file") expected |= LogTargetBit(ltFile);
      if (lower == "memory") expected |= LogTargetBit(ltMemory);
      if (lower == "debugstring") expected |= LogTargetBit(ltDebugString);
      start = end + 1;
    }
    if (read.empty()) expected = LogTargetBit(ltFile);
    Configure("", "[Log.RandTarget]\nTarget=" + value + "\n");
    ASSERT_EQ(log->Targets(), expected) << "seed " << kSeed << " round " << round << " Target=" << value;
  }
}

TEST_F(LogsTest, TextIndentAndFormatting) {
  Configure("TextIndent=40\nStampFormat=\"x\"\nLineFormat=%s%s%s%s\n", "[Log.Ind]\nEnabled=1\nLevel=6\nTarget=memory\n");
  TNxCustomLog* log = NewLog(u"Ind");
  // Head: "x" (a quoted literal) + "6" + "00001A2B" + "Ind" = 13 characters: 26 dots.
  EXPECT_EQ(log->FormatLine(0, logDebug, u"t"), u"x600001A2BInd " + String(26, u'.') + u" t");
  Configure("TextIndent=5\n", "[Log.Ind]\nEnabled=1\nLevel=6\nLineFormat=%s\nStampFormat=yyyy\n");
  EXPECT_EQ(log->FormatLine(EncodeDate(2024, 1, 1), logDebug, u"t"), u"2024  t");
  // Formatting errors are marked, never raised.
  Configure("", "[Log.Ind]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%s\nStampFormat=q\n");
  MonitorList()->Remove();
  log->WriteEventFmt(logDebug, u"%d items", {u"not a number"});
  log->LeaveSection(u"50%", logDebug);
  log->EnterSection(u"100%", logDebug);
  EXPECT_EQ(MonitorList()->Get()->Summary(), u"q %d items (FmtError!)q <-- (50%)q 100%q -->" + String(1, char16_t(7)));
}

TEST_F(LogsTest, RotationWithATinyMaximumNeverOverwrites) {
  Configure("MaxLogSize=10\nMaxLogFileParts=2\n", "[Log.Rot]\nEnabled=1\nLevel=6\nCanFormatText=0\nLineFormat=%s\nStampFormat=\"\"\n");
  TNxCustomLog* log = NewLog(u"Rot");
  TNxLogsFileState st = LogsFileState();
  const fs::path file = StringToUtf8(st.LogsPath + st.LogFileName);
  log->WriteEvent(logDebug, u"first-entry");   // file had 0 bytes before: no rotation
  log->WriteEvent(logDebug, u"second-entry");  // 12 bytes before: rotated after the write
  log->WriteEvent(logDebug, u"third");         // a new file
  EXPECT_EQ(TFrameSandbox::Read(file.string() + ".1"), " first-entry second-entry");
  EXPECT_EQ(TFrameSandbox::Read(file), " third");
  log->WriteEvent(logDebug, u"fourth-entry");  // 6 bytes before: no rotation
  log->WriteEvent(logDebug, u"fifth");         // rotated: .1 -> .2, current -> .1
  EXPECT_EQ(TFrameSandbox::Read(file.string() + ".2"), " first-entry second-entry");
  EXPECT_EQ(TFrameSandbox::Read(file.string() + ".1"), " third fourth-entry fifth");
  EXPECT_FALSE(fs::exists(file));
  log->WriteEvent(logDebug, u"sixth-entry-long");
  log->WriteEvent(logDebug, u"seventh");  // .2 deleted (the last part), .1 -> .2
  EXPECT_EQ(TFrameSandbox::Read(file.string() + ".2"), " third fourth-entry fifth");
  EXPECT_EQ(TFrameSandbox::Read(file.string() + ".1"), " sixth-entry-long seventh");
  // A file in the way of a move is left alone.
  std::ofstream(file.string() + ".2") << "keep";
  fs::remove(file.string() + ".2");
  std::ofstream(file.string() + ".3") << "keep";  // outside the parts: never touched
  RotateLogFile(Utf8ToString(file.string()));
  EXPECT_EQ(TFrameSandbox::Read(file.string() + ".3"), "keep");
}

TEST_F(LogsTest, FileLinksAreNotFollowedAndAFailedDirectoryIsRetried) {
  Configure("", "[Log.Link]\nEnabled=1\nLevel=6\nCanFormatText=0\nLineFormat=%s\nStampFormat=\"\"\n");
  TNxCustomLog* log = NewLog(u"Link");
  TNxLogsFileState st = LogsFileState();
  const std::string file = StringToUtf8(st.LogsPath + st.LogFileName);
  const std::string target = (box_.Root() / "victim").string();
  std::ofstream(target) << "secret";
  fs::create_symlink(target, file);
  log->WriteEvent(logDebug, u"x");
  EXPECT_EQ(TFrameSandbox::Read(target), "secret");
  EXPECT_FALSE(LogsFileState().LogsDirectoryAccessible);
  fs::remove(file);
  // The pause has not passed yet: nothing is written.
  log->WriteEvent(logDebug, u"y");
  EXPECT_FALSE(fs::exists(file));
  // A configuration read finds the folder again.
  ReadLogsConfiguration(String());
  log->WriteEvent(logDebug, u"z");
  EXPECT_EQ(TFrameSandbox::Read(file), " z");
}

TEST_F(LogsTest, AFailedFolderIsTriedAgainWhenThePauseHasPassed) {
  TFinally restore([] { SetTickCountSource(nullptr); });
  std::atomic<UInt64> ticks{1000000};
  SetTickCountSource([&] { return ticks.load(); });
  Configure("", "[Log.Retry]\nEnabled=1\nLevel=6\nCanFormatText=0\nLineFormat=%s\nStampFormat=\"\"\n");
  TNxCustomLog* log = NewLog(u"Retry");
  TNxLogsFileState st = LogsFileState();
  const std::string file = StringToUtf8(st.LogsPath + st.LogFileName);
  fs::create_directory(file);  // a folder in the way: both tries fail
  log->WriteEvent(logDebug, u"lost");
  EXPECT_FALSE(LogsFileState().LogsDirectoryAccessible);
  fs::remove(file);
  // Each row: milliseconds since the failure, and whether the entry reaches the file.
  const struct {
    UInt64 after;
    const char16_t* text;
    const char* file;
  } rows[] = {{0, u"a", ""}, {4999, u"b", ""}, {5000, u"c", " c"}, {5001, u"d", " c d"}};
  for (const auto& r : rows) {
    ticks = 1000000 + r.after;
    log->WriteEvent(logDebug, r.text);
    EXPECT_EQ(TFrameSandbox::Read(file), r.file) << r.after;
  }
  EXPECT_TRUE(LogsFileState().LogsDirectoryAccessible);
}

TEST_F(LogsTest, TheDefaultFolderNeedsAHome) {
  box_.Set("XDG_STATE_HOME", (box_.Root() / "state").string());
  EXPECT_EQ(DefaultLogsDirectory(), Utf8ToString((box_.Root() / "state").string()) + u"/Wexo Software/Logs/");
  box_.Set("XDG_STATE_HOME", "relative");
  box_.Set("HOME", (box_.Root() / "home").string());
  EXPECT_EQ(DefaultLogsDirectory(),
            Utf8ToString((box_.Root() / "home").string()) + u"/.local/state/Wexo Software/Logs/");
  // Without a home folder there is no default: the logs are not written anywhere,
  // rather than into a folder at the root of the file system.
  box_.Unset("HOME");
  box_.Unset("XDG_STATE_HOME");
  EXPECT_EQ(DefaultLogsDirectory(), u"");
  box_.Write("ULVEX.CFG", kLogsBase + "[Log.NoHome]\nEnabled=1\nLevel=6\n");
  ReadLogsConfiguration(String());
  EXPECT_EQ(LogsFileState().LogsPath, u"");
  TNxCustomLog* log = NewLog(u"NoHome");
  log->WriteEvent(logDebug, u"nowhere");  // no file, no failure
}

TEST_F(LogsTest, FineLevelsAndTheSystemLogFallback) {
  ConfigureFineAndOff(6);
  TNxCustomLog* fine = NewLog(u"Fine");
  TNxCustomLog* off = NewLog(u"Off");
  auto ring = &LogsTest::Ring;
  const String bell(1, char16_t(7));
  ring();
  // The line head is the level alone ("%1:s").
  CFxLog::Log(fine, llEnter, u"Load");
  CFxLog::Log(fine, llEnter, u"Load()");
  CFxLog::Log(fine, llLeave, u"");
  CFxLog::Log(fine, llLeave, u"Load");
  EXPECT_EQ(ring(), u"4 4 Load()4 -->4 4 Load()4 -->4 <--4 4 <-- (Load)4 " + bell);
  fine->LeaveSectionEvent(u"ignored %d", {1});
  fine->TextEvent(u"n=%d", {7});
  EXPECT_EQ(ring(), u"4 <--4 5 n=7" + bell);
  // An inactive log sends serious events to the system log only.
  CFxLog::Log(off, llException, u"bad");
  CFxLog::Log(off, llWarning, u"mild");
  off->CriticalEvent(u"crit");
  EXPECT_EQ(ring(), u"[2]SysLog bad[1]SysLog crit" + bell);
  // The text function runs only when the event is written to the log itself.
  int calls = 0;
  CFxLog::Log(off, llException, std::function<String()>([&] {
                ++calls;
                return String(u"x");
              }));
  CFxLog::Log(fine, llText, std::function<String()>([&] {
                ++calls;
                return String(u"y");
              }));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ring(), u"5 y" + bell);
  // ThreadProc swallows, WithLogProc passes the exception on.
  CFxLog::ThreadProc(fine, u"Worker", [] { throw EInvalidOperation(u"x"); });
  EXPECT_EQ(ring(), u"4 4 Worker()4 -->1 Thread Worker has ended!4 <-- (Worker)4 " + bell);
  EXPECT_THROW(CFxLog::WithLogProc(fine, u"P", [] { throw EInvalidOperation(u"x"); }), EInvalidOperation);
  ring();
}

// A text function runs only when its event passes the log's own level; ThreadProc on
// an inactive log writes nothing, not even the end of the thread to the system log.
TEST_F(LogsTest, TextFunctionsAndThreadsOfLogsThatTakeNothing) {
  ConfigureFineAndOff(3);
  TNxCustomLog* const logs[] = {NewLog(u"Fine"), NewLog(u"Off")};
  TNxCustomLog* fine = logs[0];
  Ring();
  int calls = 0;
  auto text = [&](const char16_t* t) {
    return std::function<String()>([&calls, t] {
      ++calls;
      return String(t);
    });
  };
  CFxLog::Log(fine, llText, text(u"info"));  // logInfo is above the level 3
  CFxLog::Log(nullptr, llWarning, text(u"none"));
  EXPECT_EQ(calls, 0);
  CFxLog::Log(fine, llWarning, text(u"warn"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Ring(), u"3 warn\a");
  CFxLog::ThreadProc(logs[1], u"W", [] { throw EInvalidOperation(u"x"); });
  CFxLog::ThreadProc(nullptr, u"W", [] { throw EInvalidOperation(u"x"); });
  EXPECT_EQ(Ring(), u"\a");  // the ring ends in a bell
}

// Every fine level against every level of the receiving log: a fine level maps to its log
// level (system 0, critical 1, exception 2, warning 3, enter/leave/serious 4, text 5,
// debug 6) and is written when the log's level admits it; an inactive log hands only levels
// up to 2 to the system log, through CFxLog and through its own events alike; the
// formatted CFxLog.Log form never falls back.
TEST_F(LogsTest, EveryFineLevelAgainstEveryLogLevel) {
  const TNxFineLogLevel fines[] = {llSystem, llCritical, llException, llWarning, llEnter,
                                   llLeave,  llSeriousText, llText, llDebug};
  const int mapped[] = {0, 1, 2, 3, 4, 4, 4, 5, 6};
  const std::function<void(TNxCustomLog*, const String&)> events[] = {
      [](TNxCustomLog* l, const String& t) { l->SystemEvent(t); },
      [](TNxCustomLog* l, const String& t) { l->CriticalEvent(t); },
      [](TNxCustomLog* l, const String& t) { l->ExceptionEvent(t); },
      [](TNxCustomLog* l, const String& t) { l->WarningEvent(t); },
      [](TNxCustomLog* l, const String& t) { l->EnterSectionEvent(t); },
      [](TNxCustomLog* l, const String& t) { l->LeaveSectionEvent(t); },
      [](TNxCustomLog* l, const String& t) { l->SeriousTextEvent(t); },
      [](TNxCustomLog* l, const String& t) { l->TextEvent(t); },
      [](TNxCustomLog* l, const String& t) { l->DebugEvent(t); }};
  auto ring = [] {
    String s = MonitorList()->Get()->Summary();
    MonitorList()->Remove();
    return s;
  };
  const String bell(1, char16_t(7));
  for (int level = 0; level <= 6; ++level) {
    Configure("", "[Log.SysLog]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=[%1:s]%3:s\n"
                  "[Log.Fine]\nEnabled=1\nLevel=" + std::to_string(level) +
                  "\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\n[Log.Off]\nEnabled=0\nTarget=memory\n");
    TNxCustomLog* fine = NewLog(u"Fine");
    TNxCustomLog* off = NewLog(u"Off");
    ring();
    for (size_t i = 0; i < std::size(fines); ++i) {
      SCOPED_TRACE(testing::Message() << "level " << level << " fine " << i);
      const String head = String(1, char16_t(u'0' + mapped[i])) + u" ";
      String own;
      if (mapped[i] <= level) {
        if (fines[i] == llEnter)
          own = head + head + u"t()" + head + u"-->";
        else if (fines[i] == llLeave)
          own = head + u"<-- (t)" + head;
        else
          own = head + u"t";
      }
      CFxLog::Log(fine, fines[i], u"t");
      EXPECT_EQ(ring(), own + bell);
      events[i](fine, u"t");
      EXPECT_EQ(ring(), own + bell);
      const String fallback = mapped[i] <= 2 ? u"[" + head.substr(0, 1) + u"]SysLog t" : String();
      CFxLog::Log(off, fines[i], u"t");
      EXPECT_EQ(ring(), fallback + bell);
      events[i](off, u"t");
      EXPECT_EQ(ring(), fallback + bell);
      CFxLog::Log(off, fines[i], u"t %d", {1});
      EXPECT_EQ(ring(), bell);
      CFxLog::Log(nullptr, fines[i], u"t");
      EXPECT_EQ(ring(), bell);
    }
  }
}

TEST_F(LogsTest, FailuresThatCannotBeRaisedGoToTheSystemLogWhileItIsActive) {
  auto ring = [] {
    String s = MonitorList()->Get()->Summary();
    MonitorList()->Remove();
    return s;
  };
  const String bell(1, char16_t(7));
  const std::exception_ptr boom = std::make_exception_ptr(EInvalidOperation(u"boom"));
  Configure("", "[Log.SysLog]\nEnabled=1\nTarget=memory\nCanFormatText=0\nLineFormat=[%1:s]%3:s \n");
  ring();
  testing::internal::CaptureStderr();
  ReportUnraisedFailure(u"Closing", boom);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(ring(), u"[2]SysLog Closing (EInvalidOperation): boom" + bell);
  // Without an active system log the line goes to standard error.
  Configure("", "[Log.SysLog]\nEnabled=0\nTarget=memory\n");
  testing::internal::CaptureStderr();
  ReportUnraisedFailure(u"Closing", boom);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Closing (EInvalidOperation): boom\n");
  EXPECT_EQ(ring(), bell);
}

class ENxLogProbeError : public NxError {
 public:
  ENxLogProbeError() = default;
};

TEST_F(LogsTest, ErrorLogExcludesWholeItemsOnly) {
  Configure("", "[Log.Err]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\n");
  auto* log = NewLog<TNxErrorLog>(u"Err");
  struct Row {
    int code;
    bool excluded;
  };
  for (const Row& r : {Row{11, false}, Row{1511, true}, Row{1107, true}, Row{151, false}, Row{110, false}}) {
    NxError e = NxError::Create<NxError>(r.code, u"m", esSerious);
    EXPECT_EQ(log->IsExcluded(&e), r.excluded) << r.code;
  }
  EAbort abort(u"a");
  EXPECT_TRUE(log->IsExcluded(&abort));
  EInvalidOperation op(u"a");
  EXPECT_FALSE(log->IsExcluded(&op));
  MonitorList()->Remove();
  NxError e11 = NxError::Create<NxError>(11, u"eleven", esSerious);
  log->LogException(&e11);
  EXPECT_EQ(MonitorList()->Get()->Summary(), u"2 NxError exception2 -----2 Message:\r\neleven2 Code: 112 -----2 " +
                                                 String(1, char16_t(7)));
  MonitorList()->Remove();
  // A descendant of NxError is never excluded by its code and gets no code line.
  ENxLogProbeError probe = NxError::Create<ENxLogProbeError>(1511, u"probe", esSerious);
  EXPECT_FALSE(log->IsExcluded(&probe));
  log->LogException(&probe);
  EXPECT_EQ(MonitorList()->Get()->Summary(),
            u"2 ENxLogProbeError exception2 -----2 Message:\r\nprobe2 -----2 " + String(1, char16_t(7)));
  MonitorList()->Remove();
}

class ENxLinkBusiness : public Exception {
 public:
  using Exception::Exception;
};

// A class list read from the file is upper-cased first; object tracking names owner and class.
TEST_F(LogsTest, ErrorLogClassPartsAndObjectTracking) {
  Configure("", "[Log.Err]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\n"
                "[Log.Err2]\nEnabled=1\nExcludedExceptionClasses=einvalidoperation;x\n"
                "[Log.Track]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%3:s\n");
  auto* log = NewLog<TNxErrorLog>(u"Err");
  ENxLinkBusiness part(u"p");
  EInvalidOperation op(u"a");
  EXPECT_FALSE(log->IsExcluded(&op));
  auto* log2 = NewLog<TNxErrorLog>(u"Err2");
  EXPECT_EQ(log2->ExcludedExceptionClasses(), u"EINVALIDOPERATION;X");
  EXPECT_TRUE(log2->IsExcluded(&op));
  EXPECT_FALSE(log2->IsExcluded(&part));
  MonitorList()->Remove();
  auto* track = NewLog<TNxObjectTrackingLog>(u"Track");
  MonitorList()->Remove();
  track->WriteCreate(logDebug, nullptr, &op);
  track->WriteDestroy(logDebug, &part, nullptr);
  track->WriteCreate(logDebug, &op, &part);
  // "%p": the address in hexadecimal, two digits per byte.
  const String at1 = IntToHex(reinterpret_cast<uintptr_t>(&part), int(sizeof(void*) * 2));
  const String at2 = IntToHex(reinterpret_cast<uintptr_t>(&op), int(sizeof(void*) * 2));
  EXPECT_EQ(MonitorList()->Get()->Summary(), u"Track destroy ENxLinkBusiness @" + at1 +
                                                 u"Track create ENxLinkBusiness.EInvalidOperation @" + at2 +
                                                 String(1, char16_t(7)));
  MonitorList()->Remove();
}

// A refresh tells the manager's own log what it does; the interval is the configured
// seconds, never below ten.
TEST_F(LogsTest, RefreshTellsTheManagersLogAndSetsTheInterval) {
  Configure("RefreshConfigurationInterval=3",
            "[Log.LogsManager]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%3:s\n");
  ASSERT_NE(LogsManager(), nullptr);
  MonitorList()->Remove();
  TNxLogsManager::RefreshLogsConfiguration();
  EXPECT_EQ(Ring(), u"LogsManager Reading configuration...LogsManager Configuration was read." + String(1, char16_t(7)));
  if (TNxTimer* timer = LogsManager()->Timer()) {
    EXPECT_EQ(timer->Interval(), 10000u);
    Configure("RefreshConfigurationInterval=25");
    EXPECT_EQ(timer->Interval(), 25000u);
  }
}

// The window-message filter (a number below a non-zero minimum or above a non-zero maximum,
// or a text without the wanted part, case-sensitive, is skipped; the bounds are unsigned,
// so -1 is the largest number) and the security-filter entry with its allowed ids.
TEST_F(LogsTest, WindowMessageFilterAndSecurityFilterEntries) {
  struct TCase {
    const char* keys;
    Cardinal msg;
    const char16_t* text;
    bool written;
  } const cases[] = {
      {"", 5, u"x", true},
      {"MinWinMsg=0x100\nMaxWinMsg=512\n", 255, u"x", false},
      {"MinWinMsg=0x100\nMaxWinMsg=512\n", 256, u"x", true},
      {"MinWinMsg=0x100\nMaxWinMsg=512\n", 512, u"x", true},
      {"MinWinMsg=0x100\nMaxWinMsg=512\n", 513, u"x", false},
      {"SourceContain=Grid\n", 5, u"TGrid1", true},
      {"SourceContain=Grid\n", 5, u"tgrid1", false},
      {"MaxWinMsg=-1\n", 0xFFFFFFFFu, u"x", true},
      {"MinWinMsg=-1\n", 0xFFFFFFFEu, u"x", false},
      {"MinWinMsg=-1\n", 0xFFFFFFFFu, u"x", true},
      {"MinWinMsg=junk\n", 0, u"x", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys << c.msg);
    Configure("", std::string("[Log.Wm]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\n") +
                      c.keys);
    auto* log = NewLog<TNxWinMsgLog>(u"Wm");
    MonitorList()->Remove();
    TNxWndMessage m;
    m.Msg = c.msg;
    log->WriteWndMessage(c.text, m, logDebug);
    EXPECT_EQ(MonitorList()->Get()->Summary().size() > 1, c.written);
    MonitorList()->Remove();
  }
  Configure("", "[Log.Sec]\nEnabled=1\nLevel=5\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\n");
  auto* sec = NewLog<TNxWebAPISecurityLog>(u"Sec", static_cast<TNxCustomLog*>(nullptr));
  const std::vector<String> ids = {u"1", u"ž"}, none;
  const String bell(1, char16_t(7));
  MonitorList()->Remove();
  sec->FilterSecurityObjects(logInfo, u"Firm", u"Firma", &ids);
  sec->FilterSecurityObjects(logInfo, u"Firm", u"Firma", &none);
  sec->FilterSecurityObjects(logInfo, u"Firm", u"Firma", nullptr);
  sec->FilterSecurityObjects(logDebug, u"Firm", u"Firma", &ids);  // not admitted
  EXPECT_EQ(MonitorList()->Get()->Summary(),
            u"5 Security condition: Field Firm(Firma), Allowed IDs: 1,ž"
            u"5 Security condition: Field Firm(Firma), Allowed IDs: !!! empty can cause to show no records !!!"
            u"5 Security condition: Field Firm(Firma), Allowed IDs: !!! empty can cause to show no records !!!" +
                bell);
  MonitorList()->Remove();
}

// The error log's own keys: the class list is held in upper case and matched as a part of
// it; each reading starts again from the default lists, so a key removed from the file
// brings its default back.
TEST_F(LogsTest, ErrorLogListsAreReadAgainFromTheirDefaults) {
  Configure("", "[Log.Err]\nEnabled=1\nLevel=6\nTarget=memory\nExcludedExceptionClasses=einvalidoperation\n"
                "ExcludedNxErrorCodes=42\n");
  auto* log = NewLog<TNxErrorLog>(u"Err");
  EXPECT_EQ(log->ExcludedExceptionClasses(), u"EINVALIDOPERATION");
  EInvalidOperation op(u"a");
  EAbort abort(u"a");
  NxError e42 = NxError::Create<NxError>(42, u"m", esSerious);
  NxError e1511 = NxError::Create<NxError>(1511, u"m", esSerious);
  EXPECT_TRUE(log->IsExcluded(&op));
  EXPECT_FALSE(log->IsExcluded(&abort));
  EXPECT_TRUE(log->IsExcluded(&e42));
  EXPECT_FALSE(log->IsExcluded(&e1511));
  Configure("", "[Log.Err]\nEnabled=1\nLevel=6\nTarget=memory\n");
  EXPECT_FALSE(log->IsExcluded(&op));
  EXPECT_TRUE(log->IsExcluded(&abort));
  EXPECT_FALSE(log->IsExcluded(&e42));
  EXPECT_TRUE(log->IsExcluded(&e1511));
  EXPECT_EQ(log->ExcludedNxErrorCodes(), u"1511, 1107");
}

// Hostile formats from the configuration file (more places than arguments, unknown or
// wrong types, huge widths) never crash a debugger entry; a well-formed one writes the
// message type, the id and the text in this order, and the data after it.
TEST_F(LogsTest, DebuggerLineFormatFromTheFileIsUsedSafely) {
  const char* formats[] = {"%s %s %s %s", "%d %d %d", "%n%p%x", "%999999999s", "%-2147483648s", "%", "%:s", "%3:s"};
  const String data = u"dat\r\n";
  for (const char* f : formats) {
    SCOPED_TRACE(f);
    Configure("", std::string("[Log.Dbg]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\n"
                              "DebuggerLineFormat=") + f + "\n");
    auto* dbg = NewLog<TNxDebuggerLog>(u"Dbg");
    MonitorList()->Remove();
    dbg->WriteDebuggerEvent(u"id", u"T", u"text", data.data(), Integer(data.size()));
    MonitorList()->Remove();
  }
  Configure("", "[Log.Dbg]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\n");
  auto* dbg = NewLog<TNxDebuggerLog>(u"Dbg");
  MonitorList()->Remove();
  dbg->WriteDebuggerEvent(u"id", u"T", u"text", data.data(), Integer(data.size()));
  dbg->WriteDebuggerEvent(u"id", u"T", u"none", data.data(), 0);
  EXPECT_EQ(MonitorList()->Get()->Summary(), u"6 T {id} textdat\r\n6 T {id} none" + String(1, char16_t(7)));
  MonitorList()->Remove();
}

TEST_F(LogsTest, SpecialisedTexts) {
  EXPECT_EQ(TNxSCMLog::FormatElapsed(3723004), u"   1:02:03.004");
  EXPECT_EQ(TNxPrintLog::FormatPrinterIndexIn(3, u"r"), u"nastavuji printer index 3(r)");
  Configure("", "[Log.Prof]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\nSQLOutputLength=8\n"
                "[Log.Dbg]\nSections=A;B\n");
  auto* prof = NewLog<TNxProfilingLog>(u"Prof");
  MonitorList()->Remove();
  prof->WriteProfileEvent(logDebug, u"SELECT\r\n* FROM t", 1234, TGUID{}, 5, true);
  EXPECT_EQ(MonitorList()->Get()->Summary(),
            u"6 0000001234 00000000000000000000000000 O 5 SELECT " + String(1, char16_t(7)));
  MonitorList()->Remove();
  auto* dbg = NewLog<TNxDebuggerLog>(u"Dbg");
  EXPECT_TRUE(dbg->IsDebuggerEnabled(u"a"));
  EXPECT_TRUE(dbg->IsDebuggerEnabled(u"B"));
  EXPECT_FALSE(dbg->IsDebuggerEnabled(u"C"));
  Configure("", "[Log.Dbg]\nSections=*\n");
  EXPECT_TRUE(dbg->IsDebuggerEnabled(u"C"));
  // Ids are found without regard to case in the locale, letters outside ASCII included.
  Configure("", "[Log.Dbg]\nSections=\xDA\xE8" "et;B\n");  // "Účet" in windows-1250
  EXPECT_TRUE(dbg->IsDebuggerEnabled(u"účet"));
  EXPECT_TRUE(dbg->IsDebuggerEnabled(u"ÚČET"));
  EXPECT_FALSE(dbg->IsDebuggerEnabled(u"ucet"));
  Configure("", "");
  EXPECT_FALSE(dbg->IsDebuggerEnabled(u"a"));
}

// Profiling entries and stop-watch times over random and extreme values, compared with
// the formats written out by hand: the text cut to SQLOutputLength characters when that is
// positive, then each CR LF one blank; the time in ten digits (the last ten of the padded
// number); the packed GUID; "O" or "C" and the action code right-aligned in two places, or
// neither for the code -1. A stop-watch time is the 32-bit tick difference as
// "%4d:%s:%s.%s" (hours, minutes, seconds, milliseconds), across the counter's wrap too.
TEST_F(LogsTest, ProfileAndStopWatchEntriesFollowTheirFormats) {
  const Integer lengths[] = {INT_MIN, -1, 0, 1, 5, 6, 7, 20, INT_MAX};
  const Integer codes[] = {INT_MIN, -100, -5, -1, 0, 5, 9, 10, 99, 100, INT_MAX};
  const char16_t chars[] = {u'a', u'\r', u'\n', u'\0', u'č', u' '};
  const String bell(1, char16_t(7));
  std::mt19937 rnd(4117);
  auto ring = [] {
    String s = MonitorList()->Get()->Summary();
    MonitorList()->Remove();
    return s;
  };
  auto pad = [](std::string digits, size_t width, char fill) {
    return digits.size() >= width ? digits : std::string(width - digits.size(), fill) + digits;
  };
  for (const Integer length : lengths) {
    Configure("", "[Log.Prof]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%3:s\n"
                  "SQLOutputLength=" + std::to_string(length) +
                  "\n[Log.Scm]\nEnabled=1\nLevel=6\nTarget=memory\nCanFormatText=0\nLineFormat=%3:s\n");
    auto* prof = NewLog<TNxProfilingLog>(u"Prof");
    ring();
    for (int round = 0; round < 60; ++round) {
      String text;
      for (size_t n = rnd() % 12; n > 0; --n) text += chars[rnd() % std::size(chars)];
      const Cardinal time = rnd() % 3 ? Cardinal(rnd()) : (rnd() % 2 ? 0u : 0xFFFFFFFFu);
      const Integer code = codes[rnd() % std::size(codes)];
      const bool object = rnd() % 2;
      TGUID guid{};
      guid.D1 = Cardinal(rnd());
      guid.D4[7] = uint8_t(rnd());
      prof->WriteProfileEvent(logDebug, text, time, guid, code, object);
      String cut = length > 0 && size_t(length) < text.size() ? text.substr(0, size_t(length)) : text;
      for (size_t at; (at = cut.find(u"\r\n")) != String::npos;) cut.replace(at, 2, u" ");
      std::string head = pad(std::to_string(time), 10, '0') + " " + StringToUtf8(ZUDGuid::Pack(guid)) + " ";
      if (code != -1) head += std::string(object ? "O" : "C") + pad(std::to_string(code), 2, ' ') + " ";
      ASSERT_EQ(ring(), u"Prof " + Utf8ToString(head) + cut + bell) << length << "/" << round;
    }
  }
  auto* scm = NewLog<TNxSCMLog>(u"Scm");
  TPinnedTicks ticks;
  auto elapsed = [&](Cardinal ms) {
    char minutes[16], rest[32];
    snprintf(minutes, sizeof minutes, "%02u", (ms / 60000u) % 60u);
    snprintf(rest, sizeof rest, "%02u.%03u", (ms / 1000u) % 60u, ms % 1000u);
    return Utf8ToString(pad(std::to_string(ms / 3600000u), 4, ' ') + ":" + minutes + ":" + rest);
  };
  ring();
  for (int round = 0; round < 300; ++round) {
    const UInt64 start = (UInt64(rnd() % 4) << 32) + (rnd() % 4 ? rnd() : 0xFFFFFFFFu - rnd() % 1000);
    const Cardinal span = rnd() % 3 ? Cardinal(rnd()) : (rnd() % 2 ? 0u : 0xFFFFFFFFu);
    TNxLogWatchRec watch;
    ticks.Set(start);
    scm->StartWatch(watch);
    ASSERT_EQ(ring(), u"Scm  >> " + elapsed(0) + u" || " + bell);
    ticks.Set(start + span);
    scm->StopWatch(watch);
    ASSERT_EQ(ring(), u"Scm  || " + elapsed(span) + u" << " + bell) << start << " + " << span;
    scm->MeanTime(watch, u"m");
    ASSERT_EQ(ring(), u"Scm  || " + elapsed(span) + u" || m" + bell);
    EXPECT_EQ(watch.LastStop, Cardinal(start + span));
  }
}

TEST(MonitorLog, RingsKeepTheNewestEntries) {
  TNxMonitorList list(3);
  TNxMonitor* ring = list.Get();
  for (const char16_t* s : {u"a", u"b", u"c", u"d"}) ring->LogIt(s);
  const String bell(1, char16_t(7));
  EXPECT_EQ(ring->Summary(), u"bcd" + bell);
  list.SetMaxLogCount(1);  // trimmed at the next entry only
  EXPECT_EQ(ring->Count(), 3);
  ring->LogIt(u"e");
  EXPECT_EQ(ring->Summary(), u"e" + bell);
  list.SetMaxLogCount(-1);  // ignored by the rings
  ring->LogIt(u"f");
  EXPECT_EQ(ring->Summary(), u"f" + bell);
  EXPECT_EQ(list.Summary(0xFFFFFFF0u), String(3, char16_t(7)));
  TNxMonitor negative(-1);
  negative.LogIt(u"x");  // the entry is not kept
  EXPECT_EQ(negative.Count(), 0);
}

// Another thread's ring read while its owner writes: every summary holds whole entries,
// at most the ring's size of them, and the reader never sees a torn one.
TEST(MonitorLog, ReadingARingWhileItsOwnerWrites) {
  TNxMonitorList list(5);
  std::atomic<Cardinal> owner{0};
  std::atomic<bool> done{false};
  std::thread writer([&] {
    TNxMonitor* ring = list.Get();
    owner = ring->fThreadID;
    for (int i = 0; i < 20000; ++i) ring->LogIt(i % 2 ? u"abcd" : u"wxyz");
    done = true;
  });
  while (owner.load() == 0) std::this_thread::yield();
  auto whole = [](const String& s) {
    if (s.empty() || s.back() != char16_t(7) || (s.size() - 1) % 4 != 0 || s.size() - 1 > 20) return false;
    for (size_t i = 0; i + 1 < s.size(); i += 4)
      if (s.compare(i, 4, u"abcd") != 0 && s.compare(i, 4, u"wxyz") != 0) return false;
    return true;
  };
  String torn;
  int reads = 0;
  for (bool last = false; !last && torn.empty(); ++reads) {
    last = done.load();
    const String s = list.Summary(owner.load());
    if (!whole(s)) torn = s;
  }
  writer.join();
  EXPECT_EQ(torn, String()) << StringToUtf8(torn);
  EXPECT_GT(reads, 0);
}

// Random entries and ring sizes against a plain model of one thread's ring: the list's
// size goes to every ring when it is not negative and differs; a ring trims to its size
// only at its next entry; a ring made while the list's size is negative keeps nothing.
// Entries are kept as given, NUL, lone surrogates and characters beyond the BMP included.
TEST(MonitorLog, RandomEntriesAndSizesFollowTheRingModel) {
  const Integer sizes[] = {INT_MIN, -1, 0, 1, 2, 3, 5, 50, INT_MAX};
  const char16_t chars[] = {u'a', u'\0', char16_t(7), char16_t(0xD800), char16_t(0xDFFF), u'ž', char16_t(0xD83D),
                            char16_t(0xDE00)};
  const String bell(1, char16_t(7));
  std::mt19937 rnd(4118);
  for (int round = 0; round < 100; ++round) {
    Integer listSize = sizes[rnd() % std::size(sizes)];
    TNxMonitorList list(listSize);
    TNxMonitor* ring = list.Get();
    Integer ringSize = listSize;
    std::deque<String> model;
    for (int step = 0; step < 60; ++step) {
      switch (rnd() % 6) {
        case 0: {
          listSize = sizes[rnd() % std::size(sizes)];
          list.SetMaxLogCount(listSize);
          if (listSize >= 0) ringSize = listSize;
          ASSERT_EQ(list.GetMaxLogCount(), listSize);
          break;
        }
        case 1:
          list.Remove();
          ring = list.Get();
          ringSize = listSize;
          model.clear();
          break;
        default: {
          String text;
          for (size_t n = rnd() % 4; n > 0; --n) text += chars[rnd() % std::size(chars)];
          ring->LogIt(text);
          model.push_back(text);
          while (!model.empty() && Int64(model.size()) > Int64(ringSize)) model.pop_front();
          break;
        }
      }
      String want;
      for (const String& e : model) want += e;
      ASSERT_EQ(ring->Summary(), want + bell) << round << "/" << step;
      ASSERT_EQ(list.Summary(ring->fThreadID), want + bell) << round << "/" << step;
    }
  }
}

}  // namespace

namespace {

// A log whose targets fail and whose error handler logs again.
class TFailingLog : public TNxCustomLog {
 public:
  using TNxCustomLog::TNxCustomLog;
  int fErrors = 0;
  int fWrites = 0;
  void WriteToTargets(const String&) override {
    ++fWrites;
    throw EWriteError(u"disk full");
  }
  void OnWriteError(const Exception&) override {
    ++fErrors;
    WriteEvent(logSystem, u"again");  // must not re-enter
  }
};

TEST_F(LogsTest, WriteErrorsNeverReenterTheLogger) {
  Configure("", "[Log.Fail]\nEnabled=1\nLevel=6\n");
  auto* log = NewLog<TFailingLog>(u"Fail");
  log->WriteEvent(logDebug, u"x");
  log->WriteEventAndData(logDebug, u"x", u"data");
  EXPECT_EQ(log->fWrites, 2);
  EXPECT_EQ(log->fErrors, 2);
}

TEST_F(LogsTest, ThreadsWriteWholeLines) {
  Configure("", "[Log.Mt]\nEnabled=1\nLevel=6\nLineFormat=%3:s\nStampFormat=\"\"\n");
  TNxCustomLog* log = NewLog(u"Mt");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([log, t] {
      for (int i = 0; i < 100; ++i) log->WriteEventAndData(logDebug, u"entry", u"t" + IntToStr(t));
    });
  for (auto& th : threads) th.join();
  std::istringstream lines(LogFile());
  std::string line;
  int entries = 0, data = 0;
  while (std::getline(lines, line)) {
    if (line == "Mt entry\r") {
      ++entries;
      ASSERT_TRUE(std::getline(lines, line));  // the data entry follows its event
      EXPECT_EQ(line.substr(0, 3), "  t");
      ++data;
    } else {
      ADD_FAILURE() << line;
    }
  }
  EXPECT_EQ(entries, 400);
  EXPECT_EQ(data, 400);
}

TEST(LogsManager, RefreshOnlyForProgramsAndPackages) {
  for (auto [file, allowed] : {std::pair{u"/a/host.exe", true}, {u"/a/x.BPL", true}, {u"/a/host", true},
                               {u"/a/SK_TarvoBanka.vur", false}, {u"/a/lib.dll", false}})
    EXPECT_EQ(TNxLogsManager::RefreshAllowedFor(file), allowed) << StringToUtf8(file);
}

}  // namespace

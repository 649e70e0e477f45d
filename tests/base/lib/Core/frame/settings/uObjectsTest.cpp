// The platform settings read at load: the file's rules, the ranges with their warnings,
// and the proxy password, which never reaches a log.
#include "base/lib/Core/frame/settings/uObjects.h"

#include "tests/base/lib/Core/SettingsTestSupport.h"
#include "base/lib/Core/shared/NALPassword.h"
#include "nx/zud/system/iZUDSystem.h"

#include <gtest/gtest.h>

namespace {

// Replaces the sandbox's settings file with AText and reads it into a fresh object, so nothing
// carries over from an earlier call. The result is returned by value, which lets several calls
// stand in one list although they share one file.
TNxPlatformSettings Read(TFrameSandbox& ABox, const std::string& AText) {
  ABox.Write("ULVEX.CFG", AText);
  TNxPlatformSettings s;
  ReadPlatformSettings(s, ABox.Path(""));
  return s;
}

// Covers three cases: no file, a file without [Server] and a file without [Client]. The keys
// written must have no effect, so Port stays 8090 and not 1, and UserDefinedColumnsCache stays 150
// and not 9.
TEST(PlatformSettings, WithoutBothSectionsNothingIsRead) {
  TFrameSandbox box("nx_objects_none");
  TNxPlatformSettings none;
  // Has to run before the first call of Read, which creates the file; afterwards the case without
  // a file could no longer be tested in this sandbox.
  ReadPlatformSettings(none, box.Path(""));
  for (const TNxPlatformSettings& s :
       {none, Read(box, "[Client]\nLocal=1\nPort=1\nUserDefinedColumnsCache=9\n"), Read(box, "[Server]\nPort=1\n")}) {
    // The initial value of the field, not the default of the key: once both sections exist, a
    // missing Local reads as true, as the next test shows.
    EXPECT_FALSE(s.Local);
    EXPECT_EQ(s.StorageFile, u"Storage");
    EXPECT_EQ(s.ServerName, u"");
    EXPECT_EQ(s.StorageDLLPath, u"");
    EXPECT_EQ(s.Locale, u"");
    EXPECT_EQ(s.UserDefinedColumnsCache, 150);
    EXPECT_EQ(s.Port, 8090);
  }
}

TEST(PlatformSettings, KeysOfEverySection) {
  TFrameSandbox box("nx_objects_keys");
  // Two empty sections are enough to start the reading, and their names match in any letter case.
  // The values below are thus the defaults of absent keys: the host's own name as server and a
  // storage library in the package folder.
  const TNxPlatformSettings d = Read(box, "[client]\n[SERVER]\n");
  EXPECT_TRUE(d.Local);
  EXPECT_EQ(d.ServerName, ZUDSystem::GetHostComputerName());
  EXPECT_EQ(d.StorageDLLPath, box.Path("RoRiv.dll"));
  EXPECT_EQ(d.Locale, u"sk_SK.cp1250");
  EXPECT_EQ(d.POSMaxWaitTime, 5);
  EXPECT_EQ(d.MaxSlaveCount, -1);
  EXPECT_TRUE(d.AntiFlickerRedrawWindow);

  // RecvTimeout stands in both sections with different numbers, 5 and 7, and must land in two
  // separate fields. Local=0 is needed here, since with Local=1 the written ServerName would be
  // ignored.
  const TNxPlatformSettings s = Read(
      box,
      "[Client]\nLocal=0\nServerName=db1\nRecvTimeout=5\nUserDefinedColumnsCache=0\nAntiFlickerRedrawWindow=0\n"
      "POSDebugDetails=2\nWebBrowserBlackList=a;b\nThrottleLatency=3\n"
      "[Server]\nStorageDLL=/lib/s.so\nStorageFile=St\nRecvTimeout=7\nPort=9\nLocale=de_CH.utf8\nKeepAliveTime=1\n"
      "PagingWithNLS=0\n[HttpProxy]\nAllowUseIndividualProxy=0\nProxyPort=3128\nProxyServer=proxy\nProxyUser=u\n"
      "[Scripting]\nAllowDeveloperScripting=1\n[API]\nAllowDeveloperAPIEndpoints=1\n"
      "[Scheduler]\nAllowedClasses=X\nMaxSlaveCount=4\n");
  EXPECT_EQ(s.ServerName, u"db1");
  EXPECT_EQ(s.ClientRecvTimeout, 5);
  EXPECT_EQ(s.ServerRecvTimeout, 7);
  EXPECT_EQ(s.UserDefinedColumnsCache, 0);
  EXPECT_FALSE(s.AntiFlickerRedrawWindow);
  EXPECT_EQ(s.POSDebugDetails, u"2");
  EXPECT_EQ(s.WebBrowserBlackList, u"a;b");
  EXPECT_EQ(s.ThrottleLatency, 3);
  // An absolute path is kept as written, in contrast to the relative one at the end of this test.
  EXPECT_EQ(s.StorageDLLPath, u"/lib/s.so");
  EXPECT_EQ(s.StorageFile, u"St");
  EXPECT_EQ(s.Port, 9);
  EXPECT_EQ(s.Locale, u"de_CH.utf8");
  EXPECT_EQ(s.KeepAliveTime, 1);
  EXPECT_FALSE(s.PagingWithNLS);
  EXPECT_FALSE(s.AllowUseIndividualProxy);
  EXPECT_EQ(s.ProxyPort, 3128);
  EXPECT_EQ(s.ProxyServer, u"proxy");
  EXPECT_EQ(s.ProxyUser, u"u");
  EXPECT_TRUE(s.AllowDeveloperScripting);
  EXPECT_TRUE(s.AllowDeveloperAPIEndpoints);
  EXPECT_EQ(s.AllowedClasses, u"X");
  EXPECT_EQ(s.MaxSlaveCount, 4);

  // The written name counts only when Local is 0 and the name is not empty. An empty name, or
  // Local=1 with any name, gives the name of this computer.
  const std::pair<std::string, String> names[] = {
      {"Local=0\nServerName=\n", ZUDSystem::GetHostComputerName()},
      {"Local=0\nServerName=db1\n", u"db1"},
      {"Local=1\nServerName=db1\n", ZUDSystem::GetHostComputerName()}};
  for (const auto& [text, expected] : names) EXPECT_EQ(Read(box, "[Client]\n" + text + "[Server]\n").ServerName, expected);
  // A relative storage library lies in the package folder.
  EXPECT_EQ(Read(box, "[Client]\n[Server]\nStorageDLL=lib/s.so\n").StorageDLLPath, box.Path("lib/s.so"));
}

TEST(PlatformSettings, OutOfRangeValuesAreReplacedWithAWarning) {
  TFrameSandbox box("nx_objects_range");
  // fClient holds the one key under test; the next three columns are the results expected for all
  // three keys, so a row also shows that the other two keep their defaults of 250, 100000000 and
  // 5.
  struct Row {
    std::string fClient;
    Integer fRecords;
    Integer fBytes;
    Byte fWait;
    const char16_t* fWarning;  // nil: none
  };
  // The keys treat a bad value differently. RestoreTransactionRecordCount accepts 10 to 1000 and
  // falls back to 250, so 5 and 1001 both give 250. RestoreTransactionByteCount accepts 0 but
  // replaces -1 with its default. POSMaxWaitTime drops the sign and is capped at 255: -7 becomes
  // 7, 300 becomes 255, and the lowest 32-bit number, which has no positive counterpart in 32
  // bits, also ends at 255.
  const Row rows[] = {
      {"RestoreTransactionRecordCount=5\n", 250, 100000000, 5, u"RestoreTransactionRecordCount=5 is out of range, 250"},
      {"RestoreTransactionRecordCount=1000\n", 1000, 100000000, 5, nullptr},
      {"RestoreTransactionRecordCount=10\n", 10, 100000000, 5, nullptr},
      {"RestoreTransactionRecordCount=1001\n", 250, 100000000, 5, u"RestoreTransactionRecordCount=1001 is out"},
      {"RestoreTransactionByteCount=-1\n", 250, 100000000, 5, u"RestoreTransactionByteCount=-1 is out of range"},
      {"RestoreTransactionByteCount=0\n", 250, 0, 5, nullptr},
      {"POSMaxWaitTime=-7\n", 250, 100000000, 7, u"POSMaxWaitTime=-7 is out of range, 7 is used"},
      {"POSMaxWaitTime=300\n", 250, 100000000, 255, u"POSMaxWaitTime=300 is out of range, 255 is used"},
      {"POSMaxWaitTime=255\n", 250, 100000000, 255, nullptr},
      {"POSMaxWaitTime=-2147483648\n", 250, 100000000, 255, u"POSMaxWaitTime=-2147483648 is out"},
  };
  for (const Row& r : rows) {
    TNxPlatformSettings s;
    // Takes the file's text as well and must exist before the read, because the warnings are
    // written during it.
    TLogCapture capture(box, "[Client]\n" + r.fClient);
    ReadPlatformSettings(s, box.Path(""));
    EXPECT_EQ(s.RestoreTransactionRecordCount, r.fRecords) << r.fClient;
    EXPECT_EQ(s.RestoreTransactionByteCount, r.fBytes) << r.fClient;
    EXPECT_EQ(s.POSMaxWaitTime, r.fWait) << r.fClient;
    const String text = capture.Text();
    if (r.fWarning)
      EXPECT_NE(text.find(r.fWarning), String::npos) << r.fClient << StringToUtf8(text);
    else
      EXPECT_EQ(text.find(u"out of range"), String::npos) << r.fClient << StringToUtf8(text);
  }
}

TEST(PlatformSettings, ProxyPasswordIsUnscrambledAndNeverLogged) {
  TFrameSandbox box("nx_objects_proxy");
  // A stored password carries five extra characters at its end, which are cut off after
  // unscrambling: here 15 characters are scrambled and the first ten must come back.
  const String scrambled = NALPassword::Scramble(u"TajneHeslo" + String(u"12345"));
  const std::string stored = StringToUtf8(scrambled);
  struct Row {
    std::string fProxy;
    String fPassword;
  };
  // Type 1 means scrambled; type 0 or no type at all means the text is taken as it is. When
  // unscrambling fails, the password is empty and never the raw text from the file.
  const Row rows[] = {
      {"ProxyPassword=" + stored + "\nProxyPasswordType=1\n", u"TajneHeslo"},
      {"ProxyPassword=TajneHeslo\nProxyPasswordType=0\n", u"TajneHeslo"},
      {"ProxyPassword=TajneHeslo\n", u"TajneHeslo"},
      {"ProxyPassword=TajneHesloZZ\nProxyPasswordType=1\n", u""},  // not hexadecimal: cannot be unscrambled
      {"ProxyPassword=ABCD\nProxyPasswordType=1\n", u""},
      // Shorter than the five characters cut off: nothing is left.
      {"ProxyPassword=" + StringToUtf8(NALPassword::Scramble(u"ab")) + "\nProxyPasswordType=1\n", u""},
      {"ProxyPassword=" + StringToUtf8(NALPassword::Scramble(u"")) + "\nProxyPasswordType=1\n", u""},
      {"ProxyPassword=" + StringToUtf8(NALPassword::Scramble(u"Účet12345")) + "\nProxyPasswordType=1\n", u"Účet"},
  };
  for (const Row& r : rows) {
    TNxPlatformSettings s;
    TLogCapture capture(box, "[HttpProxy]\n" + r.fProxy);
    ReadPlatformSettings(s, box.Path(""));
    EXPECT_EQ(s.ProxyPassword, r.fPassword) << r.fProxy;
    const String text = capture.Text();
    // Looks for both the plain and the scrambled form. The rows that cannot be unscrambled are
    // checked as well, so a failure must not echo the stored value, which in one of them contains
    // the plain password.
    EXPECT_EQ(text.find(u"TajneHeslo"), String::npos) << StringToUtf8(text);
    EXPECT_EQ(text.find(scrambled), String::npos) << StringToUtf8(text);
  }
}

TEST(PlatformSettings, SupportsInterface) {
  auto context = TIntfPtr<INxApplicationContext>(NxCreate<TNxApplicationContext>());
  EXPECT_TRUE(SupportsInterface<INxApplicationContextInternals>(context.get()));
  EXPECT_FALSE(SupportsInterface<INxCfgSectionACe>(context.get()));
  // A null pointer is a caller's mistake and raises an assertion; it is not answered with false
  // like an object that lacks the interface.
  EXPECT_THROW(SupportsInterface<INxCfgSectionACe>(nullptr), EAssertionFailed);
  IntfCast<INxDisposable>(context)->Dispose();
}

}  // namespace

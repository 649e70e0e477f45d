// The settings services of "ULVEX.CFG": every key of each service from a fixture, the
// defaults without the file, the out-of-range rules with their warnings, and what
// LogConfiguration writes.
#include "tests/base/lib/Core/SettingsTestSupport.h"
#include "base/lib/Core/frame/threads/uThreadPoolConfigACe.h"
#include "base/lib/Core/frame/settings/uUlvexBIACe.h"
#include "base/lib/Core/frame/settings/uUlvexClientACe.h"
#include "base/lib/Core/frame/settings/uUlvexDataProtectionACe.h"
#include "base/lib/Core/frame/settings/uUlvexScriptDebuggerACe.h"
#include "base/lib/Core/frame/settings/uUlvexServerACe.h"
#include "base/lib/Core/frame/settings/uUlvexTasksACe.h"
#include "base/lib/Core/frame/settings/uUlvexTelemetryACe.h"
#include "base/lib/Core/frame/settings/uUlvexUnusedNumbersACe.h"
#include "platform/os/SystemInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// One key of a settings section with what its getter must give. Expected values are text so that
// booleans, numbers and strings fit in one table. fFileValue has to differ from the default, or
// the row would pass even if the key were never read.
template <class C>
struct TKeyRow {
  std::string fKey;
  std::string fFileValue;
  String fDefault;  // without the key
  // Kept apart from fFileValue because some getters normalise: the Path row of the BI table writes
  // "/reports" and expects "reports/".
  String fRead;     // with the file's value
  std::function<String(C*)> fGet;
};

// Every key absent, then every key present at once: each getter gives its default,
// then the file's value.
template <class I, class T>
void CheckKeyTable(TFrameSandbox& ABox, const std::string& ASection, const std::vector<TKeyRow<I>>& ARows) {
  // The first pass needs a sandbox whose file is missing or at least lacks ASection. The second
  // case arises when several tables share one box, as in SmallSettings, where the file of the
  // previous table is still there.
  TSettingsUnderTest<I, T> s;
  for (const auto& row : ARows) EXPECT_EQ(row.fGet(s.get()), row.fDefault) << row.fKey << " without the file";
  // A section with no keys tells a missing key from a missing file; both must lead to the same
  // defaults.
  ABox.Write("ULVEX.CFG", "[" + ASection + "]\n");
  s.Reload();
  for (const auto& row : ARows) EXPECT_EQ(row.fGet(s.get()), row.fDefault) << row.fKey << " absent";
  // All keys go into one file, so a getter that reads a neighbour's key is caught wherever the two
  // expected values differ.
  std::string text = "[" + ASection + "]\n";
  for (const auto& row : ARows) text += row.fKey + "=" + row.fFileValue + "\n";
  ABox.Write("ULVEX.CFG", text);
  // The service keeps what it has loaded, so without this call the getters would go on giving the
  // defaults.
  s.Reload();
  for (const auto& row : ARows) EXPECT_EQ(row.fGet(s.get()), row.fRead) << row.fKey;
}

TEST(ClientSettings, EveryKeyWithItsDefaultAndFromTheFile) {
  TFrameSandbox box("nx_client");
  using C = INxUlvexClientACe;
  // Keys that share a default get different file values, such as 61, 62 and 63 for the three cache
  // ages that default to 60, so that exchanged getters show up. The default of DBExportThreadCount
  // is the number of processors of the machine and has to be computed here.
  const std::vector<TKeyRow<C>> rows = {
      {"Local", "0", u"1", u"0", [](C* c) { return ValueText(c->GetLocal()); }},
      {"HelpUrl", "http://help", u"", u"http://help", [](C* c) { return ValueText(c->GetHelpUrl()); }},
      {"LimitForUseSeldat", "201", u"200", u"201", [](C* c) { return ValueText(c->GetLimitForUseSeldat()); }},
      {"UseCzechCollate", "1", u"0", u"1", [](C* c) { return ValueText(c->GetUseCzechCollate()); }},
      {"ScaleUI", "0", u"1", u"0", [](C* c) { return ValueText(c->GetScaleUI()); }},
      {"NPSTestID", "nps", u"", u"nps", [](C* c) { return ValueText(c->GetNPSTestID()); }},
      {"NPSMinMinToDownload", "181", u"180", u"181", [](C* c) { return ValueText(c->GetNPSMinMinToDownload()); }},
      {"NPSMinMinToSend", "182", u"180", u"182", [](C* c) { return ValueText(c->GetNPSMinMinToSend()); }},
      {"NPSMinMinToShowOtherQuestion", "3", u"259200", u"3", [](C* c) { return ValueText(c->GetNPSMinMinToShowOtherQuestion()); }},
      {"ServerName", "db1", u"localhost", u"db1", [](C* c) { return ValueText(c->GetServerName()); }},
      {"PagingCacheMaxAge", "61", u"60", u"61", [](C* c) { return ValueText(c->GetPagingCacheMaxAge()); }},
      {"PagingCacheMaxItems", "21", u"20", u"21", [](C* c) { return ValueText(c->GetPagingCacheMaxItems()); }},
      {"BusinessObjectCacheMaxAge", "62", u"60", u"62", [](C* c) { return ValueText(c->GetBusinessObjectCacheMaxAge()); }},
      {"BusinessObjectCacheMaxItems", "1001", u"1000", u"1001", [](C* c) { return ValueText(c->GetBusinessObjectCacheMaxItems()); }},
      {"BusinessRollCacheMaxAge", "63", u"60", u"63", [](C* c) { return ValueText(c->GetBusinessRollCacheMaxAge()); }},
      {"BusinessRollCacheMaxItems", "1002", u"1000", u"1002", [](C* c) { return ValueText(c->GetBusinessRollCacheMaxItems()); }},
      {"DelayToShowWhisperer", "601", u"600", u"601", [](C* c) { return ValueText(c->GetDelayToShowWhisperer()); }},
      {"ChromiumCacheInMemory", "1", u"0", u"1", [](C* c) { return ValueText(c->GetChromiumCacheInMemory()); }},
      {"SecurityRollAllowedIDsCacheMaxAge", "5", u"0", u"5", [](C* c) { return ValueText(c->GetSecurityRollAllowedIDsCacheMaxAge()); }},
      {"ModalDialogVeil", "0", u"1", u"0", [](C* c) { return ValueText(c->GetModalDialogVeil()); }},
      {"ScriptingARCE", "1", u"0", u"1", [](C* c) { return ValueText(c->GetScriptingARCE()); }},
      {"ScriptingARCECheckUseAfterFree", "1", u"0", u"1", [](C* c) { return ValueText(c->GetScriptingARCECheckUseAfterFree()); }},
      {"ScriptingARCELogCallstackWhenCreated", "1", u"0", u"1", [](C* c) { return ValueText(c->GetScriptingARCELogCallstackWhenCreated()); }},
      {"GlobalScriptingLock", "1", u"0", u"1", [](C* c) { return ValueText(c->GetGlobalScriptingLock()); }},
      {"APIScriptingARCE", "2", u"0", u"2", [](C* c) { return ValueText(c->GetAPIScriptingARCE()); }},
      {"RptFuncIfErrorAsFalse", "1", u"0", u"1", [](C* c) { return ValueText(c->GetRptFuncIfErrorAsFalse()); }},
      {"SafeDDL", "1", u"0", u"1", [](C* c) { return ValueText(c->SafeDDL()); }},
      {"BackupReadCommited", "1", u"0", u"1", [](C* c) { return ValueText(c->BackupReadCommited()); }},
      {"ScriptingStackCount", "64", u"1000", u"64", [](C* c) { return ValueText(c->ScriptingStackCount()); }},
      {"DBExportThreadCount", "3", IntToStr(nx_os::ProcessorCount()), u"3", [](C* c) { return ValueText(c->GetDBExportThreadCount()); }},
      {"GlobalPrintingLock", "1", u"0", u"1", [](C* c) { return ValueText(c->GetGlobalPrintingLock()); }},
      {"IdleMinutToTest", "10", u"-1", u"10", [](C* c) { return ValueText(c->GetIdleMinutToTest()); }},
      {"ShowChromiumDevTool", "1", u"0", u"1", [](C* c) { return ValueText(c->GetShowChromiumDevTool()); }},
      {"ThrottleLatency", "7", u"0", u"7", [](C* c) { return ValueText(c->GetThrottleLatency()); }},
      {"PreviewWithoutPrinter", "1", u"0", u"1", [](C* c) { return ValueText(c->GetPreviewWithoutPrinter()); }},
  };
  // Guards the table against a lost row. A new key in the service needs a row and a higher count
  // here, and the log test below may need a change too.
  ASSERT_EQ(rows.size(), 35u);
  CheckKeyTable<C, TNxUlvexClientACE>(box, "Client", rows);
}

TEST(ClientSettings, MalformedAndEmptyValues) {
  TFrameSandbox box("nx_client_bad");
  TSettingsUnderTest<INxUlvexClientACe, TNxUlvexClientACE> s;
  // Four kinds of odd input: text where a number belongs, an empty string, a word for a boolean,
  // and a number with the $ prefix, which marks hexadecimal, so $10 reads as 16.
  box.Write("ULVEX.CFG", "[Client]\nScriptingStackCount=abc\nServerName=\nLocal=yes\nIdleMinutToTest=$10\n");
  s.Reload();
  // Text that is no number counts as absent, and the default of 1000 applies.
  EXPECT_EQ(s->ScriptingStackCount(), 1000);
  EXPECT_EQ(s->GetServerName(), u"");  // written empty: empty
  EXPECT_TRUE(s->GetLocal());           // not a number: the default
  EXPECT_EQ(s->GetIdleMinutToTest(), 16);
}

TEST(ClientSettings, LogConfigurationWritesThirtyTwoValues) {
  TFrameSandbox box("nx_client_log");
  TSettingsUnderTest<INxUlvexClientACe, TNxUlvexClientACE> s;
  // Built after the service but before LogConfiguration, whose output it has to collect. The empty
  // text leaves every key at its default.
  TLogCapture capture(box, "");
  s.LogConfiguration();
  const String text = capture.Text();
  const size_t first = text.find(u"-----");
  const size_t last = text.rfind(u"-----");
  // Fails both when there is only one dashed rule and when there is none, as both searches then
  // return npos. It also protects the length computed in the next line.
  ASSERT_NE(first, last);
  // Cuts out what lies between the two rules. With the first at 10 and the last at 100, the text
  // starts at 15 and is 85 characters long.
  const String values = text.substr(first + 5, last - first - 5);
  size_t lines = 0;
  // Counts the separators between name and value, so the total holds as long as no logged value
  // contains a colon followed by a space; the defaults do not.
  for (size_t at = values.find(u": "); at != String::npos; at = values.find(u": ", at + 1)) ++lines;
  EXPECT_EQ(lines, 32u) << StringToUtf8(text);
  // These three keys are read but not logged, which brings the 35 keys of the table down to 32
  // lines.
  for (const char16_t* hidden : {u"ScriptingARCELogCallstackWhenCreated", u"RptFuncIfErrorAsFalse", u"ScriptingStackCount"})
    EXPECT_EQ(values.find(hidden), String::npos) << StringToUtf8(hidden);
  EXPECT_NE(values.find(u"DBExportThreadCount: " + IntToStr(nx_os::ProcessorCount())), String::npos);
  // A false boolean is logged as the word "Nie", unlike the 0 that ValueText gives in the key
  // tables.
  EXPECT_NE(values.find(u"ScriptingARCE: Nie"), String::npos);
  // The values come in the order the keys are read.
  const char16_t* order[] = {u"Local", u"HelpUrl", u"LimitForUseSeldat", u"UseCzechCollate", u"ScaleUI",
                             u"NPSTestID", u"NPSMinMinToDownload", u"NPSMinMinToSend",
                             u"NPSMinMinToShowOtherQuestion", u"ServerName", u"PagingCacheMaxAge",
                             u"PagingCacheMaxItems", u"BusinessObjectCacheMaxAge", u"BusinessObjectCacheMaxItems",
                             u"BusinessRollCacheMaxAge", u"BusinessRollCacheMaxItems", u"DelayToShowWhisperer",
                             u"ChromiumCacheInMemory", u"SecurityRollAllowedIDsCacheMaxAge", u"ModalDialogVeil",
                             u"ScriptingARCE", u"ScriptingARCECheckUseAfterFree", u"GlobalScriptingLock",
                             u"APIScriptingARCE", u"SafeDDL", u"BackupReadCommited", u"DBExportThreadCount",
                             u"GlobalPrintingLock", u"IdleMinutToTest", u"ShowChromiumDevTool", u"ThrottleLatency",
                             u"PreviewWithoutPrinter"};
  // Each search starts just behind the previous hit, so a key logged too early is not found any
  // more and fails the test.
  size_t at = 0;
  for (const char16_t* key : order) {
    // The space in front and the colon behind force a match of the whole name. Otherwise
    // ScriptingARCE would also be found inside APIScriptingARCE or at the start of
    // ScriptingARCECheckUseAfterFree.
    const size_t found = values.find(String(u" ") + key + u": ", at);
    // Must stop the test on a miss: npos + 1 wraps to 0, and the following searches would start
    // again from the beginning and lose the order.
    ASSERT_NE(found, String::npos) << StringToUtf8(key) << " in its place";
    at = found + 1;
  }
}

TEST(ServerSettings, EveryKey) {
  TFrameSandbox box("nx_server");
  using C = INxUlvexServerACe;
  // These getters return strings already, so the rows need no ValueText. All three default to
  // empty.
  CheckKeyTable<C, TNxUlvexServerACe>(
      box, "Server",
      {{"FBClientDLL", "libfbclient.so.2", u"", u"libfbclient.so.2", [](C* c) { return c->GetFBClientDLL(); }},
       {"OCIDLL", "oci.so", u"", u"oci.so", [](C* c) { return c->GetOCIDLL(); }},
       {"SQLNCLIGUID", "{X}", u"", u"{X}", [](C* c) { return c->GetSQLNCLIGUID(); }}});
}

TEST(BISettings, EveryKey) {
  TFrameSandbox box("nx_bi");
  using C = INxUlvexBIACe;
  // ServerName defaults to empty here because the context has no client settings to fall back on;
  // a later test registers them. In the Path row the leading slash is dropped and a closing one
  // added, so the value read differs from the value written.
  CheckKeyTable<C, TNxUlvexBIACE>(
      box, "WexoBI",
      {{"JREPath", "/opt/jre/", u"jre.win/", u"/opt/jre/", [](C* c) { return c->GetJREPath(); }},
       {"Enabled", "0", u"1", u"0", [](C* c) { return ValueText(c->GetEnabled()); }},
       {"Port", "9090", u"8081", u"9090", [](C* c) { return ValueText(c->GetPort()); }},
       {"ServerName", "bi1", u"", u"bi1", [](C* c) { return c->GetServerName(); }},
       {"Protocol", "https", u"http", u"https", [](C* c) { return c->GetProtocol(); }},
       {"Path", "/reports", u"", u"reports/", [](C* c) { return c->GetServerPath(); }},
       {"AdditionalJavaParam", "-Xmx1g", u"", u"-Xmx1g", [](C* c) { return c->GetAdditionalJavaParam(); }},
       {"AutoStart", "0", u"1", u"0", [](C* c) { return ValueText(c->GetAutoStart()); }},
       {"AutoClean", "0", u"1", u"0", [](C* c) { return ValueText(c->GetAutoClean()); }}});
}

TEST(BISettings, ProtocolAndPathAreNormalised) {
  // Spaces around the value and letter case do not matter, but a tab is not trimmed, so "\thttps"
  // is not recognised. Everything other than https becomes http, including an empty value and
  // "ftp".
  const std::pair<String, String> protocols[] = {
      {u" HTTPS ", u"https"}, {u"ftp", u"http"}, {u"", u"http"}, {u"Http", u"http"}, {u"\thttps", u"http"}};
  for (const auto& [value, expected] : protocols) EXPECT_EQ(TNxUlvexBIACE::NormalizeProtocol(value), expected);
  // The result is meant to follow a slash: one leading slash is removed and a closing one is added
  // if missing. Just one is removed, so "//x" gives "/x/". A path with nothing left stays empty
  // and gets no slash.
  const std::pair<String, String> paths[] = {{u"/reports", u"reports/"}, {u"/", u""},        {u"a/b/", u"a/b/"},
                                             {u"  ", u""},               {u"//x", u"/x/"}, {u" a ", u"a/"}};
  for (const auto& [value, expected] : paths) EXPECT_EQ(TNxUlvexBIACE::NormalizePath(value), expected);
}

TEST(BISettings, ServerNameFallsBackToTheClientsAndServerJoinsTheParts) {
  TFrameSandbox box("nx_bi_client");
  TSettingsUnderTest<INxUlvexBIACe, TNxUlvexBIACE> s;
  EXPECT_EQ(s->GetServerName(), u"");  // no client settings in the context
  // From here on the context offers client settings, and the fallback has a source.
  s.Register<INxUlvexClientACe, TNxUlvexClientACE>();
  // An empty ServerName in the BI section counts as not given, so app1 is taken from the client
  // section.
  box.Write("ULVEX.CFG", "[Client]\nServerName=app1\n[WexoBI]\nServerName=\n");
  s.Reload();
  EXPECT_EQ(s->GetServerName(), u"app1");
  // Joined from protocol, name, port and path. Protocol and port are the defaults http and 8081,
  // and the empty path adds nothing after the slash.
  EXPECT_EQ(s->GetServer(), u"http://app1:8081/");
  box.Write("ULVEX.CFG", "[Client]\nServerName=app2\n[WexoBI]\nProtocol=HTTPS\nPort=443\nPath=bi\n");
  // Reloads the client settings alone. The BI service took the name over when it loaded, so it
  // still answers app1 although the client settings already hold app2.
  IntfCast<INxCfgSectionACe>(GetExtension<INxUlvexClientACe>(s.Context()))->Reload();
  EXPECT_EQ(s->GetServerName(), u"app1");  // kept until the next load
  s.Reload();
  // The client settings were reloaded first, so this load picks up app2. HTTPS is lowered, "bi"
  // gains its closing slash, and the port is written out even though 443 is the usual one for
  // https.
  EXPECT_EQ(s->GetServer(), u"https://app2:443/bi/");
}

TEST(UnusedNumbersSettings, EveryKeyAndTheLowerBoundsWithWarnings) {
  TFrameSandbox box("nx_unused");
  using C = INxUlvexUnusedNumbersACe;
  // The file values lie above the lower bounds, for example 11 for CleanInterval with its minimum
  // of 10, so they come back unchanged. Values below the bounds follow in the second half.
  CheckKeyTable<C, TNxUlvexUnusedNumbersACe>(
      box, "UnusedNumbers",
      {{"CleanInterval", "11", u"20", u"11", [](C* c) { return ValueText(c->CleanInterval()); }},
       {"CleanCorrectedTimeDelta", "12", u"30", u"12", [](C* c) { return ValueText(c->CleanCorrectedTimeDelta()); }},
       {"NewOrdNumberTryInterval", "2", u"30", u"2", [](C* c) { return ValueText(c->NewOrdNumberTryInterval()); }},
       {"MaxProcessed", "3", u"20", u"3", [](C* c) { return ValueText(c->MaxProcessed()); }},
       {"CleanerDeactivate", "1", u"0", u"1", [](C* c) { return ValueText(c->CleanerDeactivate()); }}});

  TSettingsUnderTest<C, TNxUlvexUnusedNumbersACe> s;
  // There is no Reload after this line, so the service must load when the getters are first
  // called. That is also why its warnings fall into this capture.
  TLogCapture capture(box, "[UnusedNumbers]\nCleanInterval=5\nCleanCorrectedTimeDelta=x\nMaxProcessed=0\n"
                           "NewOrdNumberTryInterval=-4\n");
  // A number that is too low is raised to the bound, not replaced by the default: 5 gives 10 while
  // the default is 20. In the same way 0 and -4 become 1 below.
  EXPECT_EQ(s->CleanInterval(), 10);
  EXPECT_EQ(s->CleanCorrectedTimeDelta(), 30);  // not a number: the default, no warning
  EXPECT_EQ(s->MaxProcessed(), 1);
  EXPECT_EQ(s->NewOrdNumberTryInterval(), 1);
  // Fetched after the getters, since the load they trigger writes the warnings.
  const String text = capture.Text();
  EXPECT_NE(text.find(u"[UnusedNumbers] CleanInterval=5 is out of range, 10 is used"), String::npos) << StringToUtf8(text);
  EXPECT_NE(text.find(u"[UnusedNumbers] MaxProcessed=0 is out of range, 1 is used"), String::npos);
  EXPECT_NE(text.find(u"[UnusedNumbers] NewOrdNumberTryInterval=-4 is out of range, 1 is used"), String::npos);
  // A malformed value is replaced silently; warnings are for real numbers outside the range.
  EXPECT_EQ(text.find(u"CleanCorrectedTimeDelta"), String::npos);
}

TEST(SmallSettings, DataProtectionTasksAndScriptDebugger) {
  // One sandbox serves three tables. Each table rewrites the whole file, so the section of the
  // previous one is gone and cannot affect the next.
  TFrameSandbox box("nx_small");
  using D = INxUlvexDataProtectionACe;
  CheckKeyTable<D, TNxUlvexDataProtectionACe>(
      box, "DataProtection",
      {{"CacheLifeSpan", "100", u"36000", u"100", [](D* c) { return ValueText(c->GetCacheLifeSpan()); }}});
  using T = INxUlvexTasksACe;
  CheckKeyTable<T, TNxUlvexTasksACe>(
      box, "Tasks", {{"URL", "https://tasks", u"", u"https://tasks", [](T* c) { return c->GetURL(); }}});
  using S = INxUlvexScriptDebuggerACe;
  // The port key is written in capitals in this section, and its default differs from the 8081 of
  // the BI section.
  CheckKeyTable<S, TNxUlvexScriptDebuggerACe>(
      box, "ScriptDebugger",
      {{"IP", "10.0.0.1", u"localhost", u"10.0.0.1", [](S* c) { return c->GetIP(); }},
       {"PORT", "9000", u"8438", u"9000", [](S* c) { return ValueText(c->GetPort()); }},
       {"Enabled", "0", u"1", u"0", [](S* c) { return ValueText(c->GetEnabled()); }}});
}

TEST(ThreadPoolSettings, EveryKey) {
  TFrameSandbox box("nx_pool");
  using C = INxThreadPoolConfigACe;
  // ThreadMainCount and ThreadExecutingCount share the default 1, so the file gives them 4 and 2
  // to tell the two getters apart.
  CheckKeyTable<C, TNxThreadPoolConfigACe>(
      box, "AsynchronousTaskProcessing",
      {{"ThreadMaxAge", "60", u"300", u"60", [](C* c) { return ValueText(c->GetThreadMaxAge()); }},
       {"ThreadMainCount", "4", u"1", u"4", [](C* c) { return ValueText(c->GetThreadMainCount()); }},
       {"ThreadExecutingCount", "2", u"1", u"2", [](C* c) { return ValueText(c->GetThreadExecutingCount()); }}});
}

// A production build of the telemetry settings.
class TProductionTelemetry : public TNxUlvexTelemetryACe {
 protected:
  // The defaults depend on this virtual method, so overriding it is enough to get the production
  // values in a test whose base class reports a development build.
  TNxBuildKind BuildKind() override { return bkProduction; }
};

TEST(TelemetrySettings, EveryKeyInADevelopmentBuild) {
  TFrameSandbox box("nx_telemetry");
  using C = INxUlvexTelemetryACe;
  // The default addresses are asked from the class and not repeated as text. The one for MainURL
  // depends on the build kind, while the one for RoleURL takes no such argument.
  std::vector<TKeyRow<C>> rows = {
      {"Enabled", "0", u"1", u"0", [](C* c) { return ValueText(c->GetEnabled()); }},
      {"Timer", "5", u"60", u"5", [](C* c) { return ValueText(c->GetTimer()); }},
      {"MaximumRecordsForOneSend", "7", u"50", u"7", [](C* c) { return ValueText(c->GetMaximumRecordsForOneSend()); }},
      {"MainURL", "https://m", TNxUlvexTelemetryACe::DefaultMainURL(bkDevelopment), u"https://m",
       [](C* c) { return c->GetMainURL(); }},
      {"RoleURL", "https://r", TNxUlvexTelemetryACe::DefaultRoleURL(), u"https://r", [](C* c) { return c->GetRoleURL(); }},
      {"TrySendDays", "3", u"14", u"3", [](C* c) { return ValueText(c->GetTelemetryTrySendDays()); }},
      {"DataPreservationDays", "4", u"37", u"4", [](C* c) { return ValueText(c->GetTelemetryDataPreservationDays()); }},
      {"Labels", "a,b", u"", u"a,b", [](C* c) { return c->GetLabels(); }},
      {"AppServerConnectionsLogMaxTimeToSave", "9", u"600", u"9",
       [](C* c) { return ValueText(c->GetAppServerConnectionsLogMaxTimeToSave()); }},
  };
  // Adds two rows for every entry of the measurement table, so a new measurement is covered
  // without touching the test.
  for (int m = 0; m < cNxTelemetryMeasurementCount; ++m) {
    const auto measurement = static_cast<TNxTelemetryMeasurements>(m);
    const std::string id = StringToUtf8(cNxTelemetryMeasurements[m].ID);
    // Rule for a development build: measurements marked tmiWhenPossible default to 60 and all
    // others to 600, whatever longer interval they have in production.
    const Integer interval = cNxTelemetryMeasurements[m].Interval == tmiWhenPossible ? 60 : 600;
    // The file value is 100 plus the index, so every measurement expects its own number and a
    // mixed-up index shows. The getter captures the measurement by value because the row outlives
    // this pass of the loop.
    rows.push_back({id + ".Interval", std::to_string(100 + m), IntToStr(interval), IntToStr(100 + m),
                    [measurement](C* c) { return ValueText(c->GetInterval(measurement)); }});
    rows.push_back({id + ".RaiseException", "boom" + std::to_string(m), u"", u"boom" + IntToStr(m),
                    [measurement](C* c) { return c->GetRaiseException(measurement); }});
  }
  CheckKeyTable<C, TNxUlvexTelemetryACe>(box, "Telemetry", rows);
}

TEST(TelemetrySettings, DefaultsByBuildKindAndTheDefaultCheck) {
  TFrameSandbox box("nx_telemetry_defaults");
  // Two services side by side without a file differ in the build kind alone, so every difference
  // between their values comes from it.
  TSettingsUnderTest<INxUlvexTelemetryACe, TNxUlvexTelemetryACe> dev;
  EXPECT_EQ(dev->GetInterval(tmCrashInfo), 60);
  EXPECT_EQ(dev->GetInterval(tmFirmParameters), 600);
  EXPECT_TRUE(dev->IsSetDefaultValues());
  TSettingsUnderTest<INxUlvexTelemetryACe, TProductionTelemetry> prod;
  // Intervals in seconds: ten minutes, an hour, a day, a week (7 * 86400 = 604800) and thirty days
  // (30 * 86400 = 2592000).
  const std::pair<TNxTelemetryMeasurements, Integer> production[] = {
      {tmCrashInfo, 600}, {tmBasicPerformance, 3600}, {tmOSVersion, 86400}, {tmFirmParameters, 604800},
      {tmUsedSitesActions, 2592000}};
  for (auto [m, seconds] : production) EXPECT_EQ(prod->GetInterval(m), seconds) << int(m);
  EXPECT_EQ(prod->GetTimer(), 600);
  EXPECT_EQ(prod->GetAppServerConnectionsLogMaxTimeToSave(), 86400);
  EXPECT_NE(prod->GetMainURL(), dev->GetMainURL());
  // The check compares with the defaults of the service's own build kind. Measured against the
  // development values, the production timer of 600 would count as changed.
  EXPECT_TRUE(prod->IsSetDefaultValues());

  // Values are compared, not the presence of keys: Timer=60 is written but equals the default, so
  // it still counts as default. Labels and RaiseException are left out of the comparison.
  // Addresses are compared exactly, so one added slash is a change.
  const std::pair<std::string, bool> cases[] = {
      {"Labels=x\ncrashinfo.RaiseException=y\n", true},
      {"Timer=61\n", false},
      {"Timer=60\n", true},
      {"usedsiteactions.Interval=1\n", false},
      {"Enabled=0\n", false},
      {"MainURL=" + StringToUtf8(TNxUlvexTelemetryACe::DefaultMainURL(bkDevelopment)) + "/\n", false},
  };
  for (const auto& [text, expected] : cases) {
    box.Write("ULVEX.CFG", "[Telemetry]\n" + text);
    // The same service is used for all cases. A reload returns keys missing from the new file to
    // their defaults, so no case inherits from the one before.
    dev.Reload();
    EXPECT_EQ(dev->IsSetDefaultValues(), expected) << text;
  }
  // A build kind outside the enumeration raises an assertion, whereas a measurement outside its
  // range, in the next line, raises the argument exception. Code that catches one does not catch
  // the other.
  EXPECT_THROW(TNxUlvexTelemetryACe::DefaultTimer(static_cast<TNxBuildKind>(2)), EAssertionFailed);
  EXPECT_THROW(dev->GetInterval(static_cast<TNxTelemetryMeasurements>(12)), EArgumentOutOfRangeException);
}

// Numbers at the ends of 32 bits through the file: a value within 32 bits is kept (bounded
// keys raised to their minimum), one beyond them is malformed and gives the default; a
// negative worker age is the unsigned number of the same bits.
TEST(SettingsExtremes, NumbersAtTheEndsOf32Bits) {
  TFrameSandbox box("nx_settings_extremes");
  // One text written to five keys of five services, with the result expected from each. The
  // columns are strings because maxAge is unsigned and its results can exceed the signed range.
  struct Row {
    std::string value;
    String cleanInterval, cacheLifeSpan, port, maxAge, stackCount;
  };
  // CleanInterval shows the two rules side by side: -1 is a valid number below the minimum and is
  // raised to 10, while 2147483648 does not fit, counts as malformed and gives the default 20. For
  // maxAge, -1 keeps its bits and reads as 4294967295. Hexadecimal follows the same limits:
  // 0x7FFFFFFF is the largest value accepted and 0x100000000 is too large.
  const Row rows[] = {
      {"2147483647", u"2147483647", u"2147483647", u"2147483647", u"2147483647", u"2147483647"},
      {"-2147483648", u"10", u"-2147483648", u"-2147483648", u"2147483648", u"-2147483648"},
      {"0x7FFFFFFF", u"2147483647", u"2147483647", u"2147483647", u"2147483647", u"2147483647"},
      {"-1", u"10", u"-1", u"-1", u"4294967295", u"-1"},
      {"2147483648", u"20", u"36000", u"8081", u"300", u"1000"},
      {"-2147483649", u"20", u"36000", u"8081", u"300", u"1000"},
      {"9223372036854775808", u"20", u"36000", u"8081", u"300", u"1000"},
      {"0x100000000", u"20", u"36000", u"8081", u"300", u"1000"},
  };
  TSettingsUnderTest<INxUlvexUnusedNumbersACe, TNxUlvexUnusedNumbersACe> unused;
  TSettingsUnderTest<INxUlvexDataProtectionACe, TNxUlvexDataProtectionACe> protection;
  TSettingsUnderTest<INxUlvexBIACe, TNxUlvexBIACE> bi;
  TSettingsUnderTest<INxThreadPoolConfigACe, TNxThreadPoolConfigACe> pool;
  TSettingsUnderTest<INxUlvexClientACe, TNxUlvexClientACE> client;
  for (const Row& r : rows) {
    const std::string& v = r.value;
    // The same text goes under a different key in each of the five sections, so one file per row
    // feeds all services.
    box.Write("ULVEX.CFG", "[UnusedNumbers]\nCleanInterval=" + v + "\n[DataProtection]\nCacheLifeSpan=" + v +
                               "\n[WexoBI]\nPort=" + v + "\n[AsynchronousTaskProcessing]\nThreadMaxAge=" + v +
                               "\n[Client]\nScriptingStackCount=" + v + "\n");
    // Each service keeps its own loaded values, so all five have to be reloaded; one left out
    // would still answer with the previous row.
    unused.Reload();
    protection.Reload();
    bi.Reload();
    pool.Reload();
    client.Reload();
    EXPECT_EQ(ValueText(unused->CleanInterval()), r.cleanInterval) << v;
    EXPECT_EQ(ValueText(protection->GetCacheLifeSpan()), r.cacheLifeSpan) << v;
    EXPECT_EQ(ValueText(bi->GetPort()), r.port) << v;
    EXPECT_EQ(ValueText(pool->GetThreadMaxAge()), r.maxAge) << v;
    EXPECT_EQ(ValueText(client->ScriptingStackCount()), r.stackCount) << v;
  }
}

}  // namespace

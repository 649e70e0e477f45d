/*
 * Gives the framework one front for processes, threads, environment, names, clocks, memory figures
 * and small text helpers, largely by passing calls on to nx_os. Several services that cannot be
 * offered here set errno to ENOSYS and return false, 0 or an empty text, which GetLastError then
 * explains. The user and machine names and the WMI helper are cached per thread and released by a
 * finalizer that a static object registers at start-up; the guard flag, the idle start and the
 * callstack provider are shared by the whole process. GetProcInfo gets its figures from
 * TNxWMIHelper, which answers a few fixed queries from system counters.
 */
#include "nx/zud/system/iZUDSystem.h"

#include "nx/zud/runtime/Thread.Vars.h"
#include "nx/zud/text/iZUDStrings.h"
#include "platform/os/DebugOutput.h"
#include "platform/files/Files.h"
#include "platform/os/Module.h"
#include "platform/files/SpecialFolders.h"
#include "platform/os/SystemInfo.h"
#include "platform/os/Ticks.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace {

// ---------------------------------------------------------------------------
// Class-level state

std::atomic<bool> gGuardStarted{false};
// Tick count of the last ResetAppIdleTime; 0 means there was none yet.
std::atomic<UInt64> gAppIdleStart{0};
Integer gProcessorCount = 1;

// Created on first use, so it can be taken from a static initialiser that runs before this file's
// own.
std::mutex& CallstackLock() {
  static std::mutex m;
  return m;
}
ZUDSystem::TGetCallstack& CallstackProvider() {
  static ZUDSystem::TGetCallstack provider;
  return provider;
}

// ---------------------------------------------------------------------------
// Per-thread state: the cached names and the thread's WMI helper.

struct TThreadCache {
  String userName;
  String machineName;
  // One helper per thread, because it remembers the processor counters of its last total query; a
  // shared one would mix the intervals of different callers.
  std::unique_ptr<TNxWMIHelper> wmi;
};

using TThreadCacheObject = TThreadObject<TThreadCache, TThreadCache>;

TThreadCache& ThreadCache() { return TThreadCacheObject::Get(); }

void FinalizeThreadCache() { TThreadCacheObject::Release(); }

// Sets the start values and registers the per-thread clean-up during static initialisation. The
// destructor takes the registration back and drops the provider, so neither outlives this unit.
struct TZUDSystemUnit {
  TZUDSystemUnit() {
    gGuardStarted = false;
    gAppIdleStart = 0;
    gProcessorCount = nx_os::ProcessorCount();
    RegisterThreadFinalizeProc(FinalizeThreadCache);
  }
  ~TZUDSystemUnit() {
    UnregisterThreadFinalizeProc(FinalizeThreadCache);
    std::lock_guard<std::mutex> g(CallstackLock());
    CallstackProvider() = nullptr;
  }
} gZUDSystemUnit;

void NotAvailable() { errno = ENOSYS; }

// Environment value without expansion; empty counts as not set.
String RawEnv(const char16_t* name) { return nx_os::GetEnvVar(name); }

bool InRemoteSession() {
  String session = RawEnv(u"SESSIONNAME");
  // Both variables are needed: SESSIONNAME present and other than "Console", and a CLIENTNAME to
  // go with it.
  return !session.empty() && !SameText(session, u"Console") && !RawEnv(u"CLIENTNAME").empty();
}

}  // namespace

// ===========================================================================
// Running programs and process services

bool ZUDSystem::ExecFile(const String& ACmdLine, bool AHide, bool AWait) {
  // The caller never sees the process information, so it is closed here; after a failed start
  // there is nothing to close.
  TProcessInformation info;
  bool result = ExecFile(ACmdLine, AHide, AWait, info, false);
  if (result) nx_os::CloseProcess(info);
  return result;
}

bool ZUDSystem::ExecFile(const String& ACmdLine, bool AHide, bool AWait, TProcessInformation& AProcessInfo,
                         bool ACloseOnTerminate, Cardinal ATimeoutMs) {
  std::vector<String> args;
  try {
    args = nx_os::SplitCommandLine(ACmdLine);
  } catch (const Exception&) {
    // A command line that cannot be split counts as a failed start: false with errno EINVAL and
    // cleared process information, not an exception.
    AProcessInfo = TProcessInformation{};
    errno = EINVAL;
    return false;
  }
  return ExecFile(args, AHide, AWait, AProcessInfo, ACloseOnTerminate, ATimeoutMs);
}

bool ZUDSystem::ExecFile(const std::vector<String>& AArgs, bool AHide, bool AWait, TProcessInformation& AProcessInfo,
                         bool ACloseOnTerminate, Cardinal ATimeoutMs) {
  nx_os::TSpawnOptions options;
  options.EndWithThisProcess = ACloseOnTerminate;
  // A group of its own is asked for where this program may have to end the child: together with
  // itself, or after a finite timeout. A group can be signalled as a whole, including programs the
  // child has started. An endless wait without ACloseOnTerminate needs none.
  options.OwnProcessGroup = ACloseOnTerminate || (AWait && ATimeoutMs != INFINITE);
  if (!nx_os::SpawnProcess(AArgs, options, AProcessInfo)) return false;
  // The result tells only that the start succeeded; it is true as well after a wait that ran into
  // the timeout.
  if (AWait) nx_os::WaitOrStop(AProcessInfo, ATimeoutMs);
  return true;
}

void ZUDSystem::RunConsoleApp(const String& ACommandLine, const TConsoleOutput& AOutput, bool AShowWindow,
                              Cardinal ATimeoutMs) {
  // Shared by both ways of failing, so the caller gets the same exception whether the line cannot
  // be split or the program does not start.
  auto startFailed = [&]() { return Exception(u"Create process \"" + ACommandLine + u"\" failed."); };
  std::vector<String> args;
  try {
    args = nx_os::SplitCommandLine(ACommandLine);
  } catch (const Exception&) {
    throw startFailed();
  }
  TProcessInformation info;
  nx_os::TCaptureResult result;
  if (!nx_os::RunCapturing(args, AOutput, ATimeoutMs, info, result)) throw startFailed();
  // Raised after the run, so output that arrived before the timeout has already been handed to
  // AOutput.
  if (result == nx_os::TCaptureResult::crTimeout)
    throw Exception(Format(u"Process \"%s\" did not end within %u ms and was stopped.", {ACommandLine, ATimeoutMs}));
}

void ZUDSystem::RunConsoleApp(const String& ACommandLine, String& AOutput, bool AShowWindow, Cardinal ATimeoutMs) {
  // Collected as bytes and decoded once at the end, because a block may stop in the middle of a
  // UTF-8 character. When the run raises, AOutput keeps its former value.
  std::string bytes;
  RunConsoleApp(
      ACommandLine, [&](const Byte* data, size_t count) { bytes.append(reinterpret_cast<const char*>(data), count); },
      AShowWindow, ATimeoutMs);
  AOutput = Utf8ToString(bytes);
}

void ZUDSystem::TerminateAppByWexoGuard(Cardinal AProcessID, Integer ATimeout, Integer AExitCode) {
  // The exchange tests and sets in one step, so of several threads only one gets past. The flag is
  // not reset afterwards: later calls return without touching errno.
  if (gGuardStarted.exchange(true)) return;
  // The guard program exists only on Windows; as with a failed start, nothing else happens.
  NotAvailable();
}

void ZUDSystem::TerminateAppByWexoGuard(Integer ATimeout, Integer AExitCode) {
  TerminateAppByWexoGuard(static_cast<Cardinal>(GetCurrentProcessId()), ATimeout, AExitCode);
}

String ZUDSystem::RegisterAxLib(const String& ALibraryPath, TRegAction ARegAction, bool ASilent) {
  // The error code is set in silent mode too, where it is the only sign of the failure besides the
  // empty result.
  NotAvailable();
  if (ASilent) return {};
  static const char16_t* const procNames[] = {u"DllRegisterServer", u"DllUnregisterServer"};
  throw ENotSupportedException(Format(u"%s of \"%s\" is not available on this platform",
                                      {String(procNames[ARegAction == raUnreg ? 1 : 0]), ALibraryPath}));
}

bool ZUDSystem::StartNTService(const String& AServiceName) {
  NotAvailable();
  return false;
}

bool ZUDSystem::IsNTServiceRunning(const String& AServiceName) {
  NotAvailable();
  return false;
}

bool ZUDSystem::ForceForegroundWindow(NativeUInt hWnd) {
  NotAvailable();
  return false;
}

void ZUDSystem::SetRetrieveCallstack(const TGetCallstack& AGetCallstack) {
  std::lock_guard<std::mutex> g(CallstackLock());
  CallstackProvider() = AGetCallstack;
}

String ZUDSystem::GetCallstack(NativeUInt AThreadHandle) {
  // The provider is copied under the lock but called outside it. Called inside, one that itself
  // uses SetRetrieveCallstack would block for ever, since the mutex is not recursive, and a slow
  // one would hold up other threads.
  TGetCallstack provider;
  {
    std::lock_guard<std::mutex> g(CallstackLock());
    provider = CallstackProvider();
  }
  if (!provider) return {};
  return provider(AThreadHandle);
}

// Runs the exit handlers and the destructors of static objects, gZUDSystemUnit among them, but
// does not unwind the stack: local objects of the callers are not destroyed.
void ZUDSystem::ExitProcess(Cardinal AExitCode) { std::exit(static_cast<int>(AExitCode)); }

void ZUDSystem::ExitThread(Integer AExitCode) { nx_os::ExitCurrentThread(AExitCode); }

Cardinal ZUDSystem::BeginThread(void* SecurityAttributes, Cardinal StackSize, TThreadFunc ThreadFunc,
                                void* Parameter, Cardinal CreationFlags, Cardinal& ThreadId) {
  // SecurityAttributes has no effect; the other arguments are passed on.
  return nx_os::StartThread(StackSize, ThreadFunc, Parameter, CreationFlags, ThreadId);
}

void ZUDSystem::Sleep(Cardinal dwMilliseconds) { nx_os::SleepMs(dwMilliseconds); }

NativeUInt ZUDSystem::GetCurrentProcessId() { return nx_os::CurrentProcessId(); }

Cardinal ZUDSystem::GetCurrentThreadId() { return nx_os::CurrentThreadId(); }

String ZUDSystem::ThreadIDToHex(UInt64 AThreadID, Integer ASize) {
  // ASize counts bytes, each giving two digits: 4 asks for 8 digits, 8 for 16.
  if (ASize != 4 && ASize != 8) throw EArgumentOutOfRangeException(u"ASize must be 4 or 8");
  return IntToHex(AThreadID, 2 * ASize);
}

String ZUDSystem::GetDLLName(NativeUInt AHInstance) {
  return ModuleFileNameOf(reinterpret_cast<const void*>(AHInstance));
}

void ZUDSystem::FreeConsole() {}

// ===========================================================================
// Machine, user, environment and system version

String ZUDSystem::GetUserName() {
  TThreadCache& c = ThreadCache();
  // Empty means not yet known, so a lookup that gave nothing is repeated at the next call.
  if (c.userName.empty()) c.userName = nx_os::UserName();
  return c.userName;
}

bool ZUDSystem::GetUserNameEx(Cardinal NameFormat, char16_t* lpNameBuffer, Cardinal* nSize) {
  NotAvailable();
  return false;
}

bool ZUDSystem::IsLoggedInDomain() {
  NotAvailable();
  return false;
}

NativeUInt ZUDSystem::GetAccessToken() {
  NotAvailable();
  return 0;
}

bool ZUDSystem::GetDomainAndUser(String& AUser, String& ADomain, String& ADomainID) {
  // Cleared first, so that a failure leaves no old values behind. On success the host name stands
  // in for the domain, and ADomainID stays empty.
  AUser.clear();
  ADomain.clear();
  ADomainID.clear();
  String user = nx_os::UserName();
  if (user.empty()) return false;
  AUser = user;
  ADomain = GetHostComputerName();
  return true;
}

String ZUDSystem::GetHostComputerName() { return nx_os::HostName(); }

String ZUDSystem::GetMachineName() {
  TThreadCache& c = ThreadCache();
  // WEXO_NET wins over everything; otherwise a remote session gives host and client, such as
  // "HOST.PC7", and a local one the host alone. The result is kept for the thread, so later
  // changes to these variables do not show in it.
  if (c.machineName.empty()) {
    String name = GetHostComputerName();
    String office = RawEnv(u"WEXO_NET");
    if (!office.empty())
      name = office;
    else if (InRemoteSession())
      name = name + u"." + RawEnv(u"CLIENTNAME");
    c.machineName = name;
  }
  return c.machineName;
}

String ZUDSystem::GetSessionClientName() {
  // The same precedence as in GetMachineName, but without the host as a fallback and without a
  // cache: the environment is read at each call.
  String office = RawEnv(u"WEXO_NET");
  if (!office.empty()) return office;
  if (InRemoteSession()) return RawEnv(u"CLIENTNAME");
  return {};
}

String ZUDSystem::GetEnvironmentVariable(const String& AName) {
  String value = nx_os::GetEnvVar(AName);
  // An unset variable and an empty one look the same here; NALJclUtils::GetEnvironmentVar tells
  // them apart.
  if (value.empty()) return {};
  return nx_os::ExpandEnvironmentStrings(value);
}

bool ZUDSystem::SetEnvironmentVar(const String& Name, const String& Value) { return nx_os::SetEnvVar(Name, Value); }

String ZUDSystem::GetTempDir() { return nx_os::TempDir(); }

String ZUDSystem::GetCurrentDir() { return nx_os::CurrentDir(); }

String ZUDSystem::GetUserAppDataPath() { return XdgBaseDir(xdgConfig); }

String ZUDSystem::GetUserWexoAppDataPath() {
  String base = GetUserAppDataPath();
  if (base.empty()) return {};  // never a folder at the root of the file system
  return base + u"/Wexo Software";
}

String ZUDSystem::GetDefaultBrowser() { return nx_os::DefaultBrowserCommand(); }

String ZUDSystem::PlatformName() {
  String name = nx_os::OSVersion().Name;
  if (name == u"Linux") return u"Linux";
  // Only the beginning is compared, so "Windows 10" counts too; a system with another name gives
  // an empty text.
  if (name.rfind(u"Windows", 0) == 0) return u"Windows";
  return {};
}

String ZUDSystem::OperationSystemVersionName() { return nx_os::OSVersion().Name; }

String ZUDSystem::OperationSystemVersion() {
  nx_os::TOSVersion v = nx_os::OSVersion();
  return Format(u"%d.%d Build: %d, SP: %d.%d", {v.Major, v.Minor, v.Build, 0, 0});
}

ZUDSystem::TWindowsVersion ZUDSystem::GetWindowsVersion() { return wvUnknown; }

// Empty as long as GetWindowsVersion answers wvUnknown, which has no text.
String ZUDSystem::GetWindowsVersionStr() { return WindowsVersionText(GetWindowsVersion()); }

String ZUDSystem::WindowsVersionText(TWindowsVersion AVersion, Cardinal AMinor) {
  switch (AVersion) {
    case wvWin95: return u"Windows 95";
    case wvWin95OSR2: return u"Windows 95 OSR2";
    case wvWin98: return u"Windows 98";
    case wvWin98SE: return u"Windows 98 SE";
    case wvWinME: return u"Windows ME";
    case wvWinNT31:
    case wvWinNT35:
    // The constant gives only the major version; the number after the point comes from AMinor, so
    // 51 gives "Windows NT 3.51".
    case wvWinNT351: return Format(u"Windows NT 3.%u", {AMinor});
    case wvWinNT4: return Format(u"Windows NT 4.%u", {AMinor});
    case wvWin2000: return u"Windows 2000";
    case wvWinXP: return u"Windows XP";
    case wvWin2003: return u"Windows Server 2003";
    case wvWinXP64: return u"Windows XP x64";
    case wvWin2003R2: return u"Windows Server 2003 R2";
    case wvWinVista: return u"Windows Vista";
    case wvWinServer2008: return u"Windows Server 2008";
    case wvWin7: return u"Windows 7";
    case wvWinServer2008R2: return u"Windows Server 2008 R2";
    case wvWin8: return u"Windows 8";
    case wvWin81: return u"Windows 8.1";
    case wvWin10: return u"Windows 10";
    case wvUnknown: break;
  }
  return {};
}

// Compares by position in the enumeration, so new versions must be added there in ascending order.
bool ZUDSystem::WindowsVersionHigherThanVista() { return GetWindowsVersion() >= wvWinVista; }

bool ZUDSystem::RunningOnNT() { return false; }

bool ZUDSystem::IsWindows64bit() { return true; }

// ===========================================================================
// Times, memory figures and process measurements

Cardinal ZUDSystem::GetTickCount() { return ::GetTickCount(); }

UInt64 ZUDSystem::GetTickCount64() { return ::GetTickCount64(); }

Cardinal ZUDSystem::GetIdleTime() { return 0; }

void ZUDSystem::ResetAppIdleTime() { gAppIdleStart = GetTickCount64(); }

Cardinal ZUDSystem::GetAppIdleTime() {
  // Read once: another thread may reset it between the test for 0 and the subtraction.
  // Milliseconds become whole seconds, so 7900 ms give 7.
  UInt64 start = gAppIdleStart;
  if (start == 0) return 0;
  return static_cast<Cardinal>((GetTickCount64() - start) / 1000);
}

bool ZUDSystem::QueryPerformanceCounter(Int64& APerformanceCount) {
  APerformanceCount = nx_os::PerformanceCounter();
  return true;
}

bool ZUDSystem::QueryPerformanceFrequency(Int64& AFrequency) {
  AFrequency = nx_os::PerformanceFrequency;
  return true;
}

namespace {
// Stops at the largest value instead of wrapping: 5 GiB would otherwise come out as 1 GiB.
Cardinal Saturated(UInt64 v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<Cardinal>(v); }
UInt64 OwnResidentBytes() {
  auto f = nx_os::ProcessFigures(nx_os::CurrentProcessId());
  return f ? f->ResidentBytes : 0;
}
}  // namespace

Cardinal ZUDSystem::WorkingSetSize() { return Saturated(OwnResidentBytes()); }

Cardinal ZUDSystem::PageFileUsage() {
  auto f = nx_os::ProcessFigures(nx_os::CurrentProcessId());
  return f ? Saturated(f->PrivateBytes) : 0;
}

String ZUDSystem::WorkingSetSizeHuman() { return WorkingSetSizeHuman(OwnResidentBytes()); }

String ZUDSystem::WorkingSetSizeHuman(UInt64 ABytes) {
  // Each unit holds up to just below 1024 of itself: 1536 bytes are shown as 1.5 KB, and 1048575
  // bytes are still KB.
  double n = static_cast<double>(ABytes);
  if (ABytes < 1024ull) return Format(u"%d bytes", {static_cast<Int64>(ABytes)});
  if (ABytes < 1048576ull) return Format(u"%f KB", {n / 1024});
  if (ABytes < 1073741824ull) return Format(u"%f MB", {n / 1048576});
  if (ABytes < 1099511627776ull) return Format(u"%f GB", {n / 1073741824});
  return Format(u"%f TB", {n / 1099511627776.0});
}

ZUDSystem::TProcInfo ZUDSystem::GetProcInfo(Int64 APID) {
  TProcInfo r;
  // Takes two samples and compares them, so the call blocks its thread for at least 750 ms.
  r.Clear();
  TThreadCache& c = ThreadCache();
  if (!c.wmi) c.wmi = std::make_unique<TNxWMIHelper>();
  const String query = Format(
      u"SELECT PercentProcessorTime, PercentUserTime, WorkingSet, WorkingSetPeak, ThreadCount FROM "
      u"Win32_PerfRawData_PerfProc_Process WHERE (idprocess=%d)",
      {APID});
  // The fixed indices below follow this order: 0 is the processor time, 2 the working set, 3 its
  // peak and 4 the thread count. A change here must be carried over to them.
  const std::vector<String> props = {u"PercentProcessorTime", u"PercentUserTime", u"WorkingSet", u"WorkingSetPeak",
                                     u"ThreadCount"};
  std::vector<Int64> s1 = c.wmi->WMISelectProperties(query, props);
  Sleep(750);
  std::vector<Int64> s2 = c.wmi->WMISelectProperties(query, props);
  // Times count units of 100 ns, so 750 ms are 7,500,000 of them and dividing by 75,000 gives
  // percent of one processor: a difference of 3,750,000 is 50. A process busy on several
  // processors can exceed 100. The divisor has to change with the Sleep above.
  r.CPU = std::llrint(double(s2[0] - s1[0]) / 75000.0);
  r.WorkingSet = std::llrint(double(s1[2]) / 1024.0);
  r.WorkingSetPeak = std::llrint(double(s1[3]) / 1024.0);
  r.ThreadCount = s1[4];
  // 10,000 units of 100 ns make one millisecond.
  r.ProcessorTime = std::llrint(double(s2[0]) / 10000.0);
  std::vector<Int64> total = c.wmi->WMISelectProperties(
      u"SELECT PercentProcessorTime FROM Win32_PerfFormattedData_PerfOS_Processor WHERE name = '_Total'",
      {u"PercentProcessorTime"});
  // Brought to the scale of CPU, where one busy processor is 100: a machine with 8 processors at
  // 25 percent gives 200.
  r.CPUTotal = gProcessorCount * total[0];
  return r;
}

// ---------------------------------------------------------------------------
// TNxWMIHelper

namespace {

String UpperAscii(StringView s) { return UpperCase(s); }

// The word after "FROM" and the text after "WHERE" of a WQL select.
bool ParseSelect(const String& wql, String& cls, String& where) {
  // Keywords are sought in the upper-case copy, but the parts are cut from the original at the
  // same positions, so the conversion must not change the length.
  String up = UpperAscii(wql);
  size_t from = up.find(u" FROM ");
  if (up.rfind(u"SELECT ", 0) != 0 || from == String::npos) return false;
  // Skips the 6 characters of " FROM ". For "SELECT A FROM X WHERE (idprocess=5)" the class
  // becomes "X" and the condition " (idprocess=5)".
  size_t b = from + 6;
  while (b < up.size() && up[b] == u' ') ++b;
  size_t e = b;
  while (e < up.size() && up[e] != u' ' && up[e] != u'(') ++e;
  cls = wql.substr(b, e - b);
  size_t w = up.find(u" WHERE", e);
  where = w == String::npos ? String() : wql.substr(w + 6);
  return !cls.empty();
}

// "(idprocess=4711)" and the like: the whole number after the named field.
bool WhereNumber(const String& where, StringView field, Int64& value) {
  // Blanks and brackets are dropped everywhere: " (idprocess=4711)" becomes "IDPROCESS=4711", and
  // "4711" is left after the key. A further condition stays attached to the digits, so the
  // conversion fails and the query is refused.
  String compact;
  for (char16_t ch : UpperAscii(where))
    if (ch != u' ' && ch != u'(' && ch != u')') compact.push_back(ch);
  String key = UpperAscii(field) + u"=";
  if (compact.rfind(key, 0) != 0) return false;
  String digits = compact.substr(key.size());
  return !digits.empty() && TryStrToInt64(digits, value);
}

}  // namespace

std::vector<Int64> TNxWMIHelper::WMISelectProperties(const String& AWQL, const std::vector<String>& AProperties) {
  // Values stand in the order of AProperties. An unreadable query, another class, another
  // condition or an unknown property raises instead of giving zeros.
  std::vector<Int64> result(AProperties.size(), 0);
  String cls, where;
  if (!ParseSelect(AWQL, cls, where)) throw EOleError(u"Invalid query: " + AWQL);

  if (SameText(cls, u"Win32_PerfRawData_PerfProc_Process")) {
    Int64 pid = 0;
    if (!WhereNumber(where, u"idprocess", pid))
      throw EOleError(u"Only queries for one process (idprocess=<id>) are available: " + AWQL);
    // Empty when the process does not exist. The property names are still checked then, so a wrong
    // one raises either way.
    auto f = nx_os::ProcessFigures(pid);
    for (size_t i = 0; i < AProperties.size(); ++i) {
      const String& p = AProperties[i];
      Int64 v;
      if (SameText(p, u"PercentProcessorTime")) v = Int64(f ? f->UserTime100ns + f->KernelTime100ns : 0);
      else if (SameText(p, u"PercentUserTime")) v = Int64(f ? f->UserTime100ns : 0);
      else if (SameText(p, u"PercentPrivilegedTime")) v = Int64(f ? f->KernelTime100ns : 0);
      else if (SameText(p, u"WorkingSet")) v = Int64(f ? f->ResidentBytes : 0);
      else if (SameText(p, u"WorkingSetPeak")) v = Int64(f ? f->ResidentPeakBytes : 0);
      else if (SameText(p, u"PrivateBytes")) v = Int64(f ? f->PrivateBytes : 0);
      else if (SameText(p, u"ThreadCount")) v = f ? f->ThreadCount : 0;
      else if (SameText(p, u"IDProcess")) v = f ? pid : 0;
      else throw EVariantError(u"Property " + p + u" not found in " + cls);
      result[i] = v;  // no row (no such process): every value stays 0
    }
    return result;
  }

  if (SameText(cls, u"Win32_PerfFormattedData_PerfOS_Processor")) {
    String compact;
    for (char16_t ch : UpperAscii(where))
      if (ch != u' ' && ch != u'(' && ch != u')') compact.push_back(ch);
    if (compact != u"NAME='_TOTAL'")
      throw EOleError(u"Only the processor total (name = '_Total') is available: " + AWQL);
    nx_os::TCpuTimes now = nx_os::MachineCpuTimes();
    // The counters only run on, so the load is what was added since this helper's previous query:
    // 300 busy of 1200 in total give 25 percent. The new reading must be stored after the
    // subtraction, as the start of the next interval.
    UInt64 busy = now.Busy - fLastCpu.Busy, total = now.Total - fLastCpu.Total;
    fLastCpu = now;
    // Two queries in quick succession may see no progress at all; the test avoids dividing by
    // zero.
    Int64 percent = total == 0 ? 0 : std::llrint(100.0 * double(busy) / double(total));
    for (size_t i = 0; i < AProperties.size(); ++i) {
      if (!SameText(AProperties[i], u"PercentProcessorTime"))
        throw EVariantError(u"Property " + AProperties[i] + u" not found in " + cls);
      result[i] = percent;
    }
    return result;
  }

  throw EOleError(u"WMI class " + cls + u" is not available on this platform");
}

// ===========================================================================
// Thin wrappers

void ZUDSystem::NotImplemented() { throw ENotImplemented(u"not implemented"); }

Integer ZUDSystem::PosEx(const String& SubStr, const String& S, Cardinal Offset) {
  if (Offset > S.size()) return 0;  // also keeps a large offset from turning negative
  return ZUDString::PosEx(SubStr, S, static_cast<Integer>(Offset));
}

bool ZUDSystem::TextToFloat(const char16_t* Buffer, double& Value, TFloatValue ValueType,
                            const TFormatSettings& AFormatSettings) {
  if (::TextToFloat(Buffer, Value, ValueType, AFormatSettings)) return true;
  // A half-typed number, the decimal separator alone or after "-", reads as zero.
  StringView text = Buffer ? StringView(Buffer) : StringView();
  // With a comma as separator these are "," and "-,"; other text the platform function rejects
  // still fails.
  String sep(1, AFormatSettings.DecimalSeparator);
  if (text == sep || text == u"-" + sep) {
    Value = 0;
    return true;
  }
  return false;
}

namespace {
// Only a to z are folded, by the distance of 32 between the two cases; accented letters compare by
// their code.
char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
}  // namespace

Integer ZUDSystem::StrIComp(const char16_t* Str1, const char16_t* Str2) {
  if (!Str1) Str1 = u"";
  if (!Str2) Str2 = u"";
  for (;; ++Str1, ++Str2) {
    Integer d = Integer(FoldAscii(*Str1)) - Integer(FoldAscii(*Str2));
    // Testing one text for its end is enough: with no difference both characters are the
    // terminator.
    if (d != 0 || *Str1 == 0) return d;
  }
}

Integer ZUDSystem::StrLComp(const char16_t* Str1, const char16_t* Str2, Cardinal MaxLen) {
  if (!Str1) Str1 = u"";
  if (!Str2) Str2 = u"";
  for (Cardinal i = 0; i < MaxLen; ++i) {
    Integer d = Integer(Str1[i]) - Integer(Str2[i]);
    // Stopping at the terminator keeps the loop inside texts shorter than MaxLen; a MaxLen of 0
    // makes any two texts equal.
    if (d != 0 || Str1[i] == 0) return d;
  }
  return 0;
}

Integer ZUDSystem::AnsiIndexText(const String& AText, const std::vector<String>& AValues) {
  for (size_t i = 0; i < AValues.size(); ++i) {
    UErrorCode err = U_ZERO_ERROR;
    const String& v = AValues[i];
    // Full Unicode case folding, independent of the locale, so "STRASSE" matches "straße". The
    // first match wins when values repeat.
    int32_t cmp = u_strCaseCompare(reinterpret_cast<const UChar*>(AText.data()), int32_t(AText.size()),
                                   reinterpret_cast<const UChar*>(v.data()), int32_t(v.size()), U_FOLD_CASE_DEFAULT,
                                   &err);
    if (U_SUCCESS(err) && cmp == 0) return static_cast<Integer>(i);
  }
  return -1;
}

// Points into S itself, so it holds only while S lives and is not changed.
const char16_t* ZUDSystem::AnsiLastChar(const String& S) { return S.empty() ? nullptr : &S.back(); }

void ZUDSystem::FmtStr(String& Result, const String& AFormat, TVarRecs Args) { Result = Format(AFormat, Args); }

String ZUDSystem::AnsiExtractQuotedStr(const char16_t*& Src, char16_t Quote) {
  // Without an opening quote Src is not moved. For 'it''s' x with the single quote the result is
  // it's and Src stops at the blank before x; without a closing quote everything up to the
  // terminator is taken.
  if (!Src || *Src != Quote) return {};
  String out;
  ++Src;
  while (*Src) {
    if (*Src == Quote) {
      ++Src;
      if (*Src != Quote) break;  // closing quote; a doubled one stands for one
    }
    out.push_back(*Src);
    ++Src;
  }
  return out;
}

String ZUDSystem::Format(const String& AFormat, TVarRecs Args) { return ::Format(AFormat, Args, FormatSettings()); }

String ZUDSystem::Format(const String& AFormat, TVarRecs Args, const TFormatSettings& AFormatSettings) {
  return ::Format(AFormat, Args, AFormatSettings);
}

String ZUDSystem::SysErrorMessage(Integer ErrorCode) { return nx_os::ErrorText(ErrorCode); }

String ZUDSystem::ExceptionErrorMessage(const TObject* AExceptObject, const void* AExceptAddr) {
  if (!AExceptObject) return {};
  String module = AExceptAddr ? ExtractFileName(ModuleFileNameOf(AExceptAddr)) : String();
  String message = ExceptionMessageOf(AExceptObject);
  // Compares character codes: a message ending in a letter or digit gets a period, while one
  // ending in ".", "!" or ")" stays as it is.
  if (!message.empty() && message.back() > u'.') message += u".";
  String text = ::Format(u"Exception %s in module %s at %p.\n%s",
                         {AExceptObject->ClassName(), module, AExceptAddr, message}, FormatSettings());
  // Limits the whole text, heading included, so a long message loses its end.
  if (text.size() > 4095) text.resize(4095);
  return text;
}

// errno belongs to the calling thread and may be overwritten by the next library call, so ask
// right after the failure.
Cardinal ZUDSystem::GetLastError() { return static_cast<Cardinal>(errno); }

bool ZUDSystem::IsMainThread() { return nx_os::IsMainThread(); }

bool ZUDSystem::ODS(const String& AString) {
  nx_os::DebugOutput(AString);
  return true;
}

bool ZUDSystem::ODS(const String& AString, TVarRecs AParams) { return ODS(Format(AString, AParams)); }

bool ZUDSystem::ODS(Integer ANumber) { return ODS(IntToStr(ANumber)); }

bool ZUDSystem::ODSD(const String& AString) { return true; }

// Nothing is put out, yet the text is still formatted, so the cost and any exception from a wrong
// format remain.
bool ZUDSystem::ODSD(const String& AString, TVarRecs AParams) { return ODSD(Format(AString, AParams)); }

bool ZUDSystem::ODSD(Integer ANumber) { return ODSD(IntToStr(ANumber)); }

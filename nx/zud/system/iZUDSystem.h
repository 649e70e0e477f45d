// ZUDSystem: the runtime library's operating-system services as one static helper
// class: starting programs and waiting for them, threads and processes, the machine,
// the user and the environment, the system's version, tick counts, memory and
// processor figures, and thin wrappers over the runtime's string and formatting
// routines. Every member is a thin, stateless layer over platform/.
//
// Members that only make sense on Windows (service control, COM server registration,
// the foreground window, the guard program, domain logins and access tokens) keep
// their signatures; they report that they are not available here (False, 0, empty,
// or ENotSupportedException where the caller asked to be told), with the last error
// set to ENOSYS.
#pragma once

#include "platform/os/Process.h"
#include "platform/runtime/SysUtils.h"
#include "platform/os/SystemInfo.h"
#include "platform/os/Threads.h"

#include <functional>
#include <vector>

class ZUDSystem {
 public:
  ZUDSystem() = delete;

  static constexpr Cardinal INFINITE = 0xFFFFFFFFu;

  // ---------------------------------------------------------------------------
  // Running programs and process services

  enum TRegAction { raReg = 0, raUnreg = 1 };
  using TProcessInformation = nx_os::TProcessInformation;
  // Receives the bytes a console program writes (standard output and error).
  using TConsoleOutput = nx_os::TOutputSink;
  using TThreadFunc = nx_os::TThreadFunc;
  using TGetCallstack = std::function<String(NativeUInt)>;

  // Starts the command and, with AWait, returns when it has ended. True when the
  // program was started. The program's handles are closed.
  static bool ExecFile(const String& ACmdLine, bool AHide, bool AWait);
  // Starts the command (split into arguments with shell-like quoting; never run
  // through a shell). With AWait it waits for the end and AProcessInfo tells the exit
  // status; a program that has not ended after ATimeoutMs is stopped (TimedOut set).
  // With ACloseOnTerminate the program is ended when this process ends. Without
  // AWait the program keeps running; the caller gives it up with
  // nx_os::CloseProcess(AProcessInfo). AHide has no meaning here (no windows).
  // False when the command is empty, badly quoted or cannot be started.
  static bool ExecFile(const String& ACmdLine, bool AHide, bool AWait, TProcessInformation& AProcessInfo,
                       bool ACloseOnTerminate, Cardinal ATimeoutMs = INFINITE);
  // The same with the arguments already split (program first), for callers that fill
  // placeholders into single arguments.
  static bool ExecFile(const std::vector<String>& AArgs, bool AHide, bool AWait, TProcessInformation& AProcessInfo,
                       bool ACloseOnTerminate, Cardinal ATimeoutMs = INFINITE);

  // Runs the console program until it ends, passing its output bytes (standard
  // output and error) to AOutput when given. Its standard input is empty. A program
  // that does not end within ATimeoutMs is stopped and Exception is raised. A program
  // that cannot be started raises Exception "Create process "<command>" failed.".
  static void RunConsoleApp(const String& ACommandLine, const TConsoleOutput& AOutput, bool AShowWindow,
                            Cardinal ATimeoutMs = INFINITE);
  // The same, returning the output as text (the bytes read as UTF-8, the console
  // encoding of this platform).
  static void RunConsoleApp(const String& ACommandLine, String& AOutput, bool AShowWindow,
                            Cardinal ATimeoutMs = INFINITE);

  // The guard program is not available here: the first call only marks the guard as
  // started; nothing is run.
  static void TerminateAppByWexoGuard(Cardinal AProcessID, Integer ATimeout, Integer AExitCode);
  static void TerminateAppByWexoGuard(Integer ATimeout, Integer AExitCode);
  // COM server registration is not available: empty with ASilent, otherwise
  // ENotSupportedException.
  static String RegisterAxLib(const String& ALibraryPath, TRegAction ARegAction, bool ASilent);
  // Windows services are not available: False.
  static bool StartNTService(const String& AServiceName);
  static bool IsNTServiceRunning(const String& AServiceName);
  // There are no windows to bring forward here: False.
  static bool ForceForegroundWindow(NativeUInt hWnd);

  // The call-stack provider (none clears it) and the text it gives for a thread.
  // Threads cannot be suspended from outside on this platform: the provider is
  // called for the thread as it runs. Empty when no provider is installed.
  static void SetRetrieveCallstack(const TGetCallstack& AGetCallstack);
  static String GetCallstack(NativeUInt AThreadHandle);

  [[noreturn]] static void ExitProcess(Cardinal AExitCode);
  [[noreturn]] static void ExitThread(Integer AExitCode);
  // Starts ThreadFunc(Parameter) on a new thread (CreationFlags 4: suspended until
  // nx_os::ResumeThread). Returns the thread handle, 0 on failure.
  static Cardinal BeginThread(void* SecurityAttributes, Cardinal StackSize, TThreadFunc ThreadFunc, void* Parameter,
                              Cardinal CreationFlags, Cardinal& ThreadId);
  static void Sleep(Cardinal dwMilliseconds);
  static NativeUInt GetCurrentProcessId();
  static Cardinal GetCurrentThreadId();
  // The id as upper-case hexadecimal of at least 2 × ASize digits; ASize 4 or 8.
  static String ThreadIDToHex(UInt64 AThreadID, Integer ASize);
  // The file of the module: AHInstance is an address inside the module; 0 names the
  // program itself. Empty when unknown.
  static String GetDLLName(NativeUInt AHInstance);
  // No console to detach from here; does nothing.
  static void FreeConsole();

  // ---------------------------------------------------------------------------
  // Machine, user, environment and system version

  enum TWindowsVersion {
    wvUnknown,
    wvWin95,
    wvWin95OSR2,
    wvWin98,
    wvWin98SE,
    wvWinME,
    wvWinNT31,
    wvWinNT35,
    wvWinNT351,
    wvWinNT4,
    wvWin2000,
    wvWinXP,
    wvWin2003,
    wvWinXP64,
    wvWin2003R2,
    wvWinVista,
    wvWinServer2008,
    wvWin7,
    wvWinServer2008R2,
    wvWin8,
    wvWin81,
    wvWin10
  };

  // The calling thread's cached user name.
  static String GetUserName();
  // Not available (no name formats of a directory service): False.
  static bool GetUserNameEx(Cardinal NameFormat, char16_t* lpNameBuffer, Cardinal* nSize);
  // No domain logins here: False.
  static bool IsLoggedInDomain();
  // No access tokens here: 0.
  static NativeUInt GetAccessToken();
  // The user's name and, as for a local account, the computer's name as domain; the
  // domain id stays empty (there are no security identifiers here). True when the
  // user name is known.
  static bool GetDomainAndUser(String& AUser, String& ADomain, String& ADomainID);
  static String GetHostComputerName();
  // The calling thread's cached machine name: "WEXO_NET" when set, else the computer
  // name followed by "." and "CLIENTNAME" in a remote session, else the computer name.
  static String GetMachineName();
  static String GetSessionClientName();
  // The variable's value with %NAME% references expanded; empty when not set.
  static String GetEnvironmentVariable(const String& AName);
  static bool SetEnvironmentVar(const String& Name, const String& Value);
  static String GetTempDir();
  static String GetCurrentDir();
  static String GetUserAppDataPath();
  static String GetUserWexoAppDataPath();
  static String GetDefaultBrowser();
  static String PlatformName();
  static String OperationSystemVersionName();
  static String OperationSystemVersion();
  // wvUnknown: this is not Windows.
  static TWindowsVersion GetWindowsVersion();
  static String GetWindowsVersionStr();
  // The display text of a version value (minor fills the NT 3.x and 4.x texts).
  static String WindowsVersionText(TWindowsVersion AVersion, Cardinal AMinor = 0);
  static bool WindowsVersionHigherThanVista();
  static bool RunningOnNT();
  static bool IsWindows64bit();

  // ---------------------------------------------------------------------------
  // Times, memory figures and process measurements

  struct TProcInfo {
    Int64 CPU = 0;             // per cent of one processor over the sampling interval
    Int64 CPUTotal = 0;        // the machine's processor use, 100 per processor
    Int64 WorkingSet = 0;      // KiB
    Int64 WorkingSetPeak = 0;  // KiB
    Int64 ThreadCount = 0;
    Int64 ProcessorTime = 0;   // ms used so far
    void Clear() { *this = TProcInfo{}; }
  };

  static Cardinal GetTickCount();
  static UInt64 GetTickCount64();
  // Seconds since the session's last keyboard or mouse input; 0 here (unknown).
  static Cardinal GetIdleTime();
  static void ResetAppIdleTime();
  static Cardinal GetAppIdleTime();
  static bool QueryPerformanceCounter(Int64& APerformanceCount);
  static bool QueryPerformanceFrequency(Int64& AFrequency);
  // Bytes; figures above 4 GiB give 0xFFFFFFFF.
  static Cardinal WorkingSetSize();
  static Cardinal PageFileUsage();
  static String WorkingSetSizeHuman();
  // The readable text for a byte count ("%d bytes", "%f KB", ... "%f TB").
  static String WorkingSetSizeHuman(UInt64 ABytes);
  // Measures the process over 750 ms.
  static TProcInfo GetProcInfo(Int64 APID);

  // ---------------------------------------------------------------------------
  // Thin wrappers over the runtime's routines

  // The runtime's float-value kind (platform/runtime/FormatFloat), reachable as ZUDSystem::fvCurrency.
  using TFloatValue = ::TFloatValue;
  using enum ::TFloatValue;

  [[noreturn]] static void NotImplemented();
  static Integer PosEx(const String& SubStr, const String& S, Cardinal Offset = 1);
  static bool TextToFloat(const char16_t* Buffer, double& Value, TFloatValue ValueType,
                          const TFormatSettings& AFormatSettings);
  static Integer StrIComp(const char16_t* Str1, const char16_t* Str2);
  static Integer StrLComp(const char16_t* Str1, const char16_t* Str2, Cardinal MaxLen);
  static Integer AnsiIndexText(const String& AText, const std::vector<String>& AValues);
  static const char16_t* AnsiLastChar(const String& S);
  static void FmtStr(String& Result, const String& AFormat, TVarRecs Args);
  static String AnsiExtractQuotedStr(const char16_t*& Src, char16_t Quote);
  static String Format(const String& AFormat, TVarRecs Args);
  static String Format(const String& AFormat, TVarRecs Args, const TFormatSettings& AFormatSettings);
  static String SysErrorMessage(Integer ErrorCode);
  static String ExceptionErrorMessage(const TObject* AExceptObject, const void* AExceptAddr);
  static Cardinal GetLastError();
  static bool IsMainThread();
  static bool ODS(const String& AString);
  static bool ODS(const String& AString, TVarRecs AParams);
  static bool ODS(Integer ANumber);
  static bool ODSD(const String& AString);
  static bool ODSD(const String& AString, TVarRecs AParams);
  static bool ODSD(Integer ANumber);
};

// Processor and memory measurements through queries in the WMI query language. The
// queries answered here are those of the framework, served from /proc:
//   SELECT ... FROM Win32_PerfRawData_PerfProc_Process WHERE (idprocess=<pid>)
//     PercentProcessorTime, PercentUserTime, PercentPrivilegedTime (100-ns units),
//     WorkingSet, WorkingSetPeak, PrivateBytes (bytes), ThreadCount, IDProcess
//   SELECT PercentProcessorTime FROM Win32_PerfFormattedData_PerfOS_Processor
//     WHERE name = '_Total'   (busy per cent since this helper's previous query)
// Another class raises EOleError; a property the class does not have raises EVariantError.
class TNxWMIHelper : public TObject {
 public:
  TNxWMIHelper() = default;
  std::vector<Int64> WMISelectProperties(const String& AWQL, const std::vector<String>& AProperties);

 private:
  nx_os::TCpuTimes fLastCpu;  // the previous machine sample for the formatted processor figure
};

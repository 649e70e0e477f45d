/*
 * Answers questions about the machine, a process and the environment from /proc, environment
 * variables and libc calls, converting UTF-8 bytes to String on the way out. Nothing is cached, so
 * a repeated call sees the current state. Failures come back as values, such as empty text, -1 or
 * nullopt. The small text parsers at the top serve the process figures and the browser search,
 * which reads desktop files in order of precedence.
 */
#include "platform/os/SystemInfo.h"

#include "platform/files/FileSystem.h"

#include "platform/files/Files.h"
#include "platform/files/SpecialFolders.h"
#include "platform/runtime/SysUtils.h"

#include <dirent.h>
#include <pwd.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <ctime>
#include <string>

namespace nx_os {

namespace {

std::string ReadFileText(const std::string& path) {
  std::string text;
  // The result of the read is dropped; callers judge by the text alone.
  ReadFileContent(Utf8ToString(path), text);
  return text;
}

std::string EnvUtf8(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// "Key:   1234 kB" lines of /proc/<pid>/status.
bool StatusValue(const std::string& status, const char* key, UInt64& value) {
  // The line break and the colon tie the key to a whole field name at the start of a line, so the
  // very first line is never matched. For "VmRSS:   1234 kB" strtoull skips the blanks and stops
  // at " kB", giving 1234.
  std::string k = std::string("\n") + key + ":";
  size_t p = status.find(k);
  if (p == std::string::npos) return false;
  value = std::strtoull(status.c_str() + p + k.size(), nullptr, 10);
  return true;
}

std::vector<std::string> SplitPathList(const std::string& list, const char* fallback) {
  // The fallback replaces only an empty list. Empty items are dropped: "/a::/b" gives "/a" and
  // "/b", and ":" gives nothing.
  std::string s = list.empty() ? std::string(fallback) : list;
  std::vector<std::string> out;
  std::stringstream ss(s);
  std::string item;
  while (std::getline(ss, item, ':'))
    if (!item.empty()) out.push_back(item);
  return out;
}

std::string ConfigHome() { return StringToUtf8(XdgBaseDir(xdgConfig)); }

std::string DataHome() { return StringToUtf8(XdgBaseDir(xdgData)); }

std::string Trimmed(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The value of key in [section] of a desktop-entry style file.
std::string IniValue(const std::string& text, const std::string& section, const std::string& key) {
  std::stringstream ss(text);
  std::string line;
  bool inSection = false;
  while (std::getline(ss, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      inSection = line == "[" + section + "]";
      continue;
    }
    if (!inSection) continue;
    size_t eq = line.find('=');
    // The first match wins. Only the first "=" separates, so "Exec=app --x=1" gives "app --x=1".
    if (eq != std::string::npos && Trimmed(line.substr(0, eq)) == key) return Trimmed(line.substr(eq + 1));
  }
  return {};
}

}  // namespace

// ---------------------------------------------------------------------------

String GetEnvVar(StringView name) {
  if (name.empty()) return {};
  const char* v = std::getenv(StringToUtf8(name).c_str());
  return v ? Utf8ToString(v) : String();
}

bool SetEnvVar(StringView name, StringView value) {
  std::string n = StringToUtf8(name);
  // A zero character would end the name early in c_str() and change a different variable.
  if (n.empty() || n.find('=') != std::string::npos || n.find('\0') != std::string::npos) {
    errno = EINVAL;
    return false;
  }
  // An empty value removes the variable; GetEnvVar returns empty text for an unset and an empty
  // one alike.
  if (value.empty()) return ::unsetenv(n.c_str()) == 0;
  return ::setenv(n.c_str(), StringToUtf8(value).c_str(), 1) == 0;
}

// With HOME=/h and b unset, "a%b%HOME%" first keeps "a%b" and resumes at the second %, which then
// opens HOME: the result is "a%b/h". Inserted values are not expanded again, and a % without a
// partner stays as it is.
String ExpandEnvironmentStrings(StringView text) {
  String out;
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find(u'%', i);
    if (open == StringView::npos) break;
    size_t close = text.find(u'%', open + 1);
    if (close == StringView::npos) break;
    out.append(text.substr(i, open - i));
    StringView name = text.substr(open + 1, close - open - 1);
    const char* v = name.empty() ? nullptr : std::getenv(StringToUtf8(name).c_str());
    if (v) {
      out.append(Utf8ToString(v));
      i = close + 1;
    } else {
      // not a reference: keep the first % and go on from the second, which may open one
      out.append(text.substr(open, close - open));
      i = close;
    }
  }
  out.append(text.substr(i));
  return out;
}

String HostName() {
  char buf[HOST_NAME_MAX + 1] = {};
  // One byte is held back so that the zeroed buffer stays terminated even if the name is cut.
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  return Utf8ToString(buf);
}

String UserName() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? size_t(size) : 16384);
  passwd pw{}, *found = nullptr;
  // A user without an entry gives 0 with found still null, hence both tests. The name points into
  // buf and must be converted before buf goes.
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
    return Utf8ToString(found->pw_name);
  std::string v = EnvUtf8("USER");
  if (v.empty()) v = EnvUtf8("LOGNAME");
  return Utf8ToString(v);
}

String TempDir() {
  std::string dir = EnvUtf8("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  if (dir.back() != '/') dir += '/';
  return Utf8ToString(dir);
}

String CurrentDir() {
  std::vector<char> buf(PATH_MAX);
  // ERANGE means that the path did not fit; any other error ends the search with empty text.
  while (::getcwd(buf.data(), buf.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buf.resize(buf.size() * 2);
  }
  return Utf8ToString(buf.data());
}

String DefaultBrowserCommand() {
  std::vector<std::string> lists;
  std::string configHome = ConfigHome(), dataHome = DataHome();
  if (!configHome.empty()) lists.push_back(configHome + "/mimeapps.list");
  for (auto& d : SplitPathList(EnvUtf8("XDG_CONFIG_DIRS"), "/etc/xdg")) lists.push_back(d + "/mimeapps.list");
  std::vector<std::string> appDirs;
  if (!dataHome.empty()) appDirs.push_back(dataHome + "/applications");
  for (auto& d : SplitPathList(EnvUtf8("XDG_DATA_DIRS"), "/usr/local/share:/usr/share"))
    appDirs.push_back(d + "/applications");
  for (auto& d : appDirs) {
    lists.push_back(d + "/mimeapps.list");
    lists.push_back(d + "/defaults.list");
  }
  // User settings come before system ones. An id whose desktop file yields no Exec in any folder
  // is passed over for the next id, then the next list.
  for (const std::string& list : lists) {
    std::string text = ReadFileText(list);
    if (text.empty()) continue;
    std::string ids = IniValue(text, "Default Applications", "x-scheme-handler/https");
    std::stringstream ss(ids);
    std::string id;
    while (std::getline(ss, id, ';')) {
      id = Trimmed(id);
      // The id is appended to a folder path, so one with a slash is skipped.
      if (id.empty() || id.find('/') != std::string::npos) continue;
      for (auto& dir : appDirs) {
        std::string exec = IniValue(ReadFileText(dir + "/" + id), "Desktop Entry", "Exec");
        if (!exec.empty()) return Utf8ToString(exec);
      }
    }
  }
  return {};
}

TOSVersion OSVersion() {
  TOSVersion v;
  utsname u{};
  if (::uname(&u) != 0) return v;
  v.Name = Utf8ToString(u.sysname);
  v.Release = Utf8ToString(u.release);
  // "6.8.0-45-generic" gives 6, 8 and 0; parts that are missing keep their defaults.
  std::sscanf(u.release, "%d.%d.%d", &v.Major, &v.Minor, &v.Build);
  return v;
}

Int64 PerformanceCounter() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds on a clock that setting the date does not move; only differences between readings
  // are meaningful. Widening comes before the multiplication.
  return Int64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

Integer OpenHandleCount() {
  DIR* dir = FsOpendir("/proc/self/fd");
  if (!dir) return -1;
  Integer count = 0;
  while (dirent* entry = FsReaddir(dir))
    if (entry->d_name[0] != '.') ++count;
  FsClosedir(dir);
  return count - 1;  // the folder's own descriptor
}

String ProcessFileName(Int64 pid) {
  if (pid <= 0) return String();
  const std::string link = "/proc/" + std::to_string(pid) + "/exe";
  char buf[4096];
  const ssize_t n = ::readlink(link.c_str(), buf, sizeof buf - 1);
  if (n <= 0) return String();
  // readlink does not terminate its result, so the length comes from n.
  return Utf8ToString(std::string(buf, static_cast<size_t>(n)));
}

std::optional<TProcessFigures> ProcessFigures(Int64 pid) {
  if (pid <= 0) return std::nullopt;
  std::string base = "/proc/" + std::to_string(pid);
  std::string status = ReadFileText(base + "/status");
  std::string stat = ReadFileText(base + "/stat");
  // The process may end between the two reads; both texts are needed.
  if (status.empty() || stat.empty()) return std::nullopt;
  TProcessFigures f;
  UInt64 v = 0;
  if (StatusValue(status, "VmRSS", v)) f.ResidentBytes = v * 1024;
  if (StatusValue(status, "VmHWM", v)) f.ResidentPeakBytes = v * 1024;
  UInt64 data = 0, stack = 0;
  StatusValue(status, "VmData", data);
  StatusValue(status, "VmStk", stack);
  // A missing line leaves its 0 in place, so the sum still works.
  f.PrivateBytes = (data + stack) * 1024;
  if (StatusValue(status, "Threads", v)) f.ThreadCount = Int64(v);
  // the fields after the command name, which is in parentheses and may hold blanks
  size_t close = stat.rfind(')');
  // The last parenthesis counts, because the command name may contain one itself.
  if (close != std::string::npos) {
    std::stringstream ss(stat.substr(close + 1));
    std::string field;
    UInt64 utime = 0, stime = 0;
    for (int i = 3; ss >> field; ++i) {  // field 3 is the state
      if (i == 14) utime = std::strtoull(field.c_str(), nullptr, 10);
      if (i == 15) {
        stime = std::strtoull(field.c_str(), nullptr, 10);
        break;
      }
    }
    long hz = ::sysconf(_SC_CLK_TCK);
    if (hz <= 0) hz = 100;
    // Multiplying first keeps fractions of a second: 250 ticks at 100 Hz give 25000000 units,
    // which is 2.5 s.
    f.UserTime100ns = utime * 10000000ull / UInt64(hz);
    f.KernelTime100ns = stime * 10000000ull / UInt64(hz);
  }
  return f;
}

Integer ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The affinity mask comes first: a process bound to 2 of 8 processors gets 2. The online count
  // serves when the mask cannot be read.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? Integer(n) : 1;
}

TCpuTimes MachineCpuTimes() {
  TCpuTimes t;
  std::string text = ReadFileText("/proc/stat");
  // The blank matters: it selects the sum over all processors, not "cpu0".
  if (text.compare(0, 4, "cpu ") != 0) return t;
  std::stringstream ss(text.substr(4, text.find('\n') - 4));
  UInt64 v[8] = {};
  // Stops after eight columns, since the guest times that follow are already contained in the user
  // times. Absent columns stay 0.
  for (int i = 0; i < 8 && (ss >> v[i]); ++i) {
  }
  for (UInt64 x : v) t.Total += x;
  UInt64 idle = v[3] + v[4];  // idle and waiting for input/output
  t.Busy = t.Total - idle;
  return t;
}

std::vector<String> CommandLineItems() {
  std::vector<String> items;
  std::string all;
  if (!ReadFileContent(u"/proc/self/cmdline", all)) return items;
  size_t start = 0;
  while (start < all.size()) {
    // Each argument ends with a zero byte, so an empty argument between two others is kept, while
    // the final terminator adds no item.
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    items.push_back(Utf8ToString(std::string_view(all).substr(start, end - start)));
    start = end + 1;
  }
  return items;
}

namespace {

// The texts of the COM result codes that the object layer meets.
struct THResultText {
  uint32_t code;
  const char16_t* text;
};
constexpr THResultText kHResultTexts[] = {
    {0x80004001u, u"Not implemented"},
    {0x80004002u, u"No such interface supported"},
    {0x80004003u, u"Invalid pointer"},
    {0x80004004u, u"Operation aborted"},
    {0x80004005u, u"Unspecified error"},
    {0x8000FFFFu, u"Catastrophic failure"},
    {0x80020005u, u"Type mismatch."},
    {0x80020006u, u"Unknown name."},
    {0x80020009u, u"Exception occurred."},
    {0x8002000Eu, u"Invalid number of parameters."},
    {0x80040110u, u"Class does not support aggregation (or class object is remote)"},
    {0x80040111u, u"ClassFactory cannot supply requested class"},
    {0x80040151u, u"Could not write key to registry"},
    {0x80040154u, u"Class not registered"},
    {0x800401F0u, u"CoInitialize has not been called."},
    {0x80070005u, u"Access is denied."},
    {0x80070006u, u"The handle is invalid."},
    {0x8007000Eu, u"Not enough memory resources are available to complete this operation."},
    {0x80070057u, u"The parameter is incorrect."},
};

}  // namespace

String ErrorText(Integer errorCode) {
  // COM failure codes have the top bit set and are negative as Integer: 0x80004005 arrives as
  // -2147467259 and is cast back for the comparison. Zero and positive values are treated as errno
  // numbers.
  if (errorCode < 0) {
    for (const auto& e : kHResultTexts)
      if (e.code == static_cast<uint32_t>(errorCode)) return e.text;
    return String();
  }
  char buf[256];
  // This strerror_r may return a fixed text and leave buf unused, so only msg is read.
  const char* msg = ::strerror_r(errorCode, buf, sizeof buf);
  return Utf8ToString(msg ? msg : "");
}

void DebugOutput(StringView text) {
  std::string line = StringToUtf8(text);
  // Added before writing so that text and line break go out in one call; the result is ignored.
  line += '\n';
  (void)!::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace nx_os

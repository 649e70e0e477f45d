#include "platform/os/Module.h"

#include "platform/files/Files.h"
#include "platform/runtime/SysUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

String ProgramFileName() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? Utf8ToString(std::string_view(buf, size_t(n))) : String();
}

String ModuleFileNameOf(const void* Address) {
  if (!Address) return ProgramFileName();
  Dl_info info{};
  link_map* map = nullptr;
  if (dladdr1(Address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return String();
  if (map && map->l_name && *map->l_name) return ExpandFileName(Utf8ToString(map->l_name));
  // The program itself has no name in the link map: ask the system for its file.
  String program = ProgramFileName();
  if (!program.empty()) return program;
  return info.dli_fname ? ExpandFileName(Utf8ToString(info.dli_fname)) : String();
}

String PackageFolder(const String& AMarkerFile) {
  if (const char* dir = std::getenv("NX_PACKAGE_DIR"); dir && *dir)
    return IncludeTrailingPathDelimiter(Utf8ToString(dir));
  String folder = ExtractFilePath(ModuleFileNameOf(reinterpret_cast<const void*>(&PackageFolder)));
  if (!AMarkerFile.empty() && !FileExists(folder + AMarkerFile)) {
    String parent = ExtractFilePath(ExcludeTrailingPathDelimiter(folder));
    if (!parent.empty() && FileExists(parent + AMarkerFile)) folder = parent;
  }
  return IncludeTrailingPathDelimiter(folder);
}

namespace {
// A plain buffer: a thread_local with a destructor would keep a module that uses these
// functions mapped until the thread ends.
thread_local char tLibraryError[512];
thread_local int tLibraryErrorCode;

// dlopen leaves errno alone; the loader ends its text with the system text of the
// error number when it had one.
int ErrorCodeOfText(std::string_view text) {
  for (int e = 1; e < 134; ++e) {
    char buf[256];
    std::string_view sys = ::strerror_r(e, buf, sizeof buf);
    if (!sys.empty() && text.size() > sys.size() + 2 && text.substr(text.size() - sys.size()) == sys &&
        text.substr(text.size() - sys.size() - 2, 2) == ": ")
      return e;
  }
  return ENOEXEC;
}

void KeepLibraryError() {
  const char* e = ::dlerror();
  std::snprintf(tLibraryError, sizeof tLibraryError, "%s", e ? e : "");
  tLibraryErrorCode = ErrorCodeOfText(tLibraryError);
}
void ClearLibraryError() {
  tLibraryError[0] = '\0';
  tLibraryErrorCode = 0;
}

// No library has an empty name or one holding NUL: dlopen would hand out the program
// itself for the first and open a shorter name for the second.
bool RefusedLibraryName(const String& FileName) {
  if (!FileName.empty() && FileName.find(u'\0') == String::npos) return false;
  char buf[256];
  std::snprintf(tLibraryError, sizeof tLibraryError, "%s: %s", StringToUtf8(FileName).c_str(),
                ::strerror_r(EINVAL, buf, sizeof buf));
  tLibraryErrorCode = EINVAL;
  return true;
}
}  // namespace

HMODULE LoadLibrary(const String& FileName) {
  if (RefusedLibraryName(FileName)) return nullptr;
  ::dlerror();
  HMODULE h = ::dlopen(StringToUtf8(FileName).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (h) ClearLibraryError();
  else KeepLibraryError();
  return h;
}

HMODULE LoadedLibrary(const String& FileName) {
  if (RefusedLibraryName(FileName)) return nullptr;
  ::dlerror();
  HMODULE h = ::dlopen(StringToUtf8(FileName).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (h) ClearLibraryError();
  else KeepLibraryError();
  return h;
}

bool FreeLibrary(HMODULE Module) {
  if (!Module) return true;
  ::dlerror();
  if (::dlclose(Module) == 0) {
    ClearLibraryError();
    return true;
  }
  KeepLibraryError();
  return false;
}

void* GetProcAddress(HMODULE Module, const char* Name) {
  ::dlerror();
  void* p = Module && Name ? ::dlsym(Module, Name) : nullptr;
  if (p) ClearLibraryError();
  else KeepLibraryError();
  return p;
}

String LibraryErrorText() { return Utf8ToString(std::string_view(tLibraryError)); }

int LibraryErrorCode() { return tLibraryErrorCode; }

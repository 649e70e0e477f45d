#include "platform/Module.h"

#include "platform/Files.h"
#include "platform/SysUtils.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

String ModuleFileNameOf(const void* Address) {
  Dl_info info{};
  link_map* map = nullptr;
  if (!Address || dladdr1(Address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return String();
  if (map && map->l_name && *map->l_name) return ExpandFileName(Utf8ToString(map->l_name));
  // The program itself has no name in the link map: ask the system for its file.
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return Utf8ToString(std::string_view(buf, size_t(n)));
  return info.dli_fname ? ExpandFileName(Utf8ToString(info.dli_fname)) : String();
}

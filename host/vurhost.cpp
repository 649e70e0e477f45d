// vurhost: the host program. It loads the driver module by path with dlopen and calls
// its exports exactly as the ERP host would: the host sizes and owns every buffer.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kDriverExports[] = {
    "GetDriverName",      "GetDriverID",       "GetSupportedStructureID", "InitDriverProperties", "EditProperties",
    "GetPropertiesSize",  "GetPropertiesData", "SendPaymentOrder",        "ReceiveBankStatement", "GetReceivedData",
    "GetWhoIsWho",        "SetExtraProperty",  "GetBankInfo"};

int Usage() {
  std::fprintf(stderr,
               "usage: vurhost [--module PATH] info\n"
               "  info   load the module and list the driver exports it offers\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string module = NX_DEFAULT_MODULE;
  std::string command;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--module") == 0 && i + 1 < argc) module = argv[++i];
    else if (command.empty()) command = argv[i];
    else return Usage();
  }
  if (command.empty()) command = "info";
  if (command != "info") return Usage();

  void* lib = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "vurhost: cannot load module %s: %s\n", module.c_str(), dlerror());
    return 1;
  }
  std::printf("Module: %s\n", module.c_str());
  int present = 0;
  for (const char* name : kDriverExports) {
    bool has = dlsym(lib, name) != nullptr;
    present += has;
    std::printf("  %-24s %s\n", name, has ? "exported" : "not yet built");
  }
  std::printf("%d of %zu driver exports present.\n", present, sizeof kDriverExports / sizeof *kDriverExports);
  dlclose(lib);
  return 0;
}

// Loading and unloading the module: the attach and detach sequences write their lines
// to the project's log, and no thread of the module is left after dlclose.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

int ThreadCount() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/task")) {
    while (dirent* e = ::readdir(d))
      if (e->d_name[0] != '.') ++n;
    ::closedir(d);
  }
  return n;
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class ModuleEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) / ("nx_module_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "logs");
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "state");
    Keep("NX_PACKAGE_DIR", root_.string());
    Keep("XDG_CONFIG_HOME", (root_ / "config").string());
    Keep("XDG_STATE_HOME", (root_ / "state").string());
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value.first)
        setenv(name.c_str(), value.second.c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    fs::remove_all(root_);
  }
  void Keep(const std::string& name, const std::string& value) {
    const char* old = std::getenv(name.c_str());
    saved_[name] = {old != nullptr, old ? old : ""};
    setenv(name.c_str(), value.c_str(), 1);
  }
  void WriteConfig(const std::string& text) { std::ofstream(root_ / "ULVEX.CFG", std::ios::binary) << text; }
  static std::string ModulePath() { return std::string(NX_BINARY_DIR) + "/drivers/homebank/sk_TarvoBanka/SK_TarvoBanka.vur"; }
  // Loads and unloads the module on a thread of its own, as a host thread would. The
  // runtime's per-thread caches keep the module mapped until that thread has ended
  // (the C library's rule for thread-local destructors), so the final release is made
  // once more afterwards; that is when the unload and the detach run.
  static void LoadAndUnload() {
    std::string error;
    std::thread loader([&] {
      void* module = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!module) {
        error = ::dlerror();
        return;
      }
      if (!::dlsym(module, "NxModuleApiVersion")) error = "NxModuleApiVersion missing";
      ::dlclose(module);
    });
    loader.join();
    ASSERT_EQ(error, "");
    if (void* still = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_NOLOAD)) {
      ::dlclose(still);
      ::dlclose(still);
    }
    EXPECT_EQ(::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the module is still loaded";
  }
  std::string LogText() {
    std::string all;
    for (const auto& e : fs::directory_iterator(root_ / "logs")) all += ReadAll(e.path());
    return all;
  }

  fs::path root_;
  std::map<std::string, std::pair<bool, std::string>> saved_;
};

TEST_F(ModuleEntryTest, LoadAndUnloadWriteAttachAndDetachInOrderAndLeaveNoThread) {
  WriteConfig("[Client]\n[Server]\n[Logs]\nLogsDirectory=" + (root_ / "logs").string() +
              "\n[Log.ZA DOV Avuviv]\nEnabled=1\nLevel=6\n");
  const int threadsBefore = ThreadCount();
  LoadAndUnload();
  // No thread of the module is left.
  EXPECT_EQ(ThreadCount(), threadsBefore);

  const std::string log = LogText();
  const size_t attach = log.find("PROCESS_ATTACH");
  const size_t detach = log.find("PROCESS_DETACH");
  ASSERT_NE(attach, std::string::npos) << log;
  ASSERT_NE(detach, std::string::npos) << log;
  EXPECT_LT(attach, detach);
  // The start-up lines come between them, in the project's order.
  std::vector<std::string> order = {"ProcessAttach()", "RegisterAplicationContextExtensions()",
                                    "InitializeAplicationContextExtensions()",
                                    "TNxWindowsProject.InitializeAplicationContextExtensions()",
                                    "TNxProfilerProject.InitializeAplicationContextExtensions()",
                                    "<-- (ProcessAttach)"};
  size_t at = attach;
  for (const auto& line : order) {
    size_t p = log.find(line, at);
    ASSERT_NE(p, std::string::npos) << line << "\n" << log;
    EXPECT_LT(p, detach) << line;
    at = p;
  }
  EXPECT_EQ(log.find("Nastala chyba"), std::string::npos) << log;
}

TEST_F(ModuleEntryTest, WithoutConfigurationNothingIsWrittenAndTheModuleStillLoads) {
  LoadAndUnload();
  EXPECT_TRUE(fs::is_empty(root_ / "logs"));
  EXPECT_TRUE(fs::is_empty(root_ / "state"));
}

}  // namespace

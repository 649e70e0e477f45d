// Loading and unloading the module: the attach and detach sequences write their lines
// to the project's log, and no thread of the module is left after dlclose. These tests
// have a process of their own: the module must not have been loaded before.
#include <gtest/gtest.h>

#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"

#include <dirent.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

extern char** environ;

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

class ModuleEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "logs");
    fs::create_directories(root_ / "config");
    fs::create_directories(root_ / "state");
    env_.Set("NX_PACKAGE_DIR", root_.string());
    env_.Set("XDG_CONFIG_HOME", (root_ / "config").string());
    env_.Set("XDG_STATE_HOME", (root_ / "state").string());
  }
  void WriteConfig(const std::string& text) { std::ofstream(root_ / "ULVEX.CFG", std::ios::binary) << text; }
  static std::string ModulePath() { return NX_MODULE_PATH; }
  // Loads and unloads the module in a child process, the load on a thread of its own
  // as a host thread would. The runtime's per-thread caches keep the module mapped until
  // that thread has ended (the C library's rule for thread-local destructors), so the
  // final release is made once more afterwards: that is when the unload and the detach
  // run. The child then ends without running thread-local destructors or the leak
  // check, since the unloaded module's per-thread caches of its last thread and its
  // process-lifetime objects are gone with it. Exit codes: 0 unloaded cleanly, 1 load
  // failed, 2 still loaded, 3 a thread was left, 4 AWhileLoaded (run on the loading
  // thread with the module's handle) answered false.
  // With AOnFirstThread all of it runs on the child's own first thread instead, as a host
  // that loads its driver on its main thread and lets it go before it ends: one close
  // unloads it.
  static int LoadAndUnloadInChild(bool (*AWhileLoaded)(void*) = nullptr, bool AOnFirstThread = false) {
    pid_t pid = ::fork();
    if (pid == 0) {
      const int before = ThreadCount();
      int code = 0;
      auto load = [&] {
        void* module = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module || !::dlsym(module, "NxModuleApiVersion")) code = 1;
        if (code == 0 && AWhileLoaded && !AWhileLoaded(module)) code = 4;
        if (module) ::dlclose(module);
      };
      if (AOnFirstThread) {
        load();
      } else {
        std::thread loader(load);
        loader.join();
        if (void* still = ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_NOLOAD)) {
          ::dlclose(still);
          ::dlclose(still);
        }
      }
      if (code == 0 && ::dlopen(ModulePath().c_str(), RTLD_NOW | RTLD_NOLOAD)) code = 2;
      if (code == 0 && ThreadCount() != before) code = 3;
      ::_exit(code);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  std::string LogText() {
    std::string all;
    for (const auto& e : fs::directory_iterator(root_ / "logs")) all += nx_test::ReadFile(e.path());
    return all;
  }

  nx_test::TTempFolder temp_{"nx_module"};
  fs::path root_ = temp_.Root();
  nx_test::TEnvGuard env_;
};

TEST_F(ModuleEntryTest, LoadAndUnloadWriteAttachAndDetachInOrderAndLeaveNoThread) {
  WriteConfig("[Client]\n[Server]\n[Logs]\nLogsDirectory=" + (root_ / "logs").string() +
              "\n[Log.ZA DOV Avuviv]\nEnabled=1\nLevel=6\n");
  // Loaded, unloaded, and no thread of the module left.
  ASSERT_EQ(LoadAndUnloadInChild(), 0);

  const std::string log = LogText();
  const size_t attach = log.find("PROCESS_ATTACH");
  const size_t detach = log.find("PROCESS_DETACH");
  ASSERT_NE(attach, std::string::npos) << log;
  ASSERT_NE(detach, std::string::npos) << log;
  EXPECT_LT(attach, detach);
  // The start-up lines come between them, in the project's order.
  std::vector<std::string> order = {"ProcessAttach()", "RegisterAplicationContextExtensions()",
                                    "TNxGUIProject: INxImageListACe is not present in this module",
                                    "InitializeAplicationContextExtensions()",
                                    "TNxWindowsProject.InitializeAplicationContextExtensions()",
                                    "TNxUlvexProject.InitializeAplicationContextExtensions()",
                                    "TNxGUIProject.InitializeAplicationContextExtensions()",
                                    "TNxMessageBoxWhenErrorProject.InitializeAplicationContextExtensions()",
                                    "TNxProfilerProject.InitializeAplicationContextExtensions()",
                                    "TNxGUIProject: TNxWaitWinManager is not present in this module",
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

TEST_F(ModuleEntryTest, ClosedByTheThreadThatLoadedAndUsedItTheModuleGoesAtOnceWithItsWholeDetach) {
  WriteConfig("[Client]\n[Server]\n[Logs]\nLogsDirectory=" + (root_ / "logs").string() +
              "\n[Log.ZA DOV Avuviv]\nEnabled=1\nLevel=6\n[Log.SysLog]\nEnabled=1\nLevel=6\n");
  // The calls leave the thread's objects of the module behind (its format settings, its
  // names); the module's detach still writes its log with them, and then the module goes.
  auto use = [](void* module) {
    auto init = reinterpret_cast<int32_t (*)(const void*, int32_t)>(::dlsym(module, "InitDriverProperties"));
    auto name = reinterpret_cast<int32_t (*)(char16_t*, int32_t)>(::dlsym(module, "GetDriverName"));
    const uint8_t damaged[] = {0x01, 0x02, 0x03};
    char16_t text[64] = {};
    return init && name && init(damaged, sizeof damaged) == 0 && name(text, sizeof text) > 0;
  };
  ASSERT_EQ(LoadAndUnloadInChild(use, true), 0);
  const std::string log = LogText();
  const size_t attach = log.find("<-- (ProcessAttach)");
  ASSERT_NE(attach, std::string::npos) << log;
  EXPECT_NE(log.find("SK_TarvoBanka: InitDriverProperties ("), std::string::npos) << log;
  EXPECT_NE(log.find("PROCESS_DETACH", attach), std::string::npos) << log;
}

TEST_F(ModuleEntryTest, AFailureAnExportAnswersWithZeroGoesToTheSystemLog) {
  WriteConfig("[Client]\n[Server]\n[Logs]\nLogsDirectory=" + (root_ / "logs").string() +
              "\n[Log.SysLog]\nEnabled=1\n");
  ASSERT_EQ(LoadAndUnloadInChild([](void* module) {
              auto init = reinterpret_cast<int32_t (*)(const void*, int32_t)>(::dlsym(module, "InitDriverProperties"));
              const uint8_t damaged[] = {0x01, 0x02, 0x03};
              return init && init(damaged, sizeof damaged) == 0;
            }),
            0);
  const std::string log = LogText();
  EXPECT_NE(log.find("[2]"), std::string::npos) << log;  // at the error level
  EXPECT_NE(log.find("SK_TarvoBanka: InitDriverProperties ("), std::string::npos) << log;
}

TEST_F(ModuleEntryTest, SettingsReadAtLoadWarnAndTheProxyPasswordStaysOutOfTheLog) {
  WriteConfig("[Client]\nPOSMaxWaitTime=300\n[Server]\n[HttpProxy]\nProxyPassword=TajneHesloXY\nProxyPasswordType=1\n"
              "[Logs]\nLogsDirectory=" + (root_ / "logs").string() +
              "\n[Log.ZA DOV Avuviv]\nEnabled=1\nLevel=6\n[Log.SysLog]\nEnabled=1\nLevel=6\n");
  // The settings read at load replace what is out of range and say so; the password
  // that cannot be unscrambled is dropped without its text reaching the log.
  ASSERT_EQ(LoadAndUnloadInChild(), 0);
  const std::string log = LogText();
  EXPECT_NE(log.find("POSMaxWaitTime=300 is out of range, 255 is used"), std::string::npos) << log;
  EXPECT_NE(log.find("ProxyPassword cannot be unscrambled"), std::string::npos) << log;
  EXPECT_EQ(log.find("TajneHeslo"), std::string::npos) << log;
  EXPECT_EQ(log.find("Nastala chyba"), std::string::npos) << log;
}

TEST_F(ModuleEntryTest, WithoutConfigurationNothingIsWrittenAndTheModuleStillLoads) {
  ASSERT_EQ(LoadAndUnloadInChild(), 0);
  EXPECT_TRUE(fs::is_empty(root_ / "logs"));
  EXPECT_TRUE(fs::is_empty(root_ / "state"));
}

// The profiler's start switch: the module is loaded by a process of this test program
// started afresh with or without "-ProfilingAutoStart" on its command line (the module
// reads the host's command line). While the module is loaded with the switch, the
// profiler records into its event file in the temporary folder; after the unload no
// event file is left either way.
int RunProfilerChild(const fs::path& ATemp, bool ASwitch) {
  std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=ModuleEntryChild.LoadsAndUnloads"};
  if (ASwitch) args.push_back("/profilingautostart");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  nx_test::TEnvGuard env;
  env.Set("NX_PROFILER_CHILD", ASwitch ? "on" : "off");
  env.Set("TMPDIR", ATemp.string());
  pid_t pid = 0;
  if (::posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(ModuleEntryTest, TheProfilerStartsWithTheSwitchAndLeavesNoEventFile) {
  for (bool withSwitch : {false, true}) {
    const fs::path temp = root_ / (withSwitch ? "tmp_on" : "tmp_off");
    fs::create_directories(temp);
    EXPECT_EQ(RunProfilerChild(temp, withSwitch), 0) << withSwitch;
    EXPECT_TRUE(fs::is_empty(temp)) << withSwitch;
  }
}

// Runs only in the child started above.
TEST(ModuleEntryChild, LoadsAndUnloads) {
  const char* mode = std::getenv("NX_PROFILER_CHILD");
  if (!mode) GTEST_SKIP() << "runs in the child of TheProfilerStartsWithTheSwitchAndLeavesNoEventFile";
  const bool withSwitch = std::string(mode) == "on";
  const fs::path temp = std::getenv("TMPDIR");
  bool eventFile = false;
  bool loaded = false;
  std::thread loader([&] {
    void* module = ::dlopen(NX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    loaded = module != nullptr;
    for (const auto& e : fs::directory_iterator(temp))
      if (e.path().filename().string().find("~NXT") != std::string::npos) eventFile = true;
    if (module) ::dlclose(module);
  });
  loader.join();
  if (void* still = ::dlopen(NX_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD)) {
    ::dlclose(still);
    ::dlclose(still);
  }
  const bool unloaded = ::dlopen(NX_MODULE_PATH, RTLD_NOW | RTLD_NOLOAD) == nullptr;
  // As in LoadAndUnloadInChild: the process ends without the unloaded module's
  // thread-local destructors.
  ::_exit(loaded && unloaded && eventFile == withSwitch && fs::is_empty(temp) ? 0 : 1);
}

}  // namespace

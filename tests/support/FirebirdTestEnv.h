// Firebird for tests: the client library's folders of this process and the databases
// the tests make.
//
// The embedded engine reads its configuration, and keeps its lock and temporary files,
// in the folders named by FIREBIRD, FIREBIRD_LOCK and FIREBIRD_TMP, which it takes at
// its first call. The first use here makes one folder for the whole process (a
// firebird.conf of its own with the system's plugins, character sets and messages linked
// in) and points the three variables into it; the folder is removed at the process's
// end, after the library has been shut down. Nothing under the system's folders is used
// for writing.
//
// The loopback server of a run (scripts/firebird-test-server.sh) is named by
// NX_FIREBIRD_SERVER ("127.0.0.1/port"), NX_FIREBIRD_PASSWORD (SYSDBA's password made
// for the run) and NX_FIREBIRD_DATA (a folder the server writes its databases into).
//
// On the server every new test database is a file copy of one template made once per
// run (FbCreateDatabase on the server, under a lock all test processes share), so the
// national ICU collations are made once per run, not for every database from several
// test processes at once (the server's ICU has crashed on loaded machines).
#pragma once

#include <fcntl.h>
#include <ibase.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "adopted/firebird/FbSQLSession.h"
#include "adopted/firebird/FirebirdDB.h"
#include "tests/support/TempFolder.h"

// The client library keeps its character-set converters (iconv) for the whole process.
// (Weak, so every test file may include this header.)
extern "C" __attribute__((weak, used)) const char* __lsan_default_suppressions() {
  return "leak:libfbclient.so\nleak:__gconv_lookup_cache\n";
}

namespace nx_test {

class TFirebirdProcessRoot {
 public:
  TFirebirdProcessRoot() : fFolder("nxfbroot") {
    namespace fs = std::filesystem;
    const fs::path root = fFolder.Root();
    fs::create_directories(root / "lock");
    fs::create_directories(root / "tmp");
    const fs::path system = SystemRoot();
    for (const char* name : {"plugins", "intl", "firebird.msg"})
      if (fs::exists(system / name)) fs::create_symlink(system / name, root / name);
    fFolder.Write("firebird.conf", "Providers = Remote, Engine12\nServerMode = Super\n");
    setenv("FIREBIRD", root.c_str(), 1);
    setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 1);
    setenv("FIREBIRD_TMP", (root / "tmp").c_str(), 1);
  }
  // Some of the library's threads end only after the shutdown has returned (one stays for
  // good); the process waits, bounded, until the thread list has held still for a moment,
  // so no thread is still ending while the leak check stops the threads.
  ~TFirebirdProcessRoot() {
    fb_shutdown(0, fb_shutrsn_exit_called);
    size_t count = ThreadCount();
    int still = 0;
    for (int i = 0; i < 2000 && still < 50; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      const size_t now = ThreadCount();
      still = now == count ? still + 1 : 0;
      count = now;
    }
  }
  const std::filesystem::path& Root() const { return fFolder.Root(); }

  // Where the packages put the engine's plugins, character sets and messages.
  static std::filesystem::path SystemRoot() {
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu/firebird/3.0", "/usr/lib/aarch64-linux-gnu/firebird/3.0",
                            "/usr/lib/firebird/3.0", "/opt/firebird"})
      if (std::filesystem::exists(std::filesystem::path(dir) / "plugins")) return dir;
    return "/usr/lib/firebird/3.0";
  }

 private:
  static size_t ThreadCount() {
    size_t count = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/proc/self/task", error), end; !error && it != end; it.increment(error))
      ++count;
    return count;
  }

  TTempFolder fFolder;
};

inline const TFirebirdProcessRoot& FirebirdProcessRoot() {
  static const TFirebirdProcessRoot root;
  return root;
}

// A unique file name for a test database.
inline std::string UniqueDatabaseName() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  return "t" + std::to_string(rd()) + "_" + std::to_string(++counter) + ".fdb";
}

// The server of the run, when the environment names one.
inline std::optional<TFbConnectParams> FirebirdServerDatabase() {
  const char* server = getenv("NX_FIREBIRD_SERVER");
  const char* password = getenv("NX_FIREBIRD_PASSWORD");
  const char* data = getenv("NX_FIREBIRD_DATA");
  if (!server || !*server || !password || !data || !*data) return std::nullopt;
  (void)FirebirdProcessRoot();
  TFbConnectParams p;
  p.Database = Utf8ToString(std::string(server) + ":" + (std::filesystem::path(data) / UniqueDatabaseName()).string());
  p.Password = Utf8ToString(password);
  return p;
}

// The run's template database (made on the first call of the run, by whichever test
// process comes first; the others wait for it, bounded) copied to ATarget, a new file in
// the server's data folder. Raises EFirebirdError when the template cannot be had.
inline void CopyServerTemplate(const TFbConnectParams& AServer, const std::string& ATarget) {
  namespace fs = std::filesystem;
  const char* server = getenv("NX_FIREBIRD_SERVER");
  const fs::path data = getenv("NX_FIREBIRD_DATA");
  const fs::path made = data / "template.fdb";
  const int lock = ::open((data / "template.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock < 0) throw EFirebirdError(u"The lock of the template database cannot be opened.");
  bool locked = false;
  for (int i = 0; i < 1200 && !locked; ++i) {  // at most two minutes
    locked = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!locked) {
    ::close(lock);
    throw EFirebirdError(u"The template database was not made within two minutes.");
  }
  try {
    if (!fs::exists(made)) {
      // Made under another name and renamed when complete and detached, so no process
      // copies a half-made file.
      const fs::path making = data / ("template-" + std::to_string(::getpid()) + ".fdb");
      TFbConnectParams p = AServer;
      p.Database = Utf8ToString(std::string(server) + ":" + making.string());
      TFbDatabase db;
      FbCreateDatabase(db, p);
      db.Detach();
      fs::rename(making, made);
    }
    fs::copy_file(made, ATarget);
  } catch (...) {
    ::close(lock);  // the lock goes with the handle
    throw;
  }
  ::close(lock);
}

constexpr const char* cNoFirebirdServer =
    "No Firebird server for this run: NX_FIREBIRD_SERVER, NX_FIREBIRD_PASSWORD and NX_FIREBIRD_DATA are not set "
    "(make test and .ci/run start one through scripts/firebird-test-server.sh).";

// A database file of its own for a test: on the embedded engine in a unique temporary
// folder, or on the run's server; dropped at the end.
class TFbTestDatabase {
 public:
  // AServer: on the run's server (Available() is false when there is none).
  explicit TFbTestDatabase(bool AServer = false) : fServer(AServer) {
    if (AServer) {
      std::optional<TFbConnectParams> p = FirebirdServerDatabase();
      if (!p) return;
      fParams = *p;
    } else {
      (void)FirebirdProcessRoot();
      fFolder = std::make_unique<TTempFolder>("nxfbdb");
      fParams.Database = fFolder->PathOf("test.fdb");
    }
    fAvailable = true;
  }
  ~TFbTestDatabase() {
    try {
      if (fDb && fDb->Connected()) fDb->Drop();
    } catch (...) {
    }
  }
  bool Available() const { return fAvailable; }
  const TFbConnectParams& Params() const { return fParams; }
  // The database made and attached (once). On the server the framework's new database
  // is a copy of the run's template.
  TFbDatabase& Create(void (*ACreate)(TFbDatabase&, const TFbConnectParams&)) {
    fDb = std::make_unique<TFbDatabase>();
    if (fServer && ACreate == &FbCreateDatabase) {
      const std::string database = StringToUtf8(fParams.Database);
      CopyServerTemplate(fParams, database.substr(database.find(':') + 1));
      fDb->Attach(fParams);
    } else {
      ACreate(*fDb, fParams);
    }
    return *fDb;
  }
  TFbDatabase& Db() { return *fDb; }

 private:
  bool fServer = false;
  bool fAvailable = false;
  std::unique_ptr<TTempFolder> fFolder;
  TFbConnectParams fParams;
  std::unique_ptr<TFbDatabase> fDb;
};

}  // namespace nx_test

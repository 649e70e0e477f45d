// The module's thirteen exports with one allocation failing, the 1st, the 2nd, ... (a
// sample of them where a call makes many): each export either does what it does without
// the failure or returns 0 (the payment order with its failure recorded), never ends the
// process and never reports success over a half-done result; the next call is served as
// usual. The global operator new of this executable (the module's allocations come here
// too) fails the chosen allocation of the test's own thread with std::bad_alloc; this
// executable has it alone.
#include "base/lib/Core/data/uParams.h"
#include "platform/runtime/SysUtils.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <new>

namespace {

// Counted only on a thread that armed it; plain values, so the first allocation of a
// thread needs no initialisation of them.
thread_local bool tArmed = false, tWanted = false;
thread_local unsigned long tCount = 0, tFailAt = 0, tFailures = 0;

bool FailsNow() {
  if (!tArmed) return false;
  if (++tCount != tFailAt) return false;
  ++tFailures;
  return true;
}

void* Allocate(std::size_t aSize) {
  if (FailsNow()) throw std::bad_alloc();
  void* p = std::malloc(aSize ? aSize : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void* AllocateAligned(std::size_t aSize, std::align_val_t aAlign) {
  if (FailsNow()) throw std::bad_alloc();
  const std::size_t align = static_cast<std::size_t>(aAlign);
  void* p = std::aligned_alloc(align, (aSize + align - 1) / align * align ?: align);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return Allocate(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return AllocateAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples";

// Runs aCall with allocation aFailAt of this thread failing (0: none), counting only the
// allocations made inside Armed; tells how many there were and whether one failed.
struct TArmed {
  unsigned long count = 0;
  bool failed = false;
};
template <class F>
TArmed RunArmed(unsigned long aFailAt, F&& aCall) {
  tCount = 0;
  tFailAt = aFailAt;
  tFailures = 0;
  tWanted = true;
  aCall();
  tWanted = false;
  return TArmed{tCount, tFailures != 0};
}

// The call of an export itself, with the counting on.
template <class F>
auto Armed(F&& aCall) {
  struct TOff {
    ~TOff() { tArmed = false; }
  } off;
  tArmed = tWanted;
  return aCall();
}

// Standard error goes to a file while it lives: the module reports there a failure that
// made an export answer 0.
class TStandardErrorToFile {
 public:
  explicit TStandardErrorToFile(const fs::path& aFile) : fFile(aFile) {
    std::fflush(stderr);
    fSaved = ::dup(2);
    const int fd = ::open(aFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~TStandardErrorToFile() {
    std::fflush(stderr);
    ::dup2(fSaved, 2);
    ::close(fSaved);
  }
  std::string Text() const { return nx_test::ReadFile(fFile); }

 private:
  fs::path fFile;
  int fSaved;
};

std::map<std::string, std::string> FilesIn(const fs::path& aFolder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(aFolder)) files[e.path().filename().string()] = nx_test::ReadFile(e.path());
  return files;
}

class AllocFaults : public ::testing::Test {
 protected:
  // The folders live as long as the process: extra properties keep their first value
  // while the module is loaded, and unloading it does not promise that it leaves memory,
  // so a repeated suite must find the same import file in the same place.
  static void SetUpTestSuite() {
    if (!sTemp) {
      sEnv = new nx_test::TEnvGuard();
      sTemp = new nx_test::TTempFolder("tarvo_alloc");
      std::atexit([] {
        delete sTemp;
        delete sEnv;
      });
      fs::create_directories(sTemp->Root() / "config");
      fs::create_directories(sTemp->Root() / "state");
      sEnv->Set("NX_PACKAGE_DIR", sTemp->Native());
      sEnv->Set("XDG_CONFIG_HOME", sTemp->File("config"));
      sEnv->Set("XDG_STATE_HOME", sTemp->File("state"));
      sEnv->Set("XDG_DATA_HOME", sTemp->File("data"));
      fs::create_directories(sTemp->Root() / "import");
      fs::copy_file(kExamples / "statement.abo", sTemp->Root() / "import" / "statement.abo");
    }
    sHandle = dlopen(NX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, sHandle) << dlerror();
    // Extra properties keep the first value given while the module is loaded.
    ASSERT_EQ(1, Fn<int32_t (*)(const char16_t*, const char16_t*)>("SetExtraProperty")(
                     u"ImportFile", sTemp->PathOf("import/statement.abo").c_str()));
  }
  static void TearDownTestSuite() {
    if (sHandle) dlclose(sHandle);
    sHandle = nullptr;
  }
  template <class F>
  static F Fn(const char* aName) {
    void* p = dlsym(sHandle, aName);
    EXPECT_NE(nullptr, p) << aName;
    return reinterpret_cast<F>(p);
  }
  static fs::path ExportFolder() { return sTemp->Root() / "export"; }
  // The settings of every run: the export folder and what the example order needs.
  static TBytes Settings() {
    std::unique_ptr<TNxParameters> params(NxCreate<TNxParameters>());
    params->NewFromDataType(dtString, u"ExportPath")->SetAsString(Utf8ToString(ExportFolder().string()));
    params->NewFromDataType(dtString, u"CustomerNumber")->SetAsString(u"12");
    params->NewFromDataType(dtString, u"ExportFileExt")->SetAsString(u"DEX");
    return params->SaveToBytes();
  }
  static void Reset() {
    const TBytes settings = Settings();
    ASSERT_EQ(1, Fn<int32_t (*)(const void*, int32_t)>("InitDriverProperties")(settings.data(), int32_t(settings.size())));
    fs::remove_all(ExportFolder());
    fs::create_directories(ExportFolder());
  }
  static TBytes Properties() {
    int32_t size = Fn<int32_t (*)()>("GetPropertiesSize")();
    TBytes blob(static_cast<size_t>(size > 0 ? size : 0));
    if (size > 0) blob.resize(size_t(Fn<int32_t (*)(void*, int32_t)>("GetPropertiesData")(blob.data(), size)));
    return blob;
  }
  static String Property(const char16_t* aName) {
    std::unique_ptr<TNxParameters> params(NxCreate<TNxParameters>());
    params->LoadFromBytes(Properties());
    return params->ParamAsString(aName, u"<none>");
  }
  // What one call of an export leaves: its result and what the host can read afterwards.
  struct TOutcome {
    int32_t result = 0;
    std::string output;  // bytes the export handed out, or the files it wrote
    bool operator==(const TOutcome&) const = default;
  };
  struct TExport {
    const char* name;
    std::function<TOutcome()> call;
    // The outcome of a call that failed is acceptable (the clean one is compared before).
    std::function<bool(const TOutcome&)> failedAsTold;
  };
  std::vector<TExport> Exports();

  static inline void* sHandle = nullptr;
  static inline nx_test::TEnvGuard* sEnv = nullptr;
  static inline nx_test::TTempFolder* sTemp = nullptr;
};

std::vector<AllocFaults::TExport> AllocFaults::Exports() {
  const std::string order = nx_test::ReadFile(kExamples / "payment-order.xml");
  const TBytes settings = Settings();
  auto zeroOnly = [](const TOutcome& o) { return o.result == 0 && o.output.empty(); };
  auto text = [](const void* p, size_t n) { return std::string(static_cast<const char*>(p), n); };
  std::vector<TExport> list = {
      {"GetDriverName",
       [=] {
         char16_t buffer[32] = {};
         auto getName = Fn<int32_t (*)(char16_t*, int32_t)>("GetDriverName");
         int32_t n = Armed([&] { return getName(buffer, sizeof buffer); });
         return TOutcome{n, text(buffer, sizeof buffer)};
       },
       [=](const TOutcome& o) { return o.result == 0 && o.output == std::string(64, '\0'); }},
      {"GetDriverID",
       [=] {
         unsigned char id[16];
         std::fill(std::begin(id), std::end(id), 0xEE);
         auto getId = Fn<void (*)(void*)>("GetDriverID");
         Armed([&] { getId(id); });
         return TOutcome{0, text(id, 16)};
       },
       [=](const TOutcome& o) { return o.output == std::string(16, '\0'); }},
      {"GetBankInfo", [=] { return TOutcome{Armed(Fn<int32_t (*)()>("GetBankInfo")), {}}; }, zeroOnly},
      {"GetSupportedStructureID", [=] { return TOutcome{Armed(Fn<int32_t (*)()>("GetSupportedStructureID")), {}}; },
       zeroOnly},
      {"GetWhoIsWho", [=] { return TOutcome{Armed(Fn<int32_t (*)()>("GetWhoIsWho")), {}}; }, zeroOnly},
      {"InitDriverProperties",
       [=] {
         auto init = Fn<int32_t (*)(const void*, int32_t)>("InitDriverProperties");
         return TOutcome{Armed([&] { return init(settings.data(), int32_t(settings.size())); }), {}};
       },
       zeroOnly},
      {"GetPropertiesSize", [=] { return TOutcome{Armed(Fn<int32_t (*)()>("GetPropertiesSize")), {}}; }, zeroOnly},
      {"GetPropertiesData",
       [=] {
         std::string buffer(4096, '\0');
         auto getData = Fn<int32_t (*)(void*, int32_t)>("GetPropertiesData");
         int32_t n = Armed([&] { return getData(buffer.data(), int32_t(buffer.size())); });
         return TOutcome{n, buffer.substr(0, size_t(n > 0 ? n : 0))};
       },
       zeroOnly},
      {"EditProperties", [=] { return TOutcome{Armed(Fn<int32_t (*)()>("EditProperties")), {}}; }, zeroOnly},
      {"SetExtraProperty",
       [=] {
         auto setExtra = Fn<int32_t (*)(const char16_t*, const char16_t*)>("SetExtraProperty");
         return TOutcome{Armed([&] { return setExtra(u"Probe", u"1"); }), {}};
       },
       zeroOnly},
      {"SendPaymentOrder",
       [=] {
         auto send = Fn<int32_t (*)(const void*, int32_t)>("SendPaymentOrder");
         int32_t r = Armed([&] { return send(order.data(), int32_t(order.size())); });
         std::string files;
         for (const auto& [name, bytes] : FilesIn(ExportFolder())) files += name + "\n" + bytes + "\n";
         return TOutcome{r, files};
       },
       nullptr},
      {"ReceiveBankStatement",
       [=] {
         int32_t n = Armed(Fn<int32_t (*)()>("ReceiveBankStatement"));
         std::string data(size_t(n > 0 ? n : 0), '\0');
         if (n > 0) Fn<int32_t (*)(void*, int32_t)>("GetReceivedData")(data.data(), n);
         return TOutcome{n, data};
       },
       zeroOnly},
      {"GetReceivedData",
       [=] {
         std::string data(1 << 16, '\0');
         auto getReceived = Fn<int32_t (*)(void*, int32_t)>("GetReceivedData");
         int32_t n = Armed([&] { return getReceived(data.data(), int32_t(data.size())); });
         return TOutcome{n, data.substr(0, size_t(n > 0 ? n : 0))};
       },
       zeroOnly},
  };
  return list;
}

TEST_F(AllocFaults, EveryExportFailsCleanlyOrCompletes) {
  // The received data of a statement first, so GetReceivedData has something to hand out.
  Reset();
  ASSERT_GT(Fn<int32_t (*)()>("ReceiveBankStatement")(), 0);
  // At most this many failure points per export: a stride over the allocations beyond it.
  constexpr unsigned long kMaxPoints = 60;
  TStandardErrorToFile reports(sTemp->Root() / "reports.txt");
  for (const TExport& e : Exports()) {
    SCOPED_TRACE(e.name);
    Reset();
    TOutcome clean;
    const unsigned long total = RunArmed(0, [&] { clean = e.call(); }).count;
    ASSERT_NE(0, clean.result + int32_t(clean.output.size())) << "the clean call did nothing";
    const unsigned long stride = total > kMaxPoints ? total / kMaxPoints : 1;
    unsigned points = 0, completed = 0;
    for (unsigned long n = 1; n <= total; n += stride) {
      SCOPED_TRACE(testing::Message() << "allocation " << n << " of " << total << " failing");
      Reset();
      TOutcome got;
      const size_t reported = reports.Text().size();
      if (!RunArmed(n, [&] { got = e.call(); }).failed) continue;
      ++points;
      if (got == clean) {
        ++completed;
        continue;
      }
      // The failure is recorded: reported, or in the result keys.
      EXPECT_TRUE(reports.Text().find(std::string("SK_TarvoBanka: ") + e.name, reported) != std::string::npos ||
                  Property(u"Result_State") == u"N")
          << "a failure that left no trace";
      if (e.failedAsTold) {
        EXPECT_TRUE(e.failedAsTold(got)) << "result " << got.result;
      } else {
        // The payment order: every file written is a complete one, 1 only when one was
        // (a failure after a file was written gives 0 as any failure of the export does),
        // and the failure is in the result keys.
        EXPECT_TRUE(got.result == 0 || !got.output.empty()) << "success reported with no file written";
        EXPECT_NE(std::string::npos, clean.output.find(got.output)) << "a file that is not a complete export file";
        EXPECT_EQ(u"N", Property(u"Result_State"));
        EXPECT_NE(u"<none>", Property(u"ErrorMessage_NV"));
      }
      // The module serves the next call.
      Reset();
      EXPECT_EQ(clean, e.call());
    }
    if (total > 0) {
      EXPECT_GT(points, 0u);
    }
    RecordProperty(std::string("points_") + e.name, int(points));
    std::printf("%-24s allocations %5lu, failure points tried %3u, completed anyway %3u\n", e.name, total, points,
                completed);
  }
}

}  // namespace

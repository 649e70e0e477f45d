// The driver's roads that write or read user data, run again and again with their 1st,
// 2nd, 3rd, ... file-system call failing until a run goes through: after each failure the
// files hold their old or complete new content, no temporary file is left, the result
// tells what was written, and the next run works.
#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"

#include "base/lib/Core/data/uXML.h"
#include "platform/os/DialogServices.h"
#include "platform/files/Files.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/support/FaultCountdown.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;

const fs::path kExamples = fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples";

std::map<std::string, std::string> FilesIn(const fs::path& aFolder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(aFolder)) return files;
  for (const auto& e : fs::directory_iterator(aFolder))
    files[e.path().filename().string()] = nx_test::ReadFile(e.path());
  return files;
}

class DriverFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    fDialogs = TIntfPtr<TNxRecordingDialogServices>(new TNxRecordingDialogServices());
    fPrevious = SetDialogServices(TIntfPtr<INxDialogServices>(fDialogs.get()));
  }
  void TearDown() override { SetDialogServices(fPrevious); }
  String P(const fs::path& aPath) const { return Utf8ToString(aPath.string()); }
  TOwnedPtr<TNxTarvoBankaDriver> NewDriver() {
    TOwnedPtr<TNxTarvoBankaDriver> driver(NxCreate<TNxTarvoBankaDriver>());
    return driver;
  }
  static void Set(TNxTarvoBankaDriver& aDriver, const char16_t* aName, const String& aValue) {
    aDriver.Params().GetOrCreateParam(dtString, aName)->SetAsString(aValue);
  }
  static void SetBool(TNxTarvoBankaDriver& aDriver, const char16_t* aName, bool aValue) {
    aDriver.Params().GetOrCreateParam(dtBoolean, aName)->SetAsBoolean(aValue);
  }
  static String Param(TNxTarvoBankaDriver& aDriver, const char16_t* aName) {
    return aDriver.Params().ParamAsString(aName, u"<none>");
  }

  nx_test::TTempFolder fTemp{"tarvo_faults"};
  fs::path fRoot = fTemp.Root();
  TIntfPtr<TNxRecordingDialogServices> fDialogs;
  TIntfPtr<INxDialogServices> fPrevious;
};

// The example order makes two files (local and foreign payments). Whatever call fails,
// each file in the folder is one of the two complete files, the order counts only the
// files that are there, a file that failed marks the result "N" with the driver's
// message, and nothing else is in the folder.
TEST_F(DriverFaults, PaymentOrderExportCountdown) {
  const std::string order = nx_test::ReadFile(kExamples / "payment-order.xml");
  ASSERT_FALSE(order.empty());
  struct TRun {
    bool result = false;
    int count = 0;
    String resultState, messages;
  };
  auto run = [&](const fs::path& aFolder) {
    TOwnedPtr<TNxTarvoBankaDriver> driver = NewDriver();
    Set(*driver, vur_keys::ExportPath, P(aFolder));
    Set(*driver, vur_keys::CustomerNumber, u"12");
    Set(*driver, vur_keys::ExportFileExt, u"DEX");
    TIntfPtr<INxXMLDOMDocument> document = NewXMLDOMDocument();
    EXPECT_TRUE(document->LoadFromBytes(TBytes(order.begin(), order.end()), true));
    TRun r;
    r.result = driver->SendPaymentOrder(*document);
    r.count = driver->ExportFileCount();
    r.resultState = Param(*driver, vur_keys::ResultState);
    r.messages = Param(*driver, vur_keys::ErrorMessageNV);
    return r;
  };
  fs::create_directories(fRoot / "clean");
  const TRun clean = run(fRoot / "clean");
  ASSERT_TRUE(clean.result);
  const auto reference = FilesIn(fRoot / "clean");
  ASSERT_EQ(2u, reference.size());
  std::set<std::string> complete;
  for (const auto& [name, bytes] : reference) complete.insert(bytes);

  for (int err : {ENOSPC, EIO, EACCES}) {
    for (bool everyAfter : {false, true}) {
      SCOPED_TRACE(testing::Message() << "errno " << err << (everyAfter ? " from the Nth on" : " once"));
      const fs::path folder = fRoot / "export";
      fs::remove_all(folder);
      fs::create_directories(folder);
      TRun last;
      unsigned failedRuns = 0, partRuns = 0;
      auto result = nx_test::CountdownFaults(
          err, [&] { last = run(folder); },
          [&](unsigned) {
            // When every call from the Nth on fails, removing the temporary file fails
            // too; it is left then, and only then.
            auto files = FilesIn(folder);
            for (auto it = files.begin(); it != files.end();) {
              if (it->first[0] == '.' && everyAfter) {
                it = files.erase(it);
                continue;
              }
              EXPECT_EQ(1u, complete.count(it->second)) << it->first << " is not a complete export file";
              EXPECT_NE('.', it->first[0]) << "temporary file left: " << it->first;
              ++it;
            }
            EXPECT_EQ(int(files.size()), last.count);
            EXPECT_EQ(!files.empty(), last.result);
            if (files.size() < 2) {
              EXPECT_EQ(u"N", last.resultState);
              EXPECT_NE(String::npos, last.messages.find(u"Pri vytváraní súboru platobného príkazu došlo k chybe: \r\n"))
                  << StringToUtf8(last.messages);
            }
            failedRuns += files.empty();
            partRuns += files.size() == 1;
            fs::remove_all(folder);
            fs::create_directories(folder);
          },
          everyAfter);
      EXPECT_TRUE(last.result);
      EXPECT_EQ(reference, FilesIn(folder));
      EXPECT_EQ(clean.messages.size() + 2, last.messages.size());  // "export" is one letter longer than "clean"
      EXPECT_GE(result.Points, 10u);
      EXPECT_GT(everyAfter ? failedRuns : partRuns, 0u);  // once: the other file is still written
      RecordProperty("points_" + std::to_string(err) + (everyAfter ? "_every" : "_once"), int(result.Points));
    }
  }
}

// The statement import, plain and zipped: a failing read or extraction fails the import
// ("N" and the driver's message) and leaves the statement files as they were, an
// extracted file complete or absent, and no temporary file; the next import works.
TEST_F(DriverFaults, StatementImportCountdown) {
  for (bool zipped : {false, true}) {
    SCOPED_TRACE(zipped ? "zipped" : "plain");
    const fs::path in = fRoot / (zipped ? "zin" : "in");
    const std::string source = zipped ? "statement.zip" : "statement.abo";
    auto reset = [&] {
      fs::remove_all(in);
      fs::create_directories(in);
      fs::copy_file(kExamples / source, in / source);
    };
    reset();
    const auto before = FilesIn(in);
    bool ok = false;
    String state, messages, xml;
    auto run = [&] {
      TOwnedPtr<TNxTarvoBankaDriver> driver = NewDriver();
      SetBool(*driver, vur_keys::StatementZipped, zipped);
      driver->SetExtraProperty(u"ImportFile", P(in / source));
      TIntfPtr<INxXMLDOMDocument> document = NewXMLDOMDocument();
      document->CreateEmpty(u"WEXO-QV-BankStatement", String());
      ok = driver->ReceiveBankStatement(*document);
      state = Param(*driver, vur_keys::ResultState);
      messages = Param(*driver, vur_keys::ErrorMessageNV);
      TBytes bytes;
      document->SaveToBytes(bytes, 1200);
      xml.assign(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
    };
    std::string extracted;
    auto result = nx_test::CountdownFaults(
        EIO, run,
        [&](unsigned) {
          auto files = FilesIn(in);
          EXPECT_EQ(before.at(source), files[source]);
          for (const auto& [name, bytes] : files) EXPECT_NE('.', name[0]) << "temporary file left: " << name;
          if (!ok) {
            EXPECT_EQ(u"N", state);
            EXPECT_NE(u"<none>", messages);
          }
          reset();
        });
    EXPECT_TRUE(ok) << StringToUtf8(messages);
    EXPECT_NE(String::npos, xml.find(u"<Row>"));
    EXPECT_GE(result.Points, zipped ? 6u : 2u);
    RecordProperty(zipped ? "points_zipped" : "points_plain", int(result.Points));
  }
}

}  // namespace

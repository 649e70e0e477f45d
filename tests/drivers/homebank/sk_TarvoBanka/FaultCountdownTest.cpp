// The driver's roads that write or read user data, run again and again with their 1st,
// 2nd, 3rd, ... file-system call failing until a run goes through: after each failure the
// files hold their old or complete new content, no temporary file is left, the result
// tells what was written, and the next run works.
#include "drivers/homebank/sk_TarvoBanka/uTarvoBankaDriver.h"

#include "base/lib/Core/data/uXML.h"
#include "platform/os/DialogServices.h"
#include "platform/files/Files.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/drivers/homebank/sk_TarvoBanka/LargeOrder.h"
#include "tests/support/FaultCountdown.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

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

// The example order makes two files (local and foreign payments); so does a large order
// (files far larger than the part of them the export holds in memory) whose bytes are set
// aside in parts as they are made. Whatever call fails, each file in the folder is one of
// the two complete files and the export wrote both or none: a failure counts no file and
// marks the result "N" with the driver's message naming the file (never a temporary one),
// and nothing else is in the folder. Only when every call from the Nth on fails may a file
// placed before the failure stay, its removal having failed too, and the messages say so.
TEST_F(DriverFaults, PaymentOrderExportCountdown) {
  const std::string example = nx_test::ReadFile(kExamples / "payment-order.xml");
  ASSERT_FALSE(example.empty());
  // The large order's failures are one kind of error, once (the parts' own countdown is the
  // content's test); its runs are long.
  for (int times : {1, 200}) {
    SCOPED_TRACE(testing::Message() << "the example's rows " << times << " times");
    const std::string order = nx_test::RepeatedRows(example, times);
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
      TRun r;
      if (times == 1) {
        TIntfPtr<INxXMLDOMDocument> document = NewXMLDOMDocument();
        EXPECT_TRUE(document->LoadFromBytes(TBytes(order.begin(), order.end()), true));
        r.result = driver->SendPaymentOrder(*document);
      } else {  // the host's road
        r.result = driver->SendPaymentOrderData(order.data(), order.size());
      }
      r.count = driver->ExportFileCount();
      r.resultState = Param(*driver, vur_keys::ResultState);
      r.messages = Param(*driver, vur_keys::ErrorMessageNV);
      return r;
    };
    fs::remove_all(fRoot / "clean");
    fs::create_directories(fRoot / "clean");
    const TRun clean = run(fRoot / "clean");
    ASSERT_TRUE(clean.result);
    const auto reference = FilesIn(fRoot / "clean");
    ASSERT_EQ(2u, reference.size());
    std::set<std::string> complete;
    for (const auto& [name, bytes] : reference) {
      complete.insert(bytes);
      if (times > 1) EXPECT_GT(bytes.size(), 65536u) << name;
    }

    for (int err : {ENOSPC, EIO, EACCES}) {
      for (bool everyAfter : {false, true}) {
        if (times > 1 && (err != ENOSPC || everyAfter)) continue;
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
              if (last.result) {
                EXPECT_EQ(2u, files.size());
                EXPECT_EQ(2, last.count);
              } else {
                EXPECT_EQ(0, last.count);
                EXPECT_EQ(u"N", last.resultState);
                EXPECT_NE(String::npos,
                          last.messages.find(u"Pri vytváraní súboru platobného príkazu došlo k chybe: \r\n"))
                    << StringToUtf8(last.messages);
                for (const auto& [name, bytes] : files) {
                  EXPECT_TRUE(everyAfter) << name << " stays of an export that failed";
                  EXPECT_NE(String::npos, last.messages.find(u"Súbor " + P(folder / name) + u" nie je možné zmazať."))
                      << StringToUtf8(last.messages);
                }
              }
              EXPECT_EQ(String::npos, last.messages.find(u"/.")) << StringToUtf8(last.messages);
              failedRuns += !last.result;
              partRuns += files.size() == 1;
              fs::remove_all(folder);
              fs::create_directories(folder);
            },
            everyAfter);
        EXPECT_TRUE(last.result);
        EXPECT_EQ(reference, FilesIn(folder));
        EXPECT_EQ(clean.messages.size() + 2, last.messages.size());  // "export" is one letter longer than "clean"
        EXPECT_GE(result.Points, 10u);
        EXPECT_GT(failedRuns, 0u);
        if (!everyAfter) EXPECT_EQ(0u, partRuns);  // once: the placed file is taken away again
        RecordProperty(
            "points_" + std::to_string(times) + "_" + std::to_string(err) + (everyAfter ? "_every" : "_once"),
            int(result.Points));
      }
    }
  }
}

// The example order into a folder where the export names are nearly used up. With two free
// names (a gap and the last), whatever call fails, the local file is only ever the first free
// name and the foreign file the second, each complete, both or none written, and the files
// there before keep their bytes. With one free name nothing is ever written: the order raises
// before any file.
TEST_F(DriverFaults, PaymentOrderExportWithFewFreeNamesCountdown) {
  const std::string order = nx_test::ReadFile(kExamples / "payment-order.xml");
  ASSERT_FALSE(order.empty());
  auto name = [](int ACounter) {
    char text[32];
    std::snprintf(text, sizeof text, ACounter == 0 ? "05030012.DEX" : "05030012_%02d.DEX", ACounter);
    return std::string(text);
  };
  // The two files of the order, from a clean run.
  fs::create_directories(fRoot / "clean");
  std::string local, foreign;
  {
    TOwnedPtr<TNxTarvoBankaDriver> driver = NewDriver();
    Set(*driver, vur_keys::ExportPath, P(fRoot / "clean"));
    Set(*driver, vur_keys::CustomerNumber, u"12");
    Set(*driver, vur_keys::ExportFileExt, u"DEX");
    ASSERT_TRUE(driver->SendPaymentOrderData(order.data(), order.size()));
    local = nx_test::ReadFile(fRoot / "clean" / name(0));
    foreign = nx_test::ReadFile(fRoot / "clean" / name(1));
  }
  struct TCase {
    const char* what;
    std::vector<int> free;  // the counters of the names left free
  } cases[] = {{"two free names", {40, 99}}, {"one free name", {99}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = fRoot / "export";
    auto reset = [&] {
      fs::remove_all(folder);
      fs::create_directories(folder);
      for (int counter = 0; counter <= 99; ++counter)
        if (std::find(c.free.begin(), c.free.end(), counter) == c.free.end())
          fTemp.Write("export/" + name(counter), "earlier " + std::to_string(counter));
    };
    reset();
    const auto before = FilesIn(folder);
    bool result = false, raised = false;
    int count = 0;
    String state, messages;
    auto run = [&] {
      TOwnedPtr<TNxTarvoBankaDriver> driver = NewDriver();
      Set(*driver, vur_keys::ExportPath, P(folder));
      Set(*driver, vur_keys::CustomerNumber, u"12");
      Set(*driver, vur_keys::ExportFileExt, u"DEX");
      raised = false;
      try {
        result = driver->SendPaymentOrderData(order.data(), order.size());
      } catch (const Exception& e) {
        raised = true;
        result = false;
        EXPECT_NE(String::npos, e.Message().find(u"nie je možné nájsť voľný názov")) << StringToUtf8(e.Message());
      }
      count = driver->ExportFileCount();
      state = Param(*driver, vur_keys::ResultState);
      messages = Param(*driver, vur_keys::ErrorMessageNV);
    };
    // Each file in the folder: one that was there before, unchanged, or an export file
    // complete under the name decided for it.
    auto check = [&](bool AEveryAfter) {
      const std::map<std::string, std::string> expected =
          c.free.size() == 2 ? std::map<std::string, std::string>{{name(c.free[0]), local}, {name(c.free[1]), foreign}}
                             : std::map<std::string, std::string>{};
      std::vector<std::string> made;
      for (const auto& [file, bytes] : FilesIn(folder)) {
        if (file[0] == '.' && AEveryAfter) continue;  // its removal failed too
        if (before.count(file)) {
          EXPECT_EQ(before.at(file), bytes) << file;
        } else {
          ASSERT_EQ(1u, expected.count(file)) << "written under a name not decided for it: " << file;
          EXPECT_EQ(expected.at(file), bytes) << file;
          made.push_back(file);
        }
      }
      if (!made.empty() && made.size() == expected.size()) {
        EXPECT_EQ(int(made.size()), count);
        return;
      }
      EXPECT_EQ(0, count);
      if (!raised) {
        EXPECT_EQ(u"N", state);
        EXPECT_NE(String::npos, messages.find(u"Pri vytváraní súboru platobného príkazu došlo k chybe: \r\n"))
            << StringToUtf8(messages);
      }
      // A file placed before the failure stays only where its removal failed too.
      for (const std::string& file : made) {
        EXPECT_TRUE(AEveryAfter) << file << " stays of an export that failed";
        EXPECT_NE(String::npos, messages.find(u"Súbor " + P(folder / file) + u" nie je možné zmazať.")) << StringToUtf8(messages);
      }
    };
    for (bool everyAfter : {false, true}) {
      SCOPED_TRACE(everyAfter ? "from the Nth on" : "once");
      reset();
      auto points = nx_test::CountdownFaults(
          EIO, run,
          [&](unsigned) {
            check(everyAfter);
            reset();
          },
          everyAfter);
      check(false);
      EXPECT_EQ(c.free.size() == 2, result);
      EXPECT_EQ(c.free.size() == 1, raised);
      EXPECT_EQ(c.free.size() == 2 ? 2 : 0, count);
      if (c.free.size() == 1) {
        EXPECT_EQ(before, FilesIn(folder));
      }
      RecordProperty(std::string("points_few_names_") + (c.free.size() == 2 ? "two" : "one") +
                         (everyAfter ? "_every" : "_once"),
                     int(points.Points));
    }
  }
}

// A file of the export's name replaced (the overwrite confirmed): whatever call fails, the
// file holds its old bytes or the complete new ones, never neither, and nothing else is
// left in the folder; a write reported as failed left the old bytes.
TEST_F(DriverFaults, ExportFileReplacingAnEarlierFileCountdown) {
  const fs::path file = fRoot / "replace" / "a.DEX";
  TOwnedPtr<TNxTarvoBankaDriver> driver = NewDriver();
  const unsigned points = nx_test::CountdownSave(file, "earlier file", "new content\r\n", [&] {
    driver->SetExportFileCount(0);
    fDialogs->Answers = {mrYes};
    driver->WriteExportFile(P(file), u"new content\r\n");
    if (driver->ExportFileCount() != 1) throw std::runtime_error("reported as not written");
  });
  EXPECT_GE(points, 6u);
  RecordProperty("points_replace", int(points));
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

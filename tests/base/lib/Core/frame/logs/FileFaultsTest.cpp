// The frame's saves to files and its log file, run again and again with their 1st, 2nd,
// 3rd, ... file-system call failing: a saved file holds its old or its complete new
// content and nothing is left beside it; the log never holds a part of an entry, and the
// next save or entry goes through.
#include "tests/base/lib/Core/FrameTestSupport.h"
#include "base/lib/Core/frame/logs/uLogs.h"
#include "base/lib/Core/data/uParamValues.h"
#include "base/lib/Core/data/uParams.h"
#include "base/lib/Core/data/uXML.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/support/FaultCountdown.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <regex>

namespace fs = std::filesystem;

namespace {

std::string Text(const TBytes& aBytes) { return std::string(aBytes.begin(), aBytes.end()); }

const fs::path kExamples = fs::path(NX_TEST_DATA_DIR) / ".." / ".." / "examples";

// A parameter tree (the property blob of a driver), one raw value and an XML document,
// each saved over an older file of its name; the file then holds exactly the bytes the
// save writes to a stream.
TEST(FileFaults, ParameterTreeValueAndDocumentSaves) {
  nx_test::TTempFolder temp("core_faults");
  const fs::path file = temp.Root() / "out" / "saved.bin";
  const String name = Utf8ToString(file.string());

  TOwnedPtr<TNxParameters> tree(NxCreate<TNxParameters>());
  tree->NewFromDataType(dtString, u"ExportPath")->SetAsString(u"/home/účtovníctvo/export");
  tree->NewFromDataType(dtInteger, u"StatementFileAfterProcess")->SetAsInteger(2);
  tree->NewFromDataType(dtBoolean, u"SupportDefaultImportFileName")->SetAsBoolean(true);
  for (int i = 0; i < 300; ++i) tree->NewFromDataType(dtString, u"Key" + IntToStr(i))->SetAsString(String(40, u'ž'));
  const std::string blob = Text(tree->SaveToBytes());
  const unsigned treePoints = nx_test::CountdownSave(file, "old blob", blob, [&] { tree->SaveToFile(name); });

  TOwnedPtr<TNxParameters> holder(NxCreate<TNxParameters>());
  auto* raw = static_cast<TNxRawParameter*>(holder->NewFromDataType(dtBytes, u"Raw"));
  TBytes data(50000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = Byte(i * 7);
  raw->SetAsBytes(data);
  const unsigned valuePoints = nx_test::CountdownSave(file, "old data", Text(data), [&] { raw->SaveDataToFile(name); });

  const std::string order = nx_test::ReadFile(kExamples / "payment-order.xml");
  ASSERT_FALSE(order.empty());
  TIntfPtr<INxXMLDOMDocument> document = NewXMLDOMDocument();
  ASSERT_TRUE(document->LoadFromBytes(TBytes(order.begin(), order.end()), true));
  TBytes expected;
  document->SaveToBytes(expected, 1200);
  const unsigned documentPoints =
      nx_test::CountdownSave(file, "<old/>", Text(expected), [&] { document->SaveToFile(name, 1200); });

  for (unsigned points : {treePoints, valuePoints, documentPoints}) EXPECT_GE(points, 6u * 6u);
  RecordProperty("points_parameter_tree", int(treePoints));
  RecordProperty("points_parameter_value", int(valuePoints));
  RecordProperty("points_xml_document", int(documentPoints));
}

// The log file with its rotation (a tiny maximum size and two parts, so the entries rotate
// on nearly every write). Whatever call fails, every file of the log holds whole entries
// only, in the order they were written, nothing else is in the folder, and once the
// failure is gone the entries go to the file again.
TEST(FileFaults, LogFileWithRotationCountdown) {
  TFrameSandbox box("core_log_faults");
  TNxLogProcessInfo info;
  info.ProcessId = [] { return Cardinal(4242); };
  info.MachineName = [] { return String(u"hostA"); };
  info.ProgramName = [] { return String(u"faults"); };
  SetLogProcessInfo(info);
  const fs::path logs = box.Root() / "logs";
  auto configure = [&] {
    fs::remove_all(logs);
    fs::create_directories(logs);
    box.Write("ULVEX.CFG", "[Client]\n[Server]\n[Logs]\nLogsDirectory=" + logs.string() +
                               "\nMaxLogSize=20\nMaxLogFileParts=2\n[Log.Faults]\nEnabled=1\nLevel=6\n"
                               "CanFormatText=0\nLineFormat=%s\nStampFormat=\"\"\n");
    ReadLogsConfiguration(String());
  };
  configure();
  TNxLogsFileState st = LogsFileState();
  const std::string base = StringToUtf8(st.LogFileName);
  TNxCustomLog* log = NxCreate<TNxCustomLog>(u"Faults", true);
  const int kEntries = 5;
  auto run = [&] {
    for (int i = 0; i < kEntries; ++i) log->WriteEvent(logDebug, u"entry-" + IntToStr(i) + u"-abcdefgh");
  };
  // The entries in the log, oldest part first.
  auto entries = [&] {
    std::string all;
    for (const char* part : {".2", ".1", ""}) all += nx_test::ReadFile(logs / (base + part));
    return all;
  };
  const std::regex whole("( entry-[0-9]-abcdefgh)*");
  unsigned points = 0;
  for (int err : {EIO}) {  // the log's code takes every error alike
    for (bool everyAfter : {false, true}) {
      SCOPED_TRACE(testing::Message() << "errno " << err << (everyAfter ? " from the Nth on" : " once"));
      configure();
      auto result = nx_test::CountdownFaults(
          err, run,
          [&](unsigned) {
            const std::string all = entries();
            EXPECT_TRUE(std::regex_match(all, whole)) << all;
            int last = -1;
            for (size_t at = all.find("entry-"); at != std::string::npos; at = all.find("entry-", at + 1)) {
              const int n = all[at + 6] - '0';
              EXPECT_GE(n, last) << all;  // an entry whose close failed may stand twice, never out of order
              last = n;
            }
            for (const std::string& n : nx_test::NamesIn(logs))
              EXPECT_TRUE(n == base || n == base + ".1" || n == base + ".2") << "left behind: " << n;
            // The next entry goes to the file again.
            configure();
            log->WriteEvent(logDebug, u"entry-9-abcdefgh");
            EXPECT_NE(std::string::npos, entries().find(" entry-9-abcdefgh"));
            configure();
          },
          everyAfter);
      EXPECT_GE(result.Points, 2u * kEntries);
      points += result.Points;
    }
  }
  TObject::Free(log);
  SetLogProcessInfo(TNxLogProcessInfo());
  RecordProperty("points_log_file", int(points));
}

}  // namespace

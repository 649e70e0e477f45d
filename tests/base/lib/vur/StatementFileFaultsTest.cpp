// The statement-file service after an import (move into a folder, or delete into the
// user's trash, with the statement's archive), run again and again with its 1st, 2nd, 3rd,
// ... file-system call failing: the statement and its archive each stand once, complete,
// where they were or where they were to go; nothing is left half-made; the result says
// true only when the statement file went; and the next call works.
#include "adopted/nal/uZipFile.h"
#include "base/lib/vur/uMixFuncVUR.h"
#include "base/lib/vur/uVURObj.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/FaultCountdown.h"
#include "tests/support/RefusingFileSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> Tree(const fs::path& aFolder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(aFolder)) return files;
  for (const auto& e : fs::recursive_directory_iterator(aFolder))
    if (!e.is_directory()) files[fs::relative(e.path(), aFolder).string()] = nx_test::ReadFile(e.path());
  return files;
}

TEST(StatementFileFaults, MoveAndDeleteCountdown) {
  nx_test::TTempFolder temp("stmt_faults");
  const fs::path root = temp.Root() / "work";
  nx_test::TEnvGuard data("XDG_DATA_HOME", (root / "data").string());
  const std::string statement(20000, 's');
  std::string archive;
  {
    nx_test::TTempFolder scratch("stmt_zip");
    auto zip = CfxZipFileFactory::NewZipFile();
    zip->Open(scratch.PathOf("vypis.zip"), zfomWrite);
    zip->AddBytes(TBytes(statement.begin(), statement.end()), u"vypis.abo");
    zip->Close();
    archive = nx_test::ReadFile(scratch.Root() / "vypis.zip");
  }
  auto reset = [&] {
    fs::remove_all(root);
    temp.Write("work/in/vypis.abo", statement);
    temp.Write("work/in/vypis.zip", archive);
  };
  struct TCase {
    const char* name;
    int action;
    // Where each file may stand afterwards, as a path below the work folder.
    const char* statementTo;
    const char* archiveTo;
  } cases[] = {
      {"move", 1, "archiv/vypis.abo", "archiv/vypis.zip"},
      {"delete", 2, "data/Trash/files/vypis.abo", "data/Trash/files/vypis.zip"},
  };
  for (const TCase& c : cases) {
    for (int err : {ENOSPC, EIO, EACCES}) {
      for (bool everyAfter : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.name << " errno " << err << (everyAfter ? " from the Nth on" : " once"));
        reset();
        bool result = false;
        auto run = [&] {
          TNxStatementFileAction a;
          a.ProcessedAll = true;
          a.ActionType = c.action;
          a.StatementFileName = Utf8ToString((root / "in" / "vypis.abo").string());
          a.StatementMoveFolder = Utf8ToString((root / "archiv").string());
          a.Zipped = true;
          a.ZippedFileName = Utf8ToString((root / "in" / "vypis.zip").string());
          result = CFxVURUtil::ManageStatementFileAfterProcesing(a, false);
        };
        auto countdown = nx_test::CountdownFaults(
            err, run,
            [&](unsigned) {
              auto files = Tree(root);
              std::map<std::string, std::string> expected;
              for (auto [from, to, bytes] : {std::tuple{"in/vypis.abo", c.statementTo, statement},
                                             std::tuple{"in/vypis.zip", c.archiveTo, archive}}) {
                const bool atSource = files.count(from) != 0, atTarget = files.count(to) != 0;
                EXPECT_TRUE(atSource != atTarget) << from << " stands " << (atSource ? "twice" : "nowhere");
                EXPECT_EQ(bytes, files[atSource ? from : to]) << from;
                expected[atSource ? from : to] = bytes;
              }
              const bool statementWent = files.count(c.statementTo) != 0, archiveWent = files.count(c.archiveTo) != 0;
              if (c.action == 2) {
                EXPECT_EQ(statementWent, result);
              } else {  // a move is true when the statement went, and its archive too where it could be read
                EXPECT_TRUE(result ? statementWent : !(statementWent && archiveWent));
              }
              // The trash record goes with its file.
              for (const auto& [name, bytes] : files) {
                if (name.rfind("data/Trash/info/", 0) == 0) {
                  const std::string file = "data/Trash/files/" + name.substr(16, name.size() - 16 - 10);
                  EXPECT_TRUE(files.count(file) || everyAfter) << "a record without its file: " << name;
                  continue;
                }
                if (everyAfter && fs::path(name).filename().string()[0] == '.') continue;
                EXPECT_EQ(1u, expected.count(name)) << "left behind: " << name;
              }
              reset();
            },
            everyAfter);
        EXPECT_TRUE(result);
        auto files = Tree(root);
        EXPECT_EQ(statement, files[c.statementTo]);
        EXPECT_EQ(archive, files[c.archiveTo]);
        EXPECT_EQ(0u, files.count("in/vypis.abo") + files.count("in/vypis.zip"));
        EXPECT_GE(countdown.Points, 3u);
        RecordProperty(std::string("points_") + c.name + "_" + std::to_string(err) + (everyAfter ? "_every" : "_once"),
                       int(countdown.Points));
      }
    }
  }
}

// A move into the folder that has to copy (another file system) and cannot remove the
// statement afterwards did not move it: the service says so and the statement stands
// once, where it was.
TEST(StatementFileFaults, MoveThatCannotRemoveTheStatementIsNoSuccess) {
  nx_test::TTempFolder temp("stmt_faults");
  temp.Write("in/vypis.abo", "statement");
  const std::string statement = temp.File("in/vypis.abo");
  TNxStatementFileAction a;
  a.ProcessedAll = true;
  a.ActionType = 1;
  a.StatementFileName = Utf8ToString(statement);
  a.StatementMoveFolder = Utf8ToString(temp.File("archiv"));
  {
    nx_test::TRefusingFileSystem refusing([&](nx_test::TFsCall call, const std::string& path) {
      if (call == nx_test::TFsCall::Rename) return EXDEV;
      return call == nx_test::TFsCall::Unlink && path == statement ? EACCES : 0;
    });
    EXPECT_FALSE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  }
  EXPECT_EQ((std::map<std::string, std::string>{{"in/vypis.abo", "statement"}}), Tree(temp.Root()));
  EXPECT_TRUE(CFxVURUtil::ManageStatementFileAfterProcesing(a, false));
  EXPECT_EQ((std::map<std::string, std::string>{{"archiv/vypis.abo", "statement"}}), Tree(temp.Root()));
}

}  // namespace

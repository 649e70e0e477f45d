// Zip extraction into a folder, run again and again with its 1st, 2nd, 3rd, ... file-system
// call failing: each file in the folder is its entry complete (a file that stood there before
// with the entry's content stays), nothing else is left there, the archive is untouched, and
// the next extraction works.
#include "adopted/nal/uZipFile.h"
#include "tests/support/FaultCountdown.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> Tree(const fs::path& aFolder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(aFolder))
    if (!e.is_directory()) files[fs::relative(e.path(), aFolder).string()] = nx_test::ReadFile(e.path());
  return files;
}

TEST(ZipFaults, ExtractionIntoAFolderCountdown) {
  nx_test::TTempFolder temp("zip_faults");
  const std::map<std::string, std::string> entries = {
      {"vypis.abo", std::string(30000, 'a')}, {"sub/druhy.abo", "druhý výpis"}, {"sub/hlbsie/treti.txt", "3"}};
  const String archive = temp.PathOf("vypisy.zip");
  {
    auto zip = CfxZipFileFactory::NewZipFile();
    zip->Open(archive, zfomWrite);
    for (const auto& [name, bytes] : entries) zip->AddBytes(TBytes(bytes.begin(), bytes.end()), Utf8ToString(name));
    zip->Close();
  }
  const std::string archiveBytes = nx_test::ReadFile(temp.Root() / "vypisy.zip");
  const fs::path out = temp.Root() / "out";
  auto reset = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
    temp.Write("out/vypis.abo", entries.at("vypis.abo"));  // the same archive extracted before
  };
  unsigned points = 0;
  for (int err : {ENOSPC, EIO, EACCES}) {
    for (bool everyAfter : {false, true}) {
      SCOPED_TRACE(testing::Message() << "errno " << err << (everyAfter ? " from the Nth on" : " once"));
      reset();
      bool raised = false;
      auto result = nx_test::CountdownFaults(
          err,
          [&] {
            raised = false;
            try {
              auto zip = CfxZipFileFactory::NewZipFile();
              zip->Open(archive, zfomRead);
              zip->ExtractAll(Utf8ToString(out.string()), true);
              zip->Close();
            } catch (const std::exception&) {
              raised = true;
            }
          },
          [&](unsigned) {
            for (const auto& [name, bytes] : Tree(out)) {
              if (everyAfter && fs::path(name).filename().string()[0] == '.') continue;  // its removal failed too
              auto it = entries.find(name);
              ASSERT_NE(entries.end(), it) << "left behind: " << name;
              EXPECT_EQ(it->second, bytes) << name;
            }
            EXPECT_TRUE(raised || Tree(out) == entries) << "a failure reported as success";
            reset();
          },
          everyAfter);
      EXPECT_FALSE(raised);
      EXPECT_EQ(entries, Tree(out));
      EXPECT_EQ(archiveBytes, nx_test::ReadFile(temp.Root() / "vypisy.zip"));
      EXPECT_GE(result.Points, 3u * 6u);
      points += result.Points;
    }
  }
  RecordProperty("points_zip_extraction", int(points));
}

}  // namespace

// Saves that replace a whole file, run again and again with their 1st, 2nd, 3rd, ...
// file-system call failing: the file holds its old or its complete new content, nothing is
// left beside it, and a failure is never reported as success.
#include "platform/classes/Classes.h"
#include "platform/files/Registry.h"
#include "platform/classes/Streams.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/FaultCountdown.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

TEST(SaveFaults, StringListAndMemoryStreamSaves) {
  nx_test::TTempFolder temp("savefaults");
  const fs::path file = temp.Root() / "out" / "list.txt";
  const String name = Utf8ToString(file.string());
  TStringList list;
  for (int i = 0; i < 2000; ++i) list.Add(u"riadok č. " + IntToStr(i));
  TBytesStream expected;
  list.SaveToStream(&expected, TEncoding::UTF8());
  const std::string fresh(reinterpret_cast<const char*>(expected.Bytes().data()), size_t(expected.Size()));
  unsigned listPoints = nx_test::CountdownSave(file, "stary obsah", fresh, [&] { list.SaveToFile(name, TEncoding::UTF8()); });
  EXPECT_GE(listPoints, 6u * 6u);

  TMemoryStream stream;
  stream.WriteBuffer(fresh.data(), NativeInt(fresh.size()));
  unsigned streamPoints = nx_test::CountdownSave(file, "stary obsah", fresh, [&] { stream.SaveToFile(name); });
  EXPECT_EQ(listPoints, streamPoints);
  RecordProperty("points_string_list", int(listPoints));
  RecordProperty("points_memory_stream", int(streamPoints));
}

// A save over an existing file keeps its permissions and writes through a link to the
// file it points at, the link staying a link.
TEST(SaveFaults, SaveKeepsPermissionsAndLinks) {
  nx_test::TTempFolder temp("savefaults");
  temp.Write("real.txt", "old");
  ASSERT_EQ(0, ::chmod(temp.File("real.txt").c_str(), 0640));
  fs::create_symlink(temp.Root() / "real.txt", temp.Root() / "link.txt");
  SaveBytesToFile(temp.PathOf("link.txt"), TBytes{'n', 'e', 'w'});
  EXPECT_TRUE(fs::is_symlink(temp.Root() / "link.txt"));
  EXPECT_EQ("new", nx_test::ReadFile(temp.Root() / "real.txt"));
  struct stat st {};
  ASSERT_EQ(0, ::stat(temp.File("real.txt").c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  // What the writer raises never reaches the file.
  EXPECT_THROW(SaveStreamToFile(temp.PathOf("real.txt"),
                                [](TStream& s) {
                                  s.WriteBuffer("part", 4);
                                  throw EWriteError(u"stopped");
                                }),
               EWriteError);
  EXPECT_EQ("new", nx_test::ReadFile(temp.Root() / "real.txt"));
  EXPECT_EQ((std::set<std::string>{"link.txt", "real.txt"}), nx_test::NamesIn(temp.Root()));
}

// The settings store: a value written either is in the store with everything else, or the
// store is as it was.
TEST(SaveFaults, SettingsStoreCountdown) {
  nx_test::TTempFolder temp("savefaults");
  nx_test::TEnvGuard env("XDG_CONFIG_HOME", temp.File("config"));
  const fs::path store = StringToUtf8(TRegistry::StoreFileName());
  auto write = [](const String& AName, const String& AValue) {
    TRegistry reg;
    if (!reg.OpenKey(u"\\Software\\Wexo Software\\Ulvex", true)) throw ERegistryException(u"not opened");
    reg.WriteString(AName, AValue);
  };
  write(u"Prvá", u"stará hodnota");
  const std::string old = nx_test::ReadFile(store);
  write(u"Druhá", u"nová hodnota");
  const std::string fresh = nx_test::ReadFile(store);
  ASSERT_NE(old, fresh);
  unsigned points = nx_test::CountdownSave(store, old, fresh, [&] { write(u"Druhá", u"nová hodnota"); });
  EXPECT_GE(points, 6u * 6u);
  RecordProperty("points_settings_store", int(points));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(u"\\Software\\Wexo Software\\Ulvex", false));
  EXPECT_EQ(u"stará hodnota", reg.ReadString(u"Prvá"));
  EXPECT_EQ(u"nová hodnota", reg.ReadString(u"Druhá"));
}

}  // namespace

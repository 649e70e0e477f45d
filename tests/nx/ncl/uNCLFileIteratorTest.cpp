#include "nx/ncl/uNCLFileIterator.h"

#include "platform/files/FileSystem.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TSeen {
  String Name;
  TNCLFileInfo Info;
};

// A tree: a.txt, .hidden, sub/b.txt, sub/deep/c.txt, .git/d.txt.
void MakeTree(const nx_test::TTempFolder& t) {
  t.Write("a.txt", "aaa");
  t.Write(".hidden", "h");
  t.Write("sub/b.txt", "bb");
  t.Write("sub/deep/c.txt", "c");
  t.Write(".git/d.txt", "d");
}

// TZ set for a scope, with the C library told before and after.
class TZone {
 public:
  explicit TZone(const char* AZone) {
    fEnv.emplace("TZ", AZone);
    tzset();
  }
  ~TZone() {
    fEnv.reset();
    tzset();
  }

 private:
  std::optional<nx_test::TEnvGuard> fEnv;
};

// Two files in a folder of their own, the iterator pointed at it.
struct TTwoFiles {
  nx_test::TTempFolder t;
  TNCLFileIterator it;
  TTwoFiles() {
    t.Write("a", "");
    t.Write("b", "");
    it.SetRootFolder(t.Path());
  }
};

std::vector<String> Walk(TNCLFileIterator& it) {
  std::vector<String> names;
  it.OnAddFile = [&](TObject*, const String& AName, TNCLFileInfo) { names.push_back(AName); };
  it.Iterate();
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(TNCLFileIterator, DefaultsAndEmptyWalk) {
  TNCLFileIterator it;
  EXPECT_EQ(it.RootFolder(), u"C:");
  EXPECT_TRUE(it.Options() == (TNCLFileIteratorOptions{fiPath, fiDetails, fiRecurseFolders}));
  EXPECT_TRUE(it.IsIdle());
  // Without an add event nothing happens at all.
  int events = 0;
  it.OnActivate = [&](TObject*) { ++events; };
  it.OnTerminate = [&](TObject*) { ++events; };
  it.Iterate();
  EXPECT_EQ(events, 0);
  // A folder that does not exist gives nothing and no error.
  nx_test::TTempFolder t;
  it.SetRootFolder(t.PathOf("missing"));
  EXPECT_TRUE(Walk(it).empty());
  EXPECT_EQ(events, 2);
  EXPECT_TRUE(it.IsIdle());
}

TEST(TNCLFileIterator, WalksRecursivelySkippingDotFoldersWithOrWithoutTrailingDelimiter) {
  nx_test::TTempFolder t;
  MakeTree(t);
  const String root = t.PathOf("");  // with the trailing "/"
  const std::vector<String> expected = {t.PathOf(".hidden"), t.PathOf("a.txt"), t.PathOf("sub/b.txt"),
                                        t.PathOf("sub/deep/c.txt")};
  for (const String& r : {root, root.substr(0, root.size() - 1)}) {
    TNCLFileIterator it;
    it.SetRootFolder(r);
    EXPECT_EQ(Walk(it), expected) << StringToUtf8(r);
  }
  // One trailing delimiter is taken off, no more: the folder is used as it was given.
  TNCLFileIterator it;
  it.SetRootFolder(root + u"/");
  std::vector<String> doubled;
  for (const String& name : expected) doubled.push_back(root + u"/" + name.substr(root.size()));
  EXPECT_EQ(Walk(it), doubled);
}

TEST(TNCLFileIterator, NoOptionsGiveBareNamesOfTheRootWithZeroedInfo) {
  nx_test::TTempFolder t;
  MakeTree(t);
  TNCLFileIterator it;
  it.SetRootFolder(t.Path());
  it.SetOptions({});
  std::vector<TSeen> seen;
  it.OnAddFile = [&](TObject*, const String& AName, TNCLFileInfo AInfo) { seen.push_back({AName, AInfo}); };
  it.Iterate();
  std::sort(seen.begin(), seen.end(), [](const TSeen& a, const TSeen& b) { return a.Name < b.Name; });
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Name, u".hidden");
  EXPECT_EQ(seen[1].Name, u"a.txt");
  for (const TSeen& s : seen) EXPECT_EQ(s.Info.Size | s.Info.Time | s.Info.Attr, 0);
}

TEST(TNCLFileIterator, DetailsSizeTimeAndAttributes) {
  nx_test::TTempFolder t;
  t.Write("plain.txt", "12345");
  t.Write(".dot", "");
  t.Write("ro.txt", "x");
  ASSERT_EQ(chmod(t.File("ro.txt").c_str(), 0444), 0);
  // 2024-03-15 10:30:00 local time.
  const TZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  struct tm local {};
  local.tm_year = 124, local.tm_mon = 2, local.tm_mday = 15, local.tm_hour = 10, local.tm_min = 30;
  local.tm_isdst = -1;
  const time_t when = mktime(&local);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, t.File("plain.txt").c_str(), times, 0), 0);

  TNCLFileIterator it;
  it.SetRootFolder(t.Path());
  std::vector<TSeen> seen;
  it.OnAddFile = [&](TObject*, const String& AName, TNCLFileInfo AInfo) { seen.push_back({AName, AInfo}); };
  it.Iterate();
  auto find = [&](const char* name) {
    for (const TSeen& s : seen)
      if (s.Name == t.PathOf(name)) return s.Info;
    ADD_FAILURE() << name;
    return TNCLFileInfo{};
  };
  const TNCLFileInfo plain = find("plain.txt");
  EXPECT_EQ(plain.Size, 5);
  EXPECT_EQ(static_cast<uint32_t>(plain.Time), 0x586F53C0u);
  EXPECT_EQ(plain.Attr, 0);
  EXPECT_EQ(find(".dot").Attr, faHidden);
  if (geteuid() != 0) EXPECT_EQ(find("ro.txt").Attr, faReadOnly);
  else EXPECT_EQ(find("ro.txt").Attr & faReadOnly, faReadOnly);  // the mode is read, not access()
  chmod(t.File("ro.txt").c_str(), 0644);
}

TEST(TNCLFileIterator, DosDateTimeTable) {
  const TZone zone("UTC0");
  struct Case {
    Int64 seconds;
    uint32_t dos;
  } cases[] = {
      {1710498600, 0x586F53C0u},  // 2024-03-15 10:30:00
      {315532800, 0x00210000u},   // 1980-01-01 00:00:00
      {315532799, 0},             // before the form's first year
      {1710498601, 0x586F53C0u},  // odd seconds are halved down
  };
  for (const Case& c : cases) EXPECT_EQ(static_cast<uint32_t>(UnixTimeToDosDateTime(c.seconds)), c.dos) << c.seconds;
}

TEST(TNCLFileIterator, LargeFileReportsTheLow32BitsOfItsSize) {
  nx_test::TTempFolder t;
  const std::string big = t.File("big.bin");
  const int fd = open(big.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // Sparse: no disk is used.
  ASSERT_EQ(ftruncate(fd, (Int64{1} << 32) + 7), 0);
  close(fd);
  TNCLFileIterator it;
  it.SetRootFolder(t.Path());
  Integer size = -1;
  it.OnAddFile = [&](TObject*, const String&, TNCLFileInfo AInfo) { size = AInfo.Size; };
  it.Iterate();
  EXPECT_EQ(size, 7);
}

TEST(TNCLFileIterator, QueryVetoesOneFile) {
  nx_test::TTempFolder t;
  MakeTree(t);
  TNCLFileIterator it;
  it.SetRootFolder(t.Path());
  int queried = 0;
  it.OnAddFileQuery = [&](TObject*, const String& AName, TNCLFileInfo, bool& ACanAdd) {
    ++queried;
    EXPECT_TRUE(ACanAdd);
    if (AName == t.PathOf("a.txt")) ACanAdd = false;
  };
  const std::vector<String> expected = {t.PathOf(".hidden"), t.PathOf("sub/b.txt"), t.PathOf("sub/deep/c.txt")};
  EXPECT_EQ(Walk(it), expected);
  EXPECT_EQ(queried, 4);
  // The query alone starts a walk too.
  TNCLFileIterator q;
  q.SetRootFolder(t.Path());
  queried = 0;
  q.OnAddFileQuery = it.OnAddFileQuery;
  q.Iterate();
  EXPECT_EQ(queried, 4);
}

TEST(TNCLFileIterator, CancelInsideASubFolderStopsTheWholeWalk) {
  nx_test::TTempFolder t;
  for (const char* n : {"sub/1", "sub/2", "sub/3", "sub/4", "x1", "x2", "x3"}) t.Write(n, "");
  TNCLFileIterator it;
  it.SetRootFolder(t.Path());
  std::vector<String> names;
  int terminated = 0;
  it.OnTerminate = [&](TObject* ASender) {
    ++terminated;
    EXPECT_EQ(ASender, &it);
  };
  it.OnAddFile = [&](TObject*, const String& AName, TNCLFileInfo) {
    names.push_back(AName);
    if (AName.find(u"/sub/") != String::npos) {
      EXPECT_EQ(it.Status(), TNCLFileIteratorStatus::fsActive);
      it.Cancel();
      EXPECT_EQ(it.Status(), TNCLFileIteratorStatus::fsTerminated);
    }
  };
  it.Iterate();
  EXPECT_EQ(terminated, 1);
  EXPECT_TRUE(it.IsIdle());
  // Stopped after the first file of the sub-folder: no other sub-folder file, and no root
  // file listed after the sub-folder.
  ASSERT_FALSE(names.empty());
  EXPECT_NE(names.back().find(u"/sub/"), String::npos);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const String& n) { return n.find(u"/sub/") != String::npos; }),
            1);
  EXPECT_LT(names.size(), 5u);
  // Cancel while idle does nothing.
  it.Cancel();
  EXPECT_TRUE(it.IsIdle());
}

TEST(TNCLFileIterator, LinksAreNeverFollowed) {
  nx_test::TTempFolder t;
  nx_test::TTempFolder outside;
  t.Write("f.txt", "f");
  t.Write("sub/g.txt", "g");
  outside.Write("secret.txt", "s");
  // A cycle back to the root, a link out of the tree and a link to a file.
  fs::create_directory_symlink(t.Root(), t.Root() / "sub" / "loop");
  fs::create_directory_symlink(outside.Root(), t.Root() / "out");
  fs::create_symlink(t.Root() / "f.txt", t.Root() / "link.txt");
  fs::create_symlink(t.Root() / "nowhere", t.Root() / "dangling");
  TNCLFileIterator it;
  it.SetRootFolder(t.Path());
  const std::vector<String> expected = {t.PathOf("dangling"), t.PathOf("f.txt"), t.PathOf("link.txt"),
                                        t.PathOf("sub/g.txt")};
  EXPECT_EQ(Walk(it), expected);
}

TEST(TNCLFileIterator, BusyErrorsDoNotDisturbTheWalk) {
  TTwoFiles f;
  TNCLFileIterator& it = f.it;
  int added = 0;
  std::vector<String> errors;
  it.OnAddFile = [&](TObject*, const String&, TNCLFileInfo) {
    ++added;
    for (auto attempt : {0, 1, 2}) try {
        if (attempt == 0) it.Iterate();
        if (attempt == 1) it.SetRootFolder(u"/");
        if (attempt == 2) it.SetOptions({});
      } catch (const ENCLFileIteratorError& e) {
        errors.push_back(e.Message());
      }
  };
  it.Iterate();
  EXPECT_EQ(added, 2);
  ASSERT_EQ(errors.size(), 6u);
  EXPECT_EQ(errors[0], u"Vyhľadávanie súborov nie je v tejto chvíli dostupné, skúste ich spustiť neskôr.");
  EXPECT_EQ(errors[1], u"Nie je možné meniť nastavenie v priebehu vyhľadávania, skúste zmenu vykonať neskôr.");
  EXPECT_EQ(errors[2], errors[1]);
  EXPECT_EQ(it.RootFolder(), f.t.Path());
  EXPECT_TRUE(it.Options() == (TNCLFileIteratorOptions{fiPath, fiDetails, fiRecurseFolders}));
  // Idle again: settings change.
  it.SetRootFolder(u"/x");
  EXPECT_EQ(it.RootFolder(), u"/x");
}

TEST(TNCLFileIterator, HandlerExceptionEndsTheWalkAndTerminateStillFires) {
  TTwoFiles f;
  TNCLFileIterator& it = f.it;
  int terminated = 0, added = 0;
  it.OnTerminate = [&](TObject*) { ++terminated; };
  it.OnAddFile = [&](TObject*, const String&, TNCLFileInfo) {
    ++added;
    throw EAbort(u"stop");
  };
  EXPECT_THROW(it.Iterate(), EAbort);
  EXPECT_EQ(added, 1);
  EXPECT_EQ(terminated, 1);
  EXPECT_TRUE(it.IsIdle());
}

TEST(TNCLFileIterator, FileSystemFaultsEndTheFolderQuietly) {
  nx_test::TTempFolder t;
  t.Write("a", "");
  t.Write("sub/b", "");
  TNCLFileIterator it;
  it.SetRootFolder(t.Path());
  {
    // The root cannot be listed.
    TFileFaultInjector fault(1, EACCES, false, false);
    EXPECT_TRUE(Walk(it).empty());
    EXPECT_EQ(fault.Failures(), 1u);
  }
  {
    // Every call fails from the second on: the listing ends, nothing is reported, the
    // listing is closed (closedir frees it even when it reports a failure).
    TFileFaultInjector fault(2, EIO, true, false);
    EXPECT_TRUE(Walk(it).empty());
    EXPECT_TRUE(it.IsIdle());
  }
  EXPECT_EQ(Walk(it).size(), 2u);
}

// Names as users give them: blanks, Slovak letters, names without a dot (all entries are
// listed, not only those with an extension) and folder names holding wildcard characters,
// which are names and never patterns. Empty folders give nothing.
TEST(TNCLFileIterator, NamesWithBlanksSlovakLettersAndWildcards) {
  nx_test::TTempFolder t;
  t.Write("výpisy účtu/máj 2024.gpc", "m");
  t.Write("výpisy účtu/Šúľance/jún.gpc", "j");
  t.Write("README", "r");
  t.Write("d*/in star.txt", "s");
  t.Write("d?/in mark.txt", "q");
  t.Write("d[1]/in brackets.txt", "b");
  t.Write("d1/not me.txt", "n");
  fs::create_directories(t.Root() / "empty" / "nested" / "deeper");
  {
    TNCLFileIterator it;
    it.SetRootFolder(t.Path());
    const std::vector<String> expected = {t.PathOf("README"),
                                          t.PathOf("d*/in star.txt"),
                                          t.PathOf("d1/not me.txt"),
                                          t.PathOf("d?/in mark.txt"),
                                          t.PathOf("d[1]/in brackets.txt"),
                                          t.PathOf("výpisy účtu/máj 2024.gpc"),
                                          t.PathOf("výpisy účtu/Šúľance/jún.gpc")};
    std::vector<String> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(Walk(it), sorted);
  }
  struct Case {
    const char* root;
    String only;
  } cases[] = {
      {"d*", u"in star.txt"},
      {"d?", u"in mark.txt"},
      {"d[1]", u"in brackets.txt"},
      {"výpisy účtu/Šúľance", u"jún.gpc"},
  };
  for (const Case& c : cases) {
    TNCLFileIterator it;
    it.SetRootFolder(t.PathOf(c.root));
    it.SetOptions({fiDetails});
    EXPECT_EQ(Walk(it), std::vector<String>{c.only}) << c.root;
  }
  TNCLFileIterator it;
  it.SetRootFolder(t.PathOf("empty"));
  int activated = 0;
  it.OnActivate = [&](TObject*) { ++activated; };
  EXPECT_TRUE(Walk(it).empty());
  EXPECT_EQ(activated, 1);
}

// Descending without paths reports the bare names of the nested files too; a folder's files
// come at once, before the entries listed after the folder (depth first).
TEST(TNCLFileIterator, RecursionWithoutPathsAndDepthFirstOrder) {
  nx_test::TTempFolder t;
  t.Write("top1", "");
  t.Write("top2", "");
  t.Write("sub/s1", "");
  t.Write("sub/inner/i1", "");
  t.Write("sub/s2", "");
  TNCLFileIterator it;
  it.SetRootFolder(t.Path());
  it.SetOptions({fiRecurseFolders});
  EXPECT_EQ(Walk(it), (std::vector<String>{u"i1", u"s1", u"s2", u"top1", u"top2"}));

  it.SetOptions({fiPath, fiRecurseFolders});
  std::vector<String> order;
  it.OnAddFile = [&](TObject*, const String& AName, TNCLFileInfo) { order.push_back(AName); };
  it.Iterate();
  ASSERT_EQ(order.size(), 5u);
  auto inSub = [&](const String& n) { return n.rfind(t.PathOf("sub/"), 0) == 0; };
  auto first = std::find_if(order.begin(), order.end(), inSub);
  ASSERT_NE(first, order.end());
  EXPECT_TRUE(std::all_of(first, first + 3, inSub)) << "the folder's files form one run";
  auto inInner = [&](const String& n) { return n.rfind(t.PathOf("sub/inner/"), 0) == 0; };
  EXPECT_EQ(std::count_if(first, first + 3, inInner), 1);
}

// A folder or entry that cannot be read, wherever it is met in the walk: that one is left
// out, the walk goes on, nothing is reported twice and the iterator is idle afterwards.
TEST(TNCLFileIterator, AnyOneUnreadableStepIsLeftOut) {
  nx_test::TTempFolder t;
  for (const char* n : {"a", "b", "sub/c", "sub/deep/d", "z z/e"}) t.Write(n, "");
  TNCLFileIterator it;
  it.SetRootFolder(t.Path());
  const std::vector<String> all = Walk(it);
  ASSERT_EQ(all.size(), 5u);
  unsigned calls = 0;
  {
    TFileFaultInjector count(0, 0, false, false);
    Walk(it);
    calls = count.Calls();
    ASSERT_GT(calls, 10u);
  }
  for (int error : {EACCES, EIO}) {
    for (unsigned at = 1; at <= calls; ++at) {
      TFileFaultInjector fault(at, error, false, false);
      const std::vector<String> seen = Walk(it);
      EXPECT_TRUE(std::includes(all.begin(), all.end(), seen.begin(), seen.end())) << at;
      EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << at;
      EXPECT_TRUE(it.IsIdle());
    }
  }
}

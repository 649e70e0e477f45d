/*
 * Exercises the on-demand loading of the SQLite library behind the wrapper: which file is opened,
 * when an entry point is resolved, and which exception a failure raises. The tests steer it
 * through two process-wide controls, the library file name and the unit finalization that unloads.
 * A new name counts for the next load, so a test that switches away from a loaded library has to
 * finalize first. The partial library answers "partial" and 42, which shows at once which file
 * served a call.
 */
#include "adopted/sqlite3/libsqlite3Wrapper.h"

#include "tests/support/ExceptionMessage.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

using W = CFxSQLite3Wrapper;
using nx_test::RaisesWith;

// Every test starts and ends with the system library and nothing loaded.
class SQLite3Loader : public ::testing::Test {
 protected:
  void SetUp() override { Restore(); }
  void TearDown() override { Restore(); }
  // The file name and the loaded library outlive the fixture object, so this runs on both sides of
  // a test; a test that stops halfway leaves nothing for the next one.
  static void Restore() {
    nx_detail::SetSQLite3LibraryFileName(String());
    SQLite3WrapperUnitFinalization();
  }
  // Unloads first, because members already resolved would go on calling the old library. Nothing
  // is loaded here: a bad name shows up at the next wrapper call.
  static void Use(const std::string& AFileName) {
    SQLite3WrapperUnitFinalization();
    nx_detail::SetSQLite3LibraryFileName(Utf8ToString(AFileName));
  }
};

TEST_F(SQLite3Loader, LoadsTheSystemLibraryBySoname) {
  EXPECT_EQ(W::LibraryFileName(), u"libsqlite3.so.0");
  std::string version = W::sqlite3_libversion();
  // With position 0, rfind can match at the start alone, so this is a prefix test.
  EXPECT_EQ(version.rfind("3.", 0), 0u) << version;
  // The number and the text agree: 3.40.1 is 3040001.
  int number = W::sqlite3_libversion_number();
  // 3040001 gives 3 and 40, hence "3.40."; the text "3.40.1" cut after its last dot gives the
  // same. The last part of the version is not compared.
  EXPECT_EQ(std::to_string(number / 1000000) + "." + std::to_string(number / 1000 % 1000) + ".",
            version.substr(0, version.rfind('.') + 1));
}

TEST_F(SQLite3Loader, SourceIdAndVersionInEitherOrder) {
  for (bool sourceFirst : {true, false}) {
    SCOPED_TRACE(sourceFirst);
    // Without this the second pass would find the library loaded and its order would prove
    // nothing.
    Restore();
    std::string source, version;
    if (sourceFirst) source = W::sqlite3_sourceid();
    version = W::sqlite3_libversion();
    if (!sourceFirst) source = W::sqlite3_sourceid();
    EXPECT_EQ(source.rfind("20", 0), 0u) << source;  // "2022-12-28 14:03:47 ..."
    EXPECT_EQ(version.rfind("3.", 0), 0u) << version;
  }
}

TEST_F(SQLite3Loader, MissingLibraryIsReportedAtEachCallUntilItIsThere) {
  Use("libsqlite3-absent.so.0");
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_TRUE(RaisesWith<W::ESQLite3WrapperLoadLibrary>([] { W::sqlite3_libversion(); },
                                                          "Knižnicu libsqlite3-absent.so.0 sa nepodarilo nahrať."));
  // Nothing was remembered: once the library can be found, the next call works.
  nx_detail::SetSQLite3LibraryFileName(String());
  EXPECT_NE(W::sqlite3_libversion(), nullptr);
}

TEST_F(SQLite3Loader, MissingEntryPointFailsOnlyItsOwnMember) {
  const std::string path = NX_PARTIAL_SQLITE3_PATH;
  Use(path);
  EXPECT_STREQ(W::sqlite3_libversion(), "partial");
  for (int attempt = 0; attempt < 2; ++attempt)
    EXPECT_TRUE(RaisesWith<W::ESQLite3WrapperLoadProcedure>(
        [] { W::sqlite3_sourceid(); }, "Procedúru sqlite3_sourceid sa nepodarilo dohľadať v knižnici " + path + "."));
  // First use of this member, after two failed lookups of another: the library must still be
  // loaded and usable.
  EXPECT_EQ(W::sqlite3_libversion_number(), 42);
  EXPECT_STREQ(W::sqlite3_libversion(), "partial");
}

TEST_F(SQLite3Loader, FinalisationFreesTheLibraryAndTheNextCallLoadsAfresh) {
  // Copied, because the characters belong to the library that is unloaded further down.
  std::string real = W::sqlite3_libversion();
  // While loaded, resolved members keep their entry points.
  nx_detail::SetSQLite3LibraryFileName(Utf8ToString(NX_PARTIAL_SQLITE3_PATH));
  EXPECT_EQ(std::string(W::sqlite3_libversion()), real);
  SQLite3WrapperUnitFinalization();
  EXPECT_STREQ(W::sqlite3_libversion(), "partial");
  Restore();
  EXPECT_EQ(std::string(W::sqlite3_libversion()), real);
}

TEST_F(SQLite3Loader, VariableArgumentEntryPointsForwardTheirArguments) {
  // 1 << 40 does not fit in 32 bits, so an argument passed on with the wrong width would change
  // the text.
  char* text = W::sqlite3_mprintf("%d-%s-%lld", 7, "sedem", static_cast<long long>(1) << 40);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "7-sedem-1099511627776");
  // SQLite allocated the text, so SQLite's own free has to release it.
  W::sqlite3_free(text);
  char buffer[8];
  // Size 8 leaves room for seven characters and the terminator. The size comes before the buffer,
  // unlike in C's snprintf.
  W::sqlite3_snprintf(sizeof buffer, buffer, "%s", "abcdefghij");
  EXPECT_STREQ(buffer, "abcdefg");
}


// A file that is there but is no loadable library, a folder and an empty name after a
// path are all "cannot be loaded", named in the message; nothing of them is remembered.
TEST_F(SQLite3Loader, WrongLibraryFilesAreReportedAsNotLoaded) {
  nx_test::TTempFolder temp("sqlite3wrong");
  std::ofstream(temp.Root() / "text.so.0") << "not a library";
  std::ofstream(temp.Root() / "empty.so.0");
  const std::string cases[] = {(temp.Root() / "text.so.0").string(), (temp.Root() / "empty.so.0").string(),
                               temp.Root().string(), temp.Native() + "missing.so.0"};
  for (const std::string& file : cases) {
    Use(file);
    EXPECT_TRUE(RaisesWith<W::ESQLite3WrapperLoadLibrary>([] { W::sqlite3_libversion_number(); },
                                                          "Knižnicu " + file + " sa nepodarilo nahrať."))
        << file;
    EXPECT_TRUE(RaisesWith<W::ESQLite3WrapperLoadLibrary>([] { W::sqlite3_sourceid(); },
                                                          "Knižnicu " + file + " sa nepodarilo nahrať."))
        << file;
  }
  Restore();
  EXPECT_GT(W::sqlite3_libversion_number(), 3000000);
}

}  // namespace

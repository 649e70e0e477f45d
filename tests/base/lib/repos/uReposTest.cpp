/*
 * Runs the repository tests against two storages, one in memory and one in SQLite, so both have to
 * behave alike. A repository made over the fixture's context obtains a storage, gets a root key
 * and then moves through keys while it caches the current path. The context counts how storages
 * are acquired, made and released, and its recorder logs the calls that reach them. Many tests
 * compare the cached path with the storage's own, because a wrong cache makes an open be skipped
 * and values land in another key.
 */
#include "base/lib/repos/uRepos.h"

#include "base/lib/repos/uComStorage.h"
#include "nx/zud/runtime/uError.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/RepositoryTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/Texts.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "platform/data/DB.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using nx_test::TRepoTestBase;
using nx_test::TStorageKind;

class Repository : public TRepoTestBase {
 protected:
  // Sets the root at once, so a test starts at the top of the tree and its first recorded calls
  // are Open and Set_RootKey.
  TOwnedPtr<TNxRepository> NewRepository(bool ALocal = true) {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(App(), ALocal));
    r->SetRootKey(ROOT);
    return r;
  }
  // Returns the log by reference so that a test can clear it between steps. Recording has to be
  // switched on before the repository is made if its opening calls are to be in the log.
  std::vector<std::string>& Calls() { return fContext->fLastRecorder->fCalls; }
};

TEST_P(Repository, StorageComesFromTheProviderOrTheFactoryAndGoesBack) {
  {
    TOwnedPtr<TNxRepository> local = NewRepository();
    EXPECT_EQ(fContext->fAcquired, 1);
    EXPECT_EQ(fContext->fFactoryCalls, 0);
  }
  // The owner ended with the block above, and destroying the repository is what hands the storage
  // back.
  EXPECT_EQ(fContext->fReleased, 1);
  // No provider: the object factory makes the local storage.
  fContext->fUseProvider = false;
  { TOwnedPtr<TNxRepository> local = NewRepository(); }
  EXPECT_EQ(fContext->fFactoryCalls, 1);
  EXPECT_TRUE(fContext->fLastCLSID == CLSID_NxLocalComStorage);
  // A shared storage is made by the factory and only released.
  fContext->fUseProvider = true;
  { TOwnedPtr<TNxRepository> shared = NewRepository(false); }
  EXPECT_TRUE(fContext->fLastCLSID == CLSID_NxSharedComStorage);
  // Both counts still stem from the first block: the provider is on again, yet the shared storage
  // did not pass through it.
  EXPECT_EQ(fContext->fAcquired, 1);
  EXPECT_EQ(fContext->fReleased, 1);
}

TEST_P(Repository, CachedPathSavesStorageCalls) {
  fContext->fRecord = true;
  TOwnedPtr<TNxRepository> r = NewRepository();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Open", "Set_RootKey"}));
  Calls().clear();
  // The top of the root: CloseKey and CloseStorage call nothing.
  r->CloseKey();
  EXPECT_TRUE(r->CloseStorage());
  EXPECT_TRUE(Calls().empty());
  ASSERT_TRUE(r->OpenKey(u"\\A", true));
  EXPECT_EQ(Calls(), std::vector<std::string>{"OpenKey"});
  // The key that is current: no call, even with CanCreate.
  EXPECT_TRUE(r->OpenKey(u"\\A", true));
  EXPECT_TRUE(r->OpenKey(u"\\A", false));
  // Still the single OpenKey from before the two repeated opens.
  EXPECT_EQ(Calls().size(), 1u);
  EXPECT_EQ(r->CurrentPath(), u"\\A");
  // A relative open appends to the cached path.
  ASSERT_TRUE(r->OpenKey(u"B", true));
  EXPECT_EQ(r->CurrentPath(), u"\\A\\B");
  // One call for \A and one for B; reading CurrentPath in between added none.
  EXPECT_EQ(Calls().size(), 2u);
  // A failed open makes the path unknown; the next read asks the storage.
  EXPECT_FALSE(r->OpenKey(u"\\Missing", false));
  Calls().clear();
  // The storage did not move when the open failed, so the answer is the old key and not \Missing.
  EXPECT_EQ(r->CurrentPath(), u"\\A\\B");
  EXPECT_EQ(Calls(), std::vector<std::string>{"Get_CurrentPath"});
  // Setting the root resets the path also when the root stays.
  r->SetRootKey(ROOT);
  // The path was \A\B just before, so the same root value must still lead back to the top.
  EXPECT_EQ(r->CurrentPath(), u"\\");
  EXPECT_EQ(r->RootKey(), ROOT);
}

TEST_P(Repository, CloseStoragePathRules) {
  struct TCase {
    const char16_t* fOpen;
    const char16_t* fAfter;
  };
  for (const TCase& c : {TCase{u"\\A\\B", u"\\A\\"}, TCase{u"\\A", u"\\"}, TCase{u"\\A\\B\\C", u"\\A\\B\\"},
                         TCase{u"\\A\\B\\", u"\\A\\"}}) {
    TOwnedPtr<TNxRepository> r = NewRepository();
    ASSERT_TRUE(r->OpenKey(c.fOpen, true));
    EXPECT_TRUE(r->CloseStorage());
    EXPECT_EQ(r->CurrentPath(), c.fAfter) << StringToUtf8(c.fOpen);
  }
  // The storage follows: after \A\B the current key is \A.
  TOwnedPtr<TNxRepository> r = NewRepository();
  ASSERT_TRUE(r->OpenKey(u"\\A\\B", true));
  r->WriteInteger(u"InB", 1);
  r->CloseStorage();
  // The storage writes the key without the closing separator, while the repository's cached form
  // is \A\. Both mean the same key, so the two strings must not be compared directly here.
  EXPECT_EQ(r->Storage()->Get_CurrentPath(), u"\\A");
  EXPECT_FALSE(r->ValueExists(u"InB"));

  // After an operation that forgets the path (a deleted or moved key, a failed open) the
  // storage still stands in \A\B; closing one level must not make the repository believe
  // it stands at the top, or the next open of the top is skipped and values go astray.
  struct TForget {
    const char* fName;
    std::function<void(TNxRepository&)> fForget;
  };
  const std::vector<TForget> forgets = {
      {"deleted key", [](TNxRepository& R) { EXPECT_TRUE(R.DeleteKey(u"\\Other")); }},
      {"moved key", [](TNxRepository& R) { EXPECT_TRUE(R.MoveKey(u"\\Other", u"\\Moved", true)); }},
      {"failed open", [](TNxRepository& R) { EXPECT_FALSE(R.OpenKey(u"\\Missing", false)); }},
  };
  for (const TForget& f : forgets) {
    TOwnedPtr<TNxRepository> lost = NewRepository();
    // Made again in each round, because the round before may have deleted or moved it. Opening
    // \A\B next ensures that the forgetting step works on a key other than the current one.
    ASSERT_TRUE(lost->OpenKey(u"\\Other", true));
    ASSERT_TRUE(lost->OpenKey(u"\\A\\B", true));
    f.fForget(*lost);
    EXPECT_TRUE(lost->CloseStorage()) << f.fName;
    // With the path forgotten there is no cached text to shorten, so here the two must agree
    // exactly, unlike after a close with a known path.
    EXPECT_EQ(lost->CurrentPath(), lost->Storage()->Get_CurrentPath()) << f.fName;
    ASSERT_TRUE(lost->OpenKey(u"\\", false)) << f.fName;
    lost->WriteInteger(u"AtTop", 1);
    EXPECT_EQ(lost->Storage()->Get_CurrentPath(), u"\\") << f.fName;
    ASSERT_TRUE(lost->OpenKey(u"\\A", false)) << f.fName;
    // Had the open of the top been skipped, the storage would have stayed in \A and the value
    // would turn up here.
    EXPECT_FALSE(lost->ValueExists(u"AtTop")) << f.fName;
    ASSERT_TRUE(lost->OpenKey(u"\\", false));
    // The data outlives the repository object, so the value is removed before the next round.
    lost->DeleteValue(u"AtTop");
  }
}

TEST_P(Repository, TypedValuesRoundTrip) {
  TOwnedPtr<TNxRepository> r = NewRepository();
  ASSERT_TRUE(r->OpenKey(u"\\Values", true));
  r->WriteBool(u"Bool", true);
  // The scaled number counts ten-thousandths: 123456789 stands for 12345.6789.
  r->WriteCurrency(u"Money", Currency::FromScaled(123456789));
  r->WriteDateTime(u"When", 45000.75);
  // 2.675 has no exact binary form, so the equality check on reading asks for the very same
  // double, without a detour through rounded text.
  r->WriteFloat(u"Float", 2.675);
  r->WriteInteger(u"Int", -42);
  r->WriteString(u"Text", u"Žltý kôň");
  const Byte bytes[] = {0, 1, 0xFE, 0xFF};
  r->WriteBinaryData(u"Bin", bytes, 4);
  // A second repository reads while the first still lives, so the values have to come through the
  // storage and not from the writer's own state.
  TOwnedPtr<TNxRepository> again = NewRepository();
  ASSERT_TRUE(again->OpenKey(u"\\Values", false));
  EXPECT_TRUE(again->ReadBool(u"Bool"));
  EXPECT_EQ(again->ReadCurrency(u"Money").Scaled, 123456789);
  EXPECT_EQ(again->ReadDateTime(u"When"), 45000.75);
  EXPECT_EQ(again->ReadFloat(u"Float"), 2.675);
  EXPECT_EQ(again->ReadInteger(u"Int"), -42);
  EXPECT_EQ(again->ReadString(u"text"), u"Žltý kôň");  // names ignore case
  std::unique_ptr<Byte[]> buffer;
  ASSERT_EQ(again->ReadBinaryData(u"Bin", buffer), 4);
  EXPECT_EQ(TBytes(buffer.get(), buffer.get() + 4), TBytes(bytes, bytes + 4));
  // The buffer must be empty on entry.
  try {
    // The buffer still owns the four bytes of the read above, so this call must raise instead of
    // replacing them.
    again->ReadBinaryData(u"Bin", buffer);
    ADD_FAILURE() << "nothing raised";
  } catch (const NxError& e) {
    EXPECT_EQ(e.ErrorCode(), cNxErrPointerMustBeNil);
    EXPECT_EQ(e.Message(), u"PointerMustBeNil");
  }
  // A value that is no byte array gives 0 and allocates nothing.
  std::unique_ptr<Byte[]> none;
  EXPECT_EQ(again->ReadBinaryData(u"Int", none), 0);
  EXPECT_FALSE(none);
  // Types, sizes and information.
  EXPECT_EQ(again->GetDataType(u"Money"), nxCurrency);
  EXPECT_EQ(again->GetDataType(u"Bin"), nxBinary);
  EXPECT_EQ(again->GetDataSize(u"Bin"), 4);
  TNxDataInfo info;
  ASSERT_TRUE(again->GetDataInfo(u"When", info));
  EXPECT_EQ(info.DataType, nxDateTime);
  EXPECT_EQ(info.DataSize, 8);
  EXPECT_FALSE(again->GetDataInfo(u"Nothing", info));
  TNxKeyInfo keyInfo;
  ASSERT_TRUE(again->GetKeyInfo(keyInfo));
  EXPECT_EQ(keyInfo.NumValues, 7);
  EXPECT_EQ(keyInfo.NumSubKeys, 0);
  // This is the length of the longest value name, Money or Float, and not of the data: When alone
  // takes 8 bytes.
  EXPECT_EQ(keyInfo.MaxValueLen, 5);
}

TEST_P(Repository, ValuesExStayInOrNot) {
  TOwnedPtr<TNxRepository> r = NewRepository();
  ASSERT_TRUE(r->OpenKey(u"\\Top", true));
  // The second flag decides whether the repository stays in the key it worked on. With false it
  // returns to \Top, in the cache and in the storage.
  EXPECT_TRUE(r->WriteValuesEx(u"\\Top\\Sub", true, false, u"A;B;",
                               VarArrayOf({OleVariant(1), OleVariant(String(u"x")), OleVariant()})));
  EXPECT_EQ(r->CurrentPath(), u"\\Top");
  EXPECT_EQ(r->Storage()->Get_CurrentPath(), u"\\Top");
  OleVariant values;
  // A relative path counts from the current key, so Sub is \Top\Sub. The items follow the order of
  // the names asked for, not of writing, and a missing name leaves an empty item so that positions
  // still match.
  EXPECT_TRUE(r->ReadValuesEx(u"Sub", false, true, u"B;A;Missing;", values));
  EXPECT_EQ(r->CurrentPath(), u"\\Top\\Sub");
  std::vector<Variant> items = CFxVariant::ArrayElements(values);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].AsString(), u"x");
  EXPECT_EQ(items[1].AsInteger(), 1);
  EXPECT_TRUE(items[2].IsEmpty());
  EXPECT_FALSE(r->ReadValuesEx(u"\\Nowhere", false, true, u"A;", values));
  // The stay flag has no effect when the key cannot be opened: the repository remains where it
  // was.
  EXPECT_EQ(r->CurrentPath(), u"\\Top\\Sub");
}

TEST_P(Repository, TextDumpOfTheExampleByteForByte) {
  TOwnedPtr<TNxRepository> r = NewRepository();
  ASSERT_TRUE(r->OpenKey(u"\\SETTINGS", true));
  r->WriteInteger(u"Count", 5);
  r->WriteString(u"Title", u"abc");
  ASSERT_TRUE(r->OpenKey(u"Colors", true));
  r->WriteBool(u"Dark", true);
  ASSERT_TRUE(r->OpenKey(u"\\SETTINGS", false));
  const String file = fFolder.PathOf("dump.txt");
  EXPECT_TRUE(r->SaveKeyToText(file));
  EXPECT_EQ(nx_test::ReadFile(fFolder.File("dump.txt")),
            "[\\SETTINGS]\r\nCount=integer:5\r\nTitle=\"abc\"\r\n\r\n\r\n"
            "[\\SETTINGS\\Colors]\r\nDark=boolean:True\r\n\r\n\r\n");
  // The dump has to enter Colors to write it, so both the cache and the storage must be brought
  // back afterwards.
  EXPECT_EQ(r->CurrentPath(), u"\\SETTINGS");
  EXPECT_EQ(r->Storage()->Get_CurrentPath(), u"\\SETTINGS");
}

TEST_P(Repository, TextDumpOfEveryTypeInCodePage1250) {
  TOwnedPtr<TNxRepository> r = NewRepository();
  ASSERT_TRUE(r->OpenKey(u"\\T", true));
  // -12345000 ten-thousandths are -1234.5, written with a decimal comma in the dump.
  r->WriteCurrency(u"C", Currency::FromScaled(-12345000));
  const Byte bytes[] = {0xAB, 0x01};
  r->WriteBinaryData(u"B", bytes, 2);
  r->WriteBool(u"F", false);
  // The half day is noon, but the dump writes the date alone.
  r->WriteDateTime(u"D", EncodeDate(2024, 12, 31) + 0.5);
  r->WriteFloat(u"R", 2.5);
  r->WriteString(u"S", u"a\"b ž");
  // Goes straight to the storage with the variant type set by hand, since the dump must tell an
  // ansi string from the wide one that WriteString stores.
  r->Storage()->WriteData(u"A", [] {
    OleVariant v(String(u"ansi"));
    v.MutableData().VType = varString;
    return v;
  }());
  r->Storage()->WriteData(u"U", OleVariant());
  EXPECT_TRUE(r->SaveKeyToText(fFolder.PathOf("types.txt")));
  // Values appear in the order they were written, not sorted. The quote inside S is neither
  // doubled nor escaped, and ž is the single byte 9E of code page 1250.
  EXPECT_EQ(nx_test::ReadFile(fFolder.File("types.txt")),
            "[\\T]\r\nC=currency:-1234,5\r\nB=binary:AB01\r\nF=boolean:False\r\nD=datetime:31.12.2024\r\n"
            "R=float:2,5\r\nS=\"a\"b \x9E\"\r\nA=ansi:\"ansi\"\r\nU=unknown:\r\n\r\n\r\n");
}

TEST_P(Repository, DumpFromTheTopDoublesTheBackslash) {
  TOwnedPtr<TNxRepository> r = NewRepository();
  ASSERT_TRUE(r->OpenKey(u"\\Colors", true));
  r->WriteBool(u"Dark", true);
  r->CloseKey();
  EXPECT_TRUE(r->SaveKeyToText(fFolder.PathOf("top.txt")));
  // The path of the top is already a backslash, and the separator before Colors adds another. The
  // top has no values, so its heading is followed by blank lines only.
  EXPECT_EQ(nx_test::ReadFile(fFolder.File("top.txt")),
            "[\\]\r\n\r\n\r\n[\\\\Colors]\r\nDark=boolean:True\r\n\r\n\r\n");
}

TEST_P(Repository, KeyOperationsForgetOrKeepThePath) {
  TOwnedPtr<TNxRepository> r = NewRepository();
  ASSERT_TRUE(r->OpenKey(u"\\K\\Child", true));
  EXPECT_FALSE(r->CreateKey(u"\\K\\Child"));  // exists already
  EXPECT_TRUE(r->CreateKey(u"\\K\\Other"));
  EXPECT_EQ(r->CurrentPath(), u"\\K\\Child");
  EXPECT_TRUE(r->RenameKey(u"\\K\\Other", u"Renamed"));
  EXPECT_TRUE(r->KeyExists(u"\\K\\Renamed"));
  // \M does not exist yet, so the move also makes the missing parent; that is why the top lists
  // both K and M further down.
  EXPECT_TRUE(r->MoveKey(u"\\K\\Renamed", u"\\M\\Moved", true));
  EXPECT_TRUE(r->KeyExists(u"\\M\\Moved"));
  EXPECT_FALSE(r->KeyExists(u"\\K\\Renamed"));
  // Deleting the current key: the path becomes unknown and the storage stands above it.
  EXPECT_TRUE(r->DeleteKey(u"\\K\\Child"));
  EXPECT_EQ(r->CurrentPath(), u"\\K");
  EXPECT_FALSE(r->DeleteKey(u"\\K\\Child"));
  TStringList names;
  r->OpenKey(u"\\", false);
  r->GetKeyNames(&names);
  EXPECT_EQ(nx_test::Items(names), (std::vector<String>{u"K", u"M"}));
  EXPECT_TRUE(r->HasSubKeys());

  // Renaming the current key: the old name is gone, so opening it fails and nothing is
  // written under the key the storage stands in instead.
  ASSERT_TRUE(r->OpenKey(u"\\R\\Cur", true));
  EXPECT_TRUE(r->RenameKey(u"\\R\\Cur", u"New"));
  EXPECT_EQ(r->CurrentPath(), r->Storage()->Get_CurrentPath());
  // A stale cached path of \R\Cur would match this request and answer true without asking the
  // storage.
  EXPECT_FALSE(r->OpenKey(u"\\R\\Cur", false));
  ASSERT_TRUE(r->OpenKey(u"\\R", false));
  EXPECT_FALSE(r->KeyExists(u"Cur"));
  EXPECT_TRUE(r->KeyExists(u"New"));
}

TEST_P(Repository, SaveKeyAndLoadKeyCarryATree) {
  TOwnedPtr<TNxRepository> r = NewRepository();
  ASSERT_TRUE(r->OpenKey(u"\\Src\\Deep", true));
  r->WriteDateTime(u"When", 45000.125);
  r->WriteCurrency(u"Money", Currency::FromScaled(-5));
  ASSERT_TRUE(r->OpenKey(u"\\Src", false));
  r->WriteString(u"Name", u"kôň");
  EXPECT_TRUE(r->SaveKey(fFolder.PathOf("src.stf")));
  // The file holds the content of \Src and not its name, so the values and Deep land directly
  // under \Dst.
  ASSERT_TRUE(r->OpenKey(u"\\Dst", true));
  EXPECT_TRUE(r->LoadKey(fFolder.PathOf("src.stf")));
  EXPECT_EQ(r->ReadString(u"Name"), u"kôň");
  ASSERT_TRUE(r->OpenKey(u"\\Dst\\Deep", false));
  EXPECT_EQ(r->ReadDateTime(u"When"), 45000.125);
  EXPECT_EQ(r->ReadCurrency(u"Money").Scaled, -5);
  // A damaged file changes nothing.
  TBytes good = TNRLMemoryStream::LoadFileToBytes(fFolder.PathOf("src.stf"));
  // Cutting three bytes off the end leaves a file that starts well and breaks only late in the
  // load.
  good.resize(good.size() - 3);
  {
    std::ofstream out(fFolder.File("bad.stf"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(good.data()), static_cast<std::streamsize>(good.size()));
  }
  ASSERT_TRUE(r->OpenKey(u"\\Fresh", true));
  EXPECT_THROW(r->LoadKey(fFolder.PathOf("bad.stf")), ENxComStorage);
  // The saved tree contains Deep, so a load that stopped halfway could have left a subkey here.
  EXPECT_FALSE(r->HasSubKeys());
}

INSTANTIATE_TEST_SUITE_P(Storages, Repository, ::testing::Values(TStorageKind::Memory, TStorageKind::SQLite),
                         nx_test::StorageKindName);

TEST(RepositoryCreation, AssertsTheContextAndFailsWithoutTheInterfaces) {
  EXPECT_THROW(NxCreate<TNxRepository>(TIntfPtr<INxApplicationContext>(), true), EAssertionFailed);
}

}  // namespace

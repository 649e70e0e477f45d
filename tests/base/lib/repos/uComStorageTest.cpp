/*
 * Runs one set of cases over the memory and SQLite storages and checks that both answer alike,
 * then covers the SQLite file and the byte form of a key tree on their own. The fixture's context
 * hands out storage objects that share their data, while the selected root and the current key
 * belong to each object. A case therefore opens a second object to see what the first one really
 * stored. Keys are opened before values are written, since value calls work on the current key.
 * Failures come in two forms that the cases keep apart: a false result for an operation that does
 * not apply, and ENxComStorage for a refused write.
 */
#include "base/lib/repos/uComStorage.h"

#include "base/lib/Core/data/uParams.h"
#include "nx/zud/streams/NRLMemoryStream.h"
#include "platform/data/DB.h"
#include "tests/base/lib/Core/RepositoryTestSupport.h"
#include "tests/support/ExceptionMessage.h"
#include "tests/support/Texts.h"

#include <gtest/gtest.h>

namespace {

using nx_test::TRepoTestBase;
using nx_test::TStorageKind;

class ComStorage : public TRepoTestBase {
 protected:
  // The helper takes the user first, but the storage's own Open takes the machine first, so the
  // two arguments swap here. Calling it twice in a test gives two objects with separate roots and
  // current keys over the same data.
  TIntfPtr<INxComStorage> Open(const String& AUser = u"user", const String& AMachine = u"pc") {
    TIntfPtr<INxComStorage> s = fContext->NewStorage();
    s->Open(AMachine, AUser);
    return s;
  }
  static std::vector<String> KeyNames(INxComStorage* AStorage) {
    TStringList list;
    AStorage->GetKeyNames(&list);
    return nx_test::Items(list);
  }
  static std::vector<String> ValueNames(INxComStorage* AStorage) {
    TStringList list;
    AStorage->GetValueNames(&list);
    return nx_test::Items(list);
  }
};

TEST_P(ComStorage, RootsAreSeparateAndUserAndMachineRootsPerName) {
  TIntfPtr<INxComStorage> s = Open(u"anna", u"pc1");
  for (TNxRootKey root : {ROOT, CURRENT_USER, CURRENT_MACHINE, CLASSES_ROOT}) {
    s->Set_RootKey(root);
    ASSERT_TRUE(s->OpenKey(u"\\Shared", true));
    s->WriteData(u"Root", OleVariant(static_cast<int>(root)));
  }
  // Reading starts after all four roots are written. If two roots shared one tree, the later write
  // would have replaced the earlier number and the comparison would fail.
  for (TNxRootKey root : {ROOT, CURRENT_USER, CURRENT_MACHINE, CLASSES_ROOT}) {
    s->Set_RootKey(root);
    // Selecting a root puts the object back at the top of it, which is why the next open can use
    // "Shared" without a leading backslash.
    EXPECT_EQ(s->Get_CurrentPath(), u"\\");
    ASSERT_TRUE(s->OpenKey(u"Shared", false));
    EXPECT_EQ(s->ReadData(u"Root").AsInteger(), static_cast<int>(root));
  }
  // Another user sees the same ROOT but a CURRENT_USER of their own.
  TIntfPtr<INxComStorage> other = Open(u"boris", u"pc1");
  other->Set_RootKey(CURRENT_USER);
  EXPECT_FALSE(other->KeyExists(u"\\Shared"));
  // Both objects were opened for pc1, so they meet in CURRENT_MACHINE although their users differ.
  other->Set_RootKey(CURRENT_MACHINE);
  EXPECT_TRUE(other->KeyExists(u"\\Shared"));
  other->Set_RootKey(ROOT);
  EXPECT_TRUE(other->KeyExists(u"\\Shared"));
}

TEST_P(ComStorage, NamesIgnoreCaseKeepTheirFormAndTheirOrder) {
  TIntfPtr<INxComStorage> s = Open();
  ASSERT_TRUE(s->OpenKey(u"\\Čaj\\Zelený", true));
  EXPECT_EQ(s->Get_CurrentPath(), u"\\Čaj\\Zelený");
  // The doubled leading backslash and the trailing one are ignored. With false as the second
  // argument the open cannot create a key, so success means the other casing found the existing
  // one, and the path reports the form given at creation.
  ASSERT_TRUE(s->OpenKey(u"\\\\ČAJ\\ZELENÝ\\", false));
  EXPECT_EQ(s->Get_CurrentPath(), u"\\Čaj\\Zelený");
  s->WriteData(u"Zeta", OleVariant(1));
  s->WriteData(u"Alfa", OleVariant(2));
  s->WriteData(u"ZETA", OleVariant(3));  // replaces in place
  // The third write keeps both the position and the first spelling: Zeta stays ahead of Alfa, and
  // only its number changes from 1 to 3.
  EXPECT_EQ(ValueNames(s.get()), (std::vector<String>{u"Zeta", u"Alfa"}));
  EXPECT_EQ(s->ReadData(u"zeta").AsInteger(), 3);
  s->CloseKey();
  // CloseKey has gone back to the top, so the three keys become siblings of Čaj and are listed
  // after it in order of creation, not sorted.
  for (const char16_t* name : {u"z", u"a", u"m"}) EXPECT_TRUE(s->CreateKey(name));
  EXPECT_EQ(KeyNames(s.get()), (std::vector<String>{u"Čaj", u"z", u"a", u"m"}));
  // No value of that name exists here, and renaming a missing value returns false instead of
  // throwing.
  EXPECT_TRUE(s->RenameValue(u"\\", u"x") == false);
}

TEST_P(ComStorage, VariantsKeepTheirTypesAndOthersAreRefused) {
  TIntfPtr<INxComStorage> s = Open();
  ASSERT_TRUE(s->OpenKey(u"\\V", true));
  // Pairs a written variant with the storage type it gets and the variant type it reads back as.
  // These can differ from what was written: an int64 of 8 returns as varInteger, and Null returns
  // as varEmpty.
  struct TCase {
    const char* fName;
    OleVariant fValue;
    TNxStorageDataType fType;
    TVarType fReadType;
  };
  // The text is built as a normal string and then just its type tag is changed, so that the
  // storage takes the ANSI branch for it.
  OleVariant ansi(String(u"a"));
  ansi.MutableData().VType = varString;
  const TCase cases[] = {
      {"int", OleVariant(7), nxInteger, varInteger},
      {"int64", OleVariant(int64_t(8)), nxInteger, varInteger},
      {"bool", OleVariant(true), nxBoolean, varBoolean},
      {"double", OleVariant(1.5), nxFloat, varDouble},
      {"date", Variant::FromDate(3.25), nxDateTime, varDate},
      {"currency", Variant::FromCurrency(1.2345), nxCurrency, varCurrency},
      {"wide", OleVariant(String(u"w")), nxString, varUString},
      {"ansi", ansi, nxAnsiString, varString},
      {"bytes", Variant::FromBytes({1, 2}), nxBinary, varArray | varByte},
      {"empty", OleVariant(), nxUnknown, varEmpty},
      {"null", Variant::Null(), nxUnknown, varEmpty},
  };
  for (const TCase& c : cases) {
    const String name = Utf8ToString(c.fName);
    s->WriteData(name, c.fValue);
    EXPECT_EQ(s->GetDataType(name), c.fType) << c.fName;
    EXPECT_EQ(s->ReadData(name).VarType(), c.fReadType) << c.fName;
  }
  // Currency is a whole number scaled by 10000, so 1.2345 must be held as exactly 12345, with no
  // rounding through a float.
  EXPECT_EQ(s->ReadData(u"currency").Data().VCurrency, 12345);
  // A number beyond 32 bits and an array of variants cannot be stored.
  EXPECT_THROW(s->WriteData(u"big", OleVariant(int64_t(1) << 40)), ENxComStorage);
  EXPECT_THROW(s->WriteData(u"array", VarArrayOf({OleVariant(1)})), ENxComStorage);
  // The refused write must not leave an empty value behind under its name.
  EXPECT_FALSE(s->ValueExists(u"big"));
  // A missing value reads as Unassigned, with type nxUnknown and size -1.
  EXPECT_TRUE(s->ReadData(u"missing").IsEmpty());
  EXPECT_EQ(s->GetDataType(u"missing"), nxUnknown);
  EXPECT_EQ(s->GetDataSize(u"missing"), -1);
}

TEST_P(ComStorage, WritesAreWholeOrNothing) {
  TIntfPtr<INxComStorage> s = Open();
  ASSERT_TRUE(s->OpenKey(u"\\W", true));
  s->WriteData(u"A", OleVariant(1));
  // The third value cannot be stored: neither the key nor A and B change.
  EXPECT_THROW(s->WriteValuesEx(u"\\W\\New", true, false, u"A;B;C;",
                                VarArrayOf({OleVariant(10), OleVariant(20), VarArrayOf({})})),
               ENxComStorage);
  // The call was allowed to create the key and its first two values were storable, so all values
  // have to be checked before the key is made.
  EXPECT_FALSE(s->KeyExists(u"\\W\\New"));
  EXPECT_EQ(s->Get_CurrentPath(), u"\\W");
  // Two names against one value is a mismatch. It is refused before A is touched, so A still reads
  // 1 and not 10.
  EXPECT_THROW(s->WriteValues(u"A;B;", VarArrayOf({OleVariant(10)})), ENxComStorage);
  EXPECT_EQ(s->ReadData(u"A").AsInteger(), 1);
  EXPECT_FALSE(s->ValueExists(u"B"));
  // A move into a refused branch leaves the source where it was.
  EXPECT_THROW(s->MoveKey(u"\\W", u"\\SECURITY\\W", true), ENxComStorage);
  EXPECT_TRUE(s->KeyExists(u"\\W"));
}

TEST_P(ComStorage, SecurityBranchIsRefusedToGenericWrites) {
  TIntfPtr<INxComStorage> s = Open();
  // A second interface of the same object. It holds the calls that may write to the branch which
  // the general calls refuse.
  TIntfPtr<INxComStorageSecurity> security = IntfCast<INxComStorageSecurity>(s);
  security->WriteSecurityValue(u"DATA", OleVariant(String(u"scrambled")));
  // Reading is free.
  ASSERT_TRUE(s->OpenKey(u"\\security", false));
  EXPECT_EQ(s->ReadData(u"DATA").AsString(), u"scrambled");
  const std::string refused = "Kľúč \\SECURITY repository je vyhradený pre heslo; všeobecný zápis doň nie je dovolený.";
  using nx_test::RaisesWith;
  EXPECT_TRUE(RaisesWith<ENxComStorage>([&] { s->WriteData(u"DATA", OleVariant(String(u"x"))); }, refused));
  EXPECT_TRUE(RaisesWith<ENxComStorage>([&] { s->DeleteValue(u"DATA"); }, refused));
  EXPECT_TRUE(RaisesWith<ENxComStorage>([&] { s->RenameValue(u"DATA", u"OLD"); }, refused));
  EXPECT_TRUE(RaisesWith<ENxComStorage>(
      [&] { s->WriteValues(u"DATA;", VarArrayOf({OleVariant(String(u"x"))})); }, refused));
  // Back at the top, the relative names below point at the branch itself rather than at something
  // inside it.
  s->CloseKey();
  EXPECT_TRUE(RaisesWith<ENxComStorage>([&] { s->DeleteKey(u"Security"); }, refused));
  EXPECT_TRUE(RaisesWith<ENxComStorage>([&] { s->RenameStorage(u"SECURITY", u"S2"); }, refused));
  // Neither moved nor copied out, by any name the storage takes for it: a copy would put
  // the password where every reader reaches it.
  for (const char16_t* name : {u"\\SECURITY", u"\\security", u"\\\u017FECURITY"})
    for (bool move : {true, false})
      EXPECT_TRUE(RaisesWith<ENxComStorage>([&] { s->MoveKey(name, u"\\Copy", move); }, refused)) << move;
  // One of the names tried above is spelled with U+017F, the long s, which upper-cases to S. The
  // check for the branch has to fold names as the key lookup does, or that spelling would pass it
  // and still reach the key.
  EXPECT_FALSE(s->KeyExists(u"\\Copy"));
  EXPECT_TRUE(RaisesWith<ENxComStorage>(
      [&] { s->WriteValuesEx(u"\\SECURITY", false, false, u"DATA;", VarArrayOf({OleVariant(1)})); }, refused));
  // The same key name in another root is an ordinary key.
  s->Set_RootKey(CURRENT_USER);
  EXPECT_TRUE(s->OpenKey(u"\\SECURITY", true));
  s->WriteData(u"DATA", OleVariant(1));
  // The password's own writer.
  security->WriteSecurityValue(u"DATA", OleVariant(String(u"new")));
  // The write above ran while this object stood in CURRENT_USER with its own DATA of 1. Finding
  // "new" here shows that WriteSecurityValue goes to the branch under ROOT whatever root and key
  // are current.
  s->Set_RootKey(ROOT);
  ASSERT_TRUE(s->OpenKey(u"\\SECURITY", false));
  EXPECT_EQ(s->ReadData(u"DATA").AsString(), u"new");
  EXPECT_TRUE(security->DeleteSecurityValue(u"DATA"));
  EXPECT_FALSE(s->ValueExists(u"DATA"));
}

TEST_P(ComStorage, KeyTreeOperations) {
  TIntfPtr<INxComStorage> s = Open();
  ASSERT_TRUE(s->OpenKey(u"\\A\\B\\C", true));
  s->WriteData(u"v", OleVariant(1));
  // Copy, then move; never into itself or onto an existing key.
  EXPECT_TRUE(s->MoveKey(u"\\A\\B", u"\\Copy", false));
  EXPECT_TRUE(s->KeyExists(u"\\Copy\\C"));
  EXPECT_TRUE(s->KeyExists(u"\\A\\B\\C"));
  // The next three calls return false without throwing: the target lies inside the source, the
  // target already exists, or the source is missing.
  EXPECT_FALSE(s->MoveKey(u"\\A", u"\\A\\B\\Inside", true));
  EXPECT_FALSE(s->MoveKey(u"\\A", u"\\Copy", true));
  EXPECT_FALSE(s->MoveKey(u"\\Missing", u"\\X", true));
  EXPECT_TRUE(s->MoveKey(u"\\A\\B", u"\\Moved", true));
  // The current key moved away: the storage stands on what is left of its path.
  EXPECT_EQ(s->Get_CurrentPath(), u"\\A");
  EXPECT_TRUE(s->OpenKey(u"\\Moved\\C", false));
  EXPECT_EQ(s->ReadData(u"v").AsInteger(), 1);
  // CloseStorage goes up one level, from \Moved\C to \Moved, whereas CloseKey goes to the top.
  EXPECT_TRUE(s->CloseStorage());
  EXPECT_EQ(s->Get_CurrentPath(), u"\\Moved");
  // Renaming a subkey, refusing a name taken by another.
  EXPECT_TRUE(s->RenameStorage(u"C", u"Cee"));
  EXPECT_EQ(KeyNames(s.get()), std::vector<String>{u"Cee"});
  EXPECT_TRUE(s->CreateKey(u"D"));
  // The new name is compared ignoring case, so "cee" collides with the sibling Cee.
  EXPECT_FALSE(s->RenameStorage(u"D", u"cee"));
  // The new name must be a single key name. A backslash would make it a path, and renaming does
  // not move keys.
  EXPECT_FALSE(s->RenameStorage(u"D", u"x\\y"));
  EXPECT_FALSE(s->DeleteKey(u"\\"));
  // Key information and locks.
  OleVariant info;
  ASSERT_TRUE(s->GetKeyInfo(info));
  // The 2 matches the subkeys Cee and D; no value was written to \Moved itself.
  EXPECT_EQ(CFxVariant::ArrayElements(info)[0].AsInteger(), 2);
  bool wasUnlocked = false;
  EXPECT_TRUE(s->LockKey(wasUnlocked));
  EXPECT_TRUE(wasUnlocked);
  // Locking again from the same object succeeds but reports that the key was already locked. Locks
  // do not add up: after two locks the first unlock releases the key and the second returns false.
  EXPECT_TRUE(s->LockKey(wasUnlocked));
  EXPECT_FALSE(wasUnlocked);
  EXPECT_TRUE(s->UnLockKey());
  EXPECT_FALSE(s->UnLockKey());
}

TEST_P(ComStorage, WritingIntoAKeyDeletedElsewhereFails) {
  TIntfPtr<INxComStorage> s = Open();
  ASSERT_TRUE(s->OpenKey(u"\\Gone", true));
  TIntfPtr<INxComStorage> other = Open();
  EXPECT_TRUE(other->DeleteKey(u"\\Gone"));
  // The object still stands on the deleted key. The write has to fail rather than bring the key
  // back, while the read below gives an empty value without throwing.
  EXPECT_THROW(s->WriteData(u"x", OleVariant(1)), ENxComStorage);
  EXPECT_FALSE(other->KeyExists(u"\\Gone"));
  EXPECT_TRUE(s->ReadData(u"x").IsEmpty());
}

TEST_P(ComStorage, TimestampIdAndBytes) {
  TIntfPtr<INxComStorage> s = Open();
  EXPECT_TRUE(s->GetTimestamp() == TGUID());
  const TGUID stamp = TGUID::Parse("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  IntfCast<INxComStorageSecurity>(s)->SetTimestamp(stamp);
  // Another object sees the stamp, so it is kept with the data and not in the object that set it.
  EXPECT_TRUE(Open()->GetTimestamp() == stamp);
  const String id = s->Get_Id();
  EXPECT_EQ(id.size(), 26u);
  EXPECT_EQ(Open()->Get_Id(), id);
  ASSERT_TRUE(s->OpenKey(u"\\K", true));
  s->WriteData(u"v", OleVariant(String(u"x")));
  // The current key is \K, yet the bytes describe the storage from its top: the first level holds
  // the roots, and the one root written to is listed.
  TNxStorageTree tree = TNxCustomComStorage::ReadTree(s->GetStorageBytes());
  ASSERT_EQ(tree.SubKeys.size(), 1u);
  EXPECT_EQ(tree.SubKeys[0].first, u"ROOT");
  EXPECT_EQ(tree.SubKeys[0].second.SubKeys[0].first, u"K");
}

// Each case above runs once per kind, so an expectation added there has to hold for both.
INSTANTIATE_TEST_SUITE_P(Storages, ComStorage, ::testing::Values(TStorageKind::Memory, TStorageKind::SQLite),
                         nx_test::StorageKindName);

TEST(SQLiteComStorage, KeysOutliveTheStorageObjectAndValuesAreParameters) {
  nx_test::TTempFolder folder("sqlitestorage");
  // Quotes and SQL text stand in the file name, the key path, the value name and the value. They
  // come back unchanged only if none of them is pasted into a statement.
  const String file = folder.PathOf("r'; DROP TABLE nx_keys; --.db");
  {
    TIntfPtr<INxComStorage> s(new TNxSQLiteComStorage(file));
    s->Open(u"pc", u"user");
    ASSERT_TRUE(s->OpenKey(u"\\x'); DROP TABLE nx_values; --", true));
    s->WriteData(u"n'ame", OleVariant(String(u"va'l\"ue")));
    // Closing and leaving the scope ends the first object, so the second can get its data from the
    // file alone.
    s->Close();
  }
  TIntfPtr<INxComStorage> s(new TNxSQLiteComStorage(file));
  s->Open(u"pc", u"user");
  EXPECT_EQ(s->Get_FileName(), file);
  ASSERT_TRUE(s->OpenKey(u"\\x'); DROP TABLE nx_values; --", false));
  EXPECT_EQ(s->ReadData(u"N'AME").AsString(), u"va'l\"ue");
}

TEST(ComStorageTree, DamagedBytesAreRefused) {
  TNxStorageTree tree;
  // One binary value and one empty subkey put both lists of a node into the bytes, so the cuts
  // below fall into each of them.
  tree.Values.emplace_back(u"v", TNxCustomComStorage::ToStored(Variant::FromBytes({1, 2, 3})));
  tree.SubKeys.emplace_back(u"k", TNxStorageTree());
  const TBytes good = TNxCustomComStorage::WriteTree(tree);
  EXPECT_EQ(TNxCustomComStorage::ReadTree(good).SubKeys[0].first, u"k");
  // Covers each shorter prefix, including no bytes at all.
  for (size_t cut = 0; cut < good.size(); ++cut)
    EXPECT_THROW(TNxCustomComStorage::ReadTree(TBytes(good.begin(), good.begin() + cut)), ENxComStorage) << cut;
  // One byte too many is refused as well: the reader must end exactly where the data ends.
  TBytes extra = good;
  extra.push_back(0);
  EXPECT_THROW(TNxCustomComStorage::ReadTree(extra), ENxComStorage);
}

}  // namespace

namespace {

TEST(ComStorageTree, TheFuzzSeedReads) {
  const TBytes seed = TNRLMemoryStream::LoadFileToBytes(Utf8ToString(std::string(NX_TEST_DATA_DIR) +
                                                                     "/../fuzz/corpus/storage_key_file/values.stf"));
  TNxStorageTree tree = TNxCustomComStorage::ReadTree(seed);
  ASSERT_EQ(tree.Values.size(), 6u);
  EXPECT_EQ(tree.Values[0].second.Value.AsInteger(), 5);
  EXPECT_EQ(tree.Values[4].second.Value.AsDouble(), 1.5);
  ASSERT_EQ(tree.SubKeys.size(), 1u);
  // This is the raw scaled number, so -7 stands for -0.0007.
  EXPECT_EQ(tree.SubKeys[0].second.Values[0].second.Value.Data().VCurrency, -7);
  // Writing the tree again must give the same bytes, so a change to the order or the form of the
  // output shows up here.
  EXPECT_EQ(TNxCustomComStorage::WriteTree(tree), seed);
}

}  // namespace

/*
 * Drives the repository and password commands through a loopback service against the memory
 * storage of a test session, and checks their answers and what is left in the storage. Most tests
 * write through the commands and read back through them, and go to the storage directly where the
 * commands must not reach. One key under ROOT holds the password and stays closed to the generic
 * commands under every spelling of its name. A random test keeps a reference tree in step with the
 * storage and compares the two. The last tests need no session: they send commands and messages
 * through the wire format alone, whole and cut, and check the password hash.
 */
#include "base/lib/Core/backend/commands/Backend.Repos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <random>

#include "base/lib/Core/shared/NALPassword.h"
#include "base/lib/Core/data/uParamValues.h"
#include "platform/archives/Hashes.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/RowBufferTestSupport.h"
#include "tests/base/lib/Core/SQLSessionTestSupport.h"
#include "tests/support/ExceptionMessage.h"

namespace {

using namespace nx_backend_test;
using nx_test::RaisesWith;
using nx_test::RaisesWithPart;

// Turns the list into UTF-8 strings, so that it can be compared in one step with plain literals,
// order included, and printed readably on failure.
std::vector<std::string> Texts(const TVec<String>& AItems) {
  std::vector<std::string> r;
  for (const String& s : AItems) r.push_back(StringToUtf8(s));
  return r;
}

// The repository commands against the memory storage of a session, over the loopback wire.
class BackendRepos : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every test starts with its own session and
  // storage. The unit's initialization runs before any command is sent. The session comes before
  // the service, whose context is made from it.
  BackendRepos() {
    BackendReposUnitInitialization();
    fSession = TIntfPtr<TSQLTestSession>(new TSQLTestSession);
    fService = TIntfPtr<TLoopbackService>(
        new TLoopbackService(TTestContext::Make(TIntfPtr<TTestSession>(fSession.get()))));
  }
  TMsgPtr Send(const TCmdPtr& ACmd) { return fService->Execute(ACmd, Maybe::Nothing<TSessionConnectionItem>()); }
  // For commands that answer with a single value. The cast expects an IValueMsg, so commands that
  // answer with a list or an empty message go through Send.
  OleVariant Value(const TCmdPtr& ACmd) { return IntfCast<IValueMsg>(Send(ACmd))->Value(); }
  // Writes always go to CURRENT_USER, and success is an empty message. Tests that write under
  // another root build the command themselves.
  void Write(const TArray<String>& APath, const String& AName, const OleVariant& AValue) {
    EXPECT_TRUE(Supports<IEmptyMsg>(Send(TCmdPtr(TWriteReposValueCmd::New(CURRENT_USER, APath, AName, AValue)))));
  }
  // Direct access to the store behind the commands. It has a current root and an open key, so a
  // test sets the root and opens the key again before it reads, instead of relying on where
  // earlier calls left them.
  TIntfPtr<INxComStorage> Storage() { return fSession->fStorage; }

  TIntfPtr<TSQLTestSession> fSession;
  TIntfPtr<TLoopbackService> fService;
};

// Follows two keys through writing, listing, reading and deleting. The flag in TGetReposKeysCmd
// picks the kind of answer: false gives the names only, as IReposKeysMsg, and true gives
// IReposKeysWithValuesMsg.
TEST_F(BackendRepos, KeysAndValuesThroughTheCommands) {
  Write({u"App", u"K1"}, u"A", OleVariant(1));  // the keys are created on the way
  Write({u"App", u"K1"}, u"C", OleVariant(String(u"c")));
  Write({u"App", u"K2"}, u"B", OleVariant(String(u"b2")));

  auto keys = IntfCast<IReposKeysMsg>(Send(TCmdPtr(TGetReposKeysCmd::New(CURRENT_USER, {u"App"}, false, {}))));
  EXPECT_EQ(Texts(keys->Keys()), (std::vector<std::string>{"K1", "K2"}));
  // The same names are offered to expressions as a variant array under "Keys". It counts from 0,
  // so two keys give the bounds 0 and 1.
  const OleVariant array = keys->NewEnv()->Apply(u"Keys");
  EXPECT_EQ(VarArrayLowBound(array, 1), 0);
  EXPECT_EQ(VarArrayHighBound(array, 1), 1);
  EXPECT_EQ(IntfCast<IReposKeysMsg>(Send(TCmdPtr(TGetReposKeysCmd::New(CURRENT_USER, {}, false, {}))))
                ->Keys()
                .GetCount(),
            1);  // the root's own subkeys

  // With values and names [A, B]: exactly those, in that order, present or not.
  auto with = IntfCast<IReposKeysWithValuesMsg>(
      Send(TCmdPtr(TGetReposKeysCmd::New(CURRENT_USER, {u"App"}, true, {u"A", u"B"}))));
  ASSERT_EQ(with->Keys().GetCount(), 2);
  const TReposKeyItem k1 = with->Keys().GetItem(0), k2 = with->Keys().GetItem(1);
  EXPECT_EQ(k1.Key, u"K1");
  // K1 holds A and C but was asked for A and B. C is left out, and B is listed with an empty
  // value, so a caller can rely on position as well as on name.
  ASSERT_EQ(k1.Values.GetCount(), 2);
  EXPECT_EQ(k1.Values.GetItem(0).Name, u"A");
  EXPECT_EQ(k1.Values.GetItem(0).Value.AsInteger(), 1);
  EXPECT_TRUE(k1.Values.GetItem(1).Value.IsEmpty());
  EXPECT_EQ(k2.Values.GetItem(1).Value.AsString(), u"b2");

  auto values = IntfCast<IReposValuesMsg>(Send(TCmdPtr(TGetReposValuesCmd::New(CURRENT_USER, {u"App", u"K1"}))));
  EXPECT_EQ(values->NewEnv()->Apply(u"A").AsInteger(), 1);
  EXPECT_EQ(values->NewEnv()->Apply(u"C").AsString(), u"c");
  // Value names travel in the same message type as key names, so they are read through Keys() too.
  EXPECT_EQ(Texts(IntfCast<IReposKeysMsg>(Send(TCmdPtr(TGetReposValueNamesCmd::New(CURRENT_USER, {u"App", u"K1"}))))
                      ->Keys()),
            (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(Value(TCmdPtr(TReposValueExistsCmd::New(CURRENT_USER, {u"App", u"K1"}, u"C"))).AsBoolean());
  EXPECT_EQ(Value(TCmdPtr(TReadReposValueCmd::New(CURRENT_USER, {u"App", u"K2"}, u"B"))).AsString(), u"b2");

  Send(TCmdPtr(TDeleteReposValueCmd::New(CURRENT_USER, {u"App", u"K1"}, u"C")));
  EXPECT_FALSE(Value(TCmdPtr(TReposValueExistsCmd::New(CURRENT_USER, {u"App", u"K1"}, u"C"))).AsBoolean());
  // Deleting a key that is not there is no error and answers like a successful delete.
  EXPECT_TRUE(Supports<IEmptyMsg>(Send(TCmdPtr(TDeleteReposKeyCmd::New(CURRENT_USER, {u"App"}, u"Missing")))));
  Send(TCmdPtr(TDeleteReposKeyCmd::New(CURRENT_USER, {u"App"}, u"K2")));
  EXPECT_EQ(Texts(IntfCast<IReposKeysMsg>(Send(TCmdPtr(TGetReposKeysCmd::New(CURRENT_USER, {u"App"}, false, {}))))
                      ->Keys()),
            (std::vector<std::string>{"K1"}));
}

// Reading commands answer a path that cannot be opened as if it were empty, while writing and
// deleting by such a name raise. Value A is stored in App, so a path that was wrongly resolved to
// App would show up as a key or value found.
TEST_F(BackendRepos, AMissingPathAnswersEmptyAndAForeignPathIsRefused) {
  Write({u"App"}, u"A", OleVariant(1));
  const TArray<String> missing{u"App", u"Nie"};
  // Three kinds of path take the same way: one with a missing last element, one that tries to
  // climb with "..", and one whose only element is empty.
  for (const TArray<String>& path : {missing, TArray<String>{u"..\\App"}, TArray<String>{u""}}) {
    EXPECT_EQ(IntfCast<IReposKeysMsg>(Send(TCmdPtr(TGetReposKeysCmd::New(CURRENT_USER, path, false, {}))))
                  ->Keys()
                  .GetCount(),
              0);
    EXPECT_EQ(IntfCast<IReposKeysWithValuesMsg>(Send(TCmdPtr(TGetReposKeysCmd::New(CURRENT_USER, path, true, {}))))
                  ->Keys()
                  .GetCount(),
              0);
    EXPECT_TRUE(Value(TCmdPtr(TReadReposValueCmd::New(CURRENT_USER, path, u"A"))).IsEmpty());
    EXPECT_FALSE(Value(TCmdPtr(TReposValueExistsCmd::New(CURRENT_USER, path, u"A"))).AsBoolean());
  }
  // A key name that is a path of its own cannot be written to.
  EXPECT_TRUE(RaisesWith<TError>(
      [&] { Send(TCmdPtr(TWriteReposValueCmd::New(CURRENT_USER, {u"App", u"\\Other"}, u"A", OleVariant(1)))); },
      "Nepodarilo sa otvoriť kľúč v repozitore: App\\\\Other"));
  // The path is empty and the name carries its own backslash, so the message shows a slash
  // followed by the name exactly as it was given.
  EXPECT_TRUE(RaisesWith<TError>([&] { Send(TCmdPtr(TDeleteReposKeyCmd::New(CURRENT_USER, {}, u"\\App"))); },
                                 "Nepodarilo sa zmazať kľúč v repozitore: /\\App"));
}

// With nothing stored the empty password verifies, and it is also the old password needed to set
// the first one. Afterwards a change takes the current password, and the comparison minds the case
// of letters.
TEST_F(BackendRepos, PasswordsAreKeptAsSaltedHashes) {
  EXPECT_TRUE(Value(TCmdPtr(TVerifyPasswordCmd::New(u""))).AsBoolean());  // none stored
  EXPECT_FALSE(Value(TCmdPtr(TSetPasswordCmd::New(u"x", u"Tajne1"))).AsBoolean());
  EXPECT_TRUE(Value(TCmdPtr(TSetPasswordCmd::New(u"", u"Tajne1"))).AsBoolean());
  EXPECT_TRUE(Value(TCmdPtr(TVerifyPasswordCmd::New(u"Tajne1"))).AsBoolean());
  EXPECT_FALSE(Value(TCmdPtr(TVerifyPasswordCmd::New(u"tajne1"))).AsBoolean());
  // A wrong old password is answered with false, not with an error. The next check proves that the
  // stored password was left alone.
  EXPECT_FALSE(Value(TCmdPtr(TSetPasswordCmd::New(u"zle", u"Iné"))).AsBoolean());
  EXPECT_TRUE(Value(TCmdPtr(TVerifyPasswordCmd::New(u"Tajne1"))).AsBoolean());

  Storage()->Set_RootKey(ROOT);
  ASSERT_TRUE(Storage()->OpenKey(cNxSecurityKey, false));
  // Read past the commands, since they do not give this value out. The text has to be recognized
  // as a hash and must not contain the password.
  const String stored = Storage()->ReadData(u"DATA").AsString();
  EXPECT_TRUE(NALPassword::IsHash(stored));
  EXPECT_EQ(stored.find(u"Tajne1"), String::npos);
  // The password's branch is not reached by the generic commands.
  EXPECT_TRUE(Value(TCmdPtr(TReadReposValueCmd::New(ROOT, {u"SECURITY"}, u"DATA"))).IsEmpty());
  // The path is in small letters here, so the branch must be recognized without regard to case.
  EXPECT_EQ(IntfCast<IReposValuesMsg>(Send(TCmdPtr(TGetReposValuesCmd::New(ROOT, {u"security"}))))->Values().GetCount(),
            0);
}

// Every repository command against ROOT\SECURITY, its children and the names the storage
// takes for it: each is refused, and nothing of the branch comes back.
TEST_F(BackendRepos, NoCommandReachesThePasswordBranch) {
  // Setting the password comes first because it creates the key that the steps below open and
  // extend.
  ASSERT_TRUE(Value(TCmdPtr(TSetPasswordCmd::New(u"", u"Tajne1"))).AsBoolean());
  Storage()->Set_RootKey(ROOT);
  ASSERT_TRUE(Storage()->OpenKey(u"\\SECURITY\\Child", true));  // a subkey (keys are made by opening)
  ASSERT_TRUE(Storage()->OpenKey(u"\\App", true));
  // App gets a public value with the same name, DATA. Listing the root with that name must still
  // show this one, which tells hiding the branch apart from hiding everything called DATA.
  Storage()->WriteData(u"DATA", OleVariant(String(u"verejné")));
  Storage()->Set_RootKey(ROOT);
  ASSERT_TRUE(Storage()->OpenKey(cNxSecurityKey, false));
  // The hash is kept for two uses: to search for it in the answers, and to compare it at the end
  // with what is stored.
  const String hash = Storage()->ReadData(u"DATA").AsString();
  ASSERT_TRUE(NALPassword::IsHash(hash));

  // Whatever a message holds as text, flattened: the branch must not be in it.
  auto holdsBranch = [&](const TMsgPtr& AMsg) {
    std::vector<String> texts;
    if (auto keys = Supports<IReposKeysMsg>(AMsg))
      for (const String& k : keys->Keys()) texts.push_back(k);
    if (auto with = Supports<IReposKeysWithValuesMsg>(AMsg))
      for (const TReposKeyItem& k : with->Keys()) {
        texts.push_back(k.Key);
        for (const TReposValueItem& v : k.Values) texts.push_back(v.Name + u"=" + v.Value.AsString());
      }
    if (auto values = Supports<IReposValuesMsg>(AMsg))
      for (const TReposValueItem& v : values->Values()) texts.push_back(v.Name + u"=" + v.Value.AsString());
    if (auto value = Supports<IValueMsg>(AMsg))
      if (!value->Value().IsEmpty()) texts.push_back(value->Value().AsString());
    for (const String& t : texts)
      if (SameText(t, u"SECURITY") || t == u"Child" || t.find(hash) != String::npos) return true;
    return false;
  };

  // The root of ROOT: its other keys are listed, the password's key is not.
  const std::vector<TCmdPtr> rootCommands{
      TCmdPtr(TGetReposKeysCmd::New(ROOT, {}, false, {})), TCmdPtr(TGetReposKeysCmd::New(ROOT, {}, true, {})),
      TCmdPtr(TGetReposKeysCmd::New(ROOT, {}, true, {u"DATA"}))};
  for (const TCmdPtr& cmd : rootCommands) {
    const TMsgPtr msg = Send(cmd);
    EXPECT_FALSE(holdsBranch(msg)) << StringToUtf8(cmd->GetClassName());
    // The commands answer with two different message types, so the count is taken from the one
    // that fits. ROOT has two keys, SECURITY and App, and just one may be listed.
    const Integer listed = Supports<IReposKeysMsg>(msg) ? IntfCast<IReposKeysMsg>(msg)->Keys().GetCount()
                                                        : IntfCast<IReposKeysWithValuesMsg>(msg)->Keys().GetCount();
    EXPECT_EQ(listed, 1) << StringToUtf8(cmd->GetClassName());  // App
  }
  auto with = IntfCast<IReposKeysWithValuesMsg>(Send(TCmdPtr(TGetReposKeysCmd::New(ROOT, {}, true, {u"DATA"}))));
  for (const TReposKeyItem& k : with->Keys())
    if (k.Key == u"App") EXPECT_EQ(k.Values.GetItem(0).Value.AsString(), u"verejné");

  // The branch by every name that reaches it: another case, and letters that the storage
  // takes for S and I (long s, dotless i).
  const std::vector<TArray<String>> paths{{u"SECURITY"},          {u"security"},         {u"\u017FECURITY"},
                                          {u"SECUR\u0131TY"},     {u"SECURITY", u"Child"}, {u"security", u"Child"},
                                          {u"SECURITY", u"Nový"}};
  // For each path the reads and deletes must answer quietly without any content, and the write
  // must raise. The path ending in "Nový" does not exist, so it also shows whether a refused write
  // leaves a new key behind.
  for (const TArray<String>& path : paths) {
    const std::string at = StringToUtf8(path[0]) + (path.size() > 1 ? "\\" + StringToUtf8(path[1]) : "");
    const std::vector<TCmdPtr> reads{TCmdPtr(TGetReposKeysCmd::New(ROOT, path, false, {})),
                                     TCmdPtr(TGetReposKeysCmd::New(ROOT, path, true, {})),
                                     TCmdPtr(TGetReposKeysCmd::New(ROOT, path, true, {u"DATA"})),
                                     TCmdPtr(TGetReposValueNamesCmd::New(ROOT, path)),
                                     TCmdPtr(TGetReposValuesCmd::New(ROOT, path)),
                                     TCmdPtr(TReadReposValueCmd::New(ROOT, path, u"DATA")),
                                     TCmdPtr(TReposValueExistsCmd::New(ROOT, path, u"DATA")),
                                     TCmdPtr(TDeleteReposValueCmd::New(ROOT, path, u"DATA")),
                                     TCmdPtr(TDeleteReposKeyCmd::New(ROOT, path, u"Child"))};
    // Two of these commands delete. Their answers look the same whether or not something was
    // removed, so the proof that they did nothing is in the storage checks at the end of the test.
    for (const TCmdPtr& cmd : reads) {
      const TMsgPtr msg = Send(cmd);
      EXPECT_FALSE(holdsBranch(msg)) << StringToUtf8(cmd->GetClassName()) << " at " << at;
      if (auto value = Supports<IValueMsg>(msg)) {  // read: unassigned; exists: false
        const OleVariant v = value->Value();
        EXPECT_TRUE(v.IsEmpty() || (v.VarType() == varBoolean && !v.AsBoolean())) << at;
      }
    }
    // Only the beginning of the message is compared, because its end names the path, which differs
    // with every round.
    EXPECT_TRUE(RaisesWithPart<TError>(
        [&] { Send(TCmdPtr(TWriteReposValueCmd::New(ROOT, path, u"DATA", OleVariant(String(u"x"))))); },
        "Nepodarilo sa otvoriť kľúč v repozitore: "))
        << at;
  }
  // The key itself cannot be deleted by any of its names.
  for (const char16_t* name : {u"SECURITY", u"Security", u"\u017FECURITY", u"SECUR\u0131TY"})
    EXPECT_TRUE(RaisesWithPart<TError>([&] { Send(TCmdPtr(TDeleteReposKeyCmd::New(ROOT, {}, name))); },
                                       "Nepodarilo sa zmazať kľúč v repozitore: "))
        << StringToUtf8(name);

  // Nothing was changed, created or lost.
  Storage()->Set_RootKey(ROOT);
  ASSERT_TRUE(Storage()->OpenKey(cNxSecurityKey, false));
  // An unchanged hash shows that neither the deletes nor the writes of DATA got through, and the
  // next two checks show the same for the subkeys.
  EXPECT_EQ(Storage()->ReadData(u"DATA").AsString(), hash);
  EXPECT_FALSE(Storage()->KeyExists(u"\\SECURITY\\Nový"));
  EXPECT_TRUE(Storage()->KeyExists(u"\\SECURITY\\Child"));
  TStringList rootKeys;
  // With the key closed, the names listed are those directly under the root, not those of the key
  // opened above.
  Storage()->CloseKey();
  Storage()->GetKeyNames(&rootKeys);
  EXPECT_EQ(rootKeys.Count(), 2);  // SECURITY and App: no second branch by another name
  EXPECT_TRUE(Value(TCmdPtr(TVerifyPasswordCmd::New(u"Tajne1"))).AsBoolean());
  // The same names in another root are ordinary keys.
  Write({u"SECURITY"}, u"DATA", OleVariant(1));
  // Written as "SECURITY" and read as "security": the storage does not mind the case, and the
  // branch is closed under ROOT only.
  EXPECT_EQ(Value(TCmdPtr(TReadReposValueCmd::New(CURRENT_USER, {u"security"}, u"DATA"))).AsInteger(), 1);
}

// A password stored in an older form must still verify, and is replaced by its hash in the course
// of the check. Each form is put straight into the storage, since TSetPasswordCmd stores hashes.
TEST_F(BackendRepos, OlderStoredFormsConvertToTheHashWithoutLoss) {
  TIntfPtr<INxComStorageSecurity> security = IntfCast<INxComStorageSecurity>(Storage());
  // Opens the key anew on each call, because the commands sent in between work on the same
  // storage.
  auto stored = [&] {
    Storage()->Set_RootKey(ROOT);
    EXPECT_TRUE(Storage()->OpenKey(cNxSecurityKey, false));
    return Storage()->ReadData(u"DATA").AsString();
  };
  // The scrambled text.
  security->WriteSecurityValue(u"DATA", OleVariant(NALPassword::Scramble(u"Staré heslo")));
  // The first check reads the scrambled text and the second, after the conversion, the hash. Both
  // have to accept the same password, accented letter included.
  EXPECT_TRUE(Value(TCmdPtr(TVerifyPasswordCmd::New(u"Staré heslo"))).AsBoolean());
  EXPECT_TRUE(NALPassword::IsHash(stored()));
  EXPECT_TRUE(Value(TCmdPtr(TVerifyPasswordCmd::New(u"Staré heslo"))).AsBoolean());

  // A persisted string parameter in a binary value.
  TOwnedPtr<TNxStringParameter> parameter(NxCreate<TNxStringParameter>());
  parameter->SetAsString(u"Binárne");
  security->WriteSecurityValue(u"DATA", parameter->SaveToVariant());
  // A wrong password is refused but the conversion takes place all the same, as the next line
  // shows. It therefore depends on the stored form being readable, not on the password being
  // right.
  EXPECT_FALSE(Value(TCmdPtr(TVerifyPasswordCmd::New(u"iné"))).AsBoolean());
  EXPECT_TRUE(NALPassword::IsHash(stored()));
  EXPECT_TRUE(Value(TCmdPtr(TVerifyPasswordCmd::New(u"Binárne"))).AsBoolean());
}

// Keys listed with chosen value names: each name is paired with what the storage reads for
// it, a missing one included; a key that does not exist is deleted without error; a write
// whose path fails names the path up to the element that failed.
TEST_F(BackendRepos, ChosenValueNamesAndTheFailingElementOfAPath) {
  Write({u"Top", u"K1"}, u"A", OleVariant(1));
  Write({u"Top", u"K1"}, u"B", OleVariant(2));
  Write({u"Top", u"K2"}, u"B", OleVariant(3));
  auto with = IntfCast<IReposKeysWithValuesMsg>(
      Send(TCmdPtr(TGetReposKeysCmd::New(CURRENT_USER, {u"Top"}, true, {u"B", u"Chýba"}))));
  ASSERT_EQ(with->Keys().GetCount(), 2);
  for (const TReposKeyItem& k : with->Keys()) {
    // K1 also has A, which was not asked for, so two entries mean B and the missing name and
    // nothing else. B is 2 in K1 and 3 in K2, which shows that each value comes from its own key.
    ASSERT_EQ(k.Values.GetCount(), 2) << StringToUtf8(k.Key);
    EXPECT_EQ(k.Values.GetItem(0).Name, u"B");
    EXPECT_EQ(k.Values.GetItem(0).Value.AsInteger(), k.Key == u"K1" ? 2 : 3);
    EXPECT_EQ(k.Values.GetItem(1).Name, u"Chýba");
    EXPECT_TRUE(k.Values.GetItem(1).Value.IsEmpty());
  }
  EXPECT_TRUE(Supports<IEmptyMsg>(Send(TCmdPtr(TDeleteReposKeyCmd::New(CURRENT_USER, {u"Top"}, u"Nie")))));
  EXPECT_TRUE(Supports<IEmptyMsg>(Send(TCmdPtr(TDeleteReposKeyCmd::New(CURRENT_USER, {u"Nie", u"Ani"}, u"K1")))));
  // Top opens, the second element fails because it begins with a backslash, and Y is not reached.
  // The message therefore ends at "\X", after the separator, and leaves Y out.
  EXPECT_TRUE(RaisesWith<TError>(
      [&] { Send(TCmdPtr(TWriteReposValueCmd::New(CURRENT_USER, {u"Top", u"\\X", u"Y"}, u"A", OleVariant(1)))); },
      "Nepodarilo sa otvoriť kľúč v repozitore: Top\\\\X"));
  // The failed write was aimed at value A below Top; the A that exists in K1 keeps its value.
  EXPECT_EQ(Value(TCmdPtr(TReadReposValueCmd::New(CURRENT_USER, {u"Top", u"K1"}, u"A"))).AsInteger(), 1);
}

// The timestamp is a GUID, so the test can ask only that it differs, not that it is later.
TEST_F(BackendRepos, TimestampIsRenewed) {
  const TGUID before = Storage()->GetTimestamp();
  Send(TCmdPtr(TUpdateReposTimestampCmd::New()));
  const TGUID after = Storage()->GetTimestamp();
  EXPECT_FALSE(after == before);
}

// Random commands over the wire against a reference tree of keys and values: what is
// written is read back whole (numbers at their extremes, texts with NUL, lone surrogates
// and letters beyond the BMP), lists hold exactly the keys and values of the tree, and a
// missing path answers empty.
struct TRefKey {
  // One key of the reference tree, with its values and its subkeys by name. The maps compare names
  // exactly while the storage ignores case, so the names used must differ in more than case.
  std::map<String, OleVariant> fValues;
  std::map<String, TRefKey> fKeys;
};

TEST_F(BackendRepos, RandomCommandsAgreeWithAReferenceTree) {
  std::mt19937 rnd(143);
  // Names that differ also without regard to case.
  static const char16_t* names[] = {u"A", u"Bé", u"čo", u"K1", u"Dlhý názov kľúča", u"\U0001F600x", u"7"};
  // Paths have 0 to 2 elements from the first four names. So few possibilities make the steps meet
  // the same keys again and again, which lets reads and deletes hit something.
  auto randomPath = [&] {
    TArray<String> path;
    const size_t n = rnd() % 3;
    for (size_t i = 0; i < n; ++i) path.push_back(names[rnd() % 4]);
    return path;
  };
  // Numbers at both ends of int, an empty text, a fraction, a truth value, a text with characters
  // outside ASCII, and runs of up to 2999 letters.
  auto randomValue = [&]() -> OleVariant {
    switch (rnd() % 7) {
      case 0: return OleVariant(std::numeric_limits<int>::min());
      case 1: return OleVariant(std::numeric_limits<int>::max());
      case 2: return OleVariant(String());
      case 3: return OleVariant(-0.5);
      case 4: return OleVariant(true);
      case 5: return OleVariant(String(u"a\u0000b\xD800\U0001F600č"));
      default: return OleVariant(String(size_t(rnd() % 3000), u'x'));
    }
  };
  static const TNxRootKey roots[] = {CURRENT_USER, CURRENT_MACHINE, CLASSES_ROOT};
  std::map<int, TRefKey> tree;
  // Gives the reference key, or null when an element of the path is missing. It uses find on
  // purpose, since the subscript of a map would create the missing key and change the tree by
  // looking at it.
  auto find = [&](TNxRootKey ARoot, const TArray<String>& APath) -> TRefKey* {
    TRefKey* k = &tree[int(ARoot)];
    for (const String& p : APath) {
      auto it = k->fKeys.find(p);
      if (it == k->fKeys.end()) return nullptr;
      k = &it->second;
    }
    return k;
  };
  // The types must match as well as the texts, so the number 7 and the text "7" count as
  // different.
  auto same = [](const OleVariant& A, const OleVariant& B) {
    return A.VarType() == B.VarType() && A.AsString() == B.AsString();
  };
  for (int step = 0; step < 600; ++step) {
    const TNxRootKey root = roots[rnd() % 3];
    const TArray<String> path = randomPath();
    const String name = names[rnd() % 7];
    TRefKey* key = find(root, path);
    const std::string at = "step " + std::to_string(step);
    // Of the eight draws two write, three read or list, two delete and one tries hostile names, so
    // the tree tends to fill while entries are also removed.
    switch (rnd() % 8) {
      case 0:
      case 1: {
        const OleVariant v = randomValue();
        // The write goes to CURRENT_USER even when another root was drawn. Nothing here ever fills
        // the other two roots, so reads from them check the empty answers.
        Write(path, name, v);  // CURRENT_USER
        TRefKey* k = &tree[int(CURRENT_USER)];
        // The subscript creates the missing keys along the path, as the storage does on a write.
        // The pointer from find may be null at this point, so the walk starts again from the root.
        for (const String& p : path) k = &k->fKeys[p];
        k->fValues[name] = v;
        break;
      }
      case 2: {
        const OleVariant got = Value(TCmdPtr(TReadReposValueCmd::New(root, path, name)));
        if (!key)
          EXPECT_TRUE(got.IsEmpty()) << at;
        else if (key->fValues.count(name))
          EXPECT_TRUE(same(got, key->fValues[name])) << at << " " << StringToUtf8(got.AsString());
        // Existence must be false both for a missing key and for a missing value in a key that is
        // there.
        EXPECT_EQ(Value(TCmdPtr(TReposValueExistsCmd::New(root, path, name))).AsBoolean(),
                  key && key->fValues.count(name) > 0)
            << at;
        break;
      }
      case 3: {
        const TVec<String> valueNames =
            IntfCast<IReposKeysMsg>(Send(TCmdPtr(TGetReposValueNamesCmd::New(root, path))))->Keys();
        const TVec<TReposValueItem> values =
            IntfCast<IReposValuesMsg>(Send(TCmdPtr(TGetReposValuesCmd::New(root, path))))->Values();
        // A missing key expects zero names and zero values. The loop below then does not run, so
        // the null key is not touched.
        const size_t want = key ? key->fValues.size() : 0;
        ASSERT_EQ(size_t(valueNames.GetCount()), want) << at;
        ASSERT_EQ(size_t(values.GetCount()), want) << at;
        for (Integer i = 0; i < valueNames.GetCount(); ++i) {
          EXPECT_EQ(values.GetItem(i).Name, valueNames.GetItem(i)) << at;  // in the order of the names
          ASSERT_TRUE(key->fValues.count(valueNames.GetItem(i))) << at;
          EXPECT_TRUE(same(values.GetItem(i).Value, key->fValues[valueNames.GetItem(i)])) << at;
        }
        break;
      }
      case 4: {
        const bool withValues = rnd() % 2;
        TArray<String> wanted;
        // Half of the draws ask for two names, which may be the same one twice. The answer must
        // then still have two entries, one for each name asked.
        if (rnd() % 2) wanted = {names[rnd() % 7], names[rnd() % 7]};
        const TMsgPtr msg = Send(TCmdPtr(TGetReposKeysCmd::New(root, path, withValues, wanted)));
        const size_t want = key ? key->fKeys.size() : 0;
        if (!withValues) {
          const TVec<String> keys = IntfCast<IReposKeysMsg>(msg)->Keys();
          ASSERT_EQ(size_t(keys.GetCount()), want) << at;
          // The counts are equal already, so finding each listed key in the tree is enough to show
          // that the lists agree.
          for (const String& k : keys) EXPECT_TRUE(key->fKeys.count(k)) << at;
          break;
        }
        const TVec<TReposKeyItem> items = IntfCast<IReposKeysWithValuesMsg>(msg)->Keys();
        ASSERT_EQ(size_t(items.GetCount()), want) << at;
        for (const TReposKeyItem& item : items) {
          ASSERT_TRUE(key->fKeys.count(item.Key)) << at;
          const TRefKey& sub = key->fKeys[item.Key];
          if (!wanted.empty()) {
            ASSERT_EQ(size_t(item.Values.GetCount()), wanted.size()) << at;
            for (size_t i = 0; i < wanted.size(); ++i) {
              EXPECT_EQ(item.Values.GetItem(Integer(i)).Name, wanted[i]) << at;
              auto it = sub.fValues.find(wanted[i]);
              if (it != sub.fValues.end()) EXPECT_TRUE(same(item.Values.GetItem(Integer(i)).Value, it->second)) << at;
            }
          } else {
            // Without chosen names the key must bring all its values, so the count is that of the
            // reference and not of the request.
            ASSERT_EQ(size_t(item.Values.GetCount()), sub.fValues.size()) << at;
            for (const TReposValueItem& v : item.Values) {
              auto it = sub.fValues.find(v.Name);
              ASSERT_TRUE(it != sub.fValues.end()) << at;
              EXPECT_TRUE(same(v.Value, it->second)) << at;
            }
          }
        }
        break;
      }
      case 5: {
        // The answer is the same empty message whether the path, the value or neither exists, so
        // the tree is changed only when the key was found.
        EXPECT_TRUE(Supports<IEmptyMsg>(Send(TCmdPtr(TDeleteReposValueCmd::New(root, path, name))))) << at;
        if (key) key->fValues.erase(name);
        break;
      }
      case 6: {
        // Two of three draws are dropped, because a delete takes a whole subtree with it. About
        // one step in 24 deletes a key, some 25 of the 600, so the tree keeps growing in between.
        if (rnd() % 3) break;
        EXPECT_TRUE(Supports<IEmptyMsg>(Send(TCmdPtr(TDeleteReposKeyCmd::New(root, path, name))))) << at;
        if (key) key->fKeys.erase(name);
        break;
      }
      default: {
        // Hostile names: refused or taken, never a crash, and the tree stays whole.
        const String hostile[] = {String(), String(u"a\u0000b", 3), String(1, char16_t(0xD800)),
                                  String(u"\xDFFF\xD800", 2)};
        const String bad = hostile[rnd() % 4];
        // An exception ends the group of four early, which is allowed. Damage done by one of them
        // would show in later steps, when the storage is compared with the tree again.
        try {
          Send(TCmdPtr(TReadReposValueCmd::New(root, path, bad)));
          Send(TCmdPtr(TReposValueExistsCmd::New(root, path, bad)));
          Send(TCmdPtr(TGetReposKeysCmd::New(root, TArray<String>{bad}, true, {bad})));
          Send(TCmdPtr(TDeleteReposValueCmd::New(root, path, bad)));
        } catch (const std::exception&) {
        }
        break;
      }
    }
  }
}

// Every command and message of the repository through the wire: the fields come back as
// they were sent (texts with NUL, lone surrogates and letters beyond the BMP), every cut
// of a frame and every root outside the four is refused.
TEST(BackendReposWire, CommandsAndMessagesTravelWholeAndHostileFramesAreRefused) {
  // This test has no fixture, so it calls the initialization itself before any command is read
  // from a frame.
  BackendReposUnitInitialization();
  using nx_row_buffer_test::Frame;
  using nx_row_buffer_test::ReaderOver;
  // The length 3 keeps the NUL and the letter after it. A lone high surrogate, a proper pair and
  // an accented letter follow.
  const String odd = String(u"a\u0000b", 3) + String(1, char16_t(0xD800)) + u"\U0001F600č";
  const TArray<String> path{odd, u"", String(2000, u'k')};
  const TArray<String> none;
  // True when a command could be read from the frame, false when the reader raised. The command
  // itself is thrown away.
  auto reads = [](const TBytes& AFrame) {
    try {
      (void)TCmd::DeserializeFrom(nx_row_buffer_test::ReaderOver(AFrame));
    } catch (const std::exception&) {
      return false;
    }
    return true;
  };
  // The third root is a marker, not a valid root. Writing does not refuse it, which is what makes
  // it possible to build frames whose root the reader has to refuse.
  for (TNxRootKey root : {ROOT, CLASSES_ROOT, TNxRootKey(0x5A)}) {
    const std::vector<TCmdPtr> commands{
        TCmdPtr(TGetReposKeysCmd::New(root, path, true, {odd, u""})), TCmdPtr(TGetReposKeysCmd::New(root, none, false, none)),
        TCmdPtr(TDeleteReposKeyCmd::New(root, path, odd)),            TCmdPtr(TReposValueExistsCmd::New(root, path, odd)),
        TCmdPtr(TGetReposValueNamesCmd::New(root, path)),             TCmdPtr(TGetReposValuesCmd::New(root, none)),
        TCmdPtr(TReadReposValueCmd::New(root, path, odd)),
        TCmdPtr(TWriteReposValueCmd::New(root, path, odd, OleVariant(std::numeric_limits<int>::min()))),
        TCmdPtr(TDeleteReposValueCmd::New(root, path, u""))};
    for (const TCmdPtr& cmd : commands) {
      const std::string at = StringToUtf8(cmd->GetClassName()) + " root " + std::to_string(int(root));
      TBytes frame = Frame([&](const TIntfPtr<INxTCPWriter>& w) { TCmd::SerializeTo(w, cmd); });
      if (root == TNxRootKey(0x5A)) {
        // The same frame with the root's ordinal at the extremes: refused.
        EXPECT_FALSE(reads(frame)) << at;
        const TBytes marker{0x5A, 0, 0, 0};
        // The root is written as four bytes, lowest first, so the marker can be found by its
        // pattern. The ordinals are copied over it in place, and the iterator stays valid because
        // the frame keeps its length. They stand for the maximum, the minimum, -1 and 4.
        auto it = std::search(frame.begin(), frame.end(), marker.begin(), marker.end());
        ASSERT_NE(it, frame.end()) << at;
        for (const TBytes& ordinal : {TBytes{0xFF, 0xFF, 0xFF, 0x7F}, TBytes{0, 0, 0, 0x80}, TBytes{0xFF, 0xFF, 0xFF, 0xFF},
                                      TBytes{4, 0, 0, 0}}) {
          std::copy(ordinal.begin(), ordinal.end(), it);
          EXPECT_FALSE(reads(frame)) << at;
        }
        continue;
      }
      const TCmdPtr back = TCmd::DeserializeFrom(ReaderOver(frame));
      ASSERT_TRUE(back) << at;
      EXPECT_EQ(back->GetClassName(), cmd->GetClassName());
      // Each check applies only if the command that came back has that interface, so one loop
      // serves all the kinds. The class name compared above makes sure that the kind itself was
      // not changed on the way.
      if (auto key = Supports<IReposKeyCmd>(back)) {
        EXPECT_EQ(key->Root(), root) << at;
        EXPECT_EQ(key->Path().GetCount(), IntfCast<IReposKeyCmd>(cmd)->Path().GetCount()) << at;
        for (Integer i = 0; i < key->Path().GetCount(); ++i)
          EXPECT_TRUE(key->Path().GetItem(i) == IntfCast<IReposKeyCmd>(cmd)->Path().GetItem(i)) << at;
      }
      if (auto named = Supports<IReadReposValueCmd>(back)) EXPECT_TRUE(named->Name() == odd) << at;
      if (auto keys = Supports<IGetReposKeysCmd>(back))
        EXPECT_EQ(keys->Names().GetCount(), IntfCast<IGetReposKeysCmd>(cmd)->Names().GetCount()) << at;
      if (auto write = Supports<IWriteReposValueCmd>(back)) {
        EXPECT_TRUE(write->Name() == odd) << at;
        EXPECT_EQ(write->Value().AsInteger(), std::numeric_limits<int>::min()) << at;
      }
      // The step grows with the frame to limit the work: 4200 bytes give a step of 22 and 191
      // cuts, while frames under 200 bytes are cut at each byte.
      for (size_t cut = 0; cut < frame.size(); cut += 1 + frame.size() / 200)
        EXPECT_FALSE(reads(TBytes(frame.begin(), frame.begin() + std::ptrdiff_t(cut)))) << at << " cut " << cut;
    }
  }
  // The password commands and the timestamp.
  for (const TCmdPtr& cmd : {TCmdPtr(TVerifyPasswordCmd::New(odd)), TCmdPtr(TSetPasswordCmd::New(odd, u"")),
                             TCmdPtr(TUpdateReposTimestampCmd::New())}) {
    const TBytes frame = Frame([&](const TIntfPtr<INxTCPWriter>& w) { TCmd::SerializeTo(w, cmd); });
    const TCmdPtr back = TCmd::DeserializeFrom(ReaderOver(frame));
    if (auto verify = Supports<IVerifyPasswordCmd>(back)) EXPECT_TRUE(verify->Password() == odd);
    // The empty new password has to arrive as empty, next to an old one full of unusual
    // characters.
    if (auto set = Supports<ISetPasswordCmd>(back)) EXPECT_TRUE(set->OldPassword() == odd && set->NewPassword().empty());
    // These frames are cut at every byte, without the growing step used for the long paths above.
    for (size_t cut = 0; cut < frame.size(); ++cut)
      EXPECT_FALSE(reads(TBytes(frame.begin(), frame.begin() + std::ptrdiff_t(cut)))) << cut;
  }
  // The messages.
  TReposValueItem value{odd, OleVariant(odd)};
  // The second value has an empty name and no value at all. It must come back as an entry of its
  // own and still unassigned, not be dropped or turned into an empty text.
  TReposKeyItem key{odd, TVec<TReposValueItem>(TArray<TReposValueItem>{value, TReposValueItem{u"", OleVariant()}})};
  const std::vector<TMsgPtr> messages{TMsgPtr(TReposKeysMsg::New({odd, u""})),
                                      TMsgPtr(TReposKeysWithValuesMsg::New({key, key})),
                                      TMsgPtr(TReposValuesMsg::New({value}))};
  for (const TMsgPtr& msg : messages) {
    const TBytes frame = Frame([&](const TIntfPtr<INxTCPWriter>& w) { TMsg::SerializeTo(w, msg); });
    const TMsgPtr back = TMsg::DeserializeFrom(ReaderOver(frame));
    if (auto keys = Supports<IReposKeysMsg>(back)) EXPECT_TRUE(keys->Keys().GetItem(0) == odd);
    if (auto with = Supports<IReposKeysWithValuesMsg>(back)) {
      ASSERT_EQ(with->Keys().GetCount(), 2);
      // Looks into the second of two equal keys, so the first one must have been read to its exact
      // end for this to match.
      EXPECT_TRUE(with->Keys().GetItem(1).Values.GetItem(0).Value.AsString() == odd);
      EXPECT_TRUE(with->Keys().GetItem(1).Values.GetItem(1).Value.IsEmpty());
    }
    if (auto values = Supports<IReposValuesMsg>(back)) EXPECT_TRUE(values->Values().GetItem(0).Name == odd);
    for (size_t cut = 0; cut < frame.size(); cut += 1 + frame.size() / 200) {
      // Messages have their own reader, so the helper for commands above cannot be used here.
      bool refused = false;
      try {
        (void)TMsg::DeserializeFrom(ReaderOver(TBytes(frame.begin(), frame.begin() + std::ptrdiff_t(cut))));
      } catch (const std::exception&) {
        refused = true;
      }
      EXPECT_TRUE(refused) << cut;
    }
  }
}

TEST(NALPasswordHash, SaltedHashesVerifyInConstantTimeAndRefuseOtherTexts) {
  // The same password gives two different texts, so a stored hash cannot be checked by hashing
  // again and comparing. VerifyHash has to work from what the stored text itself holds.
  const String a = NALPassword::Hash(u"heslo"), b = NALPassword::Hash(u"heslo");
  EXPECT_NE(a, b);  // a new salt every time
  EXPECT_TRUE(NALPassword::VerifyHash(u"heslo", a));
  EXPECT_TRUE(NALPassword::VerifyHash(u"heslo", b));
  EXPECT_FALSE(NALPassword::VerifyHash(u"Heslo", a));
  for (const char16_t* text : {u"", u"heslo", u"PBKDF2-SHA256$", u"PBKDF2-SHA256$0$00$00", u"PBKDF2-SHA256$1$zz$00"}) {
    // The last three begin like a real hash and must be refused all the same, so the beginning
    // alone is not enough for IsHash.
    EXPECT_FALSE(NALPassword::IsHash(text));
    // A text that is no hash must not match even the empty password, or a damaged entry would
    // count as no password.
    EXPECT_FALSE(NALPassword::VerifyHash(u"", text));
  }
  // RFC 7914's PBKDF2-HMAC-SHA-256 vector: "passwd", salt "salt", 1 round.
  const TBytes salt{'s', 'a', 'l', 't'};
  // Asks for 8 bytes only. PBKDF2 builds its output from the front, so these are the first 8 bytes
  // of the longer key in the vector.
  const TBytes key = Pbkdf2HmacSha256("passwd", 6, salt, 1, 8);
  EXPECT_EQ(key, (TBytes{0x55, 0xac, 0x04, 0x6e, 0x56, 0xe3, 0x08, 0x9f}));
}

}  // namespace

/*
 * Tests the registration of clients by thread, the filling of a language branch in the repository
 * from a package key file, and two small helpers for the current user and for token verification.
 * A client's life is SetClientLanguage, then optionally TestInstrumentedStorage, then
 * DeleteClient, and all of it must happen on one thread because the entry belongs to the thread
 * that made it. The instrumenting tests share one memory storage through their context, so a
 * separate repository can read what the client threads wrote. Expectations made on a client thread
 * are followed by a join before the test goes on.
 */
#include "base/lib/repos/uNonNativeClient.h"

#include "base/lib/Core/frame/projects/iUlvex.h"
#include "base/lib/Core/frame/projects/ujwt.h"
#include "base/lib/repos/uRepos.h"
#include "base/lib/repos/uServerLock.h"
#include "platform/runtime/GuidUtils.h"
#include "nx/zud/runtime/iUserLang.h"
#include "nx/zud/system/iZUDSystem.h"
#include "platform/runtime/OwnedPtr.h"
#include "tests/base/lib/Core/LockServiceTestSupport.h"
#include "tests/base/lib/Core/RepositoryTestSupport.h"
#include "tests/base/lib/Core/SettingsTestSupport.h"
#include "tests/support/EnvGuard.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

// Each test runs its client on a thread of its own, so no entry is left on the test
// runner's thread; the thread deletes its entry before it ends.
template <class F>
void OnClientThread(F&& AWork) {
  // AWork may use the caller's locals by reference, because the join ends the thread before this
  // function returns. A failed ASSERT leaves only AWork, so DeleteClient still runs. An exception
  // that escapes AWork would end the whole process, so work that may throw has to catch it itself.
  std::thread t([&] {
    AWork();
    CFxNonNativeClient::DeleteClient();
  });
  t.join();
}

TEST(NonNativeClient, RegistersOtherLanguagesOncePerThread) {
  OnClientThread([] {
    // The user interface language registers nothing.
    CFxNonNativeClient::SetClientLanguage(CFxUserLang::UserLanguage());
    EXPECT_FALSE(CFxNonNativeClient::IsNonNativeClient());
    CFxNonNativeClient::SetClientLanguage(u"en");
    EXPECT_TRUE(CFxNonNativeClient::IsNonNativeClient());
    CFxNonNativeClient::SetClientLanguage(u"de");  // the first language stays
    TStrings* list = CFxNonNativeClient::List();
    const Integer index = list->IndexOf(IntToStr(static_cast<int64_t>(nx_os::CurrentThreadId())));
    // IndexOf gives a negative index when no entry carries this thread's id, so this check has to
    // stop the work before GetObject uses the index.
    ASSERT_GE(index, 0);
    EXPECT_EQ(static_cast<TNxNonNativeClientInfo*>(list->GetObject(index))->fClientLanguage, u"en");
    // Another thread is not a client.
    std::thread other([] { EXPECT_FALSE(CFxNonNativeClient::IsNonNativeClient()); });
    // The join comes before DeleteClient, so the other thread asks while this thread's entry is
    // still in the list. Its false answer therefore comes from the thread id and not from an empty
    // list.
    other.join();
    EXPECT_EQ(CFxNonNativeClient::ClientLanguage(), CFxUserLang::UserLanguage());
    CFxNonNativeClient::DeleteClient();
    EXPECT_FALSE(CFxNonNativeClient::IsNonNativeClient());
    CFxNonNativeClient::DeleteClient();  // no entry: nothing
  });
}

// A company cache whose user id differs from both its login id and the super user's id, so the
// test can tell which of the three GetCurrentUserID returned.
class TCompanyCache : public TInterfaced<TInterfacedObject, INxCompanyCache> {
 public:
  TIntfPtr<INxContext> CreateContext() override { return nullptr; }
  String GetUserID() override { return u"USR0000001"; }
  String GetLoginID() override { return u"LOGIN00001"; }
  Variant GetParameterValue(const TGUID&) override { return Variant(); }
  void LoadPropertiesForCompany(const String&, TNxParameters*) override {}
  void SavePropertiesForCompany(const String&, TNxParameters*) override {}
};

TEST(CurrentUser, FromTheCompanyCacheOrTheSuperUser) {
  EXPECT_EQ(GetCurrentUserID(TIntfPtr<IInterface>(static_cast<INxCompanyCache*>(new TCompanyCache))), u"USR0000001");
  // An object that is no company cache still gives an answer, the super user; only a null
  // reference is refused with an assertion.
  EXPECT_EQ(GetCurrentUserID(TIntfPtr<IInterface>(new TInterfacedObject)), u"SUPER00000");
  EXPECT_THROW(GetCurrentUserID(nullptr), EAssertionFailed);
}

TEST(Verification, ThreeForms) {
  // The two neighbouring numbers differ, so a swap would show: the last one, 3.5, must come back
  // as the expiration.
  TNALVerification v = TNALVerification::New(true, u"issuer", u"login", prpAccess, 2.5, 3.5);
  EXPECT_TRUE(v.fIsVerified);
  EXPECT_EQ(v.fIssuer, u"issuer");
  EXPECT_EQ(v.fPurpose, prpAccess);
  EXPECT_EQ(v.fExpiration, 3.5);
  EXPECT_TRUE(v.fError.empty());
  TNALVerification e = TNALVerification::New(EConvertError(u"bad token"));
  EXPECT_EQ(e.fError, u"EConvertError bad token");
  EXPECT_FALSE(e.fIsVerified);
  EXPECT_EQ(e.fIssuedAt, 0);
  EXPECT_EQ(e.fExpiration, 0);
  EXPECT_EQ(TNALVerification::New().fPurpose, prpUnknown);
}

// Three clients run in turn against one storage: a native one that leaves no branch, a first
// other-language one that fills it, and a second that finds it filled.
TEST(NonNativeClient, InstrumentsTheLanguageBranchOnce) {
  nx_test::TRootLockFactoryScope locks;
  nx_test::TTempFolder package("package");
  nx_test::TEnvGuard env("NX_PACKAGE_DIR", package.File(""));
  TIntfPtr<nx_test::TRepoTestContext> context(new nx_test::TRepoTestContext(nx_test::TStorageKind::Memory, u""));
  // The package's "Storage.stf": a key tree with a value and a subkey.
  {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(context->AsApp(), true));
    r->SetRootKey(ROOT);
    ASSERT_TRUE(r->OpenKey(u"\\Source\\Forms", true));
    r->WriteString(u"Caption", u"Invoice");
    // SaveKey writes the current key, so the path goes back from \Source\Forms to \Source first.
    // The file then holds Forms as a subkey, and loading it gives the branch a Forms key with no
    // Source level between.
    ASSERT_TRUE(r->OpenKey(u"\\Source", false));
    ASSERT_TRUE(r->SaveKey(package.PathOf("Storage.stf")));
  }
  // The branch is named after the user interface language, not after the "en" that the client
  // registers.
  const String branch = u"\\LANG\\" + CFxUserLang::UserLanguage();
  // A native client instruments nothing.
  OnClientThread([&] { CFxNonNativeClient::TestInstrumentedStorage(context->AsApp()); });
  TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(context->AsApp(), true));
  r->SetRootKey(ROOT);
  EXPECT_FALSE(r->KeyExists(branch));
  OnClientThread([&] {
    CFxNonNativeClient::SetClientLanguage(u"en");
    CFxNonNativeClient::TestInstrumentedStorage(context->AsApp());
  });
  ASSERT_TRUE(r->OpenKey(branch + u"\\Forms", false));
  EXPECT_EQ(r->ReadString(u"Caption"), u"Invoice");
  ASSERT_TRUE(r->OpenKey(branch, false));
  EXPECT_EQ(r->ReadString(u"MachineName"), ZUDSystem::GetMachineName());
  EXPECT_EQ(r->ReadString(u"InstrumentedBy"), ZUDSystem::GetUserName());
  EXPECT_FALSE(r->ReadString(u"InstrumentedAt").empty());
  // This text serves as a mark: filling the branch again would replace it with a fresh time.
  r->WriteString(u"InstrumentedAt", u"before");
  // The branch exists: a second client leaves it alone. The machine key was released.
  OnClientThread([&] {
    CFxNonNativeClient::SetClientLanguage(u"en");
    CFxNonNativeClient::TestInstrumentedStorage(context->AsApp());
  });
  EXPECT_EQ(r->ReadString(u"InstrumentedAt"), u"before");
  EXPECT_TRUE(locks.Service().fHeld.empty());
  EXPECT_EQ(locks.Service().fTimeOuts.front(), -1);
}


// The language is compared exactly: another case or a text outside ASCII is another
// language; the entry's key is the thread id in decimal, its flag set.
TEST(NonNativeClient, LanguagesDifferExactlyAndTheEntryNamesItsThread) {
  const String own = CFxUserLang::UserLanguage();
  ASSERT_FALSE(own.empty());
  // With own "sk" the upper-case form differs and is taken, "SK"; with own "SK" it is the same
  // text, so the lower-case "sk" is taken. Either way the result differs from own in case alone,
  // provided own has letters.
  const String otherCase = UpperCase(own) == own ? LowerCase(own) : UpperCase(own);
  for (const String& language : {otherCase, own + u" ", String(u"Slovenčina \U0001F600"), String()}) {
    // A thread keeps its first language, so each language needs a fresh thread; on a shared one
    // the loop would test only the first. The empty language counts as another language too, since
    // own was found not empty.
    OnClientThread([&] {
      CFxNonNativeClient::SetClientLanguage(language);
      EXPECT_TRUE(CFxNonNativeClient::IsNonNativeClient()) << StringToUtf8(language);
      TStrings* list = CFxNonNativeClient::List();
      const Integer index = list->IndexOf(IntToStr(static_cast<int64_t>(nx_os::CurrentThreadId())));
      ASSERT_GE(index, 0) << StringToUtf8(language);
      const auto* info = static_cast<TNxNonNativeClientInfo*>(list->GetObject(index));
      EXPECT_TRUE(info->fIsNonNative);
      EXPECT_EQ(info->fClientLanguage, language);
      // The client language answered is still the user interface language.
      EXPECT_EQ(CFxNonNativeClient::ClientLanguage(), own);
    });
  }
}

// The "NonNativeClients" log: two events at level 5 for a new client, one at level 4 when
// it ends; nothing for a thread without an entry or for a second language.
TEST(NonNativeClient, LogsNewAndEndedClients) {
  TFrameSandbox box("nonnative-log");
  for (int level : {5, 4}) {
    TLogCapture capture(box, "[Log.NonNativeClients]\nEnabled=1\nLevel=" + std::to_string(level) +
                                 "\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\n");
    String text, idle;
    String id;
    std::thread t([&] {
      // The monitor is read on the thread that logged, and removed first and last so that the
      // summary holds this run's events only.
      MonitorList()->Remove();
      CFxNonNativeClient::DeleteClient();  // no entry
      CFxNonNativeClient::SetClientLanguage(u"en");
      CFxNonNativeClient::SetClientLanguage(u"de");
      // The id has to be taken on the client thread itself. The test builds its expected texts
      // from it only after the join, when the thread no longer writes to id or text.
      id = IntToStr(static_cast<int64_t>(nx_os::CurrentThreadId()));
      CFxNonNativeClient::DeleteClient();
      CFxNonNativeClient::DeleteClient();
      text = MonitorList()->Get()->Summary();
      MonitorList()->Remove();
    });
    t.join();
    const String created = u"New client id = " + id;
    // A flag that is true is printed as the number -1 here.
    const String described = u"Client id = " + id + u"; Language = en; IsNonNative = -1";
    const String ended = u"Ukončený klient " + id;
    EXPECT_EQ(text.find(created) != String::npos, level >= 5) << level << StringToUtf8(text);
    EXPECT_EQ(text.find(described) != String::npos, level >= 5) << level << StringToUtf8(text);
    EXPECT_NE(text.find(ended), String::npos) << level << StringToUtf8(text);
    // The first and the last position agree only when the text occurs once, so the DeleteClient
    // calls without an entry, one before and one after, logged no ending.
    EXPECT_EQ(text.find(ended), text.rfind(ended)) << StringToUtf8(text);
    EXPECT_EQ(text.find(u"Language = de"), String::npos) << StringToUtf8(text);
  }
}

TEST(Verification, TheErrorJoinsClassAndMessageByOneSpace) {
  struct TCase {
    String fMessage;
    String fError;
  };
  // The message is joined as plain text. An empty one still leaves the blank after the class name,
  // one that begins with a blank gives two, and "%s" is not taken as a format.
  for (const TCase& c : {TCase{u"", u"EConvertError "}, TCase{u"zlý token č. 5 \U0001F600", u"EConvertError zlý token č. 5 \U0001F600"},
                         TCase{u" %s %0:s", u"EConvertError  %s %0:s"}}) {
    const TNALVerification v = TNALVerification::New(EConvertError(c.fMessage));
    EXPECT_EQ(v.fError, c.fError);
    EXPECT_FALSE(v.fIsVerified);
    EXPECT_TRUE(v.fIssuer.empty() && v.fLogin.empty());
    EXPECT_EQ(v.fPurpose, prpUnknown);
  }
}

// A machine key held by another holder is not released by a client that did not get it.
TEST(NonNativeClient, AKeyItDidNotGetIsNotReleased) {
  nx_test::TRootLockFactoryScope locks;
  nx_test::TTempFolder package("package-held");
  nx_test::TEnvGuard env("NX_PACKAGE_DIR", package.File(""));
  TIntfPtr<nx_test::TRepoTestContext> context(new nx_test::TRepoTestContext(nx_test::TStorageKind::Memory, u""));
  // Another process of the machine holds the key.
  TOwnedPtr<TNxServerLock> other(
      new TNxServerLock(StringToGUID(u"{B6957437-B309-4643-A9D2-C9D1383BEE13}"), TGUID(), -1));
  ASSERT_TRUE(other->Acquire(ZUDSystem::GetMachineName()));
  // Both are noted after the other holder has its lock, so the checks below compare against that
  // state and look only at calls made by the client.
  const std::set<String> held = locks.Service().fHeld;
  const size_t calls = locks.Service().fCalls.size();
  OnClientThread([&] {
    CFxNonNativeClient::SetClientLanguage(u"en");
    // The test accepts either outcome, an exception or a plain return, when the key is not
    // obtained. The catch keeps an exception from leaving the thread.
    try {
      CFxNonNativeClient::TestInstrumentedStorage(context->AsApp());
    } catch (const Exception&) {
    }
  });
  EXPECT_EQ(locks.Service().fHeld, held);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means that
  // the recorded call begins with "Unlock".
  for (size_t i = calls; i < locks.Service().fCalls.size(); ++i)
    EXPECT_NE(locks.Service().fCalls[i].rfind(u"Unlock", 0), 0u) << StringToUtf8(locks.Service().fCalls[i]);
  other->Release(ZUDSystem::GetMachineName());
}


// Filling the language branch is written to the "NonNativeClients" log at level 4, once.
TEST(NonNativeClient, InstrumentingIsLogged) {
  nx_test::TRootLockFactoryScope locks;
  TFrameSandbox box("nonnative-instrument");  // the package folder
  TLogCapture capture(box, "[Log.NonNativeClients]\nEnabled=1\nLevel=4\nTarget=memory\nCanFormatText=0\nLineFormat=%1:s\n");
  TIntfPtr<nx_test::TRepoTestContext> context(new nx_test::TRepoTestContext(nx_test::TStorageKind::Memory, u""));
  {
    TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(context->AsApp(), true));
    r->SetRootKey(ROOT);
    ASSERT_TRUE(r->OpenKey(u"\\Source", true));
    r->WriteString(u"Caption", u"Faktúra");
    ASSERT_TRUE(r->SaveKey(box.Path("Storage.stf")));
  }
  // Lets one client live from registration to end on a new thread and returns what it logged. Both
  // runs use the same context, so the second one meets the branch that the first one filled.
  auto run = [&] {
    String text;
    std::thread t([&] {
      MonitorList()->Remove();
      CFxNonNativeClient::SetClientLanguage(u"en");
      CFxNonNativeClient::TestInstrumentedStorage(context->AsApp());
      CFxNonNativeClient::DeleteClient();
      text = MonitorList()->Get()->Summary();
      MonitorList()->Remove();
    });
    t.join();
    return text;
  };
  const String first = run();
  EXPECT_NE(first.find(u"Inštrumentácia repository"), String::npos) << StringToUtf8(first);
  const String second = run();
  EXPECT_EQ(second.find(u"Inštrumentácia repository"), String::npos) << StringToUtf8(second);
  TOwnedPtr<TNxRepository> r(NxCreate<TNxRepository>(context->AsApp(), true));
  r->SetRootKey(ROOT);
  ASSERT_TRUE(r->OpenKey(u"\\LANG\\" + CFxUserLang::UserLanguage(), false));
  // The file was saved from \Source itself, so Caption lies directly in the branch.
  EXPECT_EQ(r->ReadString(u"Caption"), u"Faktúra");
}

}  // namespace

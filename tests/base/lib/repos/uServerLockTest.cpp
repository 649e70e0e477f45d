/*
 * Tests lock handles against a fake lock service that records calls, time-outs and held keys. A
 * handle is built from a lock ID and a connection ID, and both go in front of a key's name before
 * it reaches the service; names come back without them. Handles of two connections therefore never
 * collide on equal names. The static file access needs no handle from the caller: it holds a key
 * made from computer name and path while a procedure runs, and lets a second caller wait.
 */
#include "base/lib/repos/uServerLock.h"

#include "tests/base/lib/Core/LockServiceTestSupport.h"

#include "base/lib/Core/frame/context/uAppContext.h"
#include "base/lib/Core/data/uParams.h"
#include "nx/zud/system/ZUDDllFunc.h"
#include "nx/zud/containers/iGenericsCollectionsFactory.h"
#include "nx/zud/streams/iZUDGuid.h"
#include "platform/runtime/IntfCast.h"
#include "platform/runtime/OwnedPtr.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

// GoogleTest builds a new fixture for each test, so the scope with its fake service lives for one
// test only.
class ServerLock : public ::testing::Test {
 protected:
  nx_test::TFakeLockService& Service() { return fScope.Service(); }

  nx_test::TRootLockFactoryScope fScope;
  const TGUID fLockID = TGUID::Parse("{11111111-2222-3333-4444-555555555555}");
  const TGUID fConnA = TGUID::Parse("{AAAAAAAA-0000-0000-0000-000000000001}");
  const TGUID fConnB = TGUID::Parse("{BBBBBBBB-0000-0000-0000-000000000002}");
};

TEST_F(ServerLock, KeysAreConfinedToTheLockSpaceAndCarryTheTimeOut) {
  TOwnedPtr<TNxServerLock> a(NxCreate<TNxServerLock>(fLockID, fConnA, 250));
  TOwnedPtr<TNxServerLock> b(NxCreate<TNxServerLock>(fLockID, fConnB, 250));
  // The expected key is built here by hand: packed lock ID, packed connection ID, then the bare
  // name.
  const String prefixA = ZUDGuid::Pack(fLockID) + ZUDGuid::Pack(fConnA);
  EXPECT_TRUE(a->Acquire(u"K"));
  EXPECT_EQ(Service().fCalls.back(), u"Lock " + prefixA + u"K");
  EXPECT_EQ(Service().fTimeOuts.back(), 250);
  // The other connection has a key of the same name of its own.
  EXPECT_FALSE(b->IsAcquired(u"K"));
  // An empty prefix asks for any key at all, but only within the handle's own lock space.
  EXPECT_FALSE(b->IsAnyAcquired(u""));
  EXPECT_TRUE(a->IsAnyAcquired(u""));
  EXPECT_TRUE(b->Acquire(u"K"));
  // The lock does not nest: a second Acquire by the holder is refused, so one Release is enough to
  // free it.
  EXPECT_FALSE(a->Acquire(u"K"));
  a->Release(u"K");
  EXPECT_FALSE(a->IsAcquired(u"K"));
  EXPECT_TRUE(b->IsAcquired(u"K"));
  b->ReleaseAll();
  EXPECT_EQ(Service().fCalls.back(), u"UnlockAll");
}

TEST_F(ServerLock, SetsComeBackWithoutThePrefix) {
  TOwnedPtr<TNxServerLock> a(NxCreate<TNxServerLock>(fLockID, fConnA, -1));
  TOwnedPtr<TNxServerLock> b(NxCreate<TNxServerLock>(fLockID, fConnB, -1));
  // Held under the other connection, so it must not reduce the three keys that the first handle
  // gets below.
  EXPECT_TRUE(b->Acquire(u"x"));
  TIntfPtr<INxHashSet<String>> keys = CFxHashSetFactory<String>::New();
  for (const char16_t* k : {u"x", u"y", u"Žltý"}) keys->Add(k);
  TIntfPtr<INxHashSet<String>> got = a->Acquire(keys);
  EXPECT_EQ(got->GetCount(), 3);
  for (const char16_t* k : {u"x", u"y", u"Žltý"}) EXPECT_TRUE(got->Contains(k));
  a->Release(keys);
  EXPECT_FALSE(a->IsAnyAcquired(u""));
  EXPECT_TRUE(b->IsAcquired(u"x"));
}

// The caller's set is not changed by the handle; prefixes are looked up inside the lock
// space only; an empty set asks for nothing and answers an empty set.
TEST_F(ServerLock, CallersSetsStayAndPrefixesStayInTheLockSpace) {
  TOwnedPtr<TNxServerLock> a(NxCreate<TNxServerLock>(fLockID, fConnA, 0));
  TOwnedPtr<TNxServerLock> b(NxCreate<TNxServerLock>(fLockID, fConnB, 0));
  TIntfPtr<INxHashSet<String>> keys = CFxHashSetFactory<String>::New();
  keys->Add(u"Žltý-1");
  TIntfPtr<INxHashSet<String>> got = a->Acquire(keys);
  EXPECT_NE(got.get(), keys.get());
  EXPECT_EQ(keys->GetCount(), 1);
  // Prefixing the names inside the caller's set would break this, and the later Release with the
  // same set would then prefix them twice.
  EXPECT_TRUE(keys->Contains(u"Žltý-1"));
  EXPECT_TRUE(a->IsAnyAcquired(u"Žltý"));
  EXPECT_FALSE(a->IsAnyAcquired(u"Žltý-2"));
  // The letter does begin a held name, but that name belongs to the other connection.
  EXPECT_FALSE(b->IsAnyAcquired(u"Ž"));
  TIntfPtr<INxHashSet<String>> none = a->Acquire(CFxHashSetFactory<String>::New());
  ASSERT_TRUE(none);
  EXPECT_EQ(none->GetCount(), 0);
  a->Release(keys);
  EXPECT_FALSE(a->IsAnyAcquired(u""));
}

TEST_F(ServerLock, LockInformationFormsPassTheirArguments) {
  TOwnedPtr<TNxServerLock> a(NxCreate<TNxServerLock>(fLockID, fConnA, 5));
  TNxLockInfo info;
  TOwnedPtr<TNxParameters> params(NxCreate<TNxParameters>());
  EXPECT_TRUE(a->Acquire(u"1", info));
  EXPECT_TRUE(Service().fLastReleaseFlag);
  EXPECT_EQ(info.UserName, u"holder");
  EXPECT_TRUE(a->AcquireWA(u"2", info));
  // This flag is what sets AcquireWA apart from Acquire, which passed true just above.
  EXPECT_FALSE(Service().fLastReleaseFlag);
  EXPECT_TRUE(a->Acquire(u"3", info, params.get()));
  // Compares pointers: the service gets the caller's own object, which the test continues to own.
  EXPECT_EQ(Service().fLastParameters, params.get());
  EXPECT_TRUE(a->IsAcquired(u"3", info, nullptr));
  const TGUID guid = TGUID::Parse("{12345678-1234-1234-1234-123456789ABC}");
  a->Release(u"3", guid);
  EXPECT_TRUE(Service().fLastGuid == guid);
  EXPECT_FALSE(a->IsAcquired(u"3"));
}

TEST_F(ServerLock, SecondCallerOnALocalFileGoesOnOnceTheFirstReleases) {
  const String file = u"/data/shared.txt";
  std::mutex m;
  std::condition_variable cv;
  // Both flags and the order list are shared by the threads and are touched only under m.
  bool firstInside = false, releaseFirst = false;
  std::vector<int> order;
  std::thread first([&] {
    TNxServerLock::ClientAccessToLocalFile(file, [&] {
      std::unique_lock g(m);
      firstInside = true;
      order.push_back(1);
      cv.notify_all();
      // Waiting gives up m, so the test can look at the list, and a second procedure let in too
      // early could add its 3 and be noticed.
      cv.wait(g, [&] { return releaseFirst; });
      order.push_back(2);
    });
  });
  {
    std::unique_lock g(m);
    // The second thread starts only once the first is inside, which settles who holds the key.
    cv.wait(g, [&] { return firstInside; });
  }
  std::thread second([&] {
    TNxServerLock::ClientAccessToLocalFile(file, [&] {
      std::unique_lock g(m);
      order.push_back(3);
    });
  });
  // The second caller has been refused at least once while the first is inside.
  {
    std::unique_lock g(Service().fLock);
    // Without waiting for a refusal the first might be let go before the second had even tried,
    // and the test would prove nothing.
    Service().fChanged.wait(g, [&] { return Service().fRefusals > 0; });
  }
  {
    std::unique_lock g(m);
    EXPECT_EQ(order, std::vector<int>{1});
    releaseFirst = true;
    cv.notify_all();
  }
  first.join();
  second.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  // The connection part is an empty GUID, so callers on one computer who name the same path arrive
  // at the same key.
  const String key = ZUDGuid::Pack(TNxServerLock::cLocalFileLockID) + ZUDGuid::Pack(TGUID()) +
                     NALJclUtils::GetLocalComputerName() + u" " + file;
  EXPECT_EQ(Service().fCalls.front(), u"Lock " + key);
  EXPECT_EQ(Service().fTimeOuts.front(), -1);
  EXPECT_TRUE(Service().fHeld.empty());
}

TEST_F(ServerLock, LocalFileKeyIsReleasedWhenTheProcedureRaises) {
  EXPECT_THROW(TNxServerLock::ClientAccessToLocalFile(u"f", [] { throw EAbort(u"stop"); }), EAbort);
  EXPECT_TRUE(Service().fHeld.empty());
  // Searching at position 0 only makes this a test for how the call begins.
  EXPECT_TRUE(Service().fCalls.back().rfind(u"Unlock ", 0) == 0);
}

// Does not use the fixture, so no fake lock factory is installed and the context cannot supply
// one.
TEST(ServerLockWithoutService, CreationFailsWhenTheContextHasNoFactory) {
  EXPECT_THROW(NxCreate<TNxServerLock>(TGUID(), TGUID(), 0), EIntfCastError);
}

}  // namespace

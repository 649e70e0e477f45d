// Call stacks of other threads: a busy thread's stack names its function; threads that
// cannot be reached give the fixed text; the walk's frame limits.
#include "nx/zud/threads/uNxStackWalk.h"

#include "nx/zud/system/iZUDSystem.h"
#include "platform/os/Threads.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

// Outside the anonymous namespace and not inlined, so the symbol table names it.
__attribute__((noinline)) void StackWalkTestBusyFunction(std::atomic<bool>& AStop, std::atomic<Cardinal>& AThreadId,
                                                         std::atomic<UInt64>& ASpins) {
  AThreadId.store(nx_os::CurrentThreadId());
  while (!AStop.load(std::memory_order_relaxed)) ASpins.fetch_add(1, std::memory_order_relaxed);
}

namespace {

// ThreadSanitizer defers signals to points of its own choosing: the handler then finds
// the thread inside the sanitizer, not in the function it was running.
#if defined(__SANITIZE_THREAD__)
#define SKIP_WHEN_SIGNALS_ARE_DEFERRED() GTEST_SKIP() << "signals are deferred by ThreadSanitizer"
#else
#define SKIP_WHEN_SIGNALS_ARE_DEFERRED() (void)0
#endif

class TBusyThread {
 public:
  TBusyThread() : fThread([this] { StackWalkTestBusyFunction(fStop, fId, fSpins); }) {
    while (fId.load() == 0 || fSpins.load() == 0) std::this_thread::yield();
  }
  ~TBusyThread() {
    fStop.store(true);
    fThread.join();
  }
  Cardinal Id() const { return fId.load(); }

 private:
  std::atomic<bool> fStop{false};
  std::atomic<Cardinal> fId{0};
  std::atomic<UInt64> fSpins{0};
  std::thread fThread;
};

TEST(StackWalkTest, TheStackOfABusyThreadNamesItsFunction) {
  SKIP_WHEN_SIGNALS_ARE_DEFERRED();
  TBusyThread busy;
  String text = GetThreadCallStackText(busy.Id());
  EXPECT_NE(text.find(u"StackWalkTestBusyFunction"), String::npos) << StringToUtf8(text);
  EXPECT_NE(text.find(u"test_nx_zud"), String::npos) << StringToUtf8(text);  // the module's name
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
  // Through the runtime's provider, once registered.
  NxStackWalkUnitInitialization();
  EXPECT_NE(ZUDSystem::GetCallstack(busy.Id()).find(u"StackWalkTestBusyFunction"), String::npos);
  NxStackWalkUnitFinalization();
  EXPECT_EQ(ZUDSystem::GetCallstack(busy.Id()), u"");
}

TEST(StackWalkTest, TheCallingThreadCanWalkItself) {
  SKIP_WHEN_SIGNALS_ARE_DEFERRED();
  auto stack = TNxJclStackInfoList::NewStack(nx_os::CurrentThreadId());
  ASSERT_NE(stack, nullptr);
  std::vector<String> lines = stack->Lines(false, false);
  bool named = false;
  for (const String& l : lines) named = named || l.find(u"TheCallingThreadCanWalkItself") != String::npos;
  EXPECT_TRUE(named);
}

TEST(StackWalkTest, ThreadsThatCannotBeReachedGiveTheFixedText) {
  std::thread ended([] {});
  ended.join();
  for (NativeUInt handle : {NativeUInt(0), NativeUInt(0x7FFFFFF0)}) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(GetThreadCallStackText(handle), u"no callstack returned\r\n");
    EXPECT_EQ(TNxJclStackInfoList::NewStack(handle), nullptr);
  }
}

// Handles that name no thread of this process: ids beyond 32 bits (the low half being a
// thread of ours), negative ones, and a thread of another process.
std::vector<NativeUInt> HandlesOfNoThreadHere() {
  const NativeUInt self = nx_os::CurrentThreadId();
  return {~NativeUInt(0),          NativeUInt(0x80000000u),     NativeUInt(0xFFFFFFFFu),
          (NativeUInt(1) << 32) | self, NativeUInt(INT64_MIN) | self, NativeUInt(getppid())};
}

TEST(StackWalkTest, HandlesOfNoThreadHereAreNotReached) {
  void* frames[16] = {};
  for (NativeUInt handle : HandlesOfNoThreadHere()) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(GetThreadCallStackText(handle), u"no callstack returned\r\n");
    EXPECT_EQ(TNxJclStackInfoList::NewStack(handle), nullptr);
    EXPECT_EQ(WalkThreadStack(handle, 0, 16, frames, nullptr), 0);
    EXPECT_THROW(GetThreadStackTop(handle), EOSError);
  }
}

TEST(StackWalkTest, FrameLimitsOfTheWalk) {
  TBusyThread busy;
  void* frames[16] = {};
  struct TCase {
    Cardinal skip, capture;
    Word most;
  } const cases[] = {{0, 0, 0}, {3, 3, 0}, {5, 2, 0}, {0, 1, 1}, {2, 5, 3}, {0, 16, 16}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.skip) + "/" + std::to_string(c.capture));
    Word n = WalkThreadStack(busy.Id(), c.skip, c.capture, frames, nullptr);
    EXPECT_LE(n, c.most);
    if (c.most > 0) {
      EXPECT_GE(n, 1);
    }
  }
  EXPECT_EQ(WalkThreadStack(0x7FFFFFF0, 0, 16, frames, nullptr), 0);
}

}  // namespace

namespace nx_stack_walk_top_test {

// A thread on a stack of the test's own, waiting until told to end.
struct TOwnStackThread {
  static constexpr size_t kSize = size_t(1) << 18;
  void* Stack = std::aligned_alloc(4096, kSize);
  pthread_t Thread{};
  std::atomic<Cardinal> Id{0};
  std::atomic<bool> Stop{false};
  TOwnStackThread() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstack(&attr, Stack, kSize);
    pthread_create(&Thread, &attr, &Run, this);
    pthread_attr_destroy(&attr);
    while (Id.load() == 0) std::this_thread::yield();
  }
  ~TOwnStackThread() {
    Stop.store(true);
    pthread_join(Thread, nullptr);
    std::free(Stack);
  }
  static void* Run(void* ASelf) {
    auto* self = static_cast<TOwnStackThread*>(ASelf);
    self->Id.store(nx_os::CurrentThreadId());
    while (!self->Stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return nullptr;
  }
};

TEST(StackWalkTest, GetThreadStackTopGivesTheUpperEndOfTheThreadsStack) {
  SKIP_WHEN_SIGNALS_ARE_DEFERRED();
  TOwnStackThread other;
  EXPECT_EQ(GetThreadStackTop(other.Id.load()), static_cast<char*>(other.Stack) + TOwnStackThread::kSize);
  // The calling thread: its frames lie below the top, within its stack.
  auto* top = static_cast<char*>(GetThreadStackTop(nx_os::CurrentThreadId()));
  auto* frame = static_cast<char*>(__builtin_frame_address(0));
  EXPECT_GT(top, frame);
  EXPECT_LT(top - frame, std::ptrdiff_t(1) << 30);
}

TEST(StackWalkTest, GetThreadStackTopOfAMissingThreadRaises) {
  for (NativeUInt handle : {NativeUInt(0), NativeUInt(0x7FFFFFF0)}) {
    SCOPED_TRACE(handle);
    EXPECT_THROW(GetThreadStackTop(handle), EOSError);
  }
}

}  // namespace nx_stack_walk_top_test

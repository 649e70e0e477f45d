#include "platform/os/StackWalk.h"

#include "platform/os/Module.h"
#include "platform/runtime/SysUtils.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>
#include <unwind.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace nx_os {

namespace {

// ---------------------------------------------------------------------------
// Walking

struct TUnwindState {
  void** Frames;
  Cardinal Max;
  Cardinal Count;
  NativeUInt StartPc;  // 0: take every frame; else skip frames until this one
  Cardinal Skip;       // frames still to skip (the walker's own)
};

_Unwind_Reason_Code CollectFrame(_Unwind_Context* AContext, void* AArg) {
  auto* s = static_cast<TUnwindState*>(AArg);
  int beforeInsn = 0;
  NativeUInt ip = _Unwind_GetIPInfo(AContext, &beforeInsn);
  if (s->StartPc != 0) {
    // The frames of the signal handler come first; the interrupted one is the frame
    // whose instruction pointer is the one the signal found.
    if (ip != s->StartPc) return _URC_NO_REASON;
    s->StartPc = 0;
  } else if (s->Skip > 0) {
    --s->Skip;
    return _URC_NO_REASON;
  }
  if (ip == 0 || s->Count >= s->Max) return _URC_END_OF_STACK;
  s->Frames[s->Count++] = reinterpret_cast<void*>(ip);
  return _URC_NO_REASON;
}

// The request to another thread. One walk runs at a time (gWalkLock); the handler
// touches only this record.
enum : int { kIdle = 0, kRequested = 1, kWalking = 2, kDone = 3 };
struct TWalkRequest {
  std::atomic<int> State{kIdle};
  std::atomic<pid_t> Target{0};
  void* Frames[kMaxStackFrames];
  Cardinal Max = 0;
  Cardinal Count = 0;
  pthread_t Self{};  // the answering thread's own handle
};
TWalkRequest gRequest;
std::mutex gWalkLock;
int gWalkSignal = 0;
struct sigaction gPreviousAction;
bool gHandlerInstalled = false;

pid_t KernelThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

NativeUInt InterruptedPc(void* AUContext) {
  auto* uc = static_cast<ucontext_t*>(AUContext);
#if defined(__x86_64__)
  return NativeUInt(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
  return NativeUInt(uc->uc_mcontext.pc);
#else
  (void)uc;
  return 0;
#endif
}

void WalkSignalHandler(int, siginfo_t*, void* AUContext) {
  const int savedErrno = errno;
  if (gRequest.Target.load() == KernelThreadId()) {
    int expected = kRequested;
    if (gRequest.State.compare_exchange_strong(expected, kWalking)) {
      NativeUInt pc = InterruptedPc(AUContext);
      TUnwindState s{gRequest.Frames, gRequest.Max, 0, pc, 0};
      if (pc != 0) _Unwind_Backtrace(&CollectFrame, &s);
      if (s.Count == 0 && pc != 0 && gRequest.Max > 0) {
        // The unwinder did not get past the signal frame: the interrupted instruction alone.
        gRequest.Frames[0] = reinterpret_cast<void*>(pc);
        s.Count = 1;
      }
      gRequest.Count = s.Count;
      gRequest.Self = pthread_self();
      gRequest.State.store(kDone);
    }
  }
  errno = savedErrno;
}

// Under gWalkLock.
bool InstallHandler() {
  if (gHandlerInstalled) return true;
  gWalkSignal = SIGRTMIN + 7;
  struct sigaction action {};
  action.sa_sigaction = &WalkSignalHandler;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(gWalkSignal, &action, &gPreviousAction) != 0) return false;
  gHandlerInstalled = true;
  return true;
}

}  // namespace

__attribute__((noinline)) Cardinal CaptureCurrentStackInto(void** AFrames, Cardinal AMax, Cardinal ASkip) {
  TUnwindState s{AFrames, AMax, 0, 0, ASkip + 1};  // and this function
  _Unwind_Backtrace(&CollectFrame, &s);
  return s.Count;
}

__attribute__((noinline)) std::vector<void*> CaptureCurrentStack(Cardinal AMaxFrames) {
  std::vector<void*> frames(std::min(AMaxFrames, kMaxStackFrames));
  frames.resize(CaptureCurrentStackInto(frames.data(), Cardinal(frames.size()), 1));
  return frames;
}

namespace {

// Asks the thread AThreadId to walk its stack (at most AMaxFrames frames) and waits for
// the answer; the frames and the thread's handle are read before the lock is let go.
bool AskThread(Cardinal AThreadId, Cardinal AMaxFrames, std::vector<void*>* AFrames, pthread_t* ASelf) {
  if (AThreadId == 0) {
    errno = ESRCH;
    return false;
  }
  std::lock_guard<std::mutex> g(gWalkLock);
  if (!InstallHandler()) return false;
  gRequest.Max = std::min(AMaxFrames, kMaxStackFrames);
  gRequest.Count = 0;
  gRequest.Target.store(pid_t(AThreadId));
  gRequest.State.store(kRequested);
  if (::syscall(SYS_tgkill, ::getpid(), pid_t(AThreadId), gWalkSignal) != 0) {
    const int error = errno;
    gRequest.State.store(kIdle);
    errno = error;
    return false;
  }
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;) {
    int state = gRequest.State.load();
    if (state == kDone) break;
    if (state == kRequested && std::chrono::steady_clock::now() > limit) {
      // Withdrawn: a signal that arrives later finds no request.
      if (gRequest.State.compare_exchange_strong(state, kIdle)) {
        errno = ETIMEDOUT;
        return false;
      }
      continue;
    }
    // A walk that has begun is finished before the record is used again.
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  if (AFrames) AFrames->assign(gRequest.Frames, gRequest.Frames + gRequest.Count);
  if (ASelf) *ASelf = gRequest.Self;
  gRequest.Target.store(0);
  gRequest.State.store(kIdle);
  return true;
}

}  // namespace

bool CaptureThreadStack(Cardinal AThreadId, std::vector<void*>& AFrames, Cardinal AMaxFrames) {
  AFrames.clear();
  return AskThread(AThreadId, AMaxFrames, &AFrames, nullptr);
}

namespace {

// The lowest address and the size of the thread's stack, from the thread library.
bool StackOfThread(pthread_t AThread, void*& ABase, size_t& ASize) {
  pthread_attr_t attr;
  if (const int error = pthread_getattr_np(AThread, &attr); error != 0) {
    errno = error;
    return false;
  }
  const int error = pthread_attr_getstack(&attr, &ABase, &ASize);
  pthread_attr_destroy(&attr);
  if (error != 0) {
    errno = error;
    return false;
  }
  return true;
}

}  // namespace

bool ThreadStackTop(Cardinal AThreadId, void*& ATop) {
  ATop = nullptr;
  pthread_t thread = pthread_self();
  if (pid_t(AThreadId) != KernelThreadId() && !AskThread(AThreadId, 0, nullptr, &thread)) return false;
  void* base = nullptr;
  size_t size = 0;
  if (!StackOfThread(thread, base, size)) return false;
  ATop = static_cast<char*>(base) + size;
  return true;
}

bool CurrentStackRoom(size_t& ARoom) {
  ARoom = 0;
  void* base = nullptr;
  size_t size = 0;
  if (!StackOfThread(pthread_self(), base, size)) return false;
  // The frame's address, not a local's: a checked build may keep locals off the stack.
  const auto frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  const auto low = reinterpret_cast<uintptr_t>(base);
  if (frame > low) ARoom = frame - low;
  return true;
}

void StackWalkFinalization() {
  std::lock_guard<std::mutex> g(gWalkLock);
  if (!gHandlerInstalled) return;
  // A signal still pending would find no handler: ignoring the signal first drops it.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(gWalkSignal, &ignore, nullptr);
  sigaction(gWalkSignal, &gPreviousAction, nullptr);
  gHandlerInstalled = false;
}

// ---------------------------------------------------------------------------
// Names

namespace {

struct TSymbol {
  NativeUInt Start;
  NativeUInt Size;
  std::string Name;
};

// The function symbols of one module file, sorted by address (file addresses).
struct TSymbolTable {
  std::vector<TSymbol> Symbols;
  bool Relative = true;  // addresses are relative to the module's base (not a fixed-address program)
};

bool ReadAt(int AFd, void* ABuffer, size_t ASize, off_t AOffset) {
  size_t done = 0;
  while (done < ASize) {
    ssize_t n = ::pread(AFd, static_cast<char*>(ABuffer) + done, ASize - done, AOffset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

void LoadSymbols(const std::string& AFile, TSymbolTable& ATable) {
  int fd = ::open(AFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  Elf64_Ehdr eh{};
  if (!ReadAt(fd, &eh, sizeof eh, 0) || std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 ||
      eh.e_ident[EI_CLASS] != ELFCLASS64 || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 ||
      eh.e_shnum > 4096) {
    ::close(fd);
    return;
  }
  ATable.Relative = eh.e_type != ET_EXEC;
  std::vector<Elf64_Shdr> sections(eh.e_shnum);
  if (!ReadAt(fd, sections.data(), sections.size() * sizeof(Elf64_Shdr), off_t(eh.e_shoff))) {
    ::close(fd);
    return;
  }
  // The full symbol table when the file has one, else the dynamic one.
  for (Elf64_Word wanted : {Elf64_Word(SHT_SYMTAB), Elf64_Word(SHT_DYNSYM)}) {
    for (const Elf64_Shdr& sh : sections) {
      if (sh.sh_type != wanted || sh.sh_link >= sections.size() || sh.sh_entsize != sizeof(Elf64_Sym)) continue;
      const Elf64_Shdr& strSh = sections[sh.sh_link];
      const size_t limit = size_t(1) << 30;
      if (sh.sh_size > limit || strSh.sh_size > limit) continue;
      std::vector<Elf64_Sym> syms(sh.sh_size / sizeof(Elf64_Sym));
      std::string strings(strSh.sh_size, '\0');
      if (!ReadAt(fd, syms.data(), syms.size() * sizeof(Elf64_Sym), off_t(sh.sh_offset)) ||
          !ReadAt(fd, strings.data(), strings.size(), off_t(strSh.sh_offset)))
        continue;
      for (const Elf64_Sym& sym : syms) {
        if (ELF64_ST_TYPE(sym.st_info) != STT_FUNC || sym.st_value == 0 || sym.st_name >= strings.size()) continue;
        ATable.Symbols.push_back({NativeUInt(sym.st_value), NativeUInt(sym.st_size), strings.c_str() + sym.st_name});
      }
    }
    if (!ATable.Symbols.empty()) break;
  }
  ::close(fd);
  std::sort(ATable.Symbols.begin(), ATable.Symbols.end(),
            [](const TSymbol& a, const TSymbol& b) { return a.Start < b.Start; });
}

std::mutex gSymbolsLock;
std::map<std::string, std::unique_ptr<TSymbolTable>>& SymbolTables() {
  static auto* tables = NeverDestroyed(new std::map<std::string, std::unique_ptr<TSymbolTable>>);
  return *tables;
}

std::string Demangled(const char* AName) {
  int status = 0;
  char* d = abi::__cxa_demangle(AName, nullptr, nullptr, &status);
  if (status != 0 || !d) return AName;
  std::string r(d);
  std::free(d);
  return r;
}

}  // namespace

TCodeAddressInfo DescribeCodeAddress(const void* AAddress, bool AReturnAddress) {
  TCodeAddressInfo info;
  NativeUInt address = reinterpret_cast<NativeUInt>(AAddress);
  NativeUInt lookup = AReturnAddress && address > 0 ? address - 1 : address;
  Dl_info dl{};
  if (!dladdr(reinterpret_cast<const void*>(lookup), &dl) || !dl.dli_fname) return info;
  std::string file = dl.dli_fname;
  // The program itself may be named by the relative path it was started with.
  if (file.empty() || file[0] != '/') file = "/proc/self/exe";
  size_t slash = std::string(dl.dli_fname).rfind('/');
  info.ModuleName = Utf8ToString(slash == std::string::npos ? dl.dli_fname : dl.dli_fname + slash + 1);
  NativeUInt base = reinterpret_cast<NativeUInt>(dl.dli_fbase);
  info.ModuleOffset = address - base;
  std::string name;
  NativeUInt start = 0;
  {
    std::lock_guard<std::mutex> g(gSymbolsLock);
    auto& table = SymbolTables()[file];
    if (!table) {
      table = std::make_unique<TSymbolTable>();
      LoadSymbols(file, *table);
    }
    NativeUInt fileAddress = table->Relative ? lookup - base : lookup;
    auto it = std::upper_bound(table->Symbols.begin(), table->Symbols.end(), fileAddress,
                               [](NativeUInt a, const TSymbol& s) { return a < s.Start; });
    // The nearest symbol at or below the address, when the address lies inside it.
    if (it != table->Symbols.begin()) {
      --it;
      if (it->Size == 0 || fileAddress < it->Start + it->Size) {
        name = it->Name;
        start = (table->Relative ? base : 0) + it->Start;
      }
    }
  }
  if (name.empty() && dl.dli_sname) {
    name = dl.dli_sname;
    start = reinterpret_cast<NativeUInt>(dl.dli_saddr);
  }
  if (!name.empty()) {
    info.ProcName = Utf8ToString(Demangled(name.c_str()));
    info.ProcOffset = address - start;
  }
  return info;
}

}  // namespace nx_os

#include "nx/nrtl/base/uRtlDomNodePool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kHeader = 64;  // the chunk's count, on a line of its own
// What the cutting thread holds of a chunk's count while it cuts from it: far more
// than the blocks a chunk can hold, given back (less what it has not cut) on retiring.
constexpr uint64_t kHeld = uint64_t(1) << 40;

struct TChunk {
  std::atomic<uint64_t> live;
};
static_assert(sizeof(TChunk) <= kHeader);

std::atomic<size_t> gLiveChunks{0};

void FreeChunk(char* aChunk) noexcept {
  reinterpret_cast<TChunk*>(aChunk)->~TChunk();
  std::free(aChunk);
  gLiveChunks.fetch_sub(1, std::memory_order_relaxed);
}

// Retires the thread's chunk when the thread ends; made with the thread's first chunk.
struct TRetireAtThreadEnd {
  ~TRetireAtThreadEnd() { TDomNodePool::Retire(); }
};

}  // namespace

void TDomNodePool::RetireChunk(TThreadChunk& t) noexcept {
  if (!t.chunk) return;
  char* c = t.chunk;
  const uint64_t give = kHeld - t.cut + t.parked;
  t.chunk = t.bump = t.end = nullptr;
  t.cut = t.parked = 0;
  for (TFreeBlock*& l : t.lists) l = nullptr;
  if (reinterpret_cast<TChunk*>(c)->live.fetch_sub(give, std::memory_order_acq_rel) == give) FreeChunk(c);
}

void* TDomNodePool::AllocateInNewChunk(size_t aBytes) {
  static thread_local TRetireAtThreadEnd retireAtEnd;
  (void)retireAtEnd;
  TThreadChunk& t = tChunk;
  RetireChunk(t);
  void* m = std::aligned_alloc(kChunkSize, kChunkSize);
  if (!m) throw std::bad_alloc();
  t.chunk = static_cast<char*>(m);
  new (t.chunk) TChunk{kHeld};
  gLiveChunks.fetch_add(1, std::memory_order_relaxed);
  t.bump = t.chunk + kHeader + aBytes;
  t.end = t.chunk + kChunkSize;
  t.cut = 1;
  return t.chunk + kHeader;
}

void TDomNodePool::Release(void* aBlock, size_t aSize) noexcept {
  if (!aBlock) return;
  char* chunk = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(aBlock) & ~uintptr_t(kChunkSize - 1));
  TThreadChunk& t = tChunk;
  if (chunk == t.chunk) {
    const size_t cls = ClassOf(aSize);
    auto* f = static_cast<TFreeBlock*>(aBlock);
    f->next = t.lists[cls];
    t.lists[cls] = f;
    ++t.parked;
    return;
  }
  if (reinterpret_cast<TChunk*>(chunk)->live.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeChunk(chunk);
}

size_t TDomNodePool::LiveChunks() noexcept { return gLiveChunks.load(std::memory_order_relaxed); }

void TDomNodePool::Retire() noexcept { RetireChunk(tChunk); }

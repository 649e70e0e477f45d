#include "nx/nrtl/uRtlDomNodePool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr size_t kAlign = 16;
constexpr size_t kClasses = TDomNodePool::kMaxBlock / kAlign;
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

struct TFreeBlock {
  TFreeBlock* next;
};

// The calling thread's chunk: the part not cut yet, and the blocks freed back into it.
struct TThreadChunk {
  char* chunk = nullptr;
  char* bump = nullptr;
  char* end = nullptr;
  uint64_t cut = 0;     // blocks cut from the chunk
  uint64_t parked = 0;  // of them, freed and waiting in the lists
  TFreeBlock* lists[kClasses] = {};

  void Retire() noexcept {
    if (!chunk) return;
    char* c = chunk;
    const uint64_t give = kHeld - cut + parked;
    chunk = bump = end = nullptr;
    cut = parked = 0;
    for (TFreeBlock*& l : lists) l = nullptr;
    if (reinterpret_cast<TChunk*>(c)->live.fetch_sub(give, std::memory_order_acq_rel) == give) FreeChunk(c);
  }
  void Start() {
    Retire();
    void* m = std::aligned_alloc(TDomNodePool::kChunkSize, TDomNodePool::kChunkSize);
    if (!m) throw std::bad_alloc();
    chunk = static_cast<char*>(m);
    new (chunk) TChunk{kHeld};
    gLiveChunks.fetch_add(1, std::memory_order_relaxed);
    bump = chunk + kHeader;
    end = chunk + TDomNodePool::kChunkSize;
  }
  ~TThreadChunk() { Retire(); }
};

thread_local TThreadChunk tChunk;

size_t ClassOf(size_t aSize) { return (aSize + kAlign - 1) / kAlign - 1; }

}  // namespace

void* TDomNodePool::Allocate(size_t aSize) {
  const size_t cls = ClassOf(aSize == 0 ? 1 : aSize);
  TThreadChunk& t = tChunk;
  if (TFreeBlock* f = t.lists[cls]) {
    t.lists[cls] = f->next;
    --t.parked;
    return f;
  }
  const size_t bytes = (cls + 1) * kAlign;
  if (static_cast<size_t>(t.end - t.bump) < bytes) t.Start();
  void* r = t.bump;
  t.bump += bytes;
  ++t.cut;
  return r;
}

void TDomNodePool::Release(void* aBlock, size_t aSize) noexcept {
  if (!aBlock) return;
  char* chunk = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(aBlock) & ~uintptr_t(kChunkSize - 1));
  TThreadChunk& t = tChunk;
  if (chunk == t.chunk) {
    const size_t cls = ClassOf(aSize == 0 ? 1 : aSize);
    auto* f = static_cast<TFreeBlock*>(aBlock);
    f->next = t.lists[cls];
    t.lists[cls] = f;
    ++t.parked;
    return;
  }
  if (reinterpret_cast<TChunk*>(chunk)->live.fetch_sub(1, std::memory_order_acq_rel) == 1) FreeChunk(chunk);
}

size_t TDomNodePool::LiveChunks() noexcept { return gLiveChunks.load(std::memory_order_relaxed); }

void TDomNodePool::Retire() noexcept { tChunk.Retire(); }

// The storage of DOM nodes: blocks cut one after another from large chunks, so that
// building a tree costs a pointer bump per node instead of a heap call, and nodes
// made together lie together.
//
// Each thread cuts from a chunk of its own. A chunk counts the blocks still in use
// and goes back to the heap when its last block is freed and no thread cuts from it
// any more; so a node may outlive its document, move to another one or be freed on
// another thread. A block freed while its chunk is still the freeing thread's
// current one is used again for the next block of the same size (a text node of
// white space dropped right after it was made costs nothing).
#pragma once

#include <cstddef>
#include <cstdint>

class TDomNodePool {
 public:
  // Blocks larger than this come from the heap; the caller tells by the size.
  static constexpr size_t kMaxBlock = 512;
  static constexpr size_t kChunkSize = size_t(256) << 10;

  // A block of aSize bytes (1..kMaxBlock), aligned to 16.
  [[gnu::always_inline]] static void* Allocate(size_t aSize) {
    // Made here, where the size is mostly known: a block freed back into the current
    // chunk, else the next one cut from it; a new chunk only out of line.
    TThreadChunk& t = tChunk;
    const size_t cls = ClassOf(aSize);
    if (TFreeBlock* f = t.lists[cls]) {
      t.lists[cls] = f->next;
      --t.parked;
      return f;
    }
    const size_t bytes = (cls + 1) * kAlign;
    if (static_cast<size_t>(t.end - t.bump) < bytes) return AllocateInNewChunk(bytes);
    void* r = t.bump;
    t.bump += bytes;
    ++t.cut;
    return r;
  }
  // Gives back a block of Allocate(aSize).
  static void Release(void* aBlock, size_t aSize) noexcept;
  // Chunks taken from the heap and not yet given back (all threads).
  static size_t LiveChunks() noexcept;
  // Gives up the calling thread's current chunk (it goes back to the heap once its
  // blocks are freed); the next Allocate starts a new one.
  static void Retire() noexcept;

 private:
  static constexpr size_t kAlign = 16;
  static constexpr size_t kClasses = kMaxBlock / kAlign;
  static constexpr size_t ClassOf(size_t aSize) { return aSize <= kAlign ? 0 : (aSize + kAlign - 1) / kAlign - 1; }

  struct TFreeBlock {
    TFreeBlock* next;
  };
  // The calling thread's chunk: the part not cut yet, and the blocks freed back into it.
  struct TThreadChunk {
    char* chunk;
    char* bump;
    char* end;
    uint64_t cut;     // blocks cut from the chunk
    uint64_t parked;  // of them, freed and waiting in the lists
    TFreeBlock* lists[kClasses];
  };
  static void* AllocateInNewChunk(size_t aBytes);
  static void RetireChunk(TThreadChunk& t) noexcept;
  static inline thread_local constinit TThreadChunk tChunk{};
};

// Memory for many small objects that all go at once (a bank statement's rows and their
// texts, say): handed out front to back from blocks of pages taken from the system, never
// given back piece by piece; every block goes back to the system, whole, when the arena
// goes or is cleared. Nothing of it stays behind in the C library's heap, so a large job
// leaves the process no larger than it found it, and the heap is never asked to give its
// free pages back.
//
// A block is kBlockSize bytes, aligned to kHugePageSize and offered to the system for huge
// pages (fewer page faults and TLB misses where the system gives them); a request larger
// than half a block gets a block of its own. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace nx_os {

class TPageArena {
 public:
  static constexpr size_t kBlockSize = size_t{4} << 20;
  static constexpr size_t kHugePageSize = size_t{2} << 20;

  TPageArena() = default;
  ~TPageArena() { Clear(); }
  TPageArena(const TPageArena&) = delete;
  TPageArena& operator=(const TPageArena&) = delete;

  // ASize bytes aligned to AAlign (a power of two, at most kHugePageSize), valid until the
  // arena is cleared or goes; never null. A size the system cannot map raises
  // EOutOfMemory.
  void* Allocate(size_t ASize, size_t AAlign = alignof(std::max_align_t));
  // Room for ACount objects of type T (not constructed).
  template <class T>
  T* AllocateArray(size_t ACount) {
    if (ACount > std::numeric_limits<size_t>::max() / sizeof(T)) ThrowOutOfMemory();
    return static_cast<T*>(Allocate(ACount * sizeof(T), alignof(T)));
  }
  // Every block goes back to the system; what the arena handed out is no longer valid.
  void Clear();

  // The blocks taken from the system and their bytes.
  size_t BlockCount() const { return fBlocks.size(); }
  size_t MappedBytes() const;
  // The address lies in one of the arena's blocks.
  bool Contains(const void* AAddress) const;

 private:
  struct TBlock {
    char* Base;
    size_t Size;
  };
  [[noreturn]] static void ThrowOutOfMemory();
  // A new block of at least ASize bytes, noted among the arena's blocks.
  TBlock& MapBlock(size_t ASize);

  std::vector<TBlock> fBlocks;
  char* fNext = nullptr;  // the free part of the block handed out from
  char* fEnd = nullptr;
};

// Offers the whole huge pages inside [AData, AData + ASize) of memory not yet touched (a
// large buffer from the heap, say) to the system for huge pages, so that filling it takes a
// fault per huge page instead of one per page. A hint only: where the system gives none,
// or the range holds no whole huge page, nothing changes.
void AdviseHugePages(void* AData, size_t ASize) noexcept;

// A standard allocator over an arena, for containers that live no longer than it: what
// the container lets go stays in the arena until the arena goes.
template <class T>
class TPageArenaAllocator {
 public:
  using value_type = T;
  explicit TPageArenaAllocator(TPageArena& AArena) noexcept : fArena(&AArena) {}
  template <class U>
  TPageArenaAllocator(const TPageArenaAllocator<U>& AOther) noexcept : fArena(AOther.Arena()) {}
  T* allocate(size_t ACount) { return fArena->AllocateArray<T>(ACount); }
  void deallocate(T*, size_t) noexcept {}
  TPageArena* Arena() const noexcept { return fArena; }
  template <class U>
  bool operator==(const TPageArenaAllocator<U>& AOther) const noexcept {
    return fArena == AOther.Arena();
  }

 private:
  TPageArena* fArena;
};

}  // namespace nx_os

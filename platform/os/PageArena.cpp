#include "platform/os/PageArena.h"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/runtime/SysUtils.h"

namespace nx_os {

namespace {

size_t PageSize() {
  static const size_t size = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

char* AlignUp(char* APointer, size_t AAlign) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(APointer);
  return reinterpret_cast<char*>((p + AAlign - 1) & ~(uintptr_t{AAlign} - 1));
}

constexpr size_t kHugePage = TPageArena::kHugePageSize;

}  // namespace

void AdviseHugePages(void* AData, size_t ASize) noexcept {
#ifdef MADV_HUGEPAGE
  char* begin = AlignUp(static_cast<char*>(AData), kHugePage);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(AData) + ASize) & ~(uintptr_t{kHugePage} - 1);
  if (AData && reinterpret_cast<uintptr_t>(begin) < end)
    ::madvise(begin, static_cast<size_t>(end - reinterpret_cast<uintptr_t>(begin)), MADV_HUGEPAGE);
#else
  (void)AData;
  (void)ASize;
#endif
}

void TPageArena::ThrowOutOfMemory() { throw EOutOfMemory(u"Out of memory"); }

TPageArena::TBlock& TPageArena::MapBlock(size_t ASize) {
  // Whole pages, at an address a huge page aligns: the mapping is made a huge page larger
  // and the parts before and after the aligned block are given back at once.
  const size_t page = PageSize();
  if (ASize > std::numeric_limits<size_t>::max() / 2) ThrowOutOfMemory();
  const size_t size = (ASize + page - 1) / page * page;
  fBlocks.reserve(fBlocks.size() + 1);  // noting the block cannot fail once it is mapped
  void* mapped = ::mmap(nullptr, size + kHugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) ThrowOutOfMemory();
  char* start = static_cast<char*>(mapped);
  char* base = AlignUp(start, kHugePageSize);
  if (base > start) ::munmap(start, static_cast<size_t>(base - start));
  char* end = start + size + kHugePageSize;
  if (end > base + size) ::munmap(base + size, static_cast<size_t>(end - (base + size)));
  AdviseHugePages(base, size);  // a hint: where the system has none, small pages serve
  fBlocks.push_back({base, size});
  return fBlocks.back();
}

void* TPageArena::Allocate(size_t ASize, size_t AAlign) {
  if (AAlign == 0 || (AAlign & (AAlign - 1)) != 0 || AAlign > kHugePageSize) AAlign = alignof(std::max_align_t);
  if (ASize == 0) ASize = 1;  // every request its own address
  if (fNext) {
    char* p = AlignUp(fNext, AAlign);
    if (p <= fEnd && ASize <= static_cast<size_t>(fEnd - p)) {
      fNext = p + ASize;
      return p;
    }
  }
  // A large request gets a block of its own; the block handed out from stays.
  if (ASize > kBlockSize / 2) return MapBlock(ASize).Base;
  TBlock& block = MapBlock(kBlockSize);
  fNext = block.Base + ASize;
  fEnd = block.Base + block.Size;
  return block.Base;
}

void TPageArena::Clear() {
  for (const TBlock& block : fBlocks) ::munmap(block.Base, block.Size);
  fBlocks.clear();
  fBlocks.shrink_to_fit();
  fNext = fEnd = nullptr;
}

size_t TPageArena::MappedBytes() const {
  size_t bytes = 0;
  for (const TBlock& block : fBlocks) bytes += block.Size;
  return bytes;
}

bool TPageArena::Contains(const void* AAddress) const {
  const char* p = static_cast<const char*>(AAddress);
  for (const TBlock& block : fBlocks)
    if (p >= block.Base && p < block.Base + block.Size) return true;
  return false;
}

}  // namespace nx_os

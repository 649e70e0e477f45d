/*
 * Wraps the C allocator for char16_t blocks, with sizes given in characters. A zero size yields
 * null instead of a block, and a refused size or failed allocation raises EOutOfMemory.
 */
#include "nx/zud/runtime/iZUDMem.h"

#include <cstdint>
#include <cstdlib>

#include "platform/runtime/SysUtils.h"

namespace {

// A size no block of the address space can have is refused before the allocator sees it.
size_t ByteSize(int64_t chars) {
  // Checked before the multiplication, which therefore cannot overflow; 5 characters give 10
  // bytes.
  if (chars < 0 || static_cast<uint64_t>(chars) > PTRDIFF_MAX / sizeof(char16_t)) throw EOutOfMemory(u"Out of memory");
  return static_cast<size_t>(chars) * sizeof(char16_t);
}

[[noreturn]] void OutOfMemory() { throw EOutOfMemory(u"Out of memory"); }

}  // namespace

void ZUDMem::CharGetMem(char16_t*& aP, Integer aLength) {
  size_t n = ByteSize(aLength);
  if (n == 0) {
    aP = nullptr;
    return;
  }
  // The contents are uninitialised, unlike the zeroed block from CharAllocMem.
  void* p = std::malloc(n);
  if (!p) OutOfMemory();
  aP = static_cast<char16_t*>(p);
}

char16_t* ZUDMem::CharAllocMem(NativeInt aSize) {
  size_t n = ByteSize(aSize);
  if (n == 0) return nullptr;
  void* p = std::calloc(1, n);
  if (!p) OutOfMemory();
  return static_cast<char16_t*>(p);
}

void ZUDMem::CharReallocMem(char16_t*& aP, Integer aLength) {
  size_t n = ByteSize(aLength);
  if (n == 0) {
    std::free(aP);
    aP = nullptr;
    return;
  }
  void* p = std::realloc(aP, n);
  // aP is not yet changed, so after a failure the caller still owns the old block.
  if (!p) OutOfMemory();
  aP = static_cast<char16_t*>(p);
}

// The caller's pointer is not cleared and must not be used afterwards.
void ZUDMem::CharFreeMem(char16_t*& aP) { std::free(aP); }

void ZUDMem::CharFreeMem(char16_t*& aP, Integer) { std::free(aP); }

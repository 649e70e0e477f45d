/*
 * Checks an arena that cuts pieces out of large mapped blocks and gives the blocks back together.
 * The tests lean on address arithmetic: a piece must start exactly where the previous one ended,
 * which shows that nothing was skipped, moved or lost. What the arena says of itself is checked
 * against the kernel, with mincore telling whether a page is still mapped and /proc/self/smaps
 * telling which mappings carry the huge-page advice. The huge-page tests skip themselves on a
 * system without that feature.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "platform/os/PageArena.h"
#include "platform/runtime/SysUtils.h"

namespace {

using nx_os::TPageArena;
using nx_os::TPageArenaAllocator;

// The page holding the address is mapped in this process.
bool Mapped(const void* AAddress) {
  const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  unsigned char resident = 0;
  // mincore demands a start on a page boundary, so the low bits are cleared: with 4096-byte pages
  // 0x12345 becomes 0x12000.
  void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(AAddress) & ~(page - 1));
  // For an unmapped page mincore fails with ENOMEM; a failure for another reason still counts as
  // mapped.
  return ::mincore(start, 1, &resident) == 0 || errno != ENOMEM;
}

TEST(PageArenaTest, HandsOutAlignedDistinctWritableMemoryFromItsBlocks) {
  TPageArena arena;
  EXPECT_EQ(arena.BlockCount(), 0u);
  struct Case {
    // An alignment that is not a power of two (3 and 0 here) falls back to that of max_align_t. A
    // size of zero is a valid request and gets an address of its own.
    size_t size, align, expectedAlign;
  } cases[] = {{1, 1, 1},       {3, 2, 2},    {0, 8, 8},   {24, 8, 8},    {100, 16, 16},
               {7, 64, 64},     {5, 4096, 4096}, {10, 3, alignof(std::max_align_t)},
               {10, 0, alignof(std::max_align_t)}, {1000, alignof(std::max_align_t), alignof(std::max_align_t)}};
  std::vector<std::pair<char*, size_t>> given;
  for (const Case& c : cases) {
    char* p = static_cast<char*>(arena.Allocate(c.size, c.align));
    ASSERT_NE(p, nullptr) << c.size << "/" << c.align;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.expectedAlign, 0u) << c.size << "/" << c.align;
    EXPECT_TRUE(arena.Contains(p));
    std::memset(p, 0xA5, c.size);
    // A zero-sized piece is entered as one byte, so the overlap check below also refuses two
    // pieces at the same address.
    given.emplace_back(p, c.size ? c.size : 1);
  }
  // No two pieces overlap (a zero-sized one included).
  for (size_t i = 0; i < given.size(); ++i)
    for (size_t j = i + 1; j < given.size(); ++j)
      EXPECT_TRUE(given[i].first + given[i].second <= given[j].first ||
                  given[j].first + given[j].second <= given[i].first)
          << i << " " << j;
  // The requests together fit into one block, even with the padding that the alignment of 4096
  // costs.
  EXPECT_EQ(arena.BlockCount(), 1u);
  EXPECT_EQ(arena.MappedBytes(), TPageArena::kBlockSize);
  int onTheStack = 0;
  EXPECT_FALSE(arena.Contains(&onTheStack));
}

TEST(PageArenaTest, FillsABlockBeforeTheNextAndGivesALargeRequestABlockOfItsOwn) {
  TPageArena arena;
  const size_t piece = TPageArena::kBlockSize / 64;
  char* first = static_cast<char*>(arena.Allocate(piece, 64));
  // Blocks are aligned for huge pages.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % TPageArena::kHugePageSize, 0u);
  // The 64 pieces use up the block to its last byte, with piece i at first + i * piece.
  // Bookkeeping stored inside the block would shift an address or open a second block too early.
  for (int i = 1; i < 64; ++i) EXPECT_EQ(arena.Allocate(piece, 64), first + i * piece) << i;
  EXPECT_EQ(arena.BlockCount(), 1u);
  // The first block has no byte left, so even a single byte needs a new one.
  char* next = static_cast<char*>(arena.Allocate(1, 1));
  EXPECT_EQ(arena.BlockCount(), 2u);
  EXPECT_FALSE(next >= first && next < first + TPageArena::kBlockSize);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(next) % TPageArena::kHugePageSize, 0u);

  // Larger than half a block: a block of its own, whole pages; the block handed out from
  // goes on where it was.
  const size_t large = 3 * TPageArena::kBlockSize + 5;
  char* own = static_cast<char*>(arena.Allocate(large, 16));
  EXPECT_EQ(arena.BlockCount(), 3u);
  own[0] = 1;
  own[large - 1] = 2;
  // The lower bound is two ordinary blocks plus the request; the total may be larger because the 5
  // odd bytes take up a whole page.
  EXPECT_GE(arena.MappedBytes(), 2 * TPageArena::kBlockSize + large);
  // The piece before this one in the second block was a single byte at next, so next + 1 shows
  // that the large request did not replace the block in use.
  EXPECT_EQ(arena.Allocate(1, 1), next + 1);
  EXPECT_EQ(arena.BlockCount(), 3u);
}

TEST(PageArenaTest, EveryBlockGoesBackToTheSystemWhenClearedOrGone) {
  std::vector<char*> blocks;
  {
    TPageArena arena;
    // A request of a full block leaves no room for another, so the three pieces lie in three
    // different blocks.
    for (int i = 0; i < 3; ++i) blocks.push_back(static_cast<char*>(arena.Allocate(TPageArena::kBlockSize)));
    for (char* b : blocks) {
      b[0] = 1;
      EXPECT_TRUE(Mapped(b));
    }
    arena.Clear();
    // Looked at before anything else can map memory where the blocks were.
    const bool stillMapped = Mapped(blocks[0]) || Mapped(blocks[1]) || Mapped(blocks[2]);
    EXPECT_FALSE(stillMapped);
    EXPECT_EQ(arena.BlockCount(), 0u);
    EXPECT_EQ(arena.MappedBytes(), 0u);
    // Cleared, it serves again.
    blocks.assign(1, static_cast<char*>(arena.Allocate(100)));
    blocks[0][99] = 1;
    EXPECT_EQ(arena.BlockCount(), 1u);
  }
  // The arena's destructor ran at the brace above. The answer is again stored before the
  // assertion, which might itself map memory.
  const bool stillMapped = Mapped(blocks[0]);
  EXPECT_FALSE(stillMapped);
}

TEST(PageArenaTest, ASizeTheSystemCannotGiveRaisesAndLeavesTheArenaAsItWas) {
  TPageArena arena;
  char* before = static_cast<char*>(arena.Allocate(8, 8));
  for (size_t size : {std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max() / 2 + 1,
                      std::numeric_limits<size_t>::max() / 4})
    EXPECT_THROW(arena.Allocate(size), EOutOfMemory) << size;
  // The product overflows here, not the count: (2^62 - 1) elements of 8 bytes are 2^65 - 8 bytes,
  // more than a 64-bit size_t holds.
  EXPECT_THROW(arena.AllocateArray<uint64_t>(std::numeric_limits<size_t>::max() / 4), EOutOfMemory);
  EXPECT_EQ(arena.BlockCount(), 1u);
  // The next piece follows the first 8 bytes directly, so the failed requests used up nothing.
  EXPECT_EQ(arena.Allocate(8, 8), before + 8);
}

TEST(PageArenaTest, AContainerOverTheArenaKeepsItsElementsThere) {
  TPageArena arena;
  std::vector<uint32_t, TPageArenaAllocator<uint32_t>> values{TPageArenaAllocator<uint32_t>(arena)};
  // The elements need 400000 bytes in the end, so the vector outgrows its storage many times and
  // has to move its contents; the loop below finds any value lost on the way.
  for (uint32_t i = 0; i < 100000; ++i) values.push_back(i * 3);
  EXPECT_TRUE(arena.Contains(values.data()));
  EXPECT_TRUE(arena.Contains(&values.back()));
  for (uint32_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], i * 3);
  // Allocators for different element types are equal when they share an arena; containers rely on
  // this to decide whether one may release what another allocated.
  EXPECT_EQ(TPageArenaAllocator<uint32_t>(arena), TPageArenaAllocator<char>(arena));
}

// The VmFlags of the mappings of this process that overlap [ABegin, AEnd), by start address.
std::vector<std::pair<uintptr_t, bool>> HugePageAdvice(uintptr_t ABegin, uintptr_t AEnd) {
  std::vector<std::pair<uintptr_t, bool>> r;
  FILE* f = std::fopen("/proc/self/smaps", "r");
  // An unreadable smaps gives an empty list, which the callers' assertions turn into a failure.
  if (!f) return r;
  char line[512];
  uintptr_t start = 0, end = 0;
  bool inside = false;
  while (std::fgets(line, sizeof line, f)) {
    unsigned long s = 0, e = 0;
    // A mapping begins with a line such as "7f00-7f80 rw-p", followed by lines of properties.
    // Those start with a name, so they do not parse as two hexadecimal numbers joined by a dash.
    if (std::sscanf(line, "%lx-%lx ", &s, &e) == 2 && std::strchr(line, '-') < std::strchr(line, ' ')) {
      start = s;
      end = e;
      // Both ranges are half-open: a mapping that ends exactly at ABegin does not overlap.
      inside = start < AEnd && end > ABegin;
    } else if (inside && std::strncmp(line, "VmFlags:", 8) == 0) {
      // The flags line belongs to the last header read, hence the remembered start. The kernel
      // writes "hg" for a mapping advised to use huge pages.
      r.emplace_back(start, std::strstr(line, " hg") != nullptr);
    }
  }
  std::fclose(f);
  return r;
}

TEST(PageArenaTest, HugePageAdviceCoversOnlyTheWholeHugePagesInsideTheRange) {
  if (::access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0)
    GTEST_SKIP() << "the system has no transparent huge pages";
  const size_t huge = TPageArena::kHugePageSize, page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  // Four huge pages of room; the range starts a page after a huge-page boundary and ends a
  // page before the fourth boundary after it, so only two whole huge pages lie inside.
  void* mapped = ::mmap(nullptr, 5 * huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  // Rounding up may lose nearly one huge page of the five mapped, which still leaves four whole
  // ones from the boundary on.
  const uintptr_t boundary = (reinterpret_cast<uintptr_t>(mapped) + huge - 1) & ~(uintptr_t{huge} - 1);
  char* begin = reinterpret_cast<char*>(boundary + page);
  // The range ends at boundary + 3 * huge - page. Cut by a page at both ends, it holds whole huge
  // pages only between boundary + huge and boundary + 2 * huge.
  const size_t size = 3 * huge - 2 * page;
  nx_os::AdviseHugePages(begin, size);
  size_t advised = 0;
  for (const auto& [start, hg] : HugePageAdvice(reinterpret_cast<uintptr_t>(mapped),
                                                reinterpret_cast<uintptr_t>(mapped) + 5 * huge))
    if (hg) {
      // The kernel splits a mapping where its flags change, so the advised part is listed on its
      // own and its start shows where the advice began.
      EXPECT_EQ(start, boundary + huge);
      ++advised;
    }
  EXPECT_EQ(advised, 1u);  // one mapping: the two whole huge pages
  std::memset(begin, 7, size);  // the buffer serves as before
  EXPECT_EQ(begin[size - 1], 7);
  // A range without a whole huge page, and none at all, are left alone.
  nx_os::AdviseHugePages(begin, huge - page);
  // The call above covers boundary + page up to boundary + huge, one page short of a whole huge
  // page.
  nx_os::AdviseHugePages(nullptr, 0);
  ::munmap(mapped, 5 * huge);
}

TEST(PageArenaTest, EveryBlockIsOfferedForHugePages) {
  if (::access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0)
    GTEST_SKIP() << "the system has no transparent huge pages";
  TPageArena arena;
  char* block = static_cast<char*>(arena.Allocate(100));
  // The first piece of a fresh arena lies at the start of its block, so this is also the block's
  // address.
  const uintptr_t begin = reinterpret_cast<uintptr_t>(block);
  const auto advice = HugePageAdvice(begin, begin + TPageArena::kBlockSize);
  // Without this check an empty list would let the loop below pass with nothing examined.
  ASSERT_FALSE(advice.empty());
  for (const auto& [start, hg] : advice) EXPECT_TRUE(hg) << std::hex << start;
}

}  // namespace

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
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
  void* start = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(AAddress) & ~(page - 1));
  return ::mincore(start, 1, &resident) == 0 || errno != ENOMEM;
}

TEST(PageArenaTest, HandsOutAlignedDistinctWritableMemoryFromItsBlocks) {
  TPageArena arena;
  EXPECT_EQ(arena.BlockCount(), 0u);
  struct Case {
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
    given.emplace_back(p, c.size ? c.size : 1);
  }
  // No two pieces overlap (a zero-sized one included).
  for (size_t i = 0; i < given.size(); ++i)
    for (size_t j = i + 1; j < given.size(); ++j)
      EXPECT_TRUE(given[i].first + given[i].second <= given[j].first ||
                  given[j].first + given[j].second <= given[i].first)
          << i << " " << j;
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
  for (int i = 1; i < 64; ++i) EXPECT_EQ(arena.Allocate(piece, 64), first + i * piece) << i;
  EXPECT_EQ(arena.BlockCount(), 1u);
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
  EXPECT_GE(arena.MappedBytes(), 2 * TPageArena::kBlockSize + large);
  EXPECT_EQ(arena.Allocate(1, 1), next + 1);
  EXPECT_EQ(arena.BlockCount(), 3u);
}

TEST(PageArenaTest, EveryBlockGoesBackToTheSystemWhenClearedOrGone) {
  std::vector<char*> blocks;
  {
    TPageArena arena;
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
  const bool stillMapped = Mapped(blocks[0]);
  EXPECT_FALSE(stillMapped);
}

TEST(PageArenaTest, ASizeTheSystemCannotGiveRaisesAndLeavesTheArenaAsItWas) {
  TPageArena arena;
  char* before = static_cast<char*>(arena.Allocate(8, 8));
  for (size_t size : {std::numeric_limits<size_t>::max(), std::numeric_limits<size_t>::max() / 2 + 1,
                      std::numeric_limits<size_t>::max() / 4})
    EXPECT_THROW(arena.Allocate(size), EOutOfMemory) << size;
  EXPECT_THROW(arena.AllocateArray<uint64_t>(std::numeric_limits<size_t>::max() / 4), EOutOfMemory);
  EXPECT_EQ(arena.BlockCount(), 1u);
  EXPECT_EQ(arena.Allocate(8, 8), before + 8);
}

TEST(PageArenaTest, AContainerOverTheArenaKeepsItsElementsThere) {
  TPageArena arena;
  std::vector<uint32_t, TPageArenaAllocator<uint32_t>> values{TPageArenaAllocator<uint32_t>(arena)};
  for (uint32_t i = 0; i < 100000; ++i) values.push_back(i * 3);
  EXPECT_TRUE(arena.Contains(values.data()));
  EXPECT_TRUE(arena.Contains(&values.back()));
  for (uint32_t i = 0; i < values.size(); ++i) ASSERT_EQ(values[i], i * 3);
  EXPECT_EQ(TPageArenaAllocator<uint32_t>(arena), TPageArenaAllocator<char>(arena));
}

}  // namespace

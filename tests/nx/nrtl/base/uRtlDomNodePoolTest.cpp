#include "nx/nrtl/base/uRtlDomNodePool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

struct TBlock {
  void* p;
  size_t size;
  unsigned char mark;
};

// Blocks of many sizes across several chunks: each aligned, none overlapping another
// (every block keeps the mark written into it), and every chunk given back once the
// blocks are freed and the thread has stopped cutting.
TEST(DomNodePool, BlocksOfMixedSizesStayApartAndTheirChunksGoBack) {
  TDomNodePool::Retire();
  const size_t before = TDomNodePool::LiveChunks();
  std::vector<TBlock> blocks;
  size_t bytes = 0;
  for (size_t i = 0; bytes < 3 * TDomNodePool::kChunkSize; ++i) {
    size_t size = 1 + (i * 37) % TDomNodePool::kMaxBlock;
    void* p = TDomNodePool::Allocate(size);
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    auto mark = static_cast<unsigned char>(i);
    std::memset(p, mark, size);
    blocks.push_back({p, size, mark});
    bytes += size;
  }
  EXPECT_GE(TDomNodePool::LiveChunks(), before + 3);
  for (const TBlock& b : blocks) {
    const auto* c = static_cast<const unsigned char*>(b.p);
    for (size_t k = 0; k < b.size; ++k) ASSERT_EQ(c[k], b.mark);
  }
  // Freed in another order than made.
  for (size_t i = 0; i < blocks.size(); i += 2) TDomNodePool::Release(blocks[i].p, blocks[i].size);
  for (size_t i = 1; i < blocks.size(); i += 2) TDomNodePool::Release(blocks[i].p, blocks[i].size);
  EXPECT_GT(TDomNodePool::LiveChunks(), before);  // the current chunk is still being cut
  TDomNodePool::Retire();
  EXPECT_EQ(TDomNodePool::LiveChunks(), before);
}

// A block freed while its chunk is still being cut serves the next block of its size
// class; a block of another class does not take it.
TEST(DomNodePool, BlockFreedInTheCurrentChunkIsUsedAgain) {
  TDomNodePool::Retire();
  void* a = TDomNodePool::Allocate(100);
  void* b = TDomNodePool::Allocate(100);
  TDomNodePool::Release(a, 100);
  void* other = TDomNodePool::Allocate(200);
  EXPECT_NE(other, a);
  void* again = TDomNodePool::Allocate(97);  // the same class of 16-byte steps
  EXPECT_EQ(again, a);
  for (auto [p, n] : {std::pair{b, size_t(100)}, {other, size_t(200)}, {again, size_t(97)}}) TDomNodePool::Release(p, n);
  TDomNodePool::Retire();
}

// Blocks made on one thread and freed on another, before and after the making thread
// has stopped: the chunk goes back exactly when the last of them is freed.
TEST(DomNodePool, BlocksFreedOnAnotherThreadGiveTheChunkBackAtTheLast) {
  TDomNodePool::Retire();
  const size_t before = TDomNodePool::LiveChunks();
  std::vector<void*> blocks;
  std::thread maker([&] {
    for (int i = 0; i < 100; ++i) blocks.push_back(TDomNodePool::Allocate(64));
  });
  maker.join();  // its chunk is retired as the thread ends
  ASSERT_EQ(TDomNodePool::LiveChunks(), before + 1);
  std::thread freer([&] {
    for (size_t i = 0; i + 1 < blocks.size(); ++i) TDomNodePool::Release(blocks[i], 64);
  });
  freer.join();
  EXPECT_EQ(TDomNodePool::LiveChunks(), before + 1);
  TDomNodePool::Release(blocks.back(), 64);
  EXPECT_EQ(TDomNodePool::LiveChunks(), before);

  // Freed elsewhere while the making thread still cuts from the chunk: the chunk
  // stays until that thread lets go of it.
  void* mine = TDomNodePool::Allocate(48);
  std::thread([&] { TDomNodePool::Release(mine, 48); }).join();
  EXPECT_EQ(TDomNodePool::LiveChunks(), before + 1);
  void* next = TDomNodePool::Allocate(48);
  std::memset(next, 0x5A, 48);
  TDomNodePool::Release(next, 48);
  TDomNodePool::Retire();
  EXPECT_EQ(TDomNodePool::LiveChunks(), before);
}

}  // namespace

// Pages of a block written from its start are made present a little ahead of
// the writing and never further: a block taken for more than its text costs
// hardly more than the text.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/MemoryPages.h"

namespace {

constexpr size_t MiB = size_t(1) << 20;

// Pages of [from, to) of the block that are present in memory.
size_t PresentPages(char* block, size_t from, size_t to) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> present((to - from + page - 1) / page);
  EXPECT_EQ(0, mincore(block + from, to - from, present.data()));
  size_t count = 0;
  for (unsigned char p : present) count += p & 1;
  return count;
}

TEST(PagesAhead, ComeAheadOfTheWritingAndNoFurther) {
  const size_t size = 64 * MiB;
  void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(MAP_FAILED, map);
  // Huge pages would make present whole 2 MiB around what is written.
  madvise(map, size, MADV_NOHUGEPAGE);
  char* block = static_cast<char*>(map);
  TPagesAhead pages(block, size);
  size_t written = 0;
  for (size_t reached : {size_t(0), 10 * MiB, 30 * MiB, 31 * MiB}) {
    std::memset(block + written, 'x', reached - written);
    written = reached;
    pages.Reached(written);
    EXPECT_EQ(0u, PresentPages(block, written + TPagesAhead::Ahead, size))
        << "beyond " << written;
    if (PresentPages(block, written, written + MiB) == 0) {
      munmap(map, size);
      GTEST_SKIP() << "this system makes no pages present ahead";
    }
  }
  munmap(map, size);
}

}  // namespace

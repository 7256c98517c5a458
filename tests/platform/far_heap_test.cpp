/*
 * Checks the far heap and the real-mode addressing over it. Blocks come from far_alloc in rising
 * order, in whole 16-byte paragraphs, up to the video window; far_physical and far_bytes turn
 * segment and offset into a place in the arena. Every test starts on a freshly booted machine, so
 * the heap is empty.
 */
#include "booted_machine.h"

#include "platform/pc/memory.h"

namespace {

using far_heap = booted_machine;

TEST_F(far_heap, blocks_are_paragraph_aligned_and_follow_one_another)
{
    const far_pointer first = far_alloc(1);
    const far_pointer second = far_alloc(17);
    const far_pointer third = far_alloc(16);
    EXPECT_EQ(first.offset, 0);
    // One byte fills one paragraph and 17 bytes fill two, which gives the steps of 1 and 2
    // segments.
    EXPECT_EQ(second.segment, first.segment + 1);
    EXPECT_EQ(third.segment, second.segment + 2);
    EXPECT_EQ(far_physical(third), third.segment * 16u);
    EXPECT_GE(far_physical(first), 0x10000u);
}

TEST_F(far_heap, zero_bytes_and_requests_that_do_not_fit_are_refused)
{
    // FFFFFFF1h is there for the rounding: adding 15 to it in 32 bits gives 0, which would pass
    // for a tiny request.
    for (uint32_t bytes : {0u, 0xA0000u, 0xFFFFFFFFu, 0xFFFFFFF1u})
        EXPECT_TRUE(far_is_null(far_alloc(bytes))) << bytes;
    // A refusal takes nothing: the whole heap is still there.
    const uint32_t heap_bytes = (far_heap_end_segment - far_heap_first_segment) * 16;
    const far_pointer all = far_alloc(heap_bytes);
    ASSERT_FALSE(far_is_null(all));
    EXPECT_EQ(far_physical(all) + heap_bytes, video_window);
    EXPECT_TRUE(far_is_null(far_alloc(1)));
}

TEST_F(far_heap, exhaustion_leaves_earlier_blocks_alone)
{
    const far_pointer block = far_alloc(60000);
    far_bytes(block)[59999] = 0x5A;
    int blocks = 1;
    while (!far_is_null(far_alloc(60000)))
        ++blocks;
    // 60,000 bytes are 3,750 paragraphs. The count starts at 1 for the block allocated before the
    // loop.
    EXPECT_EQ(blocks, static_cast<int>((far_heap_end_segment - far_heap_first_segment) / 3750));
    EXPECT_EQ(far_bytes(block)[59999], 0x5A);
}

TEST_F(far_heap, far_bytes_address_the_arena_physically)
{
    // Different pairs can name one byte: A000:0000 and 9FFF:0010 are both A0000h, as the segment
    // counts 16 bytes.
    EXPECT_EQ(far_bytes({0xA000, 0}), screen_memory);
    EXPECT_EQ(far_bytes({0x9FFF, 0x10}), screen_memory);
    EXPECT_EQ(far_physical({0xFFFF, 0xFFFF}), 0x10FFEFu);
    // The highest address, indexed with a further 16-bit offset, stays in the arena.
    far_bytes({0xFFFF, 0xFFFF})[0xFFFF] = 1;
    EXPECT_EQ(arena_base()[0x10FFEF + 0xFFFF], 1);
}

}  // namespace

#include "platform/pc/memory.h"

#include <cstring>

#include "platform/pc/cpu.h"
#include "platform/platform.h"

namespace {

alignas(16) uint8_t arena[arena_bytes];
uint32_t next_segment = far_heap_first_segment;

}  // namespace

uint8_t* const screen_memory = arena + video_window;

uint8_t* arena_base() { return arena; }

void reset_memory()
{
    std::memset(arena, 0, sizeof arena);
    next_segment = far_heap_first_segment;
}

far_pointer far_alloc(uint32_t bytes)
{
    poll_point();
    if (bytes == 0)
        return {0, 0};
    const uint64_t paragraphs = (uint64_t{bytes} + 15) / 16;
    if (next_segment + paragraphs > far_heap_end_segment)
        return {0, 0};
    const far_pointer block{static_cast<uint16_t>(next_segment), 0};
    next_segment += static_cast<uint32_t>(paragraphs);
    return block;
}

uint32_t far_physical(far_pointer p)
{
    poll_point();
    return uint32_t{p.segment} * 16 + p.offset;
}

uint8_t* far_bytes(far_pointer p)
{
    poll_point();
    return arena + (uint32_t{p.segment} * 16 + p.offset);
}

#include "platform/pc/memory.h"

#include <cstring>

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

far_pointer far_heap_take(uint32_t bytes)
{
    if (bytes == 0)
        return {0, 0};
    const uint64_t paragraphs = (uint64_t{bytes} + 15) / 16;
    if (next_segment + paragraphs > far_heap_end_segment)
        return {0, 0};
    const far_pointer block{static_cast<uint16_t>(next_segment), 0};
    next_segment += static_cast<uint32_t>(paragraphs);
    return block;
}

/*
 * Turns one fuzzer input into player state ready for rendering a single frame. The machine is
 * booted on the first call and kept, while the player's state is reset for each input that
 * decodes. The frame's fields then go into movie_state, and its data into a heap block that
 * movie_state points to.
 */
#include "frame_harness.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "arena_guard.h"
#include "avi/headers.h"
#include "avi/movie_state.h"
#include "driver/program.h"
#include "frame_input.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "video/dither_tables.h"

namespace {

// Keeps the block alive after load_frame returns, since movie_state holds only a bare pointer to
// it; the next frame's block replaces and frees it.
std::unique_ptr<uint8_t[]> frame_memory;

void boot_once()
{
    static const bool booted = [] {
        machine_config config;
        config.time = time_source::simulated;
        config.key_script.emplace();
        machine_boot(config);
        // The notice's text is drawn into video memory only in mode 13h.
        set_video_mode(0x13);
        guard_all_but_video();
        return true;
    }();
    (void)booted;
}

}  // namespace

bool load_frame(const uint8_t* input, size_t size, const char* codec)
{
    boot_once();
    const auto frame = frame_input::decode(input, size);
    if (!frame)
        return false;

    reset_player_state();
    build_dither_tables();
    movie_state_record& state = movie_state;
    state.frame_width = frame->width;
    state.frame_height = frame->height;
    centre_picture();
    state.bit_count = frame->bit_count;
    state.gray_mode = (frame->options & frame_input::gray) ? 1 : 0;
    state.dither_mode = (frame->options & frame_input::dither) ? 1 : 0;
    std::memcpy(state.codec_fourcc, codec, 4);
    state.chunk_length = frame->chunk_length;
    state.frame_buffer_size = frame->buffer_size;

    // As the header reader sizes it: at least one whole segment.
    const uint32_t room = std::max(frame->buffer_size, frame_buffer_least_room);
    // The block starts zeroed, so data shorter than the room leaves zeros after it, and longer
    // data is cut off at the room.
    frame_memory = std::make_unique<uint8_t[]>(room);
    const size_t held = std::min<size_t>(frame->data_size, room);
    std::memcpy(frame_memory.get(), frame->data, held);
    state.frame_buffer = frame_memory.get();
    state.frame_buffer_room = room;
    ++state.frame_number;
    return true;
}

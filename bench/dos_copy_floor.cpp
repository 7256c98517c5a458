// The copy floor: the least a paced 320 x 200 movie can cost on DOS. Ninety frames at
// 15 fps, each one 64,000 bytes copied from conventional memory into mode 13h's video
// memory, paced by the player's own frame pacing on the DOS clock, with a key test before
// each frame as the player makes one a video chunk. Linked with TRELTEST.EXE's hooks as
// COPYFLR.EXE, so that its report counts frames_drawn as the movies' runs do;
// bench/dos_cycles.sh sets each movie's cycles against the fewest at which it draws all 90.
#include <cstring>

#include "avi/frame_pacing.h"
#include "avi/movie_state.h"
#include "driver/program.h"
#include "platform/platform.h"

namespace {

constexpr int frames = 90;
constexpr uint16_t period_ms = 66;  // 1/15 s as the player takes it from the AVI header
constexpr uint32_t picture_bytes = static_cast<uint32_t>(screen_width) * screen_height;

}  // namespace

void program_main(int, char**)
{
    // Two pictures that differ in every byte, drawn in turn.
    const far_pointer pictures[2] = {far_alloc(picture_bytes), far_alloc(picture_bytes)};
    if (far_is_null(pictures[0]) || far_is_null(pictures[1])) {
        static const char message[] = "not enough memory for two pictures\r\n";
        console_write(2, message, sizeof message - 1);
        process_exit(1);
    }
    std::memset(far_bytes(pictures[0]), 0x11, picture_bytes);
    std::memset(far_bytes(pictures[1]), 0x22, picture_bytes);
    set_video_mode(0x13);
    movie_state.frame_period_ms = period_ms;
    for (int n = 0; n < frames; ++n) {
        key_waiting();
        pace_frame();
        if (movie_state.drop_pending) {
            movie_state.drop_pending = 0;
            continue;
        }
        std::memcpy(screen_memory, far_bytes(pictures[n & 1]), picture_bytes);
    }
    key_waiting();
    set_video_mode(0x03);
    process_exit(0);
}

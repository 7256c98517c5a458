#include <cstdio>
#include <cstring>

#include "automation/report_lines.h"
#include "platform/dos/dos_runtime.h"
#include "platform/dos/test_hooks.h"
#include "platform/dos/test_hooks/hook_jobs.h"
#include "platform/platform.h"

namespace {

const char* shots_folder = nullptr;
uint32_t captures = 0;
uint8_t video_mode = 0x03;

// A repeated compare stops at the first difference; the copy is made only then.
constexpr uint16_t picture_bytes = screen_width * screen_height;
uint8_t* last_screen = nullptr;
uint32_t frames_drawn = 0;
// The clock at each frame drawn, to the millisecond, in the far heap beside the screen's copy.
constexpr uint32_t max_frame_times = 4096;
constexpr uint32_t frame_times_bytes = max_frame_times * 4;
uint32_t* frame_times = nullptr;

// A far block of the hooks' own, left out of the report's count of the program's blocks.
void* hooks_block(uint32_t bytes)
{
    const far_pointer block = far_alloc(bytes);
    if (far_is_null(block))
        return nullptr;
    far_heap_paragraphs -= (bytes + 15) / 16;
    return far_bytes(block);
}

void count_drawn_frame()
{
    if (last_screen == nullptr) {
        last_screen = static_cast<uint8_t*>(hooks_block(picture_bytes));
        if (last_screen == nullptr)
            return;
        std::memset(last_screen, 0, picture_bytes);
        frame_times = static_cast<uint32_t*>(hooks_block(frame_times_bytes));
    }
    const void* a = screen_memory;
    const void* b = last_screen;
    uint32_t left = picture_bytes / 4;  // in doublewords
    asm volatile("addr32 repe cmpsl" : "+S"(a), "+D"(b), "+c"(left) : : "memory", "cc");
    if (left == 0 &&
        reinterpret_cast<const uint32_t*>(a)[-1] == reinterpret_cast<const uint32_t*>(b)[-1])
        return;
    if (frame_times != nullptr && frames_drawn < max_frame_times)
        frame_times[frames_drawn] = clock_fine_ms();
    ++frames_drawn;
    std::memcpy(last_screen, screen_memory, picture_bytes);
}

void capture_screen()
{
    ++captures;
    if (shots_folder == nullptr)
        return;
    char path[160];
    std::snprintf(path, sizeof path, "%s\\S%07u.BIN", shots_folder,
                  static_cast<unsigned>(captures));
    const int handle = create_file(path);
    if (handle < 0)
        return;
    uint8_t dac[768];
    port_out(0x3C7, 0);
    for (uint8_t& value : dac)
        value = port_in(0x3C9);
    write_file(handle, dac, sizeof dac);
    write_file(handle, screen_memory, picture_bytes);
    close_file(handle);
}

}  // namespace

void screens_start(const char* folder) { shots_folder = folder; }

void screens_at_console_call()
{
    if (video_mode == 0x13) {
        count_drawn_frame();
        capture_screen();
    }
}

void video_mode_changing(uint8_t to)
{
    const uint8_t mode = to & 0x7F;
    if (video_mode == 0x13 && mode != 0x13)
        capture_screen();
    video_mode = mode;
}

uint32_t screen_captures() { return captures; }

uint32_t screen_frames_drawn() { return frames_drawn; }

void report_frame_times(report_lines& lines)
{
    lines.list_begins("frame_times_ms");
    const uint32_t listed = frame_times == nullptr           ? 0
                            : frames_drawn < max_frame_times ? frames_drawn
                                                             : max_frame_times;
    for (uint32_t n = 0; n < listed; ++n)
        lines.list_count(frame_times[n] - frame_times[0]);
    lines.list_ends("");
}

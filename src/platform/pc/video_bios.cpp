#include "platform/pc/video_bios.h"

#include <cstring>

#include "platform/pc/console.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/memory.h"

namespace {

// Bit 7 of the mode number asks the BIOS to keep video memory as it is.
constexpr uint8_t keep_memory_bit = 0x80;

}  // namespace

void bios_set_video_mode(pc_machine& m, uint8_t mode)
{
    const uint8_t from = m.video_mode;
    const uint8_t to = mode & static_cast<uint8_t>(~keep_memory_bit);
    if (from == 0x13 && to != 0x13)
        m.capture_screen();
    m.video_mode = to;
    if (to != 0x13)
        console_end_open_line_on_terminal(m);
    if (to == 0x13 && !(mode & keep_memory_bit))
        std::memset(screen_memory, 0, video_window_bytes);
    m.text.home();
    for (machine_observer* observer : m.observers)
        observer->mode_changed(from, to);
}

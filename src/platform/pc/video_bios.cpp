// Interrupt 10h: the video mode and the DAC.
#include <cstring>

#include "platform/pc/cpu.h"
#include "platform/pc/machine.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/memory.h"
#include "platform/platform.h"

namespace {

// Bit 7 of the mode number asks the BIOS to keep video memory as it is.
constexpr uint8_t keep_memory_bit = 0x80;

}  // namespace

void set_video_mode(uint8_t mode)
{
    poll_point();
    pc_machine& m = pc();
    const uint8_t from = m.video_mode;
    const uint8_t to = mode & static_cast<uint8_t>(~keep_memory_bit);
    if (from == 0x13 && to != 0x13)
        m.capture_screen();
    m.video_mode = to;
    if (to != 0x13)
        machine_end_open_line_on_terminal();
    if (to == 0x13 && !(mode & keep_memory_bit))
        std::memset(screen_memory, 0, video_window_bytes);
    m.text.home();
    for (machine_observer* observer : m.observers)
        observer->mode_changed(from, to);
}

void load_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb6)
{
    poll_point();
    pc().dac.load_block(first, count, rgb6);
}

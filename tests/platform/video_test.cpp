/*
 * Checks the simulated video BIOS on a freshly booted machine: which mode sets clear the graphics
 * window, which palette registers a block load reaches, and when observers hear of a mode change.
 * The tests act through the same calls and screen memory a program would use, then read the result
 * back from the machine's own state. Offsets 0 and FFFFh stand for the whole 64 KB window.
 */
#include "booted_machine.h"

#include <array>
#include <vector>

namespace {

using video_bios = booted_machine;

TEST_F(video_bios, boots_in_text_mode_and_mode_13h_clears_the_window)
{
    EXPECT_EQ(machine_video_mode(), 0x03);
    screen_memory[0] = 1;
    screen_memory[0xFFFF] = 2;
    set_video_mode(0x03);
    EXPECT_EQ(screen_memory[0], 1) << "a text mode set leaves the graphics window alone";
    set_video_mode(0x13);
    EXPECT_EQ(machine_video_mode(), 0x13);
    EXPECT_EQ(screen_memory[0], 0);
    EXPECT_EQ(screen_memory[0xFFFF], 0);
}

TEST_F(video_bios, mode_number_bit_7_keeps_video_memory)
{
    screen_memory[100] = 7;
    // 93h is 13h with bit 7 set. The bit only asks for memory to be kept, so the mode reported
    // afterwards is plain 13h.
    set_video_mode(0x93);
    EXPECT_EQ(machine_video_mode(), 0x13);
    EXPECT_EQ(screen_memory[100], 7);
}

struct dac_case {
    uint16_t first;
    uint16_t count;
    int first_written;  // registers first_written..last_written change
    int last_written;
};

// The bounds cases start inside, at and past the last register, 255. A range of -1 to -1 matches
// no register, for blocks that must change nothing.
class dac_block : public booted_machine, public testing::WithParamInterface<dac_case> {};

TEST_P(dac_block, writes_only_registers_that_exist)
{
    const dac_case c = GetParam();
    std::vector<uint8_t> rgb(size_t{c.count} * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(0xC0 | (i % 64));  // high bits must be dropped
    load_dac_block(c.first, c.count, rgb.data());
    const std::array<uint8_t, 768>& dac = machine_dac();
    for (int reg = 0; reg < 256; ++reg)
        for (int k = 0; k < 3; ++k) {
            const bool written = reg >= c.first_written && reg <= c.last_written;
            // The value follows from the place in the source block, not from the register number.
            // With first = 250, register 255's third part is source byte 5 * 3 + 2 = 17, stored as
            // D1h and read back as 17. The 14 entries past 255 must be dropped: wrapping round
            // would leave nonzero values in low registers, where 0 is wanted.
            const uint8_t want = written ? ((reg - c.first) * 3 + k) % 64 : 0;
            ASSERT_EQ(dac[reg * 3 + k], want) << "register " << reg;
        }
}

INSTANTIATE_TEST_SUITE_P(bounds, dac_block,
                         testing::Values(dac_case{0, 256, 0, 255}, dac_case{10, 3, 10, 12},
                                         dac_case{250, 20, 250, 255}, dac_case{255, 1, 255, 255},
                                         dac_case{256, 4, -1, -1}, dac_case{300, 10, -1, -1},
                                         dac_case{5, 0, -1, -1}));

TEST_F(video_bios, mode_change_from_13h_is_captured_before_the_picture_goes)
{
    // Reads the pixel and the mode inside the callback, because both are gone once the mode set
    // has finished.
    struct watcher : machine_observer {
        void capture(uint64_t index) override
        {
            indices.push_back(index);
            pixel_then.push_back(screen_memory[5]);
            mode_then.push_back(machine_video_mode());
        }
        void mode_changed(uint8_t from, uint8_t to) override { changes.push_back({from, to}); }
        std::vector<uint64_t> indices;
        std::vector<uint8_t> pixel_then, mode_then;
        std::vector<std::pair<uint8_t, uint8_t>> changes;
    } seen;
    machine_add_observer(&seen);
    set_video_mode(0x13);
    screen_memory[5] = 9;
    set_video_mode(0x13);  // 13h to 13h is no change away from 13h
    // Written again because the second set of 13h has cleared the window.
    screen_memory[5] = 9;
    set_video_mode(0x03);
    set_video_mode(0x03);
    EXPECT_EQ(seen.indices, (std::vector<uint64_t>{1}));
    EXPECT_EQ(seen.pixel_then, (std::vector<uint8_t>{9}));
    EXPECT_EQ(seen.mode_then, (std::vector<uint8_t>{0x13}));
    EXPECT_EQ(machine_captures(), 1u);
    // Every set is reported, even to the same mode: 03h to 13h, 13h to 13h, 13h to 03h, 03h to
    // 03h. Only the third leaves 13h, so it alone causes a capture.
    EXPECT_EQ(seen.changes.size(), 4u);
    EXPECT_EQ(seen.changes[2], (std::pair<uint8_t, uint8_t>{0x13, 0x03}));
}

}  // namespace

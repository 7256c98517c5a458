#include "video/screen_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frame_fixture.h"
#include "video/dither_tables.h"
#include "video/renderers.h"

namespace {

using bytes = std::vector<uint8_t>;

bytes screen_at(uint16_t at, int count)
{
    bytes out;
    for (int i = 0; i < count; ++i)
        out.push_back(screen_memory[static_cast<uint16_t>(at + i)]);
    return out;
}

TEST(screen_writer, spans_wrap_at_the_windows_end)
{
    bytes source(300);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<uint8_t>(i + 1);
    // Spans inside the window, ending on its last byte and crossing its end.
    const uint16_t starts[] = {100, 0xFFF0, 0xFFFD, 0xFF00 + 44};
    const uint32_t counts[] = {3, 16, 20, 256, 300};
    for (uint16_t at : starts) {
        for (uint32_t count : counts) {
            SCOPED_TRACE(testing::Message() << at << " " << count);
            std::memset(screen_memory, 0x11, 0x10000);
            copy_to_screen(at, source.data(), count);
            EXPECT_EQ(screen_at(at, static_cast<int>(count)),
                      bytes(source.begin(), source.begin() + count));
            EXPECT_EQ(screen_memory[static_cast<uint16_t>(at + count)], 0x11);
            EXPECT_EQ(screen_memory[static_cast<uint16_t>(at - 1)], 0x11);
        }
    }
    std::memset(screen_memory, 0x11, 0x10000);
    put_four(0xFFFE, 0x44332211);
    EXPECT_EQ(screen_at(0xFFFE, 4), (bytes{0x11, 0x22, 0x33, 0x44}));
}

struct renderer_case {
    const char* name;
    void (*draw)();
    uint16_t bit_count;
    bool dither;
    bytes data;
};

bytes counting(size_t count, int step)
{
    bytes out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(i * step + 7);
    return out;
}

TEST(screen_writer, every_renderer_draws_a_row_across_the_windows_end_as_anywhere_else)
{
    // An 8 x 4 picture drawn once in the middle of the screen, and once with its bottom row
    // starting 3 bytes before the window's end: that row must read the same across the wrap,
    // dither phases included.
    const renderer_case cases[] = {
        {"8-bit DIB", draw_dib, 8, false, counting(32, 1)},
        {"24-bit DIB", draw_dib, 24, false, counting(96, 37)},
        {"24-bit DIB, dithered", draw_dib, 24, true, counting(96, 37)},
        {"16-bit DIB, dithered", draw_dib, 16, true, counting(64, 53)},
        {"4-bit DIB", draw_dib, 4, false, counting(16, 29)},
        {"RLE8", draw_rle8, 8, false, {2, 0x21, 0, 4, 0x31, 0x32, 0x33, 0x34, 2, 0x41, 0, 0, 0, 1}},
        {"MS Video 1, 8 bit",
         draw_msvc8,
         8,
         false,
         {0x34, 0x12, 0xAA, 0xBB, 0xBC, 0x9A, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"MS Video 1, 16 bit dithered", draw_msvc16_dither, 16, true, {0x10, 0xC2, 0x1F, 0xFC}},
        {"YVU9", draw_yvu9_color, 9, false, counting(36, 41)},
        {"YVU9, dithered", draw_yvu9_color, 9, true, counting(36, 41)},
        {"YVU9 gray", draw_yvu9_gray, 9, false, counting(36, 41)},
    };
    build_dither_tables();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame_fixture frame(8, 4, c.bit_count);
        movie_state.dither_mode = c.dither;
        frame.load(c.data);
        frame.fill_screen(0x11);
        c.draw();
        bytes expected[4];
        for (int row = 0; row < 4; ++row)
            expected[row] = frame.bottom_row(row, 8);

        frame.fill_screen(0x11);
        movie_state.bottom_row_offset = 0xFFFD;
        movie_state.top_left_offset = static_cast<uint16_t>(0xFFFD - 3 * 320);
        c.draw();
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(frame.bottom_row(row, 8), expected[row]) << "row " << row;
    }
    movie_state.dither_mode = 0;
}

}  // namespace

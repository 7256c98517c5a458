/*
 * Uncompressed frames of 1 to 32 bits per pixel go through draw_dib() and are checked as bytes
 * read back from the screen. The function takes no arguments: the fixture puts size, depth and
 * buffer into the global movie_state, load() adds the data and its length, and the gray and dither
 * tests set their mode there as well. Where a test fills the screen with 11h before drawing, a
 * byte still at 11h was not written. Stored rows run from the bottom of the picture up, so the
 * first one is expected at bottom_row(0).
 */
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "video/dither_tables.h"
#include "video/renderers.h"

namespace {

using bytes = std::vector<uint8_t>;

TEST(dib, eight_bit_rows_copy_whole_words)
{
    // 101 pixels: 26 words a row, so 3 padding bytes land right of the picture.
    const int widths[] = {100, 101};
    for (int width : widths) {
        SCOPED_TRACE(width);
        frame_fixture frame(static_cast<uint16_t>(width), 2);
        frame.fill_screen(0x11);
        // Rounds up to a multiple of 4: 100 stays 100, 101 becomes 104.
        const int stride = (width + 3) & ~3;
        bytes data(2 * stride);
        for (int i = 0; i < stride; ++i) {
            data[i] = static_cast<uint8_t>(i < width ? 0x40 : 0xEE);
            data[stride + i] = static_cast<uint8_t>(i < width ? 0x41 : 0xEE);
        }
        frame.load(data);
        draw_dib();
        const bytes bottom = frame.bottom_row(0, width + 4);
        const bytes top = frame.bottom_row(1, width + 4);
        for (int x = 0; x < width; ++x) {
            ASSERT_EQ(bottom[x], 0x40);
            ASSERT_EQ(top[x], 0x41);
        }
        // At width 101 columns 101 to 103 show the padding and 104 keeps the fill; at width 100
        // there is no padding, so all four keep it.
        for (int x = width; x < width + 4; ++x)
            EXPECT_EQ(bottom[x], x < stride ? 0xEE : 0x11) << x;
    }
}

TEST(dib, first_pixel_bottom_left_last_pixel_top_right)
{
    struct depth_case {
        uint16_t bits;
        int stride;
        bytes first, last;  // the pixel's bytes
        uint8_t first_byte, last_byte;
    };
    // Stride: 24-bit 5 wide is 16 bytes (one skipped), 16-bit 3 wide is 8.
    const depth_case cases[] = {
        {24, 16, {0xFF, 0x00, 0xFF}, {0x00, 0x00, 0xFF}, 0xE3, 0xE0},
        {16, 8, {0xFF, 0x7F}, {0x1F, 0x00}, 0xFF, 0x03},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        const uint16_t width = c.bits == 24 ? 5 : 3;
        frame_fixture frame(width, 3, c.bits);
        frame.fill_screen(0x11);
        bytes data(3 * c.stride, 0);
        std::copy(c.first.begin(), c.first.end(), data.begin());
        // Offset of the last pixel in the third stored row: 2 * 16 + 4 * 3 = 44 at 24 bits, 2 * 8
        // + 2 * 2 = 20 at 16.
        const size_t last = 2 * c.stride + (width - 1) * c.first.size();
        std::copy(c.last.begin(), c.last.end(), data.begin() + last);
        // Padding that a wrong stride would draw.
        for (size_t i = width * c.first.size(); i < static_cast<size_t>(c.stride); ++i)
            data[i] = data[c.stride + i] = 0xFF;
        frame.load(data);
        draw_dib();
        EXPECT_EQ(frame.pixel(0, 2), c.first_byte);
        EXPECT_EQ(frame.pixel(width - 1, 0), c.last_byte);
        EXPECT_EQ(frame.pixel(1, 2), 0x00);
        // Read with rows of 15 bytes instead of 16, this pixel would begin on the FFh padding byte
        // and come out nonzero.
        EXPECT_EQ(frame.pixel(0, 1), 0x00);
        EXPECT_EQ(frame.pixel(width, 1), 0x11);
    }
}

TEST(dib, gray_takes_the_green)
{
    movie_state.gray_mode = 1;
    {
        frame_fixture frame(1, 1, 24);
        // Stored as blue, green, red: the middle byte is the result.
        frame.load({10, 200, 30, 0});
        draw_dib();
        EXPECT_EQ(frame.pixel(0, 0), 200);
    }
    {
        frame_fixture frame(1, 1, 16);
        // The word 03E0h holds green 31 alone, and 31 << 3 is F8h.
        frame.load({0xE0, 0x03, 0, 0});
        draw_dib();
        EXPECT_EQ(frame.pixel(0, 0), 0xF8);
    }
}

TEST(dib, dithered_flat_area_is_a_checkerboard)
{
    movie_state.dither_mode = 1;
    build_dither_tables();
    frame_fixture frame(4, 2, 24);
    // At 20, phase 0 gives red 20h plus green 04h, together 24h, and phase 1 gives 0; blue is 0 in
    // both.
    frame.load(bytes(2 * 12, 20));
    draw_dib();
    // Rows are counted from the bottom: with an even height the top-left pixel has phase 1.
    EXPECT_EQ(frame.bottom_row(0, 4), (bytes{0x24, 0x00, 0x24, 0x00}));
    EXPECT_EQ(frame.bottom_row(1, 4), (bytes{0x00, 0x24, 0x00, 0x24}));
}

TEST(dib, packed_and_thirty_two_bit_depths)
{
    struct packed_case {
        uint16_t bits;
        bytes row;  // one stored row
        bytes expected;
    };
    // The leftmost pixel sits in the high bits: A0h starts 1010, and 12h 3Fh splits into 1, 2, 3,
    // Fh, drawn unchanged. At 32 bits the fourth byte, 77h here, has no effect on the colour.
    const packed_case cases[] = {
        {1, {0xA0, 0, 0, 0}, {1, 0, 1, 0}},
        {4, {0x12, 0x3F, 0, 0}, {1, 2, 3, 0x0F}},
        {32,
         {0xFF, 0x00, 0xFF, 0x77, 0x00, 0x00, 0xFF, 0x77, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0},
         {0xE3, 0xE0, 0xFF, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        frame_fixture frame(4, 1, c.bits);
        frame.load(c.row);
        draw_dib();
        EXPECT_EQ(frame.bottom_row(0, 4), c.expected);
    }
}

TEST(dib, empty_picture_draws_nothing)
{
    const uint16_t depths[] = {8, 16, 24};
    const uint16_t sizes[][2] = {{0, 4}, {4, 0}};
    for (uint16_t bits : depths)
        for (const auto& size : sizes) {
            frame_fixture frame(size[0], size[1], bits);
            frame.fill_screen(0x11);
            frame.load(bytes(64, 0x55));
            draw_dib();
            for (int i = 0; i < 0x10000; ++i)
                ASSERT_EQ(screen_memory[i], 0x11) << bits << " " << size[0] << "x" << size[1];
        }
}

TEST(dib, frame_larger_than_the_buffer_draws_only_what_it_holds)
{
    // 320 x 200 at 16 bits is 128,000 bytes, twice the least room: only the rows the
    // buffer holds are drawn, the rest of the screen is left alone.
    frame_fixture frame(320, 200, 16);
    frame.fill_screen(0x11);
    // Assigning the same size keeps the vector's storage, so the pointer held in movie_state stays
    // valid.
    frame.buffer.assign(frame.buffer.size(), 0xFF);
    // Set directly, since load() would copy as many bytes as it announces.
    movie_state.chunk_length = 128000;
    draw_dib();
    EXPECT_EQ(frame.bottom_row(0, 1)[0], 0xFF);
    // Rows 0 to 101 need 102 * 640 = 65,280 bytes.
    EXPECT_EQ(frame.bottom_row(101, 1)[0], 0xFF);
    EXPECT_EQ(frame.bottom_row(102, 1)[0], 0x11);
}

}  // namespace

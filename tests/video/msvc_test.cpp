#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "video/dither_tables.h"
#include "video/renderers.h"

namespace {

using bytes = std::vector<uint8_t>;

TEST(ms_video1, eight_bit_two_and_eight_colour_blocks)
{
    frame_fixture frame(8, 4);
    frame.load({0x34, 0x12, 0xAA, 0xBB, 0xBC, 0x9A, 1, 2, 3, 4, 5, 6, 7, 8});
    draw_msvc8();
    EXPECT_EQ(frame.bottom_row(0, 8), (bytes{0xBB, 0xBB, 0xAA, 0xBB, 2, 2, 3, 3}));
    EXPECT_EQ(frame.bottom_row(1, 8), (bytes{0xAA, 0xAA, 0xBB, 0xBB, 1, 1, 4, 3}));
    EXPECT_EQ(frame.bottom_row(2, 8), (bytes{0xBB, 0xAA, 0xBB, 0xBB, 6, 5, 8, 7}));
    EXPECT_EQ(frame.bottom_row(3, 8), (bytes{0xAA, 0xBB, 0xBB, 0xBB, 5, 6, 8, 7}));
}

TEST(ms_video1, eight_bit_one_colour_skips_and_end)
{
    frame_fixture frame(16, 4);
    frame.fill_screen(0x11);
    // 8855h fills, 8401h skips one block, 8400h skips none, 0000h ends although a block
    // remains; the last one-colour code must not be reached.
    frame.load({0x55, 0x88, 0x01, 0x84, 0x00, 0x84, 0x66, 0x80, 0x00, 0x00, 0x77, 0x80});
    draw_msvc8();
    EXPECT_EQ(frame.bottom_row(0, 16), (bytes{0x55, 0x55, 0x55, 0x55, 0x11, 0x11, 0x11, 0x11, 0x66,
                                              0x66, 0x66, 0x66, 0x11, 0x11, 0x11, 0x11}));
    EXPECT_EQ(frame.bottom_row(3, 4), (bytes(4, 0x55)));
}

struct one_colour_case {
    void (*draw)();
    bool dither;
    uint16_t colour;
    uint8_t expected;
};

TEST(ms_video1, sixteen_bit_variants_map_their_colours)
{
    const one_colour_case cases[] = {
        {draw_msvc16, false, 0xFFFF, 0xFF},       {draw_msvc16_dither, true, 0xFFFF, 0xFF},
        {draw_msvc16_gray, false, 0xFFFF, 0xE0},  {draw_msvc16, false, 0xFC00, 0xE0},
        {draw_msvc16_dither, true, 0xFC00, 0xE0}, {draw_msvc16_gray, false, 0xFC00, 0x00},
        {draw_msvc16, false, 0x801F, 0x03},       {draw_msvc16_dither, true, 0x801F, 0x03},
        {draw_msvc16_gray, false, 0x801F, 0x00},
    };
    build_dither_tables();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.colour);
        frame_fixture frame(4, 4, 16);
        frame.fill_screen(0x11);
        frame.load({static_cast<uint8_t>(c.colour), static_cast<uint8_t>(c.colour >> 8)});
        c.draw();
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(frame.bottom_row(row, 4), bytes(4, c.expected));
    }
}

TEST(ms_video1, dithered_one_colour_block_is_a_checkerboard)
{
    build_dither_tables();
    frame_fixture frame(4, 4, 16);
    frame.load({0x10, 0xC2});
    draw_msvc16_dither();
    EXPECT_EQ(frame.bottom_row(0, 4), (bytes{0x92, 0x6D, 0x92, 0x6D}));
    EXPECT_EQ(frame.bottom_row(1, 4), (bytes{0x6D, 0x92, 0x6D, 0x92}));
    EXPECT_EQ(frame.bottom_row(2, 4), (bytes{0x92, 0x6D, 0x92, 0x6D}));
}

TEST(ms_video1, sixteen_bit_zero_flags_is_a_block_until_the_last_row)
{
    frame_fixture frame(4, 8, 16);
    frame.fill_screen(0x11);
    // First block row: flags 0000h, c0 = 7FFFh, c1 = 001Fh: every pixel takes c1. Second:
    // flags 00FFh with red over blue. Then 0000h ends the frame before the one-colour code.
    frame.load({0x00, 0x00, 0xFF, 0x7F, 0x1F, 0x00, 0xFF, 0x00, 0x00, 0x7C, 0x1F, 0x00, 0x00, 0x00,
                0xFF, 0xFF});
    draw_msvc16();
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(frame.bottom_row(row, 4), bytes(4, 0x03));
    EXPECT_EQ(frame.bottom_row(4, 4), bytes(4, 0xE0));
    EXPECT_EQ(frame.bottom_row(5, 4), bytes(4, 0xE0));
    EXPECT_EQ(frame.bottom_row(6, 4), bytes(4, 0x03));
    // Nothing drawn above the picture: 0000h ended the frame.
    EXPECT_EQ(frame.bottom_row(8, 4), bytes(4, 0x11));
}

TEST(ms_video1, row_wrap_carries_the_overshoot)
{
    frame_fixture frame(6, 8);
    frame.fill_screen(0x11);
    frame.load({0x01, 0x80, 0x02, 0x80, 0x03, 0x80});
    draw_msvc8();
    EXPECT_EQ(frame.bottom_row(0, 8), (bytes{1, 1, 1, 1, 2, 2, 2, 2}));
    // The next block row begins at column 2.
    EXPECT_EQ(frame.bottom_row(4, 8), (bytes{0x11, 0x11, 3, 3, 3, 3, 0x11, 0x11}));
}

TEST(ms_video1, skip_of_a_row_moves_one_block_row_up)
{
    frame_fixture frame(8, 8);
    frame.fill_screen(0x11);
    frame.load({0x02, 0x84, 0x09, 0x80});
    draw_msvc8();
    EXPECT_EQ(frame.bottom_row(0, 8), bytes(8, 0x11));
    EXPECT_EQ(frame.bottom_row(4, 8), (bytes{9, 9, 9, 9, 0x11, 0x11, 0x11, 0x11}));
}

TEST(ms_video1, extra_block_rows_are_drawn_above_the_picture)
{
    frame_fixture frame(4, 4, 16);
    frame.fill_screen(0x11);
    frame.load({0xFF, 0xFF, 0x00, 0xFC});
    draw_msvc16();
    EXPECT_EQ(frame.bottom_row(3, 4), bytes(4, 0xFF));
    EXPECT_EQ(frame.bottom_row(4, 4), bytes(4, 0xE0));
}

TEST(ms_video1, colour_data_cut_off_by_the_chunks_end_reads_as_zero)
{
    // The bytes behind the chunk are an earlier frame's (99h here): none of them is drawn.
    struct cut_case {
        const char* name;
        void (*draw)();
        uint16_t bit_count;
        bytes data;
        bytes rows[4];  // bottom row first
    };
    const cut_case cases[] = {
        // Two colours, flags 1234h, c0 = AAh, c1 missing.
        {"8 bit",
         draw_msvc8,
         8,
         {0x34, 0x12, 0xAA},
         {{0, 0, 0xAA, 0}, {0xAA, 0xAA, 0, 0}, {0, 0xAA, 0, 0}, {0xAA, 0, 0, 0}}},
        // Eight colours, flags 00FFh, c0 red, c1 blue, c2 to c7 missing.
        {"16 bit",
         draw_msvc16,
         16,
         {0xFF, 0x00, 0x00, 0xFC, 0x1F, 0x00},
         {{0xE0, 0xE0, 0, 0}, {0xE0, 0xE0, 0, 0}, bytes(4, 0), bytes(4, 0)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame_fixture frame(4, 4, c.bit_count);
        frame.fill_screen(0x11);
        frame.buffer.assign(frame.buffer.size(), 0x99);
        frame.load(c.data);
        c.draw();
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(frame.bottom_row(row, 4), c.rows[row]) << "row " << row;
    }
}

TEST(ms_video1, zero_width_draws_nothing_and_ends)
{
    frame_fixture frame(0, 4, 16);
    frame.fill_screen(0x11);
    frame.load({0xFF, 0xFF, 0xFF, 0xFF});
    draw_msvc16();
    draw_msvc8();
    for (int i = 0; i < 0x10000; ++i)
        ASSERT_EQ(screen_memory[i], 0x11);
}

}  // namespace

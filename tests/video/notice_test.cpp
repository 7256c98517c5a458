#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "avi/headers.h"
#include "avi/movie_state.h"
#include "machine_fixture.h"
#include "platform/pc/font8x8.h"
#include "video/renderers.h"
#include "video/screen.h"

namespace {

struct notice_fixture {
    notice_fixture(uint16_t width, uint16_t height, const char* codec = "cvid")
    {
        boot_simulated();
        enter_graphics_mode();
        movie_state.frame_width = width;
        movie_state.frame_height = height;
        centre_picture();
        std::memcpy(movie_state.codec_fourcc, codec, 5);
    }

    static uint8_t pixel(int x, int y)
    {
        return screen_memory[static_cast<uint16_t>(movie_state.top_left_offset + 320 * y + x)];
    }

    // Whether the text stands in the cells from 1-based column `column` of row `row`,
    // drawn as the console draws every character: glyph in 07h, the rest of the cell 0.
    static bool text_at(int column, int row, const std::string& text)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            const uint8_t* glyph = font8x8_glyph(static_cast<uint8_t>(text[i]));
            const int x0 = 8 * (column - 1 + static_cast<int>(i)), y0 = 8 * (row - 1);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    const bool on = glyph[y] & (0x80 >> x);
                    const uint8_t value = screen_memory[(y0 + y) * 320 + x0 + x];
                    if (value != (on ? 0x07 : 0x00))
                        return false;
                }
        }
        return true;
    }
};

TEST(unsupported_codec, stripes_of_a_twenty_by_twelve_picture)
{
    notice_fixture notice(20, 12);
    // In the top-left corner, clear of the texts, which would lie over the stripes.
    movie_state.top_left_offset = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            screen_memory[static_cast<uint16_t>(movie_state.top_left_offset + 320 * y + x)] = 7;
    movie_state.frame_number = 1;
    show_unsupported_codec();
    for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(notice.pixel(x, 0), 255) << x;
        EXPECT_EQ(notice.pixel(x, 11), 255) << x;
        const bool white = x == 0 || x == 19 || (x >= 7 && x <= 14);
        EXPECT_EQ(notice.pixel(x, 1), white ? 255 : 7) << x;
    }
}

TEST(unsupported_codec, texts_and_the_counter)
{
    notice_fixture notice(0, 0);
    movie_state.frame_number = 1;
    show_unsupported_codec();
    EXPECT_TRUE(notice.text_at(13, 10, "unsupported codec"));
    EXPECT_TRUE(notice.text_at(18, 12, "'cvid'"));
    EXPECT_TRUE(notice.text_at(16, 15, "FRAME    1"));

    // Later calls rewrite only the counter: the rest of the screen stays as it is.
    std::memset(screen_memory + 8 * 320 * 9, 0x44, 320 * 8);
    movie_state.frame_number = 12345;
    show_unsupported_codec();
    EXPECT_TRUE(notice.text_at(16, 15, "FRAME 12345"));
    EXPECT_EQ(screen_memory[8 * 320 * 9 + 8 * 12], 0x44);

    movie_state.frame_number = 40000;
    show_unsupported_codec();
    EXPECT_TRUE(notice.text_at(16, 15, "FRAME 40000"));
}

TEST(unsupported_codec, small_pictures_and_short_codes)
{
    notice_fixture one(1, 1, "iv\0\0");
    movie_state.frame_number = 1;
    show_unsupported_codec();
    EXPECT_EQ(one.pixel(0, 0), 255);
    EXPECT_TRUE(one.text_at(18, 12, "'iv'"));
}

}  // namespace

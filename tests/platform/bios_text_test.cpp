#include "booted_machine.h"

#include <cstring>
#include <string>

#include "platform/pc/font8x8.h"

namespace {

constexpr int width = 320;

class console : public booted_machine {
protected:
    void SetUp() override
    {
        booted_machine::SetUp();
        set_video_mode(0x13);
    }

    static void write(const std::string& text, int handle = 1)
    {
        console_write(handle, text.data(), static_cast<uint32_t>(text.size()));
    }

    // Whether cell (column, row) holds `character`'s glyph in 07h on 0, every pixel of it.
    static testing::AssertionResult cell_shows(int column, int row, uint8_t character)
    {
        const uint8_t* glyph = font8x8_glyph(character);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint8_t want = (glyph[y] & (0x80 >> x)) ? 0x07 : 0x00;
                const uint8_t got = screen_memory[(row * 8 + y) * width + column * 8 + x];
                if (got != want)
                    return testing::AssertionFailure()
                           << "cell " << column << "," << row << " pixel " << x << "," << y
                           << " is " << int(got) << ", want " << int(want);
            }
        return testing::AssertionSuccess();
    }

    static int lit_pixels_outside_cell(int column, int row)
    {
        int lit = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < width; ++x) {
                const bool inside = x / 8 == column && y / 8 == row;
                lit += !inside && screen_memory[y * width + x] != 0;
            }
        return lit;
    }
};

TEST_F(console, a_character_fills_its_whole_cell_and_nothing_else)
{
    std::memset(screen_memory, 0x33, 64000);
    text_cursor(13, 10);
    write("A", 2);
    EXPECT_TRUE(cell_shows(12, 9, 'A'));
    EXPECT_EQ(screen_memory[9 * 8 * width + 12 * 8 - 1], 0x33) << "the cell to the left";
    EXPECT_EQ(screen_memory[10 * 8 * width + 12 * 8], 0x33) << "the cell below";
    EXPECT_EQ(machine_text_cursor(), (std::pair<int, int>{13, 9}));
}

TEST_F(console, glyphs_of_printable_characters_differ_and_others_are_blank)
{
    EXPECT_NE(std::memcmp(font8x8_glyph('O'), font8x8_glyph('0'), 8), 0);
    EXPECT_NE(std::memcmp(font8x8_glyph('l'), font8x8_glyph('1'), 8), 0);
    const uint8_t blank[8] = {};
    for (int c : {0x00, 0x07, 0x1F, 0x20, 0x7F, 0x80, 0xFF})
        EXPECT_EQ(std::memcmp(font8x8_glyph(static_cast<uint8_t>(c)), blank, 8), 0) << c;
    write("\x01");
    EXPECT_TRUE(cell_shows(0, 0, ' '));
    EXPECT_EQ(machine_text_cursor().first, 1);
}

struct cursor_case {
    int column;
    int row;
    std::pair<int, int> expected;  // 0-based; (5, 5) is where the test puts it first
};

class cursor_placement : public console, public testing::WithParamInterface<cursor_case> {};

TEST_P(cursor_placement, is_one_based_and_ignores_positions_off_the_grid)
{
    text_cursor(6, 6);
    text_cursor(GetParam().column, GetParam().row);
    EXPECT_EQ(machine_text_cursor(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(positions, cursor_placement,
                         testing::Values(cursor_case{1, 1, {0, 0}}, cursor_case{40, 25, {39, 24}},
                                         cursor_case{16, 15, {15, 14}}, cursor_case{0, 1, {5, 5}},
                                         cursor_case{41, 1, {5, 5}}, cursor_case{1, 0, {5, 5}},
                                         cursor_case{1, 26, {5, 5}},
                                         cursor_case{-2147483647 - 1, 3, {5, 5}}));

TEST_F(console, cursor_wraps_at_column_40_and_obeys_cr_and_lf)
{
    text_cursor(39, 3);
    write("xyz");
    EXPECT_TRUE(cell_shows(38, 2, 'x'));
    EXPECT_TRUE(cell_shows(39, 2, 'y'));
    EXPECT_TRUE(cell_shows(0, 3, 'z'));
    write("ab\rc");
    EXPECT_TRUE(cell_shows(0, 3, 'c'));
    EXPECT_TRUE(cell_shows(2, 3, 'b'));
    write("\nd");
    EXPECT_TRUE(cell_shows(0, 4, 'd'));
}

TEST_F(console, writing_past_the_last_row_scrolls_one_text_row)
{
    text_cursor(1, 1);
    write("T");
    text_cursor(1, 25);
    write("B");
    screen_memory[64000] = 0x77;  // past the picture, inside the window
    write("\n");
    EXPECT_TRUE(cell_shows(0, 23, 'B'));
    EXPECT_TRUE(cell_shows(0, 24, ' '));
    EXPECT_EQ(lit_pixels_outside_cell(0, 23), 0) << "the top row scrolled off";
    EXPECT_EQ(machine_text_cursor(), (std::pair<int, int>{0, 24}));
    EXPECT_EQ(screen_memory[64000], 0x77);

    // The last cell of the last row wraps into a scroll as well.
    text_cursor(40, 25);
    write("E");
    EXPECT_TRUE(cell_shows(39, 23, 'E'));
    EXPECT_EQ(machine_text_cursor(), (std::pair<int, int>{0, 24}));
}

TEST_F(console, a_long_text_stays_on_the_screen)
{
    const std::string many(5000, 'w');
    write(many);
    EXPECT_EQ(machine_text_cursor().second, 24);
    EXPECT_TRUE(cell_shows(39, 23, 'w'));
}

TEST_F(console, mode_set_homes_the_cursor)
{
    text_cursor(20, 20);
    set_video_mode(0x13);
    EXPECT_EQ(machine_text_cursor(), (std::pair<int, int>{0, 0}));
}

TEST(text_mode_console, writes_handles_to_the_host_streams_in_call_order)
{
    machine_boot(simulated_config());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    console_write(1, "one", 3);
    emit_char('|');
    console_write(2, "err", 3);
    console_write(3, "lost", 4);
    console_write(1, "two\0x", 5);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, std::string("one|two\0x", 9));
    EXPECT_EQ(err, "err");
    EXPECT_EQ(screen_memory[0], 0) << "text mode draws nothing";
}

// Captured streams are files: they get exactly the program's bytes at every mode change
// (the fresh line a terminal gets is tested through a pseudo-terminal, in fresh_line_test).
TEST(text_mode_console, a_change_to_text_mode_adds_nothing_to_a_file)
{
    machine_boot(simulated_config());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    console_write(1, "done\n", 5);
    set_video_mode(0x03);
    console_write(1, "open ...", 8);
    set_video_mode(0x03);
    set_video_mode(0x03);
    console_write(2, "err", 3);
    set_video_mode(0x13);
    console_write(1, "drawn", 5);
    set_video_mode(0x03);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "done\nopen ...");
    EXPECT_EQ(err, "err");
}

TEST(text_mode_console, emit_char_goes_to_standard_output_in_mode_13h_too)
{
    machine_boot(simulated_config());
    set_video_mode(0x13);
    testing::internal::CaptureStdout();
    emit_char(0x1B);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\x1B");
}

}  // namespace

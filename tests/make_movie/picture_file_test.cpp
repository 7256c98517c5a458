// Pictures from files: PNG of every colour type, binary PPM, numbered patterns, a sequence
// of files as frames, and the messages for files that cannot be used.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "avi_writer/picture_file.h"
#include "avi_writer/picture_files.h"
#include "test_files.h"

namespace mm = avi_writer;
namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Gives the running test an empty folder of its own. Every call wipes that folder, so a test that
// needs several files together must call this once and keep the path, and a loop that calls it per
// case starts each case clean. It reads the current test's name, so it works only while a test is
// running. The names of parameterised tests contain slashes, hence nested folders and
// create_directories.
fs::path scratch_dir()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = scratch_root() / "make_movie_pictures" /
                   (std::string(test->test_suite_name()) + "." + test->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Binary mode keeps newline bytes in pixel data as they are, and the string's own length is used,
// so zero bytes are written too. Empty data still creates a file.
void write_bytes(const fs::path& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary);
    out << data;
}

// Writes a PNG with libpng, rows as they are stored for the colour type and depth.
void write_png(const fs::path& path, uint32_t width, uint32_t height, int colour_type, int depth,
               const std::vector<std::vector<uint8_t>>& rows, const mm::palette& colours = {})
{
    // A failed assertion here leaves only this helper, not the test that called it; the caller
    // carries on and then fails on reading the file.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, so both the write structure and the
    // file are released here before the failure is recorded.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        FAIL() << "libpng could not write " << path;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, depth, colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> entries;
    for (const mm::rgb& c : colours)
        entries.push_back({c.red, c.green, c.blue});
    // The palette has to be set before png_write_info, which writes the chunks that precede the
    // image data. Colour types without a palette pass none, and no PLTE chunk is made.
    if (!entries.empty())
        png_set_PLTE(png, info, entries.data(), int(entries.size()));
    png_write_info(png, info);
    // libpng gets only a pointer, so each row must hold all the bytes that the width, colour type
    // and depth call for: 6 for two 8-bit RGB pixels, but 1 for two 2-bit pixels.
    for (const auto& row : rows)
        png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

struct png_case {
    const char* name;
    int colour_type, depth;
    // Samples are packed as PNG stores them, the leftmost pixel in the highest bits.
    std::vector<std::vector<uint8_t>> rows;  // 2 x 2 pictures
    mm::palette colours;
    std::vector<mm::rgb> expected;  // top-left, top-right, bottom-left, bottom-right
    // An empty list also states that the picture must not be reported as indexed.
    std::vector<uint8_t> indices;   // palette pictures only
};

void PrintTo(const png_case& c, std::ostream* os) { *os << c.name; }

class picture_png : public testing::TestWithParam<png_case> {};

// Reads each file twice, once in full and once for its header alone, since both routes must agree
// on the width and on whether the picture is indexed.
TEST_P(picture_png, reads_colours_and_keeps_palette_indices)
{
    const png_case& c = GetParam();
    const fs::path path = scratch_dir() / "picture.png";
    write_png(path, 2, 2, c.colour_type, c.depth, c.rows, c.colours);
    mm::loaded_picture p = mm::read_picture(path.string());
    ASSERT_EQ(p.colours.width, 2u);
    ASSERT_EQ(p.colours.height, 2u);
    EXPECT_EQ(p.colours.pixels, c.expected);
    EXPECT_EQ(p.header.indexed, !c.indices.empty());
    if (!c.indices.empty()) {
        // Stops the test before the indices are dereferenced when there are none.
        ASSERT_TRUE(p.indices);
        EXPECT_EQ(p.indices->pixels, c.indices);
        EXPECT_EQ(p.header.colours, c.colours);
    }
    const mm::picture_header header = mm::read_picture_header(path.string());
    EXPECT_EQ(header.width, 2u);
    EXPECT_EQ(header.indexed, !c.indices.empty());
}

// Four entries let a 2-bit index reach each of them, and all twelve channel values differ, so a
// swapped entry or channel shows up in the comparison.
const mm::palette four = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};

// Worked values: the half-transparent pixel has alpha 128, so 200 * 128 / 255 gives 100, and 100
// and 50 give 50 and 25 likewise. In the 2-bit palette case the byte 11010000b holds indices 3 and
// 1 in its top four bits; the low four are padding, because the row is only two pixels wide.
INSTANTIATE_TEST_SUITE_P(
    cases, picture_png,
    testing::Values(png_case{"rgb",
                             PNG_COLOR_TYPE_RGB,
                             8,
                             {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}},
                             {},
                             {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}},
                             {}},
                    // 16-bit samples keep their high byte.
                    png_case{"rgb_16_bit",
                             PNG_COLOR_TYPE_RGB,
                             16,
                             {{1, 99, 2, 99, 3, 99, 4, 0, 5, 0, 6, 0},
                              {7, 0, 8, 0, 9, 0, 255, 255, 0, 0, 128, 1}},
                             {},
                             {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {255, 0, 128}},
                             {}},
                    // Alpha lays the colour over black.
                    png_case{
                        "rgba",
                        PNG_COLOR_TYPE_RGB_ALPHA,
                        8,
                        {{200, 100, 50, 255, 200, 100, 50, 0}, {200, 100, 50, 128, 0, 0, 0, 255}},
                        {},
                        {{200, 100, 50}, {0, 0, 0}, {100, 50, 25}, {0, 0, 0}},
                        {}},
                    png_case{"gray",
                             PNG_COLOR_TYPE_GRAY,
                             8,
                             {{0, 255}, {17, 200}},
                             {},
                             {{0, 0, 0}, {255, 255, 255}, {17, 17, 17}, {200, 200, 200}},
                             {}},
                    // Two-bit gray widens to the full range: 0, 85, 170, 255.
                    png_case{"gray_2_bit",
                             PNG_COLOR_TYPE_GRAY,
                             2,
                             {{0b00110000}, {0b01100000}},
                             {},
                             {{0, 0, 0}, {255, 255, 255}, {85, 85, 85}, {170, 170, 170}},
                             {}},
                    png_case{"palette_8_bit",
                             PNG_COLOR_TYPE_PALETTE,
                             8,
                             {{3, 0}, {1, 2}},
                             four,
                             {four[3], four[0], four[1], four[2]},
                             {3, 0, 1, 2}},
                    png_case{"palette_2_bit",
                             PNG_COLOR_TYPE_PALETTE,
                             2,
                             {{0b11010000}, {0b10000000}},
                             four,
                             {four[3], four[1], four[2], four[0]},
                             {3, 1, 2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Samples are scaled to 0-255 and rounded: 5 of 15 gives 85, and 8000h of 65535 gives 127.502, so
// 128. The literals with zero bytes need the s suffix, as a plain C string would end at the first
// zero. A single white-space byte after the maxval ends the header, a space in the second case and
// a newline in the others.
TEST(picture_ppm, reads_binary_ppm_with_comments_and_any_maxval)
{
    struct ppm_case {
        const char* name;
        std::string data;
        std::vector<mm::rgb> expected;
    };
    for (const ppm_case& c : {
             ppm_case{"maxval 255",
                      "P6\n2 1\n255\n\x01\x02\x03\xFF\x00\x80"s,
                      {{1, 2, 3}, {255, 0, 128}}},
             ppm_case{
                 "comments and spaces",
                 std::string("P6 # made by hand\n# size:\n 2\t1 255 ") + "\x04\x05\x06\x07\x08\x09",
                 {{4, 5, 6}, {7, 8, 9}}},
             // 15 is full scale at a maxval of 15; 16-bit samples are most significant first.
             ppm_case{"maxval 15", "P6\n1 1\n15\n\x0F\x00\x05"s, {{255, 0, 85}}},
             ppm_case{"maxval 65535", "P6\n1 1\n65535\n\xFF\xFF\x00\x00\x80\x00"s, {{255, 0, 128}}},
         }) {
        const fs::path path = scratch_dir() / "picture.ppm";
        write_bytes(path, c.data);
        mm::loaded_picture p = mm::read_picture(path.string());
        EXPECT_EQ(p.colours.pixels, c.expected) << c.name;
        // A PPM has no palette, so there are no indices to keep.
        EXPECT_FALSE(p.indices) << c.name;
    }
}

// Each message must hold both the reason and the path. The cases with a sound signature but a bad
// body expect a message about that body, not the general one about unknown formats. The wide PPM
// has no pixel data at all, yet its size is what must be reported, not the missing bytes.
TEST(picture_errors, name_the_file_and_the_fault)
{
    struct bad_case {
        const char* name;
        std::string data;  // empty: no file at all
        const char* message;
    };
    std::string png_cut;
    {
        const fs::path path = scratch_dir() / "whole.png";
        write_png(path, 2, 2, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
        // The bytes are kept in memory because the next scratch_dir call deletes the file.
        png_cut = read_text(path);
        // The closing IEND chunk takes 12 bytes, so cutting 20 also removes the checksum of the
        // image data chunk and the last 4 bytes of its data. The signature and header stay intact.
        png_cut.resize(png_cut.size() - 20);
    }
    for (const bad_case& c : {
             bad_case{"missing", "", "cannot open"},
             bad_case{"text", "hello, world\n", "not a PNG, JPEG or binary PPM"},
             bad_case{"ascii ppm", "P3\n1 1\n255\n1 2 3\n", "not a PNG, JPEG or binary PPM"},
             bad_case{"png cut short", png_cut, "not a readable PNG"},
             bad_case{"ppm cut short", std::string("P6\n2 2\n255\n") + "\x01\x02\x03",
                      "ends after 3 of 12 bytes"},
             bad_case{"ppm too wide", "P6\n5000 1\n255\n", "5000 x 1"},
             bad_case{"ppm maxval 0", "P6\n1 1\n0\n", "maxval of 0"},
             bad_case{"ppm no height", "P6\n1 x\n", "no height"},
         }) {
        const fs::path path = scratch_dir() / "bad.img";
        // The folder was emptied just above, so skipping the write leaves no file from an earlier
        // case to be opened.
        if (!c.data.empty())
            write_bytes(path, c.data);
        try {
            mm::read_picture(path.string());
            ADD_FAILURE() << c.name << " was read";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
    // A folder or a device is no picture file, whatever its first bytes would be.
    const fs::path folder = scratch_dir() / "folder.png";
    fs::create_directory(folder);
    for (auto [path, message] : {std::pair{folder.string(), "a folder, not a file"},
                                 std::pair{std::string("/dev/zero"), "a device, not a file"}}) {
        // The inner handler checks the text and EXPECT_THROW checks that something was thrown at
        // all; either alone would miss one of the two.
        EXPECT_THROW(
            try { mm::read_picture_header(path); } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find("'" + path + "': " + message),
                          std::string::npos)
                    << e.what();
                // Without passing the exception on, EXPECT_THROW would see none and fail.
                throw;
            },
            std::invalid_argument);
    }
}

// A sequence has one palette for all its frames. Where the files share a palette, as a.png and
// b.png do, the stored indices pass through untouched. One RGB file among them moves the whole
// sequence to the cube, where white becomes index FFh and full red E0h.
TEST(picture_sequence, palette_pictures_keep_their_palette_others_take_the_cube)
{
    const fs::path dir = scratch_dir();
    write_png(dir / "a.png", 2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{1, 2}}, four);
    write_png(dir / "b.png", 2, 1, PNG_COLOR_TYPE_PALETTE, 8, {{3, 0}}, four);
    write_png(dir / "c.png", 2, 1, PNG_COLOR_TYPE_RGB, 8, {{255, 255, 255, 255, 0, 0}});

    mm::picture_files palettised({(dir / "a.png").string(), (dir / "b.png").string()});
    EXPECT_EQ(palettised.colours(), four);
    EXPECT_EQ(palettised.indexed_frame(1).pixels, (std::vector<uint8_t>{3, 0}));
    EXPECT_EQ(palettised.rgb_frame(0).pixels, (std::vector<mm::rgb>{four[1], four[2]}));

    mm::picture_files mixed({(dir / "a.png").string(), (dir / "c.png").string()});
    EXPECT_EQ(mixed.colours(), mm::cube_palette());
    EXPECT_EQ(mixed.indexed_frame(1).pixels, (std::vector<uint8_t>{0xFF, 0xE0}));
    EXPECT_EQ(mixed.frame_count(), 2u);
}

// The first file sets the size and the later one is measured against it. Both pictures hold two
// pixels, so comparing pixel counts would not be enough.
TEST(picture_sequence, refuses_pictures_of_another_size)
{
    const fs::path dir = scratch_dir();
    write_png(dir / "a.png", 2, 1, PNG_COLOR_TYPE_GRAY, 8, {{1, 2}});
    write_png(dir / "b.png", 1, 2, PNG_COLOR_TYPE_GRAY, 8, {{1}, {2}});
    try {
        mm::picture_files files({(dir / "a.png").string(), (dir / "b.png").string()});
        ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("is 1 x 2, not 2 x 1"), std::string::npos) << e.what();
    }
    // An empty list has no first picture to take a size from, so it is refused as well.
    EXPECT_THROW(mm::picture_files(std::vector<std::string>{}), std::invalid_argument);
}

// The files can be empty because expanding a pattern only settles names; no picture is decoded
// here.
TEST(picture_pattern, names_the_numbered_files_from_the_first_that_exists)
{
    const fs::path dir = scratch_dir();
    // Number 0 is absent, so the search has to move on to 1, and the gap at 4 ends the run, which
    // leaves 5 out of the result.
    for (int n : {1, 2, 3, 5})
        write_bytes(
            dir / ("frame-" + std::string(n < 10 ? "000" : "00") + std::to_string(n) + ".png"), "");
    write_bytes(dir / "shot 7%.ppm", "");
    write_bytes(dir / "take 0%.ppm", "");
    // Joining an empty name adds the trailing separator, so plain string concatenation below gives
    // paths inside the folder.
    const std::string base = (dir / "").string();
    EXPECT_EQ(mm::expand_picture_pattern(base + "frame-%04d.png"),
              (std::vector<std::string>{base + "frame-0001.png", base + "frame-0002.png",
                                        base + "frame-0003.png"}));
    // A doubled percent sign stands for one in the file name, and numbering may start at 0.
    EXPECT_EQ(mm::expand_picture_pattern(base + "take %d%%.ppm"),
              (std::vector<std::string>{base + "take 0%.ppm"}));

    struct bad_case {
        std::string pattern;
        const char* message;
    };
    // A lone percent sign, a second number, another conversion and no number at all are each
    // refused. The last pattern is well formed but pads to three digits where the files have four,
    // so nothing matches and the message gives the names tried, from frame-000.png on.
    for (const bad_case& c : {bad_case{base + "shot %d%.ppm", "exactly one %d"},
                              bad_case{base + "frame-%04d-%d.png", "exactly one %d"},
                              bad_case{base + "frame-%s.png", "exactly one %d"},
                              bad_case{base + "frame.png", "exactly one %d"},
                              bad_case{base + "frame-%03d.png", "frame-000.png to"}}) {
        try {
            mm::expand_picture_pattern(c.pattern);
            ADD_FAILURE() << c.pattern << " was expanded";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace

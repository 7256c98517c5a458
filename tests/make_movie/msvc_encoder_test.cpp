// The MS Video 1 coders: what the frames decode to, the exact codes of small cases, skips
// and their tolerance, the effect of the quality, and the sizes they refuse.
#include <gtest/gtest.h>

#include <cmath>

#include "avi_writer/dib.h"
#include "avi_writer/encoders/msvc.h"
#include "avi_writer/movie_from_source.h"
#include "avi_writer/picture_frames.h"
#include "avi_writer/test_pattern.h"
#include "reference_decoders.h"
#include "test_pictures.h"

namespace mm = avi_writer;
using reference::block_kind;

namespace {

// Every frame of a source through one encoder and the reference decoder, the decoded
// picture carried from frame to frame as the screen carries it.
struct decoded_movie {
    std::vector<mm::bytes> data;
    std::vector<std::vector<uint16_t>> pictures;  // 5-5-5 words or indices, top-down
    std::vector<reference::msvc_result> results;
    std::vector<bool> key_frames;
};

decoded_movie run(mm::frame_encoder& encoder, const mm::frame_source& source)
{
    const bool eight_bit = encoder.bit_count() == 8;
    decoded_movie movie;
    std::vector<uint16_t> screen(size_t(source.width()) * source.height(), 0);
    for (size_t n = 0; n < source.frame_count(); ++n) {
        mm::encoded_frame frame = encoder.encode(source, n);
        movie.results.push_back(
            reference::decode_msvc(frame.data, source.width(), source.height(), eight_bit, screen));
        movie.data.push_back(frame.data);
        movie.pictures.push_back(screen);
        movie.key_frames.push_back(frame.key_frame);
    }
    return movie;
}

std::vector<uint16_t> words_of(const mm::rgb_picture& picture)
{
    std::vector<uint16_t> out;
    for (const mm::rgb& c : picture.pixels)
        out.push_back(mm::pixel_555(c));
    return out;
}

std::vector<uint16_t> indices_of(const mm::indexed_picture& picture)
{
    return std::vector<uint16_t>(picture.pixels.begin(), picture.pixels.end());
}

struct sequence_case {
    const char* name;
    uint32_t width, height;
    // 0: every frame new; 1: one picture throughout; 2: a square moving over a still picture.
    int motion;
};

void PrintTo(const sequence_case& c, std::ostream* os) { *os << c.name; }

template <typename Picture, typename Make, typename Pixel>
std::vector<Picture> sequence(const sequence_case& c, Make make, Pixel fill)
{
    std::vector<Picture> frames;
    for (uint32_t n = 0; n < 5; ++n) {
        if (c.motion == 0)
            frames.push_back(make(c.width, c.height, 100 + n));
        if (c.motion == 1)
            frames.push_back(make(c.width, c.height, 100));
        if (c.motion == 2)
            frames.push_back(
                test_pictures::with_rectangle(make(c.width, c.height, 100), 4 * n, 4, 8, 8, fill));
    }
    return frames;
}

class msvc_lossless : public testing::TestWithParam<sequence_case> {};

TEST_P(msvc_lossless, sixteen_bit_frames_decode_to_the_source)
{
    const sequence_case& c = GetParam();
    mm::picture_frames source(
        sequence<mm::rgb_picture>(c, test_pictures::quadrant_colours, mm::rgb{248, 248, 0}));
    mm::block_coder_settings exact;
    exact.quality = 100;
    mm::msvc16_encoder encoder(exact);
    decoded_movie movie = run(encoder, source);
    for (size_t n = 0; n < source.frame_count(); ++n) {
        ASSERT_EQ(movie.results[n].fault, "") << "frame " << n;
        EXPECT_EQ(movie.pictures[n], words_of(source.rgb_frame(n))) << "frame " << n;
    }
}

TEST_P(msvc_lossless, eight_bit_frames_decode_to_the_source)
{
    const sequence_case& c = GetParam();
    mm::picture_frames source(
        sequence<mm::indexed_picture>(c, test_pictures::quadrant_indices, uint8_t(7)),
        test_pictures::distinct_palette());
    mm::block_coder_settings exact;
    exact.quality = 100;
    mm::msvc8_encoder encoder(exact);
    decoded_movie movie = run(encoder, source);
    for (size_t n = 0; n < source.frame_count(); ++n) {
        ASSERT_EQ(movie.results[n].fault, "") << "frame " << n;
        EXPECT_EQ(movie.pictures[n], indices_of(source.indexed_frame(n))) << "frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, msvc_lossless,
                         testing::Values(sequence_case{"one_block", 4, 4, 0},
                                         sequence_case{"new_pictures", 32, 16, 0},
                                         sequence_case{"still_picture", 16, 16, 1},
                                         sequence_case{"moving_square", 40, 20, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(msvc_frames, still_frames_are_all_skips_and_not_key_frames)
{
    mm::picture_frames source(
        std::vector<mm::rgb_picture>(3, test_pictures::quadrant_colours(16, 8, 1)));
    mm::msvc16_encoder encoder;
    decoded_movie movie = run(encoder, source);
    EXPECT_EQ(movie.key_frames, (std::vector<bool>{true, false, false}));
    for (block_kind kind : movie.results[0].kinds)
        EXPECT_NE(kind, block_kind::skip);
    for (block_kind kind : movie.results[2].kinds)
        EXPECT_EQ(kind, block_kind::skip);
}

struct bytes_case {
    const char* name;
    bool eight_bit;
    uint32_t width, height;
    // The frames, as pictures of indices; 16-bit cases see them through the palette below.
    std::vector<mm::indexed_picture> frames;
    mm::bytes last_frame;
};

void PrintTo(const bytes_case& c, std::ostream* os) { *os << c.name; }

// Index i is gray i, except for a few colours the 16-bit cases need.
mm::palette bytes_palette()
{
    mm::palette colours(256);
    for (unsigned i = 0; i < 256; ++i)
        colours[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    colours[1] = {255, 0, 0};
    colours[2] = {8, 0, 0};  // red level 1: a one-colour word would be 8400h, a skip
    return colours;
}

mm::indexed_picture flags_1234h_block()
{
    // Flags 1234h with c0 AAh and c1 BBh: rows from the top.
    mm::indexed_picture p(4, 4);
    const uint8_t rows[4][4] = {{0xAA, 0xBB, 0xBB, 0xBB},
                                {0xBB, 0xAA, 0xBB, 0xBB},
                                {0xAA, 0xAA, 0xBB, 0xBB},
                                {0xBB, 0xBB, 0xAA, 0xBB}};
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            p.at(x, y) = rows[y][x];
    return p;
}

mm::indexed_picture changed_top_middle(uint8_t fill)
{
    return test_pictures::with_rectangle(mm::indexed_picture(12, 8, 0x40), 4, 0, 4, 4, fill);
}

class msvc_bytes : public testing::TestWithParam<bytes_case> {};

TEST_P(msvc_bytes, match_the_hand_worked_codes)
{
    const bytes_case& c = GetParam();
    mm::picture_frames source(c.frames, bytes_palette());
    mm::block_coder_settings exact;
    exact.quality = 100;
    std::unique_ptr<mm::frame_encoder> encoder;
    if (c.eight_bit)
        encoder = std::make_unique<mm::msvc8_encoder>(exact);
    else
        encoder = std::make_unique<mm::msvc16_encoder>(exact);
    mm::bytes last;
    for (size_t n = 0; n < source.frame_count(); ++n)
        last = encoder->encode(source, n).data;
    EXPECT_EQ(last, c.last_frame);
}

INSTANTIATE_TEST_SUITE_P(
    cases, msvc_bytes,
    testing::Values(
        // 7C00h (full red) with the one-colour mark, then the end code.
        bytes_case{
            "one_colour_16", false, 4, 4, {mm::indexed_picture(4, 4, 1)}, {0x00, 0xFC, 0x00, 0x00}},
        // 8400h would be a skip: two colours, both 0400h, flags 7FFFh.
        bytes_case{"one_colour_red_level_1",
                   false,
                   4,
                   4,
                   {mm::indexed_picture(4, 4, 2)},
                   {0xFF, 0x7F, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00}},
        bytes_case{"one_colour_8",
                   true,
                   4,
                   4,
                   {mm::indexed_picture(4, 4, 0x55)},
                   {0x55, 0x80, 0x00, 0x00}},
        bytes_case{"two_colours_8",
                   true,
                   4,
                   4,
                   {flags_1234h_block()},
                   {0x34, 0x12, 0xAA, 0xBB, 0x00, 0x00}},
        // Blocks 0-2 (bottom row) and 3 unchanged: a run of 4 across the row end, the new
        // white block, then the last block's skip, needed before 0000h can end the frame.
        bytes_case{"skip_across_the_row_end_16",
                   false,
                   12,
                   8,
                   {changed_top_middle(0x40), changed_top_middle(0xFF)},
                   {0x04, 0x84, 0xFF, 0xFF, 0x01, 0x84, 0x00, 0x00}},
        // The 8-bit form ends at 0000h wherever it stands: no trailing skip.
        bytes_case{"skip_across_the_row_end_8",
                   true,
                   12,
                   8,
                   {changed_top_middle(0x40), changed_top_middle(0xFF)},
                   {0x04, 0x84, 0xFF, 0x80, 0x00, 0x00}},
        // 32 x 33 = 1056 blocks: 1023 in one word (87FFh), 33 in the next.
        bytes_case{"long_skip_16",
                   false,
                   128,
                   132,
                   {mm::indexed_picture(128, 132, 9), mm::indexed_picture(128, 132, 9)},
                   {0xFF, 0x87, 0x21, 0x84, 0x00, 0x00}},
        bytes_case{"long_skip_8",
                   true,
                   128,
                   132,
                   {mm::indexed_picture(128, 132, 9), mm::indexed_picture(128, 132, 9)},
                   {0x00, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(msvc_frames, eight_colour_words_keep_their_marks)
{
    // Eight distinct indices a block, every quadrant two: only eight-colour codes hold it,
    // and whichever way the coder orders a pair, the 8-bit word must stay at 9000h or above
    // and the 16-bit word below 8000h with bit 15 set in the first colour.
    std::mt19937 random(5);
    mm::indexed_picture p(64, 64);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x) {
            const uint32_t q = 2 * ((y % 4) >= 2) + ((x % 4) >= 2);
            p.at(x, y) = uint8_t(16 * q + (random() % 2) + 2 * (x / 4 % 4));
        }
    mm::picture_frames source(std::vector<mm::indexed_picture>{p},
                              test_pictures::distinct_palette());
    mm::block_coder_settings exact;
    exact.quality = 100;
    for (bool eight_bit : {true, false}) {
        std::unique_ptr<mm::frame_encoder> encoder;
        if (eight_bit)
            encoder = std::make_unique<mm::msvc8_encoder>(exact);
        else
            encoder = std::make_unique<mm::msvc16_encoder>(exact);
        decoded_movie movie = run(*encoder, source);
        ASSERT_EQ(movie.results[0].fault, "");
        size_t eight = 0;
        for (block_kind kind : movie.results[0].kinds)
            eight += kind == block_kind::eight;
        EXPECT_GT(eight, 200u) << (eight_bit ? "8-bit" : "16-bit");
        const std::vector<uint16_t> expected =
            eight_bit ? indices_of(p) : words_of(mm::to_rgb(p, test_pictures::distinct_palette()));
        EXPECT_EQ(movie.pictures[0], expected) << (eight_bit ? "8-bit" : "16-bit");
    }
}

struct tolerance_case {
    bool eight_bit;
    unsigned tolerance;
    int change;  // added to every channel of every pixel in the second frame
    bool skipped;
};

void PrintTo(const tolerance_case& c, std::ostream* os)
{
    *os << (c.eight_bit ? "8-bit" : "16-bit") << " tolerance " << c.tolerance << " change "
        << c.change;
}

class msvc_tolerance : public testing::TestWithParam<tolerance_case> {};

TEST_P(msvc_tolerance, skips_blocks_that_stay_within_it)
{
    const tolerance_case& c = GetParam();
    // A gray picture at 80 (5-bit level 10) and the same moved by the change.
    mm::palette grays(256);
    for (unsigned i = 0; i < 256; ++i)
        grays[i] = {uint8_t(i), uint8_t(i), uint8_t(i)};
    mm::indexed_picture first =
        test_pictures::with_rectangle(mm::indexed_picture(16, 8, 80), 0, 0, 8, 4, uint8_t(160));
    mm::indexed_picture second = first;
    for (uint8_t& p : second.pixels)
        p = uint8_t(p + c.change);
    mm::picture_frames source(std::vector<mm::indexed_picture>{first, second}, grays);
    mm::block_coder_settings settings;
    settings.tolerance = c.tolerance;
    std::unique_ptr<mm::frame_encoder> encoder;
    if (c.eight_bit)
        encoder = std::make_unique<mm::msvc8_encoder>(settings);
    else
        encoder = std::make_unique<mm::msvc16_encoder>(settings);
    decoded_movie movie = run(*encoder, source);
    ASSERT_EQ(movie.results[1].fault, "");
    for (block_kind kind : movie.results[1].kinds)
        EXPECT_EQ(kind == block_kind::skip, c.skipped);
}

INSTANTIATE_TEST_SUITE_P(
    cases, msvc_tolerance,
    testing::Values(tolerance_case{true, 0, 0, true}, tolerance_case{true, 0, 1, false},
                    tolerance_case{true, 3, 3, true}, tolerance_case{true, 3, 4, false},
                    // One 5-bit level (80 to 88) is 8 of 255 on the screen.
                    tolerance_case{false, 0, 7, true}, tolerance_case{false, 7, 8, false},
                    tolerance_case{false, 8, 8, true}));

// The error a quality allows a block, as the header states it: 0.32 levels of 255 a
// channel for each point below 100, squared, over three channels and 16 pixels.
double allowed_error(unsigned quality)
{
    const double level = 0.32 * (100 - quality);
    return 16 * 3 * level * level;
}

TEST(msvc_quality, lower_quality_gives_smaller_frames_within_its_error)
{
    // The test pattern's gradients and bands need every kind of block.
    mm::test_pattern pattern(96, 64, 1);
    size_t previous_size = SIZE_MAX;
    for (unsigned quality : {100u, 90u, 75u, 50u, 0u}) {
        mm::block_coder_settings settings;
        settings.quality = quality;
        mm::msvc16_encoder encoder(settings);
        decoded_movie movie = run(encoder, pattern);
        ASSERT_EQ(movie.results[0].fault, "") << "quality " << quality;
        EXPECT_LE(movie.data[0].size(), previous_size) << "quality " << quality;
        previous_size = movie.data[0].size();

        // The mean block error, in 8-bit levels from the 5-bit ones.
        const std::vector<uint16_t> source = words_of(pattern.rgb_frame(0));
        double error = 0;
        for (size_t i = 0; i < source.size(); ++i)
            for (int shift : {10, 5, 0}) {
                const double d =
                    8.0 * (((source[i] >> shift) & 31) - ((movie.pictures[0][i] >> shift) & 31));
                error += d * d;
            }
        const double blocks = double(source.size()) / 16;
        if (quality == 100)
            EXPECT_LT(error / blocks, allowed_error(90));
        else
            EXPECT_LE(error / blocks, allowed_error(quality)) << "quality " << quality;
    }
}

TEST(msvc_quality, eight_bit_blocks_take_fewer_colours_at_lower_quality)
{
    const mm::palette colours = mm::cube_palette();
    mm::test_pattern pattern(64, 64, 1);
    size_t previous_one_colour = 0;
    for (unsigned quality : {100u, 60u, 0u}) {
        mm::block_coder_settings settings;
        settings.quality = quality;
        mm::msvc8_encoder encoder(settings);
        decoded_movie movie = run(encoder, pattern);
        ASSERT_EQ(movie.results[0].fault, "");
        size_t one_colour = 0;
        for (block_kind kind : movie.results[0].kinds)
            one_colour += kind == block_kind::one;
        EXPECT_GE(one_colour, previous_one_colour) << "quality " << quality;
        previous_one_colour = one_colour;
        // Every index drawn is one of the palette's: nothing but entries reach the screen.
        for (uint16_t index : movie.pictures[0])
            ASSERT_LT(index, colours.size());
    }
    EXPECT_GT(previous_one_colour, 0u);
}

TEST(msvc_sizes, refuse_pictures_that_are_not_whole_blocks)
{
    for (auto [w, h] : {std::pair{6u, 4u}, std::pair{4u, 6u}, std::pair{2u, 2u}}) {
        mm::picture_frames source(std::vector<mm::indexed_picture>{mm::indexed_picture(w, h)},
                                  mm::cube_palette());
        mm::msvc16_encoder sixteen;
        mm::msvc8_encoder eight;
        for (mm::frame_encoder* encoder :
             {static_cast<mm::frame_encoder*>(&sixteen), static_cast<mm::frame_encoder*>(&eight)}) {
            try {
                mm::movie_from_source(source, *encoder);
                ADD_FAILURE() << w << " x " << h << " was accepted";
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find("multiples of 4"), std::string::npos)
                    << e.what();
            }
        }
    }
}

}  // namespace

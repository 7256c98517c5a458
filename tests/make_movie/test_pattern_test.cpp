// The built-in test pattern and movies made from a frame source.
#include <gtest/gtest.h>

#include "avi_writer/dib.h"
#include "avi_writer/encoders/uncompressed.h"
#include "avi_writer/movie_from_source.h"
#include "avi_writer/test_pattern.h"
#include "riff_test_reader.h"

namespace mm = avi_writer;

namespace {

constexpr uint8_t white = 0xFF;

// The frame number read back from the counter strip: 16 cells, most significant first.
unsigned read_counter(const mm::indexed_picture& p)
{
    unsigned n = 0;
    const uint32_t y = p.height / 8;
    for (unsigned cell = 0; cell < 16; ++cell) {
        const uint32_t x = uint32_t((2 * cell + 1) * uint64_t(p.width) / 32);  // cell centre
        n = n << 1 | (p.at(x, y) == white ? 1 : 0);
    }
    return n;
}

// Leftmost white pixel on the middle row: inside the moving square.
int64_t square_position(const mm::indexed_picture& p)
{
    for (uint32_t x = 0; x < p.width; ++x)
        if (p.at(x, p.height / 2) == white)
            return x;
    return -1;
}

TEST(test_pattern, counter_strip_shows_the_frame_number)
{
    for (unsigned n : {0u, 1u, 2u, 5u, 255u, 0xA005u, 0xFFFFu}) {
        mm::test_pattern pattern(64, 48, 70000);
        EXPECT_EQ(read_counter(pattern.indexed_frame(n)), n);
    }
    EXPECT_EQ(read_counter(mm::test_pattern(320, 200, 10).indexed_frame(9)), 9u);
}

TEST(test_pattern, same_frame_same_picture_and_the_square_moves)
{
    mm::test_pattern a(160, 120, 30), b(160, 120, 30);
    EXPECT_EQ(a.indexed_frame(7).pixels, b.indexed_frame(7).pixels);
    const int64_t first = square_position(a.indexed_frame(0));
    const int64_t later = square_position(a.indexed_frame(10));
    EXPECT_GE(first, 0);
    EXPECT_GT(later, first);
    // Across and back: the square stays inside the picture however many frames pass.
    for (size_t n = 0; n < 400; n += 7) {
        int64_t x = square_position(a.indexed_frame(n));
        EXPECT_GE(x, 0) << "frame " << n;
        EXPECT_LT(x + 120 / 4 - 2, 160) << "frame " << n;
    }
}

TEST(test_pattern, corners_differ_so_orientation_shows)
{
    struct size_case {
        uint32_t width, height;
    };
    for (size_case s : {size_case{2, 8}, size_case{5, 8}, size_case{7, 9}, size_case{160, 120},
                        size_case{320, 200}}) {
        mm::indexed_picture p = mm::test_pattern(s.width, s.height, 1).indexed_frame(0);
        const uint8_t corners[] = {p.at(0, 0), p.at(s.width - 1, 0), p.at(0, s.height - 1),
                                   p.at(s.width - 1, s.height - 1)};
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j)
                EXPECT_NE(corners[i], corners[j])
                    << s.width << "x" << s.height << " corners " << i << " and " << j;
    }
}

TEST(test_pattern, any_size_from_one_pixel)
{
    for (auto [w, h] :
         {std::pair{1u, 1u}, std::pair{1u, 300u}, std::pair{300u, 1u}, std::pair{3u, 2u}}) {
        mm::test_pattern pattern(w, h, 3);
        EXPECT_EQ(pattern.indexed_frame(2).pixels.size(), size_t(w) * h);
        EXPECT_EQ(pattern.rgb_frame(2).pixels.size(), size_t(w) * h);
    }
    EXPECT_THROW(mm::test_pattern(0, 10, 1), std::invalid_argument);
    EXPECT_THROW(mm::test_pattern(10, 0, 1), std::invalid_argument);
}

TEST(frame_period, rounds_to_whole_microseconds)
{
    EXPECT_EQ(mm::frame_period_us(15), 66667u);
    EXPECT_EQ(mm::frame_period_us(29.97), 33367u);
    EXPECT_EQ(mm::frame_period_us(1000), 1000u);
    EXPECT_EQ(mm::frame_period_us(0), 0u);
    EXPECT_EQ(mm::frame_period_us(-5), 0u);
    EXPECT_EQ(mm::frame_period_us(1e-9), 0xFFFFFFFFu);
}

TEST(movie_from_source, eight_bit_frames_carry_the_palette_and_changes)
{
    mm::test_pattern pattern(5, 3, 3);
    mm::uncompressed_encoder encoder(8);
    mm::source_options options;
    options.micro_sec_per_frame = 100000;
    mm::palette_change change;
    change.entries = mm::inverted(pattern.colours());
    options.palette_changes[1] = change;
    options.palette_changes[3] = change;  // past the last frame: not written
    mm::movie m = mm::movie_from_source(pattern, encoder, options);

    EXPECT_EQ(m.micro_sec_per_frame, 100000u);
    ASSERT_EQ(m.streams.size(), 1u);
    const auto& video = std::get<mm::video_format>(m.streams[0].format);
    EXPECT_EQ(video.width, 5u);
    EXPECT_EQ(video.height, 3u);
    EXPECT_EQ(video.bit_count, 8);
    EXPECT_EQ(video.colours, mm::cube_palette());
    ASSERT_EQ(m.records.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        const auto& chunks = m.records[n].chunks;
        ASSERT_EQ(chunks.size(), n == 1 ? 2u : 1u);
        EXPECT_EQ(chunks.back().id.text(), "00db");
        EXPECT_EQ(chunks.back().body, mm::encode_dib8(pattern.indexed_frame(n)));
    }
    EXPECT_EQ(m.records[1].chunks[0].id.text(), "00pc");
    EXPECT_EQ(m.records[1].chunks[0].body, mm::encode(change));
}

TEST(movie_from_source, true_colour_frames_carry_no_palette)
{
    for (uint16_t depth : {16, 24}) {
        mm::test_pattern pattern(5, 3, 2);
        mm::uncompressed_encoder encoder(depth);
        mm::movie m = mm::movie_from_source(pattern, encoder);
        const auto& video = std::get<mm::video_format>(m.streams[0].format);
        EXPECT_TRUE(video.colours.empty());
        EXPECT_EQ(video.bit_count, depth);
        const mm::bytes expected = depth == 16 ? mm::encode_dib16(pattern.rgb_frame(1))
                                               : mm::encode_dib24(pattern.rgb_frame(1));
        EXPECT_EQ(m.records[1].chunks[0].body, expected);
        EXPECT_EQ(riff_test::le32(mm::movie_stream_format(m, 0), 32), 0u) << "biClrUsed";
    }
    EXPECT_THROW(mm::uncompressed_encoder(12), std::invalid_argument);
}

}  // namespace

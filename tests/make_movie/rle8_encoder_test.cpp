// The RLE8 coder: frames that decode to their pictures, deltas over what did not change,
// and the exact bytes of small cases.
#include <gtest/gtest.h>

#include "avi_writer/encoders/rle8.h"
#include "avi_writer/picture_frames.h"
#include "avi_writer/test_pattern.h"
#include "reference_decoders.h"
#include "test_pictures.h"

namespace mm = avi_writer;

namespace {

struct round_trip_case {
    const char* name;
    std::function<std::vector<mm::indexed_picture>()> frames;
};

void PrintTo(const round_trip_case& c, std::ostream* os) { *os << c.name; }

std::vector<mm::indexed_picture> pattern_frames(uint32_t w, uint32_t h, size_t count)
{
    mm::test_pattern pattern(w, h, count);
    std::vector<mm::indexed_picture> frames;
    for (size_t n = 0; n < count; ++n)
        frames.push_back(pattern.indexed_frame(n));
    return frames;
}

class rle8_round_trip : public testing::TestWithParam<round_trip_case> {};

TEST_P(rle8_round_trip, every_frame_decodes_to_its_picture)
{
    const std::vector<mm::indexed_picture> frames = GetParam().frames();
    mm::picture_frames source(frames, mm::cube_palette());
    mm::rle8_encoder encoder;
    std::vector<uint8_t> screen(frames[0].pixels.size(), 0);
    for (size_t n = 0; n < frames.size(); ++n) {
        mm::encoded_frame frame = encoder.encode(source, n);
        ASSERT_EQ(reference::decode_rle8(frame.data, source.width(), source.height(), screen), "")
            << "frame " << n;
        ASSERT_EQ(screen, frames[n].pixels) << "frame " << n;
        EXPECT_EQ(frame.key_frame, n == 0) << "frame " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, rle8_round_trip,
    testing::Values(
        round_trip_case{"pattern_odd_size", [] { return pattern_frames(37, 23, 6); }},
        round_trip_case{"pattern_wider_than_a_run", [] { return pattern_frames(300, 10, 3); }},
        round_trip_case{"noise",
                        [] {
                            return std::vector<mm::indexed_picture>{
                                test_pictures::noise_indices(33, 9, 1),
                                test_pictures::noise_indices(33, 9, 2)};
                        }},
        // A change far up and far right: deltas longer than 255 columns and rows.
        round_trip_case{"far_change",
                        [] {
                            mm::indexed_picture still(600, 300, 3);
                            return std::vector<mm::indexed_picture>{
                                still,
                                test_pictures::with_rectangle(still, 590, 2, 3, 1, uint8_t(9)),
                                test_pictures::with_rectangle(still, 0, 299, 600, 1, uint8_t(9))};
                        }},
        round_trip_case{"one_pixel",
                        [] {
                            return std::vector<mm::indexed_picture>{mm::indexed_picture(1, 1, 4),
                                                                    mm::indexed_picture(1, 1, 5)};
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

struct bytes_case {
    const char* name;
    std::vector<mm::indexed_picture> frames;
    mm::bytes last_frame;
};

void PrintTo(const bytes_case& c, std::ostream* os) { *os << c.name; }

mm::indexed_picture row_of(std::vector<uint8_t> pixels)
{
    mm::indexed_picture p(uint32_t(pixels.size()), 1);
    p.pixels = std::move(pixels);
    return p;
}

class rle8_bytes : public testing::TestWithParam<bytes_case> {};

TEST_P(rle8_bytes, match_the_hand_worked_codes)
{
    const bytes_case& c = GetParam();
    mm::picture_frames source(c.frames, mm::cube_palette());
    mm::rle8_encoder encoder;
    mm::bytes last;
    for (size_t n = 0; n < source.frame_count(); ++n)
        last = encoder.encode(source, n).data;
    EXPECT_EQ(last, c.last_frame);
}

INSTANTIATE_TEST_SUITE_P(
    cases, rle8_bytes,
    testing::Values(
        // Three alike as an encoded run, three others as an absolute run with its pad byte.
        bytes_case{"absolute_run_with_pad",
                   {row_of({0x21, 0x21, 0x21, 0xA1, 0xA2, 0xA3})},
                   {0x03, 0x21, 0x00, 0x03, 0xA1, 0xA2, 0xA3, 0x00, 0x00, 0x00, 0x00, 0x01}},
        // Two of a kind and a single stay encoded runs: an absolute run needs three.
        bytes_case{
            "short_runs", {row_of({7, 7, 8})}, {0x02, 0x07, 0x01, 0x08, 0x00, 0x00, 0x00, 0x01}},
        bytes_case{"even_absolute_run",
                   {row_of({1, 2, 3, 4})},
                   {0x00, 0x04, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x01}},
        bytes_case{"runs_of_at_most_255",
                   {mm::indexed_picture(300, 1, 6)},
                   {0xFF, 0x06, 0x2D, 0x06, 0x00, 0x00, 0x00, 0x01}},
        // Rows bottom first: the top row (2) comes after the bottom one (1).
        bytes_case{
            "bottom_row_first",
            {test_pictures::with_rectangle(mm::indexed_picture(3, 2, 1), 0, 0, 3, 1, uint8_t(2))},
            {0x03, 0x01, 0x00, 0x00, 0x03, 0x02, 0x00, 0x00, 0x00, 0x01}},
        bytes_case{"unchanged_frame",
                   {mm::indexed_picture(8, 3, 5), mm::indexed_picture(8, 3, 5)},
                   {0x00, 0x01}},
        // Pixel 5 of the middle row changed: a delta of 5 right and 1 up, the pixel, the
        // end of its line and of the bitmap.
        bytes_case{
            "delta_to_a_change",
            {mm::indexed_picture(8, 3, 5),
             test_pictures::with_rectangle(mm::indexed_picture(8, 3, 5), 5, 1, 1, 1, uint8_t(9))},
            {0x00, 0x02, 0x05, 0x01, 0x01, 0x09, 0x00, 0x00, 0x00, 0x01}},
        // Two changes on one row far apart: a delta between them on the same row.
        bytes_case{"delta_within_a_row",
                   {mm::indexed_picture(20, 1, 5),
                    test_pictures::with_rectangle(
                        test_pictures::with_rectangle(mm::indexed_picture(20, 1, 5), 1, 0, 1, 1,
                                                      uint8_t(9)),
                        15, 0, 1, 1, uint8_t(9))},
                   {0x00, 0x02, 0x01, 0x00, 0x01, 0x09, 0x00, 0x02, 0x0D, 0x00, 0x01, 0x09, 0x00,
                    0x00, 0x00, 0x01}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(rle8_sizes, refuse_a_source_without_a_palette)
{
    mm::picture_frames source(std::vector<mm::indexed_picture>{mm::indexed_picture(4, 4)},
                              mm::palette{});
    mm::rle8_encoder encoder;
    EXPECT_THROW(encoder.check(source), std::invalid_argument);
}

}  // namespace

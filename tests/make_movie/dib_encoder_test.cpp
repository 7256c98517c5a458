// Uncompressed frame layouts: bottom row first, rows padded to 4 bytes, pixel encodings.
#include <gtest/gtest.h>

#include "avi_writer/dib.h"
#include "riff_test_reader.h"

namespace mm = avi_writer;

namespace {

struct stride_case {
    unsigned bits;
    uint32_t width;
    size_t stride;
};

void PrintTo(const stride_case& c, std::ostream* os)
{
    *os << c.width << " pixels of " << c.bits << " bits";
}

class dib_stride : public testing::TestWithParam<stride_case> {};

TEST_P(dib_stride, rounds_rows_up_to_four_bytes)
{
    // A row's bits are rounded up to whole groups of 32: 5 pixels of 24 bits are 15 bytes and give
    // 16, while 100 pixels of 8 bits fit exactly and stay 100.
    EXPECT_EQ(mm::dib_stride(GetParam().width, GetParam().bits), GetParam().stride);
}

INSTANTIATE_TEST_SUITE_P(cases, dib_stride,
                         testing::Values(stride_case{24, 5, 16}, stride_case{16, 3, 8},
                                         stride_case{8, 101, 104}, stride_case{8, 100, 100},
                                         stride_case{8, 1, 4}, stride_case{16, 2, 4},
                                         stride_case{24, 4, 12}, stride_case{24, 1, 4},
                                         stride_case{8, 0, 0}, stride_case{8, 320, 320}));

// A picture whose every pixel is different, with a colour that also names its place.
mm::rgb colour_at(uint32_t x, uint32_t y)
{
    // Steps of 8 keep neighbouring pixels apart even at 16 bits, where the lowest three bits of
    // each colour are dropped: (8 * x + 1) >> 3 is x again. The added 1, 2 and 3 tell the three
    // colours apart at 24 bits.
    return {uint8_t(8 * x + 1), uint8_t(8 * y + 2), uint8_t(8 * (x + y) + 3)};
}

struct layout_case {
    unsigned bits;
    uint32_t width;
    uint32_t height;
};

void PrintTo(const layout_case& c, std::ostream* os)
{
    *os << c.width << "x" << c.height << "x" << c.bits;
}

class dib_layout : public testing::TestWithParam<layout_case> {};

TEST_P(dib_layout, stores_rows_bottom_first_with_zero_padding)
{
    // The names bind in the order the members are declared: bits, width, height.
    const auto [bits, w, h] = GetParam();
    mm::rgb_picture colours(w, h);
    mm::indexed_picture indices(w, h);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            colours.at(x, y) = colour_at(x, y);
            // The highest index used is 16 + 100 = 116, in the picture of 101 x 2, so the value
            // fits a byte and can be compared below without a cast.
            indices.at(x, y) = uint8_t(16 * y + x);
        }
    // Any depth other than 8 or 16 is encoded as 24 bits, so a new depth in the cases needs a
    // branch here and in the checks below.
    mm::bytes frame = bits == 8    ? mm::encode_dib8(indices)
                      : bits == 16 ? mm::encode_dib16(colours)
                                   : mm::encode_dib24(colours);
    const size_t stride = (w * (bits / 8) + 3) / 4 * 4;
    // The loops index the frame by stride and height, so a frame of the wrong size must stop the
    // test first.
    ASSERT_EQ(frame.size(), stride * h);

    for (uint32_t j = 0; j < h; ++j) {
        const uint32_t y = h - 1 - j;  // stored row 0 is the picture's bottom row
        for (uint32_t x = 0; x < w; ++x) {
            const size_t at = j * stride + x * (bits / 8);
            const mm::rgb c = colour_at(x, y);
            if (bits == 8) {
                EXPECT_EQ(frame[at], 16 * y + x) << "pixel " << x << "," << y;
            } else if (bits == 16) {
                const uint16_t word = riff_test::le16(frame, at);
                // Red takes bits 10 to 14, green 5 to 9 and blue 0 to 4. Pixel 1,0 has the colour
                // 9, 2, 11, which shifts down to 1, 0, 1 and gives 0x0401.
                EXPECT_EQ(word, (c.red >> 3) << 10 | (c.green >> 3) << 5 | c.blue >> 3)
                    << "pixel " << x << "," << y;
            } else {
                EXPECT_EQ(frame[at], c.blue) << "pixel " << x << "," << y;
                EXPECT_EQ(frame[at + 1], c.green) << "pixel " << x << "," << y;
                EXPECT_EQ(frame[at + 2], c.red) << "pixel " << x << "," << y;
            }
        }
        // Runs from the end of the pixels to the end of the row: byte 15 alone for 5 pixels of 24
        // bits, bytes 101 to 103 for 101 pixels of 8 bits.
        for (size_t pad = j * stride + w * (bits / 8); pad < (j + 1) * stride; ++pad)
            EXPECT_EQ(frame[pad], 0) << "padding byte " << pad;
    }
}

INSTANTIATE_TEST_SUITE_P(cases, dib_layout,
                         testing::Values(layout_case{24, 5, 3}, layout_case{16, 3, 2},
                                         layout_case{8, 101, 2}, layout_case{8, 4, 3},
                                         layout_case{24, 4, 2}, layout_case{16, 1, 1}));

TEST(dib_layout_checks, refuses_a_picture_with_the_wrong_pixel_count)
{
    mm::indexed_picture indices(4, 2);
    // The members can be changed separately, so a picture can claim a size its pixels do not fill:
    // here 4 x 3 is 12 pixels against the 8 it was made with, and below 7 remain of 8.
    indices.height = 3;
    EXPECT_THROW(mm::encode_dib8(indices), std::invalid_argument);
    mm::rgb_picture colours(4, 2);
    colours.pixels.pop_back();
    EXPECT_THROW(mm::encode_dib16(colours), std::invalid_argument);
    EXPECT_THROW(mm::encode_dib24(colours), std::invalid_argument);
}

TEST(dib_layout_checks, thirty_two_bits_are_blue_green_red_and_a_zero)
{
    mm::rgb_picture picture(2, 2);
    picture.at(0, 0) = {1, 2, 3};
    picture.at(1, 0) = {4, 5, 6};
    picture.at(0, 1) = {7, 8, 9};
    picture.at(1, 1) = {10, 11, 12};
    // The row with y = 1 comes first, so the frame starts with 7, 8, 9 reversed. A pixel of 4
    // bytes needs no padding at the end of a row.
    EXPECT_EQ(mm::encode_dib32(picture),
              (mm::bytes{9, 8, 7, 0, 12, 11, 10, 0, 3, 2, 1, 0, 6, 5, 4, 0}));
}

struct packed_case {
    unsigned bits;
    uint32_t width;
    // Must hold one index for each pixel of the width, since the test reads that many.
    std::vector<uint8_t> bottom_row;  // the picture's two rows: this one, and all zeros above
    mm::bytes frame;
};

void PrintTo(const packed_case& c, std::ostream* os)
{
    *os << c.width << " pixels of " << c.bits << " bits";
}

class dib_packed : public testing::TestWithParam<packed_case> {};

TEST_P(dib_packed, packs_the_leftmost_pixel_into_the_top_bits)
{
    const packed_case& c = GetParam();
    mm::indexed_picture picture(c.width, 2);
    for (uint32_t x = 0; x < c.width; ++x)
        picture.at(x, 1) = c.bottom_row[x];
    EXPECT_EQ(mm::encode_dib_packed(picture, c.bits), c.frame);
}

// Three pixels of 4 bits, 1, 2, 3, give 0x12 0x30: the unused low half of the last byte is zero.
// The ten pixels of 1 bit split into 10110001 and 11, so 0xB1 0xC0, and at 2 bits 3, 2, 1, 0 make
// 0xE4. Each row is then padded to 4 bytes.
INSTANTIATE_TEST_SUITE_P(
    cases, dib_packed,
    testing::Values(packed_case{4, 3, {1, 2, 3}, {0x12, 0x30, 0, 0, 0, 0, 0, 0}},
                    packed_case{
                        1, 10, {1, 0, 1, 1, 0, 0, 0, 1, 1, 1}, {0xB1, 0xC0, 0, 0, 0, 0, 0, 0}},
                    packed_case{2, 5, {3, 2, 1, 0, 3}, {0xE4, 0xC0, 0, 0, 0, 0, 0, 0}},
                    // 40 pixels of 1 bit: 5 bytes, padded to 8.
                    packed_case{1,
                                40,
                                std::vector<uint8_t>(40, 1),
                                {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}));

TEST(dib_layout_checks, packed_indices_must_fit_their_bits)
{
    // The third argument fills the picture with one index. 16 needs five bits and 2 needs two, one
    // more than allowed in each call. In the last call the index 0 would fit, so it is the depth
    // of 3 that is refused.
    EXPECT_THROW(mm::encode_dib_packed(mm::indexed_picture(2, 1, 16), 4), std::invalid_argument);
    EXPECT_THROW(mm::encode_dib_packed(mm::indexed_picture(2, 1, 2), 1), std::invalid_argument);
    EXPECT_THROW(mm::encode_dib_packed(mm::indexed_picture(2, 1, 0), 3), std::invalid_argument);
}

TEST(dib_pixel_555, packs_the_top_five_bits_with_bit_15_clear)
{
    EXPECT_EQ(mm::pixel_555({255, 255, 255}), 0x7FFF);
    EXPECT_EQ(mm::pixel_555({255, 0, 0}), 0x7C00);
    EXPECT_EQ(mm::pixel_555({0, 255, 0}), 0x03E0);
    EXPECT_EQ(mm::pixel_555({0, 0, 255}), 0x001F);
    // The low three bits are cut off, not rounded: 7, 15 and 23 become 0, 1 and 2, though each is
    // just one short of the next step.
    EXPECT_EQ(mm::pixel_555({7, 15, 23}), (0 << 10) | (1 << 5) | 2);
}

}  // namespace

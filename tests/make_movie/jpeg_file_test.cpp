// JPEG pictures from files: every kind libjpeg writes decoded as libjpeg decodes it, and the
// files it cannot read, damaged, cut short or of a kind not shown, refused by name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "avi_writer/picture_file.h"
#include "jpeg_files.h"
#include "test_files.h"

namespace mm = avi_writer;
namespace fs = std::filesystem;

namespace {

// A picture of smooth ramps, red across, green down, blue against both, so that a swapped
// channel or a turned row is far from it.
jpeg_fixture ramps(uint32_t width, uint32_t height, jpeg_layout layout)
{
    // Width and height must be at least 2, since the ramps divide by one less than each.
    jpeg_fixture f;
    f.width = width;
    f.height = height;
    f.layout = layout;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The ramp reaches both ends of the range: in a width of 40, x = 0 gives 0, x = 13
            // gives 13 * 255 / 39 = 85 and x = 39 gives 255. Blue runs the other way, from 255 at
            // the top left to 0 at the bottom right.
            const uint8_t red = uint8_t(x * 255 / (width - 1));
            const uint8_t green = uint8_t(y * 255 / (height - 1));
            const uint8_t blue = uint8_t(255 - (red + green) / 2);
            // Gray keeps one sample a pixel, the ramp across, so its rows are all alike.
            if (layout == jpeg_layout::gray) {
                f.samples.push_back(red);
            } else if (layout == jpeg_layout::cmyk) {
                // Inks are the complements of the colours, with no black: four samples a pixel.
                f.samples.insert(f.samples.end(), {uint8_t(255 - red), uint8_t(255 - green),
                                                   uint8_t(255 - blue), 0});
            } else {
                f.samples.insert(f.samples.end(), {red, green, blue});
            }
        }
    return f;
}

struct jpeg_case {
    const char* name;
    uint32_t width, height;
    jpeg_layout layout;
    bool progressive = false;
    bool arithmetic = false;
};

class picture_jpeg : public testing::TestWithParam<jpeg_case> {};

// The same bytes go two ways, through the file reader and through decode_jpeg, and the pixels must
// agree exactly; a looser comparison with the samples that were encoded follows.
TEST_P(picture_jpeg, decodes_as_libjpeg_does_gray_in_three_equal_channels)
{
    const jpeg_case& c = GetParam();
    jpeg_fixture fixture = ramps(c.width, c.height, c.layout);
    fixture.progressive = c.progressive;
    fixture.arithmetic = c.arithmetic;
    const std::vector<uint8_t> file = encode_jpeg(fixture);
    ASSERT_FALSE(file.empty());
    const fs::path path = scratch_folder("jpeg-kinds") / "picture.jpg";
    write_bytes(path, file);

    const mm::picture_header header = mm::read_picture_header(path.string());
    EXPECT_EQ(header.width, c.width);
    EXPECT_EQ(header.height, c.height);
    EXPECT_FALSE(header.indexed);
    const mm::loaded_picture p = mm::read_picture(path.string());
    const decoded_jpeg reference = decode_jpeg(file);
    // The sizes are asserted, not just expected, because the loop below indexes both arrays by
    // them.
    ASSERT_EQ(reference.rgb.size(), size_t(c.width) * c.height * 3);
    ASSERT_EQ(p.colours.width, c.width);
    ASSERT_EQ(p.colours.height, c.height);
    ASSERT_EQ(p.colours.pixels.size(), size_t(c.width) * c.height);
    int far = 0;
    for (size_t i = 0; i < p.colours.pixels.size(); ++i) {
        const mm::rgb got = p.colours.pixels[i];
        ASSERT_EQ(got, (mm::rgb{reference.rgb[3 * i], reference.rgb[3 * i + 1],
                                reference.rgb[3 * i + 2]}))
            << "pixel " << i;
        // Near the picture that was written, whatever libjpeg makes of it.
        const size_t s = c.layout == jpeg_layout::gray ? i : 3 * i;
        const int red = fixture.samples[s];
        const int green = c.layout == jpeg_layout::gray ? red : fixture.samples[s + 1];
        const int blue = c.layout == jpeg_layout::gray ? red : fixture.samples[s + 2];
        // JPEG is lossy, so a channel may be off by up to 24. Pixels beyond that are counted and
        // reported once after the loop, rather than in a failure for each.
        far += std::abs(got.red - red) > 24 || std::abs(got.green - green) > 24 ||
               std::abs(got.blue - blue) > 24;
    }
    EXPECT_EQ(far, 0);
    EXPECT_FALSE(p.indices);
}

// 13 x 7 and 21 x 9 do not fill whole 8 x 8 blocks, and 24 rows do not fill whole 16-row units at
// 4:2:0, so cropping at the edges is covered too. The names become parts of test names, where
// gtest takes letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    kinds, picture_jpeg,
    testing::Values(jpeg_case{"colour_4_2_0", 40, 24, jpeg_layout::ycbcr_420},
                    jpeg_case{"colour_4_4_4_odd_size", 13, 7, jpeg_layout::ycbcr_444},
                    jpeg_case{"rgb_colour_space", 16, 16, jpeg_layout::rgb},
                    jpeg_case{"gray", 21, 9, jpeg_layout::gray},
                    jpeg_case{"progressive", 40, 24, jpeg_layout::ycbcr_420, true},
                    jpeg_case{"arithmetic_coded", 40, 24, jpeg_layout::ycbcr_420, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The frame header's size fields, after the marker (FF C0 to FF C2), its length and the
// sample precision.
void set_size(std::vector<uint8_t>& file, uint16_t width, uint16_t height)
{
    // The search starts past the two-byte start-of-image marker, and its bound keeps at + 8, the
    // last byte written, inside the file.
    for (size_t at = 2; at + 9 < file.size(); ++at)
        if (file[at] == 0xFF && file[at + 1] >= 0xC0 && file[at + 1] <= 0xC2) {
            // Height comes before width, both high byte first: a width of 4097 is written as 0x10,
            // 0x01.
            file[at + 5] = uint8_t(height >> 8);
            file[at + 6] = uint8_t(height);
            file[at + 7] = uint8_t(width >> 8);
            file[at + 8] = uint8_t(width);
            return;
        }
    // The failure is recorded but does not stop the caller, which goes on with the file unchanged.
    ADD_FAILURE() << "no frame header";
}

// Where the entropy-coded data of the first scan starts: after the start-of-scan segment.
size_t scan_data(const std::vector<uint8_t>& file)
{
    for (size_t at = 2; at + 4 < file.size(); ++at)
        if (file[at] == 0xFF && file[at + 1] == 0xDA)
            return at + 2 + (size_t(file[at + 2]) << 8 | file[at + 3]);
    ADD_FAILURE() << "no scan";
    return 0;
}

TEST(picture_jpeg_errors, name_the_file_and_the_fault)
{
    const std::vector<uint8_t> whole = encode_jpeg(ramps(64, 48, jpeg_layout::ycbcr_420));
    ASSERT_FALSE(whole.empty());
    const size_t data = scan_data(whole);
    // All the headers and the first half of the coded data stay, so the header still reads and the
    // fault shows up in decoding.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(data + (whole.size() - data) / 2));
    // An end-of-image marker in the midst of the coded data.
    std::vector<uint8_t> damaged = whole;
    // In coded data a plain 0xFF byte is followed by a zero, so 0xFF 0xD9 is taken for a marker
    // and the scan ends early.
    damaged[data + 20] = 0xFF;
    damaged[data + 21] = 0xD9;
    std::vector<uint8_t> huge = whole;
    // One past the largest side that is read; the height is left as it was.
    set_size(huge, 4097, 48);
    std::vector<uint8_t> empty = whole;
    set_size(empty, 64, 0);
    jpeg_fixture scans = ramps(16, 16, jpeg_layout::ycbcr_444);
    scans.scan_a_bit = true;
    struct bad_case {
        const char* name;
        std::vector<uint8_t> file;
        const char* message;
        bool header_reads;  // the fault lies past the header
    };
    const bad_case cases[] = {
        {"cut short", cut, "not a readable JPEG: Premature end of JPEG file", true},
        {"damaged", damaged, "not a readable JPEG: Corrupt JPEG data", true},
        {"no header after the start",
         {0xFF, 0xD8, 0xFF, 'h', 'e', 'l', 'l', 'o'},
         "not a readable JPEG",
         false},
        {"wider than read", huge, "a picture of 4097 x 48 pixels; from 1 to 4096 a side", false},
        {"no rows", empty, "not a readable JPEG: Empty JPEG image", false},
        // Each scan a pass over the picture: thousands would keep the decoder busy.
        {"2,090 scans", encode_jpeg(scans), "not a readable JPEG: more than 1000 scans", true},
        {"cmyk", encode_jpeg(ramps(8, 8, jpeg_layout::cmyk)),
         "not a readable JPEG: a CMYK picture; gray and colour (YCbCr, RGB) ones are read", false},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = scratch_folder("jpeg-errors") / "bad.jpg";
        write_bytes(path, c.file);
        // Both readers get the same file, since a fault in the header must stop both, while one
        // further on may go unseen by the header reader.
        for (bool header_only : {false, true}) {
            try {
                if (header_only)
                    mm::read_picture_header(path.string());
                else
                    mm::read_picture(path.string());
                // Reached when nothing was thrown, which passes for a header-only read of a row
                // that has header_reads set. A full read that gets here fails.
                EXPECT_TRUE(header_only && c.header_reads) << "read";
            } catch (const std::invalid_argument& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos) << e.what();
            }
        }
    }
}

}  // namespace

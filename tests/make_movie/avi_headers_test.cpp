// The header records byte for byte: every field at its published offset, little-endian.
#include <gtest/gtest.h>

#include "avi_writer/avi_headers.h"
#include "riff_test_reader.h"

namespace mm = avi_writer;
using riff_test::le16;
using riff_test::le32;
using riff_test::text4;

namespace {

struct field {
    size_t offset;
    // Any width other than 2 is read as four bytes.
    int width;  // 2 or 4
    uint32_t value;
};

// The size check is an ASSERT, so a record of the wrong size ends this helper before any field is
// read past its end. It ends only the helper: the calling test carries on after it.
void expect_fields(const mm::bytes& record, size_t size, const std::vector<field>& fields)
{
    ASSERT_EQ(record.size(), size);
    for (const field& f : fields) {
        uint32_t got = f.width == 2 ? le16(record, f.offset) : le32(record, f.offset);
        EXPECT_EQ(got, f.value) << "field at offset " << f.offset;
    }
}

TEST(avi_headers, main_header_fields_in_order)
{
    mm::main_header h;
    // Each field gets a value ending in its own place in the record, so two swapped fields give
    // two failures that name their offsets.
    h.micro_sec_per_frame = 0x11111101;
    h.max_bytes_per_sec = 0x11111102;
    h.padding_granularity = 0x11111103;
    h.flags = 0x11111104;
    h.total_frames = 0x11111105;
    h.initial_frames = 0x11111106;
    h.streams = 0x11111107;
    h.suggested_buffer_size = 0x11111108;
    h.width = 0x11111109;
    h.height = 0x1111110A;
    h.reserved = {0x1111110B, 0x1111110C, 0x1111110D, 0x1111110E};
    std::vector<field> fields;
    // Field i stands at offset 4 * i: for i = 3 that is offset 12 with 0x11111104, the flags.
    // Fourteen fields of 4 bytes fill the 56 bytes, so no byte goes unchecked.
    for (uint32_t i = 0; i < 14; ++i)
        fields.push_back({4 * i, 4, 0x11111101 + i});
    expect_fields(mm::encode(h), 56, fields);
}

TEST(avi_headers, stream_header_fields_in_order)
{
    mm::stream_header h;
    h.type = "vids";
    h.handler = "msvc";
    h.flags = 0x22222201;
    // Priority and language are the two 16-bit fields before the frame. They share bytes 12 to 15,
    // which keeps every later 32-bit field on a multiple of 4.
    h.priority = 0x3302;
    h.language = 0x3303;
    h.initial_frames = 0x22222204;
    h.scale = 0x22222205;
    h.rate = 0x22222206;
    h.start = 0x22222207;
    h.length = 0x22222208;
    h.suggested_buffer_size = 0x22222209;
    h.quality = 0x2222220A;
    h.sample_size = 0x2222220B;
    // The negative sides check that each is stored as a 16-bit two's complement word: -1 reads
    // back as 0xFFFF and -200 as 0xFF38.
    h.frame = {-1, 2, 320, -200};
    mm::bytes record = mm::encode(h);
    EXPECT_EQ(text4(record, 0), "vids");
    EXPECT_EQ(text4(record, 4), "msvc");
    expect_fields(record, 56,
                  {{8, 4, 0x22222201},
                   {12, 2, 0x3302},
                   {14, 2, 0x3303},
                   {16, 4, 0x22222204},
                   {20, 4, 0x22222205},
                   {24, 4, 0x22222206},
                   {28, 4, 0x22222207},
                   {32, 4, 0x22222208},
                   {36, 4, 0x22222209},
                   {40, 4, 0x2222220A},
                   {44, 4, 0x2222220B},
                   {48, 2, 0xFFFF},
                   {50, 2, 2},
                   {52, 2, 320},
                   {54, 2, uint16_t(-200)}});
}

TEST(avi_headers, bitmap_header_fields_in_order)
{
    mm::bitmap_info_header h;
    h.width = 160;
    h.height = -120;
    h.bit_count = 16;
    h.compression = 0x4356534D;
    h.size_image = 0x44444407;
    h.x_pels_per_meter = 0x44444408;
    h.y_pels_per_meter = 0x44444409;
    h.clr_used = 236;
    h.clr_important = 0x4444440B;
    // The 40 at offset 0 and the 1 at offset 12 are not set above, so they must come from the
    // header's defaults or from the encoder. The height of -120 reads back unsigned as 0xFFFFFF88.
    expect_fields(mm::encode(h), 40,
                  {{0, 4, 40},
                   {4, 4, 160},
                   {8, 4, uint32_t(-120)},
                   {12, 2, 1},
                   {14, 2, 16},
                   {16, 4, 0x4356534D},
                   {20, 4, 0x44444407},
                   {24, 4, 0x44444408},
                   {28, 4, 0x44444409},
                   {32, 4, 236},
                   {36, 4, 0x4444440B}});
}

TEST(avi_headers, wave_format_fields_in_order)
{
    // The rates agree with each other: 2 channels of 8 bits make a block of 2 bytes, and 22050
    // blocks a second make 44100 bytes. The format tag 1 at offset 0 is not set here.
    mm::pcm_wave_format f;
    f.channels = 2;
    f.samples_per_sec = 22050;
    f.avg_bytes_per_sec = 44100;
    f.block_align = 2;
    f.bits_per_sample = 8;
    expect_fields(mm::encode(f), 16,
                  {{0, 2, 1}, {2, 2, 2}, {4, 4, 22050}, {8, 4, 44100}, {12, 2, 2}, {14, 2, 8}});
}

// The palette follows the 40 bytes as blue, green, red, 0 for each colour written, whatever
// biClrUsed claims, so a format can list more or fewer colours than it says.
TEST(avi_headers, video_format_palette_entries)
{
    struct palette_case {
        uint32_t clr_used;
        size_t colours_written;
    };
    for (palette_case c :
         {palette_case{2, 2}, palette_case{256, 3}, palette_case{1, 4}, palette_case{0, 0}}) {
        mm::palette colours;
        // The three colour levels start 0x10 apart, so a swapped order cannot pass. Entry 2 has
        // red 0x12, green 0x22 and blue 0x32, and must be stored as 32 22 12 00.
        for (size_t i = 0; i < c.colours_written; ++i)
            colours.push_back({uint8_t(0x10 + i), uint8_t(0x20 + i), uint8_t(0x30 + i)});
        mm::bitmap_info_header h;
        h.clr_used = c.clr_used;
        mm::bytes format = mm::encode_video_format(h, colours);
        // This has to hold before the loop takes pointers into the palette. The case that claims
        // 256 colours and writes 3 gives 40 + 12 = 52 bytes.
        ASSERT_EQ(format.size(), 40 + 4 * c.colours_written) << "clr_used " << c.clr_used;
        EXPECT_EQ(le32(format, 32), c.clr_used);
        for (size_t i = 0; i < c.colours_written; ++i) {
            const uint8_t* entry = &format[40 + 4 * i];
            EXPECT_EQ(entry[0], 0x30 + i) << "blue of entry " << i;
            EXPECT_EQ(entry[1], 0x20 + i) << "green of entry " << i;
            EXPECT_EQ(entry[2], 0x10 + i) << "red of entry " << i;
            EXPECT_EQ(entry[3], 0) << "reserved byte of entry " << i;
        }
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>

#include "avi/headers.h"
#include "avi/movie_state.h"
#include "avi_writer/avi_headers.h"
#include "avi_writer/bytes.h"
#include "machine_fixture.h"

namespace {

namespace mm = avi_writer;

TEST(centring, offsets_of_the_picture)
{
    const uint16_t cases[][4] = {
        {160, 120, 12880, 50960},
        {320, 200, 0, 63680},
        {161, 121, 12559, 50959},
        {1, 1, 99 * 320 + 159, 99 * 320 + 159},
    };
    for (const auto& c : cases) {
        movie_state.frame_width = c[0];
        movie_state.frame_height = c[1];
        centre_picture();
        EXPECT_EQ(movie_state.top_left_offset, c[2]) << c[0] << "x" << c[1];
        EXPECT_EQ(movie_state.bottom_row_offset, c[3]) << c[0] << "x" << c[1];
    }
}

// A chunk's body followed by a marker, so a test can tell where the reader left the file.
mm::bytes with_marker(mm::bytes body)
{
    if (body.size() & 1)
        body.push_back(0);
    for (uint8_t c : {'N', 'E', 'X', 'T'})
        body.push_back(c);
    return body;
}

void expect_at_marker(movie_file* file)
{
    char next[4] = {};
    movie_read(file, next, 4);
    EXPECT_EQ(std::string(next, 4), "NEXT");
}

TEST(avih, geometry_and_frame_period)
{
    boot_simulated();
    const uint32_t periods[][2] = {
        {66666, 66}, {999, 0}, {1000, 1}, {0xFFFFFFFF, (0xFFFFFFFFu / 1000) & 0xFFFF}};
    for (const auto& p : periods) {
        mm::main_header header;
        header.micro_sec_per_frame = p[0];
        header.total_frames = 0x12345;
        header.width = 160;
        header.height = 120;
        movie_file* file = open_movie_bytes(with_marker(mm::encode(header)));
        read_avih(file, 56);
        expect_at_marker(file);
        movie_close(file);
        EXPECT_EQ(movie_state.frame_period_ms, p[1]);
        EXPECT_EQ(movie_state.total_frames, 0x2345);
        EXPECT_EQ(movie_state.main_header.micro_sec_per_frame, p[0]);
        EXPECT_EQ(movie_state.top_left_offset, 12880);
    }
}

mm::bytes stream_header_bytes(const char* type, const char* handler, uint32_t buffer_size)
{
    mm::stream_header header;
    header.type = mm::fourcc::from_text(type);
    header.handler = mm::fourcc(static_cast<uint8_t>(handler[0]), static_cast<uint8_t>(handler[1]),
                                static_cast<uint8_t>(handler[2]), static_cast<uint8_t>(handler[3]));
    header.suggested_buffer_size = buffer_size;
    return mm::encode(header);
}

TEST(strh, codec_is_lower_cased_and_the_buffer_allocated)
{
    boot_simulated();
    struct codec_case {
        const char handler[5];
        const char expected[5];
    };
    const codec_case cases[] = {{"MSVC", "msvc"},
                                {"RLE ", "rle "},
                                {"cvid", "cvid"},
                                {{'a', 'B', 0, 'x'}, {'a', 'b', 0, 0}},
                                {{0, 0, 0, 0}, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        movie_file* file =
            open_movie_bytes(with_marker(stream_header_bytes("vids", c.handler, 5000)));
        read_strh(file, 56);
        expect_at_marker(file);
        movie_close(file);
        EXPECT_EQ(std::memcmp(movie_state.codec_fourcc, c.expected, 5), 0) << c.handler;
        EXPECT_EQ(movie_state.frame_buffer_size, 5000u);
        ASSERT_NE(movie_state.frame_buffer, nullptr);
        EXPECT_GE(movie_state.frame_buffer_room, 0x10000u);
    }
}

TEST(strh, audio_header_leaves_the_video_alone)
{
    boot_simulated();
    movie_file* file = open_movie_bytes(with_marker(stream_header_bytes("auds", "\0\0\0\0", 5000)));
    read_strh(file, 56);
    expect_at_marker(file);
    EXPECT_EQ(movie_state.frame_buffer, nullptr);
    EXPECT_EQ(movie_state.codec_fourcc[0], 0);
    EXPECT_TRUE(std::memcmp(movie_state.stream_header.fcc_type, "auds", 4) == 0);
}

mm::bytes video_format_bytes(uint16_t bit_count, uint32_t clr_used, int entries, size_t extra = 0)
{
    mm::bitmap_info_header header;
    header.bit_count = bit_count;
    header.clr_used = clr_used;
    mm::bytes body = mm::encode(header);
    for (int i = 0; i < entries; ++i)
        for (uint8_t b : {static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i),
                          static_cast<uint8_t>(255 - i), uint8_t{0}})
            body.push_back(b);  // blue, green, red, reserved
    body.resize(body.size() + extra, 0xEE);
    return body;
}

struct strf_case {
    const char* name;
    uint16_t bit_count;
    uint32_t clr_used;
    int entries_written;
    size_t extra;
    bool dac_loaded;
    int entries_from_file;
};

TEST(strf, colour_table_reaches_the_dac)
{
    const strf_case cases[] = {
        {"256 colours", 8, 256, 256, 0, true, 256},
        {"236 colours, the rest black", 8, 236, 236, 0, true, 236},
        {"no colour count reads nothing", 8, 0, 16, 0, true, 0},
        {"a count beyond 256 stores only 256", 8, 300, 300, 0, true, 256},
        {"a count beyond the chunk reads what it holds", 8, 1000, 10, 0, true, 10},
        {"an odd chunk with its pad", 4, 16, 16, 3, true, 16},
        {"16 bits leave the fixed palette", 16, 256, 256, 0, false, 0},
        {"24 bits leave the fixed palette", 24, 16, 16, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boot_simulated();
        const uint8_t before[3] = {1, 2, 3};
        for (int i = 0; i < 256; ++i)
            load_dac_block(static_cast<uint16_t>(i), 1, before);
        const mm::bytes body =
            video_format_bytes(c.bit_count, c.clr_used, c.entries_written, c.extra);
        movie_file* file = open_movie_bytes(with_marker(body));
        read_strf(file, static_cast<uint32_t>(body.size()));
        expect_at_marker(file);
        movie_close(file);
        EXPECT_EQ(movie_state.bit_count, c.bit_count);
        const auto& dac = machine_dac();
        for (int i = 0; i < 256; ++i) {
            uint8_t expected[3] = {1, 2, 3};
            if (c.dac_loaded) {
                const bool from_file = i < c.entries_from_file;
                expected[0] = from_file ? static_cast<uint8_t>((255 - i) >> 2) : 0;
                expected[1] = from_file ? static_cast<uint8_t>(((2 * i) & 0xFF) >> 2) : 0;
                expected[2] = from_file ? static_cast<uint8_t>(i >> 2) : 0;
            }
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(dac[3 * i + k], expected[k]) << "register " << i << " component " << k;
        }
    }
}

TEST(strf, size_chooses_the_branch)
{
    boot_simulated();
    // A 40-byte audio format is read as a video format: bytes 14 and 15 give the depth.
    mm::bytes audio_as_video(40, 0);
    audio_as_video[14] = 0x34;
    audio_as_video[15] = 0x12;
    movie_file* file = open_movie_bytes(with_marker(audio_as_video));
    read_strf(file, 40);
    expect_at_marker(file);
    movie_close(file);
    EXPECT_EQ(movie_state.bit_count, 0x1234);

    // Shorter than 40: the audio format, whatever its length, leaves the walk in step.
    for (uint32_t length : {0u, 7u, 14u, 16u, 18u, 21u}) {
        movie_state.bit_count = 0;
        file = open_movie_bytes(with_marker(mm::bytes(length, 0x22)));
        read_strf(file, length);
        expect_at_marker(file);
        movie_close(file);
        EXPECT_EQ(movie_state.bit_count, 0) << length;
    }
}

TEST(strf, report_mode_leaves_the_dac_alone)
{
    boot_simulated();
    movie_state.info_only = 1;
    const auto before = machine_dac();
    const mm::bytes body = video_format_bytes(8, 256, 256);
    movie_file* file = open_movie_bytes(body);
    read_strf(file, static_cast<uint32_t>(body.size()));
    EXPECT_EQ(machine_dac(), before);
    EXPECT_EQ(movie_state.bit_count, 8);
}

}  // namespace

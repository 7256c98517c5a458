#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "avi/data_dispatch.h"
#include "avi/headers.h"
#include "avi/movie_state.h"
#include "avi/riff_walker.h"
#include "avi_writer/movie.h"
#include "avi_writer/palette.h"
#include "avi_writer/riff.h"
#include "machine_fixture.h"

namespace {

namespace mm = avi_writer;

struct dispatch_fixture {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(frame_buffer_least_room);

    explicit dispatch_fixture(uint16_t width = 4, uint16_t height = 1)
    {
        boot_simulated();
        movie_state = movie_state_record{};
        std::memcpy(movie_state.codec_fourcc, "rle ", 5);
        movie_state.frame_width = width;
        movie_state.frame_height = height;
        movie_state.bit_count = 8;
        centre_picture();
        movie_state.frame_buffer = buffer.data();
        movie_state.frame_buffer_room = frame_buffer_least_room;
        movie_state.frame_period_ms = 100;
    }

    // The chunks as the body of a 'rec ' list, walked by read_rec; then a marker.
    static void walk_record(const std::vector<mm::node>& chunks)
    {
        mm::bytes data;
        for (const auto& chunk : chunks)
            chunk.append_to(data);
        const uint32_t size = static_cast<uint32_t>(data.size());
        for (uint8_t c : {'N', 'E', 'X', 'T'})
            data.push_back(c);
        movie_file* file = open_movie_bytes(data);
        read_rec(file, size);
        char next[4] = {};
        movie_read(file, next, 4);
        EXPECT_EQ(std::string(next, 4), "NEXT");
        movie_close(file);
    }
};

uint8_t picture_pixel(int x) { return screen_memory[movie_state.bottom_row_offset + x]; }

TEST(dispatch, chunk_types_reach_their_handlers)
{
    dispatch_fixture fixture;
    movie_state.fast_mode = 1;
    mm::palette_change change;
    change.first = 9;
    change.entries = {{252, 252, 252}};
    dispatch_fixture::walk_record({
        mm::chunk("00iv", {}),  // the notice, drawn over the picture first
        mm::chunk("00db", {1, 2, 3, 4}),
        mm::chunk("01dc", {0x00, 0x00}),  // an empty RLE frame of another stream
        mm::chunk("00xx", {5}),
        mm::chunk("00rt", {}),
        mm::chunk("00dx", {0x00, 0x01}),
        mm::chunk("00pc", mm::encode(change)),
        mm::chunk("01wb", {0x80, 0x80, 0x80}),
        mm::chunk("00zz", {0xFF, 0xFF, 0xFF}),
        mm::chunk("JUNK", {0xFF}),
        mm::list("rec ", {mm::chunk("00db", {9, 9, 9, 9})}),
    });
    EXPECT_EQ(movie_state.frame_number, 6);
    // The 'db' frame was drawn; the list's frame inside the record was not.
    EXPECT_EQ(picture_pixel(0), 1);
    EXPECT_EQ(picture_pixel(3), 4);
    EXPECT_EQ(machine_dac()[27], 63);
}

TEST(dispatch, odd_chunk_is_read_with_its_pad_byte)
{
    dispatch_fixture fixture(3, 1);
    dispatch_fixture::walk_record({mm::chunk("00db", {7, 8, 9}), mm::chunk("00db", {4, 5, 6})});
    EXPECT_EQ(movie_state.chunk_length, 3u);
    EXPECT_EQ(picture_pixel(0), 4);
    EXPECT_EQ(picture_pixel(2), 6);
}

TEST(dispatch, late_frames_on_disk_are_skipped_and_on_cdrom_read_but_not_drawn)
{
    for (uint16_t cdrom : {0, 1}) {
        SCOPED_TRACE(cdrom);
        dispatch_fixture fixture;
        movie_state.cdrom_mode = cdrom;
        std::memset(fixture.buffer.data(), 0x77, 8);
        // The first frame starts the schedule at 0; then the clock is set 1 s on, five
        // periods past the next due time: the second frame is late.
        dispatch_fixture::walk_record({mm::chunk("00db", {1, 1, 1, 1})});
        for (int i = 0; i < 1000; ++i)
            wait_1ms();
        dispatch_fixture::walk_record({mm::chunk("00db", {2, 2, 2, 2})});
        EXPECT_EQ(movie_state.frame_number, 2);
        EXPECT_EQ(picture_pixel(0), 1);
        EXPECT_EQ(fixture.buffer[0], cdrom ? 2 : 1);
        EXPECT_EQ(movie_state.chunk_length, 4u);
    }
}

TEST(dispatch, oversized_frame_is_passed_over_in_step)
{
    dispatch_fixture fixture;
    movie_state.fast_mode = 1;
    dispatch_fixture::walk_record(
        {mm::chunk("00db", mm::bytes(frame_buffer_least_room + 3001, 0x42)),
         mm::chunk("00db", {3, 3, 3, 3})});
    EXPECT_EQ(movie_state.frame_number, 2);
    EXPECT_EQ(picture_pixel(0), 3);
}

TEST(dispatch, frame_without_a_video_header_is_counted_and_passed_over)
{
    dispatch_fixture fixture;
    movie_state.frame_buffer = nullptr;
    movie_state.frame_buffer_room = 0;
    dispatch_fixture::walk_record(
        {mm::chunk("00dc", {1, 2, 3}), mm::chunk("00pc", {0, 1, 0, 0, 255, 0, 0, 0})});
    EXPECT_EQ(movie_state.frame_number, 1);
}

TEST(dispatch, picture_larger_than_the_screen_is_not_drawn_in_report_mode)
{
    // Report mode lets such a header through, and a 'rec ' list inside 'hdrl' brings its
    // frames to the dispatch; the notice would draw 400 columns at wrapped offsets.
    dispatch_fixture fixture(400, 2);
    movie_state.info_only = 1;
    movie_state.fast_mode = 1;
    std::memcpy(movie_state.codec_fourcc, "cvid", 5);
    std::memset(screen_memory, 0x11, 0x10000);
    dispatch_fixture::walk_record({mm::chunk("00dc", {1, 2})});
    EXPECT_EQ(movie_state.frame_number, 1);
    EXPECT_EQ(std::count(screen_memory, screen_memory + 0x10000, 0x11), 0x10000);
}

TEST(dispatch, break_request_ends_playback_at_the_next_video_chunk)
{
    dispatch_fixture fixture;
    movie_state.break_requested = 1;
    EXPECT_EXIT(dispatch_fixture::walk_record({mm::chunk("00db", {1, 2, 3, 4})}),
                testing::ExitedWithCode(0), "");
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>

#include "avi/headers.h"
#include "avi/movie_state.h"
#include "avi_writer/palette.h"
#include "machine_fixture.h"
#include "video/screen.h"

namespace {

namespace mm = avi_writer;

std::array<uint8_t, 3> dac_entry(int i)
{
    const auto& dac = machine_dac();
    return {dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]};
}

TEST(fixed_palettes, cube_and_gray_entries)
{
    boot_simulated();
    load_cube_palette();
    const std::pair<int, std::array<uint8_t, 3>> cube[] = {
        {0x00, {0, 0, 0}},  {0xFF, {63, 63, 63}}, {0xE0, {63, 0, 0}}, {0x1C, {0, 63, 0}},
        {0x03, {0, 0, 63}}, {0x92, {36, 36, 42}}, {0x25, {9, 9, 21}},
    };
    for (const auto& [index, rgb] : cube)
        EXPECT_EQ(dac_entry(index), rgb) << index;
    load_gray_palette();
    const std::pair<int, uint8_t> gray[] = {{0, 0}, {3, 0}, {4, 1}, {200, 50}, {255, 63}};
    for (const auto& [index, level] : gray)
        EXPECT_EQ(dac_entry(index), (std::array<uint8_t, 3>{level, level, level})) << index;
}

TEST(fixed_palettes, report_mode_uploads_nothing)
{
    boot_simulated();
    movie_state.info_only = 1;
    const auto before = machine_dac();
    load_cube_palette();
    load_gray_palette();
    EXPECT_EQ(machine_dac(), before);
}

TEST(video_modes, graphics_mode_clears_the_screen)
{
    boot_simulated();
    enter_graphics_mode();
    std::memset(screen_memory, 0x55, 0x10000);
    enter_graphics_mode();
    EXPECT_EQ(machine_video_mode(), 0x13);
    for (int i = 0; i < 64000; ++i)
        ASSERT_EQ(screen_memory[i], 0);
    restore_text_mode();
    EXPECT_EQ(machine_video_mode(), 0x03);
}

// A 'pc' chunk in a file, followed by a marker.
struct palette_chunk_fixture {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(frame_buffer_least_room);

    palette_chunk_fixture()
    {
        boot_simulated();
        load_cube_palette();
        movie_state.frame_buffer = buffer.data();
        movie_state.frame_buffer_room = frame_buffer_least_room;
    }

    static void apply(mm::bytes record, size_t declared = 0)
    {
        const uint32_t size = static_cast<uint32_t>(declared ? declared : record.size());
        record.resize(size + (size & 1), 0);
        for (uint8_t c : {'N', 'E', 'X', 'T'})
            record.push_back(c);
        movie_file* file = open_movie_bytes(record);
        apply_palette_change(file, size);
        char next[4] = {};
        movie_read(file, next, 4);
        EXPECT_EQ(std::string(next, 4), "NEXT");
        EXPECT_EQ(movie_state.chunk_length, size);
        movie_close(file);
    }
};

mm::palette ramp(int count)
{
    mm::palette colours;
    for (int i = 0; i < count; ++i)
        colours.push_back({static_cast<uint8_t>(4 * i + 3), static_cast<uint8_t>(100),
                           static_cast<uint8_t>(255 - i)});
    return colours;
}

TEST(palette_change, rewrites_its_run_of_registers_only)
{
    palette_chunk_fixture fixture;
    mm::palette_change change;
    change.first = 16;
    change.entries = ramp(16);
    change.flags = 0xFFFF;
    change.entry_flags = 0xAA;
    const auto before = machine_dac();
    fixture.apply(mm::encode(change));
    for (int i = 0; i < 256; ++i) {
        if (i >= 16 && i < 32) {
            const int k = i - 16;
            EXPECT_EQ(dac_entry(i),
                      (std::array<uint8_t, 3>{static_cast<uint8_t>((4 * k + 3) >> 2), 25,
                                              static_cast<uint8_t>((255 - k) >> 2)}));
        } else {
            EXPECT_EQ(dac_entry(i),
                      (std::array<uint8_t, 3>{before[3 * i], before[3 * i + 1], before[3 * i + 2]}))
                << i;
        }
    }
}

TEST(palette_change, count_zero_means256)
{
    palette_chunk_fixture fixture;
    mm::palette_change change;
    change.entries = ramp(256);
    fixture.apply(mm::encode(change));
    EXPECT_EQ(dac_entry(0), (std::array<uint8_t, 3>{0, 25, 63}));
    EXPECT_EQ(dac_entry(255), (std::array<uint8_t, 3>{255 >> 2, 25, 0}));
}

TEST(palette_change, odd_chunk_consumes_its_pad_byte)
{
    palette_chunk_fixture fixture;
    mm::palette_change change;
    change.first = 200;
    change.entries = ramp(1);
    mm::bytes record = mm::encode(change);
    record.push_back(0x77);  // one byte more: an odd size
    fixture.apply(record);
    EXPECT_EQ(dac_entry(200), (std::array<uint8_t, 3>{0, 25, 63}));
}

TEST(palette_change, records_that_claim_too_much_are_trusted_no_further)
{
    struct claim_case {
        const char* name;
        uint8_t first;
        int carried;
        std::optional<uint8_t> count;
        int changed_from, changed_to;  // registers expected to change, [from, to)
    };
    const claim_case cases[] = {
        {"first plus count past 255", 250, 16, 16, 250, 256},
        {"count beyond the entries carried", 10, 3, 50, 10, 13},
        {"a record of its header only", 10, 0, 5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        palette_chunk_fixture fixture;
        // Entries black (0, 0, 0) stand out against the cube.
        mm::palette_change change;
        change.first = c.first;
        change.entries = mm::palette(c.carried);
        change.count = c.count;
        const auto before = machine_dac();
        fixture.apply(mm::encode(change));
        for (int i = 0; i < 256; ++i) {
            const bool changed = i >= c.changed_from && i < c.changed_to;
            const std::array<uint8_t, 3> old = {before[3 * i], before[3 * i + 1],
                                                before[3 * i + 2]};
            const std::array<uint8_t, 3> black = {0, 0, 0};
            EXPECT_EQ(dac_entry(i), changed ? black : old) << i;
        }
    }
}

TEST(palette_change, chunk_larger_than_the_buffer_is_passed_over_in_step)
{
    palette_chunk_fixture fixture;
    mm::palette_change change;
    change.first = 1;
    change.entries = ramp(1);
    mm::bytes record = mm::encode(change);
    record.resize(frame_buffer_least_room + 1000, 0x33);
    fixture.apply(record);
    EXPECT_EQ(dac_entry(1), (std::array<uint8_t, 3>{0, 25, 63}));
}

TEST(palette_change, short_chunks_change_nothing)
{
    palette_chunk_fixture fixture;
    const auto before = machine_dac();
    fixture.apply({5, 1, 0});
    fixture.apply({});
    EXPECT_EQ(machine_dac(), before);
}

}  // namespace

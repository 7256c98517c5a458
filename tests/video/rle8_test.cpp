#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "video/renderers.h"

namespace {

using bytes = std::vector<uint8_t>;

struct rle_case {
    const char* name;
    bytes data;
    bytes rows[4];  // bottom row first, 8 columns each (two beyond the 6-pixel picture)
};

TEST(rle8, decodes_runs_deltas_and_row_ends)
{
    const uint8_t o = 0x11;
    const rle_case cases[] = {
        {"runs, end of line, odd absolute run with its pad byte",
         {0x03, 0x21, 0x00, 0x00, 0x02, 0x22, 0x00, 0x00, 0x00, 0x03, 0xA1, 0xA2, 0xA3, 0xEE, 0x01,
          0x33, 0x00, 0x01},
         {{0x21, 0x21, 0x21, o, o, o, o, o},
          {0x22, 0x22, o, o, o, o, o, o},
          {0xA1, 0xA2, 0xA3, 0x33, o, o, o, o},
          {o, o, o, o, o, o, o, o}}},
        {"a delta moves right and up without ending the row",
         {0x01, 0x41, 0x00, 0x02, 0x02, 0x01, 0x01, 0x42, 0x00, 0x01},
         {{0x41, o, o, o, o, o, o, o}, {o, o, o, 0x42, o, o, o, o}, bytes(8, o), bytes(8, o)}},
        {"a run past the width ends its row by itself",
         {0x08, 0x51, 0x02, 0x52, 0x00, 0x00, 0x01, 0x53, 0x00, 0x01},
         {bytes(8, 0x51),
          {0x52, 0x52, o, o, o, o, o, o},
          {0x53, o, o, o, o, o, o, o},
          bytes(8, o)}},
        {"an exact fill keeps the row open",
         {0x06, 0x61, 0x01, 0x62, 0x00, 0x00, 0x01, 0x63, 0x00, 0x01},
         {{0x61, 0x61, 0x61, 0x61, 0x61, 0x61, 0x62, o},
          bytes(8, o),
          {0x63, o, o, o, o, o, o, o},
          bytes(8, o)}},
        {"end of bitmap first changes nothing",
         {0x00, 0x01, 0x05, 0x70},
         {bytes(8, o), bytes(8, o), bytes(8, o), bytes(8, o)}},
        {"an empty delta changes nothing",
         {0x00, 0x02, 0x00, 0x00, 0x02, 0x71, 0x00, 0x01},
         {{0x71, 0x71, o, o, o, o, o, o}, bytes(8, o), bytes(8, o), bytes(8, o)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frame_fixture frame(6, 4);
        frame.fill_screen(o);
        frame.load(c.data);
        draw_rle8();
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(frame.bottom_row(row, 8), c.rows[row]) << "row " << row;
    }
}

TEST(rle8, runs_of_every_length_are_written_whole)
{
    // Runs and absolute runs shorter than 8, of 8 to 64 and longer (written three ways),
    // side by side on one row: each covers its own pixels and no more.
    const int lengths[] = {3, 8, 13, 64, 65, 200};
    bytes data;
    bytes expected;
    for (int n : lengths) {
        data.insert(data.end(), {static_cast<uint8_t>(n), static_cast<uint8_t>(n)});
        expected.insert(expected.end(), n, static_cast<uint8_t>(n));
        data.insert(data.end(), {0, static_cast<uint8_t>(n)});
        for (int i = 0; i < n; ++i) {
            data.push_back(static_cast<uint8_t>(0x80 + i));
            expected.push_back(static_cast<uint8_t>(0x80 + i));
        }
        if (n & 1)
            data.push_back(0xEE);
    }
    data.insert(data.end(), {0, 1});
    frame_fixture frame(static_cast<uint16_t>(expected.size()), 1);
    frame.fill_screen(0x11);
    frame.load(data);
    draw_rle8();
    bytes row = frame.bottom_row(0, static_cast<int>(expected.size()) + 1);
    EXPECT_EQ(row.back(), 0x11);
    row.pop_back();
    EXPECT_EQ(row, expected);
}

TEST(rle8, reads_stop_at_the_end_of_the_data)
{
    // An absolute run of 200 bytes announced by the last two bytes of the chunk: none of
    // the bytes behind the chunk (left by an earlier frame) may be drawn.
    frame_fixture frame(6, 4);
    frame.fill_screen(0x11);
    frame.buffer.assign(frame.buffer.size(), 0x99);
    frame.load({0x02, 0x31, 0x00, 200});
    draw_rle8();
    EXPECT_EQ(frame.bottom_row(0, 8), (bytes{0x31, 0x31, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}));
}

}  // namespace

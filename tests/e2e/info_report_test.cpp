// The one-line report of -info.
#include <gtest/gtest.h>

#include <functional>

#include "test_movies.h"

namespace {

using namespace test_movies;
namespace mm = avi_writer;

struct report_case {
    uint32_t width, height;
    uint16_t bit_count;
    uint32_t frames;
    uint32_t micro_sec_per_frame;
    const char* handler;
    std::string expected;
};

mm::movie described(const report_case& c)
{
    mm::movie m = palette_movie(16, 16, 1);
    m.micro_sec_per_frame = c.micro_sec_per_frame;
    m.edit_avih = [c](mm::main_header& h) {
        h.width = c.width;
        h.height = c.height;
        h.total_frames = c.frames;
    };
    m.streams[0].edit_strh = [c](mm::stream_header& h) {
        h.handler = mm::fourcc::from_text(c.handler);
    };
    m.streams[0].edit_bitmap_header = [c](mm::bitmap_info_header& h) { h.bit_count = c.bit_count; };
    return m;
}

TEST(info_report, describes_the_movie)
{
    const report_case cases[] = {
        {160, 120, 8, 100, 66666, "msvc", "160x120x256 100 frames (0:06) , codec 'MS Video 1'"},
        {160, 120, 8, 100, 66666, "MSVC", "160x120x256 100 frames (0:06) , codec 'MS Video 1'"},
        {160, 120, 9, 25, 66666, "YVU9", "160x120x 25 frames (0:01) , codec 'Intel Indeo Raw'"},
        {160, 120, 12, 25, 66666, "abcd", "160x120x 25 frames (0:01) , codec 'abcd'"},
        {320, 200, 0, 10, 100000, "DIB ", "320x200x1 10 frames (0:01) , codec 'Full Frame'"},
        {320, 200, 1, 10, 100000, "DIB ", "320x200x2 10 frames (0:01) , codec 'Full Frame'"},
        {320, 200, 4, 10, 100000, "RLE ", "320x200x16 10 frames (0:01) , codec 'MS RLE'"},
        {320, 200, 16, 10, 100000, "cvid", "320x200x32K 10 frames (0:01) , codec 'Cinepack'"},
        {320, 200, 24, 10, 100000, "iv32",
         "320x200x16M 10 frames (0:01) , codec 'Intel Indeo 3.2'"},
        {320, 200, 32, 10, 100000, "IV41",
         "320x200x16M+ 10 frames (0:01) , codec 'Intel Indeo 4.1'"},
        {320, 200, 24, 10, 100000, "ivxx",
         "320x200x16M 10 frames (0:01) , codec 'Intel Indeo x.x'"},
        {320, 200, 24, 10, 100000, "mjpg", "320x200x16M 10 frames (0:01) , codec 'mjpg'"},
        {320, 200, 24, 1500, 66667, "mjpg", "320x200x16M 1500 frames (1:40) , codec 'mjpg'"},
        {320, 200, 24, 599, 100000, "mjpg", "320x200x16M 599 frames (0:59) , codec 'mjpg'"},
        {320, 200, 24, 36000, 100000, "mjpg", "320x200x16M 36000 frames (60:00) , codec 'mjpg'"},
        {320, 200, 24, 40000, 1000, "mjpg", "320x200x16M 40000 frames (0:40) , codec 'mjpg'"},
        // 65,535 frames of 0.1 s is 6,553.5 s, past the 2^32 microseconds of a 32-bit product.
        {320, 200, 24, 65535, 100000, "mjpg", "320x200x16M 65535 frames (109:13) , codec 'mjpg'"},
        // Only the low 16 bits of the frame count are kept.
        {320, 200, 24, 65536 + 7, 1000000, "mjpg", "320x200x16M 7 frames (0:07) , codec 'mjpg'"},
        // A picture larger than the screen is reported as it is.
        {640, 480, 24, 10, 100000, "mjpg", "640x480x16M 10 frames (0:01) , codec 'mjpg'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const std::string path = write_movie("info", described(c)).string();
        const player_run run = run_headless({path, "-info"});
        EXPECT_EQ(run.standard_output, c.expected);
        EXPECT_EQ(run.exit_code, 0);
    }
}

TEST(info_report, from_the_zero_state_when_there_are_no_headers)
{
    const std::vector<std::pair<std::string, mm::bytes>> files = {
        {"not a RIFF", {'h', 'e', 'l', 'l', 'o'}},
        {"empty", {}},
    };
    for (const auto& [name, data] : files) {
        SCOPED_TRACE(name);
        const std::string path = write_movie("info-zero", data).string();
        const player_run run = run_headless({path, "-INFO"});
        EXPECT_EQ(run.standard_output, "0x0x1 0 frames (0:00) , codec ''");
        EXPECT_EQ(run.exit_code, 0);
    }
}

TEST(info_report, stops_after_the_first_top_level_list)
{
    // A JUNK chunk before hdrl does not count; what follows hdrl is never read, so neither
    // the unexpected chunk nor the INFO list is noticed.
    mm::movie m = palette_movie(160, 120, 1);
    m.extras.push_back({mm::place::before_hdrl, mm::junk(5)});
    m.extras.push_back({mm::place::after_hdrl, mm::chunk("ABCD", {1})});
    m.extras.push_back({mm::place::after_hdrl, mm::list("INFO", {})});
    const std::string path = write_movie("info-first-list", m).string();
    const player_run run = run_headless({path, "-info"});
    EXPECT_EQ(run.standard_output, "160x120x256 1 frames (0:00) , codec 'Full Frame'");
    EXPECT_EQ(run.exit_code, 0);
}

TEST(info_report, leaves_the_screen_in_text_mode)
{
    const std::string path = write_movie("info-record", palette_movie(16, 16, 1)).string();
    const auto folder = scratch_folder("info-record-out");
    player_options options;
    options.arguments = {"--record=" + folder.string(), path, "-info"};
    const player_run run = run_player(options);
    EXPECT_EQ(run.exit_code, 0);
    const auto machine = read_key_values(folder / "machine.txt");
    EXPECT_EQ(machine.at("video_mode"), "03");
    EXPECT_EQ(machine.at("captures"), "0");
    EXPECT_EQ(machine.at("vectors_changed"), "none");
}

}  // namespace

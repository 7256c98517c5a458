// Playback on DOS: keys at chosen frames end as on the host; a paced movie with sound
// hands the card what the virtual PC's card plays and leaves the machine as found.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "dos_machine.h"

namespace {

struct key_case {
    const char* name;
    std::string keys;
};

class dos_keys : public testing::TestWithParam<key_case> {};

TEST_P(dos_keys, end_as_on_the_host)
{
    const std::string why = dos_unavailable_reason();
    if (!why.empty())
        GTEST_SKIP() << why;
    dos_folder folder;
    make_pattern_movie(folder, "MOVIE.AVI", {"--frames=12", "--width=64", "--height=48"});
    const std::vector<std::string> arguments = {"MOVIE.AVI", "-fast"};
    dos_options options;
    options.arguments = arguments;
    options.keys = GetParam().keys;
    options.shots = true;
    const dos_result dos = run_dos(folder, options);
    const host_result host = run_host(folder, arguments, GetParam().keys);
    ASSERT_FALSE(dos.run.timed_out);
    EXPECT_EQ(dos.run.standard_output, host.run.standard_output);
    EXPECT_EQ(dos.run.exit_code, host.run.exit_code);
    EXPECT_EQ(dos.report.at("captures"), host.machine.at("captures"));
    EXPECT_EQ(dos.report.at("vectors_changed"), "none");
    ASSERT_EQ(dos.screens.size(), host.screens.size());
    for (size_t n = 0; n < host.screens.size(); ++n) {
        EXPECT_EQ(dos.screens[n].pixels, host.screens[n].pixels) << "screen " << n + 1;
        EXPECT_EQ(dos.screens[n].dac, host.screens[n].dac) << "screen " << n + 1;
    }
}

const key_case key_cases[] = {
    {"esc_at_frame_5", "esc@5"},
    {"ctrl_c_at_frame_5", "ctrl-c@5"},
    {"ctrl_break_at_frame_5", "ctrl-break@5"},
    {"two_breaks_then_a_key", "ctrl-c@3,ctrl-break@3,a@7"},
    {"a_key_then_esc", "a@2,esc@4"},
    {"esc_at_the_end", "esc@20"},
};

INSTANTIATE_TEST_SUITE_P(keys, dos_keys, testing::ValuesIn(key_cases),
                         [](const testing::TestParamInfo<key_case>& info) {
                             return std::string(info.param.name);
                         });

// The machine as the program leaves it, the DOS report's keys against what was found.
void expect_machine_as_found(const std::map<std::string, std::string>& report)
{
    EXPECT_EQ(report.at("vectors_changed"), "none");
    EXPECT_EQ(report.at("pic_masks"), report.at("pic_masks_boot"));
    EXPECT_EQ(report.at("mixer_changed"), "none");
    EXPECT_EQ(report.at("dma_masked"), "0,1,2,3");
    EXPECT_EQ(report.at("dsp_playing"), "no");
}

// On line 5, and on line 2, which an AT carries on line 9 of the slave controller and its
// BIOS passes on to the line 2 vector.
TEST(dos_sound, paced_movie_hands_the_card_every_byte_and_leaves_the_machine_as_found)
{
    const std::string why = dos_unavailable_reason();
    if (!why.empty())
        GTEST_SKIP() << why;
    dos_folder folder;
    make_pattern_movie(folder, "MOVIE.AVI",
                       {"--frames=30", "--fps=15", "--width=160", "--height=120", "--codec=msvc",
                        "--sound=tones"});
    for (const int line : {5, 2}) {
        SCOPED_TRACE(testing::Message() << "line " << line);
        dos_options options;
        options.arguments = {"MOVIE.AVI"};
        options.shots = true;
        options.irq = line;
        const dos_result dos = run_dos(folder, options);
        const host_result host =
            run_host(folder, {"--card=A220 I" + std::to_string(line) + " D1", "MOVIE.AVI"}, "");
        ASSERT_FALSE(dos.run.timed_out);
        EXPECT_EQ(dos.run.exit_code, 0);
        EXPECT_EQ(dos.run.standard_output, host.run.standard_output);
        EXPECT_EQ(dos.report.at("audio_bytes"), host.machine.at("audio_bytes"));
        EXPECT_NE(dos.report.at("audio_bytes"), "0");
        expect_machine_as_found(dos.report);
        // Paced, frames may be dropped on either machine; the first screen is never late.
        ASSERT_FALSE(dos.screens.empty());
        ASSERT_FALSE(host.screens.empty());
        EXPECT_EQ(dos.screens.size(), host.screens.size());
    }
}

TEST(dos_sound, escape_during_sound_stops_the_card_and_leaves_the_machine_as_found)
{
    const std::string why = dos_unavailable_reason();
    if (!why.empty())
        GTEST_SKIP() << why;
    dos_folder folder;
    make_pattern_movie(folder, "MOVIE.AVI",
                       {"--frames=60", "--fps=15", "--sound=tones", "--sound-channels=2"});
    for (const std::string keys : {"esc@10", "ctrl-break@10"}) {
        SCOPED_TRACE(keys);
        dos_options options;
        options.arguments = {"MOVIE.AVI"};
        options.keys = keys;
        const dos_result dos = run_dos(folder, options);
        ASSERT_FALSE(dos.run.timed_out);
        EXPECT_EQ(dos.run.exit_code, 0);
        EXPECT_NE(dos.report.at("audio_bytes"), "0");
        expect_machine_as_found(dos.report);
    }
}

// The demo paced with sound at the DOSBox speed README's "Running on DOS" names: every
// frame drawn, each one period after the one before to within 12 ms, as the virtual PC
// draws it. The first frame is found at the key test after the sound's priming and the
// last after the sound has played out, so the steps to and from them are not a period.
TEST(dos_pacing, paced_demo_draws_every_frame_one_period_after_the_last)
{
    const std::string why = dos_unavailable_reason();
    if (!why.empty())
        GTEST_SKIP() << why;
    dos_folder folder;
    std::filesystem::copy_file(DEMO_MOVIE, folder.path() / "DEMO.AVI");
    dos_options options;
    options.arguments = {"DEMO.AVI"};
    options.cycles = 10000;
    const dos_result dos = run_dos(folder, options);
    ASSERT_FALSE(dos.run.timed_out);
    EXPECT_EQ(dos.run.exit_code, 0);
    EXPECT_EQ(dos.report.at("frames_drawn"), "90");
    std::vector<long> times;
    std::istringstream list(dos.report.at("frame_times_ms"));
    for (std::string item; std::getline(list, item, ',');)
        times.push_back(std::strtol(item.c_str(), nullptr, 10));
    ASSERT_EQ(times.size(), 90u) << dos.report.at("frame_times_ms");
    const double period_ms = 1000.0 / 15;
    for (size_t n = 2; n + 1 < times.size(); ++n)
        EXPECT_NEAR(times[n] - times[n - 1], period_ms, 12.0)
            << "frame " << n + 1 << " of " << dos.report.at("frame_times_ms");
}

}  // namespace

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/main/host_main.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace {

int run(std::vector<std::string> args, program_entry entry)
{
    static std::vector<std::string> storage;
    storage = std::move(args);
    storage.insert(storage.begin(), "trelumo");
    static std::vector<char*> argv;
    argv.clear();
    for (std::string& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return host_main(static_cast<int>(storage.size()), argv.data(), entry);
}

void never_called(int, char**)
{
    std::fputs("the player ran", stderr);
    process_exit(99);
}

TEST(host_main, a_bad_command_line_is_exit_code_2_before_the_player_starts)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(run({"--keys=esc,@x", "movie.avi"}, never_called), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("trelumo: '--keys=esc,@x': key 2"), std::string::npos) << err;
    EXPECT_EQ(err.find("the player ran"), std::string::npos);
}

TEST(host_main, version)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(run({"--version", "movie.avi"}, never_called), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "trelumo " TRELUMO_VERSION "\n");
}

void show_arguments(int argc, char** argv)
{
    std::string shown;
    for (int i = 0; i < argc; ++i)
        shown += std::string(argv[i]) + ";";
    std::fputs(shown.c_str(), stderr);
    process_exit(argv[argc] == nullptr ? 3 : 4);
}

TEST(host_main, help_explains_the_host_options_then_runs_the_player_for_its_usage)
{
    EXPECT_EXIT(run({"--video=none", "--help", "movie.avi"}, show_arguments),
                testing::ExitedWithCode(3), "^trelumo;$");
}

struct passing_case {
    std::vector<std::string> args;
    const char* shown;
};

class player_arguments : public testing::TestWithParam<passing_case> {};

TEST_P(player_arguments, are_passed_unchanged_after_the_name)
{
    EXPECT_EXIT(run(GetParam().args, show_arguments), testing::ExitedWithCode(3), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(lines, player_arguments,
                         testing::Values(passing_case{{"--video=none", "m.avi", "-GRAY",
                                                       "--time=real"},
                                                      "^trelumo;m\\.avi;-GRAY;--time=real;"
                                                      "trelumo: host options go before the movie: "
                                                      "trelumo --video=none --time=real m\\.avi "
                                                      "-GRAY\n$"},
                                         passing_case{{"--video=none", "--", "--odd.avi", "-x"},
                                                      "^trelumo;--odd\\.avi;-x;$"},
                                         passing_case{{"--video=none"}, "^trelumo;$"}));

void exit_with_key(int, char**) { process_exit(wait_key_code()); }

void exit_with_cdrom_answer(int, char**)
{
    const cdrom_answer d = cdrom_drive_check(3);
    process_exit((d.ax != 0 ? 1 : 0) | (d.bx == 0xADAD ? 2 : 0));
}

void exit_with_clock_kind(int, char**)
{
    uint32_t seconds = 1;
    read_clock(&seconds, nullptr);
    process_exit(seconds == 0 ? 10 : 20);
}

void exit_with_drive_cost(int, char**)
{
    char byte;
    movie_file* file = movie_open("/proc/self/exe");
    movie_read(file, &byte, 1);
    // One byte at 1 KiB a second takes 976 us.
    process_exit(static_cast<int>(machine_time_us() / 100));
}

void show_blaster(int, char**)
{
    const char* blaster = get_environment("BLASTER");
    std::fprintf(stderr, "[%s]", blaster != nullptr ? blaster : "unset");
    process_exit(0);
}

struct wiring_case {
    std::vector<std::string> args;
    program_entry entry;
    int code;
    const char* stderr_pattern;
};

class host_wiring : public testing::TestWithParam<wiring_case> {};

TEST_P(host_wiring, reaches_the_machine)
{
    unsetenv("BLASTER");
    // No real window or sound device in a unit test: the drivers asked for do not exist.
    setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::vector<std::string> args = GetParam().args;
    args.insert(args.begin(), "--video=none");
    EXPECT_EXIT(run(args, GetParam().entry), testing::ExitedWithCode(GetParam().code),
                GetParam().stderr_pattern);
}

INSTANTIATE_TEST_SUITE_P(
    options, host_wiring,
    testing::Values(
        wiring_case{{"--keys=0x2a"}, exit_with_key, 0x2A, ""},
        wiring_case{{"--keys="}, exit_with_key, 0x0D, ""},
        wiring_case{{"--cdrom=D"}, exit_with_cdrom_answer, 3, ""},
        wiring_case{{"--cdrom=E"}, exit_with_cdrom_answer, 2, ""},
        wiring_case{{}, exit_with_cdrom_answer, 0, ""},
        wiring_case{{"--time=simulated"}, exit_with_clock_kind, 10, ""},
        wiring_case{{}, exit_with_clock_kind, 20, ""},
        wiring_case{{"--time=simulated", "--drive-rate=1"}, exit_with_drive_cost, 9, ""},
        wiring_case{{}, show_blaster, 0, "^\\[A220 I5 D1 T4\\]$"},
        wiring_case{{"--card=A240 I7 D3"}, show_blaster, 0, "^\\[A240 I7 D3 T4\\]$"},
        wiring_case{{"--card=none"}, show_blaster, 0, "^\\[unset\\]$"},
        wiring_case{{"--audio=device"},
                    show_blaster,
                    0,
                    "^trelumo: cannot open the audio device \\(.+\\); playing no sound\n"},
        wiring_case{{"--audio=device", "--time=simulated"},
                    show_blaster,
                    0,
                    "^trelumo: the audio device plays in real time only; playing no sound\n"},
        wiring_case{{"--video=window"},
                    show_blaster,
                    0,
                    "^trelumo: cannot open a window \\(.+\\); showing no picture\n"}));

TEST(host_wiring_environment, the_hosts_blaster_wins)
{
    EXPECT_EXIT(
        {
            setenv("BLASTER", "A280 I10 D0", 1);
            run({"--video=none", "--card=none"}, show_blaster);
        },
        testing::ExitedWithCode(0), "^\\[A280 I10 D0\\]$");
}

void returns_at_once(int, char**) {}

TEST(host_main, a_player_that_returns_ends_through_process_exit)
{
    EXPECT_EXIT(run({"--video=none"}, returns_at_once), testing::ExitedWithCode(0), "");
}

}  // namespace

/*
 * Checks how a command line becomes host options, or a message that refuses it. Two tables drive
 * two parameterised tests: a good line carries a predicate over the parsed options, a bad line a
 * piece of the message it must produce. Both go through one helper that puts a program name in
 * front, runs the parser and hands back options and error together, so the error has to be looked
 * at before the options mean anything.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/options/host_options.h"

namespace {

// After a refusal the options are still the default-built ones, so they look valid on their own;
// only the error tells the two outcomes apart.
struct host_parse {
    host_options options;
    std::string error;  // empty when the command line is good
};

host_parse parse(const std::vector<std::string>& args)
{
    // The program name takes index 0, so the first argument of a test line has index 1. That is
    // why program_first is 1 for a line that starts with the movie and 2 for "--rewrap m".
    std::vector<const char*> argv{"trelumo"};
    // The pointers borrow from the strings in args, which outlive the parser call.
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    host_parse result;
    if (std::optional<host_options> options =
            parse_host_options(static_cast<int>(argv.size()), argv.data(), &result.error))
        result.options = *options;
    return result;
}

struct good_line {
    std::vector<std::string> args;
    std::function<bool(const host_options&)> holds;
    const char* what;
};

class good_host_line : public testing::TestWithParam<good_line> {};

TEST_P(good_host_line, parses)
{
    const host_parse parsed = parse(GetParam().args);
    // Fatal on purpose: after a refusal the predicate would judge default options and could hold
    // by accident.
    ASSERT_EQ(parsed.error, "");
    EXPECT_TRUE(GetParam().holds(parsed.options)) << GetParam().what;
}

// Several rows pin a rule by contrast. "--keys=" gives a script that is present but empty, while
// the defaults row expects none at all. "--help" ahead of "--bogus" succeeds although "--bogus"
// alone is refused.
const good_line good_lines[] = {
    {{},
     [](const host_options& o) {
         // The empty line has only the program name, so program_first equals the argument count
         // here: 1 means that no program was given.
         return o.program_first == 1 && o.video == video_choice::automatic &&
                o.audio == audio_choice::automatic && o.card && o.card->port == 0x220 &&
                !o.cdrom_drive && !o.record_dir && !o.keys &&
                effective_time(o) == time_source::real;
     },
     "defaults"},
    {{"movie.avi", "--video=none"},
     [](const host_options& o) {
         return o.program_first == 1 && o.video == video_choice::automatic;
     },
     "options after the movie are the player's"},
    {{"--video=window", "--video=none"},
     [](const host_options& o) { return o.video == video_choice::none; },
     "the last one wins"},
    {{"--card=A240 I7 D3"},
     [](const host_options& o) {
         // The number after A is read as hexadecimal, so A240 is port 0x240, not decimal 240.
         return o.card && o.card->port == 0x240 && o.card->line == 7 && o.card->channel == 3;
     },
     "card settings"},
    {{"--card=none"}, [](const host_options& o) { return !o.card; }, "no card"},
    {{"--rewrap", "m"},
     [](const host_options& o) { return o.rewrap && o.program_first == 2; },
     "rewrap"},
    {{"--cdrom=d"}, [](const host_options& o) { return o.cdrom_drive == 'D'; }, "cdrom letter"},
    {{"--record=out/dir"},
     [](const host_options& o) {
         // No --time is given here; effective_time() derives the simulated clock from the
         // recording. The next row shows that an explicit --time=real overrides it.
         return o.record_dir == "out/dir" && effective_time(o) == time_source::simulated;
     },
     "record implies simulated time"},
    {{"--record=r", "--time=real"},
     [](const host_options& o) { return effective_time(o) == time_source::real; },
     "explicit real time while recording"},
    {{"--record=r", "--video=none", "--audio=none"},
     [](const host_options& o) { return o.record_dir.has_value(); },
     "record with none spelled out"},
    {{"--time=simulated", "--drive-rate=150"},
     [](const host_options& o) { return o.drive_rate_kib == 150u; },
     "drive rate"},
    {{"--record=r", "--drive-rate=0"},
     [](const host_options& o) { return o.drive_rate_kib == 0u; },
     "drive rate while recording"},
    {{"--keys=a@2,esc"},
     [](const host_options& o) {
         // Entries are split at commas, so "a@2,esc" is two keys, and the name esc becomes ASCII
         // 0x1B.
         return o.keys && o.keys->size() == 2 && (*o.keys)[1].key.ascii == 0x1B;
     },
     "key script"},
    {{"--keys="}, [](const host_options& o) { return o.keys && o.keys->empty(); }, "empty script"},
    {{"--scale=3", "--fullscreen"},
     [](const host_options& o) { return o.scale == 3 && o.fullscreen; },
     "window size"},
    {{"--help", "--bogus"}, [](const host_options& o) { return o.help; }, "help stops parsing"},
    {{"--version"}, [](const host_options& o) { return o.version; }, "version"},
};

INSTANTIATE_TEST_SUITE_P(lines, good_host_line, testing::ValuesIn(good_lines));

struct bad_line {
    std::vector<std::string> args;
    const char* message_part;
};

class bad_host_line : public testing::TestWithParam<bad_line> {};

TEST_P(bad_host_line, is_refused_with_a_message)
{
    const host_parse parsed = parse(GetParam().args);
    // An empty error contains none of the parts, so a bad line that slips through without a
    // message fails here too.
    EXPECT_NE(parsed.error.find(GetParam().message_part), std::string::npos) << parsed.error;
}

// Some rows depend on the clock: "--drive-rate=150" is refused alone because the default time is
// real, yet passes with simulated time or a recording. 1048577 is 1024 * 1024 + 1, and the twenty
// nines exceed 64 bits, so a value that wraps round must not be taken. Keys count from 1: in
// "a,,b" the empty entry is key 2. The movie check ignores case and looks past the folder, as
// "out/MOVIE.AVI" shows.
INSTANTIATE_TEST_SUITE_P(
    lines, bad_host_line,
    testing::Values(bad_line{{"--bogus"}, "unknown option '--bogus'"},
                    bad_line{{"--video=tv"}, "window, terminal or none"},
                    bad_line{{"--audio=speaker"}, "device or none"},
                    bad_line{{"--card=A220"}, "--card"}, bad_line{{"--cdrom=DE"}, "drive letter"},
                    bad_line{{"--cdrom=1"}, "drive letter"}, bad_line{{"--record="}, "directory"},
                    bad_line{{"--record"}, "--record=DIR"},
                    bad_line{{"--record=movie.avi"}, "not a movie"},
                    bad_line{{"--record=out/MOVIE.AVI"}, "not a movie"},
                    bad_line{{"--rewrap=yes"}, "takes no value"},
                    bad_line{{"--time=fast"}, "real or simulated"},
                    bad_line{{"--drive-rate=150"}, "simulated time"},
                    bad_line{{"--time=real", "--drive-rate=1"}, "simulated time"},
                    bad_line{{"--time=simulated", "--drive-rate=-1"}, "--drive-rate"},
                    bad_line{{"--time=simulated", "--drive-rate=1048577"}, "--drive-rate"},
                    bad_line{{"--time=simulated", "--drive-rate=99999999999999999999"},
                             "--drive-rate"},
                    bad_line{{"--keys=a,,b"}, "key 2"}, bad_line{{"--scale=0"}, "1 to 16"},
                    bad_line{{"--scale=17"}, "1 to 16"}, bad_line{{"--scale=2x"}, "1 to 16"},
                    bad_line{{"--keys"}, "needs a value"},
                    bad_line{{"--record=r", "--video=window"}, "--record"},
                    bad_line{{"--record=r", "--audio=device"}, "--record"}));

}  // namespace

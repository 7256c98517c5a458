// The host's own notes on standard error, where no display, no terminal and no audio device
// are there: said once a movie plays, not for a usage text, a report or a file that does
// not open. And --help, a text of whole lines on any stream.
#include <gtest/gtest.h>

#include <sstream>

#include "child_process.h"
#include "front_movies.h"
#include "test_files.h"

namespace {

const char no_picture[] =
    "trelumo: no display and no terminal: the movie plays without a picture (--record=DIR "
    "records its screens)";
const char no_sound_prefix[] = "trelumo: cannot open the audio device (";
const char no_sound_suffix[] = "); playing no sound";

// Neither a desktop nor an audio device that opens; standard output is a file.
const std::map<std::string, std::string> bare_machine{{"DISPLAY", ""},
                                                      {"WAYLAND_DISPLAY", ""},
                                                      {"SDL_VIDEODRIVER", ""},
                                                      {"SDL_AUDIODRIVER", "no-such-driver"}};

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool is_no_sound_note(const std::string& line)
{
    const std::string prefix = no_sound_prefix, suffix = no_sound_suffix;
    return line.size() > prefix.size() + suffix.size() && line.starts_with(prefix) &&
           line.ends_with(suffix);
}

struct notes_case {
    const char* name;
    std::vector<std::string> arguments;  // "MOVIE" stands for a movie that plays
    bool picture_note;
    bool sound_note;
};

class host_notes : public testing::TestWithParam<notes_case> {};

TEST_P(host_notes, appear_once_where_a_movie_plays_or_a_device_named_fails)
{
    const notes_case& c = GetParam();
    const std::filesystem::path folder = scratch_folder(std::string("notes-") + c.name);
    write_bytes(folder / "movie.avi",
                avi_writer::to_bytes(front_movies::picture_movie(32, 24, 2, 15, true).movie));
    std::vector<std::string> command{TRELUMO_BINARY, "--keys="};
    for (const std::string& argument : c.arguments)
        command.push_back(argument == "MOVIE" ? (folder / "movie.avi").string() : argument);
    background_process player(command, bare_machine, (folder / "stdout").string(),
                              (folder / "stderr").string());
    ASSERT_NE(player.wait(60), std::nullopt);

    const std::string said = read_text(folder / "stderr");
    int picture_notes = 0, sound_notes = 0;
    for (const std::string& line : lines_of(said)) {
        picture_notes += line == no_picture;
        sound_notes += is_no_sound_note(line);
    }
    EXPECT_EQ(picture_notes, c.picture_note ? 1 : 0) << said;
    EXPECT_EQ(sound_notes, c.sound_note ? 1 : 0) << said;
}

INSTANTIATE_TEST_SUITE_P(
    places, host_notes,
    testing::Values(
        notes_case{"movie_plays", {"MOVIE"}, true, true},
        notes_case{"movie_plays_without_sound", {"--audio=none", "MOVIE"}, true, false},
        notes_case{"movie_plays_with_nosound", {"MOVIE", "-NOSOUND"}, true, false},
        notes_case{"file_does_not_open", {"missing.avi"}, false, false},
        notes_case{"dash_h_taken_for_a_file", {"-h"}, false, false},
        notes_case{"usage", {"?"}, false, false}, notes_case{"no_arguments", {}, false, false},
        notes_case{"report", {"MOVIE", "-info"}, false, false},
        notes_case{
            "device_named_file_does_not_open", {"--audio=device", "missing.avi"}, false, true}),
    [](const testing::TestParamInfo<notes_case>& info) { return std::string(info.param.name); });

// The host's help, then the player's own usage exactly as `trelumo ?` writes it, then the
// end of that usage's open line.
TEST(host_help, ends_its_last_line_and_keeps_the_players_usage_bytes)
{
    const command_result help = run_command({TRELUMO_BINARY, "--help"});
    const command_result usage = run_command({TRELUMO_BINARY, "?"});
    ASSERT_EQ(help.exit_code, 0);
    ASSERT_FALSE(usage.output.empty());
    EXPECT_NE(usage.output.back(), '\n') << "the player's usage ends in an open line";
    const std::string heading = "The player's own usage:\n";
    const size_t start = help.output.find(heading);
    ASSERT_NE(start, std::string::npos) << help.output;
    EXPECT_EQ(help.output.substr(start + heading.size()), usage.output + "\n");
}

}  // namespace

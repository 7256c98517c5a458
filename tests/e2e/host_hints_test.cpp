// What the host says on standard error after the program has ended, from its own look at
// the movie; the program's own output on standard output stays byte for byte as it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "test_movies.h"

namespace {

namespace mm = avi_writer;
using namespace test_movies;

// Each call starts from a fresh 16x16 movie of two frames and passes it to the edit by reference,
// so a case states only what differs and no case sees another's changes. Expected texts such as
// "16x16x256 2 frames" rest on this base.
mm::movie edited(const std::function<void(mm::movie&)>& edit)
{
    mm::movie m = palette_movie(16, 16, 2);
    edit(m);
    return m;
}

// Names a codec in both places a movie can name it, the stream header's handler and the bitmap
// header's compression. They are separate arguments because they need not match: "RLE " goes with
// compression 1, while "cvid" goes with its own four characters as a number. The frame data itself
// is not encoded anew.
void handler(mm::movie& m, const char* code, uint32_t compression)
{
    // The edit is stored here and runs later, with the pointer captured and not the text. The
    // string must therefore outlive this call; the callers pass literals.
    m.streams[0].edit_strh = [code](mm::stream_header& h) {
        h.handler = mm::fourcc::from_text(code);
    };
    m.streams[0].edit_bitmap_header = [compression](mm::bitmap_info_header& h) {
        h.compression = compression;
    };
    // Compressed frames carry the id 'dc' in an AVI file. back() needs a chunk in each record and
    // takes the last one for the picture, so chunks of another stream may only be added after
    // this.
    for (mm::record& r : m.records)
        r.chunks.back().id = mm::data_id(0, "dc");
}

uint32_t code_value(const char* text) { return mm::fourcc::from_text(text).value(); }

struct hint_case {
    const char* name;
    // A function and not a finished movie, so each movie is built only when its case runs.
    std::function<mm::movie()> movie;
    std::vector<std::string> options;  // after the movie
    std::string standard_output;       // the program's, unchanged
    std::string hint;                  // "%s" is the movie's path; empty: no hint at all
    int exit_code;
};

// A hint ends in the command that plays the movie: run, it plays to its end with no hint.
void expect_the_named_command_plays(const std::string& hint)
{
    const std::string lead = "play it with: trelumo ";
    const size_t at = hint.find(lead);
    // A hint without a command, such as the one for 'cvid', leaves nothing to run, and neither
    // does an empty one.
    if (at == std::string::npos)
        return;
    // The keys go first because host options count only before the movie, and the hint's words end
    // in the movie's path.
    std::vector<std::string> arguments = {"--keys=enter"};
    // Splitting at white space also drops the hint's closing newline: "--rewrap M\n" gives
    // "--rewrap" and "M". No shell is involved, so this works only while the path holds no spaces.
    std::istringstream words(hint.substr(at + lead.size()));
    for (std::string word; words >> word;)
        arguments.push_back(word);
    // An option of the program and not of the host, so it follows the movie.
    arguments.push_back("-fast");
    const player_run run = run_headless(arguments);
    EXPECT_EQ(run.exit_code, 0) << hint;
    // Empty standard error shows that following one hint does not lead to another.
    EXPECT_EQ(run.standard_error, "") << hint;
}

// The hint's text with the command that plays it, where --convert is built in.
std::string convert_tail(const std::string& hint)
{
#ifdef TRELUMO_HAS_CONVERT
    // The "%s" added here is the hint's second one; the test puts the path in both places.
    return hint + "; play it with: trelumo --convert %s\n";
#else
    // With no command in the text, expect_the_named_command_plays returns early, so such a build
    // does not try an option it lacks.
    return hint + "\n";
#endif
}

TEST(host_hints, one_line_on_standard_error_only_when_it_applies)
{
    const std::string rewrap = "; play it with: trelumo --rewrap %s\n";
    // The hint does not decide the exit code. A list the program fails on ends with 5, with or
    // without a hint, while passed-over frames and unknown codecs get a hint and still end with 0.
    const hint_case cases[] = {
        {"a movie that plays", [] { return palette_movie(16, 16, 2); }, {}, " ", "", 0},
        {"an INFO list",
         [] {
             return edited([](mm::movie& m) {
                 m.extras.push_back(
                     {mm::place::after_hdrl, mm::list("INFO", {mm::chunk("ISFT", {'x', 0})})});
             });
         },
         {},
         "read_LIST failed ...",
         "trelumo: '%s' holds an INFO list, which the player does not read" + rewrap,
         5},
        {"an odml list in hdrl",
         [] {
             return edited([](mm::movie& m) {
                 m.extras.push_back(
                     {mm::place::hdrl_end, mm::list("odml", {mm::chunk("dmlh", mm::bytes(248))})});
             });
         },
         {},
         "read_LIST failed ...",
         "trelumo: '%s' holds an odml list, which the player does not read" + rewrap,
         5},
        {"another list type is the program's message alone",
         [] {
             // The program fails here with the same message and code as for INFO and odml, so the
             // hint must come from the list's type and not from the failure alone.
             return edited([](mm::movie& m) {
                 m.extras.push_back({mm::place::after_hdrl, mm::list("abcd", {})});
             });
         },
         {},
         "read_LIST failed ...",
         "",
         5},
        {"frames only outside rec lists",
         [] { return edited([](mm::movie& m) { m.layout = mm::data_layout::bare; }); },
         {},
         " ",
         "trelumo: '%s' has its frames outside 'rec ' lists, where the player passes them over" +
             rewrap,
         0},
        // The copy keeps them as 'db' frames, which the player draws at every depth.
        {"32-bit frames outside rec lists",
         [] {
             // Built from nothing, since the movie that edited() starts from has 8-bit palette
             // frames.
             mm::movie m;
             mm::video_format f;
             f.width = 16;
             f.height = 16;
             f.bit_count = 32;
             m.streams.push_back(mm::video_stream(f));
             m.layout = mm::data_layout::bare;
             for (uint8_t shade : {40, 200}) {
                 mm::record r;
                 r.chunks.push_back(mm::data_chunk(
                     0, "db", mm::encode_dib32(mm::rgb_picture(16, 16, {shade, 0, 0}))));
                 m.records.push_back(std::move(r));
             }
             return m;
         },
         {},
         " ",
         "trelumo: '%s' has its frames outside 'rec ' lists, where the player passes them over" +
             rewrap,
         0},
        // The rewrap refuses 24-bit sound; FFmpeg's libraries read it.
        {"frames outside rec lists with 24-bit sound",
         [] {
             return edited([](mm::movie& m) {
                 m.layout = mm::data_layout::bare;
                 mm::audio_format a;
                 a.bits_per_sample = 24;
                 a.samples_per_sec = 11025;
                 // The video stream is number 0, so this one becomes number 1, the number the 'wb'
                 // chunks below carry.
                 m.streams.push_back(mm::audio_stream(a));
                 // A 24-bit sample takes 3 bytes, so each record gets 1100 samples' worth of
                 // zeros, about a tenth of a second at 11025 Hz if there is one channel.
                 for (mm::record& r : m.records)
                     r.chunks.push_back(mm::data_chunk(1, "wb", mm::bytes(3 * 1100, 0)));
             });
         },
         {},
         " ",
         convert_tail("trelumo: '%s' has its frames outside 'rec ' lists, where the player passes "
                      "them over"),
         0},
        {"the report does not play, so nothing is passed over",
         [] { return edited([](mm::movie& m) { m.layout = mm::data_layout::bare; }); },
         {"-info"},
         "16x16x256 2 frames (0:00) , codec 'Full Frame'",
         "",
         0},
        {"a codec the player cannot draw",
         [] { return edited([](mm::movie& m) { handler(m, "cvid", code_value("cvid")); }); },
         {},
         " ",
         "trelumo: '%s': the player cannot draw the codec 'cvid' and shows a notice in its place\n",
         0},
        {"MS Video 1 under another name",
         [] { return edited([](mm::movie& m) { handler(m, "CRAM", code_value("CRAM")); }); },
         {},
         " ",
         "trelumo: '%s': the player does not know the codec 'CRAM' by that name" + rewrap,
         0},
        {"a known codec is drawn",
         [] { return edited([](mm::movie& m) { handler(m, "RLE ", 1); }); },
         {},
         " ",
         "",
         0},
    };
    for (const hint_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write_movie("hint", c.movie()).string();
        // The order matters: host options, then the movie, then the program's own options, to
        // which the case adds its own.
        std::vector<std::string> arguments = {"--keys=enter", path, "-fast"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const player_run run = run_headless(arguments);
        EXPECT_EQ(run.standard_output, c.standard_output);
        std::string hint = c.hint;
        // A hint with a command holds "%s" twice, in the message and in the command. The search
        // starts again from the front after each replacement, so it ends only because the path
        // itself holds no "%s".
        for (size_t at = hint.find("%s"); at != std::string::npos; at = hint.find("%s"))
            hint.replace(at, 2, path);
        // The whole text is compared, so an empty hint demands that standard error stay empty.
        EXPECT_EQ(run.standard_error, hint);
        EXPECT_EQ(run.exit_code, c.exit_code);
        // Takes what the player really wrote, so the command that runs is the one a user would
        // copy.
        expect_the_named_command_plays(run.standard_error);
    }
}

// The player refuses the main header's size; a stream format of another size does not change
// what the hint names.
TEST(host_hints, a_picture_too_large_is_named_by_the_size_the_player_refused)
{
    const std::string path =
        write_movie("hint", edited([](mm::movie& m) {
                        // Only the main header changes, and only its width; the stream's format
                        // still says 16x16. The expected 400x16 is thus the new width with the
                        // height left as it was.
                        m.edit_avih = [](mm::main_header& h) { h.width = 400; };
                    }))
            .string();
    const player_run run = run_headless({"--keys=enter", path, "-fast"});
    EXPECT_EQ(run.exit_code, 5);
    EXPECT_EQ(run.standard_output, "picture 400x16 does not fit the 320 x 200 screen ...");
    // rfind from position 0 can match only at the start, so this checks how the hint begins and
    // leaves its ending open.
    EXPECT_EQ(run.standard_error.rfind("trelumo: '" + path +
                                           "' has a picture of 400x16, larger than the 320 x 200 "
                                           "screen",
                                       0),
              0u)
        << run.standard_error;
}

TEST(host_hints, cannot_open_gives_the_systems_reason)
{
    const std::filesystem::path folder = scratch_folder("cannot-open");
    const std::filesystem::path locked = folder / "locked.avi";
    write_bytes(locked, mm::to_bytes(palette_movie(16, 16, 1)));
    // With no permissions left, opening the file fails for an ordinary user, which the "Permission
    // denied" case needs.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    struct open_case {
        std::string path;
        std::string reason;
    };
    // The reasons are the system's own error texts. absent.avi is never created here, and the
    // second case passes the folder itself as the movie.
    std::vector<open_case> cases = {{(folder / "absent.avi").string(), "No such file or directory"},
                                    {folder.string(), "Is a directory"}};
    // Root reads whatever the permissions say.
    if (geteuid() != 0)
        cases.push_back({locked.string(), "Permission denied"});
    for (const open_case& c : cases) {
        SCOPED_TRACE(c.path);
        const player_run run = run_headless({c.path});
        EXPECT_EQ(run.standard_output, "cannot open '" + c.path + "' ...");
        EXPECT_EQ(run.standard_error, "trelumo: cannot open '" + c.path + "': " + c.reason + "\n");
        EXPECT_EQ(run.exit_code, 5);
    }
}

TEST(host_hints, headless_by_default_says_so_once)
{
    const std::string path = write_movie("headless-note", palette_movie(16, 16, 1)).string();
    player_options options;
    // The options are spelled out for run_player because run_headless would add --video=none, the
    // very choice this test has to leave open.
    options.arguments = {"--time=simulated", "--audio=none", "--keys=enter", path};
    // Without this the outcome would depend on whether the tests run on a desktop.
    options.unset_environment = {"DISPLAY", "WAYLAND_DISPLAY"};
    struct driver_case {
        std::map<std::string, std::string> environment;
        std::vector<std::string> host_options;
        std::string note;
    };
    const std::string plays =
        "the movie plays without a picture (--record=DIR records its screens)\n";
    // The note follows from what was asked. With no --video the player says why there is no
    // picture, a window that cannot be opened gets its own message, and --video=none gets no note
    // since it was chosen.
    const driver_case cases[] = {
        {{}, {}, "trelumo: no display and no terminal: " + plays},
        // SDL's drivers that show nobody anything are no display.
        {{{"SDL_VIDEODRIVER", "offscreen"}}, {}, "trelumo: no display and no terminal: " + plays},
        {{{"SDL_VIDEODRIVER", "dummy"}},
         {"--video=window"},
         "trelumo: cannot open a window (no display: DISPLAY and WAYLAND_DISPLAY are not set); "
         "showing no picture\n"},
        {{}, {"--video=none"}, ""},
    };
    for (const driver_case& c : cases) {
        // A copy for each case, so that one case's options and environment do not carry over to
        // the next.
        player_options run_options = options;
        run_options.environment = c.environment;
        // Put at the front because the shared arguments end in the movie, and host options must
        // come before it.
        run_options.arguments.insert(run_options.arguments.begin(), c.host_options.begin(),
                                     c.host_options.end());
        const player_run run = run_player(run_options);
        // Comparing the whole text also proves that the note comes only once.
        EXPECT_EQ(run.standard_error, c.note);
        EXPECT_EQ(run.standard_output, " ");
        EXPECT_EQ(run.exit_code, 0);
    }
}

TEST(host_options, record_takes_its_folder_only_after_an_equals_sign)
{
    const std::filesystem::path folder = scratch_folder("record-form");
    const std::string movie = write_movie("record-form-movie", palette_movie(16, 16, 1)).string();
    const std::filesystem::path existing_file = folder / "notes.txt";
    write_bytes(existing_file, {'x'});
    // Only a name, ending like a movie's; nothing is created there, and the checks after the loop
    // expect that to stay so.
    const std::filesystem::path avi_folder = folder / "movie.avi";
    struct record_case {
        std::vector<std::string> arguments;
        std::string message_part;
    };
    // A bare --record does not take the next word as its folder but is refused with the right
    // form. With the equals sign, a folder named like a movie and a path that is already a file
    // are refused too.
    const record_case cases[] = {
        {{"--record", avi_folder.string(), movie}, "--record=DIR"},
        {{"--record=" + avi_folder.string(), movie}, "not a movie"},
        {{"--record=" + existing_file.string(), movie}, "is a file, not a directory"},
    };
    for (const record_case& c : cases) {
        player_options options;
        options.arguments = c.arguments;
        const player_run run = run_player(options);
        // Code 2 with empty standard output marks a refusal by the host before the program has
        // written anything, unlike the 5 of a movie that fails.
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.standard_error.find(c.message_part), std::string::npos) << run.standard_error;
        EXPECT_EQ(run.standard_output, "");
    }
    EXPECT_FALSE(std::filesystem::exists(avi_folder));
    // Had the movie been taken for the folder, the screens would be listed beneath it. For a path
    // below a regular file exists() returns false and does not throw.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(movie).string() + "/screens.tsv"));
    EXPECT_TRUE(std::filesystem::is_regular_file(movie));
}

TEST(host_options, given_after_the_movie_they_are_named_with_the_command_that_places_them)
{
    const std::string movie = write_movie("options-after", palette_movie(16, 16, 1)).string();
    // The note repeats the whole command, so this holds the options run_headless puts in front as
    // well as the keys given below, in that order.
    const std::string host =
        "trelumo --video=none --audio=none --time=simulated --keys=0x79,enter ";
    struct after_case {
        std::vector<std::string> words;  // after the movie
        std::string note;                // empty: none
    };
    // Only host options move, and they keep their order: "M -fast --record=out --video=window"
    // becomes "--record=out --video=window M -fast".
    const after_case cases[] = {
        {{"--rewrap", "-fast"}, host + "--rewrap " + movie + " -fast"},
        {{"-fast", "--record=out", "--video=window"},
         host + "--record=out --video=window " + movie + " -fast"},
        {{"--sound-rate=11025"}, host + "--sound-rate=11025 " + movie},
        {{"--rewrapped"}, ""},  // no host option of that name
        {{"-fast"}, ""},
    };
    for (const after_case& c : cases) {
        // Needs at least one word in each case.
        SCOPED_TRACE(c.words[0]);
        std::vector<std::string> arguments = {"--keys=0x79,enter", movie};
        arguments.insert(arguments.end(), c.words.begin(), c.words.end());
        const player_run run = run_headless(arguments);
        const std::string note = "trelumo: host options go before the movie: " + c.note + "\n";
        // Where no note is due only its wording must be absent, so other text on standard error
        // does not fail the case.
        if (c.note.empty())
            EXPECT_EQ(run.standard_error.find("host options go before"), std::string::npos);
        else
            EXPECT_NE(run.standard_error.find(note), std::string::npos) << run.standard_error;
    }
    // After a lone "--" ending the host's options, they go before it.
    const player_run ended = run_headless({"--keys=0x79,enter", "--", movie, "--rewrap"});
    // Words after "--" are no longer read as host options, so the late option has to move past the
    // movie and the "--" too: "-- M --rewrap" becomes "--rewrap -- M".
    EXPECT_NE(ended.standard_error.find("host options go before the movie: " + host +
                                        "--rewrap -- " + movie + "\n"),
              std::string::npos)
        << ended.standard_error;
}

}  // namespace

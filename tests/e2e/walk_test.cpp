// The RIFF walk and the header readers, end to end: every structural error with its exact
// message and exit code, and the structures that must play normally.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <signal.h>
#include <sys/stat.h>

#include "avi_writer/sound.h"

#include "nested_lists.h"
#include "test_movies.h"

namespace {

using namespace test_movies;
namespace mm = avi_writer;

// One row of the table in structural_errors_and_their_messages: a file to build, and the output
// and exit code the player must give for it.
struct walk_case {
    const char* name;
    // A function rather than finished bytes, so each file is built only when the loop reaches its
    // row.
    std::function<mm::bytes()> file;
    // Compared whole, so blanks and the missing line break at the end count. A movie that plays to
    // its end without -shell gives a single space.
    std::string expected_output;  // "%s" stands for the movie's path
    // 5 when the player refuses the file with a message, 0 when the movie is played.
    int expected_exit;
};

// Puts the path in at run time, since it is known only once the movie is written. Only the first
// "%s" is replaced; a text without one comes back unchanged, which is how most rows of the table
// pass through.
std::string with_path(std::string text, const std::string& path)
{
    const auto at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

// The common base of the table: a sound movie of two 16 x 16 frames with one thing altered. The
// change runs on the model before it is turned into bytes, so a row describes only its own
// departure from a movie that plays.
mm::bytes movie_bytes(std::function<void(mm::movie&)> change)
{
    mm::movie m = palette_movie(16, 16, 2);
    change(m);
    return mm::to_bytes(m);
}

// Stream 0 is the picture, because palette_movie adds it first. The edit is stored, not run here,
// and it replaces any edit set on that stream before.
void video_strh(mm::movie& m, std::function<void(mm::stream_header&)> edit)
{
    m.streams[0].edit_strh = edit;
}

TEST(walk, structural_errors_and_their_messages)
{
    const walk_case cases[] = {
        {"an empty file", [] { return mm::bytes{}; }, "'%s' is not a RIFF ...", 5},
        {"another signature", [] { return movie_bytes([](mm::movie& m) { m.riff_id = "RIFX"; }); },
         "'%s' is not a RIFF ...", 5},
        {"another form type", [] { return movie_bytes([](mm::movie& m) { m.form = "AVIX"; }); },
         "'%s' is not an AVI ...", 5},
        {"an unexpected top-level chunk",
         [] {
             // The expected text is two messages in a row with no line break between them, the
             // first naming the identifier found.
             return movie_bytes([](mm::movie& m) {
                 m.extras.push_back({mm::place::after_hdrl, mm::chunk("ABCD", {1, 2, 3})});
             });
         },
         "component 'ABCD' detected ...unexpected component ...", 5},
        {"a top-level INFO list",
         [] {
             // The list itself is well formed; it is refused for its type at this place, where the
             // JUNK chunks further down are accepted.
             return movie_bytes([](mm::movie& m) {
                 m.extras.push_back(
                     {mm::place::after_hdrl, mm::list("INFO", {mm::chunk("ISFT", {'x', 0})})});
             });
         },
         "read_LIST failed ...", 5},
        {"an odml list inside hdrl",
         [] {
             return movie_bytes([](mm::movie& m) {
                 m.extras.push_back(
                     {mm::place::hdrl_end, mm::list("odml", {mm::chunk("dmlh", mm::bytes(248))})});
             });
         },
         "read_LIST failed ...", 5},
        {"an avih of 60 bytes",
         [] { return movie_bytes([](mm::movie& m) { m.avih_shape.body_size = 60; }); },
         "read_avih failed ...", 5},
        {"a strh of 64 bytes",
         [] { return movie_bytes([](mm::movie& m) { m.streams[0].strh_shape.body_size = 64; }); },
         "read_strh failed (64 56)...", 5},
        {"a strh of 48 bytes",
         [] { return movie_bytes([](mm::movie& m) { m.streams[0].strh_shape.body_size = 48; }); },
         "read_strh failed (48 56)...", 5},
        {"no suggested buffer size",
         [] {
             return movie_bytes([](mm::movie& m) {
                 // Zero is refused as a size of its own and does not fall back on the size of the
                 // chunks that follow.
                 video_strh(m, [](mm::stream_header& h) { h.suggested_buffer_size = 0; });
             });
         },
         "can't allocate 0 bytes for video buffer ...", 5},
        {"a buffer larger than conventional memory",
         [] {
             return movie_bytes([](mm::movie& m) {
                 // Conventional memory ends at 640 KiB, which is 655,360 bytes, so 700,000 cannot
                 // fit however little else is loaded.
                 video_strh(m, [](mm::stream_header& h) { h.suggested_buffer_size = 700000; });
             });
         },
         "can't allocate 700000 bytes for video buffer ...", 5},
        {"a buffer of 2 GiB",
         [] {
             return movie_bytes([](mm::movie& m) {
                 // The message shows the size as a signed 32-bit number: 80000000h is
                 // 2,147,483,648 unsigned and prints as -2147483648.
                 video_strh(m, [](mm::stream_header& h) { h.suggested_buffer_size = 0x80000000; });
             });
         },
         "can't allocate -2147483648 bytes for video buffer ...", 5},
        {"a picture wider than the screen",
         [] {
             return movie_bytes([](mm::movie& m) {
                 // Only the main header is changed. The stream and its chunks still hold 16 x 16
                 // pictures, so the refusal rests on the size the avih gives.
                 m.edit_avih = [](mm::main_header& h) {
                     h.width = 400;
                     h.height = 300;
                 };
             });
         },
         "picture 400x300 does not fit the 320 x 200 screen ...", 5},
        {"a plain movie", [] { return movie_bytes([](mm::movie&) {}); }, " ", 0},
        {"an audio buffer of FFFFFFF0h wraps the sizing to empty halves: no sound",
         [] {
             return movie_bytes([](mm::movie& m) {
                 // The sound has to be added first: it becomes stream 1, which the next statement
                 // edits.
                 mm::add_sound(m, mm::tones(0.2, 11025, 1), mm::sound_layout{});
                 m.streams[1].edit_strh = [](mm::stream_header& h) {
                     // By the sizing that starting_chunk in sound_start_test.cpp follows, 3 x
                     // FFFFFFF0h x 1 wraps to FFFFFFD0h. Taking FFFFFFF0h off is the same as
                     // adding 16, so three steps bring the bytes to 0 while the chunks in a half
                     // go from 3 to 0.
                     h.suggested_buffer_size = 0xFFFFFFF0;
                     h.initial_frames = 1;
                 };
             });
         },
         " ", 0},
        {"odd JUNK and idx1 at the top level",
         [] {
             return movie_bytes([](mm::movie& m) {
                 // Bodies of 3, 5 and 7 bytes each need a pad byte to reach an even offset. A walk
                 // that stepped over the body alone would read the next identifier one byte too
                 // early.
                 m.extras.push_back({mm::place::before_hdrl, mm::junk(3)});
                 m.extras.push_back({mm::place::after_movi, mm::chunk("idx1", {1, 2, 3, 4, 5})});
                 m.extras.push_back({mm::place::end, mm::junk(7)});
             });
         },
         " ", 0},
        {"an empty 8-byte chunk last is never read",
         [] {
             return movie_bytes([](mm::movie& m) {
                 // The same identifier placed after hdrl is an error above; here its 8-byte header
                 // is the last thing in the file.
                 m.extras.push_back({mm::place::end, mm::chunk("ABCD", {})});
             });
         },
         " ", 0},
        {"a LIST inside a rec list is passed over",
         [] {
             return movie_bytes([](mm::movie& m) {
                 // The inner list sits beside the first frame's picture chunk. Its own chunk has
                 // an identifier that is neither picture nor sound, and it must not raise the
                 // unexpected component error.
                 m.records[0].chunks.push_back(mm::list("rec ", {mm::chunk("00zz", {1})}));
             });
         },
         " ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written before the expected text is made, because with_path needs the path
        // returned here.
        const std::string path = write_movie("walk", c.file()).string();
        const player_run run = run_headless({"--keys=enter,enter", path});
        // Checked apart from the exit code, so that a hang is reported as one and not just as a
        // wrong code.
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.standard_output, with_path(c.expected_output, path));
        EXPECT_EQ(run.exit_code, c.expected_exit);
    }
}

// Frames drawn are counted by the recording: one capture at each video chunk's key test,
// one at the final key wait and one when the screen goes back to text mode.
int captures_of(const mm::movie& m, const std::string& name)
{
    // The movie and the recording get folders of their own, told apart by the suffix.
    const std::string path = write_movie(name, m).string();
    const auto folder = scratch_folder(name + "-record");
    player_options options;
    // The key is held back until 1000 ms so that the key tests during playback do not take it and
    // the final wait does.
    options.arguments = {"--record=" + folder.string(), "--keys=enter@1000", path};
    const player_run run = run_player(options);
    EXPECT_EQ(run.exit_code, 0);
    return std::stoi(read_key_values(folder / "machine.txt").at("captures"));
}

// The same four frames are written in two layouts, and the capture count tells whether they were
// drawn, since both runs end with exit code 0.
TEST(walk, only_chunks_in_rec_lists_are_played)
{
    mm::movie interleaved = palette_movie(16, 16, 4);
    // Four key tests at video chunks, then the final wait and the return to text mode: 6.
    EXPECT_EQ(captures_of(interleaved, "interleaved"), 4 + 2);
    mm::movie bare = palette_movie(16, 16, 4);
    // The chunks now lie directly in the movi list with no 'rec ' list around them. None is drawn,
    // which leaves the two closing captures.
    bare.layout = mm::data_layout::bare;
    EXPECT_EQ(captures_of(bare, "bare"), 0 + 2);
}

TEST(walk, truncated_movies_end_within_their_time)
{
    // Cut anywhere, a movie ends with one of the player's own endings, never a hang.
    const mm::bytes whole = mm::to_bytes(palette_movie(16, 16, 3));
    // 7 shares no factor with the 8-byte chunk header, so eight cuts in a row fall on eight
    // different offsets modulo 8 and headers are broken at varied places. The first cut, 0, is the
    // empty file.
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
        SCOPED_TRACE(cut);
        const std::string path =
            write_movie("truncated", mm::bytes(whole.begin(), whole.begin() + cut)).string();
        const player_run run = run_headless({"--keys=enter,enter", path});
        EXPECT_FALSE(run.timed_out);
        // Which of the two codes comes depends on where the cut falls: an empty file gives 5,
        // while damage that only reaches the movie data can still end as a played movie.
        EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 5) << run.exit_code;
    }
}

TEST(walk, huge_sizes_end_the_walk_like_a_truncation)
{
    // The edges of 32-bit arithmetic. 7FFFFFFFh is the largest signed value and 80000000h the most
    // negative; the last two read as -2 and -1 when signed. Rounding FFFFFFFFh up to an even size
    // wraps to 0, and adding an 8-byte header to FFFFFFFEh wraps to 6.
    const uint32_t sizes[] = {0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
    for (const mm::fourcc target : {mm::fourcc("movi"), mm::fourcc("rec "), mm::fourcc("00db")})
        for (uint32_t size : sizes) {
            SCOPED_TRACE(testing::Message() << target.text() << " " << size);
            // Built anew for each size, because the loop below overwrites bytes in place.
            mm::bytes file = mm::to_bytes(palette_movie(16, 16, 2));
            // The first of each is the node itself: a list's size field lies before its
            // type, a chunk's after its identifier.
            const auto at =
                std::search(file.begin(), file.end(), target.code.begin(), target.code.end()) -
                file.begin();
            // With the name found at offset 100, a list's size field starts at 96 and the 00db
            // chunk's at 104.
            const size_t field = size_t(target == mm::fourcc("00db") ? at + 4 : at - 4);
            // RIFF sizes are little-endian, lowest byte first: 7FFFFFFFh is stored as FF FF FF 7F.
            for (int i = 0; i < 4; ++i)
                file[field + size_t(i)] = uint8_t(size >> (8 * i));
            const std::string path = write_movie("huge", file).string();
            const player_run run = run_headless({"--keys=enter", path});
            EXPECT_FALSE(run.timed_out);
            // Stricter than the truncation test: the headers ahead of the damaged size are whole,
            // so the player must reach its normal end and may not refuse the file.
            EXPECT_EQ(run.exit_code, 0);
            EXPECT_EQ(run.standard_output, " ");
        }
}

// Lists nested far deeper than any movie (a hostile file of 150,000 headers would take the
// stack) end the walk exactly as the file cut where the nesting starts.
TEST(walk, deep_nesting_ends_the_walk_like_a_truncation)
{
    const mm::bytes whole = mm::to_bytes(palette_movie(16, 16, 2));
    const struct {
        const char* type;
        std::vector<std::string> options;
    } cases[] = {{"movi", {"--keys=enter"}}, {"hdrl", {"--keys=enter", "-info"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto type_at = std::search(whole.begin(), whole.end(), c.type, c.type + 4);
        // Must stop the test here, since the lines below step four bytes past the place found.
        ASSERT_NE(type_at, whole.end());
        // Ends right after the list's type, so the list is open but holds nothing. This is the
        // reference the nested file is measured against.
        const mm::bytes cut(whole.begin(), type_at + 4);
        mm::bytes deep = cut;
        const mm::bytes nesting = nested_list_headers(c.type, 150000);
        deep.insert(deep.end(), nesting.begin(), nesting.end());
        // The rest of the movie follows the nesting. If the walk came back out of the nested lists
        // and went on, its result could differ from that of the cut file.
        deep.insert(deep.end(), type_at + 4, whole.end());

        auto arguments = [&](const std::string& name, const mm::bytes& data) {
            std::vector<std::string> words = c.options;
            words.push_back(write_movie(name, data).string());
            return words;
        };
        // The expected result is taken from a run and not written down, so the test demands only
        // that both files end alike.
        const player_run expected = run_headless(arguments("nest-cut", cut));
        const player_run run = run_headless(arguments("nest-deep", deep));
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, expected.exit_code);
        std::string expected_output = expected.standard_output;
        // Each run's output may name its own movie, and the two folders differ. The loop ends
        // because "nest-deep" does not contain "nest-cut"; 8 is the length of the text replaced.
        for (size_t at = expected_output.find("nest-cut"); at != std::string::npos;
             at = expected_output.find("nest-cut"))
            expected_output.replace(at, 8, "nest-deep");
        EXPECT_EQ(run.standard_output, expected_output);
    }
}

// A pipe cannot seek: the chunks the walk passes over (JUNK, idx1, the sound with -nosound)
// are read and dropped, and the movie plays exactly as from the file, whether the pipe is
// standard input or a named FIFO another program writes into.
TEST(walk, a_movie_from_a_pipe_plays_as_from_the_file)
{
    mm::movie m = palette_movie(16, 16, 4);
    // An odd size, so the pad byte has to be read and dropped from the pipe as well.
    m.extras.push_back({mm::place::before_hdrl, mm::junk(301)});
    m.extras.push_back({mm::place::after_movi, mm::chunk("idx1", mm::bytes(4000, 7))});
    mm::sound_layout layout;
    layout.initial_frames = 1;
    mm::add_sound(m, mm::tones(0.3, 11025, 1), layout);
    const std::string path = write_movie("pipe", m).string();
    const auto fifo = scratch_folder("pipe-fifo") / "movie.fifo";
    // Without a real FIFO the shell's redirection below would create an ordinary file under this
    // name, and nothing would be tested about pipes.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    for (const std::vector<std::string>& movie_options :
         {std::vector<std::string>{}, {"-nosound"}}) {
        SCOPED_TRACE(movie_options.empty() ? "sound" : "-nosound");
        // The start argument decides how the player gets the movie; the words and the evidence
        // gathered are the same for all three ways, so the results can be compared directly.
        auto recorded = [&](const std::string& name, const std::string& movie, auto start) {
            const auto folder = scratch_folder(name);
            std::vector<std::string> words = {"--record=" + folder.string(), "--keys=enter@2000",
                                              movie};
            // The movie's options come after its name, because the player takes the first argument
            // as the movie.
            words.insert(words.end(), movie_options.begin(), movie_options.end());
            const player_run run = start(words);
            EXPECT_FALSE(run.timed_out);
            // The sound is reduced to a hash, so a mismatch prints a number in place of the whole
            // wave file.
            return std::vector<std::string>{
                std::to_string(run.exit_code), run.standard_output,
                read_text(folder / "machine.txt"), read_text(folder / "screens.tsv"),
                std::to_string(std::hash<std::string>{}(read_text(folder / "audio.wav")))};
        };
        const auto from_file =
            recorded("pipe-file", path, [](const std::vector<std::string>& words) {
                player_options options;
                options.arguments = words;
                return run_player(options);
            });
        // Without this check, three runs that failed in the same way would count as equal.
        EXPECT_EQ(from_file[0], "0");
        const auto from_stdin =
            recorded("pipe-stdin", "/dev/stdin", [&](const std::vector<std::string>& words) {
                player_options options;
                options.arguments = words;
                options.standard_input = read_text(path);
                return run_player(options);
            });
        EXPECT_EQ(from_stdin, from_file);
        const auto from_fifo =
            recorded("pipe-named", fifo.string(), [&](const std::vector<std::string>& words) {
                player_options options;
                // With sh -c the words after the script become $0, the movie file, and $1, the
                // FIFO. The cat runs in the background because opening a FIFO for writing waits
                // for a reader. The shift drops the FIFO, leaving the player and its words in
                // "$@", and exec puts the player in the shell's place, so the exit code is the
                // player's own.
                options.arguments = {"-c", "cat \"$0\" > \"$1\" & shift; exec \"$@\"", path,
                                     fifo.string(), player_binary()};
                options.arguments.insert(options.arguments.end(), words.begin(), words.end());
                return run_program("/bin/sh", options);
            });
        EXPECT_EQ(from_fifo, from_file);
    }
}

// Without --keys, standard input is the keyboard, but never when it is the movie itself:
// the movie's bytes are not keys. Whatever name the movie is given, piped or redirected
// from the file, the demo plays every picture and the final wait gets Enter at the end.
TEST(walk, the_movie_on_standard_input_is_never_the_keyboard)
{
    const std::string demo = DEMO_MOVIE;
    auto recorded = [&](const std::string& name, const std::string& command) {
        const auto folder = scratch_folder(name);
        player_options options;
        // In the commands $0 is the demo, $1 the player and $2 the recording option.
        options.arguments = {"-c", command, demo, player_binary(), "--record=" + folder.string()};
        // Only the piped case is fed the movie here. The redirected ones replace this empty input
        // with the file itself, and the scripted run reads its keys from --keys.
        options.standard_input = name == "piped" ? read_text(demo) : "";
        const player_run run = run_program("/bin/sh", options);
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_code, 0) << run.standard_error;
        return std::vector<std::string>{run.standard_output, read_text(folder / "screens.tsv"),
                                        read_text(folder / "audio.wav")};
    };
    // The reference run opens the demo by its path and gets Enter from the script at 100,000 ms,
    // late enough to leave playback alone.
    const auto scripted = recorded("scripted", "exec \"$1\" \"$2\" --keys=enter@100000 \"$0\"");
    // Shows that the reference itself ran through the pictures; otherwise the cases could match a
    // recording that broke off early.
    EXPECT_NE(scripted[1].find("screen-000092.png"), std::string::npos) << "every picture";
    // The last case names the movie by its ordinary path while standard input is that same file,
    // so the name alone does not tell that the two are one.
    const struct {
        const char* name;
        const char* command;
    } cases[] = {
        {"piped", "exec \"$1\" \"$2\" /dev/stdin"},
        {"redirected", "exec \"$1\" \"$2\" /dev/stdin < \"$0\""},
        {"redirected, /dev/fd/0", "exec \"$1\" \"$2\" /dev/fd/0 < \"$0\""},
        {"redirected, /proc/self/fd/0", "exec \"$1\" \"$2\" /proc/self/fd/0 < \"$0\""},
        {"redirected, named by its path", "exec \"$1\" \"$2\" \"$0\" < \"$0\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain comparison under EXPECT_TRUE, so a failure does not print whole wave files.
        EXPECT_TRUE(recorded(c.name, c.command) == scripted);
    }
}

// A movie of nearly 2 GiB whose 'movi' list holds nothing but zeros: the walk reads it
// eight bytes at a time for minutes, and the program asks for no key all the while. A
// signal from outside ends the run at once, the machine shut down, with 128 + its number.
TEST(walk, a_signal_ends_a_long_walk_at_once)
{
    const auto folder = scratch_folder("long-walk");
    const std::filesystem::path path = folder / "zeros.avi";
    // Sizes are stored lowest byte first: the RIFF size is 7FFFFFF0h, the file's final length of
    // 7FFFFFF8h less the 8-byte header. Zeros read as a chunk header give an empty chunk, so each
    // step moves on 8 bytes and the list takes some 268 million of them.
    write_bytes(path, {'R', 'I', 'F', 'F', 0xF0, 0xFF, 0xFF, 0x7F, 'A', 'V', 'I', ' ',
                       'L', 'I', 'S', 'T', 0xE0, 0xFF, 0xFF, 0x7F, 'm', 'o', 'v', 'i'});
    std::filesystem::resize_file(path, 0x7FFFFFF8);  // sparse: the zeros take no room
    const struct {
        int signal_number;
        bool recording;
    } cases[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGTERM, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "signal " << c.signal_number << (c.recording ? ", recording" : ""));
        const auto record = scratch_folder("long-walk-record");
        player_options options;
        options.arguments = {"--video=none", "--audio=none", "--keys=enter", path.string()};
        if (c.recording)
            options.arguments.insert(options.arguments.begin(), "--record=" + record.string());
        // Sent half a second into the run, while the walk is still far from its end.
        options.send_signal = c.signal_number;
        options.signal_after_seconds = 0.5;
        options.timeout_seconds = 30;
        const player_run run = run_player(options);
        EXPECT_FALSE(run.timed_out);
        // On Linux this gives 130 for SIGINT, 143 for SIGTERM and 129 for SIGHUP.
        EXPECT_EQ(run.exit_code, 128 + c.signal_number);
        // A normal end would have written a space, so empty output shows that the closing steps of
        // playback were not run.
        EXPECT_EQ(run.standard_output, "");
        if (c.recording) {
            // The recording must be completed even when a signal ends the run, and it must hold
            // the same code that the process returned.
            EXPECT_EQ(read_key_values(record / "machine.txt").at("exit_code"),
                      std::to_string(128 + c.signal_number));
        }
    }
}

}  // namespace

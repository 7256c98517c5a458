// The make_movie command: argument errors, what a good run writes, and the exit codes of the
// built program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "avi_writer/avi_headers.h"
#include "avi_writer/movie.h"
#include "avi_writer/palette.h"
#include "make_movie/command/command.h"
#include "riff_test_reader.h"
#include "test_files.h"

namespace mm = avi_writer;
namespace fs = std::filesystem;
using riff_test::le16;
using riff_test::le32;
using riff_test::parsed_chunk;

namespace {

// Gives a path in a folder named after the running test, so tests do not overwrite each other's
// files. It must be called while a test runs, since there is no current test info otherwise. A
// file left at that path by an earlier run is removed, so one found there later was written since
// this call.
fs::path scratch(const std::string& name)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterised tests have slashes in their names, as in "cases/command_bad_arguments", which
    // would otherwise make nested folders.
    for (char& c : folder)
        if (c == '/')
            c = '_';
    fs::path dir = scratch_root() / "make_movie_tests" / folder;
    fs::create_directories(dir);
    fs::remove(dir / name);
    return dir / name;
}

struct run_result {
    int code;
    std::string out;
    std::string err;
};

// Runs the command inside the test process with string streams for its output and messages, so a
// test can look at both texts and the exit code without starting the program.
run_result run(std::vector<std::string> args)
{
    std::ostringstream out, err;
    int code = make_movie::run_command(args, out, err);
    return {code, out.str(), err.str()};
}

// Input files for the commands: PPM pictures of 8 x 4, 4 x 4 and 6 x 4 pixels, a text file
// that calls itself a PNG, and a tenth of a second of 11025 Hz mono sound.
fs::path input_files()
{
    // The name given to scratch does not matter here, as only its folder is used. The inputs
    // folder is emptied and rebuilt on every call, so files a test adds to it last until the next
    // call.
    const fs::path dir = scratch("unused").parent_path() / "inputs";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Writes a binary PPM with three bytes a pixel. The level sets red and, inverted, green: 10
    // gives 10 and 245. Blue climbs by 16 a pixel and wraps to 0 after 16 pixels, so the picture
    // is not a flat colour.
    auto ppm = [&](const std::string& name, int w, int h, uint8_t level) {
        std::ofstream out(dir / name, std::ios::binary);
        out << "P6\n" << w << " " << h << "\n255\n";
        for (int i = 0; i < w * h; ++i)
            out << char(level) << char(255 - level) << char(i * 16);
    };
    ppm("a.ppm", 8, 4, 10);
    ppm("a2.ppm", 8, 4, 200);
    ppm("b.ppm", 4, 4, 10);
    ppm("odd.ppm", 6, 4, 10);
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a command opens it.
    std::ofstream(dir / "text.png") << "not a picture\n";
    mm::pcm_wave_format f;
    f.channels = 1;
    f.samples_per_sec = 11025;
    f.avg_bytes_per_sec = 11025;
    f.block_align = 1;
    f.bits_per_sample = 8;
    // A tenth of a second at 11025 Hz is 1102.5 samples, rounded up here to 1103 bytes of one
    // constant level.
    const mm::bytes wav = mm::to_bytes(mm::riff(
        "WAVE", {mm::chunk("fmt ", mm::encode(f)), mm::chunk("data", mm::bytes(1103, 0x90))}));
    std::ofstream(dir / "tone.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), long(wav.size()));
    return dir;
}

// OUT becomes a scratch output path, DIR/ the folder of the input files.
std::vector<std::string> with_paths(std::vector<std::string> args, const fs::path& out)
{
    // The inputs are rebuilt for every case, including those that name none of them. This touches
    // only the inputs folder and the file "unused", not the output path prepared before.
    const std::string dir = input_files().string();
    for (std::string& a : args) {
        // OUT has to be the whole argument, while DIR/ is found anywhere in one, so that options
        // such as --sound=DIR/tone.wav work. Only the first DIR/ of an argument is replaced.
        if (a == "OUT")
            a = out.string();
        if (a.find("DIR/") != std::string::npos)
            a.replace(a.find("DIR/"), 4, dir + "/");
    }
    return args;
}

struct bad_case {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> args;  // OUT and DIR/ are replaced by scratch paths
    std::string message;            // part of what is printed
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const bad_case& c, std::ostream* os) { *os << c.name; }

class command_bad_arguments : public testing::TestWithParam<bad_case> {};

TEST_P(command_bad_arguments, exit_2_with_a_message_and_no_file)
{
    // The output path is cleared before the command runs, which is what gives the check for no
    // file its meaning.
    const fs::path out = scratch("out.avi");
    run_result r = run(with_paths(GetParam().args, out));
    EXPECT_EQ(r.code, make_movie::exit_bad_arguments);
    // Only a part of the message is compared, so the wording around it may change. A failure
    // prints the whole text.
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
}

// Each case holds one mistake and a piece of the message that tells it from the others. Frames
// count from 0, so with --frames=4 the last is 3 and a palette change at 4 is the first one
// refused. The too_large case asks for 4096 x 4096 x 3 x 100 bytes, about 5.03 thousand million,
// more than a 32-bit RIFF size can hold.
INSTANTIATE_TEST_SUITE_P(
    cases, command_bad_arguments,
    testing::Values(
        bad_case{"nothing", {}, "Usage: make_movie"},
        bad_case{"unknown_subcommand", {"film", "OUT"}, "no subcommand 'film'"},
        bad_case{"unknown_option", {"pattern", "--colour=red", "OUT"}, "unknown option '--colour'"},
        bad_case{"short_option", {"pattern", "-w", "OUT"}, "unknown option '-w'"},
        bad_case{"width_zero",
                 {"pattern", "--width=0", "OUT"},
                 "--width wants a whole number from 1 to 4096"},
        bad_case{"width_not_a_number", {"pattern", "--width=wide", "OUT"}, "not 'wide'"},
        bad_case{"height_too_large", {"pattern", "--height=4097", "OUT"}, "--height wants"},
        bad_case{"frames_negative", {"pattern", "--frames=-3", "OUT"}, "--frames wants"},
        bad_case{"value_missing", {"pattern", "OUT", "--frames"}, "needs a value"},
        bad_case{"given_twice", {"pattern", "--frames=2", "--frames=3", "OUT"}, "more than once"},
        bad_case{"depth_twelve",
                 {"pattern", "--depth=12", "OUT"},
                 "uncompressed frames have 1, 2, 4, 8, 16, 24 or 32 bits a pixel, not 12"},
        bad_case{"fps_zero", {"pattern", "--fps=0", "OUT"}, "--fps wants a number above 0"},
        bad_case{"fps_malformed", {"pattern", "--fps=1e3", "OUT"}, "--fps wants"},
        bad_case{
            "layout_unknown", {"pattern", "--layout=odml", "OUT"}, "--layout wants rec or bare"},
        bad_case{
            "codec_unknown", {"pattern", "--codec=nonesuch", "OUT"}, "unknown codec 'nonesuch'"},
        bad_case{"palette_change_true_colour",
                 {"pattern", "--depth=24", "--palette-change=1", "OUT"},
                 "--palette-change needs a palettised movie"},
        bad_case{"palette_change_past_the_end",
                 {"pattern", "--frames=4", "--palette-change=4", "OUT"},
                 "past the last frame, 3"},
        bad_case{"palette_change_twice",
                 {"pattern", "--palette-change=1", "--palette-change=1", "OUT"},
                 "more than once"},
        bad_case{"no_output", {"pattern", "--width=8"}, "no output file"},
        bad_case{"two_outputs", {"pattern", "OUT", "other.avi"}, "not 2 operands"},
        bad_case{"too_large",
                 {"pattern", "--width=4096", "--height=4096", "--depth=24", "--frames=100", "OUT"},
                 "more than this tool builds"},
        bad_case{"help_for_nothing", {"help", "film"}, "no subcommand 'film'"},
        bad_case{
            "pictures_missing_file", {"pictures", "DIR/none.png", "OUT"}, "none.png': cannot open"},
        bad_case{"pictures_not_a_picture",
                 {"pictures", "DIR/text.png", "OUT"},
                 "text.png': not a PNG, JPEG or binary PPM"},
        bad_case{"pictures_size_mismatch",
                 {"pictures", "DIR/a.ppm", "DIR/b.ppm", "OUT"},
                 "b.ppm' is 4 x 4, not 8 x 4"},
        bad_case{"pictures_msvc_odd_width",
                 {"pictures", "--codec=msvc", "DIR/odd.ppm", "OUT"},
                 "multiples of 4, not 6 x 4"},
        bad_case{"pictures_no_output",
                 {"pictures", "DIR/a.ppm"},
                 "no output file given after the pictures"},
        bad_case{"pictures_pattern_matches_nothing",
                 {"pictures", "DIR/f-%03d.ppm", "OUT"},
                 "no picture matches"},
        bad_case{"pattern_msvc_odd_width",
                 {"pattern", "--codec=msvc", "--width=6", "OUT"},
                 "multiples of 4"},
        bad_case{"quality_without_msvc",
                 {"pattern", "--quality=50", "OUT"},
                 "--quality is for --codec=msvc"},
        bad_case{"quality_too_high",
                 {"pattern", "--codec=msvc", "--quality=101", "OUT"},
                 "--quality wants a whole number from 0 to 100"},
        bad_case{"handler_not_four",
                 {"pattern", "--codec=other", "--handler=cv", "OUT"},
                 "--handler wants four characters"},
        bad_case{"chunk_type_three",
                 {"pattern", "--chunk-type=abc", "OUT"},
                 "--chunk-type wants two characters"},
        bad_case{"yvu9_depth",
                 {"pattern", "--codec=yvu9", "--depth=8", "OUT"},
                 "yvu9 frames have 9 bits"},
        bad_case{"palette_change_msvc16",
                 {"pattern", "--codec=msvc", "--palette-change=1", "OUT"},
                 "needs a palettised movie"},
        bad_case{"sound_rate_without_sound",
                 {"pattern", "--sound-rate=8000", "OUT"},
                 "--sound-rate needs --sound"},
        bad_case{"sound_missing_wav",
                 {"pattern", "--sound=DIR/none.wav", "OUT"},
                 "none.wav': cannot open"},
        bad_case{"sound_not_a_wav", {"pattern", "--sound=DIR/text.png", "OUT"}, "not a WAV file"},
        bad_case{"sound_rate_mismatch",
                 {"pattern", "--sound=DIR/tone.wav", "--sound-rate=22050", "OUT"},
                 "has 11025 samples a second, not 22050"},
        bad_case{"sound_three_channels",
                 {"pattern", "--sound=tones", "--sound-channels=3", "OUT"},
                 "--sound-channels wants a whole number from 1 to 2"},
        bad_case{"sound_chunk_too_large",
                 {"pattern", "--sound=tones", "--sound-chunk=70000", "OUT"},
                 "from 1 to 65534"},
        bad_case{
            "rewrap_missing_input", {"rewrap", "DIR/none.avi", "OUT"}, "none.avi': cannot open"},
        bad_case{"rewrap_not_an_avi", {"rewrap", "DIR/tone.wav", "OUT"}, "not an AVI file"},
        bad_case{"rewrap_one_operand", {"rewrap", "OUT"}, "an input and an output file, not 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Turns a missing chunk into an exception, which GoogleTest reports as a failure of the test, so
// callers can nest calls without checking for null. They keep the parsed file in a local for as
// long as they use the reference.
const parsed_chunk& child(const parsed_chunk& parent, const std::string& name)
{
    const parsed_chunk* c = parent.child(name);
    if (!c)
        throw std::runtime_error("no " + name);
    return *c;
}

TEST(command_pattern, writes_the_movie_asked_for)
{
    struct good_case {
        std::vector<std::string> options;
        uint32_t width, height, frames, micro_sec, depth;
        bool bare;
    };
    // The empty option list pins the defaults: 160 x 120, 30 frames, 8 bits, rec layout and 66667
    // microseconds a frame, which is 15 frames a second. The second case gives one option as
    // "--height 3" to cover a value in an argument of its own. For 29.97 frames a second, 1000000
    // / 29.97 is 33366.7, rounded to 33367.
    for (const good_case& c :
         {good_case{{}, 160, 120, 30, 66667, 8, false},
          good_case{{"--width=5", "--height", "3", "--frames=2", "--fps=10", "--depth=24"},
                    5,
                    3,
                    2,
                    100000,
                    24,
                    false},
          good_case{{"--depth=16", "--layout=bare", "--frames=4", "--fps=29.97"},
                    160,
                    120,
                    4,
                    33367,
                    16,
                    true}}) {
        // Every case uses the same name. As scratch removes the file first, a case cannot pass on
        // the movie of the case before it.
        const fs::path out = scratch("movie.avi");
        std::vector<std::string> args = {"pattern"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(out.string());
        run_result r = run(args);
        ASSERT_EQ(r.code, make_movie::exit_success) << r.err;
        EXPECT_NE(r.out.find("wrote"), std::string::npos);

        riff_test::parsed_file file = riff_test::parse(read_bytes(out));
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        ASSERT_TRUE(file.faults.empty()) << file.faults.front();
        const parsed_chunk& hdrl = child(file.root, "hdrl");
        const auto& avih = child(hdrl, "avih").body;
        EXPECT_EQ(le32(avih, 0), c.micro_sec);
        EXPECT_EQ(le32(avih, 16), c.frames);
        EXPECT_EQ(le32(avih, 32), c.width);
        EXPECT_EQ(le32(avih, 36), c.height);
        const auto& strf = child(child(hdrl, "strl"), "strf");
        EXPECT_EQ(le16(strf.body, 14), c.depth);
        // An 8-bit movie carries 256 palette entries of 4 bytes after the 40-byte header. The
        // 16-bit and 24-bit movies carry none.
        EXPECT_EQ(strf.size, c.depth == 8 ? 40u + 1024 : 40u);

        const parsed_chunk& movi = child(file.root, "movi");
        ASSERT_EQ(movi.children.size(), c.frames);
        // The row length in bytes is rounded up to a multiple of 4. For 5 x 3 at 24 bits a row has
        // 15 bytes, padded to 16, and the frame 48. Dividing by 8 first loses nothing, as these
        // depths are whole bytes.
        const size_t frame_bytes = (c.width * c.depth / 8 + 3) / 4 * 4 * c.height;
        for (const parsed_chunk& entry : movi.children) {
            // In the rec layout a movi entry is a list with the frame as its first child; in the
            // bare layout the entry is the frame itself. An empty record makes at(0) throw instead
            // of reading past the end.
            const parsed_chunk& frame = c.bare ? entry : entry.children.at(0);
            EXPECT_EQ(c.bare, !entry.is_list());
            EXPECT_EQ(frame.id, "00db");
            EXPECT_EQ(frame.size, frame_bytes);
        }
    }
}

TEST(command_pattern, palette_changes_alternate_inverted_and_own_colours)
{
    const fs::path out = scratch("changes.avi");
    // The later change is given first, to show that the order of the options does not matter:
    // frame 1 must still get the inverted colours and frame 4 the movie's own.
    run_result r = run({"pattern", "--width=8", "--height=8", "--frames=6", "--palette-change=4",
                        "--palette-change=1", out.string()});
    ASSERT_EQ(r.code, make_movie::exit_success) << r.err;
    riff_test::parsed_file file = riff_test::parse(read_bytes(out));
    ASSERT_TRUE(file.faults.empty()) << file.faults.front();
    const parsed_chunk& movi = child(file.root, "movi");
    const mm::palette cube = mm::cube_palette();
    for (size_t n = 0; n < 6; ++n) {
        const parsed_chunk& rec = movi.children.at(n);
        if (n != 1 && n != 4) {
            EXPECT_EQ(rec.child_names(), (std::vector<std::string>{"00db"})) << "frame " << n;
            continue;
        }
        // The palette change has to stand ahead of the frame in the same record, so that the new
        // colours are in force when that frame is drawn.
        ASSERT_EQ(rec.child_names(), (std::vector<std::string>{"00pc", "00db"})) << "frame " << n;
        const auto& pc = rec.children[0].body;
        // Four bytes of header and 256 entries of 4 bytes, 1028 in all.
        ASSERT_EQ(pc.size(), 4u + 4 * 256);
        EXPECT_EQ(pc[0], 0);  // first register
        // The count is a single byte, which cannot hold 256, so a full palette is written as 0.
        EXPECT_EQ(pc[1], 0);  // 256 entries
        // The first change inverts each colour, and entry 0xE0 must become 0, 255, 255, the
        // opposite of full red. The second change goes back to the cube's own entry.
        const mm::rgb expected = n == 1 ? mm::rgb{0, 255, 255} : cube[0xE0];
        // Entries here run red, green, blue, unlike the palette in the stream format, where blue
        // comes first. Entry 0xE0 starts at byte 4 + 4 * 224 = 900.
        EXPECT_EQ((mm::rgb{pc[4 + 4 * 0xE0], pc[5 + 4 * 0xE0], pc[6 + 4 * 0xE0]}), expected)
            << "frame " << n;
    }
}

TEST(command_pattern, warns_of_frames_too_large_to_play)
{
    struct size_case {
        std::string width, height, depth;
        bool warned;
    };
    // 320 x 200 x 8 bits and 160 x 200 x 16 are 64000 bytes; 320 x 200 x 24 is 192000;
    // 400 x 100 x 8 fits a chunk but not the screen.
    for (const size_case& c :
         {size_case{"320", "200", "8", false}, size_case{"320", "200", "24", true},
          size_case{"300", "200", "16", true}, size_case{"160", "200", "16", false},
          size_case{"400", "100", "8", true}}) {
        // A warning leaves the exit code at success, so each case checks both. The 300 x 200 case
        // at 16 bits has 120000 bytes a frame and fits the screen, so it is the frame size alone
        // that brings its warning.
        run_result r = run({"pattern", "--width=" + c.width, "--height=" + c.height,
                            "--depth=" + c.depth, "--frames=1", scratch("big.avi").string()});
        EXPECT_EQ(r.code, make_movie::exit_success) << r.err;
        EXPECT_EQ(r.err.find("warning") != std::string::npos, c.warned)
            << c.width << " x " << c.height << " x " << c.depth << ": " << r.err;
    }
    // The depth is left at its default of 8 bits, so a frame has 40000 bytes and the message must
    // be about the size of the picture.
    EXPECT_NE(
        run({"pattern", "--width=400", "--height=100", "--frames=1", scratch("wide.avi").string()})
            .err.find("a picture of 400x100 is larger than the 320 x 200 screen"),
        std::string::npos);
}

// The chunk ids of each record of a written movie, and the movie's header list.
struct written_movie {
    std::vector<std::vector<std::string>> records;
    parsed_chunk hdrl;
    parsed_chunk movi;
};

written_movie written(const fs::path& path)
{
    riff_test::parsed_file file = riff_test::parse(read_bytes(path));
    // This is an EXPECT because an ASSERT returns without a value and cannot be used in a function
    // that returns one. After a fault the caller still gets whatever was parsed.
    EXPECT_TRUE(file.faults.empty()) << file.faults.front();
    written_movie m;
    // The two lists are copied, since the parsed file they come from ends with this call.
    m.hdrl = child(file.root, "hdrl");
    m.movi = child(file.root, "movi");
    for (const parsed_chunk& rec : m.movi.children)
        m.records.push_back(rec.child_names());
    return m;
}

TEST(command_codecs, each_codec_writes_its_chunks_and_handler)
{
    struct codec_case {
        std::vector<std::string> options;
        const char* chunk_id;
        const char* handler;
        uint16_t depth;
    };
    // The cases fix what each codec picks when no more is asked: msvc takes 16 bits, rle 8, yvu9 9
    // and other 24. Handlers are four characters, filled up with spaces as in "RLE ". The last
    // case shows that --chunk-type replaces the two letters after the stream number and leaves the
    // handler alone.
    for (const codec_case& c :
         {codec_case{{"--codec=msvc"}, "00dc", "MSVC", 16},
          codec_case{
              {"--codec=msvc", "--depth=8", "--quality=100", "--tolerance=4"}, "00dc", "MSVC", 8},
          codec_case{{"--codec=rle"}, "00dc", "RLE ", 8},
          codec_case{{"--codec=yvu9"}, "00rt", "YVU9", 9},
          codec_case{{"--codec=dib", "--depth=32"}, "00db", "DIB ", 32},
          codec_case{{"--codec=dib", "--depth=4"}, "00db", "DIB ", 4},
          codec_case{{"--codec=other", "--handler=IV32"}, "00dc", "IV32", 24},
          codec_case{{"--codec=msvc", "--chunk-type=xx"}, "00xx", "MSVC", 16}}) {
        const fs::path out = scratch("codec.avi");
        // 16 x 8 is a multiple of 4 both ways, as msvc demands. The options of a case are added to
        // these, so they must not repeat one: an option given twice is refused.
        std::vector<std::string> args = {"pattern", "--width=16", "--height=8", "--frames=3"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(out.string());
        run_result r = run(args);
        ASSERT_EQ(r.code, make_movie::exit_success) << c.options[0] << ": " << r.err;
        written_movie m = written(out);
        ASSERT_EQ(m.records.size(), 3u);
        for (const auto& names : m.records)
            EXPECT_EQ(names, (std::vector<std::string>{c.chunk_id})) << c.options.back();
        const parsed_chunk& strl = child(m.hdrl, "strl");
        // The handler is the second four-character code of the stream header, at byte 4; the depth
        // checked next is at byte 14 of the bitmap header.
        EXPECT_EQ(riff_test::text4(child(strl, "strh").body, 4), c.handler);
        EXPECT_EQ(le16(child(strl, "strf").body, 14), c.depth) << c.options.back();
    }
}

TEST(command_pictures, numbered_pictures_and_a_sound_file_make_a_movie)
{
    const fs::path dir = input_files();
    // The copies become shot-1.ppm to shot-4.ppm, matching the shot-%d.ppm pattern below. The
    // second differs from the first and the third from the second, while the fourth is the same as
    // the third, so just the last has nothing new to encode.
    int n = 1;
    for (const char* picture : {"a.ppm", "a2.ppm", "a.ppm", "a.ppm"})
        fs::copy_file(dir / picture, dir / ("shot-" + std::to_string(n++) + ".ppm"));
    const fs::path out = scratch("pictures.avi");
    run_result r =
        run({"pictures", "--codec=msvc", "--fps=10", "--sound=" + (dir / "tone.wav").string(),
             "--initial-frames=1", (dir / "shot-%d.ppm").string(), out.string()});
    ASSERT_EQ(r.code, make_movie::exit_success) << r.err;
    written_movie m = written(out);
    // 1103 samples at 11025 Hz and 10 frames a second: one chunk, in a record of its own ahead
    // of the pictures.
    ASSERT_EQ(m.records.size(), 5u);
    EXPECT_EQ(m.records[0], (std::vector<std::string>{"01wb"}));
    // The size in a chunk header leaves out the pad byte that follows an odd body, so it stays
    // 1103.
    EXPECT_EQ(m.movi.children[0].children[0].size, 1103u);
    EXPECT_EQ(m.records[1], (std::vector<std::string>{"00dc"}));
    // The width comes from the pictures, as no --width is given.
    EXPECT_EQ(le32(child(m.hdrl, "avih").body, 32), 8u);
    // The fourth picture repeats the third: a skip of both blocks and the end code.
    EXPECT_GT(m.movi.children[3].children[0].size, 4u);
    // Record 0 holds only sound, so the fourth picture is entry 4. Its 8 x 4 pixels are two blocks
    // of 4 x 4, which is the 2 in the first byte of the skip code; two zero bytes end the frame.
    EXPECT_EQ(m.movi.children[4].children[0].body, (riff_test::byte_block{0x02, 0x84, 0x00, 0x00}));
}

TEST(command_sound, tones_run_ahead_of_the_picture_by_the_initial_frames)
{
    const fs::path out = scratch("tones.avi");
    run_result r =
        run({"pattern", "--width=8", "--height=4", "--frames=5", "--fps=10", "--sound=tones",
             "--sound-rate=11025", "--sound-channels=2", "--initial-frames=3", out.string()});
    ASSERT_EQ(r.code, make_movie::exit_success) << r.err;
    written_movie m = written(out);
    // Half a second of stereo sound at 11025 Hz: 5513 sample frames, a chunk a frame's time
    // (1102.5 samples, rounded alternately up and down). The first three stand in records of
    // their own ahead of the picture; the other two open the first two picture records.
    ASSERT_EQ(m.records.size(), 8u);
    // Sizes in sample frames; they add up to 5513, which is 5512.5 rounded up. The loop doubles
    // them because a stereo sample frame of 8 bits takes 2 bytes. Rounding in turn up and down
    // keeps the sound from drifting away from the picture.
    const size_t sizes[] = {1103, 1102, 1103, 1102, 1103};
    for (size_t n = 0; n < 5; ++n)
        EXPECT_EQ(m.movi.children[n].children.at(0).size, 2u * sizes[n]) << "record " << n;
    for (size_t n = 0; n < 3; ++n)
        EXPECT_EQ(m.records[n], (std::vector<std::string>{"01wb"})) << "record " << n;
    for (size_t n = 3; n < 5; ++n)
        EXPECT_EQ(m.records[n], (std::vector<std::string>{"01wb", "00db"})) << "record " << n;
    for (size_t n = 5; n < 8; ++n)
        EXPECT_EQ(m.records[n], (std::vector<std::string>{"00db"})) << "record " << n;
    // Taken by position because both streams have a list called strl: entry 0 is the main header,
    // 1 the video stream and 2 the sound.
    const parsed_chunk& audio = m.hdrl.children.at(2);
    EXPECT_EQ(le32(child(audio, "strh").body, 16), 3u);  // dwInitialFrames
    EXPECT_EQ(le32(child(audio, "strh").body, 36),
              2u * 1103);  // dwSuggestedBufferSize: the largest chunk
    EXPECT_EQ(le16(child(audio, "strf").body, 2), 2u);
    EXPECT_EQ(le32(child(audio, "strf").body, 4), 11025u);

    // By default the sound of one frame's time a chunk, 0.75 s of frames ahead.
    run_result fixed = run({"pattern", "--width=8", "--height=4", "--frames=20", "--sound=tones",
                            "--sound-chunk=999", out.string()});
    // From here on the same output path is used again, and each successful run replaces the movie
    // before it.
    ASSERT_EQ(fixed.code, make_movie::exit_success) << fixed.err;
    written_movie f = written(out);
    // At the default 15 frames a second, 0.75 s is 11.25 frames, rounded to 11.
    EXPECT_EQ(le32(child(f.hdrl.children.at(2), "strh").body, 16), 11u);
    EXPECT_EQ(f.movi.children[1].children.at(0).size, 999u);

    // Leads a player cannot serve: none at all is refused, one too long to buffer is
    // written with a warning.
    run_result none =
        run({"pattern", "--frames=20", "--sound=tones", "--initial-frames=0", out.string()});
    EXPECT_EQ(none.code, make_movie::exit_bad_arguments);
    EXPECT_NE(none.err.find("--initial-frames=0 leaves a player no room for the sound"),
              std::string::npos)
        << none.err;
    run_result too_long =
        run({"pattern", "--frames=20", "--sound=tones", "--initial-frames=50", out.string()});
    EXPECT_EQ(too_long.code, make_movie::exit_success) << too_long.err;
    // A chunk here is the sound of one frame: 1470 bytes, at 15 frames a second, are 22050 bytes
    // of sound a second.
    EXPECT_NE(
        too_long.err.find("make_movie: warning: 50 frames of sound chunks of up to 1470 bytes"),
        std::string::npos)
        << too_long.err;
    // The default lead of 11 frames lies between the two extremes above and must bring no warning.
    EXPECT_EQ(fixed.err, "");
}

TEST(command_rewrap, rewraps_a_bare_movie_and_reports_what_it_changed)
{
    mm::movie bare;
    // The input is built by hand so that it differs from the command's own output in several ways
    // at once: no records, a negative height, "dc" chunk ids and an extra list. The checks below
    // follow what becomes of each.
    bare.layout = mm::data_layout::bare;
    mm::video_format v;
    v.width = 4;
    v.height = 2;
    v.bit_count = 24;
    bare.streams.push_back(mm::video_stream(v));
    // A negative height marks rows stored top first, so the copy has to turn the frames over.
    bare.streams[0].edit_bitmap_header = [](mm::bitmap_info_header& h) { h.height = -2; };
    for (int n = 0; n < 3; ++n) {
        mm::record rec;
        // 4 pixels of 24 bits are 12 bytes, already a multiple of 4, and two rows make 24. Each
        // frame is filled with its own number.
        rec.chunks.push_back(mm::data_chunk(0, "dc", mm::bytes(24, uint8_t(n))));
        bare.records.push_back(rec);
    }
    bare.extras.push_back({mm::place::after_hdrl, mm::list("INFO", {})});
    const fs::path in = scratch("bare.avi");
    const mm::bytes data = mm::to_bytes(bare);
    std::ofstream(in, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), long(data.size()));
    const fs::path out = scratch("rewrapped.avi");
    run_result r = run({"rewrap", "--initial-frames=2", in.string(), out.string()});
    ASSERT_EQ(r.code, make_movie::exit_success) << r.err;
    EXPECT_NE(r.out.find("3 frames"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("'INFO' list left out"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("top-down frames turned bottom-up"), std::string::npos) << r.err;
    written_movie m = written(out);
    // Each bare chunk now stands in a record of its own, and its id has changed from 00dc to 00db,
    // the one for uncompressed frames.
    EXPECT_EQ(m.records, (std::vector<std::vector<std::string>>(3, {"00db"})));
    // The copy is read from its input as it is written: over the input itself, it is still
    // the whole copy, and nothing is left beside it.
    ASSERT_EQ(run({"rewrap", "--initial-frames=2", in.string(), in.string()}).code,
              make_movie::exit_success);
    // The first copy was made from the untouched input with the same options, so equal bytes show
    // that writing over the input did not spoil what was still to be read from it.
    EXPECT_EQ(read_bytes(in), read_bytes(out));
    EXPECT_FALSE(fs::exists(in.string() + ".partial"));
}

TEST(command_help, help_texts_exit_0)
{
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"help"},
                                                 {"help", "pattern"},
                                                 {"pattern", "--help"}}) {
        run_result r = run(args);
        EXPECT_EQ(r.code, make_movie::exit_success);
        EXPECT_NE(r.out.find("pattern"), std::string::npos);
        // Help that was asked for goes to the normal output, and nothing may appear among the
        // messages.
        EXPECT_TRUE(r.err.empty());
    }
    EXPECT_NE(run({"pattern", "--help"}).out.find("--palette-change=FRAME"), std::string::npos);
}

TEST(command_help, version_exits_0)
{
    const run_result r = run({"--version"});
    EXPECT_EQ(r.code, make_movie::exit_success);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // line begins with the program's name.
    EXPECT_EQ(r.out.rfind("make_movie ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find("unknown"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_TRUE(r.err.empty());
}

TEST(command_pattern, unwritable_output_exits_1)
{
    // scratch creates only the folder of the test, so neither "missing" nor "folder" exists and
    // the file cannot be opened. The arguments are valid, which is why the code is 1 and not 2.
    const fs::path out = scratch("missing") / "folder" / "movie.avi";
    run_result r = run({"pattern", "--frames=1", out.string()});
    EXPECT_EQ(r.code, make_movie::exit_cannot_write);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

// Runs the built program through the shell and throws its output away. The shell splits the
// arguments, so callers put paths in single quotes. The status from system is a wait status that
// has to be unpacked; a program ended by a signal gives -1, which matches no expected code.
int run_program(const std::string& arguments)
{
    const std::string line = std::string(MAKE_MOVIE_PROGRAM) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(make_movie_program, exit_codes_and_output_file)
{
    const fs::path out = scratch("program.avi");
    EXPECT_EQ(run_program("pattern --width=16 --height=8 --frames=3 '" + out.string() + "'"), 0);
    riff_test::byte_block data = read_bytes(out);
    // The reads below go up to byte 11, so a shorter file has to stop the test here.
    ASSERT_GE(data.size(), 12u);
    EXPECT_EQ(riff_test::text4(data, 0), "RIFF");
    EXPECT_EQ(riff_test::text4(data, 8), "AVI ");
    // The RIFF size counts what follows it, so the four-character id and the size field itself, 8
    // bytes, are left out.
    EXPECT_EQ(le32(data, 4), data.size() - 8);

    EXPECT_EQ(run_program("--help"), 0);
    EXPECT_EQ(run_program(""), 2);
    EXPECT_EQ(run_program("pattern --depth=7 '" + out.string() + "'"), 2);
    // The folder "no" does not exist, so this is a failure to write, code 1. The missing input
    // picture in the next call counts as a bad argument instead, code 2.
    EXPECT_EQ(run_program("pattern '" + (out.parent_path() / "no" / "such.avi").string() + "'"), 1);
    EXPECT_EQ(run_program("pictures '" + (out.parent_path() / "none.png").string() + "' '" +
                          out.string() + "'"),
              2);
    EXPECT_EQ(run_program("pattern --codec=msvc --width=10 '" + out.string() + "'"), 2);
}

}  // namespace

// The make_movie command: argument errors, what a good run writes, and the exit codes of the
// built program.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "make_movie/command.h"
#include "make_movie/palette.h"
#include "riff_test_reader.h"

namespace mm = make_movie;
namespace fs = std::filesystem;
using riff_test::le16;
using riff_test::le32;
using riff_test::parsed_chunk;

namespace {

fs::path scratch(const std::string& name)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : folder)
        if (c == '/') c = '_';
    fs::path dir = fs::path(testing::TempDir()) / "make_movie_tests" / folder;
    fs::create_directories(dir);
    fs::remove(dir / name);
    return dir / name;
}

riff_test::byte_block read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return riff_test::byte_block(std::istreambuf_iterator<char>(in), {});
}

struct run_result {
    int code;
    std::string out;
    std::string err;
};

run_result run(std::vector<std::string> args)
{
    std::ostringstream out, err;
    int code = mm::run_command(args, out, err);
    return {code, out.str(), err.str()};
}

struct bad_case {
    const char* name;
    std::vector<std::string> args;  // OUT is replaced by a scratch path
    std::string message;            // part of what is printed
};

void PrintTo(const bad_case& c, std::ostream* os) { *os << c.name; }

class command_bad_arguments : public testing::TestWithParam<bad_case> {};

TEST_P(command_bad_arguments, exit_2_with_a_message_and_no_file)
{
    const fs::path out = scratch("out.avi");
    std::vector<std::string> args = GetParam().args;
    for (std::string& a : args)
        if (a == "OUT") a = out.string();
    run_result r = run(args);
    EXPECT_EQ(r.code, mm::exit_bad_arguments);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
}

INSTANTIATE_TEST_SUITE_P(
    cases, command_bad_arguments,
    testing::Values(
        bad_case{"nothing", {}, "Usage: make_movie"},
        bad_case{"unknown_subcommand", {"film", "OUT"}, "no subcommand 'film'"},
        bad_case{"unknown_option", {"pattern", "--colour=red", "OUT"}, "unknown option '--colour'"},
        bad_case{"short_option", {"pattern", "-w", "OUT"}, "unknown option '-w'"},
        bad_case{"width_zero", {"pattern", "--width=0", "OUT"}, "--width wants a whole number from 1 to 4096"},
        bad_case{"width_not_a_number", {"pattern", "--width=wide", "OUT"}, "not 'wide'"},
        bad_case{"height_too_large", {"pattern", "--height=4097", "OUT"}, "--height wants"},
        bad_case{"frames_negative", {"pattern", "--frames=-3", "OUT"}, "--frames wants"},
        bad_case{"value_missing", {"pattern", "OUT", "--frames"}, "needs a value"},
        bad_case{"given_twice", {"pattern", "--frames=2", "--frames=3", "OUT"}, "more than once"},
        bad_case{"depth_twelve", {"pattern", "--depth=12", "OUT"}, "uncompressed frames have 1, 2, 4, 8, 16, 24 or 32 bits a pixel, not 12"},
        bad_case{"fps_zero", {"pattern", "--fps=0", "OUT"}, "--fps wants a number above 0"},
        bad_case{"fps_malformed", {"pattern", "--fps=1e3", "OUT"}, "--fps wants"},
        bad_case{"layout_unknown", {"pattern", "--layout=odml", "OUT"}, "--layout wants rec or bare"},
        bad_case{"codec_unknown", {"pattern", "--codec=nonesuch", "OUT"}, "unknown codec 'nonesuch'"},
        bad_case{"palette_change_true_colour", {"pattern", "--depth=24", "--palette-change=1", "OUT"}, "--palette-change needs a palettised movie"},
        bad_case{"palette_change_past_the_end", {"pattern", "--frames=4", "--palette-change=4", "OUT"}, "past the last frame, 3"},
        bad_case{"palette_change_twice", {"pattern", "--palette-change=1", "--palette-change=1", "OUT"}, "more than once"},
        bad_case{"no_output", {"pattern", "--width=8"}, "no output file"},
        bad_case{"two_outputs", {"pattern", "OUT", "other.avi"}, "not 2 operands"},
        bad_case{"too_large", {"pattern", "--width=4096", "--height=4096", "--depth=24", "--frames=100", "OUT"}, "more than this tool builds"},
        bad_case{"help_for_nothing", {"help", "film"}, "no subcommand 'film'"}),
    [](const auto& info) { return std::string(info.param.name); });

const parsed_chunk& child(const parsed_chunk& parent, const std::string& name)
{
    const parsed_chunk* c = parent.child(name);
    if (!c) throw std::runtime_error("no " + name);
    return *c;
}

TEST(command_pattern, writes_the_movie_asked_for)
{
    struct good_case {
        std::vector<std::string> options;
        uint32_t width, height, frames, micro_sec, depth;
        bool bare;
    };
    for (const good_case& c :
         {good_case{{}, 160, 120, 30, 66667, 8, false},
          good_case{{"--width=5", "--height", "3", "--frames=2", "--fps=10", "--depth=24"}, 5, 3, 2, 100000, 24, false},
          good_case{{"--depth=16", "--layout=bare", "--frames=4", "--fps=29.97"}, 160, 120, 4, 33367, 16, true}}) {
        const fs::path out = scratch("movie.avi");
        std::vector<std::string> args = {"pattern"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(out.string());
        run_result r = run(args);
        ASSERT_EQ(r.code, mm::exit_success) << r.err;
        EXPECT_NE(r.out.find("wrote"), std::string::npos);

        riff_test::parsed_file file = riff_test::parse(read_file(out));
        ASSERT_TRUE(file.faults.empty()) << file.faults.front();
        const parsed_chunk& hdrl = child(file.root, "hdrl");
        const auto& avih = child(hdrl, "avih").body;
        EXPECT_EQ(le32(avih, 0), c.micro_sec);
        EXPECT_EQ(le32(avih, 16), c.frames);
        EXPECT_EQ(le32(avih, 32), c.width);
        EXPECT_EQ(le32(avih, 36), c.height);
        const auto& strf = child(child(hdrl, "strl"), "strf");
        EXPECT_EQ(le16(strf.body, 14), c.depth);
        EXPECT_EQ(strf.size, c.depth == 8 ? 40u + 1024 : 40u);

        const parsed_chunk& movi = child(file.root, "movi");
        ASSERT_EQ(movi.children.size(), c.frames);
        const size_t frame_bytes = (c.width * c.depth / 8 + 3) / 4 * 4 * c.height;
        for (const parsed_chunk& entry : movi.children) {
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
    run_result r = run({"pattern", "--width=8", "--height=8", "--frames=6", "--palette-change=4",
                        "--palette-change=1", out.string()});
    ASSERT_EQ(r.code, mm::exit_success) << r.err;
    riff_test::parsed_file file = riff_test::parse(read_file(out));
    ASSERT_TRUE(file.faults.empty()) << file.faults.front();
    const parsed_chunk& movi = child(file.root, "movi");
    const mm::palette cube = mm::cube_palette();
    for (size_t n = 0; n < 6; ++n) {
        const parsed_chunk& rec = movi.children.at(n);
        if (n != 1 && n != 4) {
            EXPECT_EQ(rec.child_names(), (std::vector<std::string>{"00db"})) << "frame " << n;
            continue;
        }
        ASSERT_EQ(rec.child_names(), (std::vector<std::string>{"00pc", "00db"})) << "frame " << n;
        const auto& pc = rec.children[0].body;
        ASSERT_EQ(pc.size(), 4u + 4 * 256);
        EXPECT_EQ(pc[0], 0);  // first register
        EXPECT_EQ(pc[1], 0);  // 256 entries
        const mm::rgb expected = n == 1 ? mm::rgb{0, 255, 255} : cube[0xE0];
        EXPECT_EQ((mm::rgb{pc[4 + 4 * 0xE0], pc[5 + 4 * 0xE0], pc[6 + 4 * 0xE0]}), expected)
            << "frame " << n;
    }
}

TEST(command_pattern, warns_of_frames_too_large_to_play)
{
    struct size_case {
        std::string width, depth;
        bool warned;
    };
    // 320 x 200 x 8 bits and 160 x 200 x 16 are 64000 bytes; 320 x 200 x 24 is 192000.
    for (const size_case& c : {size_case{"320", "8", false}, size_case{"320", "24", true},
                               size_case{"300", "16", true}, size_case{"160", "16", false}}) {
        run_result r = run({"pattern", "--width=" + c.width, "--height=200", "--depth=" + c.depth,
                            "--frames=1", scratch("big.avi").string()});
        EXPECT_EQ(r.code, mm::exit_success) << r.err;
        EXPECT_EQ(r.err.find("warning") != std::string::npos, c.warned)
            << c.width << " x 200 x " << c.depth << ": " << r.err;
    }
}

TEST(command_help, help_texts_exit_0)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"help"}, {"help", "pattern"}, {"pattern", "--help"}}) {
        run_result r = run(args);
        EXPECT_EQ(r.code, mm::exit_success);
        EXPECT_NE(r.out.find("pattern"), std::string::npos);
        EXPECT_TRUE(r.err.empty());
    }
    EXPECT_NE(run({"pattern", "--help"}).out.find("--palette-change=FRAME"), std::string::npos);
}

TEST(command_pattern, unwritable_output_exits_1)
{
    const fs::path out = scratch("missing") / "folder" / "movie.avi";
    run_result r = run({"pattern", "--frames=1", out.string()});
    EXPECT_EQ(r.code, mm::exit_cannot_write);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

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
    riff_test::byte_block data = read_file(out);
    ASSERT_GE(data.size(), 12u);
    EXPECT_EQ(riff_test::text4(data, 0), "RIFF");
    EXPECT_EQ(riff_test::text4(data, 8), "AVI ");
    EXPECT_EQ(le32(data, 4), data.size() - 8);

    EXPECT_EQ(run_program("--help"), 0);
    EXPECT_EQ(run_program(""), 2);
    EXPECT_EQ(run_program("pattern --depth=7 '" + out.string() + "'"), 2);
    EXPECT_EQ(run_program("pattern '" + (out.parent_path() / "no" / "such.avi").string() + "'"), 1);
}

}  // namespace

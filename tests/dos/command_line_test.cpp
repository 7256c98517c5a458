// The command line on DOS: usage, every error row and the -info lines give the host
// build's text and exit code.
#include <gtest/gtest.h>

#include <fstream>

#include "dos_machine.h"

namespace {

void write_file(const dos_folder& folder, const std::string& name, const std::string& bytes)
{
    std::ofstream(folder.path() / name, std::ios::binary) << bytes;
}

// The movie with its first stream header asking for a buffer of `bytes`.
std::string with_suggested_buffer(std::string movie, uint32_t bytes)
{
    const size_t strh = movie.find("strh");
    if (strh == std::string::npos)
        return movie;
    for (int i = 0; i < 4; ++i)
        movie[strh + 8 + 36 + i] = static_cast<char>(bytes >> (8 * i));
    return movie;
}

// The movie with a chunk of an unknown kind after its index, inside the RIFF.
std::string with_unknown_chunk(std::string movie)
{
    movie += std::string("XTRA\4\0\0\0abcd", 12);
    const uint32_t riff_size = static_cast<uint32_t>(movie.size() - 8);
    for (int i = 0; i < 4; ++i)
        movie[4 + i] = static_cast<char>(riff_size >> (8 * i));
    return movie;
}

// The host names a movie by its full path; DOS by its name in C:\.
std::string as_on_dos(std::string text, const dos_folder& folder)
{
    const std::string prefix = folder.path().string() + "/";
    for (size_t at; (at = text.find(prefix)) != std::string::npos;)
        text.erase(at, prefix.size());
    return text;
}

struct command_case {
    const char* name;
    std::vector<std::string> arguments;
    std::string keys;
    // The host ends an open line on its standard output when the mode leaves 13h, where
    // DOS clears the screen: the bytes written differ by that line break.
    bool host_breaks_line = false;
};

std::string without_first_line_break(std::string text)
{
    const size_t at = text.find('\n');
    if (at != std::string::npos)
        text.erase(at, 1);
    return text;
}

TEST(dos_command_line, same_text_and_exit_code_as_the_host)
{
    const std::string why = dos_unavailable_reason();
    if (!why.empty())
        GTEST_SKIP() << why;
    dos_folder folder;
    write_file(folder, "NOTRIFF.AVI", "this is not a movie at all");
    write_file(folder, "NOTAVI.AVI", std::string("RIFF\x10\0\0\0WAVEfmt \0\0\0\0", 20));
    write_file(folder, "EMPTY.AVI", "");
    make_pattern_movie(folder, "DIB8.AVI", {"--frames=2"});
    make_pattern_movie(folder, "MSVC.AVI",
                       {"--frames=2", "--codec=msvc", "--width=320", "--height=200"});
    make_pattern_movie(folder, "RLE.AVI", {"--frames=2", "--codec=rle"});
    make_pattern_movie(folder, "YVU9.AVI", {"--frames=2", "--codec=yvu9"});
    make_pattern_movie(folder, "CVID.AVI", {"--frames=2", "--codec=other"});
    make_pattern_movie(folder, "SOUND.AVI", {"--frames=30", "--sound=tones", "--sound-channels=2"});
    make_pattern_movie(folder, "WIDE.AVI", {"--frames=1", "--width=400", "--height=100"});
    write_file(folder, "XTRA.AVI", with_unknown_chunk(read_text(folder.path() / "DIB8.AVI")));
    // More than conventional memory holds, on either machine.
    write_file(folder, "HUGE.AVI",
               with_suggested_buffer(read_text(folder.path() / "DIB8.AVI"), 0x200000));

    const command_case cases[] = {
        {"no arguments", {}, ""},
        {"question mark", {"?"}, ""},
        {"missing file", {"ABSENT.AVI"}, ""},
        {"not a RIFF", {"NOTRIFF.AVI"}, ""},
        {"a RIFF but not an AVI", {"NOTAVI.AVI"}, ""},
        {"empty file", {"EMPTY.AVI"}, ""},
        {"picture wider than the screen", {"WIDE.AVI", "-fast"}, ""},
        {"unknown component", {"XTRA.AVI", "-fast"}, "", true},
        {"no memory for the video buffer", {"HUGE.AVI", "-fast"}, ""},
        {"info dib", {"DIB8.AVI", "-info"}, ""},
        {"info msvc", {"MSVC.AVI", "-info"}, ""},
        {"info rle", {"RLE.AVI", "-info"}, ""},
        {"info yvu9", {"YVU9.AVI", "-info"}, ""},
        {"info other codec", {"CVID.AVI", "-info"}, ""},
        {"info with sound", {"SOUND.AVI", "-info"}, ""},
        {"unknown option answered n", {"DIB8.AVI", "-x"}, "n"},
        {"unknown option answered y", {"DIB8.AVI", "-X", "-fast"}, "y"},
        {"shell keeps the picture and writes the key", {"DIB8.AVI", "-fast", "-shell"}, "a@2"},
        {"cdrom reading", {"DIB8.AVI", "-fast", "-cdrom"}, ""},
        {"every known option",
         {"DIB8.AVI", "-nochk", "-gray", "-nosound", "-dither", "-disk", "-fast"},
         ""},
    };
    for (const command_case& c : cases) {
        SCOPED_TRACE(c.name);
        dos_options options;
        options.arguments = c.arguments;
        options.keys = c.keys;
        const dos_result dos = run_dos(folder, options);
        const host_result host = run_host(folder, c.arguments, c.keys);
        ASSERT_FALSE(dos.run.timed_out);
        const std::string host_output = as_on_dos(host.run.standard_output, folder);
        EXPECT_EQ(dos.run.standard_output,
                  c.host_breaks_line ? without_first_line_break(host_output) : host_output);
        EXPECT_EQ(dos.run.exit_code, host.run.exit_code);
        EXPECT_EQ(dos.report.count("exit_code") ? dos.report.at("exit_code") : "none",
                  std::to_string(host.run.exit_code));
    }
}

}  // namespace

namespace {

TEST(dos_test_hooks, a_key_script_that_cannot_be_read_ends_the_run_with_code2)
{
    const std::string why = dos_unavailable_reason();
    if (!why.empty())
        GTEST_SKIP() << why;
    dos_folder folder;
    make_pattern_movie(folder, "MOVIE.AVI", {"--frames=2"});
    for (const std::string keys : {"esc@10ms", "nokey", "a,,b", "a,", "a@", "a@4294967296"}) {
        SCOPED_TRACE(keys);
        dos_options options;
        options.arguments = {"MOVIE.AVI", "-fast"};
        options.keys = keys;
        const dos_result dos = run_dos(folder, options);
        EXPECT_EQ(dos.run.exit_code, 2);
        EXPECT_EQ(dos.report.at("captures"), "0");
    }
}

}  // namespace

namespace {

// The users' build has no hooks (no report, so dosbox-run ends with 0): its usage and
// -info line are the host's.
TEST(dos_user_build, usage_and_info_as_on_the_host)
{
    const std::string why = dos_unavailable_reason();
    if (!why.empty())
        GTEST_SKIP() << why;
    dos_folder folder;
    make_pattern_movie(folder, "MOVIE.AVI", {"--frames=3", "--codec=msvc", "--sound=tones"});
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"MOVIE.AVI", "-info"}}) {
        dos_options options;
        options.user_build = true;
        options.arguments = arguments;
        const dos_result dos = run_dos(folder, options);
        const host_result host = run_host(folder, arguments, "");
        EXPECT_EQ(dos.run.standard_output, host.run.standard_output);
        EXPECT_EQ(dos.run.exit_code, 0);
        EXPECT_TRUE(dos.report.empty());
    }
}

}  // namespace

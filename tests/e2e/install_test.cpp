// The installed tree: cmake --install into a scratch prefix puts the programs in bin/, the
// front-end modules in lib/trelumo/ where the installed player finds them, the manual
// pages and the demo; the installed player plays the demo from there.
#include <gtest/gtest.h>

#include "test_movies.h"

namespace {

namespace fs = std::filesystem;
using namespace test_movies;

TEST(install, the_installed_player_plays_the_demo_and_finds_its_modules)
{
    if (!program_available("cmake"))
        GTEST_SKIP() << "cmake is not on PATH";
    const fs::path prefix = scratch_folder("install-prefix");
    player_options install;
    install.arguments = {"--install", BUILD_FOLDER, "--prefix", prefix.string()};
    const player_run installed = run_program("cmake", install);
    ASSERT_EQ(installed.exit_code, 0) << installed.standard_output << installed.standard_error;
    for (const char* file : {"bin/trelumo", "bin/make_movie", "lib/trelumo/trelumo-sdl.so",
                             "lib/trelumo/trelumo-terminal.so", "share/man/man1/trelumo.1",
                             "share/man/man1/make_movie.1", "share/trelumo/demo.avi"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;

    const std::string player = (prefix / "bin/trelumo").string();
    const std::string demo = (prefix / "share/trelumo/demo.avi").string();
    // It plays the demo as the player of the build tree does.
    const fs::path out = scratch_folder("install-record");
    const fs::path built_out = scratch_folder("install-record-built");
    player_options record;
    record.arguments = {"--record=" + out.string(), "--keys=enter", demo, "-fast"};
    const player_run recorded = run_program(player, record);
    record.arguments = {"--record=" + built_out.string(), "--keys=enter", DEMO_MOVIE, "-fast"};
    const player_run built = run_program(TRELUMO_BINARY, record);
    EXPECT_EQ(recorded.exit_code, 0) << recorded.standard_error;
    EXPECT_EQ(recorded.standard_output, " ");
    EXPECT_EQ(read_text(out / "screens.tsv"), read_text(built_out / "screens.tsv"));
    EXPECT_EQ(read_key_values(out / "machine.txt"), read_key_values(built_out / "machine.txt"));
    EXPECT_GT(std::stoi(read_key_values(out / "machine.txt").at("captures")), 90);

    // The sound device is in the module under lib/trelumo: it opens (SDL's disk driver).
    player_options with_device;
    with_device.arguments = {"--video=none", "--audio=device", "--keys=enter",
                             demo,           "-fast",          "-nosound"};
    with_device.environment = {{"SDL_AUDIODRIVER", "disk"},
                               {"SDL_DISKAUDIOFILE", (out / "played.raw").string()}};
    const player_run played = run_program(player, with_device);
    EXPECT_EQ(played.exit_code, 0);
    EXPECT_EQ(played.standard_error, "");

#ifdef TRELUMO_HAS_CONVERT
    // --convert's module is under lib/trelumo too: the installed player converts the demo.
    EXPECT_TRUE(fs::is_regular_file(prefix / "lib/trelumo/trelumo-convert.so"));
    player_options converted;
    converted.arguments = {"--convert", "--video=none", demo, "-info"};
    const player_run report = run_program(player, converted);
    EXPECT_EQ(report.exit_code, 0) << report.standard_error;
    EXPECT_EQ(report.standard_output.substr(0, 12), "320x200x256 ");
#endif

    // The manual pages read as manual pages.
    if (program_available("man")) {
        player_options page;
        page.arguments = {"--warnings", "-l", (prefix / "share/man/man1/trelumo.1").string()};
        page.environment = {{"MANPAGER", "cat"}, {"MANWIDTH", "80"}};
        const player_run shown = run_program("man", page);
        EXPECT_EQ(shown.exit_code, 0);
        EXPECT_EQ(shown.standard_error, "");
        EXPECT_NE(shown.standard_output.find("--rewrap"), std::string::npos);
    }
}

}  // namespace

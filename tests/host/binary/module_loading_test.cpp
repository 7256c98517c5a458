// The real binary's front-end modules: loaded only for a front end that is opened, and
// when they are missing the player goes on as without the device.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "front_movies.h"
#include "test_files.h"

namespace {

struct loading_case {
    const char* name;
    bool beside_its_modules;  // false: the binary alone in a folder
    std::vector<std::string> host_options;
    std::map<std::string, std::string> environment;
    // A pattern; "{folder}" stands for the binary's folder, "{installed}" for the folder an
    // installed binary's modules are in (../lib/trelumo from it).
    std::string standard_error;
    std::vector<const char*> loaded;
    std::vector<const char*> not_loaded;
};

std::regex with_folders(std::string pattern, const std::filesystem::path& binary_folder)
{
    const auto quoted = [](const std::filesystem::path& folder) {
        return std::regex_replace(folder.string(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
    };
    const std::pair<std::string, std::filesystem::path> names[] = {
        {"{folder}", binary_folder},
        {"{installed}", (binary_folder / "../lib/trelumo").lexically_normal()}};
    for (const auto& [name, folder] : names)
        for (size_t at; (at = pattern.find(name)) != std::string::npos;)
            pattern.replace(at, name.size(), quoted(folder));
    return std::regex(pattern);
}

// What the dynamic loader said it loaded (LD_DEBUG=files), every file of it.
std::string loader_log(const std::filesystem::path& folder)
{
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("ld.", 0) == 0)
            log += read_text(entry.path());
    return log;
}

class module_loading : public testing::TestWithParam<loading_case> {};

TEST_P(module_loading, maps_a_front_ends_libraries_only_when_it_is_opened)
{
    const loading_case& c = GetParam();
    const std::filesystem::path folder = scratch_folder(std::string("loading-") + c.name);
    std::filesystem::path binary = TRELUMO_BINARY;
    if (!c.beside_its_modules) {
        binary = folder / "trelumo";
        std::filesystem::copy_file(TRELUMO_BINARY, binary);
    }
    const std::filesystem::path movie = folder / "movie.avi";
    write_bytes(movie,
                avi_writer::to_bytes(front_movies::picture_movie(64, 48, 4, 15, true).movie));

    // No desktop and SDL's disk audio driver, unless the case says otherwise.
    std::map<std::string, std::string> environment{
        {"DISPLAY", ""},
        {"WAYLAND_DISPLAY", ""},
        {"SDL_VIDEODRIVER", ""},
        {"SDL_AUDIODRIVER", "disk"},
        {"SDL_DISKAUDIOFILE", (folder / "played.raw").string()},
        {"LD_DEBUG", "files"},
        {"LD_DEBUG_OUTPUT", (folder / "ld").string()}};
    for (const auto& [name, value] : c.environment)
        environment[name] = value;
    std::vector<std::string> argv{binary.string()};
    argv.insert(argv.end(), c.host_options.begin(), c.host_options.end());
    argv.push_back(movie.string());
    background_process player(argv, environment, (folder / "stdout").string(),
                              (folder / "stderr").string());
    ASSERT_EQ(player.wait(60), std::optional<int>(0)) << read_text(folder / "stderr");
    const std::string said = read_text(folder / "stderr");
    EXPECT_TRUE(std::regex_match(said, with_folders(c.standard_error, binary.parent_path())))
        << said;

    const std::string log = loader_log(folder);
    ASSERT_NE(log.find("libc.so"), std::string::npos) << "the loader kept no log:\n" << log;
    for (const char* library : c.loaded)
        EXPECT_NE(log.find(library), std::string::npos) << library << " was not loaded";
    for (const char* library : c.not_loaded)
        EXPECT_EQ(log.find(library), std::string::npos) << library << " was loaded";
}

const std::vector<const char*> every_front_end_library{
    "trelumo-sdl.so", "trelumo-terminal.so", "libSDL2", "libchafa",
    "libglib",        "libasound",           "libX11"};

INSTANTIATE_TEST_SUITE_P(
    runs, module_loading,
    testing::Values(
        loading_case{"headless",
                     true,
                     {"--video=none", "--audio=none", "--time=simulated"},
                     {},
                     "",
                     {},
                     every_front_end_library},
        loading_case{"headless_by_default_in_simulated_time",
                     true,
                     {"--time=simulated"},
                     {},
                     "trelumo: no display and no terminal: the movie plays without a picture "
                     "\\(--record=DIR records its screens\\)\n",
                     {},
                     every_front_end_library},
        loading_case{"sound_on_the_device",
                     true,
                     {"--video=none", "--audio=device"},
                     {},
                     "",
                     {"trelumo-sdl.so", "libSDL2"},
                     {"trelumo-terminal.so", "libchafa"}},
        loading_case{
            "alone_with_the_devices_asked_for",
            false,
            {"--video=window", "--audio=device"},
            {{"DISPLAY", ":79"}},
            "trelumo: cannot open a window \\(no trelumo-sdl\\.so in {folder} or {installed}\\); "
            "showing no picture\n"
            "trelumo: cannot open the audio device \\(no trelumo-sdl\\.so in {folder} or "
            "{installed}\\); playing no sound\n",
            {},
            {"libSDL2"}},
        loading_case{
            "beside_devices_that_will_not_open",
            true,
            {"--video=window", "--audio=device"},
            {{"SDL_VIDEODRIVER", "no-such-driver"}, {"SDL_AUDIODRIVER", "no-such-driver"}},
            "trelumo: cannot open a window \\(.*no-such-driver.*\\); showing no picture\n"
            "trelumo: cannot open the audio device \\(.*no-such-driver.*\\); playing no sound\n",
            {"trelumo-sdl.so", "libSDL2"},
            {"trelumo-terminal.so"}},
        loading_case{"alone_on_a_desktop_by_default",
                     false,
                     {},
                     {{"DISPLAY", ":79"}},
                     "trelumo: cannot open a window \\(no trelumo-sdl\\.so in {folder} or "
                     "{installed}\\); the movie plays without a picture \\(--record=DIR records "
                     "its screens\\)\n"
                     "trelumo: cannot open the audio device \\(no trelumo-sdl\\.so in {folder} or "
                     "{installed}\\); playing no sound\n",
                     {},
                     {"libSDL2"}}),
    [](const testing::TestParamInfo<loading_case>& info) { return std::string(info.param.name); });

}  // namespace

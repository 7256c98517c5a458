/*
 * Tests how the player loads its front-end modules, and what the SDL module does once loaded. The
 * refusal tests put something unsuitable under the module's file name and check the reason given.
 * The build folder tests load the real modules and look up their entry points. The window tests go
 * one step further: they fetch the opener from the loaded module, hand it the machine's host table
 * and check either the pixels shown or the reason for failing. These last two share the
 * process-wide machine or SDL's environment setting, so each sets up what it needs first.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "host/front_ends/front_end_module.h"
#include "host/front_ends/front_end_modules.h"
#include "host/front_ends/module_library.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "test_files.h"

namespace {

// What lies in the folder under the module's name.
enum class placed { nothing, folder, text, foreign_module, stale_module, resized_module };

// What to place in the folder, and a part of the reason the loader must then give.
struct refusal_case {
    const char* name;
    placed what;
    std::string reason_part;
};

class module_refused : public testing::TestWithParam<refusal_case> {};

TEST_P(module_refused, with_a_reason_naming_the_file)
{
    const refusal_case& c = GetParam();
    const std::filesystem::path folder = scratch_folder(std::string("module-") + c.name);
    // Every case uses the file name the loader is asked for, so only what lies there differs.
    const std::filesystem::path file = folder / TRELUMO_SDL_MODULE_FILE;
    switch (c.what) {
    case placed::nothing:
        break;
    case placed::folder:
        std::filesystem::create_directory(file);
        break;
    case placed::text:
        std::ofstream(file) << "not a shared object\n";
        break;
    case placed::foreign_module:
        std::filesystem::copy_file(FOREIGN_MODULE, file);
        break;
    case placed::stale_module:
        std::filesystem::copy_file(STALE_MODULE, file);
        break;
    case placed::resized_module:
        std::filesystem::copy_file(RESIZED_MODULE, file);
        break;
    }
    std::string reason;
    // A refusal is an empty result together with a reason, which must hold the full path and the
    // case's own part.
    EXPECT_EQ(load_player_module(folder, TRELUMO_SDL_MODULE_FILE, &reason), std::nullopt);
    EXPECT_NE(reason.find(file.string()), std::string::npos) << reason;
    EXPECT_NE(reason.find(c.reason_part), std::string::npos) << reason;
}

// A folder in the module's place is reported like a missing file. The last two cases separate the
// two checks on a real interface: one module reports a version one higher than the player's, the
// other reports the same version but tables of other sizes.
INSTANTIATE_TEST_SUITE_P(
    files, module_refused,
    testing::Values(refusal_case{"missing", placed::nothing, "is missing"},
                    refusal_case{"a_folder", placed::folder, "is missing"},
                    refusal_case{"not_a_shared_object", placed::text, ""},
                    refusal_case{"without_a_module_interface", placed::foreign_module,
                                 "is not a module of this player"},
                    refusal_case{"of_another_interface_version", placed::stale_module,
                                 "belongs to another version of the player (module interface " +
                                     std::to_string(TRELUMO_MODULE_ABI_VERSION + 1) +
                                     ", this player's is " +
                                     std::to_string(TRELUMO_MODULE_ABI_VERSION) + ")"},
                    refusal_case{"with_tables_of_another_size", placed::resized_module,
                                 "belongs to another build of the player (module interface " +
                                     std::to_string(TRELUMO_MODULE_ABI_VERSION) +
                                     " with tables of other sizes)"}),
    [](const testing::TestParamInfo<refusal_case>& info) { return std::string(info.param.name); });

// A module of the build and the symbols that must be found in it.
struct module_case {
    const char* name;
    const char* file;
    std::vector<const char*> entries;
};

class built_module : public testing::TestWithParam<module_case> {};

TEST_P(built_module, loads_once_from_the_build_folder_with_its_entry_points)
{
    std::string reason;
    const std::optional<player_module> module =
        load_player_module(MODULE_FOLDER, GetParam().file, &reason);
    ASSERT_TRUE(module) << reason;
    for (const char* entry : GetParam().entries)
        EXPECT_NE(player_module_symbol(*module, entry, &reason), nullptr) << reason;
    // A name that is not an entry point must not be found, which shows that the module keeps its
    // inner functions to itself.
    EXPECT_EQ(player_module_symbol(*module, "open_window", &reason), nullptr)
        << "only the entry points are exported";
    // Loading the same file again must give the same handle, so the process holds one copy of the
    // module and of its state.
    const std::optional<player_module> again =
        load_player_module(MODULE_FOLDER, GetParam().file, &reason);
    ASSERT_TRUE(again) << reason;
    EXPECT_EQ(again->handle, module->handle);
}

INSTANTIATE_TEST_SUITE_P(
    modules, built_module,
    testing::Values(module_case{"sdl",
                                TRELUMO_SDL_MODULE_FILE,
                                {"trelumo_module_abi", "trelumo_open_window",
                                 "trelumo_open_audio_device"}},
                    module_case{"terminal",
                                TRELUMO_TERMINAL_MODULE_FILE,
                                {"trelumo_module_abi", "trelumo_open_terminal_view"}}),
    [](const testing::TestParamInfo<module_case>& info) { return std::string(info.param.name); });

// trelumo_open_window of the SDL module in the build folder, or nullptr with the reason.
decltype(&trelumo_open_window) built_window_opener(std::string* reason)
{
    const std::optional<player_module> module =
        load_player_module(MODULE_FOLDER, TRELUMO_SDL_MODULE_FILE, reason);
    if (!module)
        return nullptr;
    // The lookup yields an untyped pointer; decltype takes the signature from the header's
    // declaration, so the two cannot drift apart here. The pointer is used after the local
    // player_module is gone and relies on the library staying loaded.
    return reinterpret_cast<decltype(&trelumo_open_window)>(
        player_module_symbol(*module, "trelumo_open_window", reason));
}

// The module's window shows the machine it was handed, on SDL's dummy driver, through the
// player's side of its table.
TEST(module_window, shows_the_machines_screen_through_its_dac)
{
    // Has to be set before the module starts SDL's video, which reads the variable then; with the
    // dummy driver no display is needed.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    machine_boot(machine_config{});
    std::string reason;
    const auto open = built_window_opener(&reason);
    ASSERT_NE(open, nullptr) << reason;
    const front_end_host host = machine_front_end_host();
    window_settings settings;
    settings.scale = 1;
    settings.title = "TRELUMO - module.avi";
    // The settings cross into the module in a form of their own, converted from the player's.
    const module_window_settings asked = module_settings_for(settings);
    front_end_table table{};
    module_reason why{};
    // The opener returns nonzero when it has filled the table; on 0 the explanation is in why.
    ASSERT_NE(open(&host, &asked, &table, &why), 0) << why.text;
    // Wraps the module's table as a front end, so that the machine can use it like any other
    // observer. It is registered before the mode and the colour are set.
    const auto window = std::make_unique<module_front_end>(table);
    machine_add_observer(window.get());

    // Mode 0x13 is 320 x 200 with one byte a pixel, so the first byte of screen memory is the top
    // left pixel.
    set_video_mode(0x13);
    // The DAC takes 6-bit values, and v widens to (v << 2) | (v >> 4): 63 gives 252 | 3 = 0xFF,
    // and 32 gives 128 | 2 = 0x82. Hence the FF 00 82 expected below.
    const uint8_t colour[3] = {63, 0, 32};
    load_dac_block(9, 1, colour);
    screen_memory[0] = 9;
    // The window shows the screen at most 70 times a second, at poll points.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Called because it is a poll point; its answer does not matter. The 20 ms before it exceed
    // the 14.3 ms between two pictures at 70 a second, so this poll may show the new one.
    key_waiting();
    SDL_Window* shown = nullptr;
    // The table gives no access to the SDL window, so it is looked up by id. SDL numbers windows
    // from 1, and the first one found is taken.
    for (Uint32 id = 1; id < 16 && shown == nullptr; ++id)
        shown = SDL_GetWindowFromID(id);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(shown), "TRELUMO - module.avi");
    SDL_Surface* surface = SDL_GetWindowSurface(shown);
    ASSERT_NE(surface, nullptr);
    // The comparison below reads a whole Uint32, which is one pixel only at four bytes each.
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    EXPECT_EQ(*static_cast<const Uint32*>(surface->pixels),
              SDL_MapRGB(surface->format, 0xFF, 0x00, 0x82));
    EXPECT_TRUE(window->has_keys());
    // After the shutdown the front end must no longer claim to supply keys, though the object
    // still exists.
    window->shut_down();
    EXPECT_FALSE(window->has_keys());
    machine_boot(machine_config{});
}

// A window that will not open says why through the table's reason.
TEST(module_window, that_cannot_open_gives_its_reason)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string reason;
    const auto open = built_window_opener(&reason);
    ASSERT_NE(open, nullptr) << reason;
    const front_end_host host = machine_front_end_host();
    window_settings settings;
    // Asking for a real display is what makes the dummy driver unacceptable; the test above opens
    // a window on the same driver without it.
    settings.needs_display = true;
    const module_window_settings asked = module_settings_for(settings);
    front_end_table table{};
    module_reason why{};
    // Failure is the return value 0, and the text must name the driver that was in use.
    EXPECT_EQ(open(&host, &asked, &table, &why), 0);
    EXPECT_STREQ(why.text, "no display: SDL's video driver is 'dummy'");
}

}  // namespace

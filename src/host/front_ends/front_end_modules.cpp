#include "host/front_ends/front_end_modules.h"

#include <system_error>

#include "host/front_ends/module_library.h"
#include "host/terminal/terminal_state.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace {

// Where the modules are installed, from the folder of the installed executable (bin/).
constexpr char installed_module_folder[] = "../lib/trelumo";

// The folder holding `file`: the executable's own (a build tree), else the one modules are
// installed in; the executable's when it is in neither, for the message that it is missing.
std::filesystem::path module_folder(const std::filesystem::path& program, const char* file)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(program / file, error))
        return program;
    const std::filesystem::path installed = (program / installed_module_folder).lexically_normal();
    if (std::filesystem::is_regular_file(installed / file, error))
        return installed;
    return program;
}

// The entry point `name` of `file`, beside the executable or where it is installed, as a
// `Function`.
template <class Function>
Function* module_entry(const char* file, const char* name, std::string* reason)
{
    const std::filesystem::path program = program_folder(reason);
    if (program.empty())
        return nullptr;
    const std::filesystem::path folder = module_folder(program, file);
    const std::optional<player_module> module = load_player_module(folder, file, reason);
    if (!module)
        return nullptr;
    return reinterpret_cast<Function*>(player_module_symbol(*module, name, reason));
}

}  // namespace

front_end_host machine_front_end_host()
{
    front_end_host host;
    host.screen = screen_memory;
    host.dac = machine_dac;
    host.enter_alternate_screen = terminal_enter_alternate_screen;
    host.leave_alternate_screen = terminal_leave_alternate_screen;
    host.screen_renewals = terminal_screen_renewals;
    return host;
}

std::unique_ptr<front_end> load_window(const window_settings& settings, std::string* reason)
{
    const auto open = module_entry<decltype(trelumo_open_window)>(sdl_module_file,
                                                                  "trelumo_open_window", reason);
    if (open == nullptr)
        return nullptr;
    const front_end_host host = machine_front_end_host();
    return std::unique_ptr<front_end>(open(&host, &settings, reason));
}

std::unique_ptr<audio_device> load_audio_device(std::string* reason)
{
    const auto open = module_entry<decltype(trelumo_open_audio_device)>(
        sdl_module_file, "trelumo_open_audio_device", reason);
    if (open == nullptr)
        return nullptr;
    return std::unique_ptr<audio_device>(open(reason));
}

std::unique_ptr<front_end> load_terminal_view(int fd, std::string* reason)
{
    const auto open = module_entry<decltype(trelumo_open_terminal_view)>(
        terminal_module_file, "trelumo_open_terminal_view", reason);
    if (open == nullptr)
        return nullptr;
    const front_end_host host = machine_front_end_host();
    return std::unique_ptr<front_end>(open(&host, fd, reason));
}

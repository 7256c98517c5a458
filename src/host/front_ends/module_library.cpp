#include "host/front_ends/module_library.h"

#include <string>
#include <system_error>

#include <dlfcn.h>

#include "host/front_ends/front_end_module.h"

namespace {

std::string last_load_error()
{
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
}

// Whether the module was built with this player's interface; false with why it cannot be
// used.
bool abi_matches(const module_abi* theirs, std::string* reason)
{
    if (theirs == nullptr) {
        *reason = "reports no module interface";
        return false;
    }
    if (theirs->version != TRELUMO_MODULE_ABI_VERSION) {
        *reason = "belongs to another version of the player (module interface " +
                  std::to_string(theirs->version) + ", this player's is " +
                  std::to_string(TRELUMO_MODULE_ABI_VERSION) + ")";
        return false;
    }
    const module_abi ours = TRELUMO_MODULE_ABI_OF_THIS_BUILD;
    if (theirs->host_size != ours.host_size ||
        theirs->window_settings_size != ours.window_settings_size ||
        theirs->front_end_size != ours.front_end_size ||
        theirs->audio_device_size != ours.audio_device_size) {
        *reason = "belongs to another build of the player (module interface " +
                  std::to_string(theirs->version) + " with tables of other sizes)";
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path program_folder(std::string* reason)
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.is_absolute()) {
        *reason = "cannot tell where the player is installed (/proc/self/exe: " +
                  (error ? error.message() : executable.string()) + ")";
        return {};
    }
    return executable.parent_path();
}

std::optional<player_module> load_player_module(const std::filesystem::path& folder,
                                                std::string_view file_name, std::string* reason)
{
    const std::filesystem::path path = folder / file_name;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        *reason = path.string() + " is missing";
        return std::nullopt;
    }
    // Every symbol bound now: a module whose libraries lack a function fails here, with
    // the name of it, rather than in the middle of a movie.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        *reason = last_load_error();
        return std::nullopt;
    }
    const player_module module{handle};
    std::string symbol_error;
    const auto abi_of = reinterpret_cast<decltype(&trelumo_module_abi)>(
        player_module_symbol(module, "trelumo_module_abi", &symbol_error));
    if (abi_of == nullptr) {
        *reason = path.string() + " is not a module of this player";
        dlclose(handle);
        return std::nullopt;
    }
    if (std::string mismatch; !abi_matches(abi_of(), &mismatch)) {
        *reason = path.string() + " " + mismatch;
        dlclose(handle);
        return std::nullopt;
    }
    return module;
}

void* player_module_symbol(player_module module, const char* name, std::string* reason)
{
    dlerror();
    void* address = dlsym(module.handle, name);
    if (address == nullptr)
        *reason = last_load_error();
    return address;
}

#include "host/front_ends/module_library.h"

#include <cstring>
#include <system_error>

#include <dlfcn.h>

#include "host/front_ends/front_end_module.h"

#ifndef TRELUMO_FRONT_END_INTERFACE
#error "TRELUMO_FRONT_END_INTERFACE is set by the build"
#endif

namespace {

std::string last_load_error()
{
    const char* text = dlerror();
    return text != nullptr ? text : "unknown error";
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
    const auto tag_of = reinterpret_cast<decltype(&trelumo_front_end_interface)>(
        player_module_symbol(module, "trelumo_front_end_interface", &symbol_error));
    if (tag_of == nullptr) {
        *reason = path.string() + " is not a module of this player";
        dlclose(handle);
        return std::nullopt;
    }
    const char* tag = tag_of();
    if (tag == nullptr || std::strcmp(tag, TRELUMO_FRONT_END_INTERFACE) != 0) {
        *reason = path.string() + " belongs to another build of the player";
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

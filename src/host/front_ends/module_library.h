// Loading the player's own shared modules from the folder of its executable.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The folder the running executable is in, as the kernel knows it (/proc/self/exe);
// empty with the reason when it cannot be told.
std::filesystem::path program_folder(std::string* reason);

// A loaded module. It is never unloaded: the objects it made, and whatever its libraries
// registered to run at exit, stay in use until the process ends.
struct player_module {
    void* handle = nullptr;
};

// Loads `file_name` from `folder` and checks that it was built with this program's module
// interface (its version and the sizes of its tables); nothing with the reason when the
// file is missing, is not a shared module, lacks a library it needs, or comes from another
// version or build. Loading the same file
// again gives the same module.
std::optional<player_module> load_player_module(const std::filesystem::path& folder,
                                                std::string_view file_name, std::string* reason);

// The address of `name` in `module`, or nullptr with the reason.
void* player_module_symbol(player_module module, const char* name, std::string* reason);

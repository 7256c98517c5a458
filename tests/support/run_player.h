// Runs the trelumo binary as a user would and collects what it wrote and how it ended.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct player_run {
    std::string standard_output;
    std::string standard_error;
    int exit_code = -1;       // -1 when it did not exit normally
    bool timed_out = false;
};

struct player_options {
    std::vector<std::string> arguments;              // host options, movie and its options
    std::map<std::string, std::string> environment;  // added to (or replacing in) ours
    std::vector<std::string> unset_environment;      // removed from ours
    std::string standard_input;                      // fed, then closed
    double timeout_seconds = 60;
};

player_run run_player(const player_options& options);

// A fresh, empty folder for one test, removed with its contents at the end of the process.
std::filesystem::path scratch_folder(const std::string& name);

// key=value lines, as machine.txt holds them.
std::map<std::string, std::string> read_key_values(const std::filesystem::path& file);
std::string read_text(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

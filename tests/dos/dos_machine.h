// TRELTEST.EXE run in headless DOSBox (scripts/dosbox-run), and the same command line run
// by the host build, for the tests that hold the two machines side by side.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "run_player.h"

// Why the DOS tests cannot run here, or empty when they can.
std::string dos_unavailable_reason();

// A fresh folder under the test's temporary directory, mounted as C: by the DOS runs and
// removed with its contents at the end of the scope.
class dos_folder {
public:
    dos_folder();
    ~dos_folder();
    dos_folder(const dos_folder&) = delete;
    dos_folder& operator=(const dos_folder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct dos_screen {
    std::vector<uint8_t> dac;     // 768 bytes of 6-bit red, green, blue
    std::vector<uint8_t> pixels;  // 64,000 bytes
};

struct dos_result {
    player_run run;                             // standard output and dosbox-run's exit
    std::map<std::string, std::string> report;  // TRELUMO_REPORT's lines
    std::vector<dos_screen> screens;            // TRELUMO_SHOTS, when asked for
};

struct dos_options {
    bool user_build = false;  // TRELUMO.EXE, which has no hooks, in place of TRELTEST.EXE
    std::vector<std::string> arguments;  // after the program's name
    std::string keys;                    // TRELUMO_KEYS; empty: none
    bool shots = false;
    int cycles = 0;  // 0: as fast as DOSBox goes
    int irq = 5;     // the card's interrupt line, and BLASTER's
    double timeout_seconds = 60;
};

// Runs TRELTEST.EXE (or TRELUMO.EXE) in `folder` (C:).
dos_result run_dos(const dos_folder& folder, const dos_options& options);

struct host_result {
    player_run run;
    std::map<std::string, std::string> machine;  // machine.txt
    std::vector<dos_screen> screens;             // the recording's screens
};

// Runs the host build headless on the same movie and options, recording.
host_result run_host(const dos_folder& folder, const std::vector<std::string>& arguments,
                     const std::string& keys);

// Writes a movie with `make_movie pattern OPTIONS... FOLDER/NAME`.
void make_pattern_movie(const dos_folder& folder, const std::string& name,
                        const std::vector<std::string>& options);

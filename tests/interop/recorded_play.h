// Running the programs an interop test needs, and the player's recording of a movie.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "png_file.h"
#include "run_player.h"

// Runs `program` ("trelumo" for the player) and fails the test unless it exits with 0.
player_run must_run(const std::string& program, std::vector<std::string> arguments);

// Plays `movie` headless with -fast, recording into `record_folder`, and reads back the
// screens in their order. A screen is captured at each frame's key test (still showing the
// frame before) and at the final wait (showing the last frame): screen k + 1 shows frame k,
// and screen k holds the DAC as frame k was drawn. `host_options` come before the movie,
// `movie_options` after it.
std::vector<indexed_png> play_recorded(const std::filesystem::path& movie,
                                       const std::filesystem::path& record_folder,
                                       const std::vector<std::string>& host_options = {},
                                       const std::vector<std::string>& movie_options = {});

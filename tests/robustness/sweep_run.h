// One run of a fault sweep: the real binary plays a movie headless with --record, and its
// ending and the machine it leaves behind are checked.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "avi_writer/bytes.h"

namespace sweep {

struct run_result {
    // Empty when the run ended as every run must; otherwise what went wrong.
    std::string fault;
    uint64_t time_ms = 0;  // the virtual clock at the end
    int exit_code = -1;
    uint64_t audio_bytes = 0;  // bytes the card played
    uint64_t captures = 0;
};

// Writes the movie into `folder` (which it reuses) and plays it.
run_result play_and_check(const avi_writer::bytes& movie, const std::filesystem::path& folder);

}  // namespace sweep

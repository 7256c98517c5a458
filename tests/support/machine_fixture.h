// Booting the virtual PC inside a test process, and movie files made of given bytes.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/platform.h"
#include "test_files.h"

// A machine on the simulated clock, its keyboard the given key script.
inline void boot_simulated(const std::string& keys = "",
                           std::optional<char> cdrom_drive = std::nullopt)
{
    machine_config config;
    config.time = time_source::simulated;
    const key_script_parse script = parse_key_script(keys);
    if (!script.error.empty())
        throw std::invalid_argument(script.error);
    config.key_script = script.keys;
    config.cdrom_drive = cdrom_drive;
    machine_boot(config);
}

// The bytes written to a scratch file and opened as the movie.
inline movie_file* open_movie_bytes(const std::vector<uint8_t>& data)
{
    const auto path = scratch_folder("movie-bytes") / "movie.avi";
    write_bytes(path, data);
    movie_file* file = movie_open(path.c_str());
    if (file == nullptr)
        throw std::runtime_error("cannot open " + path.string());
    return file;
}

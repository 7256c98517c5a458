// The options that every subcommand writing a movie from frames shares: frame rate, codec
// and its settings, layout, palette changes and the sound track.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "arguments.h"
#include "avi_writer/encoders/registry.h"
#include "avi_writer/frame_source.h"
#include "avi_writer/movie.h"

namespace make_movie {

struct movie_request {
    double fps = 15;
    std::string codec = "dib";
    avi_writer::encoder_settings encoder;
    std::optional<std::string> chunk_type;
    avi_writer::data_layout layout = avi_writer::data_layout::rec_lists;
    std::set<size_t> palette_changes;
    // "" for none, "tones", or the path of a WAV file.
    std::string sound;
    std::optional<uint32_t> sound_rate;
    std::optional<uint16_t> sound_channels;
    size_t sound_chunk = 0;
    std::optional<uint32_t> initial_frames;
};

std::vector<option_entry> movie_option_table();

// --initial-frames, shared by every subcommand that writes sound.
option_entry initial_frames_option();
// The value of --initial-frames, at least 1; false with the reason in error.
bool read_initial_frames(const parsed_arguments& arguments, std::optional<uint32_t>& frames,
                         std::string& error);

// False after a message has been printed (the exit code is then exit_bad_arguments).
bool read_movie_options(const parsed_arguments& arguments, movie_request& request,
                        std::ostream& err);

// Encodes the source, adds the sound and writes the file; returns the exit code.
int write_movie(const avi_writer::frame_source& source, const movie_request& request,
                const std::string& output, std::ostream& out, std::ostream& err);

}  // namespace make_movie

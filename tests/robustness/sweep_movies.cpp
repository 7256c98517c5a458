/*
 * Builds the small movies that the sweeps damage, entirely in memory. A table names each codec and
 * bit depth; movie_for turns an entry into an encoder, runs a generated pattern through it, adds a
 * sound track and returns the file's bytes. An encoder that cannot be made throws, so a wrong
 * entry stops the test.
 */
#include "sweep_movies.h"

#include <stdexcept>

#include "avi_writer/encoders/registry.h"
#include "avi_writer/movie.h"
#include "avi_writer/movie_from_source.h"
#include "avi_writer/palette.h"
#include "avi_writer/sound.h"
#include "avi_writer/test_pattern.h"

namespace sweep {

namespace mm = avi_writer;

namespace {

// Multiples of 4, as MS Video 1 and YVU9 blocks need; small enough that a sweep over every
// byte of the movie stays short.
constexpr uint32_t width = 16;
constexpr uint32_t height = 8;
constexpr size_t frames = 3;
constexpr uint32_t frame_us = 33333;
constexpr uint32_t sound_rate = 8000;

}  // namespace

const std::vector<codec_movie>& codec_movies()
{
    static const std::vector<codec_movie> movies = {
        {"dib8", "dib", 8},     {"dib16", "dib", 16}, {"dib24", "dib", 24}, {"msvc8", "msvc", 8},
        {"msvc16", "msvc", 16}, {"rle", "rle", 8},    {"yvu9", "yvu9", 9},  {"other", "other", 24},
    };
    return movies;
}

mm::bytes movie_for(const codec_movie& which)
{
    std::string error;
    auto encoder = mm::make_encoder(which.codec, which.bit_count, error);
    if (!encoder)
        throw std::invalid_argument(error);
    const mm::test_pattern pattern(width, height, frames);
    mm::source_options options;
    options.micro_sec_per_frame = frame_us;
    // Entry 1 switches to the inverted colours, which gives the file a palette-change record for
    // the sweeps to damage.
    if (encoder->uses_palette())
        options.palette_changes[1].entries = mm::inverted(pattern.colours());
    mm::movie m = mm::movie_from_source(pattern, *encoder, options);
    mm::sound_layout lead;
    lead.initial_frames = 1;
    // The sound lasts as long as the pictures: 3 * 33333 us is about 0.1 s, or some 800 samples.
    mm::add_sound(m, mm::tones(frames * frame_us / 1e6, sound_rate), lead);
    return mm::to_bytes(m);
}

}  // namespace sweep

// The host's own look at a movie file, after the program has ended: what its walk met on
// the way the player reads the file, so that the host can say why nothing played.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct movie_look {
    bool opened = false;
    std::string open_error;  // the system's reason when it could not be opened
    bool riff_avi = false;   // starts with RIFF ... "AVI "
    // The type of the first list the player cannot enter ("INFO", "odml"), where its walk
    // stops; empty when there is none.
    std::string refused_list;
    // A top-level chunk the player stops at ("RIFF" of an AVIX extension, say); empty when none.
    std::string unexpected_chunk;
    uint64_t video_in_rec = 0;       // video chunks in 'rec ' lists, which the player plays
    uint64_t video_outside_rec = 0;  // video chunks standing directly in 'movi', passed over
    // The two type characters of the first video chunk in a 'rec ' list.
    std::string first_video_type;
    // The main header's picture size, which the player centres and holds against the screen.
    uint32_t main_width = 0;
    uint32_t main_height = 0;
    // The last video stream's header and format, as the player keeps them.
    bool has_video_stream = false;
    std::array<uint8_t, 4> handler{};
    uint32_t compression = 0;
    uint16_t bit_count = 0;
    int32_t width = 0;
    int32_t height = 0;  // negative for a top-down picture
    // The last audio stream's format tag (1 for PCM; a WAVE_FORMAT_EXTENSIBLE one's subformat),
    // its channels, bits a sample and rate; a tag of 0 when the movie has no sound.
    uint16_t sound_format = 0;
    uint16_t sound_channels = 0;
    uint16_t sound_bits = 0;
    uint32_t sound_rate = 0;
};

// The walk stops where the player's does, or with `past_refused_lists` goes on over the
// lists the player refuses, as the interleaved copy's maker does. With
// `until_first_played_frame` it stops as well at the first video chunk in a 'rec ' list:
// after a run that ended well nothing further on changes a hint, and a walk over every
// chunk of a long movie would cost a seek and a read a frame.
movie_look look_at_movie(const std::string& path, bool past_refused_lists = false,
                         bool until_first_played_frame = false);

// Every chunk of a 'rec ' list: video to play_frame, palette changes and sound to their
// handlers, the rest passed over.
#pragma once

#include <cstdint>

#include "platform/platform.h"

enum frame_kind : int {
    frame_uncompressed = 1,  // 'db'
    frame_compressed = 2,    // 'dc', 'xx'
    frame_raw_yvu9 = 3,      // 'rt'
    frame_rle = 4,           // 'dx'
    frame_indeo = 5,         // 'iv'
};

// The kind of frame a data chunk's id names ("00db", "01dc", ...); 0 for a chunk that is not
// a frame.
int video_frame_kind(const char* fourcc);
void dispatch_chunk(movie_file* file, const char* fourcc, uint32_t size);
void play_frame(movie_file* file, uint32_t size, frame_kind kind);

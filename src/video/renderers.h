// One renderer per frame format. Each reads frame_buffer, chunk_length and the picture's
// geometry from movie_state and writes screen_memory directly.
#pragma once

#include <cstdint>

#include "avi/data_dispatch.h"

void draw_dib();
void draw_dib8();
void draw_yvu9_gray();
void draw_yvu9_color();
void draw_msvc8();
void draw_msvc16();
void draw_msvc16_gray();
void draw_msvc16_dither();
void draw_rle8();
void show_unsupported_codec();
// Made nonzero by the first notice: the pattern and texts are drawn once a run.
extern uint16_t notice_drawn;

// Calls the renderer for a frame of this kind, codec, depth and options.
void render_frame(frame_kind kind);
// Whether compressed ('dc', 'xx') frames of the codec are drawn, by the stream's handler as
// the player keeps it (lower case, four bytes); any other is named over a notice.
bool draws_compressed_codec(const char* codec);

// One renderer per frame format. Each reads frame_buffer, chunk_length and the picture's
// geometry from movie_state and writes screen_memory directly.
#pragma once

void draw_dib();
void draw_dib8();
void show_unsupported_codec();

// Calls the renderer for a frame of this kind (frame_kind), codec, depth and options.
void render_frame(int kind);

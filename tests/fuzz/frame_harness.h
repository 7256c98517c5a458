// The common part of the renderer fuzzers: the player's state set up for one frame taken
// from the input, on a machine in mode 13h whose arena is out of bounds everywhere but in
// video memory.
#pragma once

#include <cstddef>
#include <cstdint>

// Puts the input's frame into a fresh frame_buffer of exactly its room (so that
// AddressSanitizer sees any read beyond it) and its geometry into movie_state, with
// `codec` as the stream's codec. False for an input too short to hold the head.
bool load_frame(const uint8_t* input, size_t size, const char* codec);

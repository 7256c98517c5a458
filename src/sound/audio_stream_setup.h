// Between the stream's set-up and its format chunk.
#pragma once

#include <cstdint>

// Sizes the double buffer for dwSuggestedBufferSize S and dwInitialFrames F: a half takes
// 3 x F chunks of up to S bytes, less one chunk at a time until it is under 60000 bytes.
void size_audio_halves(uint32_t suggested, uint32_t initial_frames);
// True once, for the format chunk that follows the served audio stream's header.
bool take_pending_audio_format();
// A stream whose format the card cannot play: the card is put back as found and the
// sound stays off for the rest of the movie.
void close_audio_stream();

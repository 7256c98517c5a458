// Between the stream's set-up and its format chunk.
#pragma once

// True once, for the format chunk that follows the served audio stream's header.
bool take_pending_audio_format();
// A stream whose format the card cannot play: the card is put back as found and the
// sound stays off for the rest of the movie.
void close_audio_stream();

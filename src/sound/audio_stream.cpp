// Until the card driver is in the tree the sound stays off for every movie: the stream is
// never opened, so sound_active stays 0 and the 'wb' chunks are passed over.
#include "sound/audio_stream.h"

#include "avi/riff_reader.h"

void open_audio_stream() {}

void queue_audio_chunk(movie_file* file, uint32_t length) { skip_chunk(file, length); }

void finish_audio() {}

void stop_audio() {}

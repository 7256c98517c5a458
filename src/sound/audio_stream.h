// The movie's sound track, streamed to the card through a double buffer.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// The first 16 bytes of the audio 'strf' chunk, laid out as PCMWAVEFORMAT.
struct pcm_wave_format {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t samples_per_sec;
    uint32_t avg_bytes_per_sec;
    uint16_t block_align;
    uint16_t bits_per_sample;
};

extern pcm_wave_format audio_format;

void open_audio_stream();
void read_audio_format(movie_file* file, uint32_t length);
void queue_audio_chunk(movie_file* file, uint32_t length);
void finish_audio();
void stop_audio();

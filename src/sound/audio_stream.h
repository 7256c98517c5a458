// The movie's sound track, streamed to the card through a double buffer: one half plays
// while the 'wb' chunks fill the other.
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

struct audio_stream_record {
    far_pointer audio_buffer[2];
    uint32_t audio_buffer_phys[2];
    uint32_t audio_buffer_size;
    uint16_t chunks_per_buffer;
    uint16_t submit_threshold;
    uint16_t fill_half;
    uint16_t fill_bytes;
    uint16_t fill_chunks;
    uint16_t queue_busy;
    // Set once the first block has been started: until then no transfer can be moving,
    // whatever the DMA channel's count register holds.
    uint16_t block_started;
    // The audio stream headers met. With one, every 'wb' chunk is its sound, whatever
    // number it carries; with more, only the first stream is served: its number, as the
    // two characters that open its chunks' FOURCC, and whether its format chunk is still
    // to come.
    uint16_t audio_streams;
    uint16_t stream_opened;
    uint16_t format_pending;
    char served_stream[2];
};

extern pcm_wave_format audio_format;
extern audio_stream_record audio_stream;

// For the stream header of stream `stream_number` (0 for "00wb" chunks); only the first
// audio stream of a movie is served.
void open_audio_stream(uint16_t stream_number);
void read_audio_format(movie_file* file, uint32_t length);
// Whether a 'wb' chunk belongs to the stream being served: any one when the movie has a
// single audio stream, the first stream's when it has several.
bool serves_audio_chunk(const char* fourcc);
void queue_audio_chunk(movie_file* file, uint32_t length);
void submit_audio_block();
void audio_irq_handler();
void finish_audio();
void stop_audio();

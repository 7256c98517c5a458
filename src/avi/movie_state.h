// The single record of playback state. Every member is 0 when the program starts.
#pragma once

#include <cstdint>

// The movie header ('avih'), 56 bytes of 32-bit little-endian fields in file order.
struct main_avi_header {
    uint32_t micro_sec_per_frame;
    uint32_t max_bytes_per_sec;
    uint32_t padding_granularity;
    uint32_t flags;
    uint32_t total_frames;
    uint32_t initial_frames;
    uint32_t streams;
    uint32_t suggested_buffer_size;
    uint32_t width;
    uint32_t height;
    uint32_t reserved[4];
};

// A stream header ('strh'), 56 bytes in file order.
struct avi_stream_header {
    char fcc_type[4];
    char fcc_handler[4];
    uint32_t flags;
    uint16_t priority;
    uint16_t language;
    uint32_t initial_frames;
    uint32_t scale;
    uint32_t rate;
    uint32_t start;
    uint32_t length;
    uint32_t suggested_buffer_size;
    uint32_t quality;
    uint32_t sample_size;
    int16_t frame_rect[4];
};

struct movie_state_record {
    // Options and control flags.
    uint16_t lenient_options;
    uint16_t info_only;
    uint16_t shell_mode;
    uint16_t gray_mode;
    uint16_t no_sound;
    uint16_t dither_mode;
    uint16_t cdrom_mode;
    uint16_t fast_mode;
    uint16_t break_requested;
    uint16_t sound_active;
    uint8_t last_key;

    // Headers.
    main_avi_header main_header;
    avi_stream_header stream_header;
    uint16_t frame_width;
    uint16_t frame_height;
    uint16_t total_frames;
    uint16_t frame_period_ms;
    uint16_t top_left_offset;
    uint16_t bottom_row_offset;
    char codec_fourcc[5];
    uint8_t* frame_buffer;
    uint32_t frame_buffer_size;  // as the stream header asks; the message shows it
    uint32_t frame_buffer_room;  // bytes a chunk may fill: the buffer's whole size
    uint16_t bit_count;

    // Walk and playback.
    uint32_t riff_size;
    uint32_t chunk_length;
    uint16_t frame_number;
    uint16_t schedule_started;
    uint32_t next_due_ms;
    uint32_t now_ms;
    uint16_t drop_pending;
    // Set once a chunk header could not be read whole, or declared a size the walk cannot
    // count: the file is over for every walker, however deep.
    uint16_t walk_cut_short;
    // Lists the walk is inside of, to bound its recursion.
    uint16_t list_depth;
    // Stream headers read so far: the next one describes stream number streams_seen.
    uint16_t streams_seen;
};

extern movie_state_record movie_state;

#include "avi/headers.h"

#include <cstring>

#include "avi/movie_state.h"
#include "avi/riff_reader.h"
#include "driver/exits.h"
#include "driver/messages.h"
#include "sound/audio_stream.h"
#include "video/screen.h"

namespace {

constexpr uint32_t avih_size = 56;
constexpr uint32_t strh_size = 56;
constexpr uint32_t bitmap_info_size = 40;

[[noreturn]] void header_failed(const char* format, long first = 0, long second = 0)
{
    restore_text_mode();
    print_message(format, first, second);
    fatal_exit(5);
}

// Sizes are printed as the 32-bit signed longs they were on the original machine.
long as_long(uint32_t value) { return static_cast<int32_t>(value); }

void decode_main_header(const uint8_t* bytes, main_avi_header* header)
{
    uint32_t* fields = &header->micro_sec_per_frame;
    for (int i = 0; i < 14; ++i)
        fields[i] = little_endian32(bytes + 4 * i);
}

void decode_stream_header(const uint8_t* bytes, avi_stream_header* header)
{
    std::memcpy(header->fcc_type, bytes, 4);
    std::memcpy(header->fcc_handler, bytes + 4, 4);
    header->flags = little_endian32(bytes + 8);
    header->priority = little_endian16(bytes + 12);
    header->language = little_endian16(bytes + 14);
    header->initial_frames = little_endian32(bytes + 16);
    header->scale = little_endian32(bytes + 20);
    header->rate = little_endian32(bytes + 24);
    header->start = little_endian32(bytes + 28);
    header->length = little_endian32(bytes + 32);
    header->suggested_buffer_size = little_endian32(bytes + 36);
    header->quality = little_endian32(bytes + 40);
    header->sample_size = little_endian32(bytes + 44);
    for (int i = 0; i < 4; ++i)
        header->frame_rect[i] = static_cast<int16_t>(little_endian16(bytes + 48 + 2 * i));
}

void take_codec(const char* handler)
{
    char* codec = movie_state.codec_fourcc;
    std::memset(codec, 0, 5);
    for (int i = 0; i < 4 && handler[i] != '\0'; ++i) {
        char c = handler[i];
        codec[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

void allocate_frame_buffer()
{
    const uint32_t size = movie_state.frame_buffer_size;
    const uint32_t room = size > frame_buffer_least_room ? size : frame_buffer_least_room;
    const far_pointer block = size == 0 ? far_pointer{0, 0} : far_alloc(room);
    if (far_is_null(block))
        header_failed("can't allocate %ld bytes for video buffer ...", as_long(size));
    movie_state.frame_buffer = far_bytes(block);
    movie_state.frame_buffer_room = room;
}

void read_video_format(movie_file* file, uint32_t size)
{
    uint8_t info[bitmap_info_size] = {};
    movie_read(file, info, bitmap_info_size);
    movie_state.bit_count = little_endian16(info + 14);
    const uint32_t colours_used = little_endian32(info + 32);

    // The colour table is read as far as the chunk holds it, so that a count larger than
    // the table cannot carry the walk past the chunk's end. Entries the file does not
    // supply stay black; entries past the 256th are read and dropped.
    const uint32_t entries_in_chunk = (size - bitmap_info_size) / 4;
    const uint32_t entries = colours_used < entries_in_chunk ? colours_used : entries_in_chunk;
    uint8_t movie_palette[256 * 3] = {};
    for (uint32_t i = 0; i < entries; ++i) {
        uint8_t entry[4] = {};
        movie_read(file, entry, 4);
        if (i < 256) {
            movie_palette[3 * i] = entry[2] >> 2;
            movie_palette[3 * i + 1] = entry[1] >> 2;
            movie_palette[3 * i + 2] = entry[0] >> 2;
        }
        if (movie_at_end(file))
            break;
    }
    const uint32_t consumed = bitmap_info_size + 4 * entries;
    if (consumed < size)
        skip_chunk(file, size - consumed);

    if (movie_state.bit_count >= 1 && movie_state.bit_count <= 8)
        set_dac_palette(0, 256, movie_palette);
}

}  // namespace

void centre_picture()
{
    const uint16_t width = movie_state.frame_width;
    const uint16_t height = movie_state.frame_height;
    const uint16_t row_margin = static_cast<uint16_t>(screen_height - height) >> 1;
    const uint16_t column_margin = static_cast<uint16_t>(screen_width - width) >> 1;
    movie_state.top_left_offset = static_cast<uint16_t>(row_margin * screen_width + column_margin);
    movie_state.bottom_row_offset =
        static_cast<uint16_t>((height - 1 + row_margin) * screen_width + column_margin);
}

bool picture_fits_screen()
{
    return movie_state.frame_width <= screen_width && movie_state.frame_height <= screen_height;
}

void read_avih(movie_file* file, uint32_t size)
{
    if (size != avih_size)
        header_failed("read_avih failed ...");
    uint8_t bytes[avih_size] = {};
    movie_read(file, bytes, avih_size);
    main_avi_header& header = movie_state.main_header;
    decode_main_header(bytes, &header);

    movie_state.frame_width = static_cast<uint16_t>(header.width);
    movie_state.frame_height = static_cast<uint16_t>(header.height);
    centre_picture();
    movie_state.total_frames = static_cast<uint16_t>(header.total_frames);
    movie_state.frame_period_ms = static_cast<uint16_t>(header.micro_sec_per_frame / 1000);

    // The renderers neither clip nor check: a picture larger than the screen would be
    // drawn at wrapped offsets, so playback refuses it. The report still shows it.
    if (!movie_state.info_only && !picture_fits_screen()) {
        restore_text_mode();
        print_message("picture %ux%u does not fit the 320 x 200 screen ...",
                      static_cast<unsigned>(movie_state.frame_width),
                      static_cast<unsigned>(movie_state.frame_height));
        fatal_exit(5);
    }
}

void read_strh(movie_file* file, uint32_t size)
{
    if (size != strh_size)
        header_failed("read_strh failed (%ld %ld)...", as_long(size), static_cast<long>(strh_size));
    uint8_t bytes[strh_size] = {};
    movie_read(file, bytes, strh_size);
    avi_stream_header& header = movie_state.stream_header;
    decode_stream_header(bytes, &header);

    if (fourcc_is(header.fcc_type, "vids")) {
        take_codec(header.fcc_handler);
        movie_state.frame_buffer_size = header.suggested_buffer_size;
        allocate_frame_buffer();
    }
    if (fourcc_is(header.fcc_type, "auds"))
        open_audio_stream(movie_state.streams_seen);
    ++movie_state.streams_seen;
}

void read_strf(movie_file* file, uint32_t size)
{
    // The branch is chosen by the chunk's size alone, whatever stream the header described.
    if (static_cast<int32_t>(size) < static_cast<int32_t>(bitmap_info_size))
        read_audio_format(file, size);
    else
        read_video_format(file, size);
}

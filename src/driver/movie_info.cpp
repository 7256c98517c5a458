#include "driver/movie_info.h"

#include <cstring>

#include "avi/movie_state.h"
#include "driver/messages.h"

namespace {

void print_colour_count(uint16_t bit_count)
{
    if (bit_count <= 8)
        print_message("%d", 1 << bit_count);
    else if (bit_count == 16)
        print_message("32K");
    else if (bit_count == 24)
        print_message("16M");
    else if (bit_count == 32)
        print_message("16M+");
}

void print_codec_name(const char* codec)
{
    if (std::strncmp(codec, "cvid", 4) == 0)
        print_message("Cinepack");
    else if (std::strncmp(codec, "iv", 2) == 0)
        print_message("Intel Indeo %c.%c", codec[2], codec[3]);
    else if (std::strncmp(codec, "yvu9", 4) == 0)
        print_message("Intel Indeo Raw");
    else if (std::strncmp(codec, "msvc", 4) == 0)
        print_message("MS Video 1");
    else if (std::strncmp(codec, "dib ", 4) == 0)
        print_message("Full Frame");
    else if (std::strncmp(codec, "rle ", 4) == 0)
        print_message("MS RLE");
    else
        print_message("%s", codec);
}

}  // namespace

void print_movie_info()
{
    const movie_state_record& state = movie_state;
    print_message("%ux%ux", static_cast<unsigned>(state.frame_width),
                  static_cast<unsigned>(state.frame_height));
    print_colour_count(state.bit_count);
    print_message(" %u frames (", static_cast<unsigned>(state.total_frames));

    // A 64-bit product, so that movies of 2^32 microseconds (71:35) and more still show
    // their true length; shorter ones come out as the 32-bit product gave them.
    const uint64_t microseconds =
        static_cast<uint64_t>(state.total_frames) * state.main_header.micro_sec_per_frame;
    const unsigned long long seconds = microseconds / 1000000;
    const unsigned long long minutes = seconds / 60;
    print_message("%llu:%02llu) , codec '", minutes, seconds - 60 * minutes);
    print_codec_name(state.codec_fourcc);
    print_message("'");
}

#include "avi/movie_state.h"
#include "avi/riff_reader.h"
#include "sound/audio_stream.h"
#include "sound/audio_stream_setup.h"
#include "sound/sound_blaster.h"

pcm_wave_format audio_format;

namespace {

constexpr uint32_t pcm_format_size = 16;

// The DSP divides 1,000,000 by the product, and its block commands know one or two
// channels only.
bool playable(uint32_t rate, uint16_t channels)
{
    return channels >= 1 && channels <= 2 && rate * channels != 0;
}

}  // namespace

void read_audio_format(movie_file* file, uint32_t length)
{
    // A shorter chunk is read for what it holds, so the walk stays in step.
    uint8_t bytes[pcm_format_size] = {};
    const uint32_t taken = length < pcm_format_size ? length : pcm_format_size;
    movie_read(file, bytes, taken);
    if (length > pcm_format_size)
        skip_chunk(file, length - pcm_format_size);
    else if (length & 1)
        movie_seek(file, 1);

    audio_format.format_tag = little_endian16(bytes);
    audio_format.channels = little_endian16(bytes + 2);
    audio_format.samples_per_sec = little_endian32(bytes + 4);
    audio_format.avg_bytes_per_sec = little_endian32(bytes + 8);
    audio_format.block_align = little_endian16(bytes + 12);
    audio_format.bits_per_sample = little_endian16(bytes + 14);

    // Only the format that follows the served stream's header sets the rate.
    if (!take_pending_audio_format() || !movie_state.sound_active)
        return;
    if (playable(audio_format.samples_per_sec, audio_format.channels))
        sb_set_rate(audio_format.samples_per_sec, audio_format.channels);
    else
        close_audio_stream();
}

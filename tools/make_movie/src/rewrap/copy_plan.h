// What the rewrap makes of a movie, decided from its headers and sizes alone, so that the
// copy can be built whole (make_movie rewrap) or a record at a time (a player reading it
// as it is made) by the same steps.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input_movie.h"
#include "make_movie/movie.h"
#include "make_movie/rewrap.h"
#include "make_movie/sound.h"

namespace make_movie::rewrap_detail {

// The copy's sound: 8-bit, `bytes` of it, each taken from the input's samples as they are
// or (from_16_bit) from the high byte of each 16-bit sample.
struct copy_sound {
    uint16_t channels = 1;
    uint32_t samples_per_sec = 0;
    bool from_16_bit = false;
    size_t bytes = 0;
};

struct copy_plan {
    video_format format;
    std::vector<node> extra_chunks;
    // The input's bitmap header: its pixels-per-metre are kept.
    bitmap_info_header original;
    std::string type = "dc";
    bool flip = false;
    bool swap_chroma = false;
    size_t stride = 0;
    size_t luma = 0;
    uint32_t micro_sec_per_frame = 0;
    // Notes on the picture, then (after any on frames cut to size) on the sound.
    std::vector<std::string> format_notes;
    std::optional<copy_sound> sound;
    uint32_t initial_frames = 0;
    std::vector<std::string> sound_notes;
};

// Throws std::invalid_argument, with the reason, for a movie the rewrap refuses.
// `sample_bytes` is the size of the input's sound, `frames` its count of frames.
copy_plan plan_copy(const input_movie& headers, size_t frames, size_t sample_bytes,
                    const rewrap_options& options);

// The copy's sound chunks, one a frame, for a plan with sound.
sound_cut sound_cut_of(const copy_plan& plan);
// The copy's video stream, as its header list describes it.
stream copy_video_stream(const copy_plan& plan);
// The copy's sound stream, for a plan with sound.
audio_format copy_audio_format(const copy_plan& plan);
// The size of a frame of `input_size` bytes as the copy holds it: a turned frame is made a
// whole picture, cut or filled with zero rows. An empty frame stays empty, as the player
// reads a chunk of 0 bytes: it draws what its buffer still holds, the previous picture.
uint64_t copy_frame_size(const copy_plan& plan, uint64_t input_size);
// One frame as the copy holds it; resized_any is set when it had to be cut or filled.
bytes copy_frame(const copy_plan& plan, bytes frame, bool& resized_any);
// The copy's sound bytes [from, from + count) from the input's sound read by `input`,
// which fills `count` input bytes from input offset `at`.
template <class Input>
void copy_samples(const copy_plan& plan, size_t from, size_t count, uint8_t* to, Input input)
{
    if (!plan.sound->from_16_bit) {
        input(from, count, to);
        return;
    }
    // Signed little-endian words to unsigned bytes: the high byte, its sign flipped.
    bytes words(2 * count);
    input(2 * from, words.size(), words.data());
    for (size_t i = 0; i < count; ++i)
        to[i] = uint8_t(words[2 * i + 1] ^ 0x80);
}

}  // namespace make_movie::rewrap_detail

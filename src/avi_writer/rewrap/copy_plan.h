// What the rewrap makes of a movie, decided from its headers and sizes alone, so that the
// copy can be built whole (make_movie rewrap) or a record at a time (a player reading it
// as it is made) by the same steps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "avi_writer/movie.h"
#include "avi_writer/pcm_samples.h"
#include "avi_writer/rewrap/rewrap.h"
#include "avi_writer/sound.h"
#include "input_movie.h"

namespace avi_writer::rewrap_detail {

// The copy's sound: 8-bit, `bytes` of it, each taken from the input's samples as they are
// or (from_16_bit) made 8-bit from each 16-bit sample (pcm_samples.h).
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

// A record of the copy takes at least 12 + 8 bytes and two 16-byte index entries, and the
// copy is one RIFF chunk, under 4 GiB.
constexpr uint64_t max_copy_records = UINT32_MAX / 52;
constexpr uint64_t riff_too_large = uint64_t(UINT32_MAX) + 1;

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
// Bytes [from, from + count) of a frame of `input_size` bytes as the copy holds it, from
// the frame read by `input`, which fills `count` bytes from offset `at` of the frame (always
// inside it). Turned frames are turned a row at a time, zero rows standing in for those the
// frame lacks; YUV9 frames have their chroma planes swapped.
template <class Input>
void copy_frame_piece(const copy_plan& plan, uint64_t input_size, uint64_t from, size_t count,
                      uint8_t* to, Input input)
{
    // Frame bytes [at, at + n), zeros past its end.
    auto take = [&](uint64_t at, size_t n, uint8_t* into) {
        const size_t held = at < input_size ? size_t(std::min<uint64_t>(n, input_size - at)) : 0;
        if (held)
            input(at, held, into);
        std::fill(into + held, into + n, uint8_t(0));
    };
    const uint64_t chroma = plan.luma / 16;
    if (plan.flip && input_size != 0 && plan.stride != 0) {
        const uint64_t rows = plan.format.height;
        while (count > 0) {
            const uint64_t row = from / plan.stride, column = from % plan.stride;
            const size_t n = size_t(std::min<uint64_t>(count, plan.stride - column));
            take((rows - 1 - row) * plan.stride + column, n, to);
            from += n;
            to += n;
            count -= n;
        }
    } else if (plan.swap_chroma && input_size == plan.luma + 2 * chroma) {
        // YUV9 stores U before V; YVU9 the other way round.
        while (count > 0) {
            uint64_t end = plan.luma, shift = 0;
            if (from >= plan.luma + chroma) {
                end = input_size;
                shift = -chroma;
            } else if (from >= plan.luma) {
                end = plan.luma + chroma;
                shift = chroma;
            }
            const size_t n = size_t(std::min<uint64_t>(count, end - from));
            take(from + shift, n, to);
            from += n;
            to += n;
            count -= n;
        }
    } else {
        take(from, count, to);
    }
}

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
    bytes words(2 * count);
    input(2 * from, words.size(), words.data());
    samples_from_16_bit(words.data(), count, to);
}

}  // namespace avi_writer::rewrap_detail

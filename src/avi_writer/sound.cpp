#include "avi_writer/sound.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace avi_writer {

namespace {

constexpr double pi = 3.14159265358979323846;

struct note {
    double hertz;  // 0 for a rest
    double beats;
};

// Eight bars in C major, a beat a quarter of a second.
constexpr note melody[] = {
    {659.26, 1},   {659.26, 1},   {698.46, 1}, {783.99, 1}, {783.99, 1}, {698.46, 1},
    {659.26, 1},   {587.33, 1},   {523.25, 1}, {523.25, 1}, {587.33, 1}, {659.26, 1},
    {659.26, 1.5}, {587.33, 0.5}, {587.33, 2}, {392.00, 1}, {523.25, 1}, {659.26, 1},
    {783.99, 1},   {1046.50, 2},  {0, 1},      {523.25, 1},
};
constexpr double seconds_a_beat = 0.25;
constexpr double attack_seconds = 0.008;
// Peak deviation from the 80h midpoint, leaving room for the overtone.
constexpr double loudness = 80;

void check_tone_settings(uint32_t samples_per_sec, uint16_t channels)
{
    if (samples_per_sec == 0)
        throw std::invalid_argument("a sound needs a sample rate above 0");
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("a sound has 1 or 2 channels, not " + std::to_string(channels));
}

size_t tone_count(double seconds, uint32_t samples_per_sec)
{
    return seconds > 0 ? size_t(std::llround(seconds * samples_per_sec)) : 0;
}

// Sample frames first to first + count of the melody into `to`, one byte a frame. Each is a
// function of its number alone: the note is found afresh from the start of the melody.
void tone_samples(uint64_t first, size_t count, uint32_t samples_per_sec, uint8_t* to)
{
    double melody_seconds = 0;
    for (const note& n : melody)
        melody_seconds += n.beats * seconds_a_beat;
    size_t note_number = 0;
    double note_start = 0;
    for (uint64_t i = first; i < first + count; ++i) {
        const double t = std::fmod(double(i) / samples_per_sec, melody_seconds);
        if (t < note_start) {
            note_number = 0;
            note_start = 0;
        }
        while (note_number + 1 < std::size(melody) &&
               t >= note_start + melody[note_number].beats * seconds_a_beat) {
            note_start += melody[note_number].beats * seconds_a_beat;
            ++note_number;
        }
        const note& n = melody[note_number];
        const double into = t - note_start;
        const double length = n.beats * seconds_a_beat;
        double envelope = into < attack_seconds ? into / attack_seconds
                                                : std::exp(-3.0 * (into - attack_seconds) / length);
        // The last few milliseconds fade out, so no note ends in a click.
        envelope *= std::min(1.0, (length - into) / attack_seconds);
        const double wave = n.hertz > 0 ? std::sin(2 * pi * n.hertz * into) +
                                              0.3 * std::sin(4 * pi * n.hertz * into)
                                        : 0;
        const long value = std::lround(128 + loudness * envelope * wave / 1.3);
        *to++ = uint8_t(std::clamp(value, 0L, 255L));
    }
}

class tones_source final : public sound_source {
public:
    tones_source(double seconds, uint32_t samples_per_sec, uint16_t channels)
        : rate_(samples_per_sec), channels_(channels), frames_(tone_count(seconds, samples_per_sec))
    {
    }
    uint16_t channels() const override { return channels_; }
    uint32_t samples_per_sec() const override { return rate_; }
    uint64_t size() const override { return uint64_t(frames_) * channels_; }
    void read(uint64_t at, uint8_t* to, size_t count) const override
    {
        if (count == 0)
            return;
        // A chunk may start or end inside a sample frame.
        const uint64_t first = at / channels_;
        const uint64_t last = (at + count - 1) / channels_;
        bytes frames(size_t(last - first + 1));
        tone_samples(first, frames.size(), rate_, frames.data());
        size_t frame = 0;
        unsigned channel = unsigned(at % channels_);
        for (size_t i = 0; i < count; ++i) {
            to[i] = frames[frame];
            if (++channel == channels_) {
                channel = 0;
                ++frame;
            }
        }
    }

private:
    uint32_t rate_;
    uint16_t channels_;
    size_t frames_;
};

}  // namespace

void held_sound::read(uint64_t at, uint8_t* to, size_t count) const
{
    std::copy_n(track_.samples.begin() + long(at), count, to);
}

sound tones(double seconds, uint32_t samples_per_sec, uint16_t channels)
{
    check_tone_settings(samples_per_sec, channels);
    const tones_source source(seconds, samples_per_sec, channels);
    sound out;
    out.channels = channels;
    out.samples_per_sec = samples_per_sec;
    out.samples.resize(size_t(source.size()));
    source.read(0, out.samples.data(), out.samples.size());
    return out;
}

std::unique_ptr<sound_source> tone_source(double seconds, uint32_t samples_per_sec,
                                          uint16_t channels)
{
    check_tone_settings(samples_per_sec, channels);
    return std::make_unique<tones_source>(seconds, samples_per_sec, channels);
}

namespace {

// Products of a frame count, a period and a rate go past 64 bits.
using wide = unsigned __int128;

uint64_t ceil_div(uint64_t a, uint64_t b) { return a / b + (a % b != 0); }

}  // namespace

uint64_t sound_cut::count() const
{
    const uint64_t align = channels ? channels : 1;
    if (total_bytes == 0)
        return 0;
    if (chunk_bytes > 0)
        return ceil_div(total_bytes, chunk_bytes);
    if (micro_sec_per_frame == 0 || samples_per_sec == 0)
        return ceil_div(total_bytes, align);
    // The first k whose frames' time, exactly rounded, holds every sample frame.
    const wide wanted = wide(ceil_div(total_bytes, align)) * 1000000;
    const wide step = uint64_t(micro_sec_per_frame) * samples_per_sec;
    if (wanted <= 500000 + step)
        return 1;
    return uint64_t((wanted - 500000 + step - 1) / step);
}

uint64_t sound_cut::start(uint64_t k) const
{
    const uint64_t align = channels ? channels : 1;
    wide at = 0;
    if (chunk_bytes > 0)
        at = wide(k) * chunk_bytes;
    else if (micro_sec_per_frame == 0 || samples_per_sec == 0)
        at = wide(k) * align;
    else  // Sample frames up to the end of the k-th frame: exactly rounded, so every sum is exact.
        at = (wide(k) * micro_sec_per_frame * samples_per_sec + 500000) / 1000000 * align;
    return at < total_bytes ? uint64_t(at) : total_bytes;
}

size_t sound_cut::largest() const
{
    const uint64_t align = channels ? channels : 1;
    // No chunk holds more than the frame's time rounded up (or the given size): the search
    // ends at the first that does, within a million chunks, the period's time being a whole
    // number of microseconds.
    uint64_t most = align;
    if (chunk_bytes > 0)
        most = chunk_bytes;
    else if (micro_sec_per_frame != 0 && samples_per_sec != 0)
        most = ceil_div(uint64_t(micro_sec_per_frame) * samples_per_sec, 1000000) * align;
    size_t found = 0;
    for (uint64_t k = 0, chunks = count(); k < chunks && found < most; ++k)
        found = std::max(found, size(k));
    return found;
}

std::vector<size_t> sound_chunk_sizes(size_t total_bytes, uint16_t channels,
                                      uint32_t samples_per_sec, uint32_t micro_sec_per_frame,
                                      size_t chunk_bytes)
{
    const sound_cut cut{total_bytes, channels, samples_per_sec, micro_sec_per_frame, chunk_bytes};
    std::vector<size_t> sizes(cut.count());
    for (size_t k = 0; k < sizes.size(); ++k)
        sizes[k] = cut.size(k);
    return sizes;
}

uint32_t usual_initial_frames(uint32_t micro_sec_per_frame)
{
    if (micro_sec_per_frame == 0)
        return 1;
    const uint32_t frames = (750000 + micro_sec_per_frame / 2) / micro_sec_per_frame;
    return frames ? frames : 1;
}

uint32_t fitting_initial_frames(uint32_t micro_sec_per_frame, uint32_t suggested_bytes)
{
    uint32_t frames = usual_initial_frames(micro_sec_per_frame);
    while (frames > 1 && uint64_t(frames) * suggested_bytes >= player_half_bytes)
        --frames;
    return frames;
}

std::string lead_problem(uint32_t initial_frames, uint32_t suggested_bytes)
{
    const std::string chunks =
        "sound chunks of up to " + std::to_string(suggested_bytes) + " bytes";
    if (initial_frames == 0)
        return "with no frames of sound ahead of the picture a player sets aside no room for the "
               "sound and "
               "plays the movie silent";
    if (suggested_bytes >= player_half_bytes)
        return chunks + " do not fit the " + std::to_string(player_half_bytes - 1) +
               " bytes a player buffers at a time: it plays the movie silent";
    // A half of the player's buffer holds the chunks that fit under 60000 bytes; a lead of
    // more than that fills the second half too before the first has played, and the player
    // waits for the card, the picture held back by as many frames as the lead is over.
    const uint64_t lead = uint64_t(initial_frames) * suggested_bytes;
    if (lead >= player_half_bytes)
        return std::to_string(initial_frames) + " frames of " + chunks +
               " ahead of the picture come to " + std::to_string(lead) + " bytes, more than the " +
               std::to_string(player_half_bytes - 1) +
               " a player buffers at a time: the player holds the picture back until the sound has "
               "played, "
               "and frames may be dropped";
    return {};
}

uint32_t suggested_sound_buffer(const sound_source& track, uint32_t micro_sec_per_frame,
                                size_t chunk_bytes)
{
    const size_t largest = sound_cut{size_t(track.size()), track.channels(),
                                     track.samples_per_sec(), micro_sec_per_frame, chunk_bytes}
                               .largest();
    return uint32_t(std::min<size_t>(largest + largest % 2, UINT32_MAX));
}

std::optional<uint64_t> sound_interleave::movie_record(uint64_t k) const
{
    if (k < lead || k - lead >= movie_records)
        return std::nullopt;
    return k - lead;
}

sound_interleave interleave(uint64_t chunks, uint32_t initial_frames, uint64_t movie_records)
{
    return {chunks, std::min<uint64_t>(initial_frames, chunks), movie_records};
}

audio_format sound_format(const sound_source& track, const sound_layout& layout)
{
    if (track.channels() == 0 || track.samples_per_sec() == 0)
        throw std::invalid_argument("a sound needs a channel count and a sample rate");
    // A stream without chunks would tell a player to set aside buffers of no size.
    if (track.size() == 0)
        throw std::invalid_argument("the sound has no samples");
    audio_format format;
    format.channels = track.channels();
    format.samples_per_sec = track.samples_per_sec();
    format.bits_per_sample = 8;
    format.initial_frames = layout.initial_frames;
    return format;
}

sound_cut cut_of(const sound_source& track, uint32_t micro_sec_per_frame,
                 const sound_layout& layout)
{
    return {size_t(track.size()), track.channels(), track.samples_per_sec(), micro_sec_per_frame,
            layout.chunk_bytes};
}

node sound_chunk(const sound_source& track, const sound_cut& cut, uint64_t k,
                 unsigned stream_number)
{
    bytes samples(cut.size(k));
    track.read(cut.start(k), samples.data(), samples.size());
    return data_chunk(stream_number, "wb", std::move(samples));
}

void add_sound(movie& m, const sound& held, const sound_layout& layout)
{
    const held_sound track(held);
    const unsigned number = unsigned(m.streams.size());
    m.streams.push_back(audio_stream(sound_format(track, layout)));
    const sound_cut cut = cut_of(track, m.micro_sec_per_frame, layout);
    const sound_interleave place = interleave(cut.count(), layout.initial_frames, m.records.size());
    std::vector<record> records(place.records());
    for (uint64_t k = 0; k < records.size(); ++k) {
        if (const auto own = place.movie_record(k))
            records[k] = std::move(m.records[*own]);
        if (k < place.chunks) {
            auto& chunks = records[k].chunks;
            chunks.insert(chunks.begin(), sound_chunk(track, cut, k, number));
        }
    }
    m.records = std::move(records);
}

}  // namespace avi_writer

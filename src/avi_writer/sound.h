// Sound tracks: 8-bit unsigned PCM samples (silence is 80h), channels interleaved, cut
// into the 'wb' chunks of an interleaved movie.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avi_writer/bytes.h"
#include "avi_writer/movie.h"

namespace avi_writer {

struct sound {
    uint16_t channels = 1;
    uint32_t samples_per_sec = 22050;
    // One byte a sample, left before right in stereo.
    bytes samples;

    // Sample frames: one sample of every channel.
    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// A sound track as the writer takes it, a piece at a time, so that a track of any length
// costs a chunk's memory: 8-bit samples as in `sound`.
class sound_source {
public:
    virtual ~sound_source() = default;
    virtual uint16_t channels() const = 0;
    virtual uint32_t samples_per_sec() const = 0;
    // Bytes of samples, every channel's counted.
    virtual uint64_t size() const = 0;
    // `count` bytes from byte `at` of the samples (at + count at most size()) into `to`.
    // Throws std::runtime_error when they cannot be read.
    virtual void read(uint64_t at, uint8_t* to, size_t count) const = 0;
};

// A track held in memory, which outlives it.
class held_sound final : public sound_source {
public:
    explicit held_sound(const sound& track) : track_(track) {}
    uint16_t channels() const override { return track_.channels; }
    uint32_t samples_per_sec() const override { return track_.samples_per_sec; }
    uint64_t size() const override { return track_.samples.size(); }
    void read(uint64_t at, uint8_t* to, size_t count) const override;

private:
    const sound& track_;
};

// A few bars of a simple melody, repeated to fill the time: each note a tone with one
// overtone, a quick attack and a decay, so the notes are heard apart. The same for every
// call, and each sample the same however the track is cut; in stereo both channels carry it.
// Throws std::invalid_argument for a rate of 0 or a channel count other than 1 or 2.
sound tones(double seconds, uint32_t samples_per_sec = 22050, uint16_t channels = 1);
// The same samples, computed as they are read.
std::unique_ptr<sound_source> tone_source(double seconds, uint32_t samples_per_sec = 22050,
                                          uint16_t channels = 1);

// A WAV file, mono or stereo: 8 or 16-bit PCM (WAVE_FORMAT_PCM) or 32-bit float
// (WAVE_FORMAT_IEEE_FLOAT), or WAVE_FORMAT_EXTENSIBLE with either subformat; wider samples
// made 8-bit by the rule of pcm_samples.h. Throws std::invalid_argument, naming the file, for
// anything else.
sound read_wav(const std::string& path);
sound parse_wav(const bytes& data, const std::string& name);
// The samples of the WAV file of `size` bytes open at `fd` (which outlives the source and
// is not closed by it), read and made 8-bit as they are asked for. Throws as parse_wav.
std::unique_ptr<sound_source> wav_source(int fd, uint64_t size, const std::string& name);

struct sound_layout {
    // Frames' worth of sound the track runs ahead of the picture (the stream's
    // dwInitialFrames): the track's first chunks, one a record, in records of their own
    // ahead of the first video record, as interleaving writers of the time laid them out.
    uint32_t initial_frames = 0;
    // The bytes of every chunk; 0 for the sound of one frame's time, counted so that the
    // chunks up to any frame hold its time's sound exactly rounded.
    size_t chunk_bytes = 0;
};

// The chunks that carry total_bytes of sound, the last maybe short, each found on its own
// so that none need be held. A period of 0 gives chunks of one sample frame when chunk_bytes
// is 0.
struct sound_cut {
    size_t total_bytes = 0;
    uint16_t channels = 1;
    uint32_t samples_per_sec = 0;
    uint32_t micro_sec_per_frame = 0;
    // The bytes of every chunk; 0 for the sound of one frame's time (sound_layout's).
    size_t chunk_bytes = 0;

    uint64_t count() const;
    // Where chunk k starts in the track; start(count()) is total_bytes.
    uint64_t start(uint64_t k) const;
    size_t size(uint64_t k) const { return size_t(start(k + 1) - start(k)); }
    // The largest chunk's size, the pad byte not counted.
    size_t largest() const;
};

// The sizes of the chunks, in bytes, that carry total_bytes of sound: sound_cut's.
std::vector<size_t> sound_chunk_sizes(size_t total_bytes, uint16_t channels,
                                      uint32_t samples_per_sec, uint32_t micro_sec_per_frame,
                                      size_t chunk_bytes);

// A player of the time gives each half of its sound double buffer under this many bytes of
// chunks, in units of the stream's suggested buffer size, and starts the sound once the
// initial frames' chunks, or a full half if fewer, are in.
constexpr uint64_t player_half_bytes = 60000;

// The frames in 0.75 s, at least 1: the usual lead of the sound over the picture.
uint32_t usual_initial_frames(uint32_t micro_sec_per_frame);
// The usual lead, made shorter (to 1 at least) until its chunks of up to suggested_bytes
// fit one half of a player's buffer.
uint32_t fitting_initial_frames(uint32_t micro_sec_per_frame, uint32_t suggested_bytes);
// What a player does wrong with this lead and these chunks (plays silent, or starts the
// sound late and drops frames), as a sentence; empty when it plays every frame with its
// sound.
std::string lead_problem(uint32_t initial_frames, uint32_t suggested_bytes);

// The stream header's dwSuggestedBufferSize for the track laid out this way: its largest
// chunk, pad byte included.
uint32_t suggested_sound_buffer(const sound_source& track, uint32_t micro_sec_per_frame,
                                size_t chunk_bytes);

// Where add_sound puts a track of `chunks` chunks among a movie's `movie_records` records:
// the first `lead` records (layout.initial_frames, at most one a chunk) hold sound alone,
// then each of the movie's records follows with the next chunk ahead of its own; when the
// sound outlasts them, records of sound alone follow.
struct sound_interleave {
    uint64_t chunks = 0;
    uint64_t lead = 0;
    uint64_t movie_records = 0;

    uint64_t records() const { return std::max(lead + movie_records, chunks); }
    // The movie's own record that record k carries, if any.
    std::optional<uint64_t> movie_record(uint64_t k) const;
};

sound_interleave interleave(uint64_t chunks, uint32_t initial_frames, uint64_t movie_records);

// The new stream's format for the track laid out this way. Throws std::invalid_argument for
// a sound without samples, channels or a sample rate.
audio_format sound_format(const sound_source& track, const sound_layout& layout);
// The track cut for a movie of a frame every micro_sec_per_frame.
sound_cut cut_of(const sound_source& track, uint32_t micro_sec_per_frame,
                 const sound_layout& layout);
// Chunk k of the cut, to be written as stream `stream_number`'s.
node sound_chunk(const sound_source& track, const sound_cut& cut, uint64_t k,
                 unsigned stream_number);

// Adds the sound as a new stream (after those the movie has): its first
// layout.initial_frames chunks in records of their own ahead of the movie's records, then
// one chunk opening each record; when the sound outlasts the records, records of sound
// alone follow. Throws std::invalid_argument for a sound without samples.
void add_sound(movie& m, const sound& track, const sound_layout& layout);

}  // namespace avi_writer

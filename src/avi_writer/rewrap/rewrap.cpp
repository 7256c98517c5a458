/*
 * Turns an AVI file held in memory into a new one by reading it, planning the copy and then
 * building it. plan_copy settles the formats, frame period, sound and notes from the headers and
 * two counts, and throws std::invalid_argument for what it refuses before any output exists. The
 * copy_ functions then carry out that plan without deciding anything anew. rewrap joins the
 * stages: it makes a record for each frame, adds the sound once all of those are in place, and
 * serialises the movie last.
 */
#include "avi_writer/rewrap/rewrap.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "avi_writer/dib.h"
#include "avi_writer/movie.h"
#include "avi_writer/sound.h"
#include "copy_plan.h"
#include "input_movie.h"

namespace avi_writer {

namespace rewrap_detail {

namespace {

// Limits both sides before sizes are worked out from them, so a picture has at most 4096 x 4096 =
// 16777216 pixels.
constexpr uint32_t max_side = 4096;

// Only the code from the file is folded to capitals, so text must be four characters already in
// capitals.
bool same_code(fourcc a, const char* text)
{
    for (int i = 0; i < 4; ++i) {
        uint8_t c = a.code[i];
        if (c >= 'a' && c <= 'z')
            c = uint8_t(c - 'a' + 'A');
        if (c != uint8_t(text[i]))
            return false;
    }
    return true;
}

// The lowest byte is the first character: 0x39555659 gives "YVU9".
fourcc fourcc_of(uint32_t compression)
{
    return fourcc(uint8_t(compression), uint8_t(compression >> 8), uint8_t(compression >> 16),
                  uint8_t(compression >> 24));
}

// A match in either field is enough, as files may name the codec in only one of them.
bool is_code(uint32_t compression, fourcc handler, const char* text)
{
    return same_code(fourcc_of(compression), text) || same_code(handler, text);
}

// The main header's period wins; without one it comes from the stream's scale and rate, so 1 and
// 25 give 40000 microseconds. The product is taken in 64 bits and the result capped to fit 32. It
// can still be 0, for a scale of 0, which plan_copy allows for. With neither source, 66667 gives
// about 15 frames a second.
uint32_t frame_period(const input_movie& in)
{
    if (in.avih.micro_sec_per_frame)
        return in.avih.micro_sec_per_frame;
    if (in.video.header.rate)
        return uint32_t(std::min<uint64_t>(
            uint64_t(in.video.header.scale) * 1000000 / in.video.header.rate, UINT32_MAX));
    return 66667;
}

// Works out the size of the copy's 8-bit sound from the input's byte count, without touching
// samples. sound_refusal has to come first: it rules out zero channels, which the remainder below
// divides by.
copy_sound sound_of(const input_audio& a, size_t sample_bytes, std::vector<std::string>& notes)
{
    if (const std::string refusal =
            sound_refusal(a.format_tag, a.channels, a.bits_per_sample, a.samples_per_sec);
        !refusal.empty())
        throw std::invalid_argument(refusal);
    copy_sound out;
    out.channels = a.channels;
    out.samples_per_sec = a.samples_per_sec;
    if (a.bits_per_sample == 8) {
        out.bytes = sample_bytes;
    } else if (a.bits_per_sample == 16) {
        out.from_16_bit = true;
        out.bytes = sample_bytes / 2;
        notes.push_back("16-bit sound turned into 8-bit");
    }
    // Drops a last incomplete sample so the channels stay in step: 1003 bytes of 16-bit stereo
    // halve to 501, then round down to 500.
    out.bytes -= out.bytes % out.channels;
    return out;
}

}  // namespace

}  // namespace rewrap_detail

// The first test that fails gives the message. Later code relies on an empty answer meaning one or
// two channels, a rate above 0 and 8 or 16 bits.
std::string sound_refusal(uint16_t format_tag, uint16_t channels, uint16_t bits_per_sample,
                          uint32_t samples_per_sec)
{
    if (format_tag != wave_format_pcm)
        return "the sound stream is in format " + std::to_string(format_tag) +
               ", not PCM (ffmpeg's -c:a pcm_u8 writes one that is; -an leaves it out)";
    if (channels != 1 && channels != 2)
        return "the sound stream has " + std::to_string(channels) +
               " channels; mono or stereo is played";
    if (samples_per_sec == 0)
        return "the sound stream has a sample rate of 0";
    if (bits_per_sample != 8 && bits_per_sample != 16)
        return "the sound stream has " + std::to_string(bits_per_sample) +
               "-bit samples; 8 and 16 bits are rewrapped";
    return {};
}

// The order matters: a YVU9 or YUV9 handler is recognised ahead of the compression field, even
// when that says uncompressed. Uncompressed and RLE8 frames are told by the compression alone,
// whatever the handler.
copied_frames copied_frames_of(uint32_t compression, fourcc handler, uint16_t bit_count)
{
    using rewrap_detail::is_code;
    if (is_code(compression, handler, "YVU9") || is_code(compression, handler, "YUV9"))
        return copied_frames::yvu9;
    if (compression == bi_rgb && is_dib_depth(bit_count))
        return copied_frames::uncompressed;
    if (compression == bi_rle8)
        return copied_frames::rle8;
    for (const char* code : {"MSVC", "CRAM", "WHAM"})
        if (is_code(compression, handler, code))
            return copied_frames::ms_video1;
    return copied_frames::as_they_are;
}

namespace rewrap_detail {

// Needs only headers and counts, so it works equally for a movie whose frames and samples are not
// in memory. sample_bytes is the input's size, before any 16-bit sound is halved.
copy_plan plan_copy(const input_movie& in, size_t frames, size_t sample_bytes,
                    const rewrap_options& options)
{
    copy_plan plan;
    const input_video& v = in.video;

    video_format& format = plan.format;
    // Widening before the negation keeps the lowest 32-bit value from overflowing: it becomes
    // 2147483648, which the side limit then refuses.
    format.width = uint32_t(v.format.width < 0 ? -int64_t(v.format.width) : v.format.width);
    format.height = uint32_t(v.format.height < 0 ? -int64_t(v.format.height) : v.format.height);
    format.bit_count = v.format.bit_count;
    format.compression = v.format.compression;
    format.handler = v.header.handler;
    format.colours = v.colours;
    if (format.width == 0 || format.height == 0 || format.width > max_side ||
        format.height > max_side)
        throw std::invalid_argument("the video format gives a picture of " +
                                    std::to_string(format.width) + " x " +
                                    std::to_string(format.height) + "; from 1 to " +
                                    std::to_string(max_side) + " a side are rewrapped");

    switch (copied_frames_of(v.format.compression, v.header.handler, v.format.bit_count)) {
    case copied_frames::yvu9:
        plan.type = "rt";
        plan.swap_chroma = is_code(v.format.compression, v.header.handler, "YUV9");
        // Handler, compression and depth are all set, so that the copy's headers agree whichever
        // field named the codec.
        format.handler = "YVU9";
        format.compression = fourcc("YVU9").value();
        format.bit_count = 9;
        if (plan.swap_chroma)
            plan.format_notes.push_back("YUV9 frames stored as YVU9 (chroma planes swapped)");
        break;
    case copied_frames::uncompressed:
        plan.type = "db";
        // The sign was dropped from format.height above, so only the input's own height still
        // tells the row order.
        plan.flip = v.format.height < 0;
        if (v.header.handler == fourcc(0, 0, 0, 0))
            format.handler = "DIB ";
        if (plan.flip)
            plan.format_notes.push_back("top-down frames turned bottom-up");
        break;
    case copied_frames::rle8:
        format.handler = "RLE ";
        break;
    case copied_frames::ms_video1:
        format.handler = "MSVC";
        break;
    case copied_frames::as_they_are:
        // An empty handler takes the codec's code from the compression field; one that is present
        // is kept.
        if (v.header.handler == fourcc(0, 0, 0, 0))
            format.handler = fourcc_of(v.format.compression);
        break;
    }

    plan.micro_sec_per_frame = frame_period(in);
    plan.extra_chunks = v.extra_chunks;
    plan.original = v.format;
    // Has to follow the switch, which may have changed the depth.
    plan.stride = dib_stride(format.width, format.bit_count);
    plan.luma = size_t(format.width) * format.height;

    if (in.audio) {
        plan.sound = sound_of(*in.audio, sample_bytes, plan.sound_notes);
        // Can be 0 even for a stream with data, such as a single byte of 16-bit sound. The copy is
        // then planned as one without sound.
        if (plan.sound->bytes == 0) {
            plan.sound_notes.push_back("the sound stream holds no samples: left out");
            plan.sound.reset();
        }
    }
    // At 66667 microseconds a frame, 14 samples a second make 933338 and are refused, while 15
    // make 1000005 and pass.
    if (plan.sound) {
        // A chunk a frame of less than a sample each would make the copy's records many
        // times the sound's own samples, almost all of them empty.
        if (plan.micro_sec_per_frame != 0 &&
            uint64_t(plan.micro_sec_per_frame) * plan.sound->samples_per_sec < 1000000)
            throw std::invalid_argument("the sound's " +
                                        std::to_string(plan.sound->samples_per_sec) +
                                        " samples a second are fewer than one a frame of " +
                                        std::to_string(plan.micro_sec_per_frame) + " microseconds");
        // Reads the sound and the frame period back from the plan, so both must be set by now.
        const sound_cut cut = sound_cut_of(plan);
        // Records of sound alone follow the frames for as long as the sound lasts; each takes
        // at least its list header, a chunk header and their two index entries.
        if (std::max<uint64_t>(cut.count(), frames) > max_copy_records)
            throw std::invalid_argument(
                std::to_string(frames) + " frames and " + std::to_string(cut.count()) +
                " sound chunks of a frame's time each (" +
                std::to_string(plan.micro_sec_per_frame) + " microseconds a frame, " +
                std::to_string(plan.sound->samples_per_sec) +
                " samples a second) make a copy larger than a RIFF file holds (4 GiB)");
        // The stream's suggested buffer: its largest chunk of one frame's time, pad included.
        const size_t largest = cut.largest();
        // An odd chunk counts with its pad byte: 735 becomes 736.
        const uint32_t suggested = uint32_t(std::min<size_t>(largest + largest % 2, UINT32_MAX));
        // A lead given by the caller is used unchanged, even if it does not fit; the check below
        // then only adds a warning.
        if (options.initial_frames) {
            plan.initial_frames = *options.initial_frames;
        } else {
            plan.initial_frames = fitting_initial_frames(plan.micro_sec_per_frame, suggested);
            if (plan.initial_frames != usual_initial_frames(plan.micro_sec_per_frame))
                plan.sound_notes.push_back("the sound's lead cut to " +
                                           std::to_string(plan.initial_frames) +
                                           " frames, so that it fits a player's sound buffer");
        }
        if (const std::string problem = lead_problem(plan.initial_frames, suggested);
            !problem.empty())
            plan.sound_notes.push_back("warning: " + problem);
    }
    return plan;
}

// Must be called only for a plan with sound, as it dereferences plan.sound unchecked;
// copy_audio_format has the same condition.
sound_cut sound_cut_of(const copy_plan& plan)
{
    const copy_sound& s = *plan.sound;
    return {s.bytes, s.channels, s.samples_per_sec, plan.micro_sec_per_frame, 0};
}

stream copy_video_stream(const copy_plan& plan)
{
    stream video = video_stream(plan.format);
    video.extra_chunks = plan.extra_chunks;
    const bitmap_info_header original = plan.original;
    // Carries over the input's resolution fields. The header is captured by value, so the stream
    // may outlive the plan.
    video.edit_bitmap_header = [original](bitmap_info_header& h) {
        h.x_pels_per_meter = original.x_pels_per_meter;
        h.y_pels_per_meter = original.y_pels_per_meter;
    };
    return video;
}

audio_format copy_audio_format(const copy_plan& plan)
{
    audio_format format;
    format.channels = plan.sound->channels;
    format.samples_per_sec = plan.sound->samples_per_sec;
    // Fixed at 8 because 16-bit input is converted when its samples are copied.
    format.bits_per_sample = 8;
    format.initial_frames = plan.initial_frames;
    return format;
}

// A flipped frame is given the full picture size, since its rows can only be reversed in whole
// rows: with a stride of 32 and 10 rows, 300 input bytes become 320. An empty frame stays empty,
// and frames that are not flipped keep their size.
uint64_t copy_frame_size(const copy_plan& plan, uint64_t input_size)
{
    if (plan.flip && input_size != 0)
        return uint64_t(plan.stride) * plan.format.height;
    return input_size;
}

// Makes the whole frame as a single piece, with the lambda handing over input bytes by offset.
// resized_any is only ever raised, so one flag can gather the answer over many frames; the caller
// starts it at false.
bytes copy_frame(const copy_plan& plan, bytes frame, bool& resized_any)
{
    bytes out(size_t(copy_frame_size(plan, frame.size())));
    resized_any = resized_any || out.size() != frame.size();
    copy_frame_piece(plan, frame.size(), 0, out.size(), out.data(),
                     [&frame](uint64_t at, size_t count, uint8_t* to) {
                         std::copy_n(frame.begin() + long(at), count, to);
                     });
    return out;
}

}  // namespace rewrap_detail

rewrap_result rewrap(const bytes& input, const rewrap_options& options)
{
    using namespace rewrap_detail;
    input_movie in = rewrap_detail::read_input_movie(input);
    // The plan comes before the loop below, which moves the frames' data out of the input.
    const copy_plan plan =
        plan_copy(in, in.video.frames.size(), in.audio ? in.audio->samples.size() : 0, options);
    rewrap_result result;
    result.notes = std::move(in.notes);
    result.notes.insert(result.notes.end(), plan.format_notes.begin(), plan.format_notes.end());

    movie m;
    m.micro_sec_per_frame = plan.micro_sec_per_frame;
    m.streams.push_back(copy_video_stream(plan));
    bool resized_any = false;
    // Each frame's bytes are moved along and released once copied, so input and output are not
    // both held in full.
    for (rewrap_detail::input_frame& frame : in.video.frames) {
        record r;
        for (bytes& change : frame.palette_changes)
            r.chunks.push_back(data_chunk(0, "pc", std::move(change)));
        r.chunks.push_back(
            data_chunk(0, plan.type, copy_frame(plan, std::move(frame.data), resized_any)));
        m.records.push_back(std::move(r));
    }
    if (resized_any)
        result.notes.push_back("frames that were not whole pictures cut or filled to size");
    // Counted before add_sound is given the movie, so that records holding only sound are not
    // taken for frames.
    result.frames = uint32_t(m.records.size());
    result.notes.insert(result.notes.end(), plan.sound_notes.begin(), plan.sound_notes.end());

    if (plan.sound) {
        sound track;
        track.channels = plan.sound->channels;
        track.samples_per_sec = plan.sound->samples_per_sec;
        // Sized by the plan, in 8-bit bytes, which for 16-bit input is about half of what the
        // input holds.
        track.samples.resize(plan.sound->bytes);
        // in.audio is certain to be present here, because the plan has sound only when the input
        // does.
        copy_samples(plan, 0, track.samples.size(), track.samples.data(),
                     [&in](size_t at, size_t count, uint8_t* to) {
                         std::copy_n(in.audio->samples.begin() + long(at), count, to);
                     });
        result.sound_bytes = track.samples.size();
        result.initial_frames = plan.initial_frames;
        sound_layout layout;
        layout.initial_frames = plan.initial_frames;
        add_sound(m, track, layout);
    }
    result.file = to_bytes(m);
    return result;
}

}  // namespace avi_writer

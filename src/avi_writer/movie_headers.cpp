/*
 * Derives the main header, the stream headers and the format bodies of a movie from its
 * description and from counts of its data. Each public function has a form that takes the counts
 * and one that works them out with counts_of before calling the first. Derived fields are filled
 * in first and the caller's edit function runs last, so an edit sees the derived values and has
 * the final word. Nothing here changes the movie.
 */
#include <numeric>
#include <stdexcept>
#include <string>

#include "avi_writer/dib.h"
#include "avi_writer/movie.h"
#include "avi_writer/movie_statistics.h"
#include "avi_writer/sound.h"

namespace avi_writer {

namespace {

// Gives a bad stream number a readable error instead of an out-of-bounds access.
const stream& stream_at(const movie& m, size_t stream_number)
{
    if (stream_number >= m.streams.size())
        throw std::out_of_range("the movie has no stream " + std::to_string(stream_number));
    return m.streams[stream_number];
}

// Returns null when no stream is video, and then leaves *number untouched.
const video_format* first_video(const movie& m, size_t* number = nullptr)
{
    for (size_t i = 0; i < m.streams.size(); ++i)
        if (auto* v = std::get_if<video_format>(&m.streams[i].format)) {
            if (number)
                *number = i;
            return v;
        }
    return nullptr;
}

// A stream the counts do not reach gets default statistics, so headers can be made before it has
// data.
stream_statistics statistics_of(const movie_counts& counts, size_t number)
{
    return number < counts.streams.size() ? counts.streams[number] : stream_statistics{};
}

// Sample sizes round up to whole bytes: 12 bits take 2, so a stereo block is 4 bytes.
uint16_t block_align_of(const audio_format& a)
{
    return uint16_t(a.channels * ((a.bits_per_sample + 7) / 8));
}

stream_header video_stream_header(const movie& m, const movie_counts& counts, size_t number,
                                  const video_format& v)
{
    const stream_statistics stats = statistics_of(counts, number);
    stream_header h;
    h.type = "vids";
    h.handler = v.handler;
    // The rate in frames a second is dwRate / dwScale: one frame every dwMicroSecPerFrame.
    uint32_t period = m.micro_sec_per_frame ? m.micro_sec_per_frame : 1;
    // Reduces the fraction to lowest terms: a period of 40000 gives scale 1 and rate 25, while
    // 66667 shares no factor with 1000000 and gives 66667 and 1000000. The period of 0 was
    // replaced by 1 above, so scale is not 0.
    uint32_t common = std::gcd(period, 1000000u);
    h.scale = period / common;
    h.rate = 1000000 / common;
    h.length = stats.chunks;
    // Rounded up because RIFF pads chunk bodies to an even length.
    h.suggested_buffer_size = round_up_even(stats.largest_chunk);
    h.quality = 0xFFFFFFFF;
    h.frame = {0, 0, int16_t(v.width), int16_t(v.height)};
    return h;
}

stream_header audio_stream_header(const movie& m, const movie_counts& counts, size_t number,
                                  const audio_format& a)
{
    const stream_statistics stats = statistics_of(counts, number);
    uint16_t block_align = block_align_of(a);
    stream_header h;
    h.type = "auds";
    h.handler = fourcc(0, 0, 0, 0);
    h.initial_frames =
        a.initial_frames ? *a.initial_frames : usual_initial_frames(m.micro_sec_per_frame);
    // One sample frame (a block) is the unit of the stream: dwRate / dwScale blocks a second.
    h.scale = block_align;
    // With 16-bit stereo at 44100, scale is 4 and rate 176400, which comes back to 44100 blocks a
    // second.
    h.rate = a.samples_per_sec * block_align;
    // Counted in blocks, with a trailing partial block dropped: 10 bytes in blocks of 4 count as
    // 2. Zero channels or zero bits make block_align 0, which must not be divided by.
    h.length = block_align ? uint32_t(stats.total_bytes / block_align) : 0;
    h.suggested_buffer_size = round_up_even(stats.largest_chunk);
    h.quality = 0xFFFFFFFF;
    h.sample_size = block_align;
    return h;
}

}  // namespace

// The counts are worked out anew on each call; a caller that needs several headers can count once
// and use the other overload.
main_header movie_header(const movie& m) { return movie_header(m, counts_of(m)); }

main_header movie_header(const movie& m, const movie_counts& counts)
{
    main_header h;
    h.micro_sec_per_frame = m.micro_sec_per_frame;
    // A period of 0 leaves the field at its default instead of dividing by it. Otherwise the
    // largest record is taken as the load of one frame time: 10000 bytes every 40000 microseconds
    // give 250000 bytes a second.
    if (m.micro_sec_per_frame)
        h.max_bytes_per_sec = uint32_t(counts.largest_record * 1000000 / m.micro_sec_per_frame);
    if (m.write_index)
        h.flags |= avif_has_index;
    if (m.layout == data_layout::rec_lists)
        h.flags |= avif_is_interleaved;
    size_t video_number = 0;
    const video_format* video = first_video(m, &video_number);
    // The first video stream sets the frame count and the picture size. A movie without one
    // reports its number of records and keeps the default size.
    h.total_frames = video ? statistics_of(counts, video_number).chunks : uint32_t(counts.records);
    h.streams = uint32_t(m.streams.size());
    h.suggested_buffer_size = round_up_even(counts.largest_chunk);
    if (video) {
        h.width = video->width;
        h.height = video->height;
    }
    if (m.edit_avih)
        m.edit_avih(h);
    return h;
}

stream_header movie_stream_header(const movie& m, size_t stream_number)
{
    return movie_stream_header(m, counts_of(m), stream_number);
}

stream_header movie_stream_header(const movie& m, const movie_counts& counts, size_t stream_number)
{
    const stream& s = stream_at(m, stream_number);
    stream_header h = std::visit(
        [&](const auto& format) {
            using format_type = std::decay_t<decltype(format)>;
            // The choice is made at compile time because each helper accepts only its own format
            // type. A further alternative added to the variant would land in the audio branch.
            if constexpr (std::is_same_v<format_type, video_format>)
                return video_stream_header(m, counts, stream_number, format);
            else
                return audio_stream_header(m, counts, stream_number, format);
        },
        s.format);
    if (s.edit_strh)
        s.edit_strh(h);
    return h;
}

bytes movie_stream_format(const movie& m, size_t stream_number)
{
    return movie_stream_format(m, counts_of(m), stream_number);
}

bytes movie_stream_format(const movie& m, const movie_counts& counts, size_t stream_number)
{
    const stream& s = stream_at(m, stream_number);
    if (const auto* v = std::get_if<video_format>(&s.format)) {
        bitmap_info_header h;
        h.width = int32_t(v->width);
        h.height = int32_t(v->height);
        h.bit_count = v->bit_count;
        h.compression = v->compression;
        // Uncompressed frames have a size fixed by their dimensions, with DIB rows padded to 4
        // bytes: 10 pixels of 24 bits take 32 bytes, so 5 rows take 160. For other formats the
        // largest chunk counted stands in, which makes this field depend on the data.
        h.size_image = v->compression == bi_rgb
                           ? uint32_t(dib_stride(v->width, v->bit_count) * v->height)
                           : statistics_of(counts, stream_number).largest_chunk;
        // An explicit clr_used may differ from the palette's real length, and an explicit 0 is
        // kept as 0.
        h.clr_used = v->clr_used ? *v->clr_used : uint32_t(v->colours.size());
        // The edit reaches the header only; the palette is passed on separately and stays as
        // described.
        if (s.edit_bitmap_header)
            s.edit_bitmap_header(h);
        return encode_video_format(h, v->colours);
    }
    const auto& a = std::get<audio_format>(s.format);
    pcm_wave_format f;
    f.channels = a.channels;
    f.samples_per_sec = a.samples_per_sec;
    f.block_align = block_align_of(a);
    // Uses the block_align set just above, so the two fields agree unless the edit below changes
    // one of them.
    f.avg_bytes_per_sec = a.samples_per_sec * f.block_align;
    f.bits_per_sample = a.bits_per_sample;
    if (s.edit_wave_format)
        s.edit_wave_format(f);
    return encode(f);
}

// The edits start empty and the chunk shapes at their defaults, for the caller to set on the
// result.
stream video_stream(video_format format)
{
    stream s;
    s.format = std::move(format);
    return s;
}

stream audio_stream(audio_format format)
{
    stream s;
    s.format = std::move(format);
    return s;
}

}  // namespace avi_writer

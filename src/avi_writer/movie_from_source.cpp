/*
 * Builds a movie from a frame source and an encoder, either whole in memory or a record at a time
 * into an output. Both ways check the source first, then settle the chunk type and the stream
 * headers in movie_head, and make each picture's record in frame_record. The streaming way also
 * plans where sound goes and lets a movie_writer do the counting, so only the current record is
 * built here at any moment.
 */
#include "avi_writer/movie_from_source.h"

#include <cmath>
#include <stdexcept>

namespace avi_writer {

uint32_t frame_period_us(double fps)
{
    // Written as a negation so that NaN gives 0 as well.
    if (!(fps > 0))
        return 0;
    // 15 frames a second give 66666.67, rounded to 66667. A rate above 2000000 rounds to 0.
    double period = std::round(1e6 / fps);
    // A very low rate is capped, because converting a double beyond the range of uint32_t is
    // undefined: 0.0001 frames a second would need 10000000000.
    return period > 4294967295.0 ? 4294967295u : uint32_t(period);
}

namespace {

std::string chunk_type_of(const frame_encoder& encoder, const source_options& options)
{
    const std::string type = options.chunk_type.value_or(encoder.chunk_type());
    if (type.size() != 2)
        throw std::invalid_argument("a chunk type has two characters, not '" + type + "'");
    return type;
}

// The movie's video stream and settings, without records.
movie movie_head(const frame_source& source, const frame_encoder& encoder,
                 const source_options& options)
{
    video_format video;
    video.width = source.width();
    video.height = source.height();
    video.bit_count = encoder.bit_count();
    video.compression = encoder.compression();
    video.handler = encoder.handler();
    if (encoder.uses_palette()) {
        video.colours = encoder.stream_colours(source);
        if (video.colours.empty())
            throw std::invalid_argument("a palettised movie needs a source with a palette");
    }
    movie m;
    m.micro_sec_per_frame = options.micro_sec_per_frame;
    m.layout = options.layout;
    m.streams.push_back(video_stream(std::move(video)));
    return m;
}

// Frame n's record: its palette change, if any, then its picture.
record frame_record(const frame_source& source, frame_encoder& encoder,
                    const source_options& options, const std::string& type, size_t n)
{
    record r;
    // The change goes in ahead of the picture it applies to. The encoder is not told of it and
    // encodes from the source alone.
    if (auto change = options.palette_changes.find(n); change != options.palette_changes.end())
        r.chunks.push_back(palette_change_chunk(0, change->second));
    encoded_frame frame = encoder.encode(source, n);
    r.key_frame = frame.key_frame;
    r.chunks.push_back(data_chunk(0, type, std::move(frame.data)));
    return r;
}

}  // namespace

movie movie_from_source(const frame_source& source, frame_encoder& encoder,
                        const source_options& options)
{
    encoder.check(source);
    const std::string type = chunk_type_of(encoder, options);
    movie m = movie_head(source, encoder, options);
    // Frames are encoded once each in ascending order, on an encoder that is not const and so may
    // carry state from one frame to the next.
    for (size_t n = 0; n < source.frame_count(); ++n)
        m.records.push_back(frame_record(source, encoder, options, type, n));
    return m;
}

written_movie write_from_source(const frame_source& source, frame_encoder& encoder,
                                const source_options& options, const sound_source* track,
                                const sound_layout& layout, movie_output& out)
{
    encoder.check(source);
    const std::string type = chunk_type_of(encoder, options);
    movie m = movie_head(source, encoder, options);
    sound_cut cut;
    // Without a track this plan must hold no sound chunks, as the loop dereferences track for each
    // k below place.chunks.
    sound_interleave place{0, 0, source.frame_count()};
    if (track) {
        m.streams.push_back(audio_stream(sound_format(*track, layout)));
        cut = cut_of(*track, m.micro_sec_per_frame, layout);
        place = interleave(cut.count(), layout.initial_frames, source.frame_count());
    }
    // The movie handed over has its streams but no records; those reach the writer through add().
    movie_writer writer(m, out);
    for (uint64_t k = 0; k < place.records(); ++k) {
        record r;
        // A record without a movie frame keeps the default r and carries sound alone.
        if (const auto n = place.movie_record(k))
            r = frame_record(source, encoder, options, type, size_t(*n));
        // Sound goes to the front, ahead of any palette change and picture. This must follow the
        // assignment above, which replaces the whole record.
        if (k < place.chunks)
            r.chunks.insert(r.chunks.begin(), sound_chunk(*track, cut, k, 1));
        writer.add(std::move(r));
    }
    // The size and the counts are read only after the writer has finished.
    writer.finish();
    const movie_counts& counts = writer.counts();
    return {writer.size(), counts.streams[0].largest_chunk, counts.streams[1].largest_chunk};
}

}  // namespace avi_writer

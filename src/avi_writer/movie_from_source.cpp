#include "avi_writer/movie_from_source.h"

#include <cmath>
#include <stdexcept>

namespace avi_writer {

uint32_t frame_period_us(double fps)
{
    if (!(fps > 0))
        return 0;
    double period = std::round(1e6 / fps);
    return period > 4294967295.0 ? 4294967295u : uint32_t(period);
}

movie movie_from_source(const frame_source& source, frame_encoder& encoder,
                        const source_options& options)
{
    encoder.check(source);
    const std::string type = options.chunk_type.value_or(encoder.chunk_type());
    if (type.size() != 2)
        throw std::invalid_argument("a chunk type has two characters, not '" + type + "'");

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

    for (size_t n = 0; n < source.frame_count(); ++n) {
        record r;
        if (auto change = options.palette_changes.find(n); change != options.palette_changes.end())
            r.chunks.push_back(palette_change_chunk(0, change->second));
        encoded_frame frame = encoder.encode(source, n);
        r.key_frame = frame.key_frame;
        r.chunks.push_back(data_chunk(0, type, std::move(frame.data)));
        m.records.push_back(std::move(r));
    }
    return m;
}

}  // namespace avi_writer

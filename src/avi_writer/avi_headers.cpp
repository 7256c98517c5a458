/*
 * Serialises the header records field by field through the little-endian put functions, so the
 * bytes depend on neither the host's byte order nor struct padding. The order of the calls is the
 * file layout: moving one displaces the fields around it. Values go out as given, so keeping
 * related fields consistent is up to the caller.
 */
#include "avi_writer/avi_headers.h"

namespace avi_writer {

bytes encode(const main_header& h)
{
    bytes out;
    for (uint32_t v :
         {h.micro_sec_per_frame, h.max_bytes_per_sec, h.padding_granularity, h.flags,
          h.total_frames, h.initial_frames, h.streams, h.suggested_buffer_size, h.width, h.height})
        put_u32(out, v);
    for (uint32_t v : h.reserved)
        put_u32(out, v);
    return out;
}

bytes encode(const stream_header& h)
{
    bytes out;
    put_fourcc(out, h.type);
    put_fourcc(out, h.handler);
    put_u32(out, h.flags);
    put_u16(out, h.priority);
    put_u16(out, h.language);
    // With the 16 bytes above, these eight DWORDs and the four words of frame make 16 + 32 + 8 =
    // 56 bytes, which is stream_header_size.
    for (uint32_t v : {h.initial_frames, h.scale, h.rate, h.start, h.length,
                       h.suggested_buffer_size, h.quality, h.sample_size})
        put_u32(out, v);
    for (int16_t v : h.frame)
        put_i16(out, v);
    return out;
}

bytes encode(const bitmap_info_header& h)
{
    bytes out;
    put_u32(out, h.size);
    put_i32(out, h.width);
    put_i32(out, h.height);
    put_u16(out, h.planes);
    put_u16(out, h.bit_count);
    put_u32(out, h.compression);
    put_u32(out, h.size_image);
    put_i32(out, h.x_pels_per_meter);
    put_i32(out, h.y_pels_per_meter);
    put_u32(out, h.clr_used);
    put_u32(out, h.clr_important);
    return out;
}

bytes encode(const pcm_wave_format& f)
{
    bytes out;
    put_u16(out, f.format_tag);
    put_u16(out, f.channels);
    put_u32(out, f.samples_per_sec);
    put_u32(out, f.avg_bytes_per_sec);
    put_u16(out, f.block_align);
    put_u16(out, f.bits_per_sample);
    return out;
}

bytes encode_video_format(const bitmap_info_header& h, const palette& colours)
{
    bytes out = encode(h);
    // A palette of 256 colours gives a body of 40 + 256 x 4 = 1,064 bytes.
    for (const rgb& c : colours) {
        put_u8(out, c.blue);
        put_u8(out, c.green);
        put_u8(out, c.red);
        put_u8(out, 0);
    }
    return out;
}

}  // namespace avi_writer

// WAV files in: RIFF 'WAVE' with a 'fmt ' chunk and a 'data' chunk, other chunks passed over.
#include <stdexcept>

#include "avi_writer/input_file.h"
#include "avi_writer/pcm_samples.h"
#include "avi_writer/sound.h"

namespace avi_writer {

namespace {

[[noreturn]] void fail(const std::string& name, const std::string& why)
{
    throw std::invalid_argument("'" + name + "': " + why);
}

enum class sample_form { unsigned_8, signed_16, float_32 };

size_t bytes_of(sample_form form)
{
    return form == sample_form::unsigned_8 ? 1 : form == sample_form::signed_16 ? 2 : 4;
}

sample_form form_of(const std::string& name, uint16_t tag, uint16_t bits)
{
    const char* read = "; 8- and 16-bit PCM and 32-bit float are read";
    if (tag == wave_format_pcm) {
        if (bits == 8)
            return sample_form::unsigned_8;
        if (bits == 16)
            return sample_form::signed_16;
        fail(name, std::to_string(bits) + "-bit PCM samples" + read);
    }
    if (tag == wave_format_ieee_float) {
        if (bits == 32)
            return sample_form::float_32;
        fail(name, std::to_string(bits) + "-bit float samples" + read);
    }
    fail(name, "format " + std::to_string(tag) + " is not PCM or float");
}

}  // namespace

sound parse_wav(const bytes& data, const std::string& name)
{
    if (data.size() < 12 || get_fourcc(data, 0) != fourcc("RIFF") ||
        get_fourcc(data, 8) != fourcc("WAVE"))
        fail(name, "not a WAV file");
    // A RIFF size past the file's end (a file cut short, or one written to a pipe) is
    // taken as the file's end.
    const size_t end = std::min<uint64_t>(data.size(), uint64_t(get_u32(data, 4)) + 8);
    bool have_format = false;
    sound out;
    sample_form form = sample_form::unsigned_8;
    for (size_t at = 12; at + 8 <= end;) {
        const fourcc id = get_fourcc(data, at);
        const uint32_t size = get_u32(data, at + 4);
        const size_t body = at + 8;
        const size_t room = end - body;
        if (id == fourcc("fmt ")) {
            if (size < 16 || size > room)
                fail(name, "its 'fmt ' chunk is damaged");
            uint16_t tag = get_u16(data, body);
            out.channels = get_u16(data, body + 2);
            out.samples_per_sec = get_u32(data, body + 4);
            if (tag == wave_format_extensible && size >= extensible_subformat_offset + 2)
                tag = get_u16(data, body + extensible_subformat_offset);
            form = form_of(name, tag, get_u16(data, body + 14));
            // A correct downmix of more channels depends on their speaker layout (the
            // extensible header's mask, a centre and LFE channel to weigh): FFmpeg's
            // resampler does it, `ffmpeg -i IN -ac 2 OUT.wav`, as `make_movie convert` does.
            if (out.channels != 1 && out.channels != 2)
                fail(name, std::to_string(out.channels) +
                               " channels; mono or stereo is read (ffmpeg -i " + name +
                               " -ac 2 stereo.wav mixes it down)");
            if (out.samples_per_sec == 0)
                fail(name, "a sample rate of 0");
            have_format = true;
        } else if (id == fourcc("data")) {
            if (!have_format)
                fail(name, "its 'data' chunk comes before the 'fmt ' chunk");
            // A data size past the end keeps what the file holds, in whole sample frames.
            const size_t frame_bytes = bytes_of(form) * out.channels;
            const size_t length = std::min<size_t>(size, room);
            const size_t count = length / frame_bytes * out.channels;
            const uint8_t* in = data.data() + body;
            if (form == sample_form::unsigned_8) {
                out.samples.assign(in, in + count);
            } else {
                out.samples.resize(count);
                if (form == sample_form::signed_16)
                    samples_from_16_bit(in, count, out.samples.data());
                else
                    samples_from_float(in, count, out.samples.data());
            }
            return out;
        }
        if (size > room)
            break;
        at = body + size + (size & 1);
    }
    fail(name, have_format ? "no 'data' chunk" : "no 'fmt ' chunk");
}

sound read_wav(const std::string& path)
{
    // The whole file is held in memory, as the movie is.
    constexpr uint64_t largest = uint64_t(1) << 30;
    return parse_wav(read_input_file(path, largest), path);
}

}  // namespace avi_writer

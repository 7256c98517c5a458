// WAV files in: RIFF 'WAVE' with a 'fmt ' chunk and a 'data' chunk, other chunks passed over.
#include <stdexcept>

#include "avi_writer/input_file.h"
#include "avi_writer/sound.h"

namespace avi_writer {

namespace {

constexpr uint16_t wave_format_extensible = 0xFFFE;
// The 16-byte subformat GUID of PCM in a WAVE_FORMAT_EXTENSIBLE header starts with the tag.
constexpr size_t extensible_subformat_offset = 24;

[[noreturn]] void fail(const std::string& name, const std::string& why)
{
    throw std::invalid_argument("'" + name + "': " + why);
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
    uint16_t bits = 0;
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
            bits = get_u16(data, body + 14);
            if (tag == wave_format_extensible && size >= extensible_subformat_offset + 2)
                tag = get_u16(data, body + extensible_subformat_offset);
            if (tag != wave_format_pcm)
                fail(name, "format " + std::to_string(tag) + " is not PCM");
            if (bits != 8)
                fail(name, std::to_string(bits) + "-bit samples; only 8-bit PCM is read");
            if (out.channels != 1 && out.channels != 2)
                fail(name, std::to_string(out.channels) + " channels; mono or stereo is read");
            if (out.samples_per_sec == 0)
                fail(name, "a sample rate of 0");
            have_format = true;
        } else if (id == fourcc("data")) {
            if (!have_format)
                fail(name, "its 'data' chunk comes before the 'fmt ' chunk");
            // A data size past the end keeps what the file holds.
            const size_t length = std::min<size_t>(size, room);
            out.samples.assign(data.begin() + long(body), data.begin() + long(body + length));
            out.samples.resize(out.samples.size() - out.samples.size() % out.channels);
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

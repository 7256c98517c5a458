// WAV files in: RIFF 'WAVE' with a 'fmt ' chunk and a 'data' chunk, other chunks passed over.
#include <algorithm>
#include <functional>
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

// Where a WAV file's samples lie and what they are, found by its chunk headers alone.
struct wav_data {
    uint16_t channels = 0;
    uint32_t samples_per_sec = 0;
    sample_form form = sample_form::unsigned_8;
    uint64_t at = 0;
    // Whole sample frames' bytes, as stored.
    uint64_t bytes = 0;
};

using read_at = std::function<void(uint64_t at, uint8_t* to, size_t count)>;

wav_data find_wav_data(uint64_t file_size, const read_at& read, const std::string& name)
{
    uint8_t head[12];
    if (file_size < 12)
        fail(name, "not a WAV file");
    read(0, head, sizeof head);
    const bytes start(head, head + sizeof head);
    if (get_fourcc(start, 0) != fourcc("RIFF") || get_fourcc(start, 8) != fourcc("WAVE"))
        fail(name, "not a WAV file");
    // A RIFF size past the file's end (a file cut short, or one written to a pipe) is
    // taken as the file's end.
    const uint64_t end = std::min<uint64_t>(file_size, uint64_t(get_u32(start, 4)) + 8);
    bool have_format = false;
    wav_data out;
    for (uint64_t at = 12; at + 8 <= end;) {
        bytes header(8);
        read(at, header.data(), header.size());
        const fourcc id = get_fourcc(header, 0);
        const uint32_t size = get_u32(header, 4);
        const uint64_t body = at + 8;
        const uint64_t room = end - body;
        if (id == fourcc("fmt ")) {
            if (size < 16 || size > room)
                fail(name, "its 'fmt ' chunk is damaged");
            bytes format(std::min<size_t>(size, extensible_subformat_offset + 2));
            read(body, format.data(), format.size());
            uint16_t tag = get_u16(format, 0);
            out.channels = get_u16(format, 2);
            out.samples_per_sec = get_u32(format, 4);
            if (tag == wave_format_extensible && size >= extensible_subformat_offset + 2)
                tag = get_u16(format, extensible_subformat_offset);
            out.form = form_of(name, tag, get_u16(format, 14));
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
            const uint64_t frame_bytes = bytes_of(out.form) * out.channels;
            out.at = body;
            out.bytes = std::min<uint64_t>(size, room) / frame_bytes * frame_bytes;
            return out;
        }
        if (size > room)
            break;
        at = body + size + (size & 1);
    }
    fail(name, have_format ? "no 'data' chunk" : "no 'fmt ' chunk");
}

// Stored samples made 8-bit, `count` of them from `in` into `to`.
void to_8_bit(sample_form form, const uint8_t* in, size_t count, uint8_t* to)
{
    if (form == sample_form::unsigned_8)
        std::copy_n(in, count, to);
    else if (form == sample_form::signed_16)
        samples_from_16_bit(in, count, to);
    else
        samples_from_float(in, count, to);
}

class wav_file_source final : public sound_source {
public:
    wav_file_source(const wav_data& data, read_at read)
        : data_(data), read_(std::move(read)), width_(bytes_of(data.form))
    {
    }
    uint16_t channels() const override { return data_.channels; }
    uint32_t samples_per_sec() const override { return data_.samples_per_sec; }
    uint64_t size() const override { return data_.bytes / width_; }
    void read(uint64_t at, uint8_t* to, size_t count) const override
    {
        if (width_ == 1) {
            read_(data_.at + at, to, count);
            return;
        }
        stored_.resize(count * width_);
        read_(data_.at + at * width_, stored_.data(), stored_.size());
        to_8_bit(data_.form, stored_.data(), count, to);
    }

private:
    wav_data data_;
    read_at read_;
    size_t width_;
    // One chunk's stored samples, kept for the next.
    mutable bytes stored_;
};

}  // namespace

sound parse_wav(const bytes& data, const std::string& name)
{
    const read_at from_memory = [&data](uint64_t at, uint8_t* to, size_t count) {
        std::copy_n(data.begin() + long(at), count, to);
    };
    const wav_data found = find_wav_data(data.size(), from_memory, name);
    sound out;
    out.channels = found.channels;
    out.samples_per_sec = found.samples_per_sec;
    out.samples.resize(size_t(found.bytes / bytes_of(found.form)));
    to_8_bit(found.form, data.data() + found.at, out.samples.size(), out.samples.data());
    return out;
}

std::unique_ptr<sound_source> wav_source(int fd, uint64_t size, const std::string& name)
{
    const read_at from_file = [fd, name](uint64_t at, uint8_t* to, size_t count) {
        if (!read_exactly(fd, at, to, count))
            throw std::runtime_error("'" + name + "' can no longer be read where its sound lay");
    };
    return std::make_unique<wav_file_source>(find_wav_data(size, from_file, name), from_file);
}

sound read_wav(const std::string& path)
{
    // Held whole, so read only up to the limit the tool states for its inputs.
    constexpr uint64_t largest = uint64_t(1) << 30;
    return parse_wav(read_input_file(path, largest), path);
}

}  // namespace avi_writer

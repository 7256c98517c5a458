#include "host/recording/wav_writer.h"

#include "host/recording/record_files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <sys/types.h>
#include <unistd.h>

namespace {

void put_u16(uint8_t* at, uint32_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

void put_u32(uint8_t* at, uint32_t value)
{
    put_u16(at, value & 0xFFFF);
    put_u16(at + 2, value >> 16);
}

}  // namespace

std::unique_ptr<wav_writer> wav_writer::create(const folder_entry& target, uint32_t sample_rate,
                                               int channels, std::string* error)
{
    const folder_entry partial(target.folder, target.name + ".partial");
    std::FILE* file = create_partial_file(partial, error);
    if (file == nullptr)
        return nullptr;
    std::unique_ptr<wav_writer> writer(
        new wav_writer(target, partial, file, sample_rate, channels == 2 ? 2 : 1));
    if (!writer->write_header()) {
        *error = writer->error_;
        std::fclose(writer->file_);
        writer->file_ = nullptr;
        remove_file(writer->partial_);
        return nullptr;
    }
    return writer;
}

wav_writer::~wav_writer()
{
    // Left unfinished, the file is still finished: the sound it holds is kept.
    if (file_ != nullptr) {
        std::string ignored;
        finish(&ignored);
    }
}

void wav_writer::fail(const std::string& reason)
{
    if (error_.empty())
        error_ = reason;
}

bool wav_writer::write_header()
{
    // RIFF header, a 16-byte PCM fmt chunk and the data chunk's header: 44 bytes.
    std::array<uint8_t, 44> header{};
    const uint64_t padded = data_bytes_ + (data_bytes_ & 1);
    std::memcpy(&header[0], "RIFF", 4);
    put_u32(&header[4], static_cast<uint32_t>(36 + padded));
    std::memcpy(&header[8], "WAVEfmt ", 8);
    put_u32(&header[16], 16);
    put_u16(&header[20], 1);  // PCM
    put_u16(&header[22], static_cast<uint32_t>(channels_));
    put_u32(&header[24], sample_rate_);
    put_u32(&header[28], sample_rate_ * static_cast<uint32_t>(channels_));  // bytes a second
    put_u16(&header[32], static_cast<uint32_t>(channels_));                 // bytes a frame
    put_u16(&header[34], 8);
    std::memcpy(&header[36], "data", 4);
    put_u32(&header[40], static_cast<uint32_t>(data_bytes_));
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), file_) != header.size()) {
        fail(std::strerror(errno));
        return false;
    }
    return true;
}

bool wav_writer::room_for(uint64_t count)
{
    if (!error_.empty() || file_ == nullptr)
        return false;
    if (count > max_data_bytes - data_bytes_) {
        fail("the sound is longer than a WAVE file can hold; the rest is left out");
        return false;
    }
    return true;
}

bool wav_writer::append(const uint8_t* bytes, uint64_t count)
{
    if (!room_for(count))
        return false;
    if (count == 0)
        return true;
    if (std::fwrite(bytes, 1, count, file_) != count) {
        fail(std::strerror(errno));
        return false;
    }
    data_bytes_ += count;
    return true;
}

bool wav_writer::append_repeated(uint8_t value, uint64_t count)
{
    if (!room_for(count))
        return false;
    std::array<uint8_t, 4096> run;
    run.fill(value);
    for (uint64_t left = count; left > 0;) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(left, run.size()));
        if (std::fwrite(run.data(), 1, piece, file_) != piece) {
            fail(std::strerror(errno));
            return false;
        }
        data_bytes_ += piece;
        left -= piece;
    }
    return true;
}

bool wav_writer::finish(std::string* error)
{
    if (file_ == nullptr) {
        *error = "already finished";
        return false;
    }
    const uint64_t padded = data_bytes_ + (data_bytes_ & 1);
    bool written = std::fseek(file_, static_cast<long>(44 + data_bytes_), SEEK_SET) == 0;
    // A chunk of odd size is followed by a pad byte that its size does not count.
    if (written && (data_bytes_ & 1))
        written = std::fputc(0, file_) != EOF;
    // A write that failed part way may have left bytes past the data.
    written = written && std::fflush(file_) == 0 &&
              ftruncate(fileno(file_), static_cast<off_t>(44 + padded)) == 0;
    if (!written)
        fail(std::strerror(errno));
    written = write_header() && written;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed)
        fail(std::strerror(errno));
    if (!written || !closed) {
        remove_file(partial_);
        *error = error_;
        return false;
    }
    if (!rename_in_folder(partial_, target_.name, error)) {
        remove_file(partial_);
        return false;
    }
    if (!error_.empty()) {
        // The file stands with what could be written; the reason is still worth telling.
        *error = error_;
        return false;
    }
    return true;
}

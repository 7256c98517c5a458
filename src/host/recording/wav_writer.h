// A RIFF WAVE file of 8-bit unsigned PCM, written as it grows. The header goes first with
// the sizes as they stand and is patched when the file is finished; the file is built
// beside its name and renamed into place then, so a reader never sees a header whose
// sizes do not match the data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "host/recording/record_files.h"

class wav_writer {
public:
    // The RIFF size field is 32 bits and counts the 36 bytes of header after it, the data
    // and its pad byte.
    static constexpr uint64_t max_data_bytes = 0xFFFFFFFFull - 36 - 1;

    // nullptr with the reason in `error` when the file cannot be made.
    static std::unique_ptr<wav_writer> create(const folder_entry& file, uint32_t sample_rate,
                                              int channels, std::string* error);
    ~wav_writer();
    wav_writer(const wav_writer&) = delete;
    wav_writer& operator=(const wav_writer&) = delete;

    // False once a write has failed or the data would pass what the format can hold; finish
    // gives the reason, and the file keeps what came before.
    bool append(const uint8_t* bytes, uint64_t count);
    bool append_repeated(uint8_t value, uint64_t count);
    // Pads, patches the sizes, closes and moves the file into place.
    bool finish(std::string* error);

    uint64_t data_bytes() const { return data_bytes_; }
    uint32_t sample_rate() const { return sample_rate_; }
    int channels() const { return channels_; }

private:
    wav_writer(folder_entry target, folder_entry partial, std::FILE* file, uint32_t sample_rate,
               int channels)
        : target_(std::move(target)),
          partial_(std::move(partial)),
          file_(file),
          sample_rate_(sample_rate),
          channels_(channels)
    {
    }
    bool room_for(uint64_t count);
    bool write_header();
    void fail(const std::string& reason);

    folder_entry target_;
    folder_entry partial_;
    std::FILE* file_;
    uint32_t sample_rate_;
    int channels_;
    uint64_t data_bytes_ = 0;
    std::string error_;
};

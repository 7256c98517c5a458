// --convert: the movie served to the program as the AVI file make_movie convert would write,
// converted by trelumo-convert.so (FFmpeg's libraries) a record at a time, ahead of the
// program's reads; no file is written.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/pc/served_movie.h"

struct convert_request {
    uint32_t sound_rate = 22050;
    std::optional<int> channels;
    std::optional<int> audio_stream;
};

class converted_source;

struct convert_opening {
    std::shared_ptr<converted_source> source;
    std::string note;  // what the conversion leaves out, if anything
};

class converted_source : public movie_source {
public:
    ~converted_source() override = default;
    // Whether the movie ended before its end, with the reason in `why` when it did.
    virtual bool ended_early(std::string* why) const = 0;
};

// Nothing, with the reason in `refusal`, when the movie cannot be converted.
std::optional<convert_opening> open_converted(const std::string& path,
                                              const convert_request& request, std::string* refusal);

// Whether --convert can begin on the movie (FFmpeg opens it and decodes its picture),
// asked of the module without converting anything; false too when it is not built in.
bool convert_can_open(const std::string& path);

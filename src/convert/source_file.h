// The movie to convert as FFmpeg reads it: its picture stream and chosen sound stream, and
// what one pass over its packets (no decoding) tells of their times.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/ffmpeg_handles.h"

namespace convert {

// Opens `path` with FFmpeg and reads its stream information, every stream but `keep`
// discarded (all kept when it is negative). Throws convert_error with FFmpeg's reason.
format_handle open_source(const std::string& path, int keep = -1, int keep_too = -1);

// A decoder for one stream, opened; throws convert_error.
codec_handle open_decoder(const AVStream& stream);

// A packet's or frame's time in seconds.
double seconds(int64_t time, AVRational base);

struct source_survey {
    int video = -1;  // stream index
    int audio = -1;  // stream index; -1 for a movie without sound
    // Seconds, the picture's first and end (its last frame's end) and the sound's end.
    double video_start = 0;
    double video_end = 0;
    double audio_end = 0;
    size_t video_packets = 0;
    // The times of the picture's key frames, in order.
    std::vector<double> key_frames;
    // The source's own description, for notes: "h264 1920x1080, aac 48000 Hz 2 channels".
    std::string description;
};

// Whether FFmpeg opens `path` and decodes the first picture of its picture stream (the
// first that is not a cover picture); throws convert_error with the reason when not.
void check_source(const std::string& path);

// The picture stream (the first that is not a cover picture) and the sound stream
// (the audio_stream-th, counted from 0; the first when not given) of an open source, and
// one pass over their packets. Throws convert_error for a source without a picture stream
// or without the audio stream named.
source_survey survey_source(AVFormatContext& source, std::optional<int> audio_stream);

}  // namespace convert

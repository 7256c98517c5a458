// The converted movie's sound: the source's track decoded front to back and resampled
// (libswresample) to 8-bit unsigned PCM, placed on the picture's time line: silence before
// a track that starts late, the part before the picture's first frame left out, silence
// after a track that ends early.
#pragma once

#include <cstdint>
#include <string>

#include "avi_writer/bytes.h"
#include "convert/ffmpeg_handles.h"
#include "convert/source_file.h"

namespace convert {

class sound_stream {
public:
    sound_stream(const std::string& path, const source_survey& survey, uint16_t channels,
                 uint32_t samples_per_sec);
    // The next `count` bytes of the track (a whole number of sample frames). Throws
    // convert_error when the source cannot be read.
    avi_writer::bytes take(size_t count);

private:
    bool decode_more();  // more bytes into waiting_; false at the end
    void resample(const AVFrame* frame);

    format_handle source_;
    codec_handle decoder_;
    int stream_;
    AVRational base_;
    double start_;
    uint16_t channels_;
    uint32_t rate_;
    resampler_handle resampler_;
    bool placed_ = false, draining_ = false, ended_ = false;
    // Sample frames still to leave out at the track's start.
    int64_t skip_ = 0;
    avi_writer::bytes waiting_;
    size_t taken_ = 0;  // of waiting_
    packet_handle packet_;
    frame_handle frame_;
};

}  // namespace convert

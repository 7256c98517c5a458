// A movie of any format FFmpeg reads, served as the AVI file make_movie would write of it:
// 8-bit frames on a palette made for the movie, 8-bit PCM sound, one 'rec ' list a frame.
// The file's layout is known when it is opened (from one pass over the source's packets);
// a thread then converts it a record at a time into a bounded queue, ahead of the reader.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "convert/avi_layout.h"
#include "convert/ffmpeg_handles.h"
#include "convert/source_file.h"

namespace convert {

struct convert_options {
    // 22050 or 11025: the Sound Blaster Pro's rates for stereo and mono alike.
    uint32_t sound_rate = 22050;
    // 1 or 2; when not given, the source's (stereo for two channels or more).
    std::optional<uint16_t> channels;
    // The audio stream, counted from 0 among the source's audio streams; the first when not
    // given.
    std::optional<int> audio_stream;
    // The fastest frame rate kept: a faster source keeps every second (third, ...) frame.
    uint32_t max_fps = 30;
    std::string dither;  // paletteuse's dithering; empty for the default
};

constexpr uint32_t default_max_fps = 30;

class converted_movie {
public:
    // Throws convert_error with FFmpeg's reason for a file it cannot open or decode, and for
    // one without a picture stream.
    converted_movie(const std::string& path, const convert_options& options);
    ~converted_movie();
    converted_movie(const converted_movie&) = delete;
    converted_movie& operator=(const converted_movie&) = delete;

    uint64_t size() const { return layout_->file_size(); }
    // Up to count bytes of the file from `at`; fewer at its end, and from the record where
    // the conversion failed (the file then ends there, as a truncated one does).
    size_t read_at(uint64_t at, uint8_t* to, size_t count);
    // Why the movie ended early; empty when it has not.
    std::string failure() const;
    // What the conversion leaves out, known when it is opened; empty when nothing.
    const std::string& note() const { return note_; }
    const avi_layout& layout() const { return *layout_; }
    const source_survey& survey() const { return survey_; }

private:
    void start(size_t first_record);
    void stop();
    void produce(size_t first_record);
    // Record r into held_, waiting for the thread; false when the file ends before it.
    bool fetch(size_t r);

    std::string path_;
    convert_options options_;
    source_survey survey_;
    frame_handle palette_;
    std::unique_ptr<avi_layout> layout_;
    std::string note_;

    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::deque<bytes> queue_;
    size_t queue_first_ = 0;  // the record at the queue's front
    bool stopping_ = false, finished_ = false;
    std::optional<size_t> failed_at_;
    std::string failure_;
    std::thread producer_;

    std::optional<size_t> held_record_;
    bytes held_;
};

}  // namespace convert

#include "convert/converted_movie.h"

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

#include "convert/picture_filter.h"
#include "convert/picture_fit.h"
#include "convert/picture_stream.h"
#include "convert/sound_stream.h"

namespace convert {

namespace {

// Records converted ahead of the reader: about a second of a 30 frames a second movie,
// 2 MiB at most.
constexpr size_t queue_records = 32;
// 10 frames a second: the slowest rate a movie too long for 4 GiB is lowered to.
constexpr uint32_t slowest_period = 100000;

}  // namespace

converted_movie::converted_movie(const std::string& path, const convert_options& options)
    : path_(path), options_(options)
{
    if (options_.dither.empty())
        options_.dither = default_dither;
    // The source is read three times (its packets' times, the palette's frames, then the
    // conversion): a pipe or a device would give other bytes each time.
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        throw convert_error(S_ISDIR(status.st_mode)
                                ? "it is a directory"
                                : "it is not a file that can be read again (a pipe or a device)");
    {
        format_handle source = open_source(path);
        survey_ = survey_source(*source, options.audio_stream);
    }
    format_handle source = open_source(path, survey_.video);
    const AVStream& video = *source->streams[survey_.video];
    const AVRational sar =
        av_guess_sample_aspect_ratio(source.get(), source->streams[survey_.video], nullptr);
    const picture_size size = fitted_size(uint32_t(video.codecpar->width),
                                          uint32_t(video.codecpar->height), sar.num, sar.den);
    const AVRational rate =
        video.avg_frame_rate.num > 0 ? video.avg_frame_rate : video.r_frame_rate;
    const frame_rate_choice chosen = chosen_rate(rate.num, rate.den, options.max_fps);

    movie_shape shape;
    shape.micro_sec_per_frame = chosen.micro_sec_per_frame;
    shape.width = size.width;
    shape.height = size.height;
    const double length = survey_.video_end - survey_.video_start;
    // More frames than a RIFF file holds are cut below; the bound keeps a damaged time stamp
    // from asking for more than a count holds.
    const auto frames_at = [length](uint32_t period) {
        return size_t(std::clamp(std::round(length * 1e6 / period), 1.0, 1e9));
    };
    shape.frames = frames_at(chosen.micro_sec_per_frame);
    if (survey_.audio >= 0 && survey_.audio_end > survey_.video_start) {
        const AVCodecParameters& audio = *source->streams[survey_.audio]->codecpar;
        sound_shape sound;
        sound.channels = options.channels.value_or(audio.ch_layout.nb_channels >= 2 ? 2 : 1);
        sound.samples_per_sec = options.sound_rate;
        // A sound track an hour longer than the picture is cut there: a time that far out is
        // more likely a damaged time stamp than sound.
        const double seconds = std::min(survey_.audio_end - survey_.video_start, length + 3600);
        const double samples = std::round(seconds * sound.samples_per_sec);
        sound.bytes = uint64_t(samples) * sound.channels;
        if (sound.bytes > 0)
            shape.sound = sound;
    }
    palette_ = sample_palette(path, survey_, shape.width, shape.height);
    shape.colours = palette_of(*palette_);
    movie_shape fitting = fitting_riff(shape);
    // A movie longer than 4 GiB holds at its rate is played at a lower one, down to the 10
    // frames a second of the period's movies, before it is cut.
    for (uint32_t step = chosen.step + 1; fitting.frames < shape.frames; ++step) {
        const frame_rate_choice slower = rate_with_step(rate.num, rate.den, step);
        if (slower.micro_sec_per_frame > slowest_period)
            break;
        shape.micro_sec_per_frame = slower.micro_sec_per_frame;
        shape.frames = frames_at(slower.micro_sec_per_frame);
        fitting = fitting_riff(shape);
        note_ =
            "played at " +
            std::to_string((1000000 + shape.micro_sec_per_frame / 2) / shape.micro_sec_per_frame) +
            " frames a second, so that more of it fits the 4 GiB an AVI file holds";
    }
    if (fitting.frames < shape.frames) {
        if (!note_.empty())
            note_ += "; ";
        const uint64_t seconds = uint64_t(fitting.frames) * fitting.micro_sec_per_frame / 1000000;
        note_ += "only the first " + std::to_string(fitting.frames) + " frames of " +
                 std::to_string(shape.frames) + " (" + std::to_string(seconds / 60) + " min " +
                 std::to_string(seconds % 60) + " s) are converted: an AVI file holds 4 GiB";
    }
    layout_ = std::make_unique<avi_layout>(fitting);
}

converted_movie::~converted_movie() { stop(); }

void converted_movie::start(size_t first_record)
{
    stop();
    std::lock_guard<std::mutex> hold(lock_);
    stopping_ = false;
    finished_ = false;
    queue_.clear();
    queue_first_ = first_record;
    producer_ = std::thread([this, first_record] { produce(first_record); });
}

void converted_movie::stop()
{
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (producer_.joinable())
        producer_.join();
}

void converted_movie::produce(size_t first_record)
{
    const avi_layout& l = *layout_;
    size_t r = 0;
    try {
        frame_handle palette = new_frame();
        if (av_frame_ref(palette.get(), palette_.get()) < 0)
            throw std::bad_alloc();
        picture_stream pictures(path_, survey_, l.shape(), std::move(palette), options_.dither);
        std::optional<sound_stream> sound;
        if (l.shape().sound)
            sound.emplace(path_, survey_, l.shape().sound->channels,
                          l.shape().sound->samples_per_sec);
        for (; r < l.records(); ++r) {
            bytes samples;
            if (sound && l.sound_size(r) > 0)
                samples = sound->take(l.sound_size(r));
            bytes picture;
            if (const auto frame = l.frame_of(r))
                picture = pictures.frame(*frame);
            if (r < first_record)
                continue;
            bytes record = l.record(r, samples, picture);
            std::unique_lock<std::mutex> hold(lock_);
            changed_.wait(hold, [this] { return stopping_ || queue_.size() < queue_records; });
            if (stopping_)
                return;
            queue_.push_back(std::move(record));
            changed_.notify_all();
        }
    } catch (const std::exception& failure) {
        std::lock_guard<std::mutex> hold(lock_);
        failed_at_ = std::max(r, first_record);
        failure_ = "the conversion stopped at record " + std::to_string(r) + " of " +
                   std::to_string(l.records()) + ": " + failure.what();
    }
    std::lock_guard<std::mutex> hold(lock_);
    finished_ = true;
    changed_.notify_all();
}

bool converted_movie::fetch(size_t r)
{
    if (held_record_ == r)
        return true;
    std::unique_lock<std::mutex> hold(lock_);
    if (failed_at_ && r >= *failed_at_)
        return false;
    const bool running = producer_.joinable();
    if (!running || r < queue_first_) {
        // The first read of a record, or one behind those converted: the conversion starts
        // again from there.
        hold.unlock();
        start(r);
        hold.lock();
    }
    while (true) {
        while (!queue_.empty() && queue_first_ < r) {
            queue_.pop_front();
            ++queue_first_;
            changed_.notify_all();
        }
        if (!queue_.empty() && queue_first_ == r) {
            held_ = std::move(queue_.front());
            queue_.pop_front();
            ++queue_first_;
            held_record_ = r;
            changed_.notify_all();
            return true;
        }
        if (finished_)
            return false;
        changed_.wait(hold);
    }
}

size_t converted_movie::read_at(uint64_t at, uint8_t* to, size_t count)
{
    const avi_layout& l = *layout_;
    size_t done = 0;
    while (done < count && at < l.file_size()) {
        const bytes* piece = nullptr;
        uint64_t piece_start = 0;
        if (at < l.head().size()) {
            piece = &l.head();
        } else if (at < l.record_start(l.records())) {
            const size_t r = l.record_at(at);
            if (!fetch(r))
                return done;
            piece = &held_;
            piece_start = l.record_start(r);
        } else {
            {
                std::lock_guard<std::mutex> hold(lock_);
                if (failed_at_)
                    return done;
            }
            return done + l.read_index(at, to + done, count - done);
        }
        const size_t into = size_t(at - piece_start);
        const size_t take = std::min(count - done, piece->size() - into);
        std::copy_n(piece->begin() + long(into), take, to + done);
        done += take;
        at += take;
    }
    return done;
}

std::string converted_movie::failure() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return failure_;
}

}  // namespace convert

#include "host/window/sdl_audio_sink.h"

#include <algorithm>
#include <cstdio>

#include "host/window/sdl_start.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using steady = std::chrono::steady_clock;

// The format the device is first opened at, to know that there is one; the DSP's own
// format follows when the program sets its rate.
constexpr uint32_t probe_rate = 22050;
// The longest the end of the sound is waited for at exit.
constexpr uint64_t longest_finish_ms = 1000;

// The device's own buffer, a power of two of sample frames near 20 ms: with the few tens of
// milliseconds the DSP keeps queued this stays well under 100 ms from DMA to speaker.
Uint16 period_frames(uint32_t rate)
{
    uint32_t frames = 64;
    while (frames * 2 <= rate / 50 && frames < 4096)
        frames *= 2;
    return static_cast<Uint16>(frames);
}

// Sound libraries write their own complaints to standard error while a device is looked
// for (ALSA on a machine without a sound card); what matters of them comes back through
// SDL_GetError, and the player's output stays clean.
class quiet_standard_error {
public:
    quiet_standard_error() : saved_(dup(STDERR_FILENO))
    {
        const int nothing = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && nothing >= 0)
            dup2(nothing, STDERR_FILENO);
        if (nothing >= 0)
            ::close(nothing);
    }
    ~quiet_standard_error()
    {
        if (saved_ < 0)
            return;
        dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    quiet_standard_error(const quiet_standard_error&) = delete;
    quiet_standard_error& operator=(const quiet_standard_error&) = delete;

private:
    int saved_;
};

}  // namespace

std::unique_ptr<sdl_audio_sink> sdl_audio_sink::open(std::string* reason)
{
    const quiet_standard_error quiet;
    if (!sdl_start(SDL_INIT_AUDIO, reason))
        return nullptr;
    std::unique_ptr<sdl_audio_sink> sink(new sdl_audio_sink);
    if (!sink->open_device(probe_rate, 1, reason)) {
        sink.reset();
        return nullptr;
    }
    return sink;
}

sdl_audio_sink::~sdl_audio_sink()
{
    close_device();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool sdl_audio_sink::open_device(uint32_t sample_rate, int channels, std::string* reason)
{
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(sample_rate);
    wanted.format = AUDIO_U8;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = period_frames(sample_rate);
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the device plays, so the queue holds the
    // DSP's bytes as they are.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device_ == 0) {
        *reason = SDL_GetError();
        return false;
    }
    rate_ = sample_rate;
    channels_ = channels;
    anything_queued_ = false;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void sdl_audio_sink::close_device()
{
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    device_ = 0;
}

void sdl_audio_sink::set_format(uint32_t sample_rate, int channels)
{
    channels = std::clamp(channels, 1, 2);
    sample_rate = std::max<uint32_t>(sample_rate, 1);
    if (sample_rate == rate_ && channels == channels_)
        return;
    close_device();
    std::string reason;
    bool opened;
    {
        const quiet_standard_error quiet;
        opened = open_device(sample_rate, channels, &reason);
    }
    if (!opened) {
        rate_ = sample_rate;
        channels_ = channels;
        if (!failure_reported_)
            std::fprintf(
                stderr,
                "trelumo: the audio device will not play %u Hz (%s); the sound is dropped\n",
                static_cast<unsigned>(sample_rate), reason.c_str());
        failure_reported_ = true;
    }
    dropped_pending_ = 0;
    dropped_since_ = steady::now();
}

void sdl_audio_sink::play(const uint8_t* samples, size_t count, uint64_t)
{
    if (samples == nullptr || count == 0 || rate_ == 0)
        return;
    // The device is the clock: bytes play as soon as those before them have, and a queue
    // that runs dry plays silence, which is the card's idle time. `start_us` adds nothing.
    if (device_ != 0) {
        SDL_QueueAudio(device_, samples, static_cast<Uint32>(count));
    } else {
        dropped_pending_ = queued_bytes() + count;
        dropped_since_ = steady::now();
    }
    anything_queued_ = true;
}

size_t sdl_audio_sink::queued_bytes() const
{
    if (device_ != 0)
        return SDL_GetQueuedAudioSize(device_);
    if (rate_ == 0)
        return 0;
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::microseconds>(steady::now() - dropped_since_)
            .count();
    const uint64_t drained = static_cast<uint64_t>(elapsed) * bytes_per_second() / 1'000'000;
    return drained >= dropped_pending_ ? 0 : dropped_pending_ - static_cast<size_t>(drained);
}

void sdl_audio_sink::finish()
{
    if (device_ == 0)
        return;
    const auto deadline = steady::now() + std::chrono::milliseconds(longest_finish_ms);
    while (SDL_GetQueuedAudioSize(device_) > 0 && steady::now() < deadline)
        SDL_Delay(5);
    // The device's own buffer still holds one period when the queue is empty.
    if (anything_queued_)
        SDL_Delay(static_cast<Uint32>(1000 * period_frames(rate_) / rate_ + 10));
    close_device();
}

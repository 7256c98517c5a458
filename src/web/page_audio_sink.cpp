#include "web/page_audio_sink.h"

#include <algorithm>
#include <chrono>

#include "web/page_calls.h"
#include "web/page_turns.h"

namespace {

// The longest the end of the sound is waited for at exit, as the window's device waits.
constexpr auto longest_finish = std::chrono::milliseconds(1000);

}  // namespace

void page_audio_sink::set_format(uint32_t sample_rate, int channels)
{
    page_audio_format(std::max<uint32_t>(sample_rate, 1), std::clamp(channels, 1, 2));
}

void page_audio_sink::play(const uint8_t* samples, size_t count, uint64_t)
{
    // The output is the clock: bytes play as soon as those before them have.
    if (samples != nullptr && count > 0)
        page_audio_play(samples, count);
}

size_t page_audio_sink::queued_bytes() const
{
    return static_cast<size_t>(std::max(page_audio_queued(), 0.0));
}

void page_audio_sink::finish()
{
    page_audio_flush();
    const auto deadline = std::chrono::steady_clock::now() + longest_finish;
    while (queued_bytes() > 0 && std::chrono::steady_clock::now() < deadline)
        page_wait_ms(5);
}

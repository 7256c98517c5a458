#include "web/page_turns.h"

#include <emscripten.h>

#include <chrono>

#include "web/page_calls.h"

namespace {

using steady = std::chrono::steady_clock;

// The shortest timer a browser gives a timer set from within timers.
constexpr uint64_t stretched_timer_us = 4'000;

uint64_t now_us()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(steady::now().time_since_epoch())
            .count());
}

uint64_t schedule_us = 0;
uint64_t last_turn_us = 0;
uint64_t turns_taken = 0;

}  // namespace

void page_turn()
{
    page_audio_flush();
    page_yield();
    last_turn_us = now_us();
    ++turns_taken;
}

void page_wait_ms(uint32_t milliseconds)
{
    page_audio_flush();
    emscripten_sleep(milliseconds);
    last_turn_us = now_us();
    ++turns_taken;
}

uint64_t page_turns_taken() { return turns_taken; }

void page_turn_if_due()
{
    if (now_us() - last_turn_us >= longest_run_us)
        page_turn();
}

void page_sleep(uint32_t microseconds)
{
    const uint64_t now = now_us();
    if (schedule_us < now)
        schedule_us = now;
    schedule_us += microseconds;
    const uint64_t ahead = schedule_us - now;
    if (ahead >= stretched_timer_us)
        page_wait_ms(static_cast<uint32_t>(ahead / 1000));
    else
        page_turn_if_due();
}

#include "avi/frame_pacing.h"

#include "avi/movie_state.h"
#include "platform/time_of_day.h"

namespace {

// Waits of 10 ms or less are not worth making on a clock that moves in steps of 10.
constexpr int32_t shortest_wait_ms = 10;

}  // namespace

void pace_frame()
{
    movie_state_record& state = movie_state;
    const uint32_t period = state.frame_period_ms;
    if (!state.schedule_started) {
        state.schedule_started = 1;
        state.next_due_ms = clock_ms() + period;
        return;
    }
    if (state.fast_mode)
        return;

    state.now_ms = clock_ms();
    const int32_t behind = static_cast<int32_t>(state.now_ms - state.next_due_ms);
    if (behind > static_cast<int32_t>(2 * period)) {
        state.next_due_ms += period;
        state.drop_pending = 1;
        return;
    }
    const int32_t early = static_cast<int32_t>(state.next_due_ms - state.now_ms);
    if (early > shortest_wait_ms)
        for (uint16_t wait = static_cast<uint16_t>(early); wait > 0; --wait)
            wait_1ms();
    state.next_due_ms += period;
}

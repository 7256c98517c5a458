#include <gtest/gtest.h>

#include "avi/frame_pacing.h"
#include "avi/movie_state.h"
#include "machine_fixture.h"

namespace {

void advance_clock_to(uint64_t ms)
{
    while (machine_time_ms() < ms)
        wait_1ms();
}

struct pacing_step {
    uint64_t clock_ms;
    bool dropped;
    uint64_t clock_after_ms;  // the wait shows as the clock moving on
    uint32_t next_due_after;
};

TEST(pacing, worked_example)
{
    boot_simulated();
    movie_state.frame_period_ms = 66;
    // The clock moves in steps of 10 ms, so 1345 reads as 1340: still within two periods.
    const pacing_step steps[] = {
        {1000, false, 1000, 1066}, {1030, false, 1066, 1132}, {1140, false, 1140, 1198},
        {1340, true, 1340, 1264},  {1345, false, 1345, 1330},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.clock_ms);
        advance_clock_to(s.clock_ms);
        pace_frame();
        EXPECT_EQ(movie_state.drop_pending != 0, s.dropped);
        movie_state.drop_pending = 0;
        EXPECT_EQ(machine_time_ms(), s.clock_after_ms);
        EXPECT_EQ(movie_state.next_due_ms, s.next_due_after);
    }
}

TEST(pacing, short_waits_are_not_made)
{
    boot_simulated();
    movie_state.frame_period_ms = 20;
    pace_frame();          // due at 20
    advance_clock_to(10);  // 10 early: not worth a wait
    pace_frame();
    EXPECT_EQ(machine_time_ms(), 10u);
    EXPECT_EQ(movie_state.next_due_ms, 40u);
    pace_frame();  // 30 early: waited for
    EXPECT_EQ(machine_time_ms(), 40u);
}

TEST(pacing, fast_mode_never_waits_nor_drops)
{
    boot_simulated();
    movie_state.frame_period_ms = 100;
    movie_state.fast_mode = 1;
    pace_frame();
    const uint32_t due = movie_state.next_due_ms;
    for (int i = 0; i < 5; ++i) {
        pace_frame();
        EXPECT_EQ(movie_state.drop_pending, 0);
    }
    advance_clock_to(5000);
    pace_frame();
    EXPECT_EQ(movie_state.drop_pending, 0);
    EXPECT_EQ(movie_state.next_due_ms, due);
    EXPECT_EQ(machine_time_ms(), 5000u);
}

TEST(pacing, zero_period_drops_everything_once_the_clock_moves)
{
    boot_simulated();
    movie_state.frame_period_ms = 0;
    pace_frame();
    EXPECT_EQ(movie_state.drop_pending, 0);
    pace_frame();  // the clock has not moved: not behind
    EXPECT_EQ(movie_state.drop_pending, 0);
    advance_clock_to(10);
    for (int i = 0; i < 3; ++i) {
        pace_frame();
        EXPECT_EQ(movie_state.drop_pending, 1);
        movie_state.drop_pending = 0;
    }
}

TEST(pacing, the_first_frame_is_never_held_or_dropped)
{
    boot_simulated();
    movie_state.frame_period_ms = 66;
    advance_clock_to(987654);
    pace_frame();
    EXPECT_EQ(movie_state.drop_pending, 0);
    EXPECT_EQ(machine_time_ms(), 987654u);
    EXPECT_EQ(movie_state.next_due_ms, 987650u + 66);
}

}  // namespace

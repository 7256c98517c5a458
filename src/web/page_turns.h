// When the player gives the page the thread. The player's thread is the page's: while it
// runs, the page draws nothing, plays nothing and takes no key. It gives the page a turn
// when it waits, and at the latest every `longest_run_us` of running.
#pragma once

#include <cstdint>

inline constexpr uint64_t longest_run_us = 8'000;

// The virtual clock's sleep in real time. Browsers stretch a timer set from within a
// timer, five deep or more, to 4 ms, so a sleep for each 1 ms wait would make the waits
// four times too long. The waits keep a schedule instead: each adds its time to it, and
// the page gets the thread only once the schedule is a stretched timer ahead of the clock,
// for as long as it is ahead. A schedule the clock has passed starts again from now.
void page_sleep(uint32_t microseconds);
// A turn for the page when the player has run `longest_run_us` without one.
void page_turn_if_due();
// A turn for the page, and bytes held back handed to the audio output first.
void page_turn();
// Waits for `milliseconds`, giving the page the thread.
void page_wait_ms(uint32_t milliseconds);
// How many turns the page has had: what it does (a key press, a click) happens only then.
uint64_t page_turns_taken();

// The CPU's interrupt flag and the delivery of hardware interrupts at poll points.
#pragma once

struct pc_machine;

// Brings every clocked device up to the clock, lets the observers present a frame (outside
// interrupt handlers), then, while the interrupt flag is set, acknowledges each deliverable
// interrupt at the PIC and runs its vector's handler on this thread with the flag cleared,
// as the CPU's interrupt gate clears it; the flag is set again when the handler returns,
// as IRET restores it.
void poll_point(pc_machine& m);

// Handlers that set the flag again themselves may be interrupted by a line of higher
// priority; nesting stops at this depth, so that a device that keeps interrupting cannot
// exhaust the stack.
inline constexpr int max_interrupt_nesting = 16;
// Interrupts delivered by one poll point of the program, those of nested poll points in
// its handlers included, before it returns to the program; the rest wait for the next.
inline constexpr int max_deliveries_per_poll = 64;

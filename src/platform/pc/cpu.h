// The CPU's interrupt flag and the delivery of hardware interrupts at poll points.
#pragma once

// Runs at the start of every platform operation and of every movie read and seek: while
// the interrupt flag is set, each deliverable interrupt is acknowledged at the PIC and its
// vector's handler runs on this thread with the flag cleared, as the CPU's interrupt
// gate clears it; the flag is set again when the handler returns, as IRET restores it.
void poll_point();

// Handlers that set the flag again themselves may be interrupted by a line of higher
// priority; nesting stops at this depth, so that a device that keeps interrupting cannot
// exhaust the stack.
inline constexpr int max_interrupt_nesting = 16;
// Interrupts delivered by one poll point of the program, those of nested poll points in
// its handlers included, before it returns to the program; the rest wait for the next.
inline constexpr int max_deliveries_per_poll = 64;

// The virtual PC as the host sees it: its configuration, boot, the host's hooks into it,
// and read-only views of its state for the recorder and for tests.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/key_source.h"
#include "platform/pc/machine_config.h"

// Boots a fresh machine: memory cleared, devices in their power-on state, mode 03h,
// interrupts enabled, and no observers, shutdown steps or exit hook. Booting again
// replaces the machine.
void machine_boot(const machine_config& config);

// Observers are not owned and must outlive the machine's use.
void machine_add_observer(machine_observer* observer);
// Replaces the keyboard's key source (a window's keys, say).
void machine_set_key_source(std::unique_ptr<key_source> source);
// Steps run by process_exit before the process ends, in the order given.
void machine_on_shutdown(std::function<void(int exit_code)> step);
// Called by process_exit after the shutdown steps and the flush, in place of ending the
// process; it may throw or jump out to hand control back (a fuzzing harness, say). When
// it returns, the process ends as usual.
void machine_set_exit_hook(std::function<void(int exit_code)> hook);

// A device's interrupt request on line 0..15 of the 8259 pair.
void machine_raise_line(int line);

// ---- read-only views --------------------------------------------------------------------

struct pic_mask_pair {
    uint8_t master;
    uint8_t slave;
};

struct pic_registers {
    pic_mask_pair masks;
    pic_mask_pair requests;  // the master's with the slave's output on line 2
    pic_mask_pair in_service;
};

uint8_t machine_video_mode();
// 256 registers of red, green, blue, 6 bits each.
const std::array<uint8_t, 768>& machine_dac();
uint64_t machine_time_us();
uint64_t machine_time_ms();
// Key tests and key waits made so far.
uint64_t machine_console_calls();
uint64_t machine_captures();
pic_registers machine_pic();
pic_mask_pair machine_pic_masks_at_boot();
bool machine_interrupt_flag();
// Vector numbers whose handler is not the one it held at boot, ascending.
std::vector<uint8_t> machine_vectors_changed();
bool machine_break_hooked();
bool machine_break_checking();
// The cursor of the BIOS console, 0-based.
std::pair<int, int> machine_text_cursor();

// Ends the line the program's text left open, when it stands on a terminal: the shell's
// prompt then starts on a line of its own, as the DOS command interpreter's does. Pipes
// and files keep the program's bytes exactly.
void machine_end_open_line_on_terminal();
// The same on any stream, for a host's text that follows the program's as lines of its own.
void machine_end_open_line();
// The program's last console write (its last message, when it ended with one), cut to
// 256 bytes.
std::string machine_last_text();

// The state the recorder's machine report shows.
struct machine_report {
    uint8_t video_mode;
    uint64_t captures;
    std::vector<uint8_t> vectors_changed;
    pic_mask_pair pic_masks;
    pic_mask_pair pic_masks_boot;
    std::vector<uint8_t> mixer_changed;  // mixer registers that differ from boot
    std::vector<int> dma_masked;         // channels of the first 8237 that are masked
    bool speaker;
    bool dsp_playing;
    bool interrupts;
    uint64_t audio_bytes;  // bytes the card played
    uint64_t audio_idle;   // times the card went idle between blocks
    uint64_t time_ms;
};

machine_report machine_report_now();

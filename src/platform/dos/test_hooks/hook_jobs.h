// TRELTEST.EXE's test hooks, a job a file, reading their settings from the DOS environment.
// test_hooks.cpp starts them and calls them at the runtime's hook points.
#pragma once

#include <cstdint>

class report_lines;

// ---- scripted_keys.cpp: TRELUMO_KEYS=SCRIPT -------------------------------------------------
// Keys in the host's --keys notation, the @N form only, each put into the BIOS key buffer
// from its console call on; once used up (or when there is none), every key wait gets Enter.

// The whole script, or a message on standard error and exit code 2, as the host's --keys
// gives for a script it cannot read.
void keys_start(const char* script);
void keys_at_console_call(bool waits);

// ---- screen_shots.cpp: TRELUMO_SHOTS=DIR, and the frames drawn -------------------------------
// At every capture point, DIR\SNNNNNNN.BIN: 768 bytes of DAC (6-bit red, green, blue), then
// the 64,000 bytes at A000:0000. Frames drawn: console calls in mode 13h that find video
// memory changed since the last one, and the clock at each.

void screens_start(const char* folder);
void screens_at_console_call();
uint32_t screen_captures();
uint32_t screen_frames_drawn();
// frame_times_ms: the clock in ms at each frame drawn (the first 4,096), from the first.
void report_frame_times(report_lines& lines);

// ---- machine_watch.cpp: the machine as found and as left -----------------------------------

// The vectors, the 8259s' masks and the mixer as the program found them.
void machine_watch_start();
// vectors_changed to audio_bytes: the machine as the program left it against that.
void report_machine(report_lines& lines);

// ---- exit_report.cpp: TRELUMO_REPORT=FILE ---------------------------------------------------
// At exit, machine.txt's key=value lines: the exit code, the machine as left and the frames.
void exit_report_start(const char* path);

// ---- hook_files.cpp: the files the hooks write ----------------------------------------------

// A handle, or -1.
int create_file(const char* path);
// Gives up at the first short write.
void write_file(int handle, const void* bytes, uint32_t count);
void close_file(int handle);

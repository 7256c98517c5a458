// The machine's operations, as the player uses them: DOS, the PC BIOS, the run-time
// library's console and heap, and the PC's ports. Everything the player needs of the
// machine comes through this header; it never includes a host header of its own.
//
// Every operation here is a poll point: a pending, unmasked interrupt whose line is not
// in service is delivered (its vector's handler runs) when the operation is entered
// while the CPU's interrupt flag is set.
#pragma once

#include <cstdint>

// ---- conventional memory -------------------------------------------------------------

// A real-mode address: physical = segment * 16 + offset.
struct far_pointer {
    uint16_t segment;
    uint16_t offset;
};

// The far heap: a paragraph-aligned block below A0000h, or {0, 0} when the heap is
// short (a request of 0 bytes is refused too). Blocks are never freed.
far_pointer far_alloc(uint32_t bytes);
inline bool far_is_null(far_pointer p) { return p.segment == 0 && p.offset == 0; }
uint32_t far_physical(far_pointer p);
// The bytes at p, in the 1 MiB arena.
uint8_t* far_bytes(far_pointer p);

// Video memory of mode 13h: the 64 KiB window at A0000h. Indexed with a uint16_t offset
// it can never leave the window.
extern uint8_t* const screen_memory;
// Mode 13h's picture: one byte a pixel, rows one after another from the top left, at the
// start of the window (offsets 64,000 to 65,535 lie past its bottom row).
constexpr uint16_t screen_width = 320;
constexpr uint16_t screen_height = 200;

// ---- DOS and BIOS console --------------------------------------------------------------

int key_waiting();           // int 21h fn 0Bh: nonzero when a key waits; breaks are delivered here
uint16_t wait_key_code();    // int 16h fn 00h: waits; low byte ASCII (0 for an extended key)
uint8_t console_read_key();  // int 21h fn 07h: waits for one key, no echo
void emit_char(uint8_t c);   // int 21h fn 02h: one byte to standard output

// DOS handles 1 (standard output) and 2 (standard error, unbuffered). In text mode the
// text reaches the host's streams; in mode 13h the BIOS draws it at the cursor on the
// 40 x 25 grid of 8 x 8 cells.
void console_write(int handle, const char* text, uint32_t length);
// Cursor at a 1-based column and row of the console window; a position outside the
// window is ignored.
void text_cursor(int column, int row);

// Interrupt 23h: Ctrl-Break and Ctrl-C call the handler during console calls; a nonzero
// result resumes the program.
void hook_break(int (*handler)());
void break_checking_off();  // int 21h AX=3301h DL=0

uint8_t current_drive();  // 0 for A:, 1 for B:, ...

struct cdrom_answer {
    uint16_t ax;  // nonzero: the drive is a CD-ROM drive
    uint16_t bx;  // ADADh: the CD-ROM extensions are installed
};
cdrom_answer cdrom_drive_check(uint16_t drive);  // int 2Fh AX=150Bh, CX=drive

// The time of day: whole seconds and milliseconds 0..999 in steps of 10.
void read_clock(uint32_t* seconds, uint16_t* milliseconds);
void wait_1ms();

// ---- video BIOS ------------------------------------------------------------------------

void set_video_mode(uint8_t mode);  // int 10h AH=00h: 13h or 03h; clears the screen
// int 10h AX=1012h: `count` DAC registers from `first`, as red, green, blue triples of
// 6-bit values. Registers past 255 are not written.
void load_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb6);

// ---- hardware --------------------------------------------------------------------------

uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);
void interrupts_off();  // cli
void interrupts_on();   // sti

using interrupt_handler = void (*)();
interrupt_handler get_vector(uint8_t number);                // int 21h fn 35h
void set_vector(uint8_t number, interrupt_handler handler);  // int 21h fn 25h

// The value of an environment variable, or nullptr when it is not set.
const char* get_environment(const char* name);

// ---- the movie file ----------------------------------------------------------------------

// A buffered binary stream opened for reading, as fopen(path, "rb") gives. Reads and seeks
// are poll points and cost simulated drive time.
struct movie_file;
movie_file* movie_open(const char* path);  // nullptr when it cannot be opened
// Reads up to `count` bytes; fewer at the end of the file, which then sets the
// end-of-file indicator. Returns the bytes read.
uint32_t movie_read(movie_file* file, void* destination, uint32_t count);
// Seeks forward from the current position, as fseek(SEEK_CUR) does: the position may
// pass the end of the file, and the end-of-file indicator is cleared. Returns 0.
int movie_seek(movie_file* file, uint32_t forward);
int movie_at_end(movie_file* file);  // the end-of-file indicator
void movie_close(movie_file* file);

// ---- the end -----------------------------------------------------------------------------

// Shuts the machine down (screen, terminal, recording) and ends the process with `code`.
[[noreturn]] void process_exit(int code);

// The operations of platform.h on the virtual PC, each a forwarder: it enters through
// entered(), which takes the poll point that every operation but process_exit is, then hands
// the device that does the work what it needs of the machine. This file also holds the one
// machine of the process and the BIOS's handlers of the hardware lines, which reach it as
// the program's own handlers do, through the operations.
#include <memory>

#include "platform/pc/console.h"
#include "platform/pc/console_input.h"
#include "platform/pc/cpu.h"
#include "platform/pc/dos_services.h"
#include "platform/pc/machine_state.h"
#include "platform/pc/memory.h"
#include "platform/pc/process_exit.h"
#include "platform/pc/video_bios.h"
#include "platform/platform.h"

namespace {

std::unique_ptr<pc_machine> booted;

constexpr uint8_t non_specific_eoi = 0x20;

void master_line_default() { port_out(0x20, non_specific_eoi); }

void slave_line_default()
{
    port_out(0xA0, non_specific_eoi);
    port_out(0x20, non_specific_eoi);
}

// Line 9 is the AT's stand-in for the bus's line 2: its BIOS handler ends the slave's
// interrupt and passes the call on to the line 2 vector, 0Ah, as on a PC/XT.
void line9_default()
{
    port_out(0xA0, non_specific_eoi);
    if (interrupt_handler line2 = pc().vectors.get(0x0A))
        line2();
}

constexpr bios_line_handlers bios_handlers{master_line_default, slave_line_default, line9_default};

// The machine, once the poll point of the operation's entry is taken.
pc_machine& entered()
{
    pc_machine& m = pc();
    poll_point(m);
    return m;
}

}  // namespace

pc_machine& pc()
{
    if (!booted)
        boot_pc(machine_config{});
    return *booted;
}

void boot_pc(const machine_config& config)
{
    booted.reset();
    reset_memory();
    booted = std::make_unique<pc_machine>(config, bios_handlers, poll_point);
}

// ---- conventional memory -------------------------------------------------------------

far_pointer far_alloc(uint32_t bytes)
{
    entered();
    return far_heap_take(bytes);
}

uint32_t far_physical(far_pointer p)
{
    entered();
    return physical_address(p);
}

uint8_t* far_bytes(far_pointer p)
{
    entered();
    return arena_base() + physical_address(p);
}

// ---- DOS and BIOS console --------------------------------------------------------------

int key_waiting() { return console_key_test(entered()); }
uint16_t wait_key_code() { return console_key_wait(entered()); }
uint8_t console_read_key() { return console_key_wait(entered()); }
void emit_char(uint8_t c) { console_write_char(entered(), c); }

void console_write(int handle, const char* text, uint32_t length)
{
    console_write_text(entered(), handle, text, length);
}

void text_cursor(int column, int row) { console_move_cursor(entered().text, column, row); }

void hook_break(int (*handler)()) { entered().break_handler = handler; }
void break_checking_off() { entered().break_checking = false; }

uint8_t current_drive()
{
    entered();
    return dos_current_drive;
}

cdrom_answer cdrom_drive_check(uint16_t drive)
{
    return dos_cdrom_drive_check(entered().config, drive);
}

void read_clock(uint32_t* seconds, uint16_t* milliseconds)
{
    entered().clock.time_of_day(seconds, milliseconds);
}

void wait_1ms() { entered().clock.wait_1ms(); }

// ---- video BIOS ------------------------------------------------------------------------

void set_video_mode(uint8_t mode) { bios_set_video_mode(entered(), mode); }

void load_dac_block(uint16_t first, uint16_t count, const uint8_t* rgb6)
{
    entered().dac.load_block(first, count, rgb6);
}

// ---- hardware --------------------------------------------------------------------------

uint8_t port_in(uint16_t port)
{
    pc_machine& m = entered();
    m.clock.charge_port_access();
    return m.bus.read(port);
}

void port_out(uint16_t port, uint8_t value)
{
    pc_machine& m = entered();
    m.clock.charge_port_access();
    m.bus.write(port, value);
}

void interrupts_off() { entered().interrupt_flag = false; }

void interrupts_on()
{
    pc_machine& m = entered();
    m.interrupt_flag = true;
    // An interrupt pending behind a cli is taken as soon as sti lets it in.
    poll_point(m);
}

interrupt_handler get_vector(uint8_t number) { return entered().vectors.get(number); }
void set_vector(uint8_t number, interrupt_handler handler)
{
    entered().vectors.set(number, handler);
}

const char* get_environment(const char* name)
{
    return dos_environment_value(entered().config, name);
}

// ---- the movie file ----------------------------------------------------------------------

movie_file* movie_open(const char* path)
{
    pc_machine& m = entered();
    return m.movies.open(path, m.config.served);
}

uint32_t movie_read(movie_file* file, void* destination, uint32_t count)
{
    pc_machine& m = entered();
    return m.movies.read(file, destination, count, m.clock);
}

int movie_seek(movie_file* file, uint32_t forward)
{
    entered().movies.seek(file, forward);
    return 0;
}

int movie_at_end(movie_file* file) { return entered().movies.at_end(file) ? 1 : 0; }
void movie_close(movie_file* file) { entered().movies.close(file); }

// ---- the end -----------------------------------------------------------------------------

// The one operation that is no poll point: the program ends here.
void process_exit(int code) { end_program(pc(), code); }

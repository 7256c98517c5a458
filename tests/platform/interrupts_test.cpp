/*
 * Checks interrupt delivery on the simulated PC, with its two interrupt controllers, the interrupt
 * flag and the vector table. A raised line stays a request until a machine operation polls; it is
 * then delivered if the flag is set, its mask is clear and no line of equal or higher priority is
 * in service. Handlers note their line in a shared list and may send the end of interrupt (EOI)
 * that frees it. The tests mostly call current_drive just to poll.
 */
#include "booted_machine.h"

#include <vector>

#include "platform/pc/cpu.h"

namespace {

// What the handlers saw, in order.
std::vector<int> served;
// Starts as true, so a test that expects false also proves that the handler ran.
bool flag_inside = true;

template <int id>
void record_and_end()
{
    served.push_back(id);
    flag_inside = machine_interrupt_flag();
    if (id >= 8)
        port_out(0xA0, 0x20);
    port_out(0x20, 0x20);
}

// Sends no EOI, so the line stays in service until the test ends it itself.
template <int id>
void record_only()
{
    served.push_back(id);
}

class interrupts : public booted_machine {
protected:
    void SetUp() override
    {
        booted_machine::SetUp();
        // These are globals that outlive a test, so each one must start them afresh.
        served.clear();
        flag_inside = true;
    }
    static void unmask_all()
    {
        port_out(0x21, 0x00);
        port_out(0xA1, 0x00);
    }
    static uint8_t read_in_service(uint16_t command_port)
    {
        // 0Bh makes reads of the command port return the lines in service, 0Ah the requests. The
        // second write matters: later reads of the port count on seeing requests.
        port_out(command_port, 0x0B);
        const uint8_t value = port_in(command_port);
        port_out(command_port, 0x0A);
        return value;
    }
};

TEST_F(interrupts, boot_state)
{
    EXPECT_TRUE(machine_interrupt_flag());
    // A set bit masks a line: B8h closes 3, 4, 5 and 7 and leaves 0, 1, 2 and 6 open.
    EXPECT_EQ(port_in(0x21), 0xB8);
    EXPECT_EQ(port_in(0xA1), 0x8D) << "line 9 open, for cards on the bus's line 2";
    EXPECT_TRUE(machine_vectors_changed().empty());
    EXPECT_EQ(port_in(0x330), 0xFF) << "an unclaimed port floats high";
}

TEST_F(interrupts, an_unmasked_line_is_served_at_the_next_poll_point_with_the_flag_clear)
{
    set_vector(0x0D, record_and_end<5>);
    machine_raise_line(5);
    key_waiting();
    EXPECT_TRUE(served.empty()) << "line 5 is masked at boot";
    EXPECT_EQ(machine_pic().requests.master & 0x20, 0x20);
    // Clears bit 5 of the boot mask and leaves the other lines as they were.
    port_out(0x21, 0xB8 & ~0x20);
    EXPECT_TRUE(served.empty()) << "the write's poll point comes before the write";
    current_drive();
    EXPECT_EQ(served, (std::vector<int>{5}));
    EXPECT_FALSE(flag_inside);
    EXPECT_TRUE(machine_interrupt_flag());
    // Delivery itself clears the request; the handler's EOI clears the line in service.
    EXPECT_EQ(machine_pic().requests.master, 0);
    EXPECT_EQ(machine_pic().in_service.master, 0);
    EXPECT_EQ(machine_vectors_changed(), (std::vector<uint8_t>{0x0D}));
}

// Every operation but the way out delivers a pending interrupt on entry.
TEST_F(interrupts, every_operation_is_a_poll_point)
{
    static uint8_t bytes[3];
    const struct {
        const char* name;
        void (*call)();
    } operations[] = {
        {"far_alloc", [] { far_alloc(16); }},
        {"far_physical",
         [] {
             far_physical({0x1000, 0});
         }},
        {"far_bytes",
         [] {
             far_bytes({0x1000, 0});
         }},
        {"key_waiting", [] { key_waiting(); }},
        {"wait_key_code", [] { wait_key_code(); }},
        {"console_read_key", [] { console_read_key(); }},
        {"emit_char", [] { emit_char('\n'); }},
        {"console_write", [] { console_write(1, "", 0); }},
        {"text_cursor", [] { text_cursor(1, 1); }},
        {"hook_break", [] { hook_break(nullptr); }},
        {"break_checking_off", [] { break_checking_off(); }},
        {"current_drive", [] { current_drive(); }},
        {"cdrom_drive_check", [] { cdrom_drive_check(3); }},
        {"read_clock", [] { read_clock(nullptr, nullptr); }},
        {"wait_1ms", [] { wait_1ms(); }},
        {"set_video_mode", [] { set_video_mode(0x03); }},
        {"load_dac_block", [] { load_dac_block(0, 1, bytes); }},
        {"port_in", [] { port_in(0x330); }},
        {"port_out", [] { port_out(0x330, 0); }},
        {"interrupts_off", [] { interrupts_off(); }},
        {"interrupts_on", [] { interrupts_on(); }},
        {"get_vector", [] { get_vector(0x60); }},
        {"set_vector", [] { set_vector(0x60, nullptr); }},
        {"get_environment", [] { get_environment("PATH"); }},
        {"movie_open", [] { movie_open(nullptr); }},
        {"movie_read", [] { movie_read(nullptr, nullptr, 0); }},
        {"movie_seek", [] { movie_seek(nullptr, 1); }},
        {"movie_at_end", [] { movie_at_end(nullptr); }},
        {"movie_close", [] { movie_close(nullptr); }},
    };
    for (const auto& operation : operations) {
        machine_boot(simulated_config());
        served.clear();
        set_vector(0x0D, record_and_end<5>);
        port_out(0x21, 0xB8 & ~0x20);
        // Raised after the last setup call, so nothing but the operation under test can deliver
        // it. A new boot for each operation keeps one call's effects, such as a cleared flag, away
        // from the next.
        machine_raise_line(5);
        operation.call();
        EXPECT_EQ(served, (std::vector<int>{5})) << operation.name;
    }
}

TEST_F(interrupts, cli_holds_a_request_until_sti)
{
    unmask_all();
    set_vector(0x0B, record_and_end<3>);
    interrupts_off();
    machine_raise_line(3);
    // Both this wait and the key test are poll points, and both must leave the request pending
    // while the flag is clear.
    wait_1ms();
    key_waiting();
    EXPECT_TRUE(served.empty());
    EXPECT_FALSE(machine_interrupt_flag());
    interrupts_on();
    EXPECT_EQ(served, (std::vector<int>{3}));
}

TEST_F(interrupts, a_line_in_service_blocks_itself_and_lower_lines_until_its_eoi)
{
    unmask_all();
    set_vector(0x0C, record_only<4>);
    set_vector(0x0E, record_only<6>);
    set_vector(0x09, record_only<1>);
    machine_raise_line(4);
    current_drive();
    EXPECT_EQ(read_in_service(0x20), 0x10);
    machine_raise_line(4);
    machine_raise_line(6);
    current_drive();
    EXPECT_EQ(served, (std::vector<int>{4})) << "4 is still in service";
    machine_raise_line(1);
    current_drive();
    EXPECT_EQ(served, (std::vector<int>{4, 1})) << "a higher line gets through";
    port_out(0x20, 0x20);  // ends 1, the highest in service
    current_drive();
    EXPECT_EQ(served, (std::vector<int>{4, 1})) << "4 still in service";
    port_out(0x20, 0x20);  // ends 4
    current_drive();
    // The request raised while 4 was in service was kept, so 4 is served again, ahead of 6.
    EXPECT_EQ(served, (std::vector<int>{4, 1, 4}));
    port_out(0x20, 0x64);  // specific EOI of line 4
    current_drive();
    EXPECT_EQ(served, (std::vector<int>{4, 1, 4, 6}));
}

TEST_F(interrupts, requests_are_served_by_priority)
{
    unmask_all();
    set_vector(0x0F, record_and_end<7>);
    set_vector(0x0B, record_and_end<3>);
    set_vector(0x72, record_and_end<10>);
    set_vector(0x08, record_and_end<0>);
    // With the flag clear the four requests pile up, so the order served comes from priority and
    // not from the order raised.
    interrupts_off();
    for (int line : {7, 3, 10, 0})
        machine_raise_line(line);
    interrupts_on();
    EXPECT_EQ(served, (std::vector<int>{0, 10, 3, 7})) << "the slave ranks at line 2";
}

TEST_F(interrupts, a_slave_line_cascades_through_master_line_2)
{
    set_vector(0x72, record_and_end<10>);
    machine_raise_line(10);
    current_drive();
    EXPECT_TRUE(served.empty()) << "line 10 is masked on the slave at boot";
    EXPECT_EQ(machine_pic().requests.master & 0x04, 0) << "a masked slave line raises no cascade";
    port_out(0x21, 0xB8 | 0x04);
    port_out(0xA1, 0x8D & ~0x04);
    current_drive();
    EXPECT_TRUE(served.empty()) << "the cascade line is masked on the master";
    EXPECT_EQ(machine_pic().requests.master & 0x04, 0x04);
    port_out(0x21, 0xB8);
    current_drive();
    EXPECT_EQ(served, (std::vector<int>{10}));
    EXPECT_EQ(machine_pic().in_service.master, 0);
    EXPECT_EQ(machine_pic().in_service.slave, 0);
}

TEST_F(interrupts, default_handlers_end_the_interrupt_as_the_bios_does)
{
    unmask_all();
    for (int line : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) {
        machine_raise_line(line);
        current_drive();
        ASSERT_EQ(machine_pic().in_service.master, 0) << line;
        ASSERT_EQ(machine_pic().in_service.slave, 0) << line;
        ASSERT_EQ(machine_pic().requests.slave, 0) << line;
    }
    EXPECT_TRUE(machine_vectors_changed().empty());
}

TEST_F(interrupts, the_bus_line_2_arrives_as_line_9_and_is_passed_to_vector_0Ah)
{
    unmask_all();
    set_vector(0x0A, record_only<2>);
    machine_raise_line(2);
    current_drive();
    EXPECT_EQ(served, (std::vector<int>{2}));
    EXPECT_EQ(machine_pic().in_service.slave, 0) << "the BIOS ended the slave's part";
    EXPECT_EQ(machine_pic().in_service.master, 0x04) << "the master's part is the handler's";
    port_out(0x20, 0x20);
    EXPECT_EQ(machine_pic().in_service.master, 0);
}

TEST_F(interrupts, masks_read_back_and_ocw3_selects_request_or_in_service)
{
    port_out(0x21, 0x5A);
    port_out(0xA1, 0xA5);
    EXPECT_EQ(port_in(0x21), 0x5A);
    EXPECT_EQ(port_in(0xA1), 0xA5);
    machine_raise_line(3);  // masked: stays requested
    EXPECT_EQ(port_in(0x20), 0x08);
    EXPECT_EQ(read_in_service(0x20), 0x00);
    port_out(0x20, 0x11);  // an initialisation word changes nothing
    EXPECT_EQ(port_in(0x21), 0x5A);
}

void null_handler_test() {}

TEST_F(interrupts, a_null_vector_is_acknowledged_without_a_call)
{
    unmask_all();
    set_vector(0x0B, nullptr);
    machine_raise_line(3);
    current_drive();
    EXPECT_EQ(machine_pic().in_service.master, 0x08);
    EXPECT_TRUE(machine_interrupt_flag());
    null_handler_test();
}

// A handler that lets interrupts in again, ends its own interrupt early and whose device
// interrupts again at once: on a PC that nests until the stack runs out.
int depth = 0;
int deepest = 0;
int storms = 0;
void storming_handler()
{
    ++storms;
    ++depth;
    deepest = std::max(deepest, depth);
    port_out(0x20, 0x20);
    machine_raise_line(4);
    interrupts_on();
    current_drive();
    --depth;
}

TEST_F(interrupts, handlers_that_enable_interrupts_nest_only_so_deep)
{
    unmask_all();
    depth = deepest = storms = 0;
    set_vector(0x0C, storming_handler);
    machine_raise_line(4);
    current_drive();
    EXPECT_EQ(depth, 0);
    // The nesting must reach the limit exactly, and depth must be back at 0, so every nested call
    // has returned. The total of deliveries is bounded separately, since a new request is raised
    // in each call.
    EXPECT_EQ(deepest, max_interrupt_nesting);
    EXPECT_LE(storms, max_deliveries_per_poll);
    EXPECT_TRUE(machine_interrupt_flag());
}

}  // namespace

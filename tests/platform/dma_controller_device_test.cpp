// The first 8237 through its ports, with transfers pulled as a device on the channel would.
#include "booted_machine.h"

#include <chrono>
#include <vector>

#include "platform/pc/machine_state.h"
#include "platform/pc/memory.h"

namespace {

struct channel_ports {
    int channel;
    uint16_t address;
    uint16_t count;
    uint16_t page;
};

// Address and count ports follow the channel number, at 2n and 2n + 1, but the page ports do not,
// so they have to be looked up here.
constexpr channel_ports all_channels[] = {
    {0, 0x00, 0x01, 0x87},
    {1, 0x02, 0x03, 0x83},
    {2, 0x04, 0x05, 0x81},
    {3, 0x06, 0x07, 0x82},
};

constexpr uint8_t single_read = 0x48;  // single transfer, increment, memory to device
constexpr uint8_t auto_init_bit = 0x10;
constexpr uint8_t decrement_bit = 0x20;

// Needs the flip-flop at the low byte, and leaves it there after two accesses. The low byte is
// read in a statement of its own because C++ does not fix the order in which the operands of | are
// evaluated.
uint16_t read_pair(uint16_t port)
{
    const uint8_t low = port_in(port);
    return static_cast<uint16_t>(low | port_in(port) << 8);
}

// Low byte first, as the flip-flop expects; like read_pair, it leaves the flip-flop where it found
// it.
void write_pair(uint16_t port, uint16_t value)
{
    port_out(port, static_cast<uint8_t>(value));
    port_out(port, static_cast<uint8_t>(value >> 8));
}

// Programs a channel as the card's driver does: masked, flip-flop cleared, mode, address,
// page, count, unmasked.
void program(const channel_ports& c, uint32_t physical, uint16_t count, uint8_t mode = single_read)
{
    // Bit 2 set masks the channel named in bits 0-1, so nothing can be transferred while its
    // registers are half written.
    port_out(0x0A, static_cast<uint8_t>(c.channel | 4));
    port_out(0x0C, 0);
    port_out(0x0B, static_cast<uint8_t>(mode | c.channel));
    write_pair(c.address, static_cast<uint16_t>(physical));
    // The address register holds 16 bits; bits 16-23 of the physical address go to the page
    // register.
    port_out(c.page, static_cast<uint8_t>(physical >> 16));
    write_pair(c.count, count);
    port_out(0x0A, static_cast<uint8_t>(c.channel));
}

// Plays the device: asks for up to max bytes and trims the result to the number handed over, so an
// empty vector means that the channel gave nothing.
std::vector<uint8_t> take(int channel, size_t max)
{
    std::vector<uint8_t> bytes(max);
    bytes.resize(pc().dma.take(channel, bytes.data(), max));
    return bytes;
}

class dma_controller_ports : public booted_machine {
protected:
    // A recognisable byte at every address of the block used.
    static void fill(uint32_t physical, size_t length)
    {
        // Gives 1, 8, 15, 22, 29 and so on. As 7 is odd, no value repeats within 256 bytes, and a
        // wrong address shows in the data.
        for (size_t i = 0; i < length; ++i)
            arena_base()[physical + i] = static_cast<uint8_t>(i * 7 + 1);
    }
};

TEST_F(dma_controller_ports, boots_with_every_channel_masked_and_nothing_to_take)
{
    EXPECT_EQ(machine_report_now().dma_masked, (std::vector<int>{0, 1, 2, 3}));
    for (const channel_ports& c : all_channels)
        EXPECT_TRUE(take(c.channel, 4).empty()) << "channel " << c.channel;
}

TEST_F(dma_controller_ports, registers_read_back_through_the_flip_flop_on_every_channel)
{
    for (const channel_ports& c : all_channels) {
        SCOPED_TRACE(c.channel);
        port_out(0x0C, 0);
        // Each channel gets its own values, 1234h, 2345h, 3456h and 4567h for the addresses, so a
        // write that landed in another channel's register would be seen.
        const uint16_t address = static_cast<uint16_t>(0x1234 + c.channel * 0x1111);
        const uint16_t count = static_cast<uint16_t>(0x0FED - c.channel);
        write_pair(c.address, address);
        write_pair(c.count, count);
        port_out(c.page, static_cast<uint8_t>(0x10 + c.channel));
        EXPECT_EQ(read_pair(c.address), address);
        EXPECT_EQ(read_pair(c.count), count);
        EXPECT_EQ(port_in(c.page), 0x10 + c.channel);
    }
    // The channels' page registers are distinct.
    EXPECT_EQ(port_in(0x87), 0x10);
    EXPECT_EQ(port_in(0x82), 0x13);
}

TEST_F(dma_controller_ports, the_flip_flop_is_shared_and_cleared_by_port_0C)
{
    port_out(0x0C, 0);
    write_pair(0x03, 0xABCD);
    port_in(0x02);  // one byte of channel 1's address: the next access is a high byte
    EXPECT_EQ(port_in(0x03), 0xAB) << "the flip-flop is one for all registers";
    EXPECT_EQ(port_in(0x03), 0xCD);
    port_in(0x03);
    port_out(0x0C, 0);
    EXPECT_EQ(read_pair(0x03), 0xABCD) << "the clear puts it back to the low byte";
    // The clear drops the pairing but not the byte: 11h was stored as the low byte, 22h then
    // replaces it, and 33h becomes the high byte, giving 3322h.
    port_out(0x05, 0x11);  // a low byte, left unpaired
    port_out(0x0C, 0);
    port_out(0x05, 0x22);
    EXPECT_TRUE(pc().dma.flip_flop());
    port_out(0x05, 0x33);
    port_out(0x0C, 0);
    EXPECT_EQ(read_pair(0x05), 0x3322);
}

TEST_F(dma_controller_ports, a_single_cycle_block_moves_count_plus_one_bytes_then_masks_itself)
{
    const channel_ports& c = all_channels[1];
    fill(0x23450, 8);
    // The count register holds one less than the length, so 4 means five bytes.
    program(c, 0x23450, 4);  // five bytes
    EXPECT_EQ(machine_report_now().dma_masked, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(take(1, 2), (std::vector<uint8_t>{1, 8}));
    // Two bytes moved: the count went from 4 to 2 and the address from 3450h to 3452h. The address
    // register never shows the page, 2.
    EXPECT_EQ(read_pair(c.count), 2);
    EXPECT_EQ(read_pair(c.address), 0x3452);
    EXPECT_EQ(take(1, 10), (std::vector<uint8_t>{15, 22, 29})) << "stops at terminal count";
    // The fifth byte takes the count below zero, to FFFFh, which is the terminal count; the
    // address stands one past the last byte.
    EXPECT_EQ(read_pair(c.count), 0xFFFF);
    EXPECT_EQ(read_pair(c.address), 0x3455);
    EXPECT_EQ(machine_report_now().dma_masked, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_TRUE(take(1, 1).empty());
    // The low four bits hold a terminal count flag per channel. The read itself clears them, so
    // the same read a line later gives 0.
    EXPECT_EQ(port_in(0x08) & 0x0F, 0x02) << "terminal count of channel 1 in the status";
    EXPECT_EQ(port_in(0x08) & 0x0F, 0x00) << "reading the status clears it";
}

TEST_F(dma_controller_ports, auto_initialisation_reloads_the_block_and_stays_unmasked)
{
    fill(0x30000, 4);
    // With auto-initialisation the terminal count restores the programmed address and count
    // instead of masking the channel.
    program(all_channels[2], 0x30000, 2, single_read | auto_init_bit);
    // Five bytes are asked for and three come: one call does not run on into the reloaded block,
    // and the next call starts it from its first byte.
    EXPECT_EQ(take(2, 5), (std::vector<uint8_t>{1, 8, 15}))
        << "a transfer still ends at terminal count";
    EXPECT_EQ(read_pair(0x05), 2);
    EXPECT_EQ(take(2, 2), (std::vector<uint8_t>{1, 8}));
    EXPECT_EQ(machine_report_now().dma_masked, (std::vector<int>{0, 1, 3}));
}

TEST_F(dma_controller_ports, the_address_wraps_inside_its_64_kib_page)
{
    // Lists the physical addresses in the order the channel must visit them. The test plants A0h,
    // A1h, A2h and A3h there, so the bytes taken prove the order as well as the places.
    struct wrap_case {
        const char* name;
        uint32_t physical;
        uint8_t mode;
        std::vector<uint32_t> addresses;
    };
    const wrap_case cases[] = {
        {"increment past FFFFh", 0x2FFFE, single_read, {0x2FFFE, 0x2FFFF, 0x20000, 0x20001}},
        {"decrement past 0000h",
         0x50001,
         single_read | decrement_bit,
         {0x50001, 0x50000, 0x5FFFF, 0x5FFFE}},
    };
    for (const wrap_case& w : cases) {
        SCOPED_TRACE(w.name);
        machine_boot(simulated_config());
        std::vector<uint8_t> expected;
        for (size_t i = 0; i < w.addresses.size(); ++i) {
            arena_base()[w.addresses[i]] = static_cast<uint8_t>(0xA0 + i);
            expected.push_back(static_cast<uint8_t>(0xA0 + i));
        }
        // In the increment case this is 30000h, where a carry out of FFFFh would lead; 55h would
        // then turn up as the third byte.
        arena_base()[(w.physical & 0xF0000) + 0x10000] = 0x55;  // the next page: never read
        program(all_channels[3], w.physical, 3, w.mode);
        EXPECT_EQ(take(3, 4), expected);
        EXPECT_EQ(port_in(0x82), w.physical >> 16) << "no carry into the page register";
    }
}

// Bits 2-3 of the mode give the transfer type, and of its four values only memory to device (48h)
// lets a device take bytes.
TEST_F(dma_controller_ports, nothing_is_taken_unless_the_channel_is_unmasked_and_reads_memory)
{
    struct refusal {
        const char* name;
        uint8_t mode;
        bool unmask;
    };
    const refusal cases[] = {
        {"masked", single_read, false},
        {"write transfer (device to memory)", 0x44, true},
        {"verify transfer", 0x40, true},
        {"illegal transfer type", 0x4C, true},
    };
    fill(0x20000, 4);
    for (const refusal& r : cases) {
        SCOPED_TRACE(r.name);
        program(all_channels[1], 0x20000, 3, r.mode);
        // program ends by unmasking, so this case masks channel 1 again: 05h is bit 2 plus the
        // channel number.
        if (!r.unmask)
            port_out(0x0A, 0x05);
        EXPECT_TRUE(take(1, 4).empty());
        EXPECT_EQ(read_pair(0x03), 3) << "the count does not move";
    }
    // A channel number outside 0-3 gives an empty result too.
    EXPECT_TRUE(take(7, 4).empty()) << "no such channel";
}

// The steps build on one another: each starts from the masks the last one left, and the first from
// the boot state with all four set. Reordering them changes the expected lists.
TEST_F(dma_controller_ports, mask_registers)
{
    struct mask_step {
        uint16_t port;
        uint8_t value;
        std::vector<int> masked;
    };
    const mask_step steps[] = {
        {0x0A, 0x02, {0, 1, 3}},  // bit 2 clear unmasks the channel in bits 0-1
        {0x0A, 0x01, {0, 3}},       {0x0A, 0x06, {0, 2, 3}},  // bit 2 set masks it
        {0x0E, 0x00, {}},                                     // clear all masks
        {0x0F, 0x0A, {1, 3}},                                 // all four mask bits at once
        {0x0D, 0x00, {0, 1, 2, 3}},                           // master clear
    };
    for (const mask_step& s : steps) {
        port_out(s.port, s.value);
        EXPECT_EQ(machine_report_now().dma_masked, s.masked)
            << "after " << std::hex << s.value << " to " << s.port;
    }
}

TEST_F(dma_controller_ports, memory_above_the_arena_reads_as_a_floating_bus)
{
    // Page FFh is the highest the page register can hold and lies far above the arena, so both
    // bytes must come back as FFh without touching host memory.
    program(all_channels[0], 0xFF0000, 1);
    EXPECT_EQ(take(0, 2), (std::vector<uint8_t>{0xFF, 0xFF}));
}

TEST(dma_count_polling, an_unmoved_count_waits_only_in_real_time)
{
    // Twenty polls of a count that a transfer should move but nothing moves.
    const auto poll_unmoved = [] {
        // No device takes from the channel here, so the count stays at 100 through all the polls.
        program(all_channels[1], 0x20000, 100);
        for (int i = 0; i < 20; ++i)
            read_pair(0x03);
    };

    machine_boot(simulated_config());
    const uint64_t before = machine_time_us();
    poll_unmoved();
    // Nine writes by program and 40 reads cost 49 us at 1 us each; a single 1 ms wait would break
    // the limit of 100.
    EXPECT_LT(machine_time_us() - before, 100u) << "simulated time moves by the port accesses only";

    machine_config real = simulated_config();
    real.time = time_source::real;
    machine_boot(real);
    const auto start = std::chrono::steady_clock::now();
    poll_unmoved();
    // Steady time is used because the pause is a real sleep. Twenty polls give 19 pauses, as the
    // first has no earlier reading to compare with.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(19))
        << "each poll after the first sleeps about a millisecond";

    // A masked channel has no transfer pending: its count is read without a pause.
    port_out(0x0A, 0x05);
    int waits = 0;
    // Puts a counter in place of the sleep, so the rest of the test counts pauses instead of
    // timing them.
    pc().dma.set_unmoved_count_wait([&waits] { ++waits; });
    for (int i = 0; i < 20; ++i)
        read_pair(0x03);
    EXPECT_EQ(waits, 0);
    // Bit 2 clear unmasks channel 1, so its transfer is pending again with the count still
    // unmoved.
    port_out(0x0A, 0x01);
    for (int i = 0; i < 20; ++i)
        read_pair(0x03);
    // Each poll is two port reads, so a pause at both bytes would give 40. The first poll pauses
    // as well this time, the same count having been read before.
    EXPECT_EQ(waits, 20) << "at the first read of each pair";
}

}  // namespace

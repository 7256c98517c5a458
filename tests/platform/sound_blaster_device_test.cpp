// The Sound Blaster Pro compatible card through its ports: reset, answers, mixer, blocks,
// their timing on the simulated clock, the interrupt and what reaches the audio sink.
#include "sound_card_fixture.h"

#include <algorithm>

#include "platform/pc/machine_state.h"

namespace {

// The low 16 bits are zero, so the page register gets 2 and the blocks started here, at most 2002
// bytes, stay inside one 64 KiB DMA page.
constexpr uint32_t block_address = 0x20000;
constexpr uint8_t line5_bit = 0x20;

// Each test starts with the DSP reset, its ready byte already read and the speaker on. The start
// helpers fill memory, program the 8237 and then command the DSP; the tests then let virtual time
// pass and compare the sink, the report and the interrupt state with the times worked out from the
// time constant.
class sound_card : public testing::Test {
protected:
    void SetUp() override { boot(); }
    // Tests call this again for each case. It attaches the same sink without emptying it, so a
    // looping test must clear what an earlier case recorded.
    void boot(const card_settings& settings = {}, time_source time = time_source::simulated)
    {
        machine_boot(card_config(settings, time));
        machine_set_audio_sink(&sink);
        dsp = sound_card_ports(settings.port);
        dsp.reset();
        // Takes the AAh of the reset, so that a later answers() holds only what the test itself
        // caused.
        dsp.read();
        dsp.write(0xD1);
    }

    // The DSP's answers until none is waiting.
    std::vector<int> answers() const
    {
        std::vector<int> got;
        // The limit of 32 ends the loop even if the waiting bit never clears.
        while (dsp.byte_waiting() && got.size() < 32)
            got.push_back(port_in(dsp.port(0xA)));
        return got;
    }

    // A mono single-cycle block of `length` pattern bytes on channel 1 at the time constant.
    uint64_t start_mono(uint32_t length, uint8_t time_constant = 0xA6, uint8_t seed = 0)
    {
        fill_pattern(block_address, length, seed);
        dsp.write({0x40, time_constant});
        program_dma(1, block_address, length);
        // The DSP takes the length less one, low byte first: 1103 bytes give 1102 = 044Eh, sent as
        // 4Eh, 04h. A length of 0 would wrap to FFFFh.
        const uint16_t n = static_cast<uint16_t>(length - 1);
        dsp.write({0x14, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
        // Read right after the command's last byte; the timing tests take this as the moment of
        // the block's first byte.
        return machine_time_us();
    }

    // The stereo bit, 02h of mixer register 0Eh, is set before the block command because the card
    // looks at it when a block starts. Command 48h only gives the size; 91h starts the high-speed
    // block.
    uint64_t start_stereo(uint32_t length, uint8_t time_constant = 0xEA)
    {
        fill_pattern(block_address, length);
        dsp.mixer_write(0x0E, static_cast<uint8_t>(dsp.mixer_read(0x0E) | 0x02));
        dsp.write({0x40, time_constant});
        program_dma(1, block_address, length);
        const uint16_t n = static_cast<uint16_t>(length - 1);
        dsp.write({0x48, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0x91});
        return machine_time_us();
    }

    static void wait_ms(int ms)
    {
        for (int i = 0; i < ms; ++i)
            wait_1ms();
    }
    static bool line5_requested() { return (machine_pic().requests.master & line5_bit) != 0; }

    capture_sink sink;
    sound_card_ports dsp;
};

TEST_F(sound_card, reset_has_the_ready_byte_waiting_at_once_and_clears_a_half_sent_command)
{
    // Boots once more without the fixture's reset, to see the DSP before its first one.
    machine_boot(card_config());
    EXPECT_FALSE(dsp.byte_waiting()) << "nothing before the first reset";
    EXPECT_EQ(port_in(0x22C) & 0x80, 0) << "the DSP always takes a byte";
    dsp.reset();
    EXPECT_TRUE(dsp.byte_waiting()) << "the first status read after the reset sees AAh";
    EXPECT_EQ(port_in(0x22A), 0xAA);
    EXPECT_FALSE(dsp.byte_waiting());
    EXPECT_EQ(port_in(0x22A), 0xAA) << "with nothing new the last byte reads again";

    port_out(0x226, 1);
    EXPECT_FALSE(dsp.byte_waiting()) << "no answer while the reset line is held";
    // Writing 1 while the line is already held must not queue a second ready byte.
    port_out(0x226, 1);
    port_out(0x226, 0);
    EXPECT_EQ(answers(), (std::vector<int>{0xAA})) << "one reset, one ready byte";

    // Without the reset, the E1h below would be taken as the missing high length byte and give no
    // version answer.
    dsp.write({0x14, 0x10});  // a block command short of its last byte
    dsp.reset();
    dsp.write(0xE1);
    EXPECT_EQ(answers(), (std::vector<int>{0xAA, 0x03, 0x02}));
}

TEST_F(sound_card, commands_take_their_argument_bytes_and_answer)
{
    // E1h doubles as argument and probe. A command that takes too few bytes lets an argument E1h
    // run and answer a second version pair; one that takes too many swallows the final E1h and
    // leaves no answer.
    struct command_case {
        const char* name;
        std::vector<uint8_t> before;  // then E1h
        std::vector<int> answers;
    };
    const command_case cases[] = {
        {"version 3.02", {}, {0x03, 0x02}},
        {"time constant takes one byte", {0x40, 0xE1}, {0x03, 0x02}},
        {"direct output takes one byte", {0x10, 0xE1}, {0x03, 0x02}},
        {"silence block takes two bytes", {0x80, 0xE1, 0xE1}, {0x03, 0x02}},
        {"block size takes two bytes", {0x48, 0xE1, 0xE1}, {0x03, 0x02}},
        {"a byte that is no command takes none", {0x05}, {0x03, 0x02}},
        {"identification answers the complement", {0xE0, 0x5A}, {0xA5, 0x03, 0x02}},
        {"speaker status, off after reset", {0xD8}, {0x00, 0x03, 0x02}},
        {"speaker status, on", {0xD1, 0xD8}, {0xFF, 0x03, 0x02}},
        {"speaker on then off", {0xD1, 0xD3, 0xD8}, {0x00, 0x03, 0x02}},
    };
    for (const command_case& c : cases) {
        SCOPED_TRACE(c.name);
        dsp.reset();
        // Discards the ready byte, which would otherwise lead every expected list.
        answers();
        for (uint8_t b : c.before)
            dsp.write(b);
        dsp.write(0xE1);
        EXPECT_EQ(answers(), c.answers);
    }
}

TEST_F(sound_card, mixer_registers_read_back_and_report_changes_from_boot)
{
    EXPECT_EQ(dsp.mixer_read(0x0E) & 0x02, 0) << "mono at boot";
    EXPECT_TRUE(machine_report_now().mixer_changed.empty());
    std::vector<uint8_t> boot(256);
    for (int i = 0; i < 256; ++i)
        boot[i] = dsp.mixer_read(static_cast<uint8_t>(i));
    // The exclusive-or gives every register a different value, so a write landing in the wrong
    // register shows up on reading back.
    for (int i = 0; i < 256; ++i)
        dsp.mixer_write(static_cast<uint8_t>(i), static_cast<uint8_t>(i ^ 0x5A));
    std::vector<uint8_t> changed;
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(dsp.mixer_read(static_cast<uint8_t>(i)), i ^ 0x5A) << "register " << i;
        // A register whose boot value already equals its pattern does not count as changed.
        if ((i ^ 0x5A) != boot[i])
            changed.push_back(static_cast<uint8_t>(i));
    }
    EXPECT_EQ(machine_report_now().mixer_changed, changed);
    for (int i = 0; i < 256; ++i)
        dsp.mixer_write(static_cast<uint8_t>(i), boot[i]);
    // The report compares with the boot values; having been written is not enough to be listed.
    EXPECT_TRUE(machine_report_now().mixer_changed.empty()) << "written back as found";
}

TEST_F(sound_card, a_block_ends_after_its_bytes_at_the_dsp_rate)
{
    // byte_us is 256 less the time constant: A6h is 166, which gives 90 us and 1,000,000 / 90 =
    // 11111 bytes a second. In stereo two bytes make one sample, so EAh gives 22 us a byte but a
    // sample rate of 22727.
    struct timing_case {
        const char* name;
        uint8_t time_constant;
        uint32_t length;
        bool stereo;
        uint32_t byte_us;
        format_call format;
    };
    const timing_case cases[] = {
        {"11111 bytes/s mono, 1103 bytes", 0xA6, 1103, false, 90, {11111, 1}},
        {"22222 bytes/s mono, 600 bytes", 0xD3, 600, false, 45, {22222, 1}},
        {"45454 bytes/s stereo, 2000 bytes", 0xEA, 2000, true, 22, {22727, 2}},
        {"the slowest rate, 3 bytes", 0x00, 3, false, 256, {3906, 1}},
        {"one byte", 0xA6, 1, false, 90, {11111, 1}},
    };
    for (const timing_case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        const uint64_t start = c.stereo ? start_stereo(c.length, c.time_constant)
                                        : start_mono(c.length, c.time_constant);
        // The first byte goes at the start itself, so the last of n comes n - 1 ticks later: 1103
        // bytes at 90 us end 1102 * 90 = 99,180 us after the start.
        const uint64_t last_tick = start + uint64_t{c.length - 1} * c.byte_us;
        EXPECT_TRUE(machine_report_now().dsp_playing);
        const uint64_t done = poll_until_done(1, last_tick - start + 1000);
        ASSERT_NE(done, 0u) << "the block never ended";
        EXPECT_GE(done, last_tick) << "not before its last byte's tick";
        EXPECT_LE(done, last_tick + 4) << "found by the first poll after it";
        EXPECT_TRUE(line5_requested());
        EXPECT_FALSE(machine_report_now().dsp_playing);
        EXPECT_EQ(machine_report_now().audio_bytes, c.length);

        EXPECT_EQ(sink.formats, (std::vector<format_call>{c.format}));
        EXPECT_EQ(sink.all_bytes(), arena_bytes_at(block_address, c.length));
        ASSERT_FALSE(sink.runs.empty());
        EXPECT_EQ(sink.runs.front().start_us, start);
        uint64_t next = start;
        for (const played_run& run : sink.runs) {
            EXPECT_EQ(run.start_us, next) << "each run follows the last, one byte a tick";
            next = run.start_us + run.bytes.size() * c.byte_us;
        }
        // The next boot() attaches this same object, so old runs and formats would spoil the next
        // comparison.
        sink = capture_sink{};
    }
}

TEST_F(sound_card, the_count_moves_one_byte_per_tick)
{
    const uint64_t start = start_mono(1000, 0xA6);
    wait_ms(10);
    const uint64_t now = machine_time_us();
    const uint16_t count = dma_count(1);  // its poll point takes what is due by `now`
    // The 1 is the byte taken at the start. If exactly 10,000 us have passed, 111 + 1 = 112 bytes
    // are gone and the count, which began at 999, reads 887.
    const uint64_t taken = (now - start) / 90 + 1;
    EXPECT_EQ(count, 999 - taken);
}

TEST_F(sound_card, the_interrupt_comes_at_the_block_end_and_is_held_until_status_is_read)
{
    // Static because the handler captures nothing; set afresh below, since statics keep their
    // values if the test is repeated.
    static int served;
    static bool acknowledge;
    served = 0;
    acknowledge = true;
    set_vector(0x0D, [] {
        ++served;
        // Reading +0Eh drops the DSP's request; the write to port 20h only ends the interrupt at
        // the 8259. Both are needed before another block end can be served.
        if (acknowledge)
            port_in(0x22E);
        port_out(0x20, 0x20);
    });
    port_out(0x21, 0xB8 & ~line5_bit);

    start_mono(100);
    wait_ms(8);
    // The last byte falls 99 * 90 = 8910 us after the start, between the two waits.
    EXPECT_EQ(served, 0) << "100 bytes take 8.9 ms";
    wait_ms(2);
    EXPECT_EQ(served, 1);
    EXPECT_FALSE(pc().card->dsp().interrupt_pending());

    // A handler that does not read +0Eh leaves the DSP's request up: the next block end
    // makes no new edge at the 8259.
    acknowledge = false;
    start_mono(10);
    wait_ms(2);
    EXPECT_EQ(served, 2);
    EXPECT_TRUE(pc().card->dsp().interrupt_pending());
    start_mono(10);
    wait_ms(2);
    EXPECT_EQ(served, 2);
    // Lowers the request that the handler left up, so the third block's end makes an edge again.
    port_in(0x22E);
    start_mono(10);
    wait_ms(2);
    EXPECT_EQ(served, 3);
}

// A program waiting in 1 ms steps is interrupted when the block's last byte is taken, not at
// the end of the step: a handler that starts the next block there keeps the sound unbroken.
TEST_F(sound_card, a_block_end_inside_a_wait_is_served_at_the_last_bytes_tick)
{
    struct chain_case {
        const char* name;
        bool stereo;
        uint8_t time_constant;
        uint32_t length;
    };
    for (const chain_case& c :
         {chain_case{"mono 11 kHz", false, 0xA6, 333}, chain_case{"mono 22 kHz", false, 0xD3, 1001},
          chain_case{"stereo 22 kHz", true, 0xE9, 2002}}) {
        boot();
        static std::vector<uint64_t> served_at;
        static int blocks_left;
        static uint32_t length;
        static uint8_t mode;
        served_at.clear();
        // Four restarts after the first block make five blocks. The fifth interrupt finds 0 here
        // and starts nothing.
        blocks_left = 4;
        length = c.length;
        mode = c.stereo ? 0x48 : 0x14;
        set_vector(0x0D, [] {
            // Taken before any port access, so that the handler's own work cannot shift the
            // recorded time.
            served_at.push_back(machine_time_us());
            port_in(0x22E);
            if (blocks_left-- > 0) {
                program_dma(1, block_address, length);
                const uint16_t n = static_cast<uint16_t>(length - 1);
                // The handler cannot capture the fixture's helper, so it makes its own at the
                // default base 220h. The time constant is not sent again; the DSP keeps the one
                // from the first block.
                sound_card_ports dsp;
                dsp.write({mode, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
                if (mode == 0x48)
                    dsp.write(0x91);
            }
            port_out(0x20, 0x20);
        });
        port_out(0x21, 0xB8 & ~line5_bit);
        if (c.stereo)
            start_stereo(c.length, c.time_constant);
        else
            start_mono(c.length, c.time_constant);
        const uint64_t period = 256u - c.time_constant;
        // Time for all five blocks, rounded down to whole milliseconds, plus 5 to spare: 5 * 333 *
        // 90 us gives 149 + 5 = 154 ms.
        wait_ms(int(5 * c.length * period / 1000 + 5));

        ASSERT_EQ(served_at.size(), 5u) << c.name;
        ASSERT_FALSE(sink.runs.empty());
        const uint64_t first_byte_us = sink.runs.front().start_us;
        // With blocks joined without a gap, block b ends on byte (b + 1) * length of the whole
        // stream. For 333 bytes at 90 us, block 0 ends 332 * 90 = 29,880 us after the first byte
        // and block 1 ends 665 * 90 = 59,850 us after it.
        for (size_t block = 0; block < served_at.size(); ++block)
            EXPECT_EQ(served_at[block], first_byte_us + ((block + 1) * c.length - 1) * period)
                << c.name << ", block " << block;
        const machine_report report = machine_report_now();
        EXPECT_EQ(report.audio_idle, 0u) << c.name;
        EXPECT_EQ(report.audio_bytes, 5u * c.length) << c.name;
        uint64_t next_us = first_byte_us;
        for (const played_run& run : sink.runs) {
            EXPECT_EQ(run.start_us, next_us) << c.name;
            next_us = run.start_us + run.bytes.size() * period;
        }
        sink.runs.clear();
    }
}

TEST_F(sound_card,
       a_block_started_within_a_tick_follows_without_a_gap_and_a_late_one_counts_as_idle)
{
    start_mono(100, 0xA6, 1);
    ASSERT_NE(poll_until_done(1, 20'000), 0u);
    const uint64_t first_start = sink.runs.front().start_us;
    // The number of runs so far is the index of the next block's first run, however many runs a
    // block is split into.
    const size_t first_runs = sink.runs.size();
    start_mono(50, 0xA6, 2);  // well within the 90 us of the last byte
    ASSERT_NE(poll_until_done(1, 20'000), 0u);
    // The last byte came at 99 * 90, so the new block begins one tick later, at 9000 us, and not
    // at the moment it was commanded.
    EXPECT_EQ(sink.runs[first_runs].start_us, first_start + 100 * 90);
    EXPECT_EQ(machine_report_now().audio_idle, 0u);

    // Far longer than one 90 us tick, so the third block starts at its own command time and counts
    // as one idle gap.
    wait_ms(5);
    const size_t second_runs = sink.runs.size();
    const uint64_t late_start = start_mono(30, 0xA6, 3);
    ASSERT_NE(poll_until_done(1, 20'000), 0u);
    EXPECT_EQ(sink.runs[second_runs].start_us, late_start);
    const machine_report report = machine_report_now();
    EXPECT_EQ(report.audio_idle, 1u);
    EXPECT_EQ(report.audio_bytes, 180u);
    EXPECT_EQ(sink.all_bytes().size(), 180u);
}

TEST_F(sound_card, stereo_comes_from_the_mixer_at_the_block_start_and_high_speed_ignores_commands)
{
    const uint64_t start = start_stereo(1000);
    dsp.write(0xD0);              // no halt in high-speed mode
    dsp.write(0xD3);              // nor speaker off
    dsp.mixer_write(0x0E, 0x11);  // mono again, for the next block
    const uint64_t done = poll_until_done(1, 50'000);
    // Had the halt worked, the block would have stalled and the poll would have returned 0.
    EXPECT_GE(done, start + 999 * 22);
    EXPECT_LE(done, start + 999 * 22 + 4);
    EXPECT_TRUE(machine_report_now().speaker);
    EXPECT_EQ(sink.formats, (std::vector<format_call>{{22727, 2}}));

    start_mono(10, 0xEA);
    poll_until_done(1, 10'000);
    // The rate is rounded to the nearest: 1,000,000 / 22 = 45454.5 gives 45455 in mono, and half
    // of it, 22727.3, gives 22727 in stereo.
    EXPECT_EQ(sink.formats, (std::vector<format_call>{{22727, 2}, {45455, 1}}));
    dsp.write(0xD3);
    EXPECT_FALSE(machine_report_now().speaker) << "commands are taken again after the block";
}

TEST_F(sound_card, nothing_is_taken_from_a_channel_that_is_not_the_cards_or_not_ready)
{
    struct stall_case {
        const char* name;
        int channel;
        void (*after_programming)();
    };
    // 05h at port 0Ah sets the mask bit of channel 1. 45h at port 0Bh makes channel 1 write to
    // memory, where playing needs 49h, a read from memory.
    const stall_case cases[] = {
        {"another channel", 3, [] {}},
        {"masked", 1, [] { port_out(0x0A, 0x05); }},
        {"programmed to write memory", 1, [] { port_out(0x0B, 0x45); }},
    };
    for (const stall_case& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        fill_pattern(block_address, 100);
        dsp.write({0x40, 0xA6});
        program_dma(c.channel, block_address, 100);
        c.after_programming();
        dsp.write({0x14, 99, 0});
        // The 100 bytes would need under 9 ms, so 200 ms leaves no doubt that the block is
        // stalled.
        wait_ms(200);
        EXPECT_EQ(dma_count(c.channel), 99);
        EXPECT_FALSE(line5_requested());
        const machine_report report = machine_report_now();
        EXPECT_TRUE(report.dsp_playing) << "the block never ends";
        EXPECT_EQ(report.audio_bytes, 0u);
        EXPECT_TRUE(sink.runs.empty());
    }

    // Unmasked later, the channel serves the waiting DSP and the block runs to its end.
    port_out(0x0B, 0x49);
    // The machine is still the one from the last case, with the mode just changed from 45h to 49h.
    // Address and count are untouched, so the whole block is still to come.
    port_out(0x0A, 0x01);
    ASSERT_NE(poll_until_done(1, 20'000), 0u);
    EXPECT_EQ(sink.all_bytes(), arena_bytes_at(block_address, 100));
}

TEST_F(sound_card, halt_holds_the_block_and_continue_resumes_it)
{
    // 400 bytes last about 36 ms, so the halt after 10 ms falls inside the block.
    start_mono(400);
    wait_ms(10);
    dsp.write(0xD0);
    const uint16_t held = dma_count(1);
    wait_ms(50);
    EXPECT_EQ(dma_count(1), held);
    EXPECT_TRUE(machine_report_now().dsp_playing) << "a halted block is still in progress";
    dsp.write(0xD4);
    ASSERT_NE(poll_until_done(1, 50'000), 0u);
    EXPECT_EQ(sink.all_bytes(), arena_bytes_at(block_address, 400)) << "no byte lost or repeated";
}

TEST_F(sound_card, a_reset_ends_the_block_without_an_interrupt)
{
    start_mono(400);
    wait_ms(10);
    dsp.reset();
    // Longer than the rest of the block, so an interrupt that the reset failed to cancel would
    // have shown by now.
    wait_ms(50);
    EXPECT_FALSE(line5_requested());
    EXPECT_FALSE(machine_report_now().dsp_playing);
    EXPECT_EQ(answers(), (std::vector<int>{0xAA}));
}

TEST_F(sound_card, the_speaker_off_plays_silence)
{
    dsp.write(0xD3);
    start_mono(20);
    poll_until_done(1, 10'000);
    // 80h is the midpoint of unsigned 8-bit samples. The bytes are still fetched and counted; only
    // what reaches the sink is replaced.
    EXPECT_EQ(sink.all_bytes(), std::vector<uint8_t>(20, 0x80));
    sink.runs.clear();
    dsp.write(0xD1);
    start_mono(20);
    poll_until_done(1, 10'000);
    EXPECT_EQ(sink.all_bytes(), arena_bytes_at(block_address, 20));
    EXPECT_EQ(machine_report_now().audio_bytes, 40u) << "both blocks were played";
}

TEST_F(sound_card, the_card_answers_at_its_own_port_line_and_channel)
{
    struct setting_case {
        card_settings settings;
        uint8_t master_bit;
        uint8_t slave_bit;
    };
    const setting_case cases[] = {
        {{0x220, 5, 1}, 0x20, 0x00},
        {{0x240, 10, 3}, 0x04, 0x04},  // the slave's request shows on master line 2
        {{0x280, 7, 0}, 0x80, 0x00},
        {{0x260, 2, 2}, 0x04, 0x02},  // line 2 of the bus is line 9 on an AT
    };
    for (const setting_case& c : cases) {
        SCOPED_TRACE(c.settings.port);
        boot(c.settings);
        interrupts_off();  // the requests stay where the devices put them
        // Opens the slave's lines; a masked one would not pass its request on to the master.
        port_out(0xA1, 0x00);
        // With the card moved away, its usual address must float like any unclaimed port.
        if (c.settings.port != 0x220) {
            EXPECT_EQ(port_in(0x22A), 0xFF) << "nothing at 220h";
        }
        dsp.write(0xE1);
        EXPECT_EQ(answers(), (std::vector<int>{0x03, 0x02}));
        dsp.write({0x40, 0xA6});
        program_dma(c.settings.channel, block_address, 4);
        dsp.write({0x14, 3, 0});
        ASSERT_NE(poll_until_done(c.settings.channel, 5'000), 0u);
        EXPECT_EQ(machine_pic().requests.master, c.master_bit);
        EXPECT_EQ(machine_pic().requests.slave, c.slave_bit);
    }
}

TEST_F(sound_card, any_traffic_at_its_ports_leaves_it_answering_a_reset)
{
    // Bytes of every kind to the card, the 8237 and the page register, with time passing:
    // blocks of any length from anywhere, commands cut short, halts, high-speed mode.
    uint32_t state = 12345;
    const auto next = [&state] {
        // A fixed seed gives the same traffic on each run, so a failure can be repeated. The
        // result comes from bits 16 to 23 because the low bits of such a generator repeat after
        // short cycles.
        state = state * 1103515245u + 12345u;
        return static_cast<uint8_t>(state >> 16);
    };
    const uint8_t commands[] = {0x14, 0x14, 0x91, 0x48, 0x40, 0xD0, 0xD4, 0xD1, 0xE1, 0x10};
    // All four are for channel 1: a plain read, a read with auto-initialize, a read with falling
    // addresses, and a write to memory, which stalls the DSP.
    const uint8_t modes[] = {0x49, 0x59, 0x69, 0x45};
    const uint16_t ports[] = {0x224, 0x225, 0x226, 0x22A, 0x22E, 0x02, 0x03, 0x83, 0x08, 0x0C};
    for (int i = 0; i < 20000; ++i) {
        switch (next() % 8) {
        case 0:
            port_out(0x22C, commands[next() % std::size(commands)]);
            break;
        // Three times in four the byte is 0, which as a high length byte keeps blocks short enough
        // to finish.
        case 1:
            port_out(0x22C, next() % 4 == 0 ? next() : uint8_t{0});
            break;
        case 2:
            port_out(0x0B, modes[next() % std::size(modes)]);
            break;
        case 3:
            port_out(0x0A, next() % 4 == 0 ? 5 : 1);
            break;
        case 4:
            port_out(ports[next() % std::size(ports)], next());
            break;
        case 5:
            port_in(ports[next() % std::size(ports)]);
            break;
        case 6:
            dma_count(1);
            break;
        default:
            wait_1ms();
            break;
        }
    }
    const machine_report report = machine_report_now();
    EXPECT_GT(report.audio_bytes, 0u) << "some blocks were played";
    // Every byte counted as played must have reached the sink, even with blocks cut short by
    // resets.
    EXPECT_EQ(report.audio_bytes, sink.all_bytes().size());
    dsp.reset();
    dsp.write(0xE1);
    EXPECT_EQ(answers(), (std::vector<int>{0xAA, 0x03, 0x02}));
    EXPECT_FALSE(machine_report_now().dsp_playing);
}

TEST(sound_card_absent, leaves_its_ports_floating_and_reports_boot_state)
{
    machine_boot(simulated_config());
    // The reset that would bring AAh from a card; here the reads below find only a floating bus.
    port_out(0x226, 1);
    port_out(0x226, 0);
    EXPECT_EQ(port_in(0x22A), 0xFF);
    port_out(0x224, 0x0E);
    EXPECT_EQ(port_in(0x225), 0xFF);
    capture_sink sink;
    machine_set_audio_sink(&sink);
    const machine_report report = machine_report_now();
    EXPECT_TRUE(report.mixer_changed.empty());
    EXPECT_FALSE(report.speaker);
    EXPECT_FALSE(report.dsp_playing);
    EXPECT_EQ(report.audio_bytes, 0u);
}

TEST(sound_card_clock_sink, keeps_40_ms_queued_and_ends_the_block_when_its_last_byte_is_in)
{
    machine_boot(card_config({}, time_source::real));
    capture_sink sink;
    // The sink now sets the pace: the card feeds it according to its queued bytes, and play() adds
    // to them.
    sink.clock = true;
    machine_set_audio_sink(&sink);
    const sound_card_ports dsp;
    dsp.reset();
    dsp.read();
    dsp.write(0xD1);
    fill_pattern(block_address, 1103);
    dsp.write({0x40, 0xA6});
    program_dma(1, block_address, 1103);
    dsp.write({0x14, 0x4E, 0x04});
    // Counts the bytes handed over so far; each dma_count() below is a poll point that may hand
    // over more.
    const auto taken = [&sink] { return sink.all_bytes().size(); };

    // 40,000 / 90 gives 444 whole bytes, so the count falls from 1102 to 658.
    EXPECT_EQ(dma_count(1), 1102 - 444) << "40 ms at 90 us a byte";
    EXPECT_EQ(taken(), 444u);
    dma_count(1);
    EXPECT_EQ(taken(), 444u) << "nothing more while the device holds 40 ms";
    // Acts as a device that has played all but 100 bytes: 344 more bring it back to 444, and 444 +
    // 344 = 788.
    sink.queued = 100;
    dma_count(1);
    EXPECT_EQ(taken(), 788u);
    EXPECT_FALSE(pc().card->dsp().interrupt_pending());
    // With the queue empty, the remaining 1103 - 788 = 315 bytes fit under the limit of 444, so
    // the block ends and the count wraps to FFFFh.
    sink.queued = 0;
    EXPECT_EQ(dma_count(1), 0xFFFF);
    EXPECT_TRUE(pc().card->dsp().interrupt_pending()) << "the last byte has gone in";
    EXPECT_EQ(sink.all_bytes(), arena_bytes_at(block_address, 1103));
    EXPECT_EQ(sink.formats, (std::vector<format_call>{{11111, 1}}));
}

}  // namespace

// The player's own Sound Blaster driver against the virtual card, the 8237 and the 8259s,
// in this process: detection, the handler, rate and stereo, one block and its interrupt,
// and the card put back as found.
#include "sound_card_fixture.h"

#include "platform/pc/sb_mixer.h"
#include "sound/sound_blaster.h"

namespace {

// Kept at file scope because the installed handler is a plain function with no way to reach the
// fixture; boot() zeroes it for each case.
int interrupts_served;

// The driver's record as the program starts, for each case run in this process.
void fresh_driver_state() { sb_state = sb_state_record{0x220, 7, 1, 0, 1, 0, 0, {}, nullptr, 0}; }

// Runs as the driver's interrupt handler. The end-of-interrupt matters as much as the count:
// without it an 8259 holds the line in service and passes no further interrupt of the same or
// lower priority.
void count_and_end()
{
    ++interrupts_served;
    sb_dma_count_ack();
    sb_pic_eoi();
}

class player_driver : public testing::Test {
protected:
    void boot(const card_settings& card, const std::string& blaster)
    {
        machine_config config = card_config(card);
        config.environment = {{"BLASTER", blaster}};
        machine_boot(config);
        // Registered again after each boot, as the machine has just been set up anew. The sink
        // belongs to the fixture, so it outlives every case a test runs.
        machine_set_audio_sink(&sink);
        interrupts_served = 0;
        // The driver's record is a global that an earlier case has already filled in, so it goes
        // back to its starting values before detection reads the environment again.
        fresh_driver_state();
    }
    // Polls the count as the stream's hand-over does; the virtual time at FFFFh, or 0.
    static uint64_t drain(uint64_t limit_us)
    {
        // The limit is virtual time, and the loop does nothing but read the clock and the count,
        // so it relies on those polls to move the clock on. An 8237 count starts at length - 1 and
        // wraps to FFFFh after the last byte.
        const uint64_t give_up = machine_time_us() + limit_us;
        while (machine_time_us() < give_up)
            if (sb_dma_count() == 0xFFFF)
                return machine_time_us();
        return 0;
    }
    capture_sink sink;
};

TEST_F(player_driver, finds_the_card_plays_a_block_and_puts_everything_back)
{
    // byte_us is the whole-microsecond period the card can really keep, and format the rate that
    // results. 11025 Hz gives 1000000 / 11025 = 90 us, so 11111 Hz is heard. Stereo shares the
    // period between two channels: 1000000 / 44100 = 22 us a byte, or 45454 bytes a second and
    // 22727 Hz.
    struct block_case {
        const char* name;
        card_settings card;
        const char* blaster;
        uint32_t rate;
        uint16_t channels;
        uint16_t length;
        uint32_t byte_us;
        format_call format;
    };
    const block_case cases[] = {
        {"11025 Hz mono", {0x220, 5, 1}, "A220 I5 D1 T4", 11025, 1, 1103, 90, {11111, 1}},
        {"22050 Hz stereo on line 10, channel 3",
         {0x240, 10, 3},
         "A240 I10 D3 T4",
         22050,
         2,
         2940,
         22,
         {22727, 2}},
        {"8000 Hz mono, one byte", {0x220, 7, 0}, "A220 I7 D0", 8000, 1, 1, 125, {8000, 1}},
    };
    for (const block_case& c : cases) {
        SCOPED_TRACE(c.name);
        boot(c.card, c.blaster);
        ASSERT_EQ(sb_detect(), 1);
        EXPECT_EQ(sb_state.dsp_version, 302);
        EXPECT_TRUE(std::equal(std::begin(sb_state.saved_mixer), std::end(sb_state.saved_mixer),
                               sb_mixer::power_on_values().begin()));
        sb_install_handler(count_and_end);
        sb_speaker(1);
        uint32_t physical = 0;
        const far_pointer buffer = sb_alloc_dma_buffer(c.length, &physical);
        ASSERT_FALSE(far_is_null(buffer));
        fill_pattern(physical, c.length, 3);
        sb_set_rate(c.rate, c.channels);
        // One line covers both ways: mono must leave the mixer as it was, while stereo must have
        // changed it, since stereo is switched on through a mixer register.
        EXPECT_EQ(machine_report_now().mixer_changed.empty(), c.channels == 1);

        sb_start_dma(physical, c.length);
        const uint64_t start = machine_time_us();
        const uint64_t done = drain(200'000);
        ASSERT_NE(done, 0u);
        // The first byte goes out at once, so a block lasts length - 1 periods: 1102 * 90 = 99180
        // us, 2939 * 22 = 64658 us, and 0 for the single byte. All fit well inside the 200000 us
        // limit.
        const uint64_t last_tick = uint64_t{c.length - 1u} * c.byte_us;
        EXPECT_GE(done - start, last_tick);
        EXPECT_LE(done - start, last_tick + 20) << "the count is read within a few port accesses";
        current_drive();  // a poll point after the block end delivers the interrupt
        EXPECT_EQ(interrupts_served, 1);
        EXPECT_EQ(sink.formats, (std::vector<format_call>{c.format}));
        EXPECT_EQ(sink.all_bytes(), arena_bytes_at(physical, c.length));

        sb_remove_handler();
        sb_shutdown();
        const machine_report report = machine_report_now();
        EXPECT_TRUE(report.mixer_changed.empty());
        EXPECT_TRUE(report.vectors_changed.empty());
        EXPECT_EQ(report.pic_masks.master, report.pic_masks_boot.master);
        EXPECT_EQ(report.pic_masks.slave, report.pic_masks_boot.slave);
        EXPECT_FALSE(report.speaker);
        EXPECT_FALSE(report.dsp_playing);
        EXPECT_EQ(report.dma_masked, (std::vector<int>{0, 1, 2, 3}));
        EXPECT_EQ(report.audio_bytes, c.length);
        // Empties the capture so that the next case's formats and bytes are not compared together
        // with this one's.
        sink = capture_sink{};
    }
}

TEST_F(player_driver, finds_no_card_where_there_is_none)
{
    struct absent_case {
        const char* name;
        std::optional<card_settings> card;
        const char* blaster;
    };
    // The first case has a working card, but BLASTER points to 240h while it sits at 220h; the
    // second has no card at all. Both must fail in the same way, with no mixer values recorded as
    // saved.
    const absent_case cases[] = {
        {"another port", card_settings{0x220, 5, 1}, "A240 I5 D1"},
        {"no card in the machine", std::nullopt, "A220 I5 D1"},
    };
    for (const absent_case& c : cases) {
        SCOPED_TRACE(c.name);
        machine_config config = simulated_config();
        config.card = c.card;
        config.environment = {{"BLASTER", c.blaster}};
        machine_boot(config);
        fresh_driver_state();
        EXPECT_EQ(sb_detect(), 0);
        EXPECT_EQ(sb_state.mixer_saved, 0);
        EXPECT_LT(machine_time_us(), 1000u) << "100 tries of a few port reads";
    }
}

TEST_F(player_driver, a_card_on_another_channel_never_ends_the_block)
{
    // The card asks for bytes on channel 1 while the driver is told to program channel 3, so no
    // byte is ever transferred.
    boot({0x220, 5, 1}, "A220 I5 D3");
    ASSERT_EQ(sb_detect(), 1);
    sb_install_handler(count_and_end);
    uint32_t physical = 0;
    sb_alloc_dma_buffer(500, &physical);
    sb_set_rate(11025, 1);
    sb_start_dma(physical, 500);
    // 500 bytes would need about 45 ms at 90 us each, so giving up after 200 ms shows a stalled
    // transfer and not a slow one. The count then still holds its starting value, 500 - 1 = 499.
    EXPECT_EQ(drain(200'000), 0u);
    EXPECT_EQ(sb_dma_count(), 499);
    EXPECT_EQ(interrupts_served, 0);
    EXPECT_TRUE(machine_report_now().dsp_playing);
    sb_remove_handler();
    sb_shutdown();
    EXPECT_FALSE(machine_report_now().dsp_playing) << "the reset ends the waiting block";
}

}  // namespace

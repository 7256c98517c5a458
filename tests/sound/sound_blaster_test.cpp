#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "port_log.h"
#include "sound/sound_blaster.h"

namespace {

using port_writes = std::vector<std::pair<uint16_t, uint8_t>>;

struct blaster_case {
    const char* value;
    uint16_t port, irq, dma;
};

TEST(blaster, settings_are_read_letter_by_letter)
{
    const blaster_case cases[] = {
        {"A220 I5 D1 T4", 0x220, 5, 1},
        {"a240 i10 d3", 0x240, 10, 3},
        {"T6 H5", 0x220, 7, 1},  // no A, I or D: the defaults stand
        {"", 0x220, 7, 1},
        {"A2D0 I5", 0x2D0, 5, 0},  // the D inside the port's value starts a value
        {"I1A", 0x220, 1, 1},      // A with no number after it keeps its value
        {"A", 0x220, 7, 1},
        {"D 3", 0x220, 7, 3},  // leading blanks are skipped, as %d does
        {"A300I9D2", 0x300, 9, 2},
        {"A220 I5 D1 H5 P330 T6", 0x220, 5, 1},
    };
    for (const auto& c : cases) {
        sb_state = {0x220, 7, 1, 0, 1, 0, 0, {}, nullptr, 0};
        sb_parse_blaster(c.value);
        EXPECT_EQ(sb_state.port, c.port) << c.value;
        EXPECT_EQ(sb_state.irq, c.irq) << c.value;
        EXPECT_EQ(sb_state.dma, c.dma) << c.value;
    }
}

TEST(blaster, no_variable_means_no_card_and_no_port_touched)
{
    boot_simulated();
    port_log card;
    card.stand_on(0x200, 0x2FF);
    EXPECT_EQ(sb_detect(), 0);
    EXPECT_TRUE(card.writes.empty());
}

struct line_case {
    uint16_t irq;
    uint8_t vector;
    uint16_t mask_port;
    uint8_t mask_bit;
    port_writes eoi;
};

TEST(interrupt_line, vector_mask_and_end_of_interrupt)
{
    const line_case cases[] = {
        {5, 0x0D, 0x21, 0x20, {{0x20, 0x20}}},
        {7, 0x0F, 0x21, 0x80, {{0x20, 0x20}}},
        {10, 0x72, 0xA1, 0x04, {{0xA0, 0x20}, {0x20, 0x20}}},
        {15, 0x77, 0xA1, 0x80, {{0xA0, 0x20}, {0x20, 0x20}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.irq);
        boot_simulated();
        sb_state.irq = c.irq;
        EXPECT_EQ(sb_vector(), c.vector);

        port_log pic;
        pic.stand_on(0x20, 0x21);
        pic.stand_on(0xA0, 0xA1);
        pic.read_value = 0x00;
        sb_pic_enable_irq(c.irq, 0);
        pic.read_value = 0xFF;
        sb_pic_enable_irq(c.irq, 1);
        EXPECT_EQ(pic.writes, (port_writes{{c.mask_port, c.mask_bit},
                                           {c.mask_port, static_cast<uint8_t>(~c.mask_bit)}}));
        pic.read_value = c.mask_bit;
        EXPECT_EQ(sb_pic_irq_enabled(c.irq), 0);
        pic.read_value = static_cast<uint8_t>(~c.mask_bit);
        EXPECT_EQ(sb_pic_irq_enabled(c.irq), 1);

        pic.writes.clear();
        sb_pic_eoi();
        EXPECT_EQ(pic.writes, c.eoi);
    }
}

// The card's ports answer as a ready DSP: reads give 0, so the write handshake goes at once.
struct card_fixture {
    port_log card;
    port_log dma;

    card_fixture()
    {
        boot_simulated();
        sb_state = {0x220, 5, 1, 302, 1, 1, 0, {}, nullptr, 0};
        card.stand_on(0x220, 0x22F);
        dma.stand_on(0x00, 0x0F);
        dma.stand_on(0x80, 0x8F);
    }

    std::vector<uint8_t> dsp_bytes() const
    {
        std::vector<uint8_t> bytes;
        for (const auto& [port, value] : card.writes)
            if (port == 0x22C)
                bytes.push_back(value);
        return bytes;
    }
};

struct rate_case {
    uint32_t rate;
    uint16_t channels;
    uint8_t time_constant;
    uint8_t saved_0e, written_0e;
};

TEST(sample_rate, time_constant_and_stereo_bit)
{
    const rate_case cases[] = {
        {22050, 1, 0xD3, 0x13, 0x11}, {11025, 1, 0xA6, 0x11, 0x11}, {22050, 2, 0xEA, 0x11, 0x13},
        {8000, 1, 0x83, 0xFF, 0xFD},  {11025, 2, 0xD3, 0x00, 0x02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate * c.channels);
        card_fixture f;
        sb_state.saved_mixer[0x0E] = c.saved_0e;
        sb_set_rate(c.rate, c.channels);
        EXPECT_EQ(f.dsp_bytes(), (std::vector<uint8_t>{0x40, c.time_constant}));
        EXPECT_EQ(sb_state.channels, c.channels);
        const port_writes mixer(f.card.writes.begin(), f.card.writes.begin() + 2);
        EXPECT_EQ(mixer, (port_writes{{0x224, 0x0E}, {0x225, c.written_0e}}));
    }
}

struct block_case {
    uint16_t dma;
    uint16_t channels;
    uint32_t physical;
    uint16_t length;
    port_writes controller;
    std::vector<uint8_t> dsp;
};

TEST(block_start, programs_the_controller_and_the_dsp)
{
    const block_case cases[] = {
        {1,
         1,
         0x2A310,
         1,
         {{0x0A, 5},
          {0x0C, 0},
          {0x0B, 0x49},
          {0x02, 0x10},
          {0x02, 0xA3},
          {0x83, 0x02},
          {0x03, 0x00},
          {0x03, 0x00},
          {0x0A, 1}},
         {0x14, 0x00, 0x00}},
        {3,
         1,
         0x50000,
         48510,
         {{0x0A, 7},
          {0x0C, 0},
          {0x0B, 0x4B},
          {0x06, 0x00},
          {0x06, 0x00},
          {0x82, 0x05},
          {0x07, 0x7D},
          {0x07, 0xBD},
          {0x0A, 3}},
         {0x14, 0x7D, 0xBD}},
        {0,
         2,
         0x12345,
         4,
         {{0x0A, 4},
          {0x0C, 0},
          {0x0B, 0x48},
          {0x00, 0x45},
          {0x00, 0x23},
          {0x87, 0x01},
          {0x01, 0x03},
          {0x01, 0x00},
          {0x0A, 0}},
         {0x48, 0x03, 0x00, 0x91}},
        // More than two channels: the controller is set up, no command starts the DSP.
        {2,
         3,
         0x10000,
         2,
         {{0x0A, 6},
          {0x0C, 0},
          {0x0B, 0x4A},
          {0x04, 0x00},
          {0x04, 0x00},
          {0x81, 0x01},
          {0x05, 0x01},
          {0x05, 0x00},
          {0x0A, 2}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        card_fixture f;
        sb_state.dma = c.dma;
        sb_state.channels = c.channels;
        sb_start_dma(c.physical, c.length);
        EXPECT_EQ(f.dma.writes, c.controller);
        EXPECT_EQ(f.dsp_bytes(), c.dsp);
    }
}

TEST(dma_buffer, stays_inside_one64_ki_b_page)
{
    boot_simulated();
    // Bring the far heap to segment 1FF0h.
    const far_pointer first = far_alloc(16);
    ASSERT_EQ(first.segment, 0x1000);
    ASSERT_FALSE(far_is_null(far_alloc((0x1FF0 - 0x1001) * 16)));

    uint32_t physical = 0;
    EXPECT_TRUE(far_is_null(sb_alloc_dma_buffer(0, &physical)));
    // The refused request took nothing: the next block still starts at 1FF0h.
    const far_pointer moved = sb_alloc_dma_buffer(0x1000, &physical);
    EXPECT_EQ(moved.segment, 0x2000);
    EXPECT_EQ(moved.offset, 0);
    EXPECT_EQ(physical, 0x20000u);

    // The next block fits its page: it starts on the paragraph after its heap block.
    const uint32_t heap_next = 0x1FF0 + (0x1000 + 65792) / 16;
    const far_pointer kept = sb_alloc_dma_buffer(0x100, &physical);
    EXPECT_EQ(kept.segment, heap_next + 1);
    EXPECT_EQ(physical, (heap_next + 1) * 16);

    EXPECT_TRUE(far_is_null(sb_alloc_dma_buffer(0xFFFFFFFF, &physical)));
    EXPECT_TRUE(far_is_null(sb_alloc_dma_buffer(700000, &physical)));
}

TEST(detection, channel_or_line_out_of_range_is_no_card)
{
    const char* values[] = {"A220 I5 D4", "A220 I16 D1", "A220 I5 D7"};
    for (const char* value : values) {
        machine_config config;
        config.time = time_source::simulated;
        config.key_script.emplace();
        config.environment = {{"BLASTER", value}};
        machine_boot(config);
        sb_state = {0x220, 7, 1, 0, 1, 0, 0, {}, nullptr, 0};
        port_log card;
        card.stand_on(0x200, 0x2FF);
        EXPECT_EQ(sb_detect(), 0) << value;
        EXPECT_TRUE(card.writes.empty()) << value;
    }
}

}  // namespace

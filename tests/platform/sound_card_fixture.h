// A simulated machine with a sound card, port-level helpers for its DSP, and a sink that
// keeps what the card played.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "booted_machine.h"
#include "platform/pc/audio_sink.h"
#include "platform/pc/memory.h"

struct played_run {
    std::vector<uint8_t> bytes;
    uint64_t start_us;
};

struct format_call {
    uint32_t sample_rate;
    int channels;
    bool operator==(const format_call&) const = default;
};

class capture_sink : public audio_sink {
public:
    void set_format(uint32_t sample_rate, int channels) override
    {
        formats.push_back({sample_rate, channels});
    }
    void play(const uint8_t* samples, size_t count, uint64_t start_us) override
    {
        runs.push_back({std::vector<uint8_t>(samples, samples + count), start_us});
        // A device queues what it is given; a test drains it by setting `queued`.
        if (clock)
            queued += count;
    }
    bool is_clock() const override { return clock; }
    size_t queued_bytes() const override { return queued; }

    std::vector<uint8_t> all_bytes() const
    {
        std::vector<uint8_t> bytes;
        for (const played_run& run : runs)
            bytes.insert(bytes.end(), run.bytes.begin(), run.bytes.end());
        return bytes;
    }

    std::vector<format_call> formats;
    std::vector<played_run> runs;
    bool clock = false;
    size_t queued = 0;
};

inline machine_config card_config(const card_settings& card = {},
                                  time_source time = time_source::simulated)
{
    machine_config config = simulated_config();
    config.time = time;
    config.card = card;
    return config;
}

// The card's ports, from its base, driven as a program would.
class sound_card_ports {
public:
    explicit sound_card_ports(uint16_t base = 0x220) : base_(base) {}

    uint16_t port(uint16_t offset) const { return static_cast<uint16_t>(base_ + offset); }

    void reset() const
    {
        port_out(port(6), 1);
        port_out(port(6), 0);
    }
    void write(uint8_t value) const
    {
        for (int tries = 0; tries < 1000 && (port_in(port(0xC)) & 0x80); ++tries) {
        }
        port_out(port(0xC), value);
    }
    void write(std::initializer_list<uint8_t> bytes) const
    {
        for (uint8_t b : bytes)
            write(b);
    }
    bool byte_waiting() const { return (port_in(port(0xE)) & 0x80) != 0; }
    // The next answer, or -1 when none comes within a few hundred polls.
    int read() const
    {
        for (int tries = 0; tries < 500; ++tries)
            if (byte_waiting())
                return port_in(port(0xA));
        return -1;
    }
    void mixer_write(uint8_t index, uint8_t value) const
    {
        port_out(port(4), index);
        port_out(port(5), value);
    }
    uint8_t mixer_read(uint8_t index) const
    {
        port_out(port(4), index);
        return port_in(port(5));
    }

private:
    uint16_t base_;
};

struct dma_ports {
    uint16_t address;
    uint16_t count;
    uint16_t page;
};

inline dma_ports dma_ports_of(int channel)
{
    static constexpr uint16_t pages[4] = {0x87, 0x83, 0x81, 0x82};
    return {static_cast<uint16_t>(channel * 2), static_cast<uint16_t>(channel * 2 + 1),
            pages[channel & 3]};
}

// A single-cycle read block of `length` bytes on `channel`, unmasked.
inline void program_dma(int channel, uint32_t physical, uint32_t length)
{
    const dma_ports p = dma_ports_of(channel);
    const uint16_t n = static_cast<uint16_t>(length - 1);
    port_out(0x0A, static_cast<uint8_t>(channel | 4));
    port_out(0x0C, 0);
    port_out(0x0B, static_cast<uint8_t>(0x48 | channel));
    port_out(p.address, static_cast<uint8_t>(physical));
    port_out(p.address, static_cast<uint8_t>(physical >> 8));
    port_out(p.page, static_cast<uint8_t>(physical >> 16));
    port_out(p.count, static_cast<uint8_t>(n));
    port_out(p.count, static_cast<uint8_t>(n >> 8));
    port_out(0x0A, static_cast<uint8_t>(channel));
}

inline uint16_t dma_count(int channel)
{
    const uint16_t port = dma_ports_of(channel).count;
    const uint8_t low = port_in(port);
    return static_cast<uint16_t>(low | port_in(port) << 8);
}

// Polls the count as the driver does until the block is done or `limit_us` of virtual
// time has passed; gives the virtual time at which FFFFh was read, or 0.
inline uint64_t poll_until_done(int channel, uint64_t limit_us)
{
    const uint64_t give_up = machine_time_us() + limit_us;
    while (machine_time_us() < give_up)
        if (dma_count(channel) == 0xFFFF)
            return machine_time_us();
    return 0;
}

inline void fill_pattern(uint32_t physical, uint32_t length, uint8_t seed = 0)
{
    for (uint32_t i = 0; i < length; ++i)
        arena_base()[physical + i] = static_cast<uint8_t>(i * 13 + seed);
}

inline std::vector<uint8_t> arena_bytes_at(uint32_t physical, uint32_t length)
{
    return std::vector<uint8_t>(arena_base() + physical, arena_base() + physical + length);
}

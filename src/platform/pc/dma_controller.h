// The AT's first 8237A DMA controller: channels 0-3, byte transfers, at ports 00h-0Fh, with
// the page registers of its channels at 87h, 83h, 81h and 82h.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/pc/port_bus.h"

class dma_controller : public port_device {
public:
    static constexpr int channels = 4;
    static constexpr uint16_t page_ports[channels] = {0x87, 0x83, 0x81, 0x82};

    // Mode register bits 2-3: the transfer type.
    enum class transfer : uint8_t { verify = 0, write = 1, read = 2, illegal = 3 };

    struct channel_state {
        uint16_t base_address = 0;
        uint16_t base_count = 0;
        uint16_t address = 0;
        uint16_t count = 0;
        uint8_t page = 0;
        uint8_t mode = 0;
        bool masked = true;

        transfer type() const { return static_cast<transfer>((mode >> 2) & 3); }
        bool auto_init() const { return (mode & 0x10) != 0; }
        bool decrement() const { return (mode & 0x20) != 0; }
    };

    // A device on `channel` (0-3) reads up to `max` bytes from memory, as the chip's
    // transfers would give them: nothing while the channel is masked or not programmed to
    // read memory; at terminal count the transfer stops (and a single-cycle channel masks
    // itself), so fewer than `max` may come.
    size_t take(int channel, uint8_t* out, size_t max);

    // Called when a read of a count port finds the same count as the previous read of that
    // channel while a transfer is pending: a program spinning on a count that has not
    // moved. Real time uses it to pause instead of spinning.
    void set_unmoved_count_wait(std::function<void()> wait)
    {
        unmoved_count_wait_ = std::move(wait);
    }

    // Masked channels, ascending.
    std::vector<int> masked_channels() const;
    const channel_state& channel(int number) const { return channels_[number & 3]; }
    // The byte pointer: false selects the low byte of the next address or count access.
    bool flip_flop() const { return high_byte_; }

    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;

private:
    uint8_t read_register(int channel, bool count_register);
    void write_register(int channel, bool count_register, uint8_t value);
    uint8_t read_status();
    void master_clear();

    std::array<channel_state, channels> channels_{};
    bool high_byte_ = false;
    // Status register bits 0-3: terminal count reached since the last status read.
    uint8_t terminal_counts_ = 0;
    std::array<uint16_t, channels> last_count_read_{};
    std::array<bool, channels> count_read_before_{};
    std::function<void()> unmoved_count_wait_;
};

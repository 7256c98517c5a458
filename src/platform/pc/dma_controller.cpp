#include "platform/pc/dma_controller.h"

#include "platform/pc/memory.h"

namespace {

constexpr uint16_t status_or_command = 0x08;
constexpr uint16_t request_register = 0x09;
constexpr uint16_t single_mask = 0x0A;
constexpr uint16_t mode_register = 0x0B;
constexpr uint16_t clear_flip_flop = 0x0C;
constexpr uint16_t master_clear_port = 0x0D;  // read: the temporary register
constexpr uint16_t clear_all_masks = 0x0E;
constexpr uint16_t all_masks = 0x0F;

// The page register and the 16-bit address make a 24-bit ISA address; the arena holds the
// first 1 MiB and a little more, and nothing answers above it, so the bus floats high.
uint8_t memory_byte(uint32_t physical)
{
    return physical < arena_bytes ? arena_base()[physical] : uint8_t{0xFF};
}

int page_channel(uint16_t port)
{
    for (int channel = 0; channel < dma_controller::channels; ++channel)
        if (dma_controller::page_ports[channel] == port)
            return channel;
    return -1;
}

}  // namespace

size_t dma_controller::take(int channel, uint8_t* out, size_t max)
{
    if (channel < 0 || channel >= channels)
        return 0;
    channel_state& c = channels_[channel];
    if (c.masked || c.type() != transfer::read)
        return 0;
    size_t taken = 0;
    while (taken < max) {
        out[taken++] = memory_byte(uint32_t{c.page} << 16 | c.address);
        // The address counter is 16 bits: it wraps inside the page, which the chip never
        // carries into.
        c.address = static_cast<uint16_t>(c.decrement() ? c.address - 1 : c.address + 1);
        // Terminal count is the transfer that takes the count from 0 to FFFFh, so a count
        // of n moves n + 1 bytes.
        if (c.count-- == 0) {
            terminal_counts_ |= static_cast<uint8_t>(1u << channel);
            if (c.auto_init()) {
                c.address = c.base_address;
                c.count = c.base_count;
            } else {
                c.masked = true;
            }
            break;
        }
    }
    return taken;
}

std::vector<int> dma_controller::masked_channels() const
{
    std::vector<int> masked;
    for (int channel = 0; channel < channels; ++channel)
        if (channels_[channel].masked)
            masked.push_back(channel);
    return masked;
}

uint8_t dma_controller::read_register(int channel, bool count_register)
{
    channel_state& c = channels_[channel];
    if (count_register && !high_byte_) {
        // The first read of a pair: a count equal to the one seen at the last read means a
        // program polling a transfer that has not moved since.
        const bool pending = !c.masked;
        if (pending && count_read_before_[channel] && last_count_read_[channel] == c.count &&
            unmoved_count_wait_)
            unmoved_count_wait_();
    }
    const uint16_t value = count_register ? c.count : c.address;
    if (count_register) {
        last_count_read_[channel] = value;
        count_read_before_[channel] = true;
    }
    const uint8_t byte = static_cast<uint8_t>(high_byte_ ? value >> 8 : value);
    high_byte_ = !high_byte_;
    return byte;
}

void dma_controller::write_register(int channel, bool count_register, uint8_t value)
{
    channel_state& c = channels_[channel];
    // Writing the base register writes the current one with it.
    uint16_t& base = count_register ? c.base_count : c.base_address;
    if (high_byte_)
        base = static_cast<uint16_t>((base & 0x00FF) | value << 8);
    else
        base = static_cast<uint16_t>((base & 0xFF00) | value);
    (count_register ? c.count : c.address) = base;
    high_byte_ = !high_byte_;
}

uint8_t dma_controller::read_status()
{
    // Bits 4-7 would show requests pending on the channels' DREQ lines; the card's
    // requests are served at once, so none is ever seen waiting.
    const uint8_t status = terminal_counts_;
    terminal_counts_ = 0;
    return status;
}

void dma_controller::master_clear()
{
    for (channel_state& c : channels_)
        c.masked = true;
    high_byte_ = false;
    terminal_counts_ = 0;
}

uint8_t dma_controller::read(uint16_t port)
{
    if (port < status_or_command)
        return read_register(port >> 1, (port & 1) != 0);
    if (port == status_or_command)
        return read_status();
    if (page_channel(port) >= 0)
        return channels_[page_channel(port)].page;
    return 0xFF;
}

void dma_controller::write(uint16_t port, uint8_t value)
{
    if (port < status_or_command) {
        write_register(port >> 1, (port & 1) != 0, value);
        return;
    }
    if (const int channel = page_channel(port); channel >= 0) {
        channels_[channel].page = value;
        return;
    }
    switch (port) {
    case single_mask:
        channels_[value & 3].masked = (value & 0x04) != 0;
        break;
    case mode_register:
        channels_[value & 3].mode = value;
        break;
    case clear_flip_flop:
        high_byte_ = false;
        break;
    case master_clear_port:
        master_clear();
        break;
    case clear_all_masks:
        for (channel_state& c : channels_)
            c.masked = false;
        break;
    case all_masks:
        for (int channel = 0; channel < channels; ++channel)
            channels_[channel].masked = (value >> channel & 1) != 0;
        break;
    case status_or_command:  // the command register: the AT's settings stand
    case request_register:   // a software request has no device behind it: not modelled
    default:
        break;
    }
}

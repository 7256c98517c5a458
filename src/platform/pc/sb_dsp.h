// The Sound Blaster Pro's DSP, version 3.02: reset, the read buffer, the command bytes and
// its 8-bit DMA output with the interrupt at the end of each block.
//
// Commands carried out: 10h (direct output, its byte ignored), 14h lo hi (single-cycle
// output of lo + 256 hi + 1 bytes), 40h tc (time constant), 48h lo hi (block size for
// high speed), 91h (high-speed single-cycle output of that size), D0h (halt DMA), D1h
// (speaker on), D3h (speaker off), D4h (continue DMA), D8h (speaker status), E0h b
// (answers the complement of b), E1h (version: 03h, 02h). Other commands of the card are
// consumed with their argument bytes and ignored; a byte that is no command of the card
// is taken as one without arguments.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/pc/dsp_output.h"
#include "platform/pc/sb_mixer.h"

// The command bytes the DSP carries out or takes arguments for.
namespace dsp_command {
constexpr uint8_t direct_output = 0x10;
constexpr uint8_t single_cycle_output = 0x14;
constexpr uint8_t adpcm2_output = 0x16;
constexpr uint8_t adpcm2_output_reference = 0x17;
constexpr uint8_t single_cycle_input = 0x24;
constexpr uint8_t midi_output = 0x38;
constexpr uint8_t set_time_constant = 0x40;
constexpr uint8_t set_block_size = 0x48;
constexpr uint8_t adpcm4_output = 0x74;
constexpr uint8_t adpcm4_output_reference = 0x75;
constexpr uint8_t adpcm26_output = 0x76;
constexpr uint8_t adpcm26_output_reference = 0x77;
constexpr uint8_t silence_block = 0x80;
constexpr uint8_t high_speed_output = 0x91;
constexpr uint8_t halt_dma = 0xD0;
constexpr uint8_t speaker_on = 0xD1;
constexpr uint8_t speaker_off = 0xD3;
constexpr uint8_t continue_dma = 0xD4;
constexpr uint8_t speaker_status = 0xD8;
constexpr uint8_t identification = 0xE0;
constexpr uint8_t version = 0xE1;
constexpr uint8_t dma_identification = 0xE2;
constexpr uint8_t write_test_register = 0xE4;
}  // namespace dsp_command

class sb_dsp {
public:
    // Bit 7 of the status ports: set at +0Eh when a byte waits, clear at +0Ch when the
    // DSP takes a byte; the other bits read as ones.
    static constexpr uint8_t status_bit = 0x80;
    static constexpr uint8_t status_other_bits = 0x7F;
    static constexpr uint8_t ready_byte = 0xAA;
    static constexpr uint8_t version_major = 3;
    static constexpr uint8_t version_minor = 2;
    // The DSP comes up at 8000 bytes a second until a program sets its time constant.
    static constexpr uint8_t boot_time_constant = 0x83;

    sb_dsp(dsp_output& output, const sb_mixer& mixer, std::function<void()> raise_interrupt)
        : output_(output), mixer_(mixer), raise_interrupt_(std::move(raise_interrupt))
    {
    }

    // +6: the DSP resets as the line goes from 1 back to 0, and has its ready byte waiting
    // at once.
    void write_reset(uint8_t value);
    // +0Ah: the next byte the DSP has for the program; with none, the last one again.
    uint8_t read_data();
    // +0Ch read: bit 7 clear, the DSP takes a byte at once.
    uint8_t write_status() const { return status_other_bits; }
    // +0Eh: bit 7 set when a byte waits at +0Ah; acknowledges the 8-bit DMA interrupt.
    uint8_t read_status();
    // +0Ch write: a command or argument byte.
    void write(uint8_t value, uint64_t now_us);

    // Brings the output up to `now_us`; raises the interrupt when a block ends.
    void run_until(uint64_t now_us);
    // When the running block ends and raises the interrupt, if it will.
    uint64_t next_interrupt_us() const;

    bool speaker() const { return speaker_; }
    bool interrupt_pending() const { return interrupt_pending_; }
    uint8_t time_constant() const { return time_constant_; }
    bool high_speed() const { return high_speed_; }

private:
    void execute(uint64_t now_us);
    void answer(uint8_t value);
    void start_block(uint32_t length, uint64_t now_us);
    void set_speaker(bool on);

    dsp_output& output_;
    const sb_mixer& mixer_;
    std::function<void()> raise_interrupt_;

    bool reset_line_ = false;
    // The bytes waiting for the program at +0Ah. The DSP only ever has a few to give;
    // answers past the room are lost, so a program that never reads cannot grow it.
    std::array<uint8_t, 16> answers_{};
    int answer_count_ = 0;
    int answer_first_ = 0;
    uint8_t last_read_ = 0xFF;

    uint8_t command_ = 0;
    int arguments_wanted_ = 0;
    int argument_count_ = 0;
    std::array<uint8_t, 2> arguments_{};

    uint8_t time_constant_ = boot_time_constant;
    uint32_t high_speed_size_ = 1;
    bool high_speed_ = false;
    // The card boots, and resets, with its speaker off.
    bool speaker_ = false;
    bool interrupt_pending_ = false;
};

#include "platform/pc/sb_dsp.h"

namespace {

// Argument bytes of the card's commands that are consumed without effect: direct input
// and output, ADPCM and silence blocks, auto-initialised transfers, MIDI, the test and
// identification registers. Every other byte takes none.
int argument_bytes(uint8_t command)
{
    using namespace dsp_command;
    switch (command) {
    case direct_output:
    case midi_output:
    case set_time_constant:
    case identification:
    case dma_identification:
    case write_test_register:
        return 1;
    case single_cycle_output:
    case adpcm2_output:
    case adpcm2_output_reference:
    case single_cycle_input:
    case set_block_size:
    case adpcm4_output:
    case adpcm4_output_reference:
    case adpcm26_output:
    case adpcm26_output_reference:
    case silence_block:
        return 2;
    default:
        return 0;
    }
}

}  // namespace

void sb_dsp::write_reset(uint8_t value)
{
    const bool line = (value & 1) != 0;
    if (reset_line_ && !line) {
        output_.stop();
        high_speed_ = false;
        arguments_wanted_ = 0;
        argument_count_ = 0;
        answer_count_ = 0;
        interrupt_pending_ = false;
        set_speaker(false);
        answer(ready_byte);
    }
    reset_line_ = line;
}

void sb_dsp::answer(uint8_t value)
{
    if (answer_count_ == static_cast<int>(answers_.size()))
        return;
    answers_[(answer_first_ + answer_count_) % answers_.size()] = value;
    ++answer_count_;
}

uint8_t sb_dsp::read_data()
{
    if (answer_count_ > 0) {
        last_read_ = answers_[answer_first_];
        answer_first_ = (answer_first_ + 1) % static_cast<int>(answers_.size());
        --answer_count_;
    }
    return last_read_;
}

uint8_t sb_dsp::read_status()
{
    interrupt_pending_ = false;
    return answer_count_ > 0 ? static_cast<uint8_t>(status_bit | status_other_bits)
                             : status_other_bits;
}

void sb_dsp::set_speaker(bool on)
{
    speaker_ = on;
    output_.set_muted(!on);
}

void sb_dsp::write(uint8_t value, uint64_t now_us)
{
    // In high-speed mode the DSP takes no commands until the block has ended; only a
    // reset stops it earlier.
    if (high_speed_)
        return;
    if (arguments_wanted_ > argument_count_) {
        arguments_[argument_count_++] = value;
        if (argument_count_ == arguments_wanted_)
            execute(now_us);
        return;
    }
    command_ = value;
    argument_count_ = 0;
    arguments_wanted_ = argument_bytes(value);
    if (arguments_wanted_ == 0)
        execute(now_us);
}

void sb_dsp::start_block(uint32_t length, uint64_t now_us)
{
    output_.start_block(length, 256u - time_constant_, mixer_.stereo() ? 2 : 1, now_us);
}

void sb_dsp::execute(uint64_t now_us)
{
    const uint32_t length = uint32_t{arguments_[0]} + 256u * arguments_[1] + 1;
    arguments_wanted_ = 0;
    argument_count_ = 0;
    using namespace dsp_command;
    switch (command_) {
    case single_cycle_output:
        start_block(length, now_us);
        break;
    case set_time_constant:
        time_constant_ = arguments_[0];
        break;
    case set_block_size:
        high_speed_size_ = length;
        break;
    case high_speed_output:
        start_block(high_speed_size_, now_us);
        high_speed_ = true;
        break;
    case halt_dma:
        output_.pause();
        break;
    case speaker_on:
        set_speaker(true);
        break;
    case speaker_off:
        set_speaker(false);
        break;
    case continue_dma:
        output_.resume(now_us);
        break;
    case speaker_status:
        answer(speaker_ ? 0xFF : 0x00);
        break;
    case identification:
        answer(static_cast<uint8_t>(~arguments_[0]));
        break;
    case version:
        answer(version_major);
        answer(version_minor);
        break;
    default:
        break;
    }
}

uint64_t sb_dsp::next_interrupt_us() const
{
    return interrupt_pending_ ? UINT64_MAX : output_.block_end_us();
}

void sb_dsp::run_until(uint64_t now_us)
{
    if (!output_.run_until(now_us))
        return;
    high_speed_ = false;
    // The request line stays up until the program reads +0Eh; the 8259 is edge
    // triggered, so a block that ends meanwhile makes no new request.
    if (!interrupt_pending_) {
        interrupt_pending_ = true;
        raise_interrupt_();
    }
}

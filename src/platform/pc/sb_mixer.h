// The Sound Blaster Pro's mixer: an index register and a data register giving access to
// 256 byte registers. Register 0Eh is the output control: bit 1 set selects stereo.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class sb_mixer {
public:
    static constexpr uint8_t voice_volume = 0x04;
    static constexpr uint8_t microphone_volume = 0x0A;
    static constexpr uint8_t input_control = 0x0C;
    static constexpr uint8_t output_control = 0x0E;
    static constexpr uint8_t master_volume = 0x22;
    static constexpr uint8_t fm_volume = 0x26;
    static constexpr uint8_t cd_volume = 0x28;
    static constexpr uint8_t line_volume = 0x2E;
    static constexpr uint8_t stereo_bit = 0x02;

    sb_mixer();

    void select(uint8_t index) { index_ = index; }
    uint8_t selected() const { return index_; }
    uint8_t read() const { return registers_[index_]; }
    void write(uint8_t value) { registers_[index_] = value; }

    bool stereo() const { return (registers_[output_control] & stereo_bit) != 0; }
    uint8_t reg(uint8_t index) const { return registers_[index]; }
    // Register numbers whose value differs from the power-on value, ascending.
    std::vector<uint8_t> changed_since_boot() const;

    static std::array<uint8_t, 256> power_on_values();

private:
    std::array<uint8_t, 256> registers_;
    uint8_t index_ = 0;
};

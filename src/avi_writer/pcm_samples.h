// Wider PCM samples made the 8-bit unsigned ones a Sound Blaster plays (silence 80h): the
// top eight bits of the signed sample with the sign flipped, the rest dropped, as an 8-bit
// card's DAC would have taken them. A float sample (full scale -1.0 to 1.0) is first the
// 16-bit sample of the same level, so both forms of one sound give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace avi_writer {

constexpr uint8_t sample_from_16_bit(int16_t sample)
{
    return uint8_t((uint16_t(sample) >> 8) ^ 0x80);
}

// Levels past full scale are held at it; NaN is silence.
uint8_t sample_from_float(float sample);

// `count` signed 16-bit little-endian samples at `words` into `count` bytes at `to`.
void samples_from_16_bit(const uint8_t* words, size_t count, uint8_t* to);
// `count` 32-bit little-endian IEEE floats at `floats` into `count` bytes at `to`.
void samples_from_float(const uint8_t* floats, size_t count, uint8_t* to);

}  // namespace avi_writer

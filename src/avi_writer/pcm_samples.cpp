#include "avi_writer/pcm_samples.h"

#include <cmath>
#include <cstring>

namespace avi_writer {

uint8_t sample_from_float(float sample)
{
    if (std::isnan(sample))
        return 0x80;
    const float level = std::floor(sample * 32768.0f);
    if (level <= -32768.0f)
        return sample_from_16_bit(INT16_MIN);
    if (level >= 32767.0f)
        return sample_from_16_bit(INT16_MAX);
    return sample_from_16_bit(int16_t(level));
}

void samples_from_16_bit(const uint8_t* words, size_t count, uint8_t* to)
{
    for (size_t i = 0; i < count; ++i)
        to[i] = sample_from_16_bit(int16_t(uint16_t(words[2 * i] | words[2 * i + 1] << 8)));
}

void samples_from_float(const uint8_t* floats, size_t count, uint8_t* to)
{
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* b = floats + 4 * i;
        const uint32_t bits =
            uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
        float sample = 0;
        std::memcpy(&sample, &bits, sizeof sample);
        to[i] = sample_from_float(sample);
    }
}

}  // namespace avi_writer

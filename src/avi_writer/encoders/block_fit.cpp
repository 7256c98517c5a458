/*
 * Fits one or two colours to a group of pixels and measures how far off they are. two_means
 * proposes two centres; a caller can round them to colours it can store and pass those to assign,
 * which divides the pixels and sums the error. Errors are squared distances in the scale of the
 * channels passed in.
 */
#include "block_fit.h"

#include <cstdlib>

namespace avi_writer::block_fit {

long distance(const colour3& a, const colour3& b)
{
    long sum = 0;
    for (int c = 0; c < 3; ++c) {
        long d = a.v[c] - b.v[c];
        sum += d * d;
    }
    return sum;
}

colour3 rounded_mean(const colour3* pixels, size_t count)
{
    colour3 mean;
    if (count == 0)
        return mean;
    for (int c = 0; c < 3; ++c) {
        long sum = 0;
        for (size_t i = 0; i < count; ++i)
            sum += pixels[i].v[c];
        // Adds half the divisor to round to nearest: a sum of 7 over 2 pixels gives (14 + 2) / 4 =
        // 4. This holds for channel values that are not negative.
        mean.v[c] = int((2 * sum + long(count)) / (2 * long(count)));
    }
    return mean;
}

split assign(const colour3* pixels, size_t count, const colour3& first, const colour3& second)
{
    split s;
    for (size_t i = 0; i < count; ++i) {
        long to_first = distance(pixels[i], first);
        long to_second = distance(pixels[i], second);
        if (to_first <= to_second) {
            // The mask has 16 bits, so count must not exceed 16.
            s.first_mask = uint16_t(s.first_mask | 1u << i);
            s.error += to_first;
        } else {
            s.error += to_second;
        }
    }
    return s;
}

std::pair<colour3, colour3> two_means(const colour3* pixels, size_t count)
{
    if (count == 0)
        return {};
    const colour3 mean = rounded_mean(pixels, count);
    auto farthest_from = [&](const colour3& from) {
        size_t best = 0;
        for (size_t i = 1; i < count; ++i)
            if (distance(pixels[i], from) > distance(pixels[best], from))
                best = i;
        return pixels[best];
    };
    colour3 first = farthest_from(mean);
    colour3 second = farthest_from(first);
    // A few rounds settle a 16-pixel block; more change nothing worth the time.
    for (int round = 0; round < 4; ++round) {
        colour3 group[2][16];
        size_t sizes[2] = {0, 0};
        // The groups hold 16 pixels; any beyond that influence only the starting centres.
        for (size_t i = 0; i < count && i < 16; ++i) {
            int g = distance(pixels[i], first) <= distance(pixels[i], second) ? 0 : 1;
            group[g][sizes[g]++] = pixels[i];
        }
        // An empty group keeps its centre, since rounded_mean would return black. This happens
        // when all pixels are alike, as ties go to the first group.
        colour3 next_first = sizes[0] ? rounded_mean(group[0], sizes[0]) : first;
        colour3 next_second = sizes[1] ? rounded_mean(group[1], sizes[1]) : second;
        if (next_first == first && next_second == second)
            break;
        first = next_first;
        second = next_second;
    }
    return {first, second};
}

long allowed_block_error(unsigned quality)
{
    if (quality > 100)
        quality = 100;
    // 0.32 levels a channel for each point of quality below 100.
    const long below = long(100 - quality);
    // 1024 / 10000 is 0.32 squared. Quality 75 gives 48 x 625 x 1024 / 10000 = 3,072. Multiplying
    // first keeps the precision, and the largest product, 491,520,000, fits a 32-bit long.
    return 16 * 3 * below * below * 1024 / 10000;
}

bool within(const colour3* a, const colour3* b, size_t count, int tolerance)
{
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(a[i].v[c] - b[i].v[c]) > tolerance)
                return false;
    return true;
}

}  // namespace avi_writer::block_fit

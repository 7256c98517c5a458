// Reading back an 8-bit PCM WAVE file as the recorder writes it (audio.wav), checking every
// header field the format fixes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "riff_test_reader.h"
#include "test_files.h"

struct wave_file {
    uint16_t channels = 0;
    uint32_t rate = 0;
    std::vector<uint8_t> data;
};

inline wave_file read_wave(const std::filesystem::path& path)
{
    const std::vector<uint8_t> b = read_bytes(path);
    auto u32 = [&](size_t at) { return riff_test::le32(b, at); };
    auto u16 = [&](size_t at) { return riff_test::le16(b, at); };
    wave_file w;
    EXPECT_GE(b.size(), 44u) << path;
    if (b.size() < 44)
        return w;
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(u32(4), b.size() - 8) << "the RIFF size counts all after it, pad byte included";
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1) << "PCM";
    w.channels = u16(22);
    w.rate = u32(24);
    EXPECT_EQ(u32(28), w.rate * w.channels) << "bytes a second";
    EXPECT_EQ(u16(32), w.channels) << "bytes a frame";
    EXPECT_EQ(u16(34), 8) << "bits a sample";
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    const uint32_t size = u32(40);
    EXPECT_EQ(b.size(), 44 + size + (size & 1));
    if (b.size() >= 44 + size)
        w.data.assign(b.begin() + 44, b.begin() + 44 + size);
    if (size & 1) {
        EXPECT_EQ(b.back(), 0) << "the pad byte";
    }
    return w;
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/window/sdl_audio_sink.h"
#include "test_files.h"

namespace {

// Bytes that are never the silence the device plays around them.
std::vector<uint8_t> tone(size_t count, uint8_t shift)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t b = static_cast<uint8_t>(i * 7 + shift);
        bytes[i] = b == 0x80 ? 0x81 : b;
    }
    return bytes;
}

// SDL's disk driver writes what the device plays to a file, at the pace of a real one.
class disk_device : public testing::Test {
protected:
    void SetUp() override
    {
        output_ = scratch_folder("disk-audio") / "played.raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    }
    std::filesystem::path output_;
};

TEST_F(disk_device, plays_the_bytes_in_order_at_the_dsp_format_and_drains_them_at_the_end)
{
    std::string reason;
    std::unique_ptr<sdl_audio_sink> sink = sdl_audio_sink::open(&reason);
    ASSERT_NE(sink, nullptr) << reason;
    EXPECT_TRUE(sink->is_clock());
    sink->set_format(10989, 1);
    const std::vector<uint8_t> first = tone(2000, 1), second = tone(3000, 2);
    sink->play(first.data(), first.size(), 0);
    sink->play(second.data(), second.size(), 0);
    // Half a second of sound cannot have been heard yet; what is not heard is queued.
    const size_t queued = sink->queued_bytes();
    EXPECT_GT(queued, 2000u);
    EXPECT_LE(queued, first.size() + second.size());
    sink->finish();
    EXPECT_EQ(sink->queued_bytes(), 0u);

    std::vector<uint8_t> played = read_bytes(output_);
    played.erase(std::remove(played.begin(), played.end(), uint8_t{0x80}), played.end());
    std::vector<uint8_t> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_NE(std::search(played.begin(), played.end(), expected.begin(), expected.end()),
              played.end())
        << "played " << played.size() << " bytes other than silence";
}

TEST_F(disk_device, is_opened_anew_for_another_format)
{
    std::string reason;
    std::unique_ptr<sdl_audio_sink> sink = sdl_audio_sink::open(&reason);
    ASSERT_NE(sink, nullptr) << reason;
    sink->set_format(10989, 1);
    sink->set_format(22222, 2);
    const std::vector<uint8_t> stereo = tone(4000, 3);
    sink->play(stereo.data(), stereo.size(), 0);
    sink->finish();
    std::vector<uint8_t> played = read_bytes(output_);
    played.erase(std::remove(played.begin(), played.end(), uint8_t{0x80}), played.end());
    EXPECT_NE(std::search(played.begin(), played.end(), stereo.begin(), stereo.end()),
              played.end());
}

TEST(audio_device, that_cannot_be_had_is_refused_with_a_reason)
{
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::string reason;
    EXPECT_EQ(sdl_audio_sink::open(&reason), nullptr);
    EXPECT_FALSE(reason.empty());
}

}  // namespace

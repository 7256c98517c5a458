// Nanoseconds per 320 x 200 frame for each renderer, on frames that make every renderer
// do its full work (no skipped blocks, no runs that cover half the screen at once).
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "avi/headers.h"
#include "avi/movie_state.h"
#include "platform/platform.h"
#include "video/dither_tables.h"
#include "video/renderers.h"

namespace {

constexpr uint16_t width = 320;
constexpr uint16_t height = 200;

std::vector<uint8_t> frame_buffer_storage(0x30000);

void set_up(uint16_t bit_count, const std::vector<uint8_t>& data, bool gray = false,
            bool dither = false)
{
    movie_state = movie_state_record{};
    movie_state.frame_width = width;
    movie_state.frame_height = height;
    movie_state.bit_count = bit_count;
    movie_state.gray_mode = gray;
    movie_state.dither_mode = dither;
    centre_picture();
    std::memcpy(frame_buffer_storage.data(), data.data(), data.size());
    movie_state.frame_buffer = frame_buffer_storage.data();
    movie_state.frame_buffer_room = 0x30000;
    movie_state.chunk_length = static_cast<uint32_t>(data.size());
    build_dither_tables();
}

std::vector<uint8_t> random_bytes(size_t count)
{
    std::mt19937 random(12345);
    std::vector<uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// MS Video 1: every block coded, one-, two- and eight-colour blocks in turn.
std::vector<uint8_t> msvc_frame(bool eight_bit)
{
    std::vector<uint8_t> data;
    std::mt19937 random(7);
    auto word = [&](uint16_t w) {
        data.push_back(static_cast<uint8_t>(w));
        data.push_back(static_cast<uint8_t>(w >> 8));
    };
    for (int block = 0; block < (width / 4) * (height / 4); ++block) {
        const uint16_t flags = static_cast<uint16_t>(random() & 0x7FFF);
        switch (block % 3) {
        case 0:
            word(eight_bit ? 0x8012 : 0x8000 | (random() & 0x3FF));
            break;
        case 1:
            word(flags);
            for (int i = 0; i < 2; ++i)
                eight_bit ? data.push_back(static_cast<uint8_t>(random()))
                          : word(static_cast<uint16_t>(random() & 0x7FFF));
            break;
        default:
            word(eight_bit ? static_cast<uint16_t>(0x9000 | (flags & 0x0FFF)) : flags);
            for (int i = 0; i < 8; ++i)
                eight_bit
                    ? data.push_back(static_cast<uint8_t>(random()))
                    : word(static_cast<uint16_t>((random() & 0x7FFF) | (i == 0 ? 0x8000 : 0)));
        }
    }
    word(0);
    return data;
}

// RLE8: each row alternates short encoded runs and absolute runs.
std::vector<uint8_t> rle_frame()
{
    std::vector<uint8_t> data;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 40) {
            data.insert(data.end(), {20, static_cast<uint8_t>(x + y)});
            data.insert(data.end(), {0, 20});
            for (int i = 0; i < 20; ++i)
                data.push_back(static_cast<uint8_t>(i * y));
        }
        data.insert(data.end(), {0, 0});
    }
    data.insert(data.end(), {0, 1});
    return data;
}

template <void (*draw)()>
void run(benchmark::State& state, uint16_t bit_count, std::vector<uint8_t> data, bool gray = false,
         bool dither = false)
{
    set_up(bit_count, data, gray, dither);
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(screen_memory[32000]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_dib8(benchmark::State& s) { run<draw_dib>(s, 8, random_bytes(64000)); }
void BM_dib16(benchmark::State& s) { run<draw_dib>(s, 16, random_bytes(128000)); }
void BM_dib16_dither(benchmark::State& s)
{
    run<draw_dib>(s, 16, random_bytes(128000), false, true);
}
void BM_dib24(benchmark::State& s) { run<draw_dib>(s, 24, random_bytes(192000)); }
void BM_dib24_dither(benchmark::State& s)
{
    run<draw_dib>(s, 24, random_bytes(192000), false, true);
}
void BM_msvc8(benchmark::State& s) { run<draw_msvc8>(s, 8, msvc_frame(true)); }
void BM_msvc16(benchmark::State& s) { run<draw_msvc16>(s, 16, msvc_frame(false)); }
void BM_msvc16_gray(benchmark::State& s) { run<draw_msvc16_gray>(s, 16, msvc_frame(false), true); }
void BM_msvc16_dither(benchmark::State& s)
{
    run<draw_msvc16_dither>(s, 16, msvc_frame(false), false, true);
}
void BM_rle8(benchmark::State& s) { run<draw_rle8>(s, 8, rle_frame()); }
void BM_yvu9_color(benchmark::State& s) { run<draw_yvu9_color>(s, 9, random_bytes(72000)); }
void BM_yvu9_dither(benchmark::State& s)
{
    run<draw_yvu9_color>(s, 9, random_bytes(72000), false, true);
}
void BM_yvu9_gray(benchmark::State& s) { run<draw_yvu9_gray>(s, 9, random_bytes(72000), true); }

}  // namespace

BENCHMARK(BM_dib8);
BENCHMARK(BM_dib16);
BENCHMARK(BM_dib16_dither);
BENCHMARK(BM_dib24);
BENCHMARK(BM_dib24_dither);
BENCHMARK(BM_msvc8);
BENCHMARK(BM_msvc16);
BENCHMARK(BM_msvc16_gray);
BENCHMARK(BM_msvc16_dither);
BENCHMARK(BM_rle8);
BENCHMARK(BM_yvu9_color);
BENCHMARK(BM_yvu9_dither);
BENCHMARK(BM_yvu9_gray);

BENCHMARK_MAIN();

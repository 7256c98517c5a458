#include "sound/audio_stream.h"

#include <cstdio>

#include "avi/movie_state.h"
#include "avi/riff_reader.h"
#include "driver/exits.h"
#include "driver/messages.h"
#include "platform/time_of_day.h"
#include "sound/audio_stream_setup.h"
#include "sound/sound_blaster.h"
#include "video/screen.h"

audio_stream_record audio_stream;

namespace {

// Each half holds under 60000 bytes of chunks and 16 spare bytes behind them.
constexpr uint32_t half_limit = 60000;
constexpr uint32_t spare_bytes = 16;
constexpr uint16_t block_done = 0xFFFF;
// A count that has not moved for this long belongs to a transfer that will not move: a
// card on another DMA channel, or one that never got its command. A byte takes at most
// a quarter of a millisecond at the slowest rate the DSP knows.
constexpr uint32_t stalled_ms = 100;

uint32_t half_room() { return audio_stream.audio_buffer_size + spare_bytes; }

// Waits until the block in progress has been played out, or until its count stops
// moving. The DSP's interrupt is acknowledged on the way, since the main line may be
// waiting with the card's line masked.
void wait_for_block_end()
{
    // Before the first block the count register holds whatever was last written to it (the
    // power-on self test leaves 0000h): nothing to wait for.
    if (!audio_stream.block_started)
        return;
    uint16_t count = sb_dma_count_ack();
    uint32_t since = clock_ms();
    while (count != block_done) {
        const uint16_t now = sb_dma_count_ack();
        if (now != count) {
            count = now;
            since = clock_ms();
        } else if (clock_ms() - since >= stalled_ms) {
            return;
        }
    }
}

// The main line's own hand-overs and stores run with the card's line masked, so that a
// block end cannot fall between its test of queue_busy and its reset; a block end meanwhile
// is served by the handler as soon as the line is unmasked.
void mask_card_line() { sb_pic_enable_irq(sb_state.irq, 0); }
void unmask_card_line() { sb_pic_enable_irq(sb_state.irq, 1); }

// The main line's hand-over. From the first one on, the stream is past its priming and
// every later half is handed over full, even when this one held only empty chunks.
void hand_over()
{
    audio_stream.submit_threshold = audio_stream.chunks_per_buffer;
    submit_audio_block();
}

// The least x >= 0 with lo <= (a * x) mod m <= hi, for 0 < lo <= hi < m and 0 <= a < m;
// -1 when there is none. Euclid's descent: when no multiple of a falls in [lo, hi]
// itself, the count y of times a * x wraps past m is the least y whose (m * y) mod a
// falls in the matching range below a, the same question on (m mod a, a).
int64_t first_multiple_in(uint64_t a, uint64_t m, uint64_t lo, uint64_t hi)
{
    if (a == 0)
        return -1;
    const uint64_t x = (lo + a - 1) / a;
    if (x * a <= hi)
        return static_cast<int64_t>(x);
    const uint64_t q = lo / a;  // hi / a too: no multiple of a lies between them
    const int64_t y = first_multiple_in(m % a, a, a - (hi - q * a), a - (lo - q * a));
    if (y < 0)
        return -1;
    // ceil((m * y + lo) / a) in 64 bits (the 16-bit build has no wider type): with
    // m = whole * a + part it is whole * y + ceil((part * y + lo) / a), and y < a < 2^32
    // keeps part * y + lo + a - 1 below 2^64.
    const uint64_t whole = m / a;
    const uint64_t part = m % a;
    const uint64_t count = static_cast<uint64_t>(y);
    return static_cast<int64_t>(whole * count + (part * count + lo + a - 1) / a);
}

// How many times `while (size >= half_limit) size -= suggested` runs in 32-bit unsigned
// arithmetic, where a large suggested size wraps the subtraction around. Step k leaves
// size - k * suggested (mod 2^32), below half_limit exactly when k * suggested (mod 2^32)
// lies in [size - half_limit + 1, size]. The loop always ends: size is 3 * F * suggested,
// a multiple of the highest power of 2 dividing suggested, and so is 0, which it reaches
// at the latest.
uint32_t reducing_steps(uint32_t size, uint32_t suggested)
{
    if (size < half_limit)
        return 0;
    const int64_t steps =
        first_multiple_in(suggested, uint64_t{1} << 32, size - half_limit + 1, size);
    return steps < 0 ? 0 : static_cast<uint32_t>(steps);
}

}  // namespace

void size_audio_halves(uint32_t suggested, uint32_t initial_frames)
{
    audio_stream_record& a = audio_stream;
    a.audio_buffer_size = suggested * initial_frames;
    a.fill_bytes = 0;
    a.fill_chunks = 0;
    a.submit_threshold = a.chunks_per_buffer = static_cast<uint16_t>(initial_frames);
    a.audio_buffer_size *= 3;
    a.chunks_per_buffer = static_cast<uint16_t>(a.chunks_per_buffer * 3);
    // A chunk at a time off the half until it is under half_limit bytes: the steps the
    // loop would take, counted at once, with the loop's wrapping arithmetic.
    const uint32_t steps = reducing_steps(a.audio_buffer_size, suggested);
    a.audio_buffer_size -= steps * suggested;
    a.chunks_per_buffer = static_cast<uint16_t>(a.chunks_per_buffer - steps);
    if (a.chunks_per_buffer < a.submit_threshold)
        a.submit_threshold = a.chunks_per_buffer;
}

bool take_pending_audio_format()
{
    const bool pending = audio_stream.format_pending != 0;
    audio_stream.format_pending = 0;
    return pending;
}

void close_audio_stream()
{
    stop_audio();
    movie_state.sound_active = 0;
}

bool serves_audio_chunk(const char* fourcc)
{
    const audio_stream_record& a = audio_stream;
    return a.audio_streams < 2 ||
           (fourcc[0] == a.served_stream[0] && fourcc[1] == a.served_stream[1]);
}

void open_audio_stream(uint16_t stream_number)
{
    if (audio_stream.audio_streams < 0xFFFF)
        ++audio_stream.audio_streams;
    // A second audio stream would install the handler over itself: only the first plays.
    if (audio_stream.stream_opened)
        return;
    audio_stream.stream_opened = 1;
    audio_stream.format_pending = 1;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(stream_number & 0xFF));
    audio_stream.served_stream[0] = digits[0];
    audio_stream.served_stream[1] = digits[1];

    const avi_stream_header& header = movie_state.stream_header;
    size_audio_halves(header.suggested_buffer_size, header.initial_frames);
    // Halves that come out empty (F = 0, S = 0, S of 60000 or more) could never start a
    // block: the sound stays off and the card is left alone.
    if (audio_stream.audio_buffer_size == 0 || audio_stream.chunks_per_buffer == 0)
        return;

    if (!sb_detect())
        return;
    if (movie_state.no_sound)
        return;
    sb_install_handler(audio_irq_handler);
    movie_state.sound_active = 1;
    sb_speaker(1);
    audio_stream_record& a = audio_stream;
    a.audio_buffer[0] =
        sb_alloc_dma_buffer(a.audio_buffer_size + spare_bytes, &a.audio_buffer_phys[0]);
    a.audio_buffer[1] =
        sb_alloc_dma_buffer(a.audio_buffer_size + spare_bytes, &a.audio_buffer_phys[1]);
    if (far_is_null(a.audio_buffer[0]) || far_is_null(a.audio_buffer[1])) {
        restore_text_mode();
        print_message("can't allocate %ld bytes for audio buffer ...",
                      static_cast<long>(static_cast<int32_t>(2 * a.audio_buffer_size)));
        fatal_exit(5);
    }
}

void queue_audio_chunk(movie_file* file, uint32_t length)
{
    const uint32_t occupied = even_size(length);
    if (!movie_state.sound_active) {
        skip_chunk(file, length);
        return;
    }
    audio_stream_record& a = audio_stream;
    mask_card_line();
    a.queue_busy = 1;
    // A chunk is never written beyond the half's room: one larger than a whole half is
    // passed over, and a half too full for the next chunk goes to the card first.
    if (occupied > half_room()) {
        a.queue_busy = 0;
        unmask_card_line();
        skip_chunk(file, length);
        return;
    }
    if (a.fill_bytes + occupied > half_room())
        hand_over();
    movie_read(file, far_bytes(a.audio_buffer[a.fill_half]) + a.fill_bytes, occupied);
    // The pad byte of an odd chunk lands behind its data; the next chunk overwrites it.
    a.fill_bytes = static_cast<uint16_t>(a.fill_bytes + length);
    ++a.fill_chunks;
    if (a.fill_chunks == a.submit_threshold || a.queue_busy == 0)
        hand_over();
    a.queue_busy = 0;
    unmask_card_line();
}

void submit_audio_block()
{
    if (!movie_state.sound_active)
        return;
    audio_stream_record& a = audio_stream;
    wait_for_block_end();
    // A half of zero-length chunks only: the DSP is told length - 1, so no block of 0
    // bytes can be sent. The half starts over.
    if (a.fill_bytes == 0) {
        a.fill_chunks = 0;
        return;
    }
    sb_start_dma(a.audio_buffer_phys[a.fill_half], a.fill_bytes);
    a.block_started = 1;
    a.fill_bytes = 0;
    a.fill_chunks = 0;
    a.fill_half = static_cast<uint16_t>(1 - a.fill_half);
}

void audio_irq_handler()
{
    audio_stream_record& a = audio_stream;
    // A count that is not FFFFh means the block this interrupt announced has been followed
    // by another already (the main line handed a half over while the line was masked).
    if (sb_dma_count_ack() == block_done && a.fill_bytes != 0) {
        if (a.queue_busy)
            a.queue_busy = 0;
        else
            submit_audio_block();
    }
    sb_pic_eoi();
}

void finish_audio()
{
    if (!movie_state.sound_active)
        return;
    if (movie_state.break_requested) {
        sb_reset_dsp();
        sb_halt_dma();
    } else {
        // The block in progress plays out; at its end the handler starts the last, partly
        // filled half, if the movie left one, and that one plays out too.
        wait_for_block_end();
        if (audio_stream.fill_bytes != 0) {
            mask_card_line();
            submit_audio_block();
            unmask_card_line();
        }
        wait_for_block_end();
    }
    sb_remove_handler();
    sb_shutdown();
}

void stop_audio()
{
    if (!movie_state.sound_active)
        return;
    sb_remove_handler();
    sb_shutdown();
}

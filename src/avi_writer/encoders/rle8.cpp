/*
 * Writes palette pictures as RLE8, coding only what differs from the previous frame. encode walks
 * the rows from the bottom, takes the changed stretches of each, moves the pen to them with
 * put_delta and writes them with put_rle8_pixels. previous_ holds the last picture encoded, so
 * frames have to be encoded in playing order.
 */
#include "avi_writer/encoders/rle8.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "avi_writer/avi_headers.h"

namespace avi_writer {

namespace {

// Counts and delta distances are each stored in one byte.
constexpr size_t max_run = 255;
// A stretch of unchanged pixels this short costs less written out than passed over with
// a four-byte delta.
constexpr uint32_t shortest_delta = 5;

// Needs from < count. The result is 1..255, so callers that step by it always advance.
size_t run_length(const uint8_t* pixels, size_t count, size_t from)
{
    size_t n = 1;
    while (from + n < count && n < max_run && pixels[from + n] == pixels[from])
        ++n;
    return n;
}

// Splits distances over 255: 300 right and 2 up become the deltas (255, 2) and (45, 0). Writes
// nothing when both are zero.
void put_delta(bytes& out, uint32_t right, uint32_t up)
{
    while (right > 0 || up > 0) {
        uint8_t dx = uint8_t(std::min<uint32_t>(right, max_run));
        uint8_t dy = uint8_t(std::min<uint32_t>(up, max_run));
        out.insert(out.end(), {0, 2, dx, dy});
        right -= dx;
        up -= dy;
    }
}

// Columns from begin up to but not including end.
struct stretch {
    uint32_t begin, end;
};

// The changed stretches of a row, with short unchanged gaps between them written through.
std::vector<stretch> changed_stretches(const uint8_t* now, const uint8_t* before, uint32_t width)
{
    std::vector<stretch> out;
    uint32_t x = 0;
    while (x < width) {
        if (now[x] == before[x]) {
            ++x;
            continue;
        }
        uint32_t end = x + 1;
        while (end < width && now[end] != before[end])
            ++end;
        // After a stretch ending at 10, a change at 14 leaves a gap of 4 and extends that stretch,
        // while a change at 15 starts a new one.
        if (!out.empty() && x - out.back().end < shortest_delta)
            out.back().end = end;
        else
            out.push_back({x, end});
        x = end;
    }
    return out;
}

}  // namespace

void put_rle8_pixels(bytes& out, const uint8_t* pixels, size_t count)
{
    size_t i = 0;
    while (i < count) {
        const size_t run = run_length(pixels, count, i);
        if (run >= 3) {
            out.insert(out.end(), {uint8_t(run), pixels[i]});
            i += run;
            continue;
        }
        // Pixels up to the next run of three or more, at most 255 of them.
        size_t end = i;
        while (end < count && end - i < max_run && run_length(pixels, count, end) < 3)
            ++end;
        const size_t literal = end - i;
        // Short runs cost two bytes each, an absolute run two plus its bytes and pad.
        size_t runs = 0;
        // Counts runs only up to end, just as the writing loop below does, so the cost compared is
        // the cost written.
        for (size_t at = i; at < end; at += run_length(pixels, end, at))
            ++runs;
        // Absolute counts 0 to 2 are taken by the escape codes, so one or two pixels have to go
        // out as encoded runs. Five different pixels cost 10 bytes as runs against 2 + 5 + 1 = 8,
        // so they go absolute; 1 1 2 2 costs 4 against 6 and stays as runs. A tie goes absolute.
        if (literal < 3 || 2 * runs < 2 + literal + literal % 2) {
            for (size_t at = i; at < end;) {
                const size_t n = run_length(pixels, end, at);
                out.insert(out.end(), {uint8_t(n), pixels[at]});
                at += n;
            }
            i = end;
            continue;
        }
        out.insert(out.end(), {0, uint8_t(literal)});
        out.insert(out.end(), pixels + i, pixels + end);
        if (literal % 2)
            out.push_back(0);
        i = end;
    }
}

uint32_t rle8_encoder::compression() const { return bi_rle8; }

void rle8_encoder::check(const frame_source& source) const
{
    if (source.width() == 0 || source.height() == 0)
        throw std::invalid_argument("RLE8 needs a picture of at least 1 x 1");
    if (source.colours().empty())
        throw std::invalid_argument("RLE8 needs a source with a palette");
}

encoded_frame rle8_encoder::encode(const frame_source& source, size_t n)
{
    check(source);
    indexed_picture picture = source.indexed_frame(n);
    const uint32_t width = source.width(), height = source.height();
    if (picture.width != width || picture.height != height)
        throw std::invalid_argument("frame " + std::to_string(n) + " is not " +
                                    std::to_string(width) + " x " + std::to_string(height));
    // With no earlier picture of this size there is nothing to leave in place, so each row is
    // written in full.
    const bool whole = n == 0 || previous_.width != width || previous_.height != height;

    bytes out;
    // Where the player's pen stands: the row counted from the bottom, and the column.
    uint32_t pen_row = 0;
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* now = &picture.pixels[size_t(height - 1 - row) * width];
        std::vector<stretch> stretches =
            whole ? std::vector<stretch>{{0, width}}
                  : changed_stretches(now, &previous_.pixels[size_t(height - 1 - row) * width],
                                      width);
        // The pen stays where it was, and the next delta makes up the rows. If row 0 was written
        // and row 3 next changes at column 10, the pen is at row 1 and the delta is 10 right, 2
        // up.
        if (stretches.empty())
            continue;
        uint32_t pen_x = 0;
        for (const stretch& s : stretches) {
            put_delta(out, s.begin - pen_x, row - pen_row);
            pen_row = row;
            put_rle8_pixels(out, now + s.begin, s.end - s.begin);
            pen_x = s.end;
        }
        out.insert(out.end(), {0, 0});
        // The end of line has already moved the pen up to the left edge of the next row.
        pen_row = row + 1;
    }
    out.insert(out.end(), {0, 1});

    encoded_frame frame;
    frame.data = std::move(out);
    frame.key_frame = whole;
    // The coding loses nothing, so the source picture is also what the player now shows.
    previous_ = std::move(picture);
    return frame;
}

}  // namespace avi_writer

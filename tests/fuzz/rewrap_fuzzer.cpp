// The rewrap stream against the whole-file rewrap on any input: both refuse the same files,
// and the copy read a piece at a time, in pieces of many sizes and with jumps back and
// forth, is rewrap()'s file byte for byte with the same notes. The stream reads only inside
// the input and plans without running out of memory on any header.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "avi_writer/rewrap/rewrap.h"
#include "avi_writer/rewrap/rewrap_stream.h"

namespace {

namespace mm = avi_writer;

// Copies above this size are only read through, not built whole to compare: rewrap() holds
// the movie and its file in memory several times over.
constexpr uint64_t largest_compared = uint64_t(16) << 20;
constexpr size_t read_piece = 65536;

[[noreturn]] void report_fault(const std::string& what)
{
    std::fprintf(stderr, "rewrap fuzzer: %s\n", what.c_str());
    std::abort();
}

// The read sizes and jumps, drawn from the input so that a run repeats.
class draws {
public:
    draws(const uint8_t* data, size_t size) : state_(0x9E3779B97F4A7C15ull)
    {
        for (size_t i = 0; i < size; ++i)
            state_ = (state_ ^ data[i]) * 0x100000001B3ull;
    }
    uint64_t next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

private:
    uint64_t state_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const mm::bytes input(data, data + size);
    auto read = [&input](uint64_t offset, uint8_t* to, size_t count) {
        if (offset > input.size() || count > input.size() - offset)
            report_fault("a read outside the input at " + std::to_string(offset) + ", " +
                         std::to_string(count) + " bytes");
        std::copy_n(input.begin() + long(offset), count, to);
        return true;
    };
    std::unique_ptr<mm::rewrap_stream> stream;
    std::string refusal;
    try {
        stream = std::make_unique<mm::rewrap_stream>(input.size(), read);
    } catch (const std::invalid_argument& e) {
        refusal = e.what();
    }
    if (!stream) {
        try {
            mm::rewrap(input);
        } catch (const std::invalid_argument&) {
            return 0;
        }
        report_fault("the stream refuses what rewrap() takes: " + refusal);
    }

    if (stream->size() > largest_compared) {
        // Its first and last pieces, and one from each sixteenth between.
        std::vector<uint8_t> piece(read_piece);
        const uint64_t last = stream->size() - piece.size();
        for (uint64_t k = 0; k <= 16; ++k) {
            const uint64_t at = k == 16 ? last : std::min(last, stream->size() / 16 * k);
            if (stream->read(at, piece.data(), piece.size()) != piece.size())
                report_fault("the copy ends early at " + std::to_string(at));
        }
        return 0;
    }
    mm::rewrap_result whole;
    try {
        whole = mm::rewrap(input);
    } catch (const std::invalid_argument& e) {
        report_fault(std::string("rewrap() refuses what the stream takes: ") + e.what());
    }
    if (whole.file.size() != stream->size())
        report_fault("the copy is " + std::to_string(stream->size()) + " bytes, rewrap()'s " +
                     std::to_string(whole.file.size()));
    if (whole.notes != stream->notes())
        report_fault("the notes differ");

    draws draw(data, size);
    std::vector<uint8_t> piece(read_piece);
    uint64_t at = 0;
    for (int reads = 0; reads < 200 && at <= whole.file.size(); ++reads) {
        const uint64_t r = draw.next();
        if (r % 8 == 0)
            at = draw.next() % (whole.file.size() + 1);
        const size_t count = r % 3 == 0 ? size_t(draw.next() % read_piece) : size_t(r % 97);
        const size_t got = stream->read(at, piece.data(), count);
        const size_t left = size_t(whole.file.size() - at);
        if (got != std::min(count, left))
            report_fault("a read of " + std::to_string(count) + " at " + std::to_string(at) +
                         " gave " + std::to_string(got));
        if (!std::equal(piece.begin(), piece.begin() + long(got), whole.file.begin() + long(at)))
            report_fault("the copy differs from rewrap()'s in the " + std::to_string(got) +
                         " bytes at " + std::to_string(at));
        at += got;
        if (at == whole.file.size())
            at = draw.next() % (whole.file.size() + 1);
    }
    return 0;
}

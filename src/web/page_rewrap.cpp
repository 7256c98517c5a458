#include "web/page_rewrap.h"

#include <new>
#include <stdexcept>

#include "make_movie/rewrap_stream.h"
#include "web/page_calls.h"

namespace {

// The module's memory is at most 2 GiB: the movie and the player's own memory must fit.
constexpr uint64_t largest_movie = uint64_t{1} << 30;
constexpr size_t read_piece = 1 << 20;

// The copy of a movie held in memory, whose reads cannot fail: the copy asks only for
// bytes inside the movie.
class page_rewrapped_source final : public movie_source {
public:
    explicit page_rewrapped_source(std::shared_ptr<const std::vector<uint8_t>> movie)
        : copy(movie->size(), [movie](uint64_t offset, uint8_t* to, size_t count) {
              std::copy_n(movie->data() + offset, count, to);
              return true;
          })
    {
    }
    uint64_t size() const override { return copy.size(); }
    size_t read_at(uint64_t offset, void* to, size_t count) override
    {
        return copy.read(offset, static_cast<uint8_t*>(to), count);
    }

    make_movie::rewrap_stream copy;
};

// The whole movie, or none when it is too large or the browser could not read it.
std::shared_ptr<std::vector<uint8_t>> read_whole_movie(uint64_t size, std::string* why)
{
    if (size > largest_movie) {
        *why = "the page rewraps movies of up to 1 GiB";
        return nullptr;
    }
    auto movie = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
    for (size_t at = 0; at < movie->size();) {
        const size_t piece = std::min(read_piece, movie->size() - at);
        const int got =
            page_movie_read(static_cast<double>(at), movie->data() + at, static_cast<int>(piece));
        if (got <= 0) {
            *why = "the browser could not read the movie";
            return nullptr;
        }
        at += static_cast<size_t>(got);
    }
    return movie;
}

}  // namespace

page_rewrap_opening open_page_rewrapped(const std::string& name, uint64_t size)
{
    page_rewrap_opening opening;
    const std::string refused = "--rewrap cannot play '" + name + "': ";
    std::string why;
    const std::shared_ptr<std::vector<uint8_t>> movie = read_whole_movie(size, &why);
    if (!movie) {
        opening.refusal = refused + why;
        return opening;
    }
    try {
        auto source = std::make_shared<page_rewrapped_source>(movie);
        for (const std::string& note : source->copy.notes())
            if (note.rfind("warning: ", 0) == 0)
                opening.warnings.push_back(note.substr(9));
        opening.source = std::move(source);
    } catch (const std::invalid_argument& refusal) {
        opening.refusal = refused + refusal.what();
    } catch (const std::bad_alloc&) {
        opening.refusal = refused + "the page has not the memory for it";
    }
    return opening;
}

#include "web/page_rewrap.h"

#include <new>
#include <stdexcept>

#include "avi_writer/rewrap/rewrap_stream.h"

namespace {

class page_rewrapped_source final : public movie_source {
public:
    explicit page_rewrapped_source(std::shared_ptr<movie_source> movie)
        : copy(movie->size(), [movie](uint64_t offset, uint8_t* to, size_t count) {
              return movie->read_at(offset, to, count) == count;
          })
    {
    }
    uint64_t size() const override { return copy.size(); }
    size_t read_at(uint64_t offset, void* to, size_t count) override
    {
        try {
            return copy.read(offset, static_cast<uint8_t*>(to), count);
        } catch (const std::runtime_error&) {
            // The browser could no longer read the File (it was changed or removed on
            // disk): the copy ends there, as a file cut short does.
            return 0;
        }
    }

    avi_writer::rewrap_stream copy;
};

}  // namespace

page_rewrap_opening open_page_rewrapped(const std::string& name,
                                        std::shared_ptr<movie_source> movie)
{
    page_rewrap_opening opening;
    const std::string refused = "--rewrap cannot play '" + name + "': ";
    try {
        auto source = std::make_shared<page_rewrapped_source>(std::move(movie));
        for (const std::string& note : source->copy.notes())
            if (note.rfind("warning: ", 0) == 0)
                opening.warnings.push_back(note.substr(9));
        opening.source = std::move(source);
    } catch (const std::invalid_argument& refusal) {
        opening.refusal = refused + refusal.what();
    } catch (const std::runtime_error&) {
        opening.refusal = refused + "the browser could not read it";
    } catch (const std::bad_alloc&) {
        opening.refusal = refused + "the page has not the memory for it";
    }
    return opening;
}

#include "host/movie/converted_source.h"

#include "host/front_ends/front_end_modules.h"

#ifdef TRELUMO_HAS_CONVERT
#include "convert/convert_module.h"

namespace {

class module_converted_source final : public converted_source {
public:
    explicit module_converted_source(const converted_movie_table& table) : table_(table) {}
    ~module_converted_source() override { table_.destroy(table_.self); }
    module_converted_source(const module_converted_source&) = delete;
    module_converted_source& operator=(const module_converted_source&) = delete;

    uint64_t size() const override { return table_.size(table_.self); }
    size_t read_at(uint64_t offset, void* to, size_t count) override
    {
        return table_.read_at(table_.self, offset, to, count);
    }
    bool ended_early(std::string* why) const override
    {
        module_reason reason{};
        if (!table_.failure(table_.self, &reason))
            return false;
        *why = reason.text;
        return true;
    }

private:
    converted_movie_table table_;
};

}  // namespace

std::optional<convert_opening> open_converted(const std::string& path,
                                              const convert_request& request, std::string* refusal)
{
    const std::string shown = "'" + path + "'";
    std::string reason;
    const auto open = reinterpret_cast<decltype(&trelumo_open_converted_movie)>(
        module_entry_point(TRELUMO_CONVERT_MODULE_FILE, "trelumo_open_converted_movie", &reason));
    if (open == nullptr) {
        *refusal = "--convert cannot be used: " + reason;
        return std::nullopt;
    }
    convert_settings settings{};
    settings.sound_rate = request.sound_rate;
    settings.channels = request.channels.value_or(0);
    settings.audio_stream = request.audio_stream.value_or(-1);
    converted_movie_table table{};
    module_reason why{};
    if (!open(path.c_str(), &settings, sizeof settings, &table, sizeof table, &why)) {
        *refusal = "--convert cannot play " + shown + ": " + why.text;
        return std::nullopt;
    }
    convert_opening opening;
    opening.source = std::make_shared<module_converted_source>(table);
    if (module_reason note{}; table.opening_note(table.self, &note))
        opening.note = note.text;
    return opening;
}

bool convert_can_open(const std::string& path)
{
    std::string reason;
    const auto probe = reinterpret_cast<decltype(&trelumo_probe_movie)>(
        module_entry_point(TRELUMO_CONVERT_MODULE_FILE, "trelumo_probe_movie", &reason));
    module_reason why{};
    return probe != nullptr && probe(path.c_str(), &why) != 0;
}

#else

bool convert_can_open(const std::string&) { return false; }

std::optional<convert_opening> open_converted(const std::string&, const convert_request&,
                                              std::string* refusal)
{
    *refusal =
        "--convert is not built in: this player was built without FFmpeg's "
        "development packages (libavformat-dev, libavcodec-dev, libavfilter-dev, "
        "libswscale-dev, libswresample-dev)";
    return std::nullopt;
}

#endif

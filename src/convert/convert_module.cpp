// trelumo-convert.so: the conversion behind the C entry points of convert_module.h.
#include "convert/convert_module.h"

#include <algorithm>
#include <string_view>

extern "C" {
#include <libavutil/log.h>
}

#include "convert/converted_movie.h"
#include "convert/source_file.h"

namespace {

void set_reason(module_reason* reason, std::string_view text)
{
    const size_t length = std::min(text.size(), sizeof reason->text - 1);
    std::copy_n(text.data(), length, reason->text);
    reason->text[length] = '\0';
}

convert::converted_movie& movie_of(void* self)
{
    return *static_cast<convert::converted_movie*>(self);
}

}  // namespace

extern "C" TRELUMO_MODULE_EXPORT const module_abi* trelumo_module_abi(void)
{
    static const module_abi abi = TRELUMO_MODULE_ABI_OF_THIS_BUILD;
    return &abi;
}

extern "C" TRELUMO_MODULE_EXPORT int trelumo_open_converted_movie(
    const char* path, const convert_settings* settings, size_t settings_size,
    converted_movie_table* opened, size_t table_size, module_reason* reason)
{
    if (settings_size != sizeof(convert_settings) || table_size != sizeof(converted_movie_table)) {
        set_reason(reason, "the conversion module belongs to another build of the player");
        return 0;
    }
    // FFmpeg's messages would land in the middle of the picture; its reasons come back
    // through the error codes instead.
    av_log_set_level(AV_LOG_QUIET);
    convert::convert_options options;
    options.sound_rate = settings->sound_rate;
    if (settings->channels > 0)
        options.channels = uint16_t(settings->channels);
    if (settings->audio_stream >= 0)
        options.audio_stream = settings->audio_stream;
    try {
        auto movie = std::make_unique<convert::converted_movie>(path, options);
        opened->self = movie.release();
        opened->size = [](void* self) { return movie_of(self).size(); };
        opened->read_at = [](void* self, uint64_t offset, void* to, size_t count) {
            try {
                return movie_of(self).read_at(offset, static_cast<uint8_t*>(to), count);
            } catch (const std::exception&) {
                return size_t(0);
            }
        };
        opened->failure = [](void* self, module_reason* why) -> int {
            const std::string text = movie_of(self).failure();
            if (text.empty())
                return 0;
            set_reason(why, text);
            return 1;
        };
        opened->opening_note = [](void* self, module_reason* note) -> int {
            const std::string& text = movie_of(self).note();
            if (text.empty())
                return 0;
            set_reason(note, text);
            return 1;
        };
        opened->destroy = [](void* self) { delete &movie_of(self); };
        return 1;
    } catch (const std::exception& refused) {
        set_reason(reason, refused.what());
        return 0;
    }
}

extern "C" TRELUMO_MODULE_EXPORT int trelumo_probe_movie(const char* path, module_reason* reason)
{
    av_log_set_level(AV_LOG_QUIET);
    try {
        convert::check_source(path);
        return 1;
    } catch (const std::exception& refused) {
        set_reason(reason, refused.what());
        return 0;
    }
}

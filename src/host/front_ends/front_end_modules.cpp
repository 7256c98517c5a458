#include "host/front_ends/front_end_modules.h"

#include <system_error>

#include "host/front_ends/module_library.h"
#include "host/terminal/terminal_state.h"
#include "platform/pc/machine.h"
#include "platform/platform.h"

namespace {

// Where the modules are installed, from the folder of the installed executable (bin/).
constexpr char installed_module_folder[] = "../lib/trelumo";

// The folder holding `file`: the executable's own (a build tree), else the one modules are
// installed in; nothing, with both places named in `reason`, when it is in neither.
std::optional<std::filesystem::path> module_folder(const std::filesystem::path& program,
                                                   const char* file, std::string* reason)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(program / file, error))
        return program;
    const std::filesystem::path installed = (program / installed_module_folder).lexically_normal();
    if (std::filesystem::is_regular_file(installed / file, error))
        return installed;
    *reason = std::string("no ") + file + " in " + program.string() + " or " + installed.string();
    return std::nullopt;
}

template <class Function>
Function* module_entry(const char* file, const char* name, std::string* reason)
{
    return reinterpret_cast<Function*>(module_entry_point(file, name, reason));
}

const uint8_t* machine_dac_bytes() { return machine_dac().data(); }

}  // namespace

void* module_entry_point(const char* file, const char* name, std::string* reason)
{
    const std::filesystem::path program = program_folder(reason);
    if (program.empty())
        return nullptr;
    const std::optional<std::filesystem::path> folder = module_folder(program, file, reason);
    if (!folder)
        return nullptr;
    const std::optional<player_module> module = load_player_module(*folder, file, reason);
    if (!module)
        return nullptr;
    return player_module_symbol(*module, name, reason);
}

module_front_end::~module_front_end() { table_.destroy(table_.self); }

void module_front_end::mode_changed(uint8_t from, uint8_t to)
{
    table_.mode_changed(table_.self, from, to);
}
void module_front_end::poll() { table_.poll(table_.self); }
void module_front_end::text_over_picture() { table_.text_over_picture(table_.self); }
void module_front_end::shut_down() { table_.shut_down(table_.self); }
bool module_front_end::has_keys() const { return table_.has_keys(table_.self) != 0; }

std::optional<key_press> module_front_end::next_key()
{
    module_key key{};
    if (table_.next_key(table_.self, &key) == 0)
        return std::nullopt;
    return key_press{key.ascii, key.ctrl_break != 0};
}

void module_front_end::wait_events(int timeout_ms) { table_.wait_events(table_.self, timeout_ms); }
int module_front_end::refresh_interval_ms() const
{
    return table_.refresh_interval_ms(table_.self);
}
void module_front_end::refresh() { table_.refresh(table_.self); }
void module_front_end::key_awaited(bool awaited)
{
    table_.key_awaited(table_.self, awaited ? 1 : 0);
}

module_audio_device::~module_audio_device() { table_.destroy(table_.self); }

void module_audio_device::set_format(uint32_t sample_rate, int channels)
{
    table_.set_format(table_.self, sample_rate, channels);
}
void module_audio_device::play(const uint8_t* samples, size_t count, uint64_t start_us)
{
    table_.play(table_.self, samples, count, start_us);
}
bool module_audio_device::is_clock() const { return table_.is_clock(table_.self) != 0; }
size_t module_audio_device::queued_bytes() const { return table_.queued_bytes(table_.self); }
void module_audio_device::finish() { table_.finish(table_.self); }

front_end_host machine_front_end_host()
{
    front_end_host host{};
    host.screen = screen_memory;
    host.dac = machine_dac_bytes;
    host.enter_alternate_screen = terminal_enter_alternate_screen;
    host.leave_alternate_screen = terminal_leave_alternate_screen;
    host.screen_renewals = terminal_screen_renewals;
    return host;
}

module_window_settings module_settings_for(const window_settings& settings)
{
    module_window_settings asked{};
    asked.scale = settings.scale.value_or(0);
    asked.fullscreen = settings.fullscreen ? 1 : 0;
    asked.title = settings.title.c_str();
    asked.needs_display = settings.needs_display ? 1 : 0;
    return asked;
}

std::unique_ptr<front_end> load_window(const window_settings& settings, std::string* reason)
{
    const auto open = module_entry<decltype(trelumo_open_window)>(TRELUMO_SDL_MODULE_FILE,
                                                                  "trelumo_open_window", reason);
    if (open == nullptr)
        return nullptr;
    const front_end_host host = machine_front_end_host();
    const module_window_settings asked = module_settings_for(settings);
    front_end_table opened{};
    module_reason why{};
    if (open(&host, &asked, &opened, &why) == 0) {
        *reason = why.text;
        return nullptr;
    }
    return std::make_unique<module_front_end>(opened);
}

std::unique_ptr<audio_device> load_audio_device(std::string* reason)
{
    const auto open = module_entry<decltype(trelumo_open_audio_device)>(
        TRELUMO_SDL_MODULE_FILE, "trelumo_open_audio_device", reason);
    if (open == nullptr)
        return nullptr;
    audio_device_table opened{};
    module_reason why{};
    if (open(&opened, &why) == 0) {
        *reason = why.text;
        return nullptr;
    }
    return std::make_unique<module_audio_device>(opened);
}

std::unique_ptr<front_end> load_terminal_view(int fd, std::string* reason)
{
    const auto open = module_entry<decltype(trelumo_open_terminal_view)>(
        TRELUMO_TERMINAL_MODULE_FILE, "trelumo_open_terminal_view", reason);
    if (open == nullptr)
        return nullptr;
    const front_end_host host = machine_front_end_host();
    front_end_table opened{};
    module_reason why{};
    if (open(&host, fd, &opened, &why) == 0) {
        *reason = why.text;
        return nullptr;
    }
    return std::make_unique<module_front_end>(opened);
}

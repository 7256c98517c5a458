#include "host/recording/recorder.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "host/pictures/screen_picture.h"
#include "host/recording/machine_report_text.h"
#include "host/recording/png_writer.h"
#include "platform/platform.h"

namespace {

// The PNG palette: the DAC's values widened to 8 bits as a VGA's converters do.
std::array<uint8_t, 768> widened_palette(const std::array<uint8_t, 768>& dac)
{
    std::array<uint8_t, 768> palette;
    for (size_t i = 0; i < dac.size(); ++i)
        palette[i] = widen_dac_value(dac[i]);
    return palette;
}

std::string screen_file_name(uint64_t index)
{
    char name[32];
    std::snprintf(name, sizeof name, "screen-%06llu.png", static_cast<unsigned long long>(index));
    return name;
}

bool write_whole_file(const folder_entry& file, const std::string& text, std::string* error)
{
    // Written beside and renamed into place, so a reader never sees half a report.
    const folder_entry partial(file.folder, file.name + ".partial");
    std::FILE* stream = create_partial_file(partial, error);
    if (stream == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    const int saved_errno = errno;
    if (std::fclose(stream) != 0 || !written) {
        *error = std::strerror(written ? errno : saved_errno);
        remove_file(partial);
        return false;
    }
    if (!rename_in_folder(partial, file.name, error)) {
        remove_file(partial);
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<recorder> recorder::open(const std::filesystem::path& dir, std::string* error)
{
    // A file that reaches the process's size limit then fails its write (EFBIG) and is
    // reported like any other, instead of the signal ending the run with nothing said.
    std::signal(SIGXFSZ, SIG_IGN);
    auto lock = std::make_unique<record_folder_lock>();
    if (!lock->take(dir, error))
        return nullptr;
    const std::filesystem::path list = dir / "screens.tsv";
    std::string reason;
    std::FILE* screens = create_new_file(lock->entry("screens.tsv"), &reason);
    if (screens == nullptr) {
        *error = "cannot write '" + list.string() + "': " + reason;
        return nullptr;
    }
    if (std::fputs("index\ttime_ms\tmode\tfile\n", screens) == EOF || std::fflush(screens) != 0) {
        *error = "cannot write '" + list.string() + "': " + std::strerror(errno);
        std::fclose(screens);
        return nullptr;
    }
    return std::unique_ptr<recorder>(new recorder(dir, std::move(lock), screens));
}

recorder::~recorder()
{
    if (screens_ != nullptr)
        std::fclose(screens_);
}

void recorder::report_failure(const std::string& what, const std::string& reason)
{
    failed_ = true;
    std::fprintf(stderr, "trelumo: recording: cannot write '%s': %s\n", what.c_str(),
                 reason.c_str());
    std::fflush(stderr);
}

void recorder::report_capture_failure(const std::string& what, const std::string& reason)
{
    if (capture_failure_reported_)
        return;
    capture_failure_reported_ = true;
    report_failure(what, reason);
}

void recorder::capture(uint64_t index)
{
    const std::string name = screen_file_name(index);
    const std::filesystem::path path = dir_ / name;
    std::string error;
    if (!write_indexed_png(lock_->entry(name), screen_width, screen_height, screen_memory,
                           widened_palette(machine_dac()), &error))
        report_capture_failure(path.string(), error);
    // The row stands even when its picture could not be written: the capture was taken,
    // and the indices stay those of the machine.
    std::fprintf(screens_, "%llu\t%llu\t%02X\t%s\n", static_cast<unsigned long long>(index),
                 static_cast<unsigned long long>(machine_time_ms()), machine_video_mode(),
                 name.c_str());
    if (std::fflush(screens_) != 0 || std::ferror(screens_))
        report_capture_failure((dir_ / "screens.tsv").string(), std::strerror(errno));
}

bool recorder::finish(int exit_code)
{
    std::fflush(screens_);
    std::string error;
    if (!audio_.finish(&error))
        report_failure((dir_ / "audio.wav").string(), error);
    const std::filesystem::path path = dir_ / "machine.txt";
    if (!write_whole_file(lock_->entry("machine.txt"),
                          format_machine_report(machine_report_now(), exit_code), &error))
        report_failure(path.string(), error);
    return !failed_;
}

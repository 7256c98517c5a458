#include "automation/report_lines.h"
#include "platform/dos/dos_runtime.h"
#include "platform/dos/test_hooks/hook_jobs.h"

namespace {

const char* report_path = nullptr;

// The report's lines into the file, a few hundred bytes to a DOS write.
class file_sink : public report_sink {
public:
    explicit file_sink(int handle) : handle_(handle) {}
    ~file_sink() { flush(); }

    void write(const char* bytes, uint32_t count) override
    {
        for (uint32_t i = 0; i < count; ++i) {
            if (used_ == sizeof buffer_)
                flush();
            buffer_[used_++] = bytes[i];
        }
    }

private:
    void flush()
    {
        write_file(handle_, buffer_, used_);
        used_ = 0;
    }

    int handle_;
    char buffer_[512];
    uint32_t used_ = 0;
};

void write_report(int code)
{
    if (report_path == nullptr)
        return;
    const int handle = create_file(report_path);
    if (handle < 0)
        return;
    {
        file_sink sink(handle);
        report_lines lines(sink);
        lines.signed_count("exit_code", code);
        lines.count("captures", screen_captures());
        report_machine(lines);
        lines.count("frames_drawn", screen_frames_drawn());
        lines.count("far_heap_bytes", far_heap_paragraphs * 16);
        report_frame_times(lines);
    }
    close_file(handle);
}

}  // namespace

void exit_report_start(const char* path)
{
    report_path = path;
    at_exit(write_report);
}

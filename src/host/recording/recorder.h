// The recording of a headless run: a picture at every capture, listed in screens.tsv, the
// card's sound in audio.wav, and machine.txt at exit.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/recording/audio_track.h"
#include "host/recording/record_files.h"
#include "platform/pc/audio_sink.h"
#include "platform/pc/machine.h"

class recorder : public machine_observer {
public:
    // Creates `dir` (and its parents), locks it, clears an earlier recording's files from
    // it and starts screens.tsv; nullptr with the reason in `error` when that cannot be done.
    static std::unique_ptr<recorder> open(const std::filesystem::path& dir, std::string* error);
    ~recorder() override;

    void capture(uint64_t index) override;
    // Where the card's output goes to become audio.wav: the machine's audio sink.
    audio_sink* audio() { return &audio_; }
    // Finishes audio.wav and writes machine.txt; false when a file of the recording could
    // not be written, at any time of the run (each is reported on stderr as it fails, once).
    bool finish(int exit_code);

private:
    recorder(std::filesystem::path dir, std::unique_ptr<record_folder_lock> lock,
             std::FILE* screens)
        : dir_(std::move(dir)),
          lock_(std::move(lock)),
          screens_(screens),
          audio_(lock_->entry("audio.wav"))
    {
    }
    void report_failure(const std::string& what, const std::string& reason);
    // A failing capture is reported once, not at every frame; the recording goes on with
    // what can be written.
    void report_capture_failure(const std::string& what, const std::string& reason);

    std::filesystem::path dir_;
    std::unique_ptr<record_folder_lock> lock_;
    std::FILE* screens_;
    audio_track audio_;
    bool capture_failure_reported_ = false;
    bool failed_ = false;
};

// Gathers the faulty runs of a sweep, keeping each faulty movie beside its folder.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "avi_writer/bytes.h"
#include "sweep_run.h"
#include "test_files.h"

namespace sweep {

// Every run counts towards the total and the longest time, but only a faulty one writes its movie
// to disk.
class sweep_report {
public:
    explicit sweep_report(std::filesystem::path folder) : folder_(std::move(folder)) {}

    void add(const std::string& what, const avi_writer::bytes& movie, const run_result& result)
    {
        ++runs_;
        longest_ms_ = std::max(longest_ms_, result.time_ms);
        if (result.fault.empty())
            return;
        // Numbered from 1 in order of discovery. The files go in the sweep's own folder and not in
        // the run folder below it, which play_and_check empties before each run.
        const auto kept = folder_ / ("fault-" + std::to_string(++faults_) + ".avi");
        write_bytes(kept, movie);
        // Later faults are still counted and their movies kept; only the message stops growing.
        if (faults_ <= 10)
            text_ << what << ": " << result.fault << " (" << kept.string() << ")\n";
    }

    int runs() const { return runs_; }
    int faults() const { return faults_; }
    uint64_t longest_ms() const { return longest_ms_; }
    // The first ten faults.
    std::string text() const { return text_.str(); }

private:
    std::filesystem::path folder_;
    std::ostringstream text_;
    int runs_ = 0;
    int faults_ = 0;
    uint64_t longest_ms_ = 0;
};

}  // namespace sweep

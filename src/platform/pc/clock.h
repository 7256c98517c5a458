// The machine's clock: the host's clock, or deterministic virtual microseconds.
#pragma once

#include <chrono>
#include <cstdint>

enum class time_source { real, simulated };

class virtual_clock {
public:
    // `drive_rate_kib`: kibibytes of the movie read per simulated second; 0 costs nothing.
    virtual_clock(time_source source, uint32_t drive_rate_kib);

    time_source source() const { return source_; }
    // Microseconds since boot: virtual in simulated time, the host's steady clock in real.
    uint64_t now_us() const;
    uint64_t now_ms() const { return now_us() / 1000; }

    void charge_port_access();
    void charge_movie_read(uint32_t bytes);
    void wait_1ms();
    // Whole seconds and the milliseconds of the second rounded down to 10, as DOS gives
    // the time in hundredths. Real time counts from the epoch, simulated time from boot.
    void time_of_day(uint32_t* seconds, uint16_t* milliseconds) const;

private:
    time_source source_;
    uint64_t bytes_per_second_;
    uint64_t simulated_us_ = 0;
    // bytes x 1,000,000 not yet worth a whole microsecond at the drive's rate.
    uint64_t read_remainder_ = 0;
    std::chrono::steady_clock::time_point boot_;
};

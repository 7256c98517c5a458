// The machine's clock: the host's clock, or deterministic virtual microseconds.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

enum class time_source { real, simulated };

class virtual_clock {
public:
    // `drive_rate_kib`: kibibytes of the movie read per simulated second; 0 costs nothing.
    virtual_clock(time_source source, uint32_t drive_rate_kib);

    time_source source() const { return source_; }
    // Microseconds since boot: virtual in simulated time, the host's steady clock in real.
    uint64_t now_us() const;
    uint64_t now_ms() const { return now_us() / 1000; }

    // In simulated time each of these is a stretch of time that stops at every device event
    // inside it: the clock is set to the event's instant and `serve_event` runs there, as a
    // poll point, so that an interrupt handler runs when the device raised its line and not
    // at the end of the stretch. The stretch then ends at its own end, or later if a
    // handler took longer. In real time the host's clock passes on its own.
    void charge_port_access();
    void charge_movie_read(uint32_t bytes);
    void wait_1ms();

    void set_events(std::function<uint64_t()> next_event_us, std::function<void()> serve_event);
    // Real time only: how the host's thread waits. By default it sleeps; a host whose
    // thread must give control back to its event loop (a web page) sets its own.
    void set_sleep(std::function<void(uint32_t microseconds)> sleep) { sleep_ = std::move(sleep); }
    void sleep(uint32_t microseconds) const;
    // Whole seconds and the milliseconds of the second rounded down to 10, as DOS gives
    // the time in hundredths. Real time counts from the epoch, simulated time from boot.
    void time_of_day(uint32_t* seconds, uint16_t* milliseconds) const;

private:
    void elapse(uint64_t us);

    time_source source_;
    std::function<uint64_t()> next_event_us_;
    std::function<void()> serve_event_;
    std::function<void(uint32_t)> sleep_;
    uint64_t bytes_per_second_;
    uint64_t simulated_us_ = 0;
    // bytes x 1,000,000 not yet worth a whole microsecond at the drive's rate.
    uint64_t read_remainder_ = 0;
    std::chrono::steady_clock::time_point boot_;
};

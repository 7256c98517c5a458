#include "platform/pc/clock.h"

#include <algorithm>
#include <thread>

virtual_clock::virtual_clock(time_source source, uint32_t drive_rate_kib)
    : source_(source),
      bytes_per_second_(uint64_t{drive_rate_kib} * 1024),
      boot_(std::chrono::steady_clock::now())
{
}

uint64_t virtual_clock::now_us() const
{
    if (source_ == time_source::simulated)
        return simulated_us_;
    const auto since_boot = std::chrono::steady_clock::now() - boot_;
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(since_boot).count());
}

void virtual_clock::set_events(std::function<uint64_t()> next_event_us,
                               std::function<void()> serve_event)
{
    next_event_us_ = std::move(next_event_us);
    serve_event_ = std::move(serve_event);
}

void virtual_clock::elapse(uint64_t us)
{
    const uint64_t end = simulated_us_ + us;
    if (next_event_us_ && serve_event_) {
        // An event already due is served at once, but only once at any instant, so a
        // device that keeps answering the past cannot hold the clock; every other event
        // served lies after the clock, so the loop ends.
        bool served_at_now = false;
        for (uint64_t event = next_event_us_(); event < end; event = next_event_us_()) {
            if (event > simulated_us_) {
                simulated_us_ = event;
            } else if (served_at_now) {
                break;
            }
            const uint64_t at = simulated_us_;
            serve_event_();
            served_at_now = simulated_us_ == at;
        }
    }
    simulated_us_ = std::max(simulated_us_, end);
}

void virtual_clock::charge_port_access()
{
    if (source_ == time_source::simulated)
        elapse(1);
}

void virtual_clock::charge_movie_read(uint32_t bytes)
{
    if (source_ != time_source::simulated || bytes_per_second_ == 0)
        return;
    const uint64_t owed = uint64_t{bytes} * 1'000'000 + read_remainder_;
    read_remainder_ = owed % bytes_per_second_;
    elapse(owed / bytes_per_second_);
}

void virtual_clock::sleep(uint32_t microseconds) const
{
    if (sleep_)
        sleep_(microseconds);
    else
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void virtual_clock::wait_1ms()
{
    if (source_ == time_source::simulated)
        elapse(1000);
    else
        sleep(1000);
}

void virtual_clock::time_of_day(uint32_t* seconds, uint16_t* milliseconds) const
{
    uint64_t us;
    if (source_ == time_source::simulated) {
        us = simulated_us_;
    } else {
        const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
        us = static_cast<uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(since_epoch).count());
    }
    const uint64_t ms_of_second = us / 1000 % 1000;
    if (seconds != nullptr)
        *seconds = static_cast<uint32_t>(us / 1'000'000);
    if (milliseconds != nullptr)
        *milliseconds = static_cast<uint16_t>(ms_of_second - ms_of_second % 10);
}

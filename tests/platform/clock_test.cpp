/*
 * Checks how time moves, first on a simulated clock and then on the host's. Simulated time is a
 * sum of charges: 1 ms for a wait, 1 us for a port access, bytes over the rate for a drive read.
 * Such a charge is a stretch that events can interrupt: one callback names the next instant, the
 * other serves it, and the clock then goes on to the stretch's end. The time of day is read in 10
 * ms steps, while machine_time_us gives the exact count.
 */
#include "booted_machine.h"

#include <ctime>

#include "platform/pc/clock.h"

namespace {

struct clock_reading {
    uint32_t seconds;
    uint16_t milliseconds;
};

clock_reading read_now()
{
    // Starts from values that no reading can give, so a read_clock that left an output unwritten
    // would fail the comparisons.
    clock_reading r{0xFFFFFFFF, 0xFFFF};
    read_clock(&r.seconds, &r.milliseconds);
    return r;
}

TEST(simulated_clock, moves_only_by_waits_ports_and_reads_in_steps_of_10_ms)
{
    machine_boot(simulated_config());
    EXPECT_EQ(read_now().seconds, 0u);
    EXPECT_EQ(read_now().milliseconds, 0u);
    for (int i = 0; i < 19; ++i)
        wait_1ms();
    EXPECT_EQ(machine_time_us(), 19000u);
    EXPECT_EQ(read_now().milliseconds, 10u) << "19 ms reads as 10";
    port_in(0x300);
    port_out(0x300, 1);
    get_environment("BLASTER");
    key_waiting();
    // The two port accesses add 1 us each to 19,000; the environment lookup and the key test add
    // nothing.
    EXPECT_EQ(machine_time_us(), 19002u);
    for (int i = 0; i < 1000; ++i)
        wait_1ms();
    const clock_reading later = read_now();
    // 19,002 us plus 1,000 waits is 1,019,002 us: 1 second and 19 ms, which again reads as 10.
    EXPECT_EQ(later.seconds, 1u);
    EXPECT_EQ(later.milliseconds, 10u);
    EXPECT_EQ(machine_time_ms(), 1019u);
}

struct drive_case {
    uint32_t rate_kib;
    std::vector<uint32_t> reads;
    uint64_t expected_us;
};

class drive_cost : public testing::TestWithParam<drive_case> {};

TEST_P(drive_cost, is_bytes_over_the_rate_with_nothing_lost)
{
    virtual_clock clock(time_source::simulated, GetParam().rate_kib);
    for (uint32_t bytes : GetParam().reads)
        clock.charge_movie_read(bytes);
    EXPECT_EQ(clock.now_us(), GetParam().expected_us);
}

// A rate of 0 makes reads free. The last two rows guard against 32-bit overflow: 1 << 20 KiB/s is
// 2^30 bytes a second, so 2^32 - 1 bytes take just under 4 s, rounded down to 3,999,999 us.
INSTANTIATE_TEST_SUITE_P(
    rates, drive_cost,
    testing::Values(drive_case{0, {1'000'000}, 0}, drive_case{150, {153'600}, 1'000'000},
                    // 1 byte at 150 KiB/s is 6.51 us: 3 reads are 19.53, and 153,600 single bytes a
                    // whole second.
                    drive_case{150, {1, 1, 1}, 19},
                    drive_case{150, std::vector<uint32_t>(153'600, 1), 1'000'000},
                    drive_case{1, {1024, 512, 512}, 2'000'000},
                    drive_case{1u << 20, {0xFFFFFFFF}, 3'999'999},
                    drive_case{1, {0xFFFFFFFF}, 4'194'303'999'023}));

// Events inside a stretch are served at their own instants, in order, and the stretch
// still ends at its end, or where a slow event's service left the clock. A device that
// keeps answering an instant already served cannot hold the clock.
TEST(simulated_clock, stops_at_every_event_inside_a_stretch)
{
    struct stretch_case {
        const char* name;
        std::vector<uint64_t> events;
        uint64_t service_us;  // the time each service takes
        std::vector<uint64_t> served;
        uint64_t end_us;
    };
    for (const stretch_case& c : {
             stretch_case{"none inside", {1000, 5000}, 0, {}, 1000},
             stretch_case{"two inside", {10, 640, 999}, 0, {10, 640, 999}, 1000},
             stretch_case{"one already due is served at once", {0, 300}, 0, {0, 300}, 1000},
             stretch_case{"a service runs past the end", {200}, 1500, {200}, 1700},
         }) {
        virtual_clock clock(time_source::simulated, 0);
        std::vector<uint64_t> pending = c.events;
        std::vector<uint64_t> served;
        // UINT64_MAX tells the clock that no event is pending.
        clock.set_events([&] { return pending.empty() ? UINT64_MAX : pending.front(); },
                         [&] {
                             // The event is noted and removed before its service spends time, so a
                             // charge made inside the service finds the next event and not this
                             // one again.
                             served.push_back(clock.now_us());
                             pending.erase(pending.begin());
                             // One port access is 1 us, so 1,500 of them make a service that
                             // begins at 200 end at 1,700, past the stretch's own end at 1,000.
                             for (uint64_t i = 0; i < c.service_us; ++i)
                                 clock.charge_port_access();
                         });
        clock.wait_1ms();
        EXPECT_EQ(served, c.served) << c.name;
        EXPECT_EQ(clock.now_us(), c.end_us) << c.name;
    }

    virtual_clock stuck(time_source::simulated, 0);
    int services = 0;
    // This source always answers instant 0, even after being served. One service and a full 1,000
    // us show that the wait still ends.
    stuck.set_events([] { return uint64_t{0}; }, [&] { ++services; });
    stuck.wait_1ms();
    EXPECT_EQ(services, 1);
    EXPECT_EQ(stuck.now_us(), 1000u);

    // A drive read's cost is a stretch too: 1536 bytes at 1 KiB/s, 1.5 s.
    virtual_clock drive(time_source::simulated, 1);
    std::vector<uint64_t> served;
    drive.set_events([&] { return served.empty() ? uint64_t{700'000} : UINT64_MAX; },
                     [&] { served.push_back(drive.now_us()); });
    drive.charge_movie_read(1536);
    EXPECT_EQ(served, std::vector<uint64_t>{700'000});
    EXPECT_EQ(drive.now_us(), 1'500'000u);
}

TEST(real_clock, reads_the_time_of_day_in_steps_of_10_ms)
{
    // The time source is left at its default, which this test relies on being the host's clock.
    // The key script is present but empty.
    machine_config config;
    config.key_script.emplace();
    machine_boot(config);
    const auto before = static_cast<uint32_t>(std::time(nullptr));
    const clock_reading r = read_now();
    EXPECT_GE(r.seconds, before);
    // The earlier time was taken first, so it is the lower bound; 2 seconds leave room for a slow
    // host.
    EXPECT_LE(r.seconds, before + 2);
    EXPECT_EQ(r.milliseconds % 10, 0);
    EXPECT_LT(r.milliseconds, 1000);
    port_out(0x300, 0);
    const uint64_t start = machine_time_us();
    wait_1ms();
    EXPECT_GE(machine_time_us() - start, 1000u) << "a real wait sleeps at least 1 ms";
}

}  // namespace

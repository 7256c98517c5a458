// The port bus: a port no device claims floats high, and its accesses can be traced.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/pc/port_bus.h"

namespace {

// Hands back the last value written, whichever port was used, so a matching read proves the bus
// reached the device.
class latch : public port_device {
public:
    uint8_t read(uint16_t) override { return value; }
    void write(uint16_t, uint8_t v) override { value = v; }
    uint8_t value = 0x42;
};

std::string traced(std::FILE* file)
{
    // The buffer is an upper limit; the resize below cuts it to the bytes really read.
    std::string text(4096, '\0');
    std::rewind(file);
    text.resize(std::fread(text.data(), 1, text.size(), file));
    return text;
}

TEST(port_bus, traces_only_the_ports_no_device_claims_and_only_when_asked)
{
    latch device;
    port_bus bus;
    bus.attach(0x220, 0x22F, &device);
    // These two accesses come before set_trace, so their absence from the expected text shows that
    // tracing starts off.
    EXPECT_EQ(bus.read(0x388), 0xFF);
    bus.write(0x388, 1);

    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    bus.set_trace(trace);
    EXPECT_EQ(bus.read(0x201), 0xFF);
    bus.write(0x388, 0xA5);
    // Port 22Ch lies in the attached range, so it leaves no trace line.
    bus.write(0x22C, 0x10);
    EXPECT_EQ(bus.read(0x22C), 0x10);
    bus.set_trace(nullptr);
    bus.read(0x330);
    EXPECT_EQ(traced(trace), "port 0201h: read, no device\nport 0388h: write A5h, no device\n");
    std::fclose(trace);
}

}  // namespace

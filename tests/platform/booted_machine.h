// A freshly booted machine for each test: simulated time and a key script, so that no
// test depends on the host's clock or reads the test runner's standard input.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/machine.h"
#include "platform/platform.h"

inline machine_config simulated_config(const std::string& keys = "")
{
    machine_config config;
    config.time = time_source::simulated;
    config.key_script = parse_key_script(keys).keys;
    return config;
}

class booted_machine : public testing::Test {
protected:
    void SetUp() override { machine_boot(simulated_config()); }
};

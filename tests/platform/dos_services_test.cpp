/*
 * Checks the DOS answers of a booted machine: the current drive, the CD-ROM check and the
 * environment. Each comes from the configuration given at boot or is fixed, so a test sets the
 * configuration, boots and then asks.
 */
#include "booted_machine.h"

#include <cstring>

namespace {

TEST(dos_drive, the_current_drive_is_c)
{
    machine_boot(simulated_config());
    // Drives are numbered from 0 for A, so C is 2.
    EXPECT_EQ(current_drive(), 2);
}

struct cdrom_case {
    std::optional<char> configured;
    uint16_t asked;
    bool cdrom;
    uint16_t bx;
};

class cdrom_check : public testing::TestWithParam<cdrom_case> {};

TEST_P(cdrom_check, answers_as_the_extensions_would)
{
    machine_config config = simulated_config();
    config.cdrom_drive = GetParam().configured;
    machine_boot(config);
    const cdrom_answer answer = cdrom_drive_check(GetParam().asked);
    EXPECT_EQ(answer.ax != 0, GetParam().cdrom);
    // BX tells whether the extensions are there at all, and AX whether the asked drive is a
    // CD-ROM: with D configured, asking for C gives ADADh in BX but 0 in AX.
    EXPECT_EQ(answer.bx, GetParam().bx);
}

INSTANTIATE_TEST_SUITE_P(
    drives, cdrom_check,
    testing::Values(cdrom_case{'D', 3, true, 0xADAD}, cdrom_case{'D', 2, false, 0xADAD},
                    cdrom_case{'A', 0, true, 0xADAD}, cdrom_case{'Z', 25, true, 0xADAD},
                    cdrom_case{'D', 0xFFFF, false, 0xADAD}, cdrom_case{std::nullopt, 3, false, 0},
                    cdrom_case{std::nullopt, 2, false, 0}));

TEST(dos_environment, holds_only_what_the_host_gave)
{
    machine_config config = simulated_config();
    config.environment = {{"BLASTER", "A220 I5 D1 T4"}};
    machine_boot(config);
    ASSERT_NE(get_environment("BLASTER"), nullptr);
    EXPECT_STREQ(get_environment("BLASTER"), "A220 I5 D1 T4");
    EXPECT_EQ(get_environment("PATH"), nullptr);
    EXPECT_EQ(get_environment("blaster"), nullptr);
    EXPECT_EQ(get_environment(nullptr), nullptr);
    // A new boot replaces the environment; nothing from the first one may remain.
    machine_boot(simulated_config());
    EXPECT_EQ(get_environment("BLASTER"), nullptr);
}

}  // namespace

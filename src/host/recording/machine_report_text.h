// machine.txt: the machine's state at exit, one key=value a line.
#pragma once

#include <string>

#include "platform/pc/machine.h"

std::string format_machine_report(const machine_report& report, int exit_code);

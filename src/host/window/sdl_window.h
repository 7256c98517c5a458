// The window: mode 13h shown through the DAC on the desktop, and the keyboard while it is
// open. It opens when the program enters mode 13h and closes when it leaves it.
#pragma once

#include <memory>
#include <string>

#include "host/front_ends/front_end.h"
#include "host/front_ends/front_end_module.h"

// nullptr with the reason when no display can be opened. The window shows `host`'s screen.
std::unique_ptr<front_end> open_window(const front_end_host& host, const window_settings& settings,
                                       std::string* reason);

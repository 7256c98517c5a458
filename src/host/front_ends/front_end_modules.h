// The front ends that live in modules, opened through them: the module is loaded on the
// first call, from the executable's folder.
#pragma once

#include <memory>
#include <string>

#include "host/front_ends/audio_device.h"
#include "host/front_ends/front_end.h"
#include "host/front_ends/front_end_module.h"

// The running machine as a module sees it.
front_end_host machine_front_end_host();

// nullptr with the reason when the module cannot be loaded or the device cannot be
// opened.
std::unique_ptr<front_end> load_window(const window_settings& settings, std::string* reason);
std::unique_ptr<audio_device> load_audio_device(std::string* reason);
std::unique_ptr<front_end> load_terminal_view(int fd, std::string* reason);

#include "driver/messages.h"

#include <cstdarg>
#include <cstdio>

#include "platform/platform.h"

void print_message(const char* format, ...)
{
    // The longest message holds a path; a path longer than this is cut, never overrun.
    char text[8192];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    if (length >= static_cast<int>(sizeof text))
        length = sizeof text - 1;
    console_write(1, text, static_cast<uint32_t>(length));
}

// The player's messages: formatted, to standard output, with no newline at their end.
#pragma once

void print_message(const char* format, ...) __attribute__((format(printf, 1, 2)));

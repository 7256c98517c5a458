// The C++ side of start-up: the command line from the PSP, then the program.
#include "driver/program.h"
#include "platform/dos/dos_runtime.h"
#include "platform/dos/test_hooks.h"
#include "platform/platform.h"

namespace {

constexpr int max_arguments = 64;
char command_line[130];
char program_name[] = "TRELUMO";
char* arguments[max_arguments + 1];

}  // namespace

extern "C" [[noreturn]] void dos_main()
{
    // PSP:80h holds the length of the command tail, then its bytes up to a carriage return.
    const uint32_t tail = psp_segment * 16u + 0x80;
    const uint8_t length = peek8(tail) > 127 ? 127 : peek8(tail);
    for (uint8_t i = 0; i < length; ++i)
        command_line[i] = static_cast<char>(peek8(tail + 1 + i));
    command_line[length] = 0;

    int argc = 0;
    arguments[argc++] = program_name;
    char* p = command_line;
    while (argc < max_arguments) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == 0 || *p == '\r')
            break;
        arguments[argc++] = p;
        while (*p != 0 && *p != ' ' && *p != '\t' && *p != '\r')
            ++p;
        if (*p != 0)
            *p++ = 0;
    }
    arguments[argc] = nullptr;
    hooks_start();
    program_main(argc, arguments);
}

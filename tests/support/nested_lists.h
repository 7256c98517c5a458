// RIFF list headers nested one in another, each claiming nearly 2 GiB (the most a size may
// say): a file walk that recurses without a depth bound runs out of stack on them.
#pragma once

#include <cstdint>
#include <vector>

// `levels` headers of lists of the four-character type `type`.
inline std::vector<uint8_t> nested_list_headers(const char* type, int levels)
{
    const uint8_t list_and_size[8] = {'L', 'I', 'S', 'T', 0xF0, 0xFF, 0xFF, 0x7F};
    std::vector<uint8_t> bytes;
    bytes.reserve(12 * static_cast<size_t>(levels));
    for (int level = 0; level < levels; ++level) {
        bytes.insert(bytes.end(), list_and_size, list_and_size + 8);
        bytes.insert(bytes.end(), type, type + 4);
    }
    return bytes;
}

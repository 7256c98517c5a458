#include "web/page_keys.h"

#include "web/page_calls.h"
#include "web/page_turns.h"

namespace {

constexpr int ctrl_break_code = 256;
// A key wait looks for a key this often; a person cannot tell.
constexpr uint32_t key_wait_ms = 10;

key_press key_from_code(int code)
{
    if (code == ctrl_break_code)
        return {0, true};
    return {static_cast<uint8_t>(code), false};
}

}  // namespace

std::optional<key_press> page_keys::ready_key(const key_moment&)
{
    const int code = page_next_key();
    if (code < 0)
        return std::nullopt;
    return key_from_code(code);
}

key_press page_keys::wait_key()
{
    for (;;) {
        const int code = page_next_key();
        if (code >= 0)
            return key_from_code(code);
        page_wait_ms(key_wait_ms);
    }
}

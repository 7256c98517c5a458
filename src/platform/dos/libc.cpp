// The C library subset the program uses: memory and string functions, strtol, and the
// 64-bit division helpers the compiler calls for 32-bit code. Pointers are 32-bit offsets
// in the flat data group, so every loop here may cross 64 KiB.
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" {

// The string instructions with 32-bit addressing (ESI, EDI, ECX): the compiler's own
// byte loops may use 16-bit SI and DI, which wrap at 64 KiB. ES = DS throughout.
void* memcpy(void* destination, const void* source, size_t count)
{
    void* d = destination;
    const void* s = source;
    size_t words = count >> 2;
    size_t bytes = count & 3;
    asm volatile(
        "addr32 rep movsl\n\t"
        "movl %3, %%ecx\n\t"
        "addr32 rep movsb"
        : "+D"(d), "+S"(s), "+c"(words)
        : "r"(bytes)
        : "memory");
    return destination;
}

void* memmove(void* destination, const void* source, size_t count)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    if (d <= s || d >= s + count)
        return memcpy(destination, source, count);
    while (count > 0) {
        --count;
        d[count] = s[count];
    }
    return destination;
}

void* memset(void* destination, int value, size_t count)
{
    void* d = destination;
    size_t words = count >> 2;
    const uint32_t pattern = static_cast<uint8_t>(value) * 0x01010101u;
    asm volatile(
        "addr32 rep stosl\n\t"
        "movl %3, %%ecx\n\t"
        "addr32 rep stosb"
        : "+D"(d), "+c"(words)
        : "a"(pattern), "r"(count & 3)
        : "memory");
    return destination;
}

int memcmp(const void* a, const void* b, size_t count)
{
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (; count > 0; --count, ++x, ++y)
        if (*x != *y)
            return *x < *y ? -1 : 1;
    return 0;
}

size_t strlen(const char* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

int strncmp(const char* a, const char* b, size_t count)
{
    for (; count > 0; --count, ++a, ++b) {
        const uint8_t x = static_cast<uint8_t>(*a);
        const uint8_t y = static_cast<uint8_t>(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
    return 0;
}

char* strcat(char* destination, const char* source)
{
    char* end = destination + strlen(destination);
    while ((*end++ = *source++) != 0) {
    }
    return destination;
}

int strcmp(const char* a, const char* b) { return strncmp(a, b, 0xFFFFFFFFu); }

int abs(int value) { return value < 0 ? -value : value; }

// Base 10 or 16 or 8 (0: from the prefix), leading white space and a sign; saturates at
// LONG_MIN and LONG_MAX as the C library does.
long strtol(const char* text, char** end, int base)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
        ((p[2] >= '0' && p[2] <= '9') || ((p[2] | 0x20) >= 'a' && (p[2] | 0x20) <= 'f'))) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = *p == '0' ? 8 : 10;
    }
    const uint32_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
    uint32_t value = 0;
    bool any = false, overflow = false;
    for (;; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9')
            digit = *p - '0';
        else if ((*p | 0x20) >= 'a' && (*p | 0x20) <= 'z')
            digit = (*p | 0x20) - 'a' + 10;
        else
            break;
        if (digit >= base)
            break;
        any = true;
        if (value > (limit - static_cast<uint32_t>(digit)) / static_cast<uint32_t>(base))
            overflow = true;
        else
            value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
    if (end != nullptr)
        *end = const_cast<char*>(any ? p : text);
    if (overflow)
        value = limit;
    return negative ? static_cast<long>(0u - value) : static_cast<long>(value);
}

// 64-bit unsigned division by shift and subtract.
uint64_t __udivmoddi4(uint64_t n, uint64_t d, uint64_t* remainder)
{
    uint64_t q = 0, r = 0;
    if (d == 0) {
        if (remainder != nullptr)
            *remainder = 0;
        return 0;
    }
    for (int bit = 63; bit >= 0; --bit) {
        r = (r << 1) | ((n >> bit) & 1);
        if (r >= d) {
            r -= d;
            q |= uint64_t{1} << bit;
        }
    }
    if (remainder != nullptr)
        *remainder = r;
    return q;
}

uint64_t __udivdi3(uint64_t n, uint64_t d) { return __udivmoddi4(n, d, nullptr); }

uint64_t __umoddi3(uint64_t n, uint64_t d)
{
    uint64_t r;
    __udivmoddi4(n, d, &r);
    return r;
}

int64_t __divdi3(int64_t n, int64_t d)
{
    const bool negative = (n < 0) != (d < 0);
    const uint64_t q = __udivmoddi4(n < 0 ? 0 - static_cast<uint64_t>(n) : n,
                                    d < 0 ? 0 - static_cast<uint64_t>(d) : d, nullptr);
    return negative ? static_cast<int64_t>(0 - q) : static_cast<int64_t>(q);
}

int64_t __moddi3(int64_t n, int64_t d)
{
    uint64_t r;
    __udivmoddi4(n < 0 ? 0 - static_cast<uint64_t>(n) : n, d < 0 ? 0 - static_cast<uint64_t>(d) : d,
                 &r);
    return n < 0 ? static_cast<int64_t>(0 - r) : static_cast<int64_t>(r);
}

}  // extern "C"

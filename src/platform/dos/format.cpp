// vsnprintf for the conversions the program formats: %d %i %u %x %X %c %s %%, flags '-'
// and '0', a width, the l and ll length modifiers. Output past `size` is counted, not
// written, and the result is always terminated when size > 0, as C requires.
#include <cstdarg>
#include <cstdint>
#include <cstdio>

namespace {

struct output {
    char* buffer;
    size_t size;
    size_t length;

    void put(char c)
    {
        if (length + 1 < size)
            buffer[length] = c;
        ++length;
    }
    void pad(char c, int count)
    {
        for (; count > 0; --count)
            put(c);
    }
};

// The digits of `value`, least significant first; returns their count.
int digits(uint64_t value, unsigned base, bool upper, char* out)
{
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    int n = 0;
    do {
        out[n++] = set[value % base];
        value /= base;
    } while (value != 0);
    return n;
}

}  // namespace

extern "C" int vsnprintf(char* buffer, size_t size, const char* format, va_list arguments)
{
    output out{buffer, size, 0};
    for (const char* p = format; *p != 0; ++p) {
        if (*p != '%') {
            out.put(*p);
            continue;
        }
        ++p;
        bool left = false, zero = false;
        for (;; ++p) {
            if (*p == '-')
                left = true;
            else if (*p == '0')
                zero = true;
            else
                break;
        }
        int width = 0;
        while (*p >= '0' && *p <= '9')
            width = width * 10 + (*p++ - '0');
        int longs = 0;
        while (*p == 'l') {
            ++longs;
            ++p;
        }
        char text[24];
        const char* body = text;
        int length = 0;
        bool negative = false;
        switch (*p) {
        case 'd':
        case 'i': {
            const int64_t v = longs >= 2   ? va_arg(arguments, long long)
                              : longs == 1 ? va_arg(arguments, long)
                                           : va_arg(arguments, int);
            negative = v < 0;
            length = digits(negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v), 10,
                            false, text);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            const uint64_t v = longs >= 2   ? va_arg(arguments, unsigned long long)
                               : longs == 1 ? va_arg(arguments, unsigned long)
                                            : va_arg(arguments, unsigned);
            length = digits(v, *p == 'u' ? 10 : 16, *p == 'X', text);
            break;
        }
        case 'c':
            text[0] = static_cast<char>(va_arg(arguments, int));
            length = 1;
            break;
        case 's':
            body = va_arg(arguments, const char*);
            if (body == nullptr)
                body = "(null)";
            while (body[length] != 0)
                ++length;
            break;
        case '%':
            text[0] = '%';
            length = 1;
            break;
        default:  // an unknown conversion is copied as it stands
            out.put('%');
            if (*p == 0)
                return static_cast<int>(out.length);
            out.put(*p);
            continue;
        }
        const bool number = *p == 'd' || *p == 'i' || *p == 'u' || *p == 'x' || *p == 'X';
        const int shown = length + (negative ? 1 : 0);
        if (!left && !(zero && number))
            out.pad(' ', width - shown);
        if (negative)
            out.put('-');
        if (!left && zero && number)
            out.pad('0', width - shown);
        if (number)
            for (int i = length - 1; i >= 0; --i)
                out.put(text[i]);
        else
            for (int i = 0; i < length; ++i)
                out.put(body[i]);
        if (left)
            out.pad(' ', width - shown);
    }
    if (size > 0)
        buffer[out.length < size ? out.length : size - 1] = 0;
    return static_cast<int>(out.length);
}

extern "C" int snprintf(char* buffer, size_t size, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}

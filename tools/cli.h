// cli.h -- what the command-line tools share when reading their options.
#pragma once

#include <cerrno>
#include <cstdlib>

// A whole decimal number, all of `text` and in range; false otherwise.
inline bool parse_long(const char* text, long* out)
{
    char* end;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != 0)
        return false;
    *out = v;
    return true;
}

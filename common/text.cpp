// Small text helpers: bounded formatting of one line, and the blank test.
#include "common/text.h"

#include <cstdio>

TextLine format_line_v(const char* format, va_list args)
{
    TextLine line;
    std::vsnprintf(line.text, sizeof line.text, format, args);
    return line;
}

int empty_string(const char* text)
{
    for (const char* p = text; *p; ++p)
        if (*p != ' ') return 0;
    return 1;
}

// Bounded formatting of one line of text.
#include "common/text.h"

#include <cstdio>

TextLine format_line_v(const char* format, va_list args)
{
    TextLine line;
    std::vsnprintf(line.text, sizeof line.text, format, args);
    return line;
}

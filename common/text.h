// Bounded formatting of one line of text, for the printers.
#pragma once
#include <cstdarg>

#include "common/units.h"

struct TextLine {
    char text[TEXT_BUFFER_CHARS];
};

// The arguments formatted into one line, cut at 79 characters.
TextLine format_line_v(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

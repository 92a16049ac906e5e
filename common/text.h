// Small text helpers: bounded formatting of one line for the printers, and
// the test for a blank text.
#pragma once
#include <cstdarg>

#include "common/units.h"

struct TextLine {
    char text[TEXT_BUFFER_CHARS];
};

// The arguments formatted into one line, cut at 79 characters.
TextLine format_line_v(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// 1 for an empty text or one of blanks only.
int empty_string(const char* text);

// Code page 437, the character set of the PC text screen.
#pragma once
#include <cstddef>
#include <cstdint>

// The Unicode glyph of a code page 437 character.
char32_t cp437_to_unicode(uint8_t code);

// Converts UTF-8 text into code page 437 bytes (glyphs without a code become
// '?'); the result is always terminated and never longer than out_size - 1.
void utf8_to_cp437(const char* utf8, char* out, std::size_t out_size);

// Names, paths and file contents are bytes, not UTF-8: these make them safe
// for a JSON report (valid UTF-8) and for a line on a terminal (nothing that
// a terminal would act on).
#pragma once
#include <string>
#include <string_view>

// Length of the well-formed UTF-8 sequence at the start of the bytes (no
// overlong forms, no surrogates, nothing past U+10FFFF); 0 when there is none.
std::size_t utf8_sequence_length(std::string_view bytes);
// The bytes as valid UTF-8: each byte that is not part of a well-formed
// sequence becomes U+FFFD, everything else is kept unchanged.
std::string valid_utf8(std::string_view bytes);
// The bytes for a message line: well-formed UTF-8 kept, control characters
// (C0, DEL, C1) and every byte outside a well-formed sequence written as \xNN.
std::string visible_text(std::string_view bytes);

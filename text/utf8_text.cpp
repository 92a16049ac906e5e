// UTF-8 checks and replacements.
#include "text/utf8_text.h"

#include <cstdio>

namespace {
constexpr char REPLACEMENT_CHARACTER[] = "\xEF\xBF\xBD";  // U+FFFD

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Calls emit with each well-formed sequence, or each single byte outside one.
template <typename Emit>
void each_sequence(std::string_view bytes, Emit emit)
{
    // Each round removes at least one byte, so the loop ends. A bad byte is passed on alone and
    // the scan resumes right behind it: 80 78 gives a bad 80, then a good x.
    while (!bytes.empty()) {
        std::size_t length = utf8_sequence_length(bytes);
        emit(bytes.substr(0, length == 0 ? 1 : length), length != 0);
        bytes.remove_prefix(length == 0 ? 1 : length);
    }
}

// C0 controls, DEL and the C1 controls U+0080 to U+009F (C2 80 to C2 9F).
bool is_control(std::string_view sequence)
{
    auto first = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) return first < 0x20 || first == 0x7F;
    // The sequence must be well-formed and not empty. Its second byte is then at least 0x80, so
    // this one bound covers 80 to 9F and lets the no-break space C2 A0 through.
    return sequence.size() == 2 && first == 0xC2 && static_cast<unsigned char>(sequence[1]) < 0xA0;
}
}  // namespace

std::size_t utf8_sequence_length(std::string_view bytes)
{
    if (bytes.empty()) return 0;
    auto b0 = static_cast<unsigned char>(bytes[0]);
    if (b0 < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the bounds of the second byte
    // C0 and C1 could only begin overlong forms, so they end in the last branch with stray
    // continuation bytes and F5 to FF.
    if (b0 >= 0xC2 && b0 <= 0xDF) length = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;        // no overlong form
        else if (b0 == 0xED) high = 0x9F;  // no surrogate
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;        // no overlong form
        else if (b0 == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    // The size is checked before further bytes are read; a lone C3 at the end of the text gives 0
    // here.
    if (bytes.size() < length) return 0;
    auto b1 = static_cast<unsigned char>(bytes[1]);
    if (b1 < low || b1 > high) return 0;
    // Starts at the third byte, since the second has already met its own, sometimes narrower,
    // bounds.
    for (std::size_t i = 2; i < length; ++i)
        if (!is_continuation(static_cast<unsigned char>(bytes[i]))) return 0;
    return length;
}

std::string valid_utf8(std::string_view bytes)
{
    std::string out;
    // Enough when nothing is replaced; each bad byte grows to three, so the string may still have
    // to grow.
    out.reserve(bytes.size());
    each_sequence(bytes, [&out](std::string_view piece, bool well_formed) {
        if (well_formed) out.append(piece.data(), piece.size());
        else out += REPLACEMENT_CHARACTER;
    });
    return out;
}

std::string visible_text(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    each_sequence(bytes, [&out](std::string_view piece, bool well_formed) {
        if (well_formed && !is_control(piece)) {
            out.append(piece.data(), piece.size());
            return;
        }
        // A C1 control is a piece of two bytes and gives two escapes: C2 9B becomes \xC2\x9B.
        for (char c : piece) {
            // Room for the backslash, the x, two digits and the final null. The cast below keeps a
            // negative char from being widened to eight digits.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            out += escaped;
        }
    });
    return out;
}

// Bytes to valid, visible UTF-8 text.
#include "screen/byte_text.h"

#include <cstdint>
#include <cstdio>

namespace {
// Walks a byte string one character at a time and writes each character out again, so the output
// is well-formed UTF-8 whatever the input was. next_character decodes and moves the position on by
// at least one byte, which is what ends the loops in valid_utf8 and visible. append_utf8 encodes
// the result, and visible first replaces control characters and, for XML, markup characters with
// escapes.
constexpr char32_t REPLACEMENT = 0xFFFD;

void append_utf8(char32_t c, std::string* out)
{
    if (c < 0x80) {
        *out += static_cast<char>(c);
    } else if (c < 0x800) {
        *out += static_cast<char>(0xC0 | c >> 6);
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += static_cast<char>(0xE0 | c >> 12);
        *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out += static_cast<char>(0xF0 | c >> 18);
        *out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character at bytes[*at], moving *at past it; REPLACEMENT (one byte
// consumed) where no well-formed sequence starts.
char32_t next_character(const std::string& bytes, std::size_t* at)
{
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(bytes[i]); };
    uint8_t lead = byte(*at);
    // Length 0 marks bytes that cannot lead: 80 to BF are continuation bytes, C0 and C1 could only
    // start overlong forms, and F5 upwards would pass U+10FFFF.
    int length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                                                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 1) return bytes[(*at)++] & 0x7F;
    // The length test must come before the continuation bytes are read, or a sequence cut at the
    // end would be read past the string.
    if (length == 0 || *at + length > bytes.size()) {
        ++*at;
        return REPLACEMENT;
    }
    // The mask keeps the lead's payload bits, 0x0F for length 3. E2 82 AC gives 2, then 0x82, then
    // 0x20AC.
    char32_t c = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        uint8_t next = byte(*at + k);
        if ((next & 0xC0) != 0x80) {
            // Only the lead is consumed, so the byte that broke the sequence is decoded afresh: E2
            // 41 gives U+FFFD and then A.
            ++*at;
            return REPLACEMENT;
        }
        c = c << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    constexpr char32_t SMALLEST[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < SMALLEST[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) {
        ++*at;
        return REPLACEMENT;
    }
    *at += length;
    return c;
}

std::string visible(const std::string& bytes, bool xml)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        char32_t c = next_character(bytes, &at);
        char escape[12];
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
            out += escape;
        } else if ((c >= 0x80 && c <= 0x9F) || c == 0xFFFE || c == 0xFFFF) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(c));
            out += escape;
        } else if (xml && c == '&') {
            out += "&amp;";
        } else if (xml && c == '<') {
            out += "&lt;";
        } else if (xml && c == '>') {
            out += "&gt;";
        } else if (xml && c == '"') {
            out += "&quot;";
        } else if (xml && c == '\'') {
            out += "&apos;";
        } else {
            append_utf8(c, &out);
        }
    }
    return out;
}
}  // namespace

std::string valid_utf8(const std::string& bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) append_utf8(next_character(bytes, &at), &out);
    return out;
}

std::string visible_text(const std::string& bytes) { return visible(bytes, false); }

std::string xml_text(const std::string& bytes) { return visible(bytes, true); }

// Bytes made safe for JSON and for message lines: well-formed UTF-8 passes
// unchanged, every other byte is replaced or escaped on its own.
#include "text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(Utf8TextTest, InvalidBytesAreReplacedOneByOneAndTheRestKept)
{
    struct Case { std::string in, valid, visible; };
    const std::string R = "\xEF\xBF\xBD";  // U+FFFD
    const Case cases[] = {
        {"plain ASCII", "plain ASCII", "plain ASCII"},
        {"r\xC3\xA9sum\xC3\xA9", "r\xC3\xA9sum\xC3\xA9", "r\xC3\xA9sum\xC3\xA9"},  // résumé
        {"Caf\xE9", "Caf" + R, "Caf\\xE9"},                                      // Latin-1
        {"d\xFF", "d" + R, "d\\xFF"},
        {"r\xC3\xA9sum\xC3", "r\xC3\xA9sum" + R, "r\xC3\xA9sum\\xC3"},             // cut inside a character
        {"\xC0\xAF", R + R, "\\xC0\\xAF"},                                       // overlong "/"
        {"\xE0\x80\xAF", R + R + R, "\\xE0\\x80\\xAF"},                          // overlong, three bytes
        {"\xED\xA0\x80", R + R + R, "\\xED\\xA0\\x80"},                          // a surrogate
        {"\xF4\x90\x80\x80", R + R + R + R, "\\xF4\\x90\\x80\\x80"},             // past U+10FFFF
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},            // U+1F600
        {"\xEF\xBF\xBF", "\xEF\xBF\xBF", "\xEF\xBF\xBF"},                        // U+FFFF
        {"\x80x", R + "x", "\\x80x"},                                            // a lone continuation
        {"a\x1B[2Jb\x7F", "a\x1B[2Jb\x7F", "a\\x1B[2Jb\\x7F"},                   // controls: valid, not visible
        {std::string("n\0l", 3), std::string("n\0l", 3), "n\\x00l"},
        {"\xC2\x9B" "1m", "\xC2\x9B" "1m", "\\xC2\\x9B1m"},                      // C1 CSI
        {"\xC2\xA0", "\xC2\xA0", "\xC2\xA0"},                                    // no-break space is text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(valid_utf8(c.in), c.valid) << c.visible;
        EXPECT_EQ(visible_text(c.in), c.visible) << c.visible;
    }
}

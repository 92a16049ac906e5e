// Texts that come from outside (file contents, names, descriptions) are
// bytes; these routines make them safe for UTF-8 outputs.
#pragma once
#include <string>

// The bytes as valid UTF-8: every byte that does not belong to a well-formed
// sequence (stray, cut, overlong, surrogate, beyond U+10FFFF) becomes U+FFFD;
// everything else is kept as it is.
std::string valid_utf8(const std::string& bytes);

// valid_utf8, with every character a terminal or an XML reader would act on
// shown as text instead: C0 controls and DEL as \xHH, C1 controls and the
// noncharacters U+FFFE and U+FFFF as \uHHHH. Safe on a terminal and in CSV.
std::string visible_text(const std::string& bytes);

// visible_text with & < > " ' escaped: character data or an attribute value
// of well-formed XML 1.0.
std::string xml_text(const std::string& bytes);

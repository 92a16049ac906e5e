// Texts of the numbered messages, one table per severity class.
#pragma once

#include <string>

// The text of message number n, or null when no such message exists.
const char* message_text(int number);
// A message text as one line: without its leading blanks and its line end.
std::string message_line(const char* text);

// Texts of the numbered messages, one table per severity class.
#pragma once

// The text of message number n, or null when no such message exists.
const char* message_text(int number);

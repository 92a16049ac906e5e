// The terminal's title: the bytes that show a text as the title and that
// give the terminal its own title back, from what terminfo says the terminal
// has. The display writes them; nothing here touches the terminal.
#pragma once
#include <string>

struct TerminalTitle {
    enum class Kind { NONE, XTERM, STATUS_LINE };
    Kind kind = Kind::NONE;
    // A status line's capabilities: to it (tsl), from it (fsl), off (dsl).
    std::string to_status, from_status, status_off;
    bool pushed = false;  // the terminal's own title is on its stack
    std::string shown;

    // Chooses the kind: an xterm-like terminal (terminfo's XT) takes OSC 2,
    // one with a status line (hs, with tsl and fsl) takes tsl ... fsl.
    void choose(bool xt, bool hs, const std::string& tsl, const std::string& fsl, const std::string& dsl);
    // The bytes that show the text (plain ASCII, at most 119 characters; any
    // other byte shows as "?"): the terminal's own title is pushed on its
    // stack (CSI 22;0t) before the first; empty when the text is shown
    // already or the terminal has no title.
    std::string set(const char* text);
    // The bytes that pop the terminal's own title (CSI 23;0t, after dsl where
    // there is one); empty when it was never changed or is back already.
    std::string give_back();
    // What give_back would write, for a handler that cannot build it.
    std::string pop_bytes() const;
};

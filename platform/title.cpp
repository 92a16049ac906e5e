// The terminal title's bytes.
#include "platform/title.h"

#include <cstddef>

namespace {
// The loop in set() stops once now.size() + 1 reaches this, so the longest title is 119
// characters.
constexpr std::size_t TITLE_CHARS = 120;
}

void TerminalTitle::choose(bool xt, bool hs, const std::string& tsl, const std::string& fsl, const std::string& dsl)
{
    to_status = tsl;
    from_status = fsl;
    status_off = dsl;
    // The xterm way wins where both would do, and a status line lacking tsl or fsl counts as no
    // title.
    kind = xt ? Kind::XTERM : hs && !tsl.empty() && !fsl.empty() ? Kind::STATUS_LINE : Kind::NONE;
}

std::string TerminalTitle::set(const char* text)
{
    if (kind == Kind::NONE) return "";
    std::string now;
    for (const char* c = text; *c && now.size() + 1 < TITLE_CHARS; ++c) now += *c >= 0x20 && *c < 0x7F ? *c : '?';
    // A timed loop asks about once a second: the terminal hears only of a change.
    if (pushed && now == shown) return "";
    shown = now;
    // The push goes out once, so a second title cannot bury the terminal's own title under the
    // first.
    std::string out = pushed ? "" : "\033[22;0t";
    pushed = true;
    if (kind == Kind::XTERM) return out + "\033]2;" + now + "\a";
    return out + to_status + now + from_status;
}

std::string TerminalTitle::give_back()
{
    if (!pushed) return "";
    pushed = false;
    // With the text forgotten and pushed cleared, a later set() pushes again.
    shown.clear();
    return pop_bytes();
}

std::string TerminalTitle::pop_bytes() const { return status_off + "\033[23;0t"; }

// The terminal title's bytes: shown on a change only, pushed once before the
// first, popped once at the end, for each kind of terminal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/title.h"

TEST(TerminalTitle, PushedOnceShownOnChangePoppedOnce)
{
    struct Step {
        const char* text;  // null: the title given back
        const char* bytes;
    };
    struct Case {
        const char* what;
        bool xt, hs;
        const char *tsl, *fsl, *dsl;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"xterm", true, false, "", "", "",
         {{"A", "\033[22;0t\033]2;A\a"}, {"A", ""}, {"B", "\033]2;B\a"}, {nullptr, "\033[23;0t"}, {nullptr, ""},
          {"C", "\033[22;0t\033]2;C\a"}, {nullptr, "\033[23;0t"}}},
        {"a status line (tmux)", false, true, "\033]0;", "\a", "\033]0;\a",
         {{"A", "\033[22;0t\033]0;A\a"}, {"A", ""}, {nullptr, "\033]0;\a\033[23;0t"}}},
        {"a status line without fsl", false, true, "\033]0;", "", "", {{"A", ""}, {nullptr, ""}}},
        {"no title (vt100)", false, false, "", "", "", {{"A", ""}, {nullptr, ""}}},
        {"never changed", true, false, "", "", "", {{nullptr, ""}}},
        {"control and high bytes", true, false, "", "", "", {{"a\tb\xC3\xA9", "\033[22;0t\033]2;a?b??\a"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TerminalTitle title;
        title.choose(c.xt, c.hs, c.tsl, c.fsl, c.dsl);
        for (const Step& s : c.steps) {
            std::string bytes = s.text ? title.set(s.text) : title.give_back();
            EXPECT_EQ(bytes, s.bytes) << (s.text ? s.text : "(given back)");
        }
    }
    // A long text is cut at 119 characters.
    TerminalTitle title;
    title.choose(true, false, "", "", "");
    EXPECT_EQ(title.set(std::string(200, 'x').c_str()), "\033[22;0t\033]2;" + std::string(119, 'x') + "\a");
}

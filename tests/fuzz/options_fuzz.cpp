// libFuzzer target: the command-line parser over any arguments (the input
// split at NUL bytes), on the simulated machine so that the error box and
// the help screen of a rejected line run too.
#include "data/window_records.h"
#include "input/options.h"
#include "tests/sim/sim.h"
#include "windows/windows.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr std::size_t MOST_ARGUMENTS = 16;
    std::vector<std::string> words(1, "quorvane");
    std::string word;
    for (size_t i = 0; i < size && words.size() < MOST_ARGUMENTS; ++i) {
        if (data[i] == '\0') {
            words.push_back(word);
            word.clear();
        } else {
            word.push_back(static_cast<char>(data[i]));
        }
    }
    if (!word.empty()) words.push_back(word);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);

    sim_start();
    reset_window_records();
    draw_window(progress);
    set_active_window(&progress);
    sim_type_key('x');  // the error box of a rejected line
    int16_t size_mb = 0, minutes = 0, forced = 0;
    char drive[TEXT_BUFFER_CHARS], log_name[TEXT_BUFFER_CHARS], cases[TEXT_BUFFER_CHARS], results[TEXT_BUFFER_CHARS];
    try {
        if (parse_arguments(static_cast<int>(words.size()), argv.data(), &size_mb, &minutes, drive, log_name, cases,
                            results, &forced)) {
            for (const char* text : {drive, log_name, cases, results})
                if (std::memchr(text, '\0', TEXT_BUFFER_CHARS) == nullptr) __builtin_trap();
            if (size_mb < 0 || minutes < 0 || forced < 0) __builtin_trap();
        }
    } catch (const SimExit&) {
        // a dialog that ends the program
    } catch (const std::runtime_error&) {
        // the simulated keyboard ran out of keys
    }
    sim_stop();
    return 0;
}

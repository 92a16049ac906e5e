// Program entry: the terminal (or, for --batch, nothing) becomes the PC's
// screen and keyboard, the mounted filesystems its drives, then the run.
#include "bench/batch.h"
#include "bench/run.h"
#include "input/option_table.h"
#include "input/options.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/terminal.h"

#include <exception>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Nothing unexpected leaves the program unhandled: it ends the run in
    // order (terminal restored, scratch files removed) with status 1.
    try {
        // The parse takes the options apart in place: it works on a copy, so
        // that ps and pgrep -f show the command line as it was given.
        std::vector<std::string> words(argv, argv + argc);
        std::vector<char*> copy;
        for (std::string& word : words) copy.push_back(word.data());
        copy.push_back(nullptr);
        argv = copy.data();
        int status = begin_command(&argc, argv);
        if (status >= 0) return status;
        // The quick-help screen needs a terminal; without one, and in a batch
        // run, the help is the usage text, for a pipe or a pager.
        if (help_parameter_exist(argc, argv) && (Batch_Mode || !terminal_present())) {
            print_usage(stdout);
            return finish_standard_output() ? 0 : 1;
        }
        if (Batch_Mode) terminal_start_batch(batch_progress);
        else terminal_start();
        drives_load();
        return quorvane_main(argc, argv);
    } catch (const std::exception& e) {
        end_on_exception(e.what());
    } catch (...) {
        end_on_exception("an unknown exception");
    }
}

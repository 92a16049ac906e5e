// Program entry: the terminal (or, for --batch, nothing) becomes the PC's
// screen and keyboard, the mounted filesystems its drives, then the run.
#include "bench/batch.h"
#include "bench/run.h"
#include "input/option_table.h"
#include "input/options.h"
#include "platform/drives.h"
#include "platform/terminal.h"

#include <exception>

int main(int argc, char** argv)
{
    // Nothing unexpected leaves the program unhandled: it ends the run in
    // order (terminal restored, scratch files removed) with status 1.
    try {
        int status = begin_command(&argc, argv);
        if (status >= 0) return status;
        // The quick-help screen needs a terminal; without one, and in a batch
        // run, the help is the usage text, for a pipe or a pager.
        if (help_parameter_exist(argc, argv) && (Batch_Mode || !terminal_present())) {
            print_usage(stdout);
            return 0;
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

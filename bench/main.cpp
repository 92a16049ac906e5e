// Program entry: the terminal becomes the PC's screen and keyboard, the
// mounted filesystems its drives, then the run.
#include "bench/run.h"
#include "platform/drives.h"
#include "platform/terminal.h"

int main(int argc, char** argv)
{
    terminal_start();
    drives_load();
    return quorvane_main(argc, argv);
}

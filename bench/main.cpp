// Program entry: the terminal becomes the PC's screen and keyboard, then the run.
#include "bench/run.h"
#include "platform/terminal.h"

int main(int argc, char** argv)
{
    terminal_start();
    return quorvane_main(argc, argv);
}

// The run sequence: main's body and the orderly end of the program.
#pragma once

int quorvane_main(int argc, char** argv);

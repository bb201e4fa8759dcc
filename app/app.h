// The command-line front end of recdrop.
#pragma once

// Runs the whole program on its arguments and returns the exit code.
int RunRecdrop(int argc, char** argv);

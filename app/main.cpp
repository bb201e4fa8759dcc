/*
 * Passes the arguments to RunRecdrop and exits with its code.
 */
#include "app/app.h"
#include "platform/platform.h"

int main(int argc, char** argv) { platform::Exit(RunRecdrop(argc, argv)); }

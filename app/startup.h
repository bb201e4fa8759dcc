// The start-up of recdrop: every module's own step, once, in order.
#pragma once

// Runs the start-up steps of all modules before anything is printed; argv0
// is the program's argument 0.
void StartUp(const char* argv0);

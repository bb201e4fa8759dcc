// The command-line front end of recdrop.
#pragma once

// Runs the whole program on its arguments and returns the exit code.
int RunRecdrop(int argc, char** argv);

// How the front end makes the removals of a list or a range.
enum class RemovalMode {
  // Planned first, then made in one pass over the file: the program's way.
  kOnePass,
  // One RemoveRecord per listed number or repetition: the reference that
  // tests and the fuzz target hold the one pass against.
  kOneAtATime,
};

// The front end on the backends already installed (the real ones, or the
// fakes of a test): the start-up steps, the banner, the chosen form and the
// closing line. Returns the exit code. RunRecdrop installs the host's
// backends and runs it in kOnePass. after_start_up, when given, is called
// once the start-up steps are done (a test puts its message-box answers
// back there, which the dialogs' start-up step has replaced).
int RunFrontEnd(int argc, char** argv, RemovalMode mode,
                void (*after_start_up)() = nullptr);

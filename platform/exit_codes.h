// The exit codes of recdrop: one table for every layer. What a code means
// to a user or a script is said once, here.
#pragma once

namespace platform {

enum ExitCode : int {
  // The run ended normally after its closing line, whatever the single
  // results were (the error lines of a list or a tail included).
  kExitDone = 0,
  // The usage text was shown: the second argument missing, "?" in the
  // first, the data file could not be opened, a malformed or reversed range.
  kExitUsage = 1,
  // A fault the program cannot go on from (an allocation that cannot be
  // satisfied): a message on standard error. It shares the usage text's
  // code.
  kExitFatal = 1,
  // The critical report: the record count of the data file could not be
  // read; the program ended at once.
  kExitCritical = 2,
  // A removal stopped after it had changed the file (records stand twice,
  // or one is partly overwritten), or its cut, or the file's close after a
  // change, failed to reach the disk; or a journal of an interrupted
  // removal was found that cannot be finished (it does not agree with the
  // file, cannot be read, or the file is locked elsewhere): the line after
  // the results says what the file may now hold.
  kExitDamaged = 3,
  // The console lines could not be written and no other failure had a
  // code of its own.
  kExitOutputLost = 4,
  // A removal that an earlier run left unfinished was finished, and
  // nothing else was done (the numbers asked this time may name other
  // records now): the lines say whether it was this removal.
  kExitFinishedOnly = 5,
  // --undo did not put a removal back: the file has changed since it (or
  // the log holds none left to put back, or cannot be read, or the lock was
  // not had); nothing was changed, and the line says why.
  kExitUndoRefused = 6,
  // --scan found records that look damaged (or bytes of a partial record
  // at the end): their lines and the command that removes them were
  // printed; nothing was changed.
  kExitDamagedFound = 7,
  // --strict: the run ended normally, but a number asked for was not
  // removed (its FALSE, or an error line that ended the list or stood
  // for the tail's cut).
  kExitNotAllRemoved = 8,
};

}  // namespace platform

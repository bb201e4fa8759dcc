// The host layer's own words: what it tells the person at the console by
// itself, in one place. Code page 852 (these are all ASCII).
#pragma once

#include <string_view>

namespace words {

// On standard error when the program's lines could not all be written
// (exit code kExitOutputLost): "ERROR : the program's lines could not be
// written to standard output".
constexpr std::string_view kOutputLostReport =
    "BLAD : nie udalo sie zapisac wierszy programu na standardowe wyjscie\n";

// What the end of the program says on a Windows console of its own before
// it waits for a key, so that its window does not close at once: "Press
// any key...".
constexpr std::string_view kPressAnyKey = "Nacisnij dowolny klawisz...";

}  // namespace words

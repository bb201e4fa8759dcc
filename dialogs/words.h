// The dialogs' own words: the buttons and titles of the message box, its
// note where nobody can answer, and the wait window's message and count,
// in one place. Code page 852; where a byte is not ASCII, the note after
// the text gives the letter. The texts a dialog is given (a question, a
// report, a window's message) are the words of the layer that asks.
#pragma once

#include <string_view>

namespace words {

// The message box's buttons, left to right.
constexpr std::string_view kButtonYes = "Tak";
constexpr std::string_view kButtonNo = "Nie";
constexpr std::string_view kButtonOK = "OK";
constexpr std::string_view kButtonCancel = "Porzu\x86";  // Porzuć

// The titles the kinds of box bring, with the blanks around them on the
// frame.
constexpr std::string_view kTitleWarning = " UWAGA ";
constexpr std::string_view kTitleError = " B\x88\xA5" "d ";  // Błąd
constexpr std::string_view kTitleInformation = " Informacja ";
constexpr std::string_view kTitleConfirm = " Potwierd\xAB ";  // Potwierdź

// After a question told on standard error where no terminal can answer
// it: "(no terminal: the question counts as declined)".
constexpr std::string_view kDeclinedNote = "(brak terminala: pytanie uznane za odrzucone)";

// The wait window: its message when it is given none; under the bar the
// steps done " z " (of) the total with the per cent, and the time left
// after "zostalo " (left).
constexpr std::string_view kWaitMessage = "Czekaj ...";
constexpr std::string_view kCountOf = " z ";
constexpr std::string_view kTimeLeft = "zostalo ";

}  // namespace words

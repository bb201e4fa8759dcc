// The record-file engine's words: every text it hands to the person at the
// console through its port (recfile/port.h), in one place. Code page 852;
// where a byte is not ASCII, the note after the text gives the letter.
// Inside a message box's text 0x03 at the start of a line centres it and
// 0x0D ("\r") ends the line.
#pragma once

#include <string_view>

namespace words {

// The question of a lock wait, after each series of tries:
// " NET Info" / "DOSTĘP BLOKOWANY SIECIOWO" / "Czy czekamy ?"
constexpr std::string_view kBlockedQuestion =
    "\x03 NET Info\r\x03"
    "DOST\xA8P BLOKOWANY SIECIOWO\r"  // DOSTĘP
    "Czy czekamy ?";
// The wait window of a queued lock wait (the trailing blank is part of
// it).
constexpr std::string_view kQueueMessage = "Sieciowa KOLEJKA ";

// The wait windows of the moves: a removal's, and that of the run that
// finishes a removal cut short.
constexpr std::string_view kMovingMessage = "Usuwanie...";
constexpr std::string_view kFinishingMessage = "Dokonczanie usuwania...";
// The wait windows of an undo, and of the run that finishes one cut short.
constexpr std::string_view kUndoingMessage = "Cofanie usuwania...";
constexpr std::string_view kFinishingUndoMessage = "Dokonczanie cofania...";

// The critical report, four centred lines: "Błąd krytyczny", then
// "FileSize(" NAME ")", "IoResult #" CODE, "DosError #" CODE.
constexpr std::string_view kCriticalTitle = "\x03" "B\x88\xA5" "d krytyczny\r";  // Błąd
constexpr std::string_view kCriticalName = "\x03" "FileSize(";
constexpr std::string_view kCriticalNameEnd = ")\r";
constexpr std::string_view kCriticalCode = "\x03" "IoResult #";
constexpr std::string_view kCriticalSearchCode = "\r\x03" "DosError #";

// The refusal of a negative position, before the position:
// "Próba usunięcia rekordu #".
constexpr std::string_view kNegativeRefusal =
    "\x03Pr\xA2" "ba usuni\xA9" "cia rekordu #";  // Próba usunięcia

// The question a program of the ledger asks about a missing data file:
// "Utworzyć nowy ?" (never asked by recdrop).
constexpr std::string_view kCreatePrompt = "\x03Utworzy\x86 nowy ?";  // Utworzyć

}  // namespace words

// The front end's words: every line, reason and prompt the command line
// shows, in one place, in the order a run meets them. Code page 852; the
// console lines are written without Polish letters, and where a byte is
// not ASCII (the usage text), the note after the line gives the letters.
// A text that ends or starts with a blank is a piece of a line that the
// code puts together with a number or a name; a line's pieces stand one
// after another here.
//
// The words of the dialogs (the buttons "Tak" and "Nie") are in
// dialogs/words.h, those of the engine (the lock question, the reports,
// the wait windows' messages) in recfile/words.h.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace words {

// ---- The banner, the usage text and --help ----------------------------------

constexpr std::string_view kProgram = "recdrop";
constexpr std::string_view kBanner =
    "Program do usuwania uszkodzonych rekordow z danych zapisow do QL417";

// Continues the sentence of the banner; one entry per line.
// clang-format off
constexpr std::string_view kUsage[] = {
    "kt\xA2rych nie mozna skreslic z poziomu programu tj.program przy pr\xA2" "bie",  // których, próbie
    "odczytania tych rekor\xA2w wysypuje sie, np. po padzie Twardziela czy FD.",  // rekorów
    "Nalezy takie rekody znalesc i zapisac na kartce ich numery.",
    "Wywolanie:",
    " recdrop[.exe] rrrrW417.mm  Nr1 Nr2 Nr3 ...",
    " recdrop[.exe] rrrrW417.mm  -T Nr",
    " recdrop[.exe] rrrrW417.mm  -Z NrOd NrDo",
    " rrrrW417.mm - nazwa pliku z danymi KPR od wersji QL417",
    "               np 2019W417.3 dla marca 2019",
    " Nr1   - numery rekordow do usuniecia w porzadku narastajacym !",
    "         np. 3 7 9 96 103",
    " lub ",
    " -T Nr - usuwa wszystkie zapisy od N wlacznie",
    "         np. -T 13 usunie rekord 13 i wszytkie za nim",
    " -Z   - usuwa wszystkie zapisy od NrOD do NrDo wlacznie",
    "UWAGA !",
    "Program usuwa dane BEZPOWROTNIE, WYMAZUJAC JE Z DYSKU !",
    "Zalecia sie przed uruchomieniem tego programu zapisac/zarchiwizowac",
    "dane w tym pliku np.poleceniem copy rrrrW417.mm InnaNazwa",
    "w przytoczonym przykladzie     copy 2019W417.3  2019W417.X3",
    "W\xA2wczas, po nieudanej operacji usuwania czy zniszczenia pliku",  // Wówczas
    "mozna go odtworzyc poleceniem odwrotnym tj.",
    "copy InnaNazwa rrrrW417.mm dla naszego przykladu copy 2019W417.X3 2019W417.3",
};

// What --help shows after the usage text.
constexpr std::string_view kMoreHelp[] = {
    "Szukanie uszkodzonych rekordow i ogladanie ich (plik nie jest zmieniany):",
    " recdrop[.exe] rrrrW417.mm  --scan            (lub --szukaj)",
    " recdrop[.exe] rrrrW417.mm  --show Nr1 Nr2 ... (lub --pokaz)",
    " --scan - wypisuje rekordy, ktore wygladaja na uszkodzone, i polecenie,",
    "          ktore je usunie",
    " --show - pokazuje bajty rekordow (szesnastkowo i jako tekst)",
    "Rejestr usuniec (plik rrrrW417.mm.rdl obok pliku z danymi):",
    " recdrop[.exe] rrrrW417.mm  --undo   (lub --cofnij)",
    " recdrop[.exe] rrrrW417.mm  --log    (lub --rejestr)",
    " --undo - przywraca rekordy ostatniego usuniecia z rejestru, jesli plik",
    "          sie od niego nie zmienil; powtorzone cofa kolejne wczesniejsze",
    " --log  - wypisuje usuniecia z rejestru: kiedy, kto, skad, jakim poleceniem",
    "Proba bez zmian w pliku:",
    " recdrop[.exe] --dry-run rrrrW417.mm Nr1 ...  (lub -n): wypisuje to, co",
    "          wypisaloby usuwanie, i ile rekordow mialby plik; nic nie zmienia",
};
// clang-format on

// On standard error after the usage text for a file alone whose removal
// was cut short: the name, then the rest.
constexpr std::string_view kJournalWaits = "Usuwanie rekordow z pliku ";
constexpr std::string_view kJournalWaitsEnd =
    " przerwano; dokonczy je nastepne uruchomienie programu z tym plikiem (samo "
    "dokonczenie: -T 99999999).\n";

// ---- Why a file or a value was refused (standard error, after the usage) ----

// "recdrop: NAME: reason".
constexpr std::string_view kRefusalSeparator = ": ";

// Why the data file could not be opened, by the code the open left.
struct CodeWords {
  int code;
  std::string_view words;
};
constexpr CodeWords kOpenRefusals[] = {
    {platform::kErrFileNotFound, "nie ma takiego pliku"},
    {platform::kErrPathNotFound, "nie ma takiej sciezki"},
    {platform::kErrAccessDenied, "brak dostepu do pliku"},
    {platform::kErrSharingViolation, "plik jest zajety przez inny program"},
    {platform::kErrLockViolation, "plik jest zablokowany przez inny program"},
    {platform::kErrWriteProtect, "plik jest na nosniku tylko do odczytu"},
    {platform::kErrNameTooLong, "za dluga nazwa pliku"},
    {platform::kErrTooManyOpenFiles, "za duzo otwartych plikow"},
};
// "access denied" for a folder at the name.
constexpr std::string_view kOpenRefusedFolder = "to jest katalog, nie plik";
// Any other code: "nie mozna otworzyc pliku (kod N)".
constexpr std::string_view kOpenRefusedOther = "nie mozna otworzyc pliku (kod ";
constexpr std::string_view kOpenRefusedOtherEnd = ")";

// A value of --czekaj that cannot be taken: "liczba minut od 0 do 1440, a
// nie "VALUE"".
constexpr std::string_view kBadMinutes = "liczba minut od 0 do ";
constexpr std::string_view kBadMinutesValue = ", a nie \"";
constexpr std::string_view kBadMinutesEnd = "\"";

// ---- The lines of a run --------------------------------------------------------

constexpr std::string_view kFileLine = "Usuwanie danych z pliku ";
constexpr std::string_view kRangeLine = "usuwanie zakresu od ";
constexpr std::string_view kRangeLineTo = " do ";
constexpr std::string_view kLastLine = "Koniec usuwania";

// A list's number before its result word: "Nr :5 ".
constexpr std::string_view kListLabel = "Nr :";
constexpr std::string_view kTrue = "TRUE";
constexpr std::string_view kFalse = "FALSE";

// The lines that end a list, stand for a tail's cut, or follow --show.
constexpr std::string_view kBadNumber = "BLAD : niepoprawny numer ";
constexpr std::string_view kNotAscending = "BLAD : Numery musza byc narastajaco !";
constexpr std::string_view kBadTailNumber = "Niepoprawny numer rekordu";
constexpr std::string_view kSeekFailed = "Blad ustawienia rekordu ";
constexpr std::string_view kNoNumbersToShow = "BLAD : podaj numery rekordow do pokazania";

// Record numbers in a line: "5, 9-12".
constexpr std::string_view kNumbersApart = ", ";

// ---- A removal that stopped after it changed the file -------------------------

// Stopped: "BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr 6, 8."
// and, for a write cut short inside a record, " Rekord nr 9 jest czesciowo
// nadpisany.".
constexpr std::string_view kStopped = "BLAD : usuwanie przerwane.";
constexpr std::string_view kStoppedTwice = "BLAD : usuwanie przerwane, w pliku sa podwojone rekordy nr ";
constexpr std::string_view kMixed = " Rekord nr ";
constexpr std::string_view kMixedEnd = " jest czesciowo nadpisany.";
// The cut may not have reached the disk.
constexpr std::string_view kUnsure = "BLAD : zapis na dysk nieudany, plik moze nie byc skrocony";
constexpr std::string_view kUnsureTwice = " i miec podwojone rekordy nr ";
// After a tail's cut whose journal could not stay.
constexpr std::string_view kUnsureTailAgain = " Powtorz usuwanie !";
// What to do: the journal stays, or it could not.
constexpr std::string_view kResume = " Dokonczy je nastepne uruchomienie programu z tym plikiem !";
constexpr std::string_view kRestore = " Odtworz plik z kopii !";
// The file could not be closed after it was changed.
constexpr std::string_view kCloseFailed =
    "BLAD : zamkniecie pliku nieudane, zmiany moga nie byc zapisane na dysku. Odtworz plik z "
    "kopii !";
// A failure line ends with its cause: " (blad zapisu, kod 29)".
constexpr std::string_view kCauseOpen = " (";
constexpr std::string_view kCauseClose = ")";

// ---- A pass refused, nothing changed --------------------------------------------

constexpr std::string_view kNameGone =
    "BLAD : plik usunieto lub przeniesiono w czasie oczekiwania, nic nie zmieniono";
constexpr std::string_view kNameUnchecked =
    "BLAD : nie mozna sprawdzic, czy plik jest nadal pod ta nazwa, nic nie zmieniono";
constexpr std::string_view kNotReopened =
    "BLAD : plik podmieniono w czasie oczekiwania i nie mozna otworzyc nowego, nic nie "
    "zmieniono";
constexpr std::string_view kTooManyRecords =
    "BLAD : plik ma ponad 2147483647 rekordow, nic nie zmieniono";
// "BLAD : nie mozna zalozyc dziennika usuwania NAME (cause), nic nie
// zmieniono".
constexpr std::string_view kNoJournal = "BLAD : nie mozna zalozyc dziennika usuwania ";
constexpr std::string_view kNoJournalEnd = "), nic nie zmieniono";
constexpr std::string_view kSeveralNames =
    "BLAD : plik ma kilka nazw (dowiazan), a dziennik usuwania przy jednej nie bylby widoczny "
    "przy innych, nic nie zmieniono. Pozostaw plikowi jedna nazwe !";
// "BLAD : nie mozna zapisac usuwanych rekordow w rejestrze usuniec NAME
// (cause), nic nie zmieniono".
constexpr std::string_view kNoLog = "BLAD : nie mozna zapisac usuwanych rekordow w rejestrze usuniec ";

// ---- The cause of a failed call, by its code: "brak miejsca na dysku, kod 112" --

constexpr CodeWords kCauses[] = {
    {platform::kErrDiskFull, "brak miejsca na dysku"},
    {platform::kErrAccessDenied, "brak uprawnien"},
    {platform::kErrNameTooLong, "za dluga nazwa"},
    {platform::kErrFileExists, "cos juz jest pod ta nazwa"},
    {platform::kErrWriteProtect, "nosnik tylko do odczytu"},
    {platform::kErrPathNotFound, "nie ma takiej sciezki"},
    {platform::kErrWriteFault, "blad zapisu"},
    {platform::kErrReadFault, "blad odczytu"},
    {platform::kErrSharingViolation, "plik zajety przez inny program"},
    {platform::kErrLockViolation, "plik zajety przez inny program"},
    {platform::kErrUserMappedFile, "plik zajety przez inny program"},
    {platform::kErrFileNotFound, "nie ma takiego pliku"},
    {platform::kErrTooManyOpenFiles, "za duzo otwartych plikow"},
    {platform::kErrFileTooLarge, "plik za duzy"},
};
constexpr std::string_view kCauseOther = "blad";
constexpr std::string_view kCauseCode = ", kod ";

// ---- An interrupted removal found beside the file ----------------------------

constexpr std::string_view kFinished = "Dokonczono przerwane usuwanie rekordow nr ";
constexpr std::string_view kFinishedUndo = "Dokonczono przerwane cofanie usuwania rekordow nr ";
// "Przerwane usuwanie rekordow nr 5 nie zmienilo pliku (albo plik
// odtworzono z kopii): usunieto dziennik NAME, plik bez zmian".
constexpr std::string_view kAsBefore = "Przerwane usuwanie rekordow";
constexpr std::string_view kAsBeforeUndo = "Przerwane cofanie usuwania rekordow";
constexpr std::string_view kAsBeforeNumbers = " nr ";
constexpr std::string_view kAsBeforeJournal =
    " nie zmienilo pliku (albo plik odtworzono z kopii): usunieto dziennik ";
constexpr std::string_view kAsBeforeEnd = ", plik bez zmian";
constexpr std::string_view kFinishBusy =
    "BLAD : plik jest zablokowany przez inne stanowisko, moze trwa tam usuwanie rekordow; nic "
    "nie zmieniono. Sprobuj ponownie, gdy sie skonczy !";
// "BLAD : nie dokonczono przerwanego usuwania rekordow nr 5, blad odczytu
// lub zapisu pliku (cause); moga byc podwojone rekordy nr 6. Dokonczy je
// nastepne uruchomienie programu !".
constexpr std::string_view kFinishStopped = "BLAD : nie dokonczono przerwanego usuwania rekordow nr ";
constexpr std::string_view kFinishStoppedWhy = ", blad odczytu lub zapisu pliku";
constexpr std::string_view kFinishTwice = "; moga byc podwojone rekordy nr ";
constexpr std::string_view kFinishStoppedEnd = ". Dokonczy je nastepne uruchomienie programu !";
// "BLAD : dziennika NAME nie mozna odczytac (why), plik nie zostal
// zmieniony, ...".
constexpr std::string_view kUnreadable = "BLAD : dziennika ";
constexpr std::string_view kUnreadableWhy = " nie mozna odczytac (";
constexpr std::string_view kUnreadableEnd =
    "), plik nie zostal zmieniony, ale moze miec podwojone rekordy. Sprawdz plik (lub odtworz "
    "go z kopii) i usun dziennik !";
// Why a journal cannot be read.
constexpr std::string_view kJournalNotAFile = "to nie jest zwykly plik";
constexpr std::string_view kJournalNotOpened = "nie mozna go otworzyc: ";
constexpr std::string_view kJournalTooLarge = "jest za duzy jak na ten plik";
constexpr std::string_view kJournalEmpty = "jest pusty lub niepelny";
constexpr std::string_view kJournalOtherVersion = "jest z innej wersji programu";
constexpr std::string_view kJournalDamaged = "jest uszkodzony";
// "BLAD : dziennik NAME nie zgadza sie z plikiem, ...".
constexpr std::string_view kRefused = "BLAD : dziennik ";
constexpr std::string_view kRefusedWhy = " nie zgadza sie z plikiem, plik nie zostal zmieniony";
constexpr std::string_view kRefusedEnd = ". Odtworz plik z kopii i usun dziennik !";
// After a finished one, by what this run was asked.
constexpr std::string_view kSameRemoval =
    "To usuwanie jest juz wykonane w calosci; nie powtarzaj go, bo numery wskazuja teraz inne "
    "rekordy !";
constexpr std::string_view kOtherRemoval =
    "Nie wykonano usuwania z tego wywolania: po dokonczeniu numery moga wskazywac inne "
    "rekordy. Sprawdz plik i wywolaj program ponownie !";
constexpr std::string_view kSameUndo =
    "To cofniecie jest juz wykonane w calosci; nie powtarzaj go, bo cofneloby wczesniejsze "
    "usuniecie !";
// The log could not be told that a removal (or its undoing) was made: "Uwaga
// : rejestr usuniec NAME nie zostal uzupelniony (cause)".
constexpr std::string_view kLogUnfinished = "Uwaga : rejestr usuniec ";
constexpr std::string_view kLogUnfinishedWhy = " nie zostal uzupelniony";
constexpr std::string_view kLogUnfinishedUndo = ": to usuniecie stoi w nim nadal jako wykonane";
constexpr std::string_view kLogUnfinishedRemoval = ": tego usuniecia nie bedzie mozna cofnac";

// ---- The removal log: --undo, --log, --dry-run ---------------------------------

// Who removed and where: "2027-01-04 16:20:05 na stanowisku KSIEG1 (jan)".
constexpr std::string_view kAtStation = " na stanowisku ";
constexpr std::string_view kUserOpen = " (";
constexpr std::string_view kUserClose = ")";
// "Przywrocono rekordy nr 3, 7 usuniete 2027-01-04 16:20:05 na
// stanowisku KSIEG1 (jan)".
constexpr std::string_view kPutBack = "Przywrocono rekordy nr ";
constexpr std::string_view kPutBackRemoved = " usuniete ";
constexpr std::string_view kUndoLeft = "Pozostalo usuniec do cofniecia: ";
constexpr std::string_view kNothingLeft = "W rejestrze nie ma juz usuniec do cofniecia";
// Why --undo put nothing back.
constexpr std::string_view kUndoNothing = "BLAD : w rejestrze usuniec ";
constexpr std::string_view kUndoNothingEnd = " nie ma usuniec do cofniecia, nic nie zmieniono";
constexpr std::string_view kUndoNoLog = "BLAD : nie ma rejestru usuniec ";
constexpr std::string_view kUndoNoLogEnd = ", nie ma czego cofnac";
constexpr std::string_view kLogUnreadable = "BLAD : rejestru usuniec ";
constexpr std::string_view kLogUnreadableWhy = " nie mozna odczytac";
constexpr std::string_view kNothingChanged = ", nic nie zmieniono";
// "BLAD : usuniete rekordy nr 5 w rejestrze usuniec NAME sa uszkodzone,
// nic nie zmieniono".
constexpr std::string_view kUndoDamaged = "BLAD : usuniete rekordy nr ";
constexpr std::string_view kUndoDamagedIn = " w rejestrze usuniec ";
constexpr std::string_view kUndoDamagedEnd = " sa uszkodzone, nic nie zmieniono";
// "BLAD : plik zmienil sie od usuniecia rekordow nr 5 (2027-01-04
// 16:20:05): ma inna zawartosc, nic nie zmieniono. Tego usuniecia nie
// mozna juz cofnac".
constexpr std::string_view kUndoChanged = "BLAD : plik zmienil sie od usuniecia rekordow nr ";
constexpr std::string_view kUndoChangedWhen = " (";
constexpr std::string_view kUndoChangedLength = "): ma inna dlugosc";
constexpr std::string_view kUndoChangedContent = "): ma inna zawartosc";
constexpr std::string_view kUndoChangedEnd =
    ", nic nie zmieniono. Tego usuniecia nie mozna juz cofnac";
constexpr std::string_view kUndoOtherRecords = "BLAD : usuniecie rekordow nr ";
constexpr std::string_view kUndoOtherRecordsEnd =
    " dotyczylo rekordow innej dlugosci, nic nie zmieniono";
constexpr std::string_view kUndoBusy =
    "BLAD : plik jest zablokowany przez inne stanowisko, nic nie zmieniono. Sprobuj ponownie !";
constexpr std::string_view kUndoFailed = "BLAD : cofanie usuniecia nie powiodlo sie";
// "BLAD : cofanie usuniecia rekordow nr 5 przerwane (cause). Dokonczy je
// nastepne uruchomienie programu z tym plikiem !".
constexpr std::string_view kUndoStopped = "BLAD : cofanie usuniecia rekordow nr ";
constexpr std::string_view kUndoStoppedWhy = " przerwane";
constexpr std::string_view kUndoStoppedEnd =
    ". Dokonczy je nastepne uruchomienie programu z tym plikiem !";
// --undo --dry-run.
constexpr std::string_view kDryUndo = "Proba (--dry-run): przywrocone bylyby rekordy nr ";
constexpr std::string_view kDryUndoEnd = "; nic nie zmieniono";
// --log: "Rejestr usuniec NAME: 4096 bajtow, usuniec: 2", then per removal,
// newest first, "WHEN na stanowisku S (user): COMMAND" and "  usunieto
// rekordy nr 3, 7 (2 z 20); mozna cofnac (--undo)".
constexpr std::string_view kNoLogYet = "Brak rejestru usuniec ";
constexpr std::string_view kNoLogYetEnd = ": z tego pliku nic jeszcze nie usunieto";
constexpr std::string_view kLogHead = "Rejestr usuniec ";
constexpr std::string_view kLogBytes = " bajtow, usuniec: ";
constexpr std::string_view kLogDamaged = "Uwaga : czesc rejestru jest uszkodzona i zostala pominieta";
constexpr std::string_view kLogCommand = ": ";
constexpr std::string_view kLogRemoved = "  usunieto rekordy nr ";
constexpr std::string_view kLogOf = " z ";
constexpr std::string_view kLogNotDone = "; nie wykonano (przerwane albo odrzucone)";
constexpr std::string_view kLogUndone = "; cofnieto ";
constexpr std::string_view kLogUndoable = "; mozna cofnac (--undo)";
constexpr std::string_view kLogNotUndoable = "; nie mozna cofnac: plik zmienil sie od tego usuniecia";
// --dry-run: "Proba (--dry-run): nic nie zmieniono; plik mialby rekordow:
// 17" after the last line; with a journal beside the file, in place of the
// run.
constexpr std::string_view kDryRunCount = "Proba (--dry-run): nic nie zmieniono; plik mialby rekordow: ";
constexpr std::string_view kDryRunJournal = "Proba (--dry-run): plik ma przerwane usuwanie (dziennik ";
constexpr std::string_view kDryRunJournalEnd =
    "); uruchomienie bez --dry-run tylko je dokonczy i nic wiecej nie zrobi";

// ---- The question and the waiting, as the ports give them ---------------------

// What a question and a wait window are about: "nr 5", "nr 3-5", "nr 13 i
// dalsze"; in a title after the name and ", ". A name too long for the
// title keeps its end after "...".
constexpr std::string_view kRecordsAsked = "nr ";
constexpr std::string_view kRecordsAskedOn = " i dalsze";
constexpr std::string_view kSubjectApart = ", ";
constexpr std::string_view kNameCut = "...";
// The question as text: the keys that answer it after its last line (the
// default one, Enter's, in capitals); the answer follows as the buttons
// name it.
constexpr std::string_view kAnswerKeys = " [T/n] ";
// --czekaj: "2019W417.3, nr 5: plik zajety, czekam na dostep najwyzej 5
// min (Esc: nie czekaj)" as a line; in a window the message and, under
// the bar, the time left and ", Esc: nie czekaj".
constexpr std::string_view kWaitingLine = "plik zajety, czekam na dostep najwyzej ";
constexpr std::string_view kWaitingMinutes = " min";
constexpr std::string_view kWaitingEsc = " (Esc: nie czekaj)";
constexpr std::string_view kWaitingMessage = "Plik zajety, czekam na dostep";
constexpr std::string_view kWaitingLeftEsc = ", Esc: nie czekaj";

// ---- --scan and --show ---------------------------------------------------------

// Before --scan's or --show's lines, when the file has a journal.
constexpr std::string_view kJournalBeside =
    "UWAGA : usuwanie rekordow z tego pliku przerwano, moga w nim byc podwojone rekordy; "
    "dokonczy je nastepne uruchomienie programu z tym plikiem (samo dokonczenie: -T "
    "99999999).";
constexpr std::string_view kScanLine = "Szukanie uszkodzonych rekordow w pliku ";
// "Nr 17 ($11): reason, ocena 312".
constexpr std::string_view kFinding = "Nr ";
constexpr std::string_view kFindingReason = ": ";
constexpr std::string_view kFindingScore = ", ocena ";
// Why a record looks damaged.
constexpr std::string_view kRepeatedByte = "caly rekord to jeden powtorzony bajt $";
constexpr std::string_view kTextForBinary =
    "tekst w miejscach, w ktorych inne rekordy maja dane binarne lub zera";
constexpr std::string_view kBinaryForText = "dane binarne w miejscach, w ktorych inne rekordy maja tekst";
constexpr std::string_view kUnreadableRecord = "nie da sie go odczytac (blad odczytu pliku)";
constexpr std::string_view kUnlikeBytes =
    "bajty niepodobne do tych, ktore inne rekordy maja w tych miejscach";
// "Za ostatnim rekordem (nr 20) jest niepelny rekord (bajtow: 5), ktory
// nie jest liczony jako rekord; usunie go: recdrop NAME -T 21".
constexpr std::string_view kPartial = "Za ostatnim rekordem (nr ";
constexpr std::string_view kPartialBytes = ") jest niepelny rekord (bajtow: ";
constexpr std::string_view kPartialRemove =
    "), ktory nie jest liczony jako rekord; usunie go: recdrop ";
// "Przejrzano rekordow: 100, wygladajacych na uszkodzone: 2."
constexpr std::string_view kScanned = "Przejrzano rekordow: ";
constexpr std::string_view kScannedFound = ", wygladajacych na uszkodzone: ";
constexpr std::string_view kScannedOverflow =
    " (tylko najbardziej podejrzane: wiecej wyglada inaczej niz reszta)";
constexpr std::string_view kScannedEnd = ".";
// The commands after the findings, each followed by the file's name and
// its arguments.
constexpr std::string_view kLookFirst = "Obejrzyj je przed usunieciem: recdrop ";
constexpr std::string_view kRemoveThem = "Usuniesz je poleceniem: recdrop ";
constexpr std::string_view kUndoThem = "Gdyby usunieto dobry rekord, przywroci go: recdrop ";
// --show: "Rekordy pliku NAME", then per record "Rekord nr 5 ($5), bajty
// pliku 4096-5119:" and its dump, or why it is not shown.
constexpr std::string_view kShowLine = "Rekordy pliku ";
constexpr std::string_view kShownRecord = "Rekord nr ";
constexpr std::string_view kShownBytes = "bajty pliku ";
constexpr std::string_view kShownNotThere = ": nie ma go w pliku, ";
constexpr std::string_view kShownUnreadable = ": blad odczytu pliku.";
constexpr std::string_view kShownPartial = ": niepelny, tylko ";
constexpr std::string_view kShownPartialOf = " z ";
constexpr std::string_view kShownPartialEnd =
    " bajtow na koncu pliku (nie jest liczony jako rekord), ";
// "plik ma rekordow: 20 i niepelny rekord (bajtow: 5)".
constexpr std::string_view kRecordsInFile = "plik ma rekordow: ";
constexpr std::string_view kRecordsInFilePartial = " i niepelny rekord (bajtow: ";
constexpr std::string_view kRecordsInFileEnd = ")";

}  // namespace words

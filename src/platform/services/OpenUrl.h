#pragma once
// Opening a web or store address for the player: the rate-us button, the maker's
// page, the privacy policy. Only three kinds of address are opened:
//   http://host/...  and  https://host/...
//   market://details?id=APP, market://dev?id=ID, market://developer?id=NAME
//                            (store pages; on desktop the same pages of the web store)
// Anything else (javascript:, file:, intent:, an address with spaces, quotes or
// shell punctuation such as ; | & $ ` < > ( ) { } \) is refused and written to the
// developer log. An accepted address is handed to the desktop opener (xdg-open) as
// its single argument, with no shell in between.
//
// Nothing is started unless the windowed game turns launching on: headless runs and
// tests only record the address, which lastOpened() returns.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bl::OpenUrl {

// The address the system is asked to open for `url`, or nothing when it is refused.
// Store links become their web store page on desktop.
std::optional<std::string> resolve(std::string_view url);

// Opens the address; false (logged) when it is refused or the opener cannot start.
bool open(std::string_view url);

// The address open() accepted last, in its resolved form; empty before the first.
const std::string& lastOpened();
void clearLastOpened();

// Whether open() starts the opener program (off by default).
void setLaunching(bool on);
bool launching();
// The program started for an address, found on PATH ("xdg-open" by default).
void setOpenerProgram(std::string program);
// The argument vector the opener is started with for an accepted address.
std::vector<std::string> openerArgv(const std::string& resolved);
// Waits for the opener started last to end: its exit status, or -1 when none is
// running. Openers are reaped on later opens too, so none is left a zombie.
int waitForOpener();

} // namespace bl::OpenUrl

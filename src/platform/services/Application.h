#pragma once
// What the device reports and the few things the game asks of the application:
// platform, internet reachability, quitting, keeping the screen awake.
#include <functional>
#include <string>

namespace bl {

enum class Platform { Desktop, Android, IPhone };

namespace Application {
Platform platform();
void setPlatform(Platform p);
bool isMobile(); // Android or iPhone
// "desktop", "android", "iphone"; false on anything else.
bool parsePlatform(const std::string& text, Platform& out);
const char* platformName(Platform p);

// Whether the device reports internet reachability. The runner sets it from
// --offline or from what the machine's network reports.
bool internetReachable();
void setInternetReachable(bool reachable);

// Asks the runner to end the run after this frame.
void quit();
bool quitRequested();
void clearQuit();

// The game's identifier in the app stores ("market://details?id=" + this is its
// store page). A build setting; tests may change it.
const std::string& storeIdentifier();
void setStoreIdentifier(std::string id);

// Screen sleep timeout: the game only ever asks for "never sleep".
enum class SleepTimeout { SystemSetting, NeverSleep };
void setSleepTimeout(SleepTimeout t);
SleepTimeout sleepTimeout();

// The game going to the background (paused = true) and coming back (false), as a
// phone reports it; the desktop runner reports a minimised or unfocused window.
// Listeners run on the game thread, in the order they were added.
using PauseListener = std::function<void(bool paused)>;
int addPauseListener(PauseListener listener);
void removePauseListener(int id);
// Tells every listener, once per change.
void notifyPause(bool paused);
bool paused();
} // namespace Application

} // namespace bl

/*
 * Holds process-wide application state in file-local variables, read and changed through free
 * functions. Most settings are simply stored for other code to query, and a quit request just
 * raises a flag. Pause changes are instead pushed to registered listeners. No lock guards this
 * state, so calls must not overlap across threads.
 */
#include "platform/services/Application.h"

#include <utility>

#include "platform/log/Log.h"

#include <utility>
#include <vector>

namespace bl::Application {
namespace {
Platform g_platform = Platform::Desktop;
bool g_reachable = true;
bool g_quit = false;
SleepTimeout g_sleep = SleepTimeout::SystemSetting;
#ifdef BAYLINE_STORE_ID
std::string g_storeId = BAYLINE_STORE_ID;
#else
std::string g_storeId = "com.baylinegames.bayline";
#endif
bool g_paused = false;
int g_nextListener = 1;
std::vector<std::pair<int, PauseListener>> g_pauseListeners;
} // namespace

Platform platform() { return g_platform; }
void setPlatform(Platform p) { g_platform = p; }
bool isMobile() { return g_platform != Platform::Desktop; }

// Matching is exact and case-sensitive; on false, `out` keeps its earlier value.
bool parsePlatform(const std::string& t, Platform& out) {
    if (t == "desktop") out = Platform::Desktop;
    else if (t == "android") out = Platform::Android;
    else if (t == "iphone") out = Platform::IPhone;
    else return false;
    return true;
}

const char* platformName(Platform p) {
    switch (p) {
    case Platform::Desktop: return "desktop";
    case Platform::Android: return "android";
    case Platform::IPhone: return "iphone";
    }
    return "desktop";
}

bool internetReachable() { return g_reachable; }
void setInternetReachable(bool r) { g_reachable = r; }

void quit() {
    // Repeated requests log once until clearQuit() lowers the flag.
    if (!g_quit) BL_INFO("quit requested");
    g_quit = true;
}
bool quitRequested() { return g_quit; }
void clearQuit() { g_quit = false; }

const std::string& storeIdentifier() { return g_storeId; }
void setStoreIdentifier(std::string id) { g_storeId = std::move(id); }

void setSleepTimeout(SleepTimeout t) { g_sleep = t; }
SleepTimeout sleepTimeout() { return g_sleep; }

int addPauseListener(PauseListener listener) {
    // Ids count up from 1 and are not reused, so removing a stale id does nothing.
    g_pauseListeners.emplace_back(g_nextListener, std::move(listener));
    return g_nextListener++;
}

void removePauseListener(int id) {
    std::erase_if(g_pauseListeners, [id](const auto& l) { return l.first == id; });
}

void notifyPause(bool paused) {
    if (paused == g_paused) return;
    // Set before the calls, so a listener that asks paused() sees the new state.
    g_paused = paused;
    // A listener may remove itself (or others) while being told.
    auto snapshot = g_pauseListeners;
    for (auto& [id, fn] : snapshot) {
        bool still = false;
        // Checks the live list, so a listener removed by an earlier one is skipped; one added
        // meanwhile waits for the next change.
        for (auto& l : g_pauseListeners) still = still || l.first == id;
        if (still && fn) fn(paused);
    }
}

bool paused() { return g_paused; }
} // namespace bl::Application

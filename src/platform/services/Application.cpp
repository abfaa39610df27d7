#include "platform/services/Application.h"

#include <utility>

#include "platform/log/Log.h"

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
} // namespace

Platform platform() { return g_platform; }
void setPlatform(Platform p) { g_platform = p; }
bool isMobile() { return g_platform != Platform::Desktop; }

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
    if (!g_quit) BL_INFO("quit requested");
    g_quit = true;
}
bool quitRequested() { return g_quit; }
void clearQuit() { g_quit = false; }

const std::string& storeIdentifier() { return g_storeId; }
void setStoreIdentifier(std::string id) { g_storeId = std::move(id); }

void setSleepTimeout(SleepTimeout t) { g_sleep = t; }
SleepTimeout sleepTimeout() { return g_sleep; }
} // namespace bl::Application

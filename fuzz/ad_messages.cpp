// Event messages of ad network 1 ("KIND|field|field"), as its adapter receives them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "monetization/ApplovinController.h"
#include "platform/scene/World.h"
#include "platform/services/Application.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bl::fuzz::quietLog();
    const std::string ev(reinterpret_cast<const char*>(data), size);
    const bool approved = bl::ApplovinController::isApprovedReward(ev);
    if (approved) FUZZ_CHECK(ev.find("REWARDAPPROVEDINFO") != std::string::npos);

    // The receiving method itself, online and offline, with no reward handler and no
    // network started: whatever the text, it logs and returns. Messages only ever arrive
    // while the game's world runs.
    static bl::World* world = new bl::World();
    (void)world;
    bl::ApplovinController c;
    bl::Application::setInternetReachable(true);
    c.onAppLovinEventReceived(ev);
    bl::Application::setInternetReachable(false);
    c.onAppLovinEventReceived(ev);
    return 0;
}

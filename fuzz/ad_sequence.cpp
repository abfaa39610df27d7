// The "AdsSequence" remote value: comma-separated network numbers cut into the
// placements' four-number slices, then walked by every placement.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "monetization/AdsLoader.h"
#include "platform/services/Application.h"
#include "platform/services/RemoteSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bl::fuzz::quietLog();
    bl::RemoteSettings::clear();
    bl::Application::setPlatform(bl::Platform::Android);

    bl::AdsLoader loader;
    loader.DefaultAdsSequenceTemplete.assign(reinterpret_cast<const char*>(data), size);
    loader.ParseSequences();

    // Cutting loses nothing: the pieces put back together are the text.
    std::string joined;
    for (size_t i = 0; i < loader.splitstr.size(); ++i) joined += (i ? "," : "") + loader.splitstr[i];
    FUZZ_CHECK(joined == loader.DefaultAdsSequenceTemplete);
    FUZZ_CHECK(loader.intSequence.size() == loader.splitstr.size());
    for (const auto* s : {&loader.MainMenuSequence, &loader.PauseMenuSequence, &loader.PauseRestartSequence,
                          &loader.PauseHomeSequence, &loader.GameOverHomeSequence, &loader.GameOverNextSequence,
                          &loader.GameOverRestartSequence, &loader.FreeCashSequence, &loader.GameOverStartSequence})
        FUZZ_CHECK(s->size() == 4);

    // Every placement walks its slice with every network switched on but no adapter
    // present; whatever the numbers, nothing is shown and the counters stay in range.
    loader.AdmobStatus = loader.AppLovinStatus = loader.UnityStatus = true;
    for (int round = 0; round < 4; ++round) {
        loader.MainMenu_Ads();
        loader.PauseMenuAds();
        loader.Pause_RestartAds();
        loader.Pause_HomeAds();
        loader.GameOver_HomeAds();
        loader.GameOver_NextAds();
        loader.GameOver_RestartAds();
        loader.GameOver_StartScreenAds();
        loader.ShowRwardedVideoAd();
        // Straight calls with the whole sequence, as the ad test panel makes them.
        loader.RunIntertitialSequence(loader.intSequence, round);
        loader.RunVideoAdSequence(loader.intSequence, round);
    }
    for (int32_t c : {loader.MainMenu_Ads_Counter, loader.PauseMenuAds_Counter, loader.Pause_RestartAds_Counter,
                      loader.GameOver_NextAds_Counter, loader.FreeCash_Counter})
        FUZZ_CHECK(c >= 0 && c <= 3, std::to_string(c));
    return 0;
}

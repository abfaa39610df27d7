#pragma once
// Scene-data names of the ad and analytics components: AdsLoader, AdIds, AdMobAds,
// ApplovinController, UnityAds, OnRewardedComplete, RemoteValues and TestCalling.
namespace bl {

// Calling it again is harmless.
void registerMonetizationTypes();

} // namespace bl

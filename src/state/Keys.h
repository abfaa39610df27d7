#pragma once
// Every stored key of the game, each name written once. Scenes pass nothing to one
// another in memory: what crosses a scene change or a run travels under these keys.
// The names are the saves' own (a player's stored progress is found under them), so
// they are frozen, misspellings included ("MissionCompletDouble").
#include <string>

namespace bl::keys {

// Progress and wallet
inline constexpr const char* Level = "Level";                 // int, level being played, 1..15
inline constexpr const char* UnlockedLevel = "UnlockedLevel"; // int, highest startable level, 16 after the last
inline constexpr const char* Vehicle = "Vehicle";             // int, chosen bus, 1..10
inline constexpr const char* TotalEarning = "TotalEarning";   // int, the wallet
inline constexpr const char* LastStoredEar = "LastStoredEar"; // int, wallet before the current results
inline constexpr const char* TempTotalEarning = "TempTotalEarning"; // int, wallet after the current results

// The outcome record of the last level, written in this order
inline constexpr const char* Earning = "Earning";         // int
inline constexpr const char* Time = "Time";               // int, base of the time bonus
inline constexpr const char* TimeForStar = "TimeForStar"; // int, seconds left, truncated
inline constexpr const char* GameOver = "GameOver";       // string, one of the outcomes below

inline constexpr const char* OutcomeLevelComplete = "LevelComplete";
inline constexpr const char* OutcomeTimeUp = "TimeUp";
inline constexpr const char* OutcomeCrash = "Crash";

// What the last level's result still owes, written with the outcome record and cleared with the
// credit, in the same commits, so a quit or a crash on the results screen pays at the next start.
inline constexpr const char* OwedPay = "OwedPay";       // int, cash not yet in the wallet; 0 = none
inline constexpr const char* OwedUnlock = "OwedUnlock"; // int, "UnlockedLevel" the credit raises to; 0 = none

// Rewarded-video flags
inline constexpr const char* FreeCash = "FreeCash";
inline constexpr const char* MissionCompletDouble = "MissionCompletDouble";
inline constexpr const char* DoubleDailyReward = "DoubleDailyReward";
inline constexpr const char* dailyReward = "dailyReward";
// int 1 = the daily prize claimed last may still be paid once more by a video; written 1 with the
// claim, 0 with that payment.
inline constexpr const char* DailyDoubleOpen = "DailyDoubleOpen";
// int, number of the garage bus a watch-to-unlock video gives; 0 = none pending.
inline constexpr const char* UnlockVehicle = "UnlockVehicle";

// One-shot markers
inline constexpr const char* FirstTime = "FirstTime";
inline constexpr const char* CheckBox = "CheckBox";
inline constexpr const char* hand = "hand";
inline constexpr const char* On = "On";
inline constexpr const char* Shaker = "Shaker";
inline constexpr const char* FirstRunSet = "FirstRunSet";

// Settings
inline constexpr const char* Graphics = "Graphics";       // int 0 LOW, 1 MEDIUM, 2 HIGH
inline constexpr const char* Controls = "Controls";       // int 0 BUTTON, 1 STEERING, 2 TILT
inline constexpr const char* Shadow = "Shadow";           // int 1 on
inline constexpr const char* Sensitivity = "Sensitivity"; // float 0..1
inline constexpr const char* ClickSound = "ClickSound";   // float 0..1
inline constexpr const char* GameSound = "GameSound";     // float 0..1
inline constexpr const char* Sound = "Sound";             // int 0 sound on, 1 muted
inline constexpr const char* Music = "Music";             // int 0 level music on

inline constexpr int kVehicleCount = 10;
inline constexpr int kLevelCount = 15;

// "Vehicle1" ... "Vehicle10": 1 = bus number n is owned.
std::string vehicleOwned(int n);

} // namespace bl::keys

#pragma once
// Scene names, as the build order in data/scenes/scenes.json lists them. The
// splash is the first scene of the build and is never loaded by name.
namespace bl::scenes {
inline constexpr const char* Splash = "Splash";
inline constexpr const char* VehicleSelection = "Vehicle Selection";
inline constexpr const char* LevelSelection = "Level Selection";
inline constexpr const char* GamePlay = "Game Play";
inline constexpr const char* GameOver = "Game Over";
} // namespace bl::scenes

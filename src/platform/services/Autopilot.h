#pragma once
// Whether the built-in driver plays (--autopilot, or the script's "autopilot on").
// The level's driver reads it every frame, so it can be switched mid-run.
namespace bl::Autopilot {
bool enabled();
void setEnabled(bool on);
} // namespace bl::Autopilot

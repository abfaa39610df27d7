#pragma once
// The game's own sounds, made at start-up instead of shipped as recordings:
//   click     short UI tick
//   horn      two-tone bus horn (about 0.6 s)
//   cash      coin and register jingle
//   door      pneumatic door hiss
//   boarding  soft two-note chime
//   warning   beeping alarm, loops
//   engine    diesel engine note, loops; meant to be pitched by the bus's speed
//   music     16 s chord progression with a melody, loops
// Every clip is mono float in -1..1 at the sample rate asked for, and the same
// rate always gives the same samples (the noise comes from fixed seeds, never from
// the game's random stream). Loops are made on a circular buffer, so their last
// sample runs on into their first without a step.
#include <string>
#include <string_view>
#include <vector>

namespace bl::Synth {

// Every clip this module makes, in a fixed order.
const std::vector<std::string>& names();
bool knows(std::string_view name);
// Whether the clip is made to be played looping.
bool loops(std::string_view name);

// The clip's samples, mono; empty for an unknown name or a rate outside 8000..192000.
std::vector<float> make(std::string_view name, int sampleRate);

// Writes the clip as a 16-bit PCM WAV file (mono), so the game can ship WAVs it
// made itself. False when the name is unknown or the file cannot be written.
bool writeWav(std::string_view name, const std::string& path, int sampleRate = 48000);
// Writes interleaved float samples (clamped to -1..1) as a 16-bit PCM WAV file.
bool writeWav(const std::string& path, const std::vector<float>& samples, int channels, int sampleRate);

} // namespace bl::Synth

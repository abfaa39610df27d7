#pragma once
// The browser build's side of the platform: the page's animation frames drive the
// game, the page's address carries the options, saves are written through to the
// browser's storage after each change, and the phone's orientation reaches the
// tilt input. Only the browser build compiles this (Browser.cpp is empty elsewhere).
#include <functional>
#include <string>
#include <vector>

namespace bl {
class World;
}

namespace bl::web {

// The options the page's address asks for, as command-line words: "?autopilot=1&level=3"
// is "--autopilot --level 3". Only the options that make sense in a page are taken
// (a name the page does not know is passed on, so it is reported as unknown).
std::vector<std::string> pageArguments();
// The same, from a query text (the part after '?'), for any caller.
std::vector<std::string> argumentsFromQuery(const std::string& query);

// Runs `frame` once per animation frame of the page until it returns false. Never
// returns: what called it stays in place, and the page goes on calling frames.
// The world is the one the page's test hooks look at.
void runFrames(World& world, std::function<bool()> frame);

} // namespace bl::web

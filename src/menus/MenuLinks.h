#pragma once
// The store pages the title and hub menus link to.
#include <string>

#include "platform/services/Application.h"

namespace bl::menuLinks {

// The game's own page, where the rate-us buttons send the player.
inline std::string storePage() { return "market://details?id=" + Application::storeIdentifier(); }

// The maker's page with its other games.
inline constexpr const char* kDeveloperPage = "market://developer?id=Bayline+Games";

} // namespace bl::menuLinks

#pragma once
// The interface's drawn shapes: rounded panels with a soft edge, soft drop shadows,
// and the vector icons an Image can show instead of its rectangle (its "shape"
// field). Everything is triangles in window pixels with per-corner colours, added
// to a UiDrawList; nothing here needs a graphics context or allocates per call
// beyond the list itself.
//
// Icons fit the largest square centred in the rectangle. Their names:
//   star pause play horn view rewind settings sound mute shop back left right home
//   restart lock bus (the game's badge: a bus seen from the side, facing right)
#include <optional>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/ui/UiRenderer.h"

namespace bl::uishape {

enum class Icon {
    Star,
    Pause,
    Play,
    Horn,
    View,
    Rewind,
    Settings,
    Sound,
    Mute,
    Shop,
    Back,
    Left,
    Right,
    Home,
    Restart,
    Lock,
    Bus
};
inline constexpr int kIconCount = 17;

// nullopt for a name that is not an icon.
std::optional<Icon> iconFromName(std::string_view name);
const char* iconName(Icon icon);

// The icon in r. fill (0..1) shows only its left part, as a star half earned.
void icon(UiDrawList& out, Icon which, const UiRect& r, glm::vec4 color, float fill = 1.0f);

// A rectangle with corners rounded to radius pixels whose edge fades out over
// `soft` pixels (half inside the rectangle, half outside).
void panel(UiDrawList& out, const UiRect& r, float radius, glm::vec4 color, float soft = 1.0f);

// A shadow under a panel: solid inside r, fading to nothing over size pixels
// beyond it.
void softShadow(UiDrawList& out, const UiRect& r, float radius, float size, float alpha);

} // namespace bl::uishape

#pragma once
// What the user interface looks like this frame, as coloured triangles in window
// pixels: every canvas (see Canvas.h) and then the toast on top. The renderer
// uploads and draws the list; building it needs no graphics context, so layouts
// can be checked without a window.
//
// Images are solid quads (partly drawn by fillAmount: horizontal, vertical or
// radial fills); texts are glyph quads from the font atlas. An element's alpha is
// its colour's alpha times its rendererAlpha times every CanvasGroup alpha above it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace bl {

class World;
class Font;

struct UiVertex {
    Vec2 position; // pixels, origin bottom-left
    Vec2 uv;       // atlas coordinates; uv.x < 0 is a solid colour
    glm::vec4 color;
};

class UiDrawList {
public:
    std::vector<UiVertex> vertices; // three per triangle

    void clear() { vertices.clear(); }
    void triangle(Vec2 a, Vec2 b, Vec2 c, glm::vec4 color);
    void rect(const UiRect& r, glm::vec4 color);
    void roundedRect(const UiRect& r, float radius, glm::vec4 color);
    // The part of r an Image with these fill settings shows; `round`: a radial fill
    // sweeps round the ellipse inscribed in r (a disc for a square).
    void filledRect(const UiRect& r, Image::FillMethod method, float amount, int origin, bool clockwise,
                    glm::vec4 color, bool round = false);
    void text(const Font& font, std::string_view utf8, const UiRect& r, float pixelSize,
              Text::TextAlign align, glm::vec4 color,
              Text::VerticalAlign valign = Text::VerticalAlign::Middle, FontFace face = FontFace::Body);
};

// Appends the world's canvases and the toast for a width x height window. Text is
// left out when font is null.
void buildUiDrawList(World& world, int width, int height, const Font* font, UiDrawList& out);
// Appends only the toast, if one is showing.
void buildToast(int width, int height, const Font* font, UiDrawList& out);

// A short message in a rounded dark box near the bottom of the screen, over
// everything ("No Internet"). It counts down in real time on the current world's
// clock, so it also runs (undrawn) in headless games.
class Toast {
public:
    static void show(std::string text, float seconds = 2.0f);
    static void hide();
    struct State {
        std::string text;
        float timeLeft = 0; // seconds
    };
    // The message showing now, if any.
    static std::optional<State> current();
};

} // namespace bl

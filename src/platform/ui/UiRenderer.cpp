/*
 * Turns the nodes from ui::collect into one list of coloured triangles, in pixels with y up.
 * buildUiDrawList goes through the nodes in order, so later ones cover earlier ones; images pass
 * through drawImage to the rectangle and shape builders, texts through settleText and the font's
 * layout. Turned nodes are built upright and rotated afterwards. The toast comes last, from a
 * single static state shared by the whole program, and reading it through Toast::current is also
 * what ends it when its time is up.
 */
#include "platform/ui/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/UiShapes.h"

namespace bl {

namespace {
constexpr float kPi = 3.14159265358979f;
// A negative uv marks a vertex as plain colour, which lets shapes and glyphs share one list and
// keep their drawing order.
constexpr Vec2 kSolid(-1, -1);
} // namespace

void UiDrawList::triangle(Vec2 a, Vec2 b, Vec2 c, glm::vec4 color) {
    vertices.push_back({a, kSolid, color});
    vertices.push_back({b, kSolid, color});
    vertices.push_back({c, kSolid, color});
}

void UiDrawList::rect(const UiRect& r, glm::vec4 color) {
    // Fills computed down to no width or height end here and add no vertices.
    if (r.max.x <= r.min.x || r.max.y <= r.min.y) return;
    Vec2 a = r.min, b{r.max.x, r.min.y}, c = r.max, d{r.min.x, r.max.y};
    triangle(a, b, c, color);
    triangle(a, c, d, color);
}

// The radius is held to half the shorter side: a 100 x 40 rectangle asked for radius 30 gets 20,
// and its ends become half circles.
void UiDrawList::roundedRect(const UiRect& r, float radius, glm::vec4 color) {
    Vec2 s = r.size();
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(s.x, s.y));
    if (radius < 0.5f) {
        rect(r, color);
        return;
    }
    // The outline: four quarter circles, as a fan around the centre.
    constexpr int kSteps = 8;
    const Vec2 corners[4] = {{r.max.x - radius, r.max.y - radius},
                             {r.min.x + radius, r.max.y - radius},
                             {r.min.x + radius, r.min.y + radius},
                             {r.max.x - radius, r.min.y + radius}};
    std::vector<Vec2> ring;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= kSteps; ++i) {
            // Corner k covers the quarter turn from k * 90 degrees, so k = 1, i = 4 is 135
            // degrees. The straight sides need no points of their own: they join the last point of
            // one corner to the first of the next.
            float a = (float(k) + float(i) / kSteps) * 0.5f * kPi;
            ring.push_back(corners[k] + radius * Vec2(std::cos(a), std::sin(a)));
        }
    Vec2 c = r.center();
    for (size_t i = 0; i < ring.size(); ++i)
        triangle(c, ring[i], ring[(i + 1) % ring.size()], color);
}

void UiDrawList::filledRect(const UiRect& r, Image::FillMethod method, float amount, int origin,
                            bool clockwise, glm::vec4 color, bool round) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0) return;
    round = round && method == Image::FillMethod::Radial360;
    // A full round fill can't take this shortcut, since its outline is an ellipse and not the
    // rectangle.
    if (amount >= 1 && !round) {
        rect(r, color);
        return;
    }
    Vec2 s = r.size();
    switch (method) {
    case Image::FillMethod::Horizontal: {
        UiRect f = r;
        // Origin 1 grows the fill from the right edge, other values from the left: 200 pixels at
        // 0.25 show the last 50 or the first 50.
        if (origin == 1)
            f.min.x = r.max.x - s.x * amount;
        else
            f.max.x = r.min.x + s.x * amount;
        rect(f, color);
        return;
    }
    case Image::FillMethod::Vertical: {
        UiRect f = r;
        // With y up, origin 1 hangs the fill from the top edge.
        if (origin == 1)
            f.min.y = r.max.y - s.y * amount;
        else
            f.max.y = r.min.y + s.y * amount;
        rect(f, color);
        return;
    }
    case Image::FillMethod::Radial360: {
        // Angles in the rect's own square (its half-sizes scaled to 1): origin 0 is the
        // bottom, 1 right, 2 top, 3 left; clockwise as seen on screen.
        static constexpr float kStart[4] = {-90, 0, 90, 180};
        float start = kStart[std::clamp(origin, 0, 3)];
        float sweep = 360.0f * amount * (clockwise ? -1.0f : 1.0f);
        float end = start + sweep;
        std::vector<float> angles{start};
        // The square's corners lie at 45 + 90k degrees; the outline is straight between them.
        float lo = std::min(start, end), hi = std::max(start, end);
        // The square's corners strictly inside the sweep must be outline points, or the triangles
        // would cut them off. Half a clockwise fill from the bottom runs from -90 to -270 degrees:
        // the loop finds -225 and -135, and the reversal below puts them in sweep order, giving
        // -90, -135, -225, -270, the left half.
        std::vector<float> corners;
        for (float a = std::ceil((lo - 45) / 90) * 90 + 45; a < hi; a += 90)
            if (a > lo) corners.push_back(a);
        if (clockwise) std::reverse(corners.begin(), corners.end());
        angles.insert(angles.end(), corners.begin(), corners.end());
        angles.push_back(end);
        Vec2 c = r.center(), h = 0.5f * s;
        auto edge = [&](float deg) {
            float a = deg * kPi / 180;
            Vec2 d(std::cos(a), std::sin(a));
            // Dividing by the larger component pushes the direction out to the square's border: at
            // 45 degrees the factor is about 1.414 and the point is (1, 1). Multiplying by the
            // half-sizes then stretches it to the real rectangle.
            float t = round ? 1.0f : 1.0f / std::max(std::abs(d.x), std::abs(d.y));
            return c + d * t * h;
        };
        if (round) {
            // The outline is the inscribed ellipse: steps of at most 10 degrees.
            angles.assign(1, start);
            int steps = std::max(1, int(std::ceil(std::abs(sweep) / 10)));
            for (int i = 1; i <= steps; ++i) angles.push_back(start + sweep * float(i) / float(steps));
        }
        for (size_t i = 0; i + 1 < angles.size(); ++i)
            triangle(c, edge(angles[i]), edge(angles[i + 1]), color);
        return;
    }
    }
}

void UiDrawList::text(const Font& font, std::string_view utf8, const UiRect& r, float pixelSize,
                      Text::TextAlign align, glm::vec4 color, Text::VerticalAlign valign, FontFace face) {
    // Both triangles of a glyph share the diagonal a-c, and the atlas corners are paired in the
    // same order as the box corners; changing one order without the other would mirror or tear the
    // glyph.
    for (const Font::Quad& q : font.layout(utf8, r, pixelSize, align, valign, face)) {
        Vec2 a = q.box.min, b{q.box.max.x, q.box.min.y}, c = q.box.max, d{q.box.min.x, q.box.max.y};
        Vec2 ta = q.uv0, tb{q.uv1.x, q.uv0.y}, tc = q.uv1, td{q.uv0.x, q.uv1.y};
        vertices.push_back({a, ta, color});
        vertices.push_back({b, tb, color});
        vertices.push_back({c, tc, color});
        vertices.push_back({a, ta, color});
        vertices.push_back({c, tc, color});
        vertices.push_back({d, td, color});
    }
}

namespace {

// Alpha is clamped after the whole product, while the colour channels may pass 1.
glm::vec4 times(const Color& c, const Color& tint, float alpha) {
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, std::clamp(c.a * tint.a * alpha, 0.0f, 1.0f)};
}

// An Image in the skin: its shadow, then its rounded panel (or icon). A button that
// cannot be pressed loses most of its colour; one held down loses its shadow and
// sinks a little into the screen.
void drawImage(UiDrawList& out, const Image& img, const ui::UiNode& n, const Button* b, glm::vec4 col) {
    // Either the button's own flag or the node's state disables it, and a disabled button is never
    // drawn as held.
    bool disabled = b && (!b->interactable || !n.interactable);
    bool held = b && !disabled && b->pressed();
    if (disabled) {
        float grey = 0.3f * col.r + 0.59f * col.g + 0.11f * col.b;
        // Moves 70% of the way to the brightness-weighted grey and keeps alpha: pure red (1, 0, 0)
        // has grey 0.3 and becomes about (0.51, 0.21, 0.21).
        col = glm::vec4(glm::mix(glm::vec3(col), glm::vec3(grey), 0.7f), col.a);
    }
    float scale = n.pixelScale.y;
    if (!img.shape.empty()) {
        // An unknown shape name falls through and is drawn as a panel. A known icon returns before
        // the shadow and the sinking, so it gets neither.
        if (auto icon = uishape::iconFromName(img.shape)) {
            float fill = img.fillMethod == Image::FillMethod::Horizontal ? img.fillAmount : 1.0f;
            uishape::icon(out, *icon, n.rect, col, fill);
            return;
        }
    }
    UiRect r = n.rect;
    float radius = img.cornerRadius * scale;
    if (held) {
        // Down on screen is towards smaller y. Both edges move, so the panel keeps its size.
        r.min.y -= 2 * scale;
        r.max.y -= 2 * scale;
    } else if (img.shadow > 0) {
        // The shadow sits lower than the panel by 0.4 of its size, 4 pixels for a size of 10, and
        // its strength follows the image's alpha so the two fade together.
        float size = img.shadow * scale;
        UiRect drop = r;
        drop.min.y -= size * 0.4f;
        drop.max.y -= size * 0.4f;
        uishape::softShadow(out, drop, radius, size, 0.3f * col.a);
    }
    if (radius > 0 && img.fillMethod != Image::FillMethod::Radial360) {
        float amount = std::clamp(img.fillAmount, 0.0f, 1.0f);
        if (amount <= 0) return;
        // A partly filled rounded bar is a smaller panel rather than a cut one, so both its ends
        // stay round. At 200 pixels wide and 0.1 full it is 20 wide, and the outline lowers a
        // radius of 20 to 10.
        UiRect f = r;
        Vec2 s = r.size();
        if (img.fillMethod == Image::FillMethod::Horizontal) {
            if (img.fillOrigin == 1)
                f.min.x = r.max.x - s.x * amount;
            else
                f.max.x = r.min.x + s.x * amount;
        } else {
            if (img.fillOrigin == 1)
                f.min.y = r.max.y - s.y * amount;
            else
                f.max.y = r.min.y + s.y * amount;
        }
        // The soft edge is at least one pixel wide, which smooths the outline even when softEdge
        // is 0.
        uishape::panel(out, f, radius, col, std::max(1.0f, img.softEdge * scale));
        return;
    }
    // A radial fill whose corners round it into a circle (or ellipse) sweeps round
    // that outline instead of the square's.
    bool round = radius >= 0.5f * std::min(r.size().x, r.size().y) - 0.5f && radius > 0;
    out.filledRect(r, img.fillMethod, img.fillAmount, img.fillOrigin, img.fillClockwise, col, round);
}

} // namespace

// Appends without clearing, so the caller empties the list between frames. Components of one
// object are drawn in the order they are stored.
void buildUiDrawList(World& world, int width, int height, const Font* font, UiDrawList& out) {
    for (const ui::UiNode& n : ui::collect(world, width, height)) {
        // Wholly outside the mask it scrolls in.
        if (!n.turned && (n.rect.max.x <= n.clip.min.x || n.rect.min.x >= n.clip.max.x ||
                          n.rect.max.y <= n.clip.min.y || n.rect.min.y >= n.clip.max.y))
            continue;
        // Marks where this node's vertices begin, so the rotation at the end of the loop leaves
        // earlier nodes alone.
        size_t first = out.vertices.size();
        for (const auto& c : n.object->components()) {
            auto* g = dynamic_cast<Graphic*>(c.get());
            if (!g || !g->enabled()) continue;
            float alpha = std::clamp(g->rendererAlpha, 0.0f, 1.0f) * n.groupAlpha;
            if (auto* img = dynamic_cast<Image*>(g)) {
                Color tint;
                // A button switched off keeps its plain look, unless it was also made not
                // interactable: then it looks disabled, as a greyed-out arrow should.
                auto* b = n.object->getComponent<Button>();
                if (b && !b->enabled() && b->interactable) b = nullptr; // plain look
                if (b) tint = b->tint(n.interactable);
                glm::vec4 col = times(img->color, tint, alpha);
                if (col.a <= 0) continue;
                drawImage(out, *img, n, b, col);
            } else if (auto* txt = dynamic_cast<Text*>(g)) {
                glm::vec4 col = times(txt->color, Color{}, alpha);
                if (col.a <= 0 || !font || txt->text.empty()) continue;
                ui::TextSetting set = ui::settleText(font, *txt, n.rect, n.pixelScale);
                out.text(*font, txt->text, set.box, set.pixelSize, txt->alignment, col,
                         txt->verticalAlignment, txt->face());
            }
        }
        if (n.turned)
            for (size_t i = first; i < out.vertices.size(); ++i)
                out.vertices[i].position = n.toWindow(out.vertices[i].position);
    }
    buildToast(width, height, font, out);
}

// ---------------------------------------------------------------- toast

namespace {
// The start time belongs to the clock of the world noted beside it. That pointer is compared but
// not dereferenced, so it may outlive its world.
struct ToastState {
    bool showing = false;
    std::string text;
    float seconds = 0;
    double shownAt = 0;
    const World* world = nullptr;
};
ToastState& toast() {
    static ToastState t;
    return t;
}
// Without a world the time stays at 0, and a message shown then does not count down.
double toastNow() {
    return World::exists() ? World::current().clock().unscaledTime : 0.0;
}
} // namespace

// There is no queue: a new message replaces the current one and starts its own time. Negative
// durations become 0, which current() ends at the first read.
void Toast::show(std::string text, float seconds) {
    ToastState& t = toast();
    t.showing = true;
    t.text = std::move(text);
    t.seconds = std::max(seconds, 0.0f);
    t.shownAt = toastNow();
    t.world = World::exists() ? &World::current() : nullptr;
}

void Toast::hide() {
    toast().showing = false;
}

std::optional<Toast::State> Toast::current() {
    ToastState& t = toast();
    if (!t.showing) return std::nullopt;
    const World* w = World::exists() ? &World::current() : nullptr;
    if (w != t.world) {
        // Another world's clock: carry on from here.
        t.world = w;
        // Times from two clocks can't be subtracted, so the count restarts: a 2 second message
        // gets its full 2 seconds in the new world.
        t.shownAt = toastNow();
    }
    float left = t.seconds - float(toastNow() - t.shownAt);
    if (left <= 0) {
        t.showing = false;
        return std::nullopt;
    }
    return State{t.text, left};
}

void buildToast(int width, int height, const Font* font, UiDrawList& out) {
    auto st = Toast::current();
    if (!st) return;
    // Sized as on a 1280 x 720 canvas, and readable in small windows.
    float s = std::max(ui::canvasScale({float(width), float(height)}, {1280, 720}, 0.5f), 0.75f);
    float px = 26 * s;
    // Box and text fade together over the last 0.3 seconds; with 0.15 left both are at half
    // strength.
    float fade = std::clamp(st->timeLeft / 0.3f, 0.0f, 1.0f);
    float textW = font ? font->measure(st->text, px) : 10 * px;
    float w = std::min(textW + 48 * s, float(width) - 16 * s);
    float h = 64 * s;
    float cx = 0.5f * float(width), bottom = 0.12f * float(height);
    UiRect box{{cx - 0.5f * w, bottom}, {cx + 0.5f * w, bottom + h}};
    out.roundedRect(box, 18 * s, {0.08f, 0.08f, 0.08f, 0.85f * fade});
    if (font) out.text(*font, st->text, box, px, Text::TextAlign::Center, {1, 1, 1, fade});
}

} // namespace bl

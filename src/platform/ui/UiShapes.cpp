/*
 * Draws the skin's shapes as solid-colour triangles appended to a UiDrawList. Panels and shadows
 * are built from rounded outlines with a fixed number of points: a fan fills the inside and a band
 * between two outlines fades to transparent, which gives soft edges without a texture. Icons are
 * described in a square from -1 to 1 and go through Pen, which scales them into the window and
 * cuts them at a vertical line for partial fills.
 */
#include "platform/ui/UiShapes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace bl::uishape {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr Vec2 kSolid(-1, -1);
constexpr int kCornerSteps = 6;
// 7 points for a corner, 28 in all. The count holds for any radius, which is what lets band join
// two outlines by index.
constexpr int kRing = 4 * (kCornerSteps + 1);

// iconFromName turns a position here straight into an Icon and iconName does the reverse, so the
// order must follow the enum.
constexpr const char* kNames[kIconCount] = {"star",     "pause", "play",    "horn", "view", "rewind",
                                            "settings", "sound", "mute",    "shop", "back", "left",
                                            "right",    "home",  "restart", "lock", "bus"};
// Entries missing from the end of the list would be null, so checking the last one catches a list
// that is too short.
static_assert(kNames[kIconCount - 1] != nullptr, "every icon has a name");

void tri(UiDrawList& out, Vec2 a, Vec2 b, Vec2 c, glm::vec4 ca, glm::vec4 cb, glm::vec4 cc) {
    out.vertices.push_back({a, kSolid, ca});
    out.vertices.push_back({b, kSolid, cb});
    out.vertices.push_back({c, kSolid, cc});
}

// The rounded outline of r grown by `grow` pixels (shrunk when negative), its
// corners keeping their centres while the radius allows, counter-clockwise.
std::array<Vec2, kRing> outline(const UiRect& r, float radius, float grow) {
    Vec2 s = r.size();
    radius = std::clamp(radius, 0.0f, 0.5f * std::min(s.x, s.y));
    // Shrinking past the corners' radius moves the corner centres in.
    float inset = std::max(0.0f, -(radius + grow));
    // Radius 10 grown by 5 keeps the corner centres and gives radius 15. Radius 4 shrunk by 10 has
    // nothing left to round: round is 0 and inset 6, so the centres lie 10 pixels in and the
    // corners are sharp.
    float round = std::max(0.0f, radius + grow);
    Vec2 lo = r.min + Vec2(radius + inset), hi = r.max - Vec2(radius + inset);
    // Shrinking too far makes the outline collapse onto the middle instead of turning inside out.
    lo = glm::min(lo, 0.5f * (r.min + r.max));
    hi = glm::max(hi, 0.5f * (r.min + r.max));
    const Vec2 corners[4] = {{hi.x, hi.y}, {lo.x, hi.y}, {lo.x, lo.y}, {hi.x, lo.y}};
    std::array<Vec2, kRing> ring;
    int i = 0;
    for (int k = 0; k < 4; ++k)
        for (int step = 0; step <= kCornerSteps; ++step) {
            float a = (float(k) + float(step) / kCornerSteps) * 0.5f * kPi;
            ring[size_t(i++)] = corners[k] + round * Vec2(std::cos(a), std::sin(a));
        }
    return ring;
}

// The band between two outlines, inner colour fading to outer.
void band(UiDrawList& out, const std::array<Vec2, kRing>& in, const std::array<Vec2, kRing>& outer,
          glm::vec4 ci, glm::vec4 co) {
    // Points with the same index lie at the same corner and angle in both outlines, so the strips
    // don't twist. At a sharp corner the inner points coincide and some triangles simply have no
    // area.
    for (size_t i = 0; i < in.size(); ++i) {
        size_t j = (i + 1) % in.size();
        tri(out, in[i], outer[i], outer[j], ci, co, co);
        tri(out, in[i], outer[j], in[j], ci, co, ci);
    }
}

void fan(UiDrawList& out, Vec2 c, const std::array<Vec2, kRing>& ring, glm::vec4 color) {
    // Fanning from one centre works because the rounded outline is convex.
    for (size_t i = 0; i < ring.size(); ++i)
        tri(out, c, ring[i], ring[(i + 1) % ring.size()], color, color, color);
}

// Draws icon triangles given in the icon's own square (-1..1 on both axes, y up),
// mapped into the window and cut at a vertical line for partial fills.
struct Pen {
    // Holds a reference to the list, so a Pen must not outlive it; icon() makes one for a single
    // call.
    UiDrawList& out;
    Vec2 centre;
    float half;
    float cutX; // window x beyond which nothing is drawn
    glm::vec4 color;

    Vec2 map(Vec2 p) const { return centre + p * half; }

    void tri(Vec2 a, Vec2 b, Vec2 c) const {
        std::array<Vec2, 3> in{map(a), map(b), map(c)};
        // Keep the part left of cutX: at most a quadrilateral.
        std::array<Vec2, 4> kept;
        // Walks the three edges, keeping corners left of the line and adding a point where an edge
        // crosses it. Corners at x 0, 10, 0 cut at 5 give 0, 5, 5, 0: four points, drawn as two
        // triangles. A triangle wholly beyond the line keeps none and draws nothing.
        int n = 0;
        for (int i = 0; i < 3; ++i) {
            Vec2 p = in[size_t(i)], q = in[size_t((i + 1) % 3)];
            bool pin = p.x <= cutX, qin = q.x <= cutX;
            if (pin) kept[size_t(n++)] = p;
            if (pin != qin && n < 4) {
                // The two ends lie on different sides of the line here, so q.x - p.x can't be 0.
                float t = (cutX - p.x) / (q.x - p.x);
                kept[size_t(n++)] = p + (q - p) * t;
            }
        }
        for (int i = 1; i + 1 < n; ++i)
            uishape::tri(out, kept[0], kept[size_t(i)], kept[size_t(i + 1)], color, color, color);
    }
    // The corners must be given in order around the shape, as the split runs along a-c.
    void quad(Vec2 a, Vec2 b, Vec2 c, Vec2 d) const {
        tri(a, b, c);
        tri(a, c, d);
    }
    void box(Vec2 lo, Vec2 hi) const { quad(lo, {hi.x, lo.y}, hi, {lo.x, hi.y}); }
    // A thick straight stroke from a to b.
    void bar(Vec2 a, Vec2 b, float width) const {
        Vec2 d = b - a;
        float len = std::sqrt(d.x * d.x + d.y * d.y);
        // A stroke of no length has no direction, and the division below would fail.
        if (len <= 0) return;
        // Half the width, at right angles to the stroke. The ends are flat and stop exactly at a
        // and b.
        Vec2 n = Vec2(-d.y, d.x) / len * (width / 2);
        quad(a - n, b - n, b + n, a + n);
    }
    // Part of a ring between radii r0 and r1 from angle a0 to a1 (degrees), squashed by sy.
    void arc(Vec2 c, float r0, float r1, float a0, float a1, float sy = 1, int steps = 16) const {
        // Straight-sided pieces approximate the curve, so larger arcs need more steps. The squash
        // applies to the offset from c and leaves c itself in place.
        for (int i = 0; i < steps; ++i) {
            float t0 = (a0 + (a1 - a0) * float(i) / steps) * kPi / 180;
            float t1 = (a0 + (a1 - a0) * float(i + 1) / steps) * kPi / 180;
            Vec2 d0(std::cos(t0), std::sin(t0) * sy), d1(std::cos(t1), std::sin(t1) * sy);
            quad(c + d0 * r0, c + d0 * r1, c + d1 * r1, c + d1 * r0);
        }
    }
    void disc(Vec2 c, float r, int steps = 16) const {
        for (int i = 0; i < steps; ++i) {
            float t0 = 2 * kPi * float(i) / steps, t1 = 2 * kPi * float(i + 1) / steps;
            tri(c, c + r * Vec2(std::cos(t0), std::sin(t0)), c + r * Vec2(std::cos(t1), std::sin(t1)));
        }
    }
    void speaker() const {
        box({-0.85f, -0.28f}, {-0.45f, 0.28f});
        quad({-0.45f, -0.28f}, {-0.02f, -0.7f}, {-0.02f, 0.7f}, {-0.45f, 0.28f});
    }
};

} // namespace

std::optional<Icon> iconFromName(std::string_view name) {
    for (int i = 0; i < kIconCount; ++i)
        if (name == kNames[i]) return Icon(i);
    return std::nullopt;
}

// Indexes the table directly, so the value must be a real Icon.
const char* iconName(Icon icon) {
    return kNames[int(icon)];
}

void icon(UiDrawList& out, Icon which, const UiRect& r, glm::vec4 color, float fill) {
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (fill <= 0 || color.a <= 0) return;
    Vec2 s = r.size();
    float half = 0.5f * std::min(s.x, s.y);
    if (half <= 0) return;
    Vec2 c = r.center();
    // The fill is measured across the icon's centred square, not the whole of r: centre 100, half
    // 20 and fill 0.5 cut at x = 100. A full icon gets one spare pixel so that rounding can't
    // shave its right side.
    Pen p{out, c, half, c.x - half + 2 * half * fill + (fill >= 1 ? 1.0f : 0.0f), color};
    switch (which) {
    case Icon::Star: {
        // Five points, one straight up; the inner corners at 0.42 of the reach.
        for (int k = 0; k < 5; ++k) {
            // Tips are 72 degrees apart starting at 90, and the inner corners lie 36 degrees to
            // either side of a tip. Neighbouring points share an inner corner, so the ten
            // triangles close up.
            float a = kPi / 2 + float(k) * 2 * kPi / 5;
            Vec2 tip(std::cos(a), std::sin(a));
            Vec2 l = 0.42f * Vec2(std::cos(a + kPi / 5), std::sin(a + kPi / 5));
            Vec2 rgt = 0.42f * Vec2(std::cos(a - kPi / 5), std::sin(a - kPi / 5));
            p.tri({0, 0}, rgt, tip);
            p.tri({0, 0}, tip, l);
        }
        break;
    }
    case Icon::Pause:
        p.box({-0.55f, -0.7f}, {-0.15f, 0.7f});
        p.box({0.15f, -0.7f}, {0.55f, 0.7f});
        break;
    case Icon::Play:
        p.tri({-0.5f, -0.75f}, {0.75f, 0}, {-0.5f, 0.75f});
        break;
    case Icon::Rewind:
        p.tri({0.05f, 0.6f}, {-0.75f, 0}, {0.05f, -0.6f});
        p.tri({0.8f, 0.6f}, {0.0f, 0}, {0.8f, -0.6f});
        break;
    case Icon::Back:
        p.tri({-0.85f, 0}, {-0.15f, -0.7f}, {-0.15f, 0.7f});
        p.box({-0.2f, -0.22f}, {0.8f, 0.22f});
        break;
    case Icon::Left:
    case Icon::Right: {
        // Mirrors one chevron: the tip is at x = -0.35 for Left and 0.35 for Right.
        float m = which == Icon::Left ? 1.0f : -1.0f;
        p.bar({m * 0.3f, 0.75f}, {m * -0.35f, 0}, 0.32f);
        p.bar({m * -0.35f, 0}, {m * 0.3f, -0.75f}, 0.32f);
        // Rounds the joint of the two flat-ended bars; its radius is half their width.
        p.disc({m * -0.35f, 0}, 0.16f, 10);
        break;
    }
    case Icon::Horn:
        // A bulb horn: the rubber bulb, the tube, the flared bell, and its blast.
        p.disc({-0.62f, 0}, 0.3f);
        p.box({-0.4f, -0.1f}, {0.05f, 0.1f});
        p.quad({0.05f, -0.12f}, {0.55f, -0.5f}, {0.55f, 0.5f}, {0.05f, 0.12f});
        p.arc({0.45f, 0}, 0.32f, 0.44f, -40, 40, 1, 8);
        break;
    case Icon::Sound:
        p.speaker();
        p.arc({0.0f, 0}, 0.3f, 0.44f, -50, 50, 1, 8);
        p.arc({0.0f, 0}, 0.6f, 0.74f, -50, 50, 1, 10);
        break;
    case Icon::Mute:
        p.speaker();
        // The two bars cross at (0.525, 0), right of the speaker.
        p.bar({0.2f, -0.35f}, {0.85f, 0.35f}, 0.18f);
        p.bar({0.2f, 0.35f}, {0.85f, -0.35f}, 0.18f);
        break;
    case Icon::View:
        // An eye: an almond rim and its pupil.
        p.arc({0, 0}, 0.72f, 0.92f, 0, 360, 0.55f, 24);
        // The pupil fits inside the rim, whose inner half-height is 0.72 * 0.55, about 0.4.
        p.disc({0, 0}, 0.32f);
        break;
    case Icon::Settings:
        p.arc({0, 0}, 0.3f, 0.66f, 0, 360, 1, 20);
        for (int k = 0; k < 8; ++k) {
            float a = float(k) * kPi / 4;
            Vec2 d(std::cos(a), std::sin(a));
            // The teeth start at 0.55, inside the ring's outer radius of 0.66, so no gap shows
            // between them.
            p.bar(d * 0.55f, d * 0.92f, 0.3f);
        }
        break;
    case Icon::Shop:
        // A shopping bag with its handle.
        p.quad({-0.7f, -0.8f}, {0.7f, -0.8f}, {0.6f, 0.25f}, {-0.6f, 0.25f});
        p.arc({0, 0.25f}, 0.26f, 0.4f, 0, 180, 1, 10);
        break;
    case Icon::Home:
        p.tri({-0.9f, 0.05f}, {0.9f, 0.05f}, {0, 0.85f});
        // Two walls and a piece above leave the doorway open, 0.24 wide and reaching up to y =
        // -0.25.
        p.box({-0.6f, -0.8f}, {-0.12f, 0.05f});
        p.box({0.12f, -0.8f}, {0.6f, 0.05f});
        p.box({-0.12f, -0.25f}, {0.12f, 0.05f});
        break;
    case Icon::Restart: {
        // The ring leaves a gap from 0 to 70 degrees. The arrow head sits across the ring's end at
        // 70 and points along -t, clockwise into that gap.
        p.arc({0, 0}, 0.46f, 0.7f, 70, 360, 1, 20);
        float a = 70 * kPi / 180;
        Vec2 d(std::cos(a), std::sin(a)), t(-d.y, d.x);
        p.tri(d * 0.3f, d * 0.86f, d * 0.58f - t * 0.36f);
        break;
    }
    case Icon::Bus:
        // Skirt and roof, window pillars between them, a raked screen, two wheels.
        p.box({-0.92f, -0.32f}, {0.9f, 0.02f});
        p.box({-0.92f, 0.34f}, {0.74f, 0.46f});
        // Pillars fill the height between skirt and roof, 0.02 to 0.34, with windows 0.32 wide
        // between them.
        for (float x : {-0.92f, -0.5f, -0.08f, 0.34f})
            p.box({x, 0.02f}, {x + 0.1f, 0.34f});
        p.bar({0.84f, 0.02f}, {0.72f, 0.44f}, 0.12f);
        p.disc({-0.52f, -0.36f}, 0.2f, 14);
        p.disc({0.5f, -0.36f}, 0.2f, 14);
        break;
    case Icon::Lock:
        p.box({-0.6f, -0.8f}, {0.6f, 0.1f});
        // A half ring centred on the body's top edge, so its ends meet the body.
        p.arc({0, 0.1f}, 0.3f, 0.46f, 0, 180, 1, 10);
        break;
    }
}

void panel(UiDrawList& out, const UiRect& r, float radius, glm::vec4 color, float soft) {
    if (r.max.x <= r.min.x || r.max.y <= r.min.y || color.a <= 0) return;
    soft = std::clamp(soft, 0.0f, 0.5f * std::min(r.size().x, r.size().y));
    // The fade straddles the true edge: with soft = 2 the colour is full one pixel inside, half on
    // the edge and gone one pixel outside.
    auto in = outline(r, radius, -0.5f * soft);
    fan(out, r.center(), in, color);
    // The outer colour keeps its red, green and blue, so the edge fades without drifting towards
    // black.
    band(out, in, outline(r, radius, 0.5f * soft), color, {color.r, color.g, color.b, 0});
}

void softShadow(UiDrawList& out, const UiRect& r, float radius, float size, float alpha) {
    if (r.max.x <= r.min.x || r.max.y <= r.min.y || alpha <= 0 || size <= 0) return;
    glm::vec4 dark{0, 0, 0, std::clamp(alpha, 0.0f, 1.0f)};
    // Unlike a panel, the shadow is at full strength right up to r and fades wholly outside it,
    // over `size` pixels.
    auto in = outline(r, radius, 0);
    fan(out, r.center(), in, dark);
    band(out, in, outline(r, radius, size), dark, {0, 0, 0, 0});
}

} // namespace bl::uishape

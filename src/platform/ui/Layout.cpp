#include "platform/ui/Layout.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/World.h"

namespace bl {

void ScaleToFit::reflect(Reflection<ScaleToFit>& r) {
    r.field("margin", &ScaleToFit::margin).field("maxScale", &ScaleToFit::maxScale);
}

namespace {
SafeArea::Insets& storedInsets() {
    static SafeArea::Insets in;
    return in;
}
} // namespace

void SafeArea::setInsets(Insets insets) {
    auto clean = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
    storedInsets() = {clean(insets.left), clean(insets.top), clean(insets.right), clean(insets.bottom)};
}

SafeArea::Insets SafeArea::insets() {
    return storedInsets();
}

void SafeArea::reflect(Reflection<SafeArea>& r) {
    r.field("margin", &SafeArea::margin);
}

void SwipeScroll::reflect(Reflection<SwipeScroll>& r) {
    r.field("threshold", &SwipeScroll::threshold).field("friction", &SwipeScroll::friction);
}

void SwipeScroll::notify(float dx) {
    auto fns = listeners_; // a listener may add another
    for (auto& fn : fns)
        fn(dx);
}

void SwipeScroll::drag(float dx, float seconds) {
    if (!std::isfinite(dx)) return;
    held_ = true;
    velocity_ = 0;
    // The speed of the finger, smoothed over the last few moves.
    if (seconds > 1e-4f) dragSpeed_ = 0.5f * dragSpeed_ + 0.5f * dx / seconds;
    notify(dx);
}

void SwipeScroll::release() {
    held_ = false;
    velocity_ = std::isfinite(dragSpeed_) ? std::clamp(dragSpeed_, -8000.0f, 8000.0f) : 0.0f;
    dragSpeed_ = 0;
}

void SwipeScroll::update() {
    if (held_ || velocity_ == 0) return;
    float dt = std::clamp(world().clock().unscaledDeltaTime, 0.0f, 0.1f);
    notify(velocity_ * dt);
    velocity_ *= std::exp(-std::max(0.0f, friction) * dt);
    if (std::fabs(velocity_) < 20.0f) velocity_ = 0;
}

namespace ui {

namespace {

// Children broken into lines along the group's main axis for a line length of
// `room`: the index ranges, each line's length and thickness, the block's size.
struct Lines {
    std::vector<std::pair<size_t, size_t>> ranges;
    std::vector<float> length, thickness;
    float blockMain = 0, blockCross = 0;
};

Lines breakLines(const std::vector<Vec2>& sizes, int mainAxis, Vec2 spacing, bool wrap, float room) {
    int crossAxis = 1 - mainAxis;
    float gapMain = std::max(0.0f, spacing[mainAxis]), gapCross = std::max(0.0f, spacing[crossAxis]);
    Lines L;
    size_t from = 0;
    float len = 0, thick = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        float s = std::max(0.0f, sizes[i][mainAxis]);
        float next = i == from ? s : len + gapMain + s;
        if (wrap && i > from && next > room + 1e-3f) {
            L.ranges.push_back({from, i});
            L.length.push_back(len);
            L.thickness.push_back(thick);
            from = i;
            len = s;
            thick = std::max(0.0f, sizes[i][crossAxis]);
            continue;
        }
        len = next;
        thick = std::max(thick, std::max(0.0f, sizes[i][crossAxis]));
    }
    if (from < sizes.size()) {
        L.ranges.push_back({from, sizes.size()});
        L.length.push_back(len);
        L.thickness.push_back(thick);
    }
    for (size_t l = 0; l < L.ranges.size(); ++l) {
        L.blockMain = std::max(L.blockMain, L.length[l]);
        L.blockCross += L.thickness[l] + (l ? gapCross : 0.0f);
    }
    return L;
}

} // namespace

Arrangement arrange(const LayoutGroup& g, const UiRect& inner, const std::vector<Vec2>& sizes) {
    Arrangement out;
    if (sizes.empty()) return out;
    const int mainAxis = g.axis() == LayoutGroup::Axis::Horizontal ? 0 : 1;
    const int crossAxis = 1 - mainAxis;
    Vec2 room = glm::max(inner.size(), Vec2(0, 0));
    auto fits = [&](float k, Lines& L) {
        L = breakLines(sizes, mainAxis, g.spacing, g.wrap, room[mainAxis] / k);
        return L.blockMain * k <= room[mainAxis] + 1e-3f && L.blockCross * k <= room[crossAxis] + 1e-3f;
    };
    Lines lines;
    float k = 1.0f;
    if (!fits(1.0f, lines) && g.scaleToFit) {
        // A smaller scale leaves more room in content units, so fewer lines: what
        // fits at one scale fits at every smaller one. Search for the largest.
        float lo = 0.01f, hi = 1.0f;
        Lines probe;
        if (fits(lo, probe)) {
            for (int i = 0; i < 24; ++i) {
                float mid = 0.5f * (lo + hi);
                (fits(mid, probe) ? lo : hi) = mid;
            }
        }
        k = lo;
        fits(k, lines);
    }
    out.scale = k;
    out.centers.resize(sizes.size());
    float gapMain = std::max(0.0f, g.spacing[mainAxis]), gapCross = std::max(0.0f, g.spacing[crossAxis]);
    Vec2 align = glm::clamp(g.childAlignment, Vec2(0, 0), Vec2(1, 1));
    // Rows go down the group, columns go right: the cross axis runs down for a
    // horizontal group and right for a vertical one; the main axis of a vertical
    // group runs down too.
    float crossStart;
    if (crossAxis == 1)
        crossStart = inner.max.y - (room.y - lines.blockCross * k) * (1 - align.y);
    else
        crossStart = inner.min.x + (room.x - lines.blockCross * k) * align.x;
    float crossSign = crossAxis == 1 ? -1.0f : 1.0f; // the way the next row (column) goes
    float mainSign = mainAxis == 0 ? 1.0f : -1.0f;
    float at = crossStart;
    for (size_t l = 0; l < lines.ranges.size(); ++l) {
        float thick = lines.thickness[l] * k;
        float spare = room[mainAxis] - lines.length[l] * k;
        float mainPos = mainAxis == 0 ? inner.min.x + spare * align.x : inner.max.y - spare * (1 - align.y);
        for (size_t i = lines.ranges[l].first; i < lines.ranges[l].second; ++i) {
            float s = std::max(0.0f, sizes[i][mainAxis]) * k;
            Vec2 c;
            c[mainAxis] = mainPos + mainSign * 0.5f * s;
            // Inside its row (column) a smaller child sits as the alignment says.
            float sc = std::max(0.0f, sizes[i][crossAxis]) * k;
            if (crossAxis == 1)
                c.y = at - (thick - sc) * (1 - align.y) - 0.5f * sc;
            else
                c.x = at + (thick - sc) * align.x + 0.5f * sc;
            out.centers[i] = c;
            mainPos += mainSign * (s + gapMain * k);
        }
        at += crossSign * (thick + gapCross * k);
    }
    return out;
}

float fitScale(const ScaleToFit& fit, Vec2 size, Vec2 parent) {
    Vec2 room = glm::max(parent - 2.0f * glm::max(fit.margin, Vec2(0, 0)), Vec2(0, 0));
    float k = std::isfinite(fit.maxScale) && fit.maxScale > 0 ? fit.maxScale : 1.0f;
    if (size.x > 0) k = std::min(k, room.x / size.x);
    if (size.y > 0) k = std::min(k, room.y / size.y);
    return std::max(k, 0.01f);
}

UiRect safeRect(const SafeArea& area, const UiRect& parent, const UiRect& screen, Vec2 unitsPerPixel) {
    SafeArea::Insets in = SafeArea::insets();
    Vec2 m = glm::max(area.margin, Vec2(0, 0));
    UiRect safe;
    safe.min = screen.min + Vec2(in.left, in.bottom) * unitsPerPixel + m;
    safe.max = screen.max - Vec2(in.right, in.top) * unitsPerPixel - m;
    UiRect r{glm::max(parent.min, safe.min), glm::min(parent.max, safe.max)};
    // Edges too big for the window leave a line at the middle, never a negative size.
    for (int a = 0; a < 2; ++a)
        if (r.max[a] < r.min[a]) r.min[a] = r.max[a] = 0.5f * (r.min[a] + r.max[a]);
    return r;
}

} // namespace ui
} // namespace bl

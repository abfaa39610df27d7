#include "platform/spline/SplinePath.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/spline.hpp>

#include "platform/reflect/Registry.h"
#include "platform/spline/SplineFollower.h"

namespace bl {

namespace {
// Samples of the arc length table per segment between two points.
constexpr int kSamples = 64;
} // namespace

int SplinePath::segmentCount() const {
    int n = int(points.size());
    if (n < 2) return 0;
    return closed ? n : n - 1;
}

namespace {
// Control point i; an open path is extended past its ends in a straight line, so it
// leaves its first point and reaches its last heading along the first and last legs.
Vec3 control(const std::vector<Vec3>& p, bool closed, int i) {
    int n = int(p.size());
    if (closed) return p[size_t(((i % n) + n) % n)];
    if (i < 0) return 2.0f * p[0] - p[1];
    if (i >= n) return 2.0f * p[size_t(n - 1)] - p[size_t(n - 2)];
    return p[size_t(i)];
}
} // namespace

void SplinePath::spanAt(float u, Span& span) const {
    int segs = segmentCount();
    u = std::clamp(u, 0.0f, float(segs));
    int i = std::min(int(std::floor(u)), segs - 1);
    span.s = u - float(i);
    if (span.i == i) return;
    span.i = i;
    span.p0 = control(points, closed, i - 1);
    span.p1 = control(points, closed, i);
    span.p2 = control(points, closed, i + 1);
    span.p3 = control(points, closed, i + 2);
}

Vec3 SplinePath::at(const Span& span) { return glm::catmullRom(span.p0, span.p1, span.p2, span.p3, span.s); }

Vec3 SplinePath::slope(const Span& span) {
    const Vec3 &p0 = span.p0, &p1 = span.p1, &p2 = span.p2, &p3 = span.p3;
    float s = span.s;
    // Derivative of glm::catmullRom in s.
    return 0.5f * ((p2 - p0) + 2.0f * s * (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) +
                   3.0f * s * s * (-p0 + 3.0f * p1 - 3.0f * p2 + p3));
}

Vec3 SplinePath::localAt(float u) const {
    if (segmentCount() == 0) return points.empty() ? Vec3(0) : points[0];
    Span span;
    spanAt(u, span);
    return at(span);
}

void SplinePath::refresh() const {
    Vec3 scale = transform().lossyScale();
    if (tableValid_ && tableClosed_ == closed && tableScale_ == scale && tablePoints_ == points) return;
    tablePoints_ = points;
    tableClosed_ = closed;
    tableScale_ = scale;
    tableValid_ = true;
    lengths_.clear();
    samples_.clear();
    int segs = segmentCount();
    if (segs == 0) return;
    int samples = segs * kSamples;
    lengths_.reserve(size_t(samples) + 1);
    samples_.reserve(size_t(samples) + 1);
    lengths_.push_back(0);
    samples_.push_back(localAt(0));
    Vec3 prev = samples_.back() * scale;
    for (int j = 1; j <= samples; ++j) {
        samples_.push_back(localAt(float(j) / kSamples));
        Vec3 p = samples_.back() * scale;
        lengths_.push_back(lengths_.back() + glm::length(p - prev));
        prev = p;
    }
}

float SplinePath::paramAt(float d, Span& span) const {
    refresh();
    if (lengths_.size() < 2) return 0;
    float total = lengths_.back();
    if (!std::isfinite(d)) d = 0;
    if (closed && total > 0) {
        d = std::fmod(d, total);
        if (d < 0) d += total;
    } else {
        d = std::clamp(d, 0.0f, total);
    }
    size_t idx = size_t(std::upper_bound(lengths_.begin(), lengths_.end(), d) - lengths_.begin());
    idx = std::clamp<size_t>(idx, 1, lengths_.size() - 1) - 1;
    float a = lengths_[idx], b = lengths_[idx + 1];
    float t = b > a ? (d - a) / (b - a) : 0.0f;
    float u0 = float(idx) / kSamples;
    float u = (float(idx) + std::clamp(t, 0.0f, 1.0f)) / kSamples;
    // One Newton step on the arc length inside the sample: the parameter does not
    // run evenly with distance between samples, and walkers would speed up and slow
    // down a little every few centimetres.
    Vec3 scale = tableScale_;
    spanAt(u, span);
    // (The sample's point is localAt(u0), kept in the table.)
    float along = a + glm::length((at(span) - samples_[idx]) * scale);
    float speed = glm::length(slope(span) * scale);
    if (speed > 1e-6f) u = std::clamp(u + (d - along) / speed, u0, float(idx + 1) / kSamples);
    spanAt(u, span);
    return u;
}

Vec3 SplinePath::evaluate(float distance) const {
    if (points.empty()) return transform().position();
    if (segmentCount() == 0) return transform().transformPoint(points[0]);
    Span span;
    paramAt(distance, span);
    return transform().transformPoint(at(span));
}

Vec3 SplinePath::tangent(float distance) const {
    if (segmentCount() == 0) return transform().forward();
    Span span;
    paramAt(distance, span);
    Vec3 d = glm::mat3(transform().worldMatrix()) * slope(span);
    float len = glm::length(d);
    if (len > 1e-9f) return d / len;
    // A cusp: take the direction of the chord around it.
    Vec3 chord = evaluate(distance + 0.01f) - evaluate(distance - 0.01f);
    len = glm::length(chord);
    return len > 1e-9f ? chord / len : transform().forward();
}

void SplinePath::pose(float distance, Vec3& position, Vec3& direction) const {
    if (segmentCount() == 0) {
        position = evaluate(distance);
        direction = tangent(distance);
        return;
    }
    // evaluate() and tangent() in one: the same arithmetic, the parameter and the
    // world matrix found once.
    Span span;
    paramAt(distance, span);
    glm::mat4 world = transform().worldMatrix();
    position = Vec3(world * glm::vec4(at(span), 1));
    Vec3 d = glm::mat3(world) * slope(span);
    float len = glm::length(d);
    direction = len > 1e-9f ? d / len : tangent(distance);
}

float SplinePath::length() const {
    refresh();
    return lengths_.empty() ? 0.0f : lengths_.back();
}

void SplinePath::reflect(Reflection<SplinePath>& r) {
    r.field("points", &SplinePath::points);
    r.field("closed", &SplinePath::closed);
}

void registerSplineTypes() {
    auto& r = Registry::get();
    r.add<SplinePath>("SplinePath");
    r.add<SplineFollower>("SplineFollower");
}

} // namespace bl

/*
 * Holds the global quality level and shadow switch, and turns a level into rendering costs. The
 * functions ending in For clamp their argument and index a table ordered LOW, MEDIUM, HIGH; their
 * counterparts without a parameter pass the stored level, so a change shows at the next call.
 */
#include "platform/render/Quality.h"

#include <algorithm>
#include <cstdlib>

namespace bl {

namespace {
int gLevel = Quality::MEDIUM;
bool gShadows = true;

int clampLevel(int l) {
    // Keeps the table lookups in range: 7 becomes 2 and -1 becomes 0.
    return std::clamp(l, int(Quality::LOW), int(Quality::HIGH));
}
} // namespace

void Quality::setLevel(int level) {
    gLevel = clampLevel(level);
}
int Quality::level() {
    return gLevel;
}
void Quality::setShadows(bool on) {
    gShadows = on;
}
bool Quality::shadows() {
    return gShadows;
}

int Quality::shadowMapSizeFor(int level) {
    // What a phone can afford: 4, 9 and 16 MB of depth texels.
    static constexpr int kSize[] = {1024, 1536, 2048};
    return kSize[clampLevel(level)];
}
int Quality::shadowFilterTapsFor(int level) {
    static constexpr int kTaps[] = {1, 4, 5};
    return kTaps[clampLevel(level)];
}
float Quality::drawDistanceScaleFor(int level) {
    static constexpr float kScale[] = {0.5f, 0.75f, 1.0f};
    return kScale[clampLevel(level)];
}
int Quality::msaaSamplesFor(int level) {
    static constexpr int kSamples[] = {1, 2, 4};
    return kSamples[clampLevel(level)];
}

int Quality::shadowMapSize() {
    return shadowMapSizeFor(gLevel);
}
int Quality::shadowFilterTaps() {
    return shadowFilterTapsFor(gLevel);
}
float Quality::drawDistanceScale() {
    return drawDistanceScaleFor(gLevel);
}
int Quality::msaaSamples() {
    return msaaSamplesFor(gLevel);
}
float Quality::propDistanceFor(int level) {
    // The renderer reads 0 as no limit, not as zero metres.
    static constexpr float kDistance[] = {70.0f, 160.0f, 0.0f};
    return kDistance[clampLevel(level)];
}
float Quality::propDistance() {
    return propDistanceFor(gLevel);
}
int Quality::movingShadowMapSize() {
    return gLevel == LOW ? 512 : 1024;
}
float Quality::shadowDistance() {
    // The same at every level; the renderer shortens it when the far clip is nearer.
    return 80.0f;
}

} // namespace bl

/*
 * Keeps a scale pulse going by chaining tweens: each phase starts the opposite one when it
 * completes, and since a phase begins only from the last one's completion, cancelling the running
 * tween ends the chain.
 */
#include "level/bubbleEffect.h"

#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"

namespace bl {

namespace {
int nextPulseId() {
    static int next = 0x10000; // clear of the small ids scene data uses
    return ++next;
}
} // namespace

void bubbleEffect::start() {
    bubbleEffect1();
    instance = this;
}

void bubbleEffect::bubbleEffect1() { phase(kShrink, false); }
void bubbleEffect::bubbleEffect2() { phase(kGrow, true); }

// The factor applies to the scale at this moment, so the two must cancel out: 0.92 * 1.0869565 is
// about 1, and the size does not drift.
void bubbleEffect::phase(float factor, bool shrinkNext) {
    Ref<bubbleEffect> self(this);
    // Each phase gets a fresh id, so whoever cancels the pulse must read the current one.
    id = nextPulseId();
    tween::scale(transform(), transform().localScale() * factor, kPhaseSeconds)
        .ease(Ease::InOutSine)
        .ignoreTimeScale()
        .setId(id)
        .onComplete([self, shrinkNext] {
            if (!self) return;
            if (shrinkNext) self->bubbleEffect1();
            else self->bubbleEffect2();
        });
}

void bubbleEffect::reflect(Reflection<bubbleEffect>& r) {
    r.method("bubbleEffect1", &bubbleEffect::bubbleEffect1);
    r.method("bubbleEffect2", &bubbleEffect::bubbleEffect2);
}

} // namespace bl

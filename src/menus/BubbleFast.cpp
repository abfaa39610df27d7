/*
 * Breathes a button's scale by letting a shrinking and a growing tween start each other, from
 * activation until deactivation cancels them.
 */
#include "menus/BubbleFast.h"

#include "platform/scene/SceneObject.h"
#include "platform/tween/Tween.h"

namespace bl {

namespace {
int nextPulseId() {
    static int next = 0x20000; // clear of the small ids scene data uses and of the HUD pulse
    return ++next;
}
} // namespace

void BubbleFast::onEnable() {
    // A pulse cancelled halfway leaves the scale in between, and the steps multiply the current
    // scale, so without this reset the button would pulse around a wrong size.
    transform().setLocalScale(Vec3(1, 1, 1));
    bubbleEffect1();
}

// Either half may be the one running, so both ids are cancelled.
void BubbleFast::onDisable() {
    tween::cancel(id1);
    tween::cancel(id2);
}

void BubbleFast::bubbleEffect1() {
    Ref<BubbleFast> self(this);
    id1 = nextPulseId();
    tween::scale(transform(), transform().localScale() * kShrink, kStepSeconds)
        .ease(Ease::InOutSine)
        .ignoreTimeScale()
        .setId(id1)
        .target(object())
        .onComplete([self] {
            if (self) self->bubbleEffect2();
        });
}

// One full breath gives 0.98 * 1.0204 = 0.999992, so the size returns almost exactly to where it
// began.
void BubbleFast::bubbleEffect2() {
    Ref<BubbleFast> self(this);
    id2 = nextPulseId();
    tween::scale(transform(), transform().localScale() * kGrow, kStepSeconds)
        .ease(Ease::InOutSine)
        .ignoreTimeScale()
        .setId(id2)
        .target(object())
        .onComplete([self] {
            if (self) self->bubbleEffect1();
        });
}

void BubbleFast::reflect(Reflection<BubbleFast>& r) {
    r.field("id1", &BubbleFast::id1);
    r.field("id2", &BubbleFast::id2);
    r.method("bubbleEffect1", &BubbleFast::bubbleEffect1);
    r.method("bubbleEffect2", &BubbleFast::bubbleEffect2);
}

} // namespace bl

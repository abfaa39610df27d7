#pragma once
// The blast's look: fireballs that swell and cool from white-hot through orange to
// soot, debris thrown out that falls back to the ground, and smoke puffs that rise,
// spread and thin out. Each part is a child object with a MeshRenderer; the effect
// animates their local position, scale and colour in game time, and switches each
// part off once it has burnt out.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <vector>

#include "platform/core/Math.h"
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class ExplosionEffect : public Component {
public:
    std::vector<Ref<SceneObject>> fireballs, debris, smoke;
    float growTime = 0.45f;   // s for a fireball to reach its full size
    float burnTime = 2.2f;    // s for a fireball to cool to soot and vanish
    float debrisSpeed = 14;   // m/s, how hard the pieces are thrown
    float gravity = 9.81f;
    float smokeRise = 2.2f;   // m/s
    float smokeTime = 6;      // s a puff lasts

    void start() override;
    void update() override;

    float age() const { return age_; }
    // Colour of a fireball `t` seconds into its burn (exposed for the look's tests).
    static Color fireColor(float t01);

    static void reflect(Reflection<ExplosionEffect>& r);

private:
    struct Part {
        Ref<SceneObject> object;
        Vec3 start{0, 0, 0};
        Vec3 scale{1, 1, 1};
        Vec3 velocity{0, 0, 0};
        Color color{1, 1, 1, 1};
        float delay = 0;
    };
    std::vector<Part> fire_, bits_, puffs_;
    float age_ = 0;
};

} // namespace bl

/*
 * Writes a line on the HUD naming the bay to head for, its distance and its direction from the
 * bus. Each frame update asks activeBay for the target and direction for the word, and blanks the
 * label when there is no bay.
 */
#include "level/BayFinder.h"

#include <cmath>

#include "level/GameManager.h"
#include "platform/scene/SceneObject.h"

namespace bl {

const char* BayFinder::direction(Vec3 from, Vec3 forward, Vec3 to) {
    Vec3 d = to - from;
    // Height is ignored. Facing +z with the target 30 m right and 40 m ahead, the larger part wins
    // and gives "ahead"; ties also go to ahead or behind.
    float ahead = d.x * forward.x + d.z * forward.z;
    float right = d.x * forward.z - d.z * forward.x; // +x is right of +z
    if (std::fabs(ahead) >= std::fabs(right)) return ahead >= 0 ? "ahead" : "behind";
    return right > 0 ? "right" : "left";
}

// Child 0 wins if both are active. dropOff is written when a bay is found and otherwise left
// alone.
Transform* BayFinder::activeBay(const GameManager& gm, bool* dropOff) {
    SceneObject* point = gm.currentParkingPoint();
    if (!point || !point->activeInHierarchy()) return nullptr;
    for (int i = 0; i < 2; ++i)
        if (Transform* c = point->transform.child(i); c && c->object().activeSelf()) {
            if (dropOff) *dropOff = i == 1;
            return c;
        }
    return nullptr;
}

void BayFinder::update() {
    Text* t = label.get();
    GameManager* gm = GameManager::instance.get();
    if (!t || !gm || !gm->Vehicle) return;
    bool dropOff = false;
    Transform* bay = activeBay(*gm, &dropOff);
    if (!bay) {
        t->text = "";
        return;
    }
    const char* what = dropOff ? "DROP-OFF" : "PICK-UP";
    Transform& bus = gm->Vehicle->transform;
    Vec3 d = bay->position() - bus.position();
    // Horizontal distance to the nearest metre: offsets of 30 and 40 show as 50 m.
    int metres = int(std::lround(std::sqrt(d.x * d.x + d.z * d.z)));
    t->text = std::string(what) + " " + std::to_string(metres) + " m " +
              direction(bus.position(), bus.forward(), bay->position());
}

void BayFinder::reflect(Reflection<BayFinder>& r) { r.field("label", &BayFinder::label); }

} // namespace bl

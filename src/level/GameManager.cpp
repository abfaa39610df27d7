/*
 * Builds the level from the stored level and bus numbers, then hands out parking points. awake
 * places the bus and start lights a point; that order matters, because a random draw measures how
 * far the bus is from each pick-up. Levels up to 12 begin with the point at levelpref - 1, later
 * ones with a drawn point whose index is kept in tempNum. Children of a point are taken by
 * position: 0 is the pick-up, 1 the drop-off, 2 the passenger group, so their order in the scene
 * must not change.
 */
#include "level/GameManager.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/log/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/SceneObject.h"
#include "state/Keys.h"

namespace bl {

void GameManager::awake() {
    instance = this;
    levelpref = prefs::getInt(keys::Level);
    if (SceneObject* holder = spawnPoint.get())
        for (Transform* c : holder->transform.children()) spawnPoints.push_back(&c->object());

    // The scene flow always stores a level and a bus; a hand-edited store might not.
    // Clamp rather than index out of the tables.
    int vehicle = prefs::getInt(keys::Vehicle);
    // After this return Vehicle is unset, which pickupUnderBus allows for.
    if (vehicles.empty() || spawnPoints.empty()) {
        BL_ERROR("GameManager: the level has no bus templates or no spawn points");
        return;
    }
    // Stored numbers count from 1 and the table from 0: bus 3 is vehicles[2].
    if (vehicle < 1 || vehicle > int(vehicles.size())) {
        BL_WARN("GameManager: stored Vehicle ", vehicle, " is out of range; using bus 1");
        vehicle = 1;
    }
    int spawnIndex = levelpref - 1;
    if (spawnIndex < 0 || spawnIndex >= int(spawnPoints.size())) {
        BL_WARN("GameManager: stored Level ", levelpref, " has no spawn point; using the first");
        spawnIndex = 0;
    }
    Transform& at = spawnPoints[size_t(spawnIndex)]->transform;
    Vehicle = vehicles[size_t(vehicle - 1)].instantiate(at.position(), at.rotation());
}

void GameManager::start() {
    // When On is not 1 and the level is not the first, neither branch runs and both overlays keep
    // the state the scene gave them.
    if (prefs::getInt(keys::On) == 1) {
        if (tutorail) tutorail->setActive(false);
        if (mainControl) mainControl->setActive(true);
    } else if (levelpref == 1) {
        if (tutorail) tutorail->setActive(true);
        if (mainControl) mainControl->setActive(false);
    }
    // Here the list of points is still empty; RandomParkingFunction fills it itself.
    if (levelpref > 12) {
        RandomParkingFunction();
        return;
    }
    if (SceneObject* holder = parkingPoint.get()) {
        for (Transform* c : holder->transform.children()) {
            parkingPoints.push_back(&c->object());
            // All points go dark first, so that just the level's own one is lit below.
            c->object().setActive(false);
        }
    }
    int index = levelpref - 1;
    if (index < 0 || index >= int(parkingPoints.size())) {
        BL_WARN("GameManager: level ", levelpref, " has no parking point of its own");
        return;
    }
    SceneObject& point = *parkingPoints[size_t(index)];
    point.setActive(true);
    if (Transform* pickup = point.transform.child(0)) pickup->object().setActive(true);
    // Saved now, before a cut-scene can move the passengers from their places.
    rememberPassengerPositions(point);
}

void GameManager::RandomParkingFunction() {
    // Filled only when empty, so a draw on levels 1 to 12 reuses the list from start and adds no
    // point twice.
    if (parkingPoints.empty())
        if (SceneObject* holder = parkingPoint.get())
            for (Transform* c : holder->transform.children()) parkingPoints.push_back(&c->object());
    if (parkingPoints.empty()) return;
    for (auto& p : parkingPoints)
        if (p) p->setActive(false);
    // A pick-up right under a bus that stands still would board it again at once;
    // the choice is among the other points, where the level has any.
    std::vector<int> away;
    for (int i = 0; i < int(parkingPoints.size()); ++i)
        if (!pickupUnderBus(i)) away.push_back(i);
    // If no point is too near, or all are, the whole list is drawn from. Otherwise the draw picks
    // a place in away, not a point: with five points and the bus at point 2, away is {0, 1, 3, 4}
    // and a draw of 2 means point 3.
    if (away.empty() || away.size() == parkingPoints.size())
        tempNum = Random::range(0, int(parkingPoints.size()));
    else
        tempNum = away[size_t(Random::range(0, int(away.size())))];
    // From here on currentParkingPoint follows tempNum, also on levels 1 to 12.
    randomChosen_ = true;
    SceneObject* point = parkingPoints[size_t(tempNum)].get();
    if (!point) return;
    point->setActive(true);
    if (Transform* pickup = point->transform.child(0)) pickup->object().setActive(true);
    rememberPassengerPositions(*point);
}

// Keeps the local positions of the group and of up to three passengers. There is one set of slots,
// so each newly lit point overwrites the last one's.
void GameManager::rememberPassengerPositions(SceneObject& point) {
    Transform* group = point.transform.child(2);
    if (!group) return;
    for (int i = 0; i < group->childCount() && i < int(positions.size()); ++i)
        positions[size_t(i)] = group->child(i)->localPosition();
    tempPosition = group->localPosition();
}

void GameManager::ResetPassengersPositions() {
    if (tempNum < 0 || tempNum >= int(parkingPoints.size()) || !parkingPoints[size_t(tempNum)]) return;
    Transform* group = parkingPoints[size_t(tempNum)]->transform.child(2);
    if (!group) return;
    // The same limits as when saving: children beyond the third are left where they are.
    for (int i = 0; i < group->childCount() && i < int(positions.size()); ++i)
        group->child(i)->setLocalPosition(positions[size_t(i)]);
    group->setLocalPosition(tempPosition);
}

void GameManager::MakeFadingLoadingsActive() {
    for (auto& img : loadings)
        if (img) img->color = Color{1, 1, 1, 1};
}

// Tells whether the bus stands within kPickupClearance of a point's pick-up. A missing bus, point
// or pick-up counts as clear, so such a point stays in the draw.
bool GameManager::pickupUnderBus(int index) const {
    SceneObject* bus = Vehicle.get();
    SceneObject* point =
        index >= 0 && index < int(parkingPoints.size()) ? parkingPoints[size_t(index)].get() : nullptr;
    Transform* pickup = point ? point->transform.child(0) : nullptr;
    if (!bus || !pickup) return false;
    Vec3 d = bus->transform.position() - pickup->position();
    // Squares are compared, with height left out: 8 m along both x and z gives 128, under 144 and
    // so too near; 9 m along both gives 162 and is clear.
    return d.x * d.x + d.z * d.z < kPickupClearance * kPickupClearance;
}

void GameManager::DarkenCurrentDropOff() {
    if (SceneObject* point = currentParkingPoint())
        if (Transform* drop = point->transform.child(1)) drop->object().setActive(false);
}

// Once a point has been drawn (a lost passenger on levels 1..12), the drawn one is
// the current point there too: its pick-up is the one lit, and boarding there must
// show its own drop-off.
SceneObject* GameManager::currentParkingPoint() const {
    // On level 5 this is index 4 until a point is drawn; after a draw of 2 it is 2.
    int index = levelpref <= 12 && !randomChosen_ ? levelpref - 1 : tempNum;
    if (index < 0 || index >= int(parkingPoints.size())) return nullptr;
    return parkingPoints[size_t(index)].get();
}

int GameManager::earningTarget() const {
    int index = prefs::getInt(keys::Level) - 1;
    if (index < 0 || index >= int(missionAchivement.size())) return 0;
    return missionAchivement[size_t(index)];
}

void GameManager::reflect(Reflection<GameManager>& r) {
    r.field("loadings", &GameManager::loadings);
    r.field("parkingPoint", &GameManager::parkingPoint);
    r.field("spawnPoint", &GameManager::spawnPoint);
    r.field("tutorail", &GameManager::tutorail);
    r.field("mainControl", &GameManager::mainControl);
    r.field("vehicles", &GameManager::vehicles);
    r.field("childPassengers", &GameManager::childPassengers);
    r.field("missionAchivement", &GameManager::missionAchivement);
    r.method("RandomParkingFunction", &GameManager::RandomParkingFunction);
    r.method("ResetPassengersPositions", &GameManager::ResetPassengersPositions);
    r.method("MakeFadingLoadingsActive", &GameManager::MakeFadingLoadingsActive);
}

} // namespace bl

#pragma once
// Turns the stored level and bus into a playable level: places the chosen bus at the
// level's spawn point, shows the first-level tutorial, and activates the parking
// point where the passengers wait. Later picks a random parking point for each
// further passenger.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <array>
#include <vector>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/scene/Prefab.h"
#include "platform/ui/Graphic.h"

namespace bl {

class GameManager : public Component {
public:
    static inline Ref<GameManager> instance;

    std::vector<Ref<Image>> loadings;     // loading images of the cut-scenes
    Ref<SceneObject> parkingPoint;        // holder of the parking points, in child order
    Ref<SceneObject> spawnPoint;          // holder of the spawn points, one per level
    Ref<SceneObject> tutorail;            // the tutorial overlay
    Ref<SceneObject> mainControl;         // the driving controls overlay
    std::vector<Prefab> vehicles;         // bus templates in garage order
    Ref<SceneObject> Vehicle;             // the bus of this level
    std::vector<Ref<SceneObject>> childPassengers;
    int tempNum = 0;
    int levelpref = 0;
    std::vector<Ref<SceneObject>> parkingPoints;
    std::vector<Ref<SceneObject>> spawnPoints;
    std::vector<int> missionAchivement;   // earning target per level
    Vec3 tempPosition{0, 0, 0};
    std::array<Vec3, 3> positions{};

    void awake() override;
    void start() override;

    void RandomParkingFunction();
    void ResetPassengersPositions();
    void MakeFadingLoadingsActive();

    // The parking point the sequences work on: the level's own on levels 1..12,
    // the random one above. nullptr if the scene lacks it.
    SceneObject* currentParkingPoint() const;
    // A lost passenger's drop-off goes dark: nothing is paid there any more.
    void DarkenCurrentDropOff();
    // How close (metres, on the ground) a bus may stand to a pick-up bay before a
    // random choice passes that point over.
    static constexpr float kPickupClearance = 12.0f;
    // The earning target of the stored level (0 when the table is short).
    int earningTarget() const;

    static void reflect(Reflection<GameManager>& r);

private:
    bool randomChosen_ = false; // RandomParkingFunction has drawn a point
    bool pickupUnderBus(int index) const;
    void rememberPassengerPositions(SceneObject& point);
};

} // namespace bl

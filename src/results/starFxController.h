#pragma once
// The results screen's star rating: reveals `ea` of its three stars one after
// another, `delay` seconds apart, after a first wait of `currentDelay` (scene data).
// The down-arrow key hides them and plays the reveal again.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include <cstdint>
#include <vector>

#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"

namespace bl {

class starFxController : public Component {
public:
    // The live star display; set when its object is created, so it must live under
    // an object the results screen activates before it sets the star count.
    static inline Ref<starFxController> myStarFxController;

    std::vector<Ref<SceneObject>> starFX; // the three stars, revealed in list order
    int32_t ea = 1;                       // stars to reveal, 1..3
    int32_t currentEa = 0;                // stars revealed so far
    float delay = 0.4f;                   // seconds between two stars
    float currentDelay = 0.6f;            // seconds to the next star
    bool isEnd = false;                   // all stars revealed

    void awake() override;
    void update() override;

    // Hides every star and starts the reveal again.
    void Reset();

    static void reflect(Reflection<starFxController>& r);
};

} // namespace bl

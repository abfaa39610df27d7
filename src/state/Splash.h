#pragma once
// The first scene of the build: reports the start of the game, waits three seconds
// of real time (so a paused clock does not hold it) and opens the main menu.
// Its field and method names are the ones the scene data binds and the saves keep:
// frozen, misspellings included.
#include "platform/reflect/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/time/Routine.h"

namespace bl {

class Splash : public Component {
public:
    static constexpr float kWaitSeconds = 3.0f;

    void start() override;
    static void reflect(Reflection<Splash>& r);

private:
    Routine OnStart();
};

} // namespace bl

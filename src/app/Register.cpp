#include "app/Game.h"
#include "platform/reflect/Registry.h"
#include "state/Splash.h"

namespace bl::app {

void registerAllTypes() {
    auto& r = Registry::get();
    r.add<Splash>("Splash");
}

} // namespace bl::app

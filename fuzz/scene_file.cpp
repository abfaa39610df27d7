// A scene file: it loads completely or is refused with the file and field named,
// and a refused scene leaves the running one in place.
#include "SceneFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = bl::fuzz::parseScene(data, size);
    if (!doc) return 0;
    bl::fuzz::SceneWorld w;
    auto& scenes = w.world->scenes();
    scenes.addSceneSource("Before", nlohmann::json{{"objects", nlohmann::json::array({{{"name", "Kept"}}})}});
    scenes.addSceneDoc("Fuzz", std::move(*doc));
    FUZZ_CHECK(scenes.loadNow("Before"), scenes.lastError());
    if (scenes.loadNow("Fuzz")) {
        FUZZ_CHECK(scenes.activeSceneName() == "Fuzz");
        w.frames(3);
    } else {
        FUZZ_CHECK(!scenes.lastError().empty());
        FUZZ_CHECK(scenes.activeSceneName() == "Before");
        FUZZ_CHECK(w.world->find("Kept") != nullptr);
    }
    return 0;
}

// A template file: copied on its own, and copied by a scene object that overrides
// some of its keys, the two ways the game uses one.
#include "SceneFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto doc = bl::fuzz::parseScene(data, size);
    if (!doc) return 0;
    bl::fuzz::SceneWorld w;
    auto& scenes = w.world->scenes();
    scenes.addPrefabDoc("Fuzz", std::move(*doc));
    scenes.addSceneSource("Empty", nlohmann::json{{"objects", nlohmann::json::array()}});
    scenes.addSceneSource("Copies", nlohmann::json{
        {"objects", nlohmann::json::array({{{"prefab", "Fuzz"}, {"name", "Copy"}, {"position", {1, 2, 3}}}})}});
    FUZZ_CHECK(scenes.loadNow("Empty"), scenes.lastError());
    (void)scenes.instantiate("Fuzz");
    w.frames(2);
    if (!scenes.loadNow("Copies")) FUZZ_CHECK(scenes.activeSceneName() == "Empty");
    w.frames(2);
    return 0;
}

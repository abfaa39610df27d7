#pragma once
// A world with every game type registered and the game's own data directory, so
// scene and template text can name the real templates, components and fields.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "FuzzSupport.h"
#include "app/Runner.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/World.h"
#include "platform/services/RemoteSettings.h"

namespace bl::fuzz {

// The text as the scene manager reads a file: JSON within its limits, or nothing.
// Read as nlohmann reads it too: the same text is refused with the same message, or
// holds the same values.
inline std::optional<SceneDoc> parseScene(const uint8_t* data, size_t size) {
    if (size > SceneManager::kMaxFileBytes) return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error, jsonError;
    auto doc = SceneManager::parseSceneText(text, "fuzz", error);
    auto j = SceneManager::parseJsonText(text, "fuzz", jsonError);
    FUZZ_CHECK(bool(doc) == bool(j), error + " / " + jsonError);
    if (!doc) {
        FUZZ_CHECK(error == jsonError, error + " / " + jsonError);
        FUZZ_CHECK(error.rfind("fuzz: ", 0) == 0, error);
        return std::nullopt;
    }
    FUZZ_CHECK(doc->root().toJson() == *j, "the document differs from the JSON");
    return doc;
}

struct SceneWorld {
    SceneWorld() {
        static const bool once = [] {
            quietLog();
            app::registerAllTypes();
            return true;
        }();
        (void)once;
        store = PrefsStore::open(":memory:");
        prefs::install(store.get());
        RemoteSettings::clear();
        world = std::make_unique<World>();
        FUZZ_CHECK(world->scenes().setAssetsDir(BAYLINE_SOURCE_DATA_DIR));
    }
    ~SceneWorld() {
        world.reset();
        prefs::install(nullptr);
    }
    // A few frames, so the components' first-frame and frame steps run on the data.
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(1.0f / 60);
    }

    std::unique_ptr<PrefsStore> store;
    std::unique_ptr<World> world;
};

} // namespace bl::fuzz

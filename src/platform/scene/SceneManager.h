#pragma once
// Scenes by name or build index. The build order is data (data/scenes/scenes.json);
// each scene is data/scenes/<name>.json and each template data/prefabs/<name>.json.
//
// A synchronous load happens at the end of the frame that asks for it: nothing of
// the old scene runs another frame tick. An asynchronous load builds the new scene
// (hidden) at the end of the asking frame and swaps it in at the end of the next,
// so the old scene keeps ticking meanwhile. Either way the new scene is built and
// checked completely before the old one goes: a malformed file is logged with its
// name and field, and the running game keeps the scene it has.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/SceneNode.h"

namespace bl {

class World;
class SceneObject;
class Transform;

struct AsyncOperation {
    bool isDone = false;
    bool failed = false;
    float progress = 0;
};

class SceneManager {
public:
    explicit SceneManager(World& world);
    ~SceneManager();

    // Where data/ lives; reads the build order from scenes/scenes.json. Returns false
    // (with lastError) when the list is missing or malformed.
    bool setAssetsDir(const std::string& dir);
    const std::string& assetsDir() const { return assets_; }
    // Build order given directly (tests); scene files are looked up as above, or
    // registered in memory with addSceneSource.
    void setBuildOrder(std::vector<std::string> names);
    const std::vector<std::string>& buildOrder() const { return order_; }
    // Templates of the objects that survive scene loads ("persistent" in
    // scenes.json): a run that starts past the splash creates them first.
    const std::vector<std::string>& persistentPrefabs() const { return persistent_; }
    int buildIndexOf(std::string_view name) const;
    // In-memory scene and template sources (tests, generated content). JSON held in
    // memory is refused at load, like a file, when it nests deeper than kMaxJsonDepth.
    void addSceneSource(const std::string& name, const nlohmann::json& scene);
    void addSceneDoc(const std::string& name, SceneDoc scene);
    // Scene and template files: at most kMaxFileBytes, arrays and objects at most
    // kMaxJsonDepth deep (the loader allows kMaxObjectDepth objects, see SceneLoader.h).
    static constexpr size_t kMaxFileBytes = 16u << 20;
    static constexpr size_t kMaxJsonDepth = 256;
    // The text of a scene or template file as JSON, or nullopt with "FILE: why".
    static std::optional<nlohmann::json> parseJsonText(std::string_view text, const std::string& file,
                                                       std::string& error);
    // The same text as the loader reads it (same checks, same messages).
    static std::optional<SceneDoc> parseSceneText(std::string_view text, const std::string& file,
                                                   std::string& error);
    void addPrefabSource(const std::string& name, const nlohmann::json& prefab);
    void addPrefabDoc(const std::string& name, SceneDoc prefab);

    // Requests, carried out at the end of the frame.
    void loadScene(const std::string& name);
    void loadScene(int buildIndex);
    std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);
    std::shared_ptr<AsyncOperation> loadSceneAsync(int buildIndex);

    // Loads at once, outside the frame (start-up, tests). False on error.
    bool loadNow(const std::string& name);

    const std::string& activeSceneName() const { return activeName_; }
    int activeSceneBuildIndex() const { return buildIndexOf(activeName_); }
    int activeSceneId() const { return activeId_; }
    // Frames completed since the active scene was swapped in.
    uint64_t framesInActiveScene() const;
    bool loadPending() const { return bool(pending_) || bool(staged_); }
    const std::string& lastError() const { return lastError_; }

    // Templates.
    bool hasPrefab(const std::string& name);
    // A live copy of a template, in the active scene; nullptr (logged) on error.
    SceneObject* instantiate(const std::string& prefab, std::optional<Vec3> position = {},
                             std::optional<Quat> rotation = {}, Transform* parent = nullptr);
    // A template as read (cached), or nullptr (logged) when it is missing or bad.
    const SceneDoc* prefabSpec(const std::string& name);

    // Called after each scene swap, with the new scene's name.
    void onSceneLoaded(std::function<void(const std::string&)> fn) { loaded_.push_back(std::move(fn)); }

    // Called by the world at the end of each frame.
    void endOfFrame();

private:
    struct Request {
        std::string name;
        bool async = false;
        std::shared_ptr<AsyncOperation> op;
    };
    struct Staged {
        std::string name;
        int sceneId = 0;
        std::vector<SceneObject*> roots;
        std::shared_ptr<AsyncOperation> op;
    };
    // An in-memory source: the tree, or why it cannot be used.
    struct Source {
        std::optional<SceneDoc> doc;
        std::string error;
    };
    static Source sourceFrom(const nlohmann::json& j, const std::string& file);
    const SceneDoc* readScene(const std::string& name, std::optional<SceneDoc>& fromFile);
    bool stage(const std::string& name, Staged& out);
    void commit(Staged& s);
    void fail(const std::string& message);

    World& world_;
    std::string assets_;
    std::vector<std::string> order_;
    std::vector<std::string> persistent_;
    std::unordered_map<std::string, Source> sceneSources_;
    std::unordered_map<std::string, Source> prefabSources_;
    std::unordered_map<std::string, std::optional<SceneDoc>> prefabCache_;
    std::optional<Request> pending_;
    std::optional<Staged> staged_;
    std::string activeName_;
    int activeId_ = 0;
    int nextSceneId_ = 1;
    uint64_t activeSince_ = 0;
    std::string lastError_;
    std::vector<std::function<void(const std::string&)>> loaded_;
};

// Game code's shortcuts on the current world.
void loadScene(const std::string& name);
void loadScene(int buildIndex);
std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);
const std::string& activeSceneName();
int activeSceneBuildIndex();

} // namespace bl

/*
 * Finds, stages and swaps scenes, and makes live copies of templates. A load request only fills
 * pending_; endOfFrame later stages it, which builds the new objects beside the running scene, and
 * commits it, which destroys the old scene and activates the new one. A synchronous request does
 * both in one endOfFrame, an asynchronous one waits in staged_ until the next. Because staging
 * comes first, a scene that fails to build is discarded and the running one stays. Scene and
 * template data come from sources added in memory or else from files under assets_, and failures
 * end up in lastError_ and the log.
 */
#include "platform/scene/SceneManager.h"

#include <utility>
#include <vector>

#include "platform/core/ReadFile.h"

#include "platform/log/Log.h"
#include "platform/scene/Prefab.h"
#include "platform/scene/SceneLoader.h"
#include "platform/scene/World.h"

namespace bl {

namespace {
std::optional<std::string> readText(const std::string& path, std::string& error) {
    ReadError why;
    std::optional<std::string> text = readRegularFile(path, SceneManager::kMaxFileBytes, why);
    if (!text) error = path + ": " + (why.missing ? std::string("cannot be read") : why.message);
    return text;
}

std::optional<nlohmann::json> readJsonFile(const std::string& path, std::string& error) {
    std::optional<std::string> text = readText(path, error);
    if (!text) return std::nullopt;
    return SceneManager::parseJsonText(*text, path, error);
}

std::optional<SceneDoc> readSceneFile(const std::string& path, std::string& error) {
    std::optional<std::string> text = readText(path, error);
    if (!text) return std::nullopt;
    return SceneManager::parseSceneText(*text, path, error);
}
} // namespace

std::optional<nlohmann::json> SceneManager::parseJsonText(std::string_view text, const std::string& file,
                                                          std::string& error) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // Syntax errors, and numbers no double can hold ("1e380"), which the parser
        // reports as out of range rather than as a parse error.
        error = file + ": not valid JSON: " + e.what();
        return std::nullopt;
    }
    // The syntax was fine, but code that walks the value recursively needs a bound on its depth.
    if (SceneDoc::nestedDeeperThan(j, kMaxJsonDepth)) {
        error = file + ": arrays and objects nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        return std::nullopt;
    }
    return j;
}

std::optional<SceneDoc> SceneManager::parseSceneText(std::string_view text, const std::string& file,
                                                      std::string& error) {
    return SceneDoc::parse(text, kMaxJsonDepth, file, error);
}

// A failure is not logged here. It stays in the source with an empty doc, and readScene or
// prefabSpec reports it when the name is used.
SceneManager::Source SceneManager::sourceFrom(const nlohmann::json& j, const std::string& file) {
    Source s;
    s.doc = SceneDoc::fromJson(j, kMaxJsonDepth, file, s.error);
    return s;
}

// The name becomes part of a path, so only letters, digits, space, "_", "-" and "." pass. "Level
// 1.b" is accepted; "a/b", "a..b" and a name of 129 characters are not. A lone "." needs its own
// test because it passes the other checks.
bool isSafeAssetName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name == "." || name == "..") return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                  c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return name.find("..") == std::string::npos;
}

SceneManager::SceneManager(World& world) : world_(world) {}
SceneManager::~SceneManager() = default;

// Both lists are read into locals and stored only when the whole file is good, so after a failure
// order_ and persistent_ are as before. assets_ already names the new directory by then, and the
// cached templates of the old one are gone.
bool SceneManager::setAssetsDir(const std::string& dir) {
    assets_ = dir;
    prefabCache_.clear();
    std::string err;
    auto j = readJsonFile(dir + "/scenes/scenes.json", err);
    if (!j) return fail(err), false;
    auto s = j->find("scenes");
    // find on a value that is not an object returns end(), so the earlier tests keep s from being
    // dereferenced when there is nothing behind it.
    if (!j->is_object() || s == j->end() || !s->is_array() || s->empty()) {
        fail(dir + "/scenes/scenes.json: \"scenes\" must be a non-empty array of scene names");
        return false;
    }
    std::vector<std::string> names;
    for (auto& n : *s) {
        if (!n.is_string() || !isSafeAssetName(n.get<std::string>())) {
            fail(dir + "/scenes/scenes.json: scenes: " + n.dump() + " is not a scene name");
            return false;
        }
        names.push_back(n.get<std::string>());
    }
    std::vector<std::string> persistent;
    if (auto p = j->find("persistent"); p != j->end()) {
        if (!p->is_array()) {
            fail(dir + "/scenes/scenes.json: \"persistent\" must be an array of template names");
            return false;
        }
        for (auto& n : *p) {
            if (!n.is_string() || !isSafeAssetName(n.get<std::string>())) {
                fail(dir + "/scenes/scenes.json: persistent: " + n.dump() + " is not a template name");
                return false;
            }
            persistent.push_back(n.get<std::string>());
        }
    }
    order_ = std::move(names);
    persistent_ = std::move(persistent);
    return true;
}

// Names are not checked here; readScene checks one before it builds a path from it.
void SceneManager::setBuildOrder(std::vector<std::string> names) { order_ = std::move(names); }

// Gives the lowest index when a name is listed twice, and -1 when it is not listed.
int SceneManager::buildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < order_.size(); ++i)
        if (order_[i] == name) return int(i);
    return -1;
}

// Replaces an earlier source of the same name and takes precedence over a file. stage accepts such
// a scene even when it is not in the build order.
void SceneManager::addSceneSource(const std::string& name, const nlohmann::json& scene) {
    sceneSources_[name] = sourceFrom(scene, "scene '" + name + "'");
}

void SceneManager::addSceneDoc(const std::string& name, SceneDoc scene) {
    sceneSources_[name] = Source{std::move(scene), {}};
}

void SceneManager::addPrefabSource(const std::string& name, const nlohmann::json& prefab) {
    prefabSources_[name] = sourceFrom(prefab, "prefabs/" + name + ".json");
    // prefabSpec asks the cache first, so without this it would go on returning the old template.
    // Pointers it returned earlier for this name end here.
    prefabCache_.erase(name);
}

void SceneManager::addPrefabDoc(const std::string& name, SceneDoc prefab) {
    prefabSources_[name] = Source{std::move(prefab), {}};
    prefabCache_.erase(name);
}

void SceneManager::fail(const std::string& message) {
    lastError_ = message;
    BL_ERROR(message);
}

// The result points either into sceneSources_ or into fromFile, so the caller must keep fromFile
// alive for as long as it uses the document.
const SceneDoc* SceneManager::readScene(const std::string& name, std::optional<SceneDoc>& fromFile) {
    if (auto it = sceneSources_.find(name); it != sceneSources_.end()) {
        if (!it->second.doc) fail(it->second.error);
        return it->second.doc ? &*it->second.doc : nullptr;
    }
    if (!isSafeAssetName(name)) {
        fail("scene name '" + name + "' is not a file name");
        return nullptr;
    }
    std::string err;
    fromFile = readSceneFile(assets_ + "/scenes/" + name + ".json", err);
    if (!fromFile) fail(err);
    return fromFile ? &*fromFile : nullptr;
}

// Looks in the cache, then among the added sources, then on disk. The returned pointer belongs to
// the cache and lasts until that entry is erased or the cache is cleared.
const SceneDoc* SceneManager::prefabSpec(const std::string& name) {
    if (auto it = prefabCache_.find(name); it != prefabCache_.end()) return it->second ? &*it->second : nullptr;
    std::optional<SceneDoc> j;
    if (auto it = prefabSources_.find(name); it != prefabSources_.end()) {
        j = it->second.doc;
        if (!j) fail(it->second.error);
    } else if (isSafeAssetName(name)) {
        std::string err;
        j = readSceneFile(assets_ + "/prefabs/" + name + ".json", err);
        if (!j) fail(err);
    } else {
        fail("template name '" + name + "' is not a file name");
    }
    if (j && !j->root().isObject()) {
        fail("prefabs/" + name + ".json: a template must be one JSON object");
        j.reset();
    }
    // A failure is cached too, as an empty slot. Its error is logged once, and later lookups
    // return nullptr quietly until a new source or assets directory removes the entry.
    auto& slot = prefabCache_[name];
    slot = std::move(j);
    return slot ? &*slot : nullptr;
}

bool SceneManager::hasPrefab(const std::string& name) { return prefabSpec(name) != nullptr; }

// Builds the scene without activating anything. On success out holds the roots and the scene id;
// on failure nothing built here remains and out is untouched.
bool SceneManager::stage(const std::string& name, Staged& out) {
    if (buildIndexOf(name) < 0 && !sceneSources_.count(name)) {
        fail("scene '" + name + "' is not in the build order");
        return false;
    }
    std::optional<SceneDoc> fromFile;
    const SceneDoc* doc = readScene(name, fromFile);
    if (!doc) return false;
    SceneNode j = doc->root();
    std::string file = sceneSources_.count(name) ? "scene '" + name + "'" : "scenes/" + name + ".json";
    // A fresh id for each attempt marks everything built below, so the catch block can discard
    // exactly those objects. A failed attempt uses up its id.
    int id = nextSceneId_++;
    LoadContext ctx;
    ctx.file = file;
    ctx.scenes = this;
    try {
        if (!j.isObject()) throw LoadError("a scene file must be a JSON object");
        SceneNode objs = j.find("objects");
        if (!objs.isArray()) throw LoadError("\"objects\" must be an array");
        for (size_t i = 0; i < objs.size(); ++i) {
            SceneNode spec = objs.item(i);
            std::optional<std::string_view> name = spec.findString("name");
            // Used in error messages only: an unnamed third object reads "objects[2]".
            std::string n = name ? std::string(*name) : "objects[" + std::to_string(i) + "]";
            SceneObject& root = SceneLoader::build(world_, spec, id, nullptr, ctx, n);
            ctx.roots.push_back(&root);
        }
        // Must come after the loop, when ctx.ids and ctx.roots cover the whole scene, so that an
        // object can refer to one further down the file.
        ctx.resolve();
    } catch (const LoadError& e) {
        world_.discardStagedOfScene(id);
        fail(file + ": " + ctx.where + ": " + e.what() + " (scene '" + name + "' not loaded)");
        return false;
    }
    out.name = name;
    out.sceneId = id;
    for (SceneObject* r : ctx.roots) out.roots.push_back(r);
    return true;
}

void SceneManager::commit(Staged& s) {
    // Everything of the old scene goes, except the objects that survive loads.
    std::vector<Handle> old;
    // Handles are gathered first because destroying objects changes the world's list, and an
    // onDestroy hook may remove another root before its turn; resolve then skips it.
    for (SceneObject* o : world_.rootObjects())
        if (o->sceneId() != kSurvivingScene) old.push_back(o->handle());
    for (Handle h : old)
        if (SceneObject* o = world_.resolve(h)) world_.destroyImmediate(*o);
    // Set before activation, so awake and onEnable hooks already see the new scene, and copies
    // they make without a parent are filed under its id.
    activeName_ = s.name;
    activeId_ = s.sceneId;
    activeSince_ = world_.clock().frameCount;
    std::vector<Handle> roots;
    // Handles again, since a hook of one new root may destroy another that is still waiting to be
    // activated.
    for (SceneObject* r : s.roots) roots.push_back(r->handle());
    for (Handle h : roots)
        if (SceneObject* r = world_.resolve(h)) world_.activateStaged(*r);
    // Reported only now, so whoever sees isDone finds the new scene active.
    if (s.op) {
        s.op->isDone = true;
        s.op->progress = 1;
    }
    BL_INFO("scene '", s.name, "' loaded");
    // Iterates over a copy, so a callback may add or remove callbacks without upsetting the loop.
    auto callbacks = loaded_;
    for (auto& fn : callbacks) fn(s.name);
}

// 0 during the frame in which the scene was committed.
uint64_t SceneManager::framesInActiveScene() const { return world_.clock().frameCount - activeSince_; }

// The last request before the end of the frame wins: after loadScene("A") and loadScene("B") only
// B is loaded. An overtaken asynchronous load is marked done and failed, so code waiting on it
// does not wait for ever. The name itself is checked later, by stage.
void SceneManager::loadScene(const std::string& name) {
    if (staged_) { // a newer synchronous request wins over an async one in flight
        world_.discardStagedOfScene(staged_->sceneId);
        if (staged_->op) staged_->op->isDone = staged_->op->failed = true;
        staged_.reset();
    }
    if (pending_ && pending_->op) pending_->op->isDone = pending_->op->failed = true; // overtaken
    pending_ = Request{name, false, nullptr};
}

void SceneManager::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(order_.size())) {
        fail("no scene at build index " + std::to_string(buildIndex));
        return;
    }
    loadScene(order_[size_t(buildIndex)]);
}

// Progress goes to 0.9 when the scene is staged and to 1 when it is active. A request made in
// frame 10 is staged at the end of frame 10 and swapped in at the end of frame 11.
std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    // One load at a time, and a synchronous one already coming wins: refused, and
    // reported as such so that nobody waits for it.
    if (pending_ || staged_) {
        op->isDone = op->failed = true;
        return op;
    }
    pending_ = Request{name, true, op};
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::loadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= int(order_.size())) {
        fail("no scene at build index " + std::to_string(buildIndex));
        auto op = std::make_shared<AsyncOperation>();
        op->isDone = op->failed = true;
        return op;
    }
    return loadSceneAsync(order_[size_t(buildIndex)]);
}

// Does not wait for the end of the frame and leaves pending_ and staged_ alone, so a load already
// requested still happens afterwards.
bool SceneManager::loadNow(const std::string& name) {
    Staged s;
    if (!stage(name, s)) return false;
    commit(s);
    return true;
}

void SceneManager::endOfFrame() {
    // An asynchronous load staged last frame is swapped in now.
    if (staged_) {
        Staged s = std::move(*staged_);
        // Cleared before commit, because hooks and callbacks run in there. If staged_ were still
        // set, a loadScene call from one of them would discard the scene being activated. Such a
        // call now lands in pending_ and waits for the next endOfFrame.
        staged_.reset();
        commit(s);
        return;
    }
    if (!pending_) return;
    Request r = std::move(*pending_);
    // Also cleared first, so that a request made during the commit below is kept for the next
    // frame and not wiped.
    pending_.reset();
    Staged s;
    s.op = r.op;
    if (!stage(r.name, s)) {
        if (r.op) r.op->isDone = r.op->failed = true;
        return;
    }
    if (r.async) {
        if (r.op) r.op->progress = 0.9f;
        staged_ = std::move(s);
    } else {
        commit(s);
    }
}

SceneObject* SceneManager::instantiate(const std::string& prefab, std::optional<Vec3> position,
                                       std::optional<Quat> rotation, Transform* parent) {
    const SceneDoc* tpl = prefabSpec(prefab);
    if (!tpl) {
        // Reported on each call, since prefabSpec stays quiet about a failure it has cached.
        fail("cannot copy template '" + prefab + "'");
        return nullptr;
    }
    // A temporary scene id keeps the copy apart from the live objects, so a failed build can be
    // discarded without touching the active scene. moveToScene gives it its real id afterwards.
    int tempId = nextSceneId_++;
    LoadContext ctx;
    ctx.file = "prefabs/" + prefab + ".json";
    ctx.scenes = this;
    ctx.templateFile = true;
    // build is called on the template's content directly, so its name has to be entered here for
    // the self-copy check to see it.
    ctx.templates = {prefab};
    SceneObject* root = nullptr;
    try {
        root = &SceneLoader::build(world_, tpl->root(), tempId, nullptr, ctx, prefab);
        ctx.roots.push_back(root);
        ctx.resolve();
    } catch (const LoadError& e) {
        world_.discardStagedOfScene(tempId);
        fail(ctx.file + ": " + ctx.where + ": " + e.what());
        return nullptr;
    }
    if (parent) {
        root->transform.setParent(parent, false);
        // The copy joins its parent's scene, which need not be the active one: under a parent that
        // survives loads it is filed under kSurvivingScene as well.
        world_.moveToScene(*root, parent->object().sceneId());
    } else {
        world_.moveToScene(*root, activeId_);
    }
    // Placed after parenting and before activation, so awake already finds the copy where it
    // belongs.
    if (position) root->transform.setPosition(*position);
    if (rotation) root->transform.setRotation(*rotation);
    world_.activateStaged(*root);
    return world_.resolve(root->handle());
}

// ---------------------------------------------------------------- Prefab and shortcuts

SceneObject* Prefab::instantiate(std::optional<Vec3> position, std::optional<Quat> rotation,
                                 Transform* parent) const {
    // An unset field is not treated as an error: nothing is logged.
    if (name.empty()) return nullptr;
    return World::current().scenes().instantiate(name, position, rotation, parent);
}

void FieldCodec<Prefab>::read(const nlohmann::json& j, Prefab& v, LoadContext& ctx) {
    if (j.is_null()) {
        v.name.clear();
        return;
    }
    if (!j.is_string()) detail::bad(j, "a template name");
    std::string n = j.get<std::string>();
    // Checking here reports a bad name while the scene loads, and leaves the template in the cache
    // for the first instantiate. Only its file and outer form are tested; a wrong field inside it
    // shows up when a copy is built. Without ctx.scenes the name is taken unchecked.
    if (ctx.scenes && !ctx.scenes->hasPrefab(n)) throw LoadError("no usable template '" + n + "'");
    v.name = n;
}

// These shortcuts act on the world that is current at the call. The running scene stays in place
// until endOfFrame, so the caller can finish its frame.
void loadScene(const std::string& name) { World::current().scenes().loadScene(name); }
void loadScene(int buildIndex) { World::current().scenes().loadScene(buildIndex); }
std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name) {
    return World::current().scenes().loadSceneAsync(name);
}
const std::string& activeSceneName() { return World::current().scenes().activeSceneName(); }
int activeSceneBuildIndex() { return World::current().scenes().activeSceneBuildIndex(); }

} // namespace bl
